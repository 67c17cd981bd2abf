#include "core/Crc32.h"

#include <array>

namespace {

constexpr uint32_t kCrc32Start = 0xFFFFFFFFu;

// Built by the compiler, so no start-up step or thread can see it half made.
constexpr std::array<uint32_t, 256> Crc32_MakeTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kCrc32Table = Crc32_MakeTable();

uint32_t Crc32_Step(uint32_t crc, unsigned char byte) {
    return (crc >> 8) ^ kCrc32Table[(crc ^ byte) & 0xFF];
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
        for (size_t i = 0; i < length; ++i) crc = Crc32_Step(crc, p[i]);
    }
    return crc;
}
