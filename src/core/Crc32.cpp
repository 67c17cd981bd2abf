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

uint32_t Crc32_Step(uint32_t crc, unsigned char byte) {
    return (crc >> 8) ^ kCrc32Tables[0][(crc ^ byte) & 0xFF];
}

// Eight bytes at once (little-endian host: the first byte is the low one).
uint32_t Crc32_Step8(uint32_t crc, const unsigned char* p) {
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    word ^= crc;
    uint32_t next = 0;
    for (size_t k = 0; k < 8; ++k) next ^= kCrc32Tables[7 - k][(word >> (8 * k)) & 0xFF];
    return next;
}

// The last one to seven bytes in one step, for short texts such as map keys, whose byte walk
// would wait on each byte in turn: byte k of the run is followed by n - 1 - k more, so table
// n - 1 - k gives its share, and what the register holds beyond the run moves down as the walk
// would move it.
uint32_t Crc32_StepTail(uint32_t crc, const unsigned char* p, size_t n) {
    uint64_t word = 0;
    size_t filled = 0;
    if (n & 4) {
        uint32_t four;
        std::memcpy(&four, p, sizeof four);
        word = four;
        filled = 4;
    }
    if (n & 2) {
        uint16_t two;
        std::memcpy(&two, p + filled, sizeof two);
        word |= uint64_t(two) << (8 * filled);
        filled += 2;
    }
    if (n & 1) word |= uint64_t(p[filled]) << (8 * filled);
    word ^= crc;
    uint32_t next = n < 4 ? crc >> (8 * n) : 0;
    for (size_t k = 0; k < n; ++k) next ^= kCrc32Tables[n - 1 - k][(word >> (8 * k)) & 0xFF];
    return next;
}

}  // namespace

uint32_t Crc32_String(const char* text) {
    uint32_t crc = kCrc32Start;
    if (text)
        for (const char* p = text; *p; ++p) crc = Crc32_Step(crc, static_cast<unsigned char>(*p));
    return crc;
}

uint32_t Crc32_Bytes(const void* bytes, size_t length) {
    uint32_t crc = kCrc32Start;
    if (bytes) {
        const auto* p = static_cast<const unsigned char*>(bytes);
        size_t i = 0;
        for (; i + 8 <= length; i += 8) crc = Crc32_Step8(crc, p + i);
        if (i < length) crc = Crc32_StepTail(crc, p + i, length - i);
    }
    return crc;
}
