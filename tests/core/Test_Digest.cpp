/*
 * Checks the MD5 and SHA-1 digests against known hex values, both through the one-call helpers and
 * through contexts fed piece by piece. A context is reset, given input, finished and then read as
 * hex text, in that order. The SHA-1 part also pins its error state: input after the result, or
 * more than the length counter can hold, marks the context as corrupted until it is reset.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/Digest_Md5.h"
#include "core/Digest_Sha1.h"
#include "core/Digest_Text.h"

namespace {
// The message is a std::string so that its size is passed along with the bytes and nothing depends
// on a terminator.
struct Vector {
    std::string message;
    const char* hex;
};

std::string Repeat(const std::string& s, size_t times) {
    std::string out;
    for (size_t k = 0; k < times; ++k) out += s;
    return out;
}
}  // namespace

TEST(Md5, PublishedTestSuite) {
    const Vector vectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {Repeat("1234567890", 8), "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Vector& v : vectors) {
        EXPECT_EQ(Md5_HexOfBytes(v.message.data(), v.message.size()), v.hex) << v.message;
    }
}

TEST(Sha1, PublishedTestSuite) {
    // The million letters fill exactly 15625 blocks of 64 bytes, and the last message fills
    // exactly 10. In both cases the padding needs a block of its own.
    const Vector vectors[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {Repeat("a", 1000000), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
        {Repeat("0123456701234567012345670123456701234567012345670123456701234567", 10),
         "dea356a2cddd90c7a7ecedc5ebb563934f460452"},
    };
    for (const Vector& v : vectors)
        EXPECT_EQ(Sha1_HexOfBytes(v.message.data(), v.message.size()), v.hex) << v.message.substr(0, 20);
}

// Lengths around the padding boundary (55/56 bytes fit or spill the length field), fed whole and
// in uneven pieces, so that block carry-over is covered for both digests.
TEST(Digest, PaddingBoundariesWholeAndInPieces) {
    struct Case {
        size_t length;
        const char* md5;
        const char* sha1;
    };
    // A message needs one marker byte and eight length bytes after it: 55 + 9 is 64 and fits one
    // block, while 56 spills into a second. In the same way 119 + 9 is 128 and fits two blocks,
    // while 120 needs a third.
    const Case cases[] = {
        {55, "ef1772b6dff9a122358552954ad0df65", "c1c8bbdc22796e28c0e15163d20899b65621d65a"},
        {56, "3b0c8ac703f828b04c6c197006d17218", "c2db330f6083854c99d4b5bfb6e8f29f201be699"},
        {63, "b06521f39153d618550606be297466d5", "03f09f5b158a7a8cdad920bddc29b81c18a551f5"},
        {64, "014842d480b571495a4a0363793f7367", "0098ba824b5c16427bd7a1122a5a442a25ec644d"},
        {65, "c743a45e0d2e6a95cb859adae0248435", "11655326c708d70319be2610e8a57d9a5b959d3b"},
        {119, "8a7bd0732ed6a28ce75f6dabc90e1613", "ee971065aaa017e0632a8ca6c77bb3bf8b1dfc56"},
        {120, "5f61c0ccad4cac44c75ff505e1f1e537", "f34c1488385346a55709ba056ddd08280dd4c6d6"},
        {128, "e510683b3f5ffe4093d021808bc6ff70", "ad5b3fdbcb526778c2839d2f151ea753995e26a0"},
    };
    for (const Case& c : cases) {
        std::string message(c.length, 'a');
        EXPECT_EQ(Md5_HexOfBytes(message.data(), message.size()), c.md5) << c.length;
        EXPECT_EQ(Sha1_HexOfBytes(message.data(), message.size()), c.sha1) << c.length;

        Md5Context md5;
        Sha1Context sha1;
        Md5_Init(md5);
        Sha1_Reset(sha1);
        // Pieces grow as 1, 3, 7, 15, 31, 63, so they start at 0, 1, 4, 11, 26 and 57. For 128
        // bytes the sixth piece runs from 57 to 120 across the block end at 64, and the last one
        // is cut to 8.
        for (size_t at = 0, piece = 1; at < message.size(); at += piece, piece = piece * 2 + 1) {
            size_t n = std::min(piece, message.size() - at);
            Md5_Update(md5, message.data() + at, n);
            Sha1_Input(sha1, message.data() + at, n);
        }
        Md5_Final(md5);
        ASSERT_TRUE(Sha1_Result(sha1));
        // The hex text is read after the context was finished, as the padding and length are part
        // of the digest.
        EXPECT_EQ(Md5_HexText(md5), c.md5) << c.length;
        EXPECT_EQ(Sha1_HexText(sha1), c.sha1) << c.length;
    }
}

TEST(Digest, BytesAfterATerminatorCount) {
    // What md5_string_unicode feeds for "A": one 16-bit little-endian unit.
    const uint8_t unit[] = {0x41, 0x00};
    // The length is given explicitly, so the zero byte is hashed like any other.
    EXPECT_EQ(Md5_HexOfBytes(unit, 2), "8214d1003f68a7d9b0356c0cbd7eee1a");
    EXPECT_EQ(Sha1_HexOfBytes(unit, 2), "ef420abfddbda7b9ee665d85ef62e4a437554003");
}

TEST(Sha1, InputAfterResultCorruptsAndEmptyInputIsIgnored) {
    Sha1Context ctx;
    Sha1_Reset(ctx);
    // A length of zero and a null pointer both leave the context as it was and do not corrupt it,
    // so the digest below is that of "abc" alone.
    Sha1_Input(ctx, "abc", 0);
    Sha1_Input(ctx, nullptr, 5);
    Sha1_Input(ctx, "abc", 3);
    ASSERT_TRUE(Sha1_Result(ctx));
    ASSERT_TRUE(Sha1_Result(ctx));  // computed once; asking again keeps the digest
    EXPECT_EQ(Sha1_HexText(ctx), "a9993e364706816aba3e25717850c26c9cd0d89d");

    // Once the result is computed the context takes no more input. The attempt sets the corrupted
    // flag, and Result fails until Sha1_Reset clears it, after which the digest of the empty
    // message comes out.
    Sha1_Input(ctx, "x", 1);
    EXPECT_TRUE(ctx.corrupted);
    EXPECT_FALSE(Sha1_Result(ctx));

    Sha1_Reset(ctx);
    EXPECT_TRUE(Sha1_Result(ctx));
    EXPECT_EQ(Sha1_HexText(ctx), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

TEST(Sha1, MessagePastTheLengthCounterCorrupts) {
    Sha1Context ctx;
    Sha1_Reset(ctx);
    // The counter has room for 7 more bits and the two bytes need 16, so the length would wrap
    // around. The context is marked corrupted instead of giving a digest with a wrong length.
    ctx.lengthBits = UINT64_MAX - 7;  // one byte short of the counter's end
    Sha1_Input(ctx, "ab", 2);
    EXPECT_TRUE(ctx.corrupted);
    EXPECT_FALSE(Sha1_Result(ctx));
}
