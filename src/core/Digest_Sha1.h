// SHA-1 as FIPS 180-1 defines it, for buffer digests and the sha1 builtins. A context that is fed
// after its result was taken, or past 2^64 bits, is marked corrupted and gives no result.
#pragma once
#include <cstddef>
#include <cstdint>

struct Sha1Context {
    uint32_t digest[5];  // the result words, valid once Sha1_Result has succeeded
    uint64_t lengthBits;
    uint32_t blockIndex;
    uint8_t block[64];
    bool computed;
    bool corrupted;
};

void Sha1_Reset(Sha1Context& ctx);
void Sha1_Input(Sha1Context& ctx, const void* bytes, size_t length);
// Pads and computes once; false for a corrupted context.
bool Sha1_Result(Sha1Context& ctx);
// The block function: the 64 bytes in ctx.block into the digest words.
void Sha1_ProcessBlock(Sha1Context& ctx);
// Appends the 0x80 mark, zeros and the 64-bit big-endian message length, processing as needed.
void Sha1_Pad(Sha1Context& ctx);
