/*
 * Computes SHA-1 over a message fed in pieces. Input collects bytes in the context's block and
 * processes it each time it fills; Result pads once, after which the digest words stand as the
 * result. The digest array is also the running state, so it must not be read as a result earlier.
 * Reset comes first, and starts a new message or clears a corrupted context.
 */
#include "core/Digest_Sha1.h"

#include <bit>
#include <cstring>

void Sha1_Reset(Sha1Context& ctx) {
    ctx = Sha1Context{};
    ctx.digest[0] = 0x67452301;
    ctx.digest[1] = 0xEFCDAB89;
    ctx.digest[2] = 0x98BADCFE;
    ctx.digest[3] = 0x10325476;
    ctx.digest[4] = 0xC3D2E1F0;
}

void Sha1_ProcessBlock(Sha1Context& ctx) {
    uint32_t w[80];
    for (int t = 0; t < 16; ++t) {
        const uint8_t* p = ctx.block + 4 * t;
        w[t] = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
    }
    for (int t = 16; t < 80; ++t) w[t] = std::rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);

    uint32_t a = ctx.digest[0], b = ctx.digest[1], c = ctx.digest[2], d = ctx.digest[3], e = ctx.digest[4];
    for (int t = 0; t < 80; ++t) {
        uint32_t f, k;
        if (t < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        } else if (t < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        } else if (t < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        uint32_t temp = std::rotl(a, 5) + f + e + w[t] + k;
        e = d;
        d = c;
        c = std::rotl(b, 30);
        b = a;
        a = temp;
    }
    ctx.digest[0] += a;
    ctx.digest[1] += b;
    ctx.digest[2] += c;
    ctx.digest[3] += d;
    ctx.digest[4] += e;
    // Input and Pad rely on this to start refilling the block at its first byte.
    ctx.blockIndex = 0;
}

void Sha1_Input(Sha1Context& ctx, const void* bytes, size_t length) {
    if (length == 0 || !bytes || ctx.corrupted) return;
    if (ctx.computed) {
        ctx.corrupted = true;
        return;
    }
    // The message length is a 64-bit count of bits; a message that passes it cannot be digested.
    constexpr uint64_t kMaxBytes = UINT64_MAX / 8;
    // The first test keeps the subtraction in the second from wrapping below zero.
    if (uint64_t(length) > kMaxBytes || ctx.lengthBits / 8 > kMaxBytes - uint64_t(length)) {
        ctx.corrupted = true;
        return;
    }
    ctx.lengthBits += uint64_t(length) * 8;
    const auto* in = static_cast<const uint8_t*>(bytes);
    while (length > 0) {
        size_t take = 64 - ctx.blockIndex < length ? 64 - ctx.blockIndex : length;
        std::memcpy(ctx.block + ctx.blockIndex, in, take);
        ctx.blockIndex += uint32_t(take);
        in += take;
        length -= take;
        if (ctx.blockIndex == 64) Sha1_ProcessBlock(ctx);
    }
}

void Sha1_Pad(Sha1Context& ctx) {
    // Input never leaves a full block, so there is room for the mark.
    ctx.block[ctx.blockIndex++] = 0x80;
    // After 55 waiting bytes the mark ends at 56 and the length still fits; after 56 it ends at
    // 57, so this block is closed with zeros and the length goes into another.
    if (ctx.blockIndex > 56) {
        std::memset(ctx.block + ctx.blockIndex, 0, 64 - ctx.blockIndex);
        Sha1_ProcessBlock(ctx);
    }
    std::memset(ctx.block + ctx.blockIndex, 0, 56 - ctx.blockIndex);
    for (int k = 0; k < 8; ++k) ctx.block[56 + k] = uint8_t(ctx.lengthBits >> (56 - 8 * k));
    Sha1_ProcessBlock(ctx);
}

bool Sha1_Result(Sha1Context& ctx) {
    if (ctx.corrupted) return false;
    // A repeated call skips the padding and leaves the digest as it was.
    if (!ctx.computed) {
        Sha1_Pad(ctx);
        // Nothing of the message stays behind in the context.
        std::memset(ctx.block, 0, sizeof ctx.block);
        ctx.lengthBits = 0;
        ctx.computed = true;
    }
    return true;
}
