#include <gtest/gtest.h>

#include <string>

#include "core/Base64.h"

TEST(Base64, PublishedVectorsBothWays) {
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(Base64_Encode(plain.data(), plain.size()), encoded);
        EXPECT_EQ(Base64_Decode(encoded), plain) << encoded;
    }
}

TEST(Base64, EveryByteValueRoundTrips) {
    std::string bytes;
    for (int k = 0; k < 256; ++k) bytes += char(k);
    for (size_t n : {size_t(254), size_t(255), size_t(256)}) {
        std::string part = bytes.substr(256 - n);
        std::string encoded = Base64_Encode(part.data(), part.size());
        EXPECT_EQ(encoded.size() % 4, 0u);
        EXPECT_EQ(encoded.size(), (n + 2) / 3 * 4);
        EXPECT_EQ(Base64_Decode(encoded), part);
    }
    EXPECT_EQ(Base64_Encode("\xFB\xFF", 2), "+/8=");
}

TEST(Base64, DecodingStopsAtPaddingOrStrangersAndDropsALoneCharacter) {
    const std::pair<std::string, std::string> cases[] = {
        {"Zm9v=Zm9v", "foo"},      // nothing after padding
        {"Zm9v Zm9v", "foo"},      // a space is outside the alphabet
        {"Zm9vY", "foo"},          // a single left-over character carries no byte
        {"Zm9vYg", "foob"},        // unpadded two- and three-character tails still decode
        {"Zm9vYmE", "fooba"},
        {"!Zm9v", ""},
        {std::string("Zm\0v", 4), "f"},  // a zero byte ends the text
    };
    for (const auto& [text, plain] : cases) EXPECT_EQ(Base64_Decode(text), plain) << text;
    EXPECT_EQ(Base64_Decode("AAA="), std::string(2, '\0'));  // zero bytes are kept
}
