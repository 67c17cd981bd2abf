#include "core/Crc32.h"

#include <array>
#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "the eight-byte step reads words little-endian");

namespace {

constexpr uint32_t kCrc32Start = 0xFFFFFFFFu;

// Built by the compiler, so no start-up step or thread can see it half made. Table k gives the
// register's change for a byte followed by k zero bytes, so eight tables take eight bytes in one
// step (slicing by eight); table 0 is the classic byte table.
using Crc32Tables = std::array<std::array<uint32_t, 256>, 8>;

constexpr Crc32Tables Crc32_MakeTables() {
    Crc32Tables tables{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        tables[0][n] = c;
    }
    for (uint32_t n = 0; n < 256; ++n)
        for (size_t k = 1; k < 8; ++k) tables[k][n] = (tables[k - 1][n] >> 8) ^ tables[0][tables[k - 1][n] & 0xFF];
    return tables;
}

constexpr Crc32Tables kCrc32Tables = Crc32_MakeTables();

// N bytes (up to eight) as the low bytes of a word, each piece loaded into a register: one
// copy of N bytes through memory would be stored in pieces and read back whole, which waits for
// the pieces to reach the cache.
template <size_t N>
uint64_t Crc32_Load(const unsigned char* p) {
    uint64_t word = 0;
    size_t at = 0;
    if constexpr (N == 8) {
        std::memcpy(&word, p, sizeof word);
        return word;
    }
    if constexpr ((N & 4) != 0) {
        uint32_t four;
        std::memcpy(&four, p, sizeof four);
        word = four;
        at = 4;
    }
    if constexpr ((N & 2) != 0) {
        uint16_t two;
        std::memcpy(&two, p + at, sizeof two);
        word |= uint64_t(two) << (8 * at);
        at += 2;
    }
    if constexpr ((N & 1) != 0) word |= uint64_t(p[at]) << (8 * at);
    return word;
}

// N bytes (up to eight) in one step (little-endian host: the first byte is the low one): byte k
// of the run is followed by N - 1 - k more, so table N - 1 - k gives its share, and what the
// register holds beyond a run shorter than four bytes moves down as the byte walk would move it.
// Eight at a time for long runs, and the last one to seven in one step too, so that short texts
// such as map keys do not wait on each byte in turn.
template <size_t N>
uint32_t Crc32_StepBytes(uint32_t crc, const unsigned char* p) {
    uint64_t word = Crc32_Load<N>(p) ^ crc;
    uint32_t next = 0;
    if constexpr (N < 4) next = crc >> (8 * N);
    for (size_t k = 0; k < N; ++k) next ^= kCrc32Tables[N - 1 - k][(word >> (8 * k)) & 0xFF];
    return next;
}

// One to seven bytes, by a routine per length so that the loads and shifts are fixed.
uint32_t Crc32_StepTail(uint32_t crc, const unsigned char* p, size_t n) {
    switch (n) {
        case 1: return Crc32_StepBytes<1>(crc, p);
        case 2: return Crc32_StepBytes<2>(crc, p);
        case 3: return Crc32_StepBytes<3>(crc, p);
        case 4: return Crc32_StepBytes<4>(crc, p);
        case 5: return Crc32_StepBytes<5>(crc, p);
        case 6: return Crc32_StepBytes<6>(crc, p);
        case 7: return Crc32_StepBytes<7>(crc, p);
        default: return crc;
    }
}

}  // namespace

// Names are hashed on every property lookup: eight bytes a step, as any byte range.
uint32_t Crc32_String(const char* text) { return text ? Crc32_Bytes(text, std::strlen(text)) : kCrc32Start; }

uint32_t Crc32_Bytes(const void* bytes, size_t length) {
    uint32_t crc = kCrc32Start;
    if (bytes) {
        const auto* p = static_cast<const unsigned char*>(bytes);
        size_t i = 0;
        for (; i + 8 <= length; i += 8) crc = Crc32_StepBytes<8>(crc, p + i);
        if (i < length) crc = Crc32_StepTail(crc, p + i, length - i);
    }
    return crc;
}
