/*
 * Hashes a byte range to 32 bits in stages: whole 4-byte blocks are stirred into the running
 * state, then up to three leftover bytes, then the length, before a final mix spreads the bits.
 * The string form runs the same routine with seed 0.
 */
#include "core/Hash_Functions.h"

#include <bit>
#include <cstring>

namespace {

constexpr uint32_t kMurmurC1 = 0xCC9E2D51u;
constexpr uint32_t kMurmurC2 = 0x1B873593u;

uint32_t MurmurMixKey(uint32_t k) {
    k *= kMurmurC1;
    k = std::rotl(k, 15);
    return k * kMurmurC2;
}

uint32_t MurmurFinalMix(uint32_t h) {
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    return h ^ (h >> 16);
}

}  // namespace

uint32_t MurmurHash3(const void* data, size_t length, uint32_t seed) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    const size_t blocks = length / 4;
    uint32_t h = seed;
    for (size_t i = 0; i < blocks; ++i) {
        uint32_t k;
        std::memcpy(&k, bytes + i * 4, 4);  // blocks are read little-endian, unaligned
        h ^= MurmurMixKey(k);
        h = std::rotl(h, 13);
        h = h * 5 + 0xE6546B64u;
    }
    const unsigned char* tail = bytes + blocks * 4;
    uint32_t k = 0;
    // The cases fall through from the highest byte down: length 7 gives one block, then bytes 6, 5
    // and 4 build k. A multiple of 4 leaves h unchanged.
    switch (length & 3) {
        case 3: k ^= uint32_t(tail[2]) << 16; [[fallthrough]];
        case 2: k ^= uint32_t(tail[1]) << 8; [[fallthrough]];
        case 1: k ^= tail[0]; h ^= MurmurMixKey(k);
    }
    // The length enters the mix modulo 2^32, as the 32-bit form defines it.
    h ^= uint32_t(length);
    return MurmurFinalMix(h);
}

uint32_t Hash_Murmur3String(const char* text) {
    if (!text) text = "";
    return MurmurHash3(text, std::strlen(text), 0);
}
