/*
 * Calls the digest and Base64 script functions by name through CallText and compares the returned
 * text with known values. The first group passes strings directly and covers UTF-8 bytes,
 * sixteen-bit units and strings without text. The second group writes files into the program
 * folder and the save area before the call, so the digests reveal which copy was read and whether
 * all of it was. An absent file and an empty one must stay distinguishable.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "Test_BuiltinFiles.h"
#include "Test_MathCall.h"
#include "common/Test_Support.h"
#include "core/Digest_Text.h"
#include "data/LoadSave_Paths.h"

namespace {

using FunctionDigest = BuiltinCallTest;

// One input carries both digests, so a single loop covers the two functions. The comparison is on
// exact text, so the hex must be lowercase: 32 characters for MD5 and 40 for SHA-1.
struct Vector {
    const char* input;
    const char* md5;   // RFC 1321
    const char* sha1;  // FIPS 180-1 and the common empty and pangram vectors
};

TEST_F(FunctionDigest, StandardVectorsThroughTheGate) {
    // The lengths matter as well as the contents. The 56-byte input fits one 64-byte block but
    // leaves no room for the padding byte and the 8-byte length, so a second block is needed; the
    // 80-byte input crosses a block boundary by itself.
    const Vector vectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"a", "0cc175b9c0f1b6a831c399e269772661", "86f7e437faa5a7fce15d1ddcb9eaeaea377667b8"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0", "c12252ceda8be8994d5fa0290a47231c1d16aae3"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b",
         "32d10c7b8cf96570ca04ce37f2a19d84240d3a89"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "8215ef0796a20bcaaae116d3876c664a",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a", "50abf5706a150990a08b2c5ea40fa0e585554732"},
    };
    for (const Vector& v : vectors) {
        EXPECT_EQ(CallText("md5_string_utf8", {Str(v.input)}), v.md5) << v.input;
        EXPECT_EQ(CallText("sha1_string_utf8", {Str(v.input)}), v.sha1) << v.input;
    }
}

TEST_F(FunctionDigest, Base64VectorsThroughTheGate) {
    // RFC 4648, section 10.
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    // Each pair is checked in both directions. One byte left over gives two characters and "==",
    // two give three characters and "=", and a full group of three needs no padding.
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(CallText("base64_encode", {Str(plain)}), encoded) << plain;
        EXPECT_EQ(CallText("base64_decode", {Str(encoded)}), plain) << encoded;
    }
    EXPECT_EQ(CallText("base64_encode", {Str("h\xC3\xA9")}), "aMOp");  // the text's UTF-8 bytes
}

TEST_F(FunctionDigest, Base64DecodingStopsAtPaddingOrForeignCharacters) {
    const std::pair<const char*, const char*> cases[] = {
        {"Zm9v=YmFy", "foo"},   // padding ends the input
        {"Zm9v YmFy", "foo"},   // so does a character outside the alphabet
        {"Zm9vY", "foo"},       // a single left-over character gives nothing
        {"AGJj", ""},           // the decoded bytes start with a zero byte, which ends the text
        {"YQBi", "a"},
    };
    // The pairs here hold the encoded text first, the reverse of the table in the test above. In
    // "Zm9vY" the last Y carries 6 bits, too few for a byte, and "YQBi" decodes to 61 00 62, of
    // which only "a" is left as text.
    for (const auto& [encoded, plain] : cases) EXPECT_EQ(CallText("base64_decode", {Str(encoded)}), plain) << encoded;
}

TEST_F(FunctionDigest, UnicodeFormsDigestSixteenBitUnits) {
    // "A" as the two bytes 41 00.
    EXPECT_EQ(CallText("md5_string_unicode", {Str("A")}), "8214d1003f68a7d9b0356c0cbd7eee1a");
    EXPECT_EQ(CallText("sha1_string_unicode", {Str("A")}), "ef420abfddbda7b9ee665d85ef62e4a437554003");
    // é and € are one unit each: E9 00 AC 20, the bytes of their UTF-16LE encoding.
    EXPECT_EQ(CallText("md5_string_unicode", {Str("\xC3\xA9\xE2\x82\xAC")}), "f5f1ec1f282573bf79778b3f0eca7402");
    EXPECT_EQ(CallText("sha1_string_unicode", {Str("\xC3\xA9\xE2\x82\xAC")}),
              "3ba5ad8ee581a1c1f1d71988ffaf1a4affb55c22");
    // Without characters there are no units to digest, so the result equals the UTF-8 form's; a
    // terminating zero unit must not be included.
    EXPECT_EQ(CallText("sha1_string_unicode", {Str("")}), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

TEST_F(FunctionDigest, MissingTextsDigestNothing) {
    // This is a string value with a null text. The text functions treat it as empty input, whereas
    // md5_file answers it with no text at all.
    const ScriptValue none = Str(nullptr);
    EXPECT_EQ(CallText("md5_string_utf8", {none}), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(CallText("sha1_string_unicode", {none}), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(CallText("base64_encode", {none}), "");
    EXPECT_EQ(CallText("base64_decode", {none}), "");
}

// Adds nothing to its base; it gives the file tests a suite name of their own.
class FunctionDigestFile : public BuiltinFileTest {};

TEST_F(FunctionDigestFile, DigestsTheSaveAreasCopyFirst) {
    qxtest::WriteFile(bundle_ + "both.txt", "abc");
    // The two copies differ on purpose, so the digest tells which one was opened. The file present
    // in the program folder alone then shows the fallback.
    qxtest::WriteFile(save_ + "both.txt", "message digest");
    qxtest::WriteFile(bundle_ + "bundled.txt", "abc");
    EXPECT_EQ(CallText("md5_file", {Str("both.txt")}), "f96b697d7cb7938d525a2f31aaf161d0");
    EXPECT_EQ(CallText("sha1_file", {Str("both.txt")}), "c12252ceda8be8994d5fa0290a47231c1d16aae3");
    EXPECT_EQ(CallText("md5_file", {Str("bundled.txt")}), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(CallText("sha1_file", {Str("bundled.txt")}), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

TEST_F(FunctionDigestFile, LargeAndEmptyFilesDigestAllTheirBytes) {
    // More than one 2,048-byte piece, with zero bytes inside.
    std::string bytes;
    // The bytes run 0 to 6 repeatedly, so a zero turns up at every seventh position and would cut
    // short anything treating the data as text. 5000 is two pieces of 2,048 and a partial one of
    // 904.
    for (int k = 0; k < 5000; ++k) bytes += char(k % 7);
    qxtest::WriteFile(save_ + "large.bin", bytes);
    qxtest::WriteFile(save_ + "empty.bin", "");
    // The expected digest comes from one call over the whole buffer, so reading the file piece by
    // piece must give the same result.
    EXPECT_EQ(CallText("md5_file", {Str("large.bin")}), Md5_HexOfBytes(bytes.data(), bytes.size()));
    EXPECT_EQ(CallText("sha1_file", {Str("large.bin")}), Sha1_HexOfBytes(bytes.data(), bytes.size()));
    // An empty file exists, so it gets the digest of zero bytes and not the missing-file answer.
    EXPECT_EQ(CallText("md5_file", {Str("empty.bin")}), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST_F(FunctionDigestFile, MissingFilesGiveAStringWithoutText) {
    // The absent name, the path leading out of the folder and the empty name must give the same
    // answer, which a script can tell apart from a real digest.
    for (const char* name : {"nowhere.txt", "../outside.txt", ""}) {
        EXPECT_EQ(CallText("md5_file", {Str(name)}), "<no text>") << name;
        EXPECT_EQ(CallText("sha1_file", {Str(name)}), "<no text>") << name;
    }
    EXPECT_EQ(CallText("md5_file", {Str(nullptr)}), "<no text>");
}

}  // namespace
