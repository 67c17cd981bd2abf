/*
 * Turns finished digests into lower-case hex, two characters a byte, and wraps the init, feed,
 * finish and print sequence into one call for a whole block. Null or zero-length input gives the
 * digest of the empty message, because the feeding step then adds nothing.
 */
#include "core/Digest_Text.h"

namespace {
constexpr char kHexLower[] = "0123456789abcdef";

// High nibble first: 0x0A gives "0a".
void AppendHexByte(std::string& out, uint8_t b) {
    out += kHexLower[b >> 4];
    out += kHexLower[b & 15];
}
}  // namespace

std::string Md5_HexText(const Md5Context& ctx) {
    std::string out;
    out.reserve(32);
    for (uint8_t b : ctx.digest) AppendHexByte(out, b);
    return out;
}

std::string Sha1_HexText(const Sha1Context& ctx) {
    std::string out;
    out.reserve(40);
    for (uint32_t word : ctx.digest)
        for (int shift = 24; shift >= 0; shift -= 8) AppendHexByte(out, uint8_t(word >> shift));
    return out;
}

std::string Md5_HexOfBytes(const void* bytes, size_t length) {
    Md5Context ctx;
    Md5_Init(ctx);
    Md5_Update(ctx, bytes, length);
    Md5_Final(ctx);
    return Md5_HexText(ctx);
}

std::string Sha1_HexOfBytes(const void* bytes, size_t length) {
    Sha1Context ctx;
    Sha1_Reset(ctx);
    Sha1_Input(ctx, bytes, length);
    Sha1_Result(ctx);
    return Sha1_HexText(ctx);
}
