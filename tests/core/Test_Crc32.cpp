#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "core/Crc32.h"

namespace {

TEST(Crc32, RegisterWithoutFinalInversion) {
    struct Case {
        const char* text;
        uint32_t crc;
    };
    const Case cases[] = {
        {"", 0xFFFFFFFFu},
        {"abc", 0xCADBBE3Du},        // complement of the usual 0x352441C2
        {"123456789", 0x340BC6D9u},  // complement of the usual check value 0xCBF43926
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Crc32_String(c.text), c.crc) << c.text;
        EXPECT_EQ(Crc32_Bytes(c.text, std::strlen(c.text)), c.crc) << c.text;
    }
    EXPECT_EQ(Crc32_String("abc") & 0x3F, 61u);
}

TEST(Crc32, BytesRunPastNulButTextsStopThere) {
    const char bytes[] = {'a', '\0', 'b'};
    EXPECT_EQ(Crc32_Bytes(bytes, sizeof bytes), 0xEA17878Eu);
    EXPECT_EQ(Crc32_String(bytes), Crc32_String("a"));
}

// Byte runs are taken eight bytes a step with the rest one by one: every length and offset
// must give what the byte-at-a-time walk over the same text gives.
TEST(Crc32, LongRunsMatchTheByteWalk) {
    std::string text;
    for (int i = 0; i < 70; ++i) text += char(1 + (i * 37 + 11) % 255);
    for (size_t start = 0; start < 8; ++start)
        for (size_t length = 0; start + length <= text.size(); ++length) {
            const std::string piece = text.substr(start, length);
            EXPECT_EQ(Crc32_Bytes(piece.data(), piece.size()), Crc32_String(piece.c_str())) << start << " " << length;
        }
}

TEST(Crc32, NullInputsGiveTheStartValue) {
    EXPECT_EQ(Crc32_String(nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(Crc32_Bytes(nullptr, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Crc32_Bytes(nullptr, 16), 0xFFFFFFFFu);
}

}  // namespace
