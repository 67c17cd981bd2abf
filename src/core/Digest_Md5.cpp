/*
 * Computes MD5 over a message fed in pieces. Update gathers bytes in the context's 64-byte block
 * and runs the transform whenever it fills; Final pads through the same Update, then writes the
 * state out as the digest. The bit count doubles as the fill position, so the context has no
 * separate index. Init must come first, and again before a context is reused, since Final zeroes
 * the state.
 */
#include "core/Digest_Md5.h"

#include <bit>
#include <cstring>

namespace {

// Built by shifts, so host byte order and alignment do not matter: 01 02 03 04 gives 0x04030201.
uint32_t LoadLE32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void StoreLE32(uint8_t* p, uint32_t v) {
    for (int k = 0; k < 4; ++k) p[k] = uint8_t(v >> (8 * k));
}

// Per-step shift amounts, by round, and the sine-derived additive constants.
constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

}  // namespace

void Md5_Transform(uint32_t state[4], const uint8_t block[64]) {
    uint32_t x[16];
    for (int k = 0; k < 16; ++k) x[k] = LoadLE32(block + 4 * k);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int step = 0; step < 64; ++step) {
        int round = step / 16;
        uint32_t f;
        int word;
        switch (round) {
            case 0:
                f = (b & c) | (~b & d);
                word = step;
                break;
            case 1:
                f = (b & d) | (c & ~d);
                // Each later round reads the sixteen words in its own order, every word once: here
                // 1, 6, 11, 0 and so on.
                word = (5 * step + 1) & 15;
                break;
            case 2:
                f = b ^ c ^ d;
                word = (3 * step + 5) & 15;
                break;
            default:
                f = c ^ (b | ~d);
                word = (7 * step) & 15;
                break;
        }
        uint32_t rotated = std::rotl(a + f + kSine[step] + x[word], kShift[round][step & 3]);
        a = d;
        d = c;
        c = b;
        b = b + rotated;
    }
    // The block's result is added to the old state, modulo 2^32, which chains the blocks.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

void Md5_Init(Md5Context& ctx) {
    ctx = Md5Context{};
    ctx.state[0] = 0x67452301;
    ctx.state[1] = 0xEFCDAB89;
    ctx.state[2] = 0x98BADCFE;
    ctx.state[3] = 0x10325476;
}

void Md5_Update(Md5Context& ctx, const void* bytes, size_t length) {
    if (!bytes) return;
    const auto* in = static_cast<const uint8_t*>(bytes);
    // Read before the count grows: it must tell how many bytes already wait in the block.
    size_t used = size_t(ctx.bitCount / 8 % 64);
    ctx.bitCount += uint64_t(length) * 8;  // wraps modulo 2^64 as the algorithm defines
    while (length > 0) {
        size_t take = 64 - used < length ? 64 - used : length;
        std::memcpy(ctx.block + used, in, take);
        used += take;
        in += take;
        length -= take;
        if (used == 64) {
            Md5_Transform(ctx.state, ctx.block);
            used = 0;
        }
    }
}

void Md5_Final(Md5Context& ctx) {
    uint8_t lengthBytes[8];
    // Saved first, because the padding below goes through Md5_Update and raises the count.
    uint64_t bits = ctx.bitCount;
    for (int k = 0; k < 8; ++k) lengthBytes[k] = uint8_t(bits >> (8 * k));
    size_t used = size_t(bits / 8 % 64);
    static const uint8_t kPadding[64] = {0x80};
    // Pads to 56 bytes modulo 64, leaving 8 for the length. 3 waiting bytes take 53 of padding; 56
    // take 64, the whole array, and spill into another block.
    Md5_Update(ctx, kPadding, used < 56 ? 56 - used : 120 - used);
    Md5_Update(ctx, lengthBytes, 8);
    for (int k = 0; k < 4; ++k) StoreLE32(ctx.digest + 4 * k, ctx.state[k]);
    // Nothing of the message stays behind in the context.
    std::memset(ctx.block, 0, sizeof ctx.block);
    std::memset(ctx.state, 0, sizeof ctx.state);
    ctx.bitCount = 0;
}
