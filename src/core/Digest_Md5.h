// MD5 as RFC 1321 defines it, for buffer digests, secure ds map files and the md5 builtins.
#pragma once
#include <cstddef>
#include <cstdint>

struct Md5Context {
    uint32_t state[4];
    uint64_t bitCount;
    uint8_t block[64];
    uint8_t digest[16];  // valid after Md5_Final
};

void Md5_Init(Md5Context& ctx);
void Md5_Update(Md5Context& ctx, const void* bytes, size_t length);
// Pads, finishes and leaves the 16 digest bytes in ctx.digest.
void Md5_Final(Md5Context& ctx);
// The block function: one 64-byte block into the state.
void Md5_Transform(uint32_t state[4], const uint8_t block[64]);
