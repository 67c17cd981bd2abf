/*
 * Exercises an in-memory byte stream through its public calls: typed and string access, seeking,
 * growth, hex text, copying, loading and unpacking of zlib blocks. Reads and writes share one
 * position, and storage can be larger than what was written, so a check runs either up to the
 * position or up to the size. A round trip has to move the position back first, because a read
 * starts where the last write ended.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "core/Stream_Memory.h"

namespace {

// Reads storage directly and leaves the position alone. The range is not checked, so from + n must
// stay within GetSize().
std::string Bytes(const CStream& s, int64_t from, int64_t n) {
    return std::string(reinterpret_cast<const char*>(s.GetData() + from), size_t(n));
}

// A stream holding exactly `bytes`, positioned at 0.
void Fill(CStream& s, const std::string& bytes) {
    // A write grows storage to the larger of twice the old size and what it needs. From no
    // storage, twice zero loses, so the size equals bytes.size() without a spare tail.
    s.Free();
    s.Write(bytes.data(), int64_t(bytes.size()));
    s.SetPosition(0);
}

std::string Compress(const std::string& plain) {
    uLongf size = compressBound(uLong(plain.size()));
    std::string out(size, '\0');
    EXPECT_EQ(compress(reinterpret_cast<Bytef*>(out.data()), &size,
                       reinterpret_cast<const Bytef*>(plain.data()), uLong(plain.size())),
              Z_OK);
    out.resize(size);
    return out;
}

// A length word followed by the packed bytes, the block form ZDecompressStream reads.
std::string Block(const std::string& packed, uint32_t length) {
    // The length is passed apart from the bytes so that a test can state one that does not match
    // them. It goes lowest byte first: 0x0102 becomes 02 01 00 00.
    std::string out(4, '\0');
    for (int k = 0; k < 4; ++k) out[size_t(k)] = char(length >> (8 * k));
    return out + packed;
}

// Mixed content that deflate cannot shrink to nothing: spans several 16 KiB chunks both ways.
std::string Sample(size_t n) {
    std::string s(n, '\0');
    // The fixed start value gives the same bytes on each run. Runs of 1000 alternate: k from 0 to
    // 999 repeats a to g, 1000 to 1999 takes the generator's top byte.
    uint32_t x = 12345;
    for (size_t k = 0; k < n; ++k) {
        x = x * 1103515245u + 12345u;
        s[k] = (k / 1000) % 2 ? char(x >> 24) : char('a' + k % 7);
    }
    return s;
}

}  // namespace

TEST(StreamMemory, StringLayoutAndRoundTrip) {
    CStream s;
    ASSERT_TRUE(s.WriteString("abc"));
    EXPECT_EQ(s.GetPosition(), 7);
    EXPECT_EQ(Bytes(s, 0, 7), std::string("\x03\0\0\0abc", 7));
    // The cast selects the character pointer overload. A null text still writes a zero length
    // word, so the next string starts at offset 11.
    ASSERT_TRUE(s.WriteString(static_cast<const char*>(nullptr)));
    ASSERT_TRUE(s.WriteString(std::string("x\0y", 3)));
    s.SetPosition(0);
    EXPECT_EQ(s.ReadString(), "abc");
    EXPECT_EQ(s.GetPosition(), 7);
    EXPECT_EQ(s.ReadString(), std::nullopt);  // length 0 reads as no text
    EXPECT_EQ(s.ReadString(), std::string("x\0y", 3));
}

TEST(StreamMemory, NumbersAreLittleEndianAndRoundTrip) {
    CStream s;
    ASSERT_TRUE(s.WriteInteger(-2));
    ASSERT_TRUE(s.WriteInt64(0x0102030405060708LL));
    ASSERT_TRUE(s.WriteReal(-0.1));
    ASSERT_TRUE(s.WriteInteger(INT_MIN));
    EXPECT_EQ(Bytes(s, 0, 12), std::string("\xFE\xFF\xFF\xFF\x08\x07\x06\x05\x04\x03\x02\x01", 12));
    s.SetPosition(0);
    EXPECT_EQ(s.ReadInteger(), -2);
    EXPECT_EQ(s.ReadInt64(), 0x0102030405060708LL);
    EXPECT_EQ(s.ReadReal(), -0.1);
    EXPECT_EQ(s.ReadInteger(), INT_MIN);
}

TEST(StreamMemory, GrowsToTwiceTheSizeOrWhatTheWriteNeeds) {
    CStream a(8);
    EXPECT_EQ(a.GetSize(), 8);
    // Base 2 counts from the end, so the next byte needs a ninth place. Twice 8 gives 16, and the
    // unused tail must be zero.
    EXPECT_EQ(a.Seek(0, 2), 8);
    EXPECT_EQ(a.Write("z", 1), 1);
    EXPECT_EQ(a.GetSize(), 16);
    EXPECT_EQ(Bytes(a, 0, 16), std::string(8, '\0') + "z" + std::string(7, '\0'));

    CStream b(8);
    std::string hundred(100, 'q');
    EXPECT_EQ(b.Write(hundred.data(), 100), 100);
    EXPECT_EQ(b.GetSize(), 100);
    EXPECT_EQ(b.GetPosition(), 100);

    EXPECT_EQ(b.Write(nullptr, 5), 0);
    EXPECT_EQ(b.Write("x", 0), 0);
    EXPECT_EQ(b.Write("x", -1), 0);
    EXPECT_EQ(CStream(-5).GetSize(), 0);
}

TEST(StreamMemory, ValuesAtOrNearTheEndReadAsZeroWithoutLeavingTheData) {
    CStream s;
    Fill(s, std::string("\x01\x02\x03\x04\x05\x06", 6));
    s.SetPosition(6);
    EXPECT_EQ(s.ReadInteger(), 0);
    EXPECT_EQ(s.GetPosition(), 6);

    // Cut-short values read as 0 and consume what is left.
    struct Case {
        int64_t start;
        int which;  // 0 int32, 1 int64, 2 real
    };
    // These starts leave 3 of 4, 6 of 8 and 1 of 8 bytes. The leftovers are nonzero, so a partly
    // assembled value would show.
    for (Case c : {Case{3, 0}, Case{0, 1}, Case{5, 2}}) {
        s.SetPosition(c.start);
        double v = c.which == 0 ? s.ReadInteger() : c.which == 1 ? double(s.ReadInt64()) : s.ReadReal();
        EXPECT_EQ(v, 0.0) << c.start;
        EXPECT_EQ(s.GetPosition(), 6) << c.start;
    }
}

TEST(StreamMemory, ReadStringRefusesLengthsBeyondTheData) {
    struct Case {
        std::string bytes;
        int64_t endPosition;
    };
    const Case cases[] = {
        {std::string("\xFF\xFF\xFF\xFF" "abc", 7), 7},  // would wrap the length + 1 allocation
        {std::string("\x04\0\0\0abc", 7), 7},           // one byte short
        {std::string("\x03\0", 2), 2},                  // no room for the length word
        {std::string("\0\0\0\0", 4), 4},                // length 0
    };
    for (const Case& c : cases) {
        CStream s;
        Fill(s, c.bytes);
        EXPECT_EQ(s.ReadString(), std::nullopt) << c.bytes.size();
        EXPECT_EQ(s.GetPosition(), c.endPosition);
    }
}

TEST(StreamMemory, HexFormsCoverWrittenBytesAndSkipBadPairs) {
    CStream s(16);
    s.Write("\x00\xAB\x10", 3);
    EXPECT_EQ(s.ConvertToHex(), "00AB10");  // up to the position, not the size
    s.SetPosition(0);
    EXPECT_EQ(s.ConvertToHex(), "");

    struct Case {
        const char* text;
        std::string bytes;
    };
    const Case cases[] = {
        {"00ab10", std::string("\x00\xAB\x10", 3)},
        {"00AB1", std::string("\x00\xAB", 2)},      // an odd last character is no pair
        {"00zz10", std::string("\x00\x10", 2)},     // a bad pair carries no byte
        {"0x", ""},
    };
    for (const Case& c : cases) {
        CStream t(4);
        t.Seek(0, 2);
        t.ConvertFromHex(c.text);
        EXPECT_EQ(t.GetSize(), int64_t(c.bytes.size())) << c.text;
        EXPECT_EQ(t.GetPosition(), 0) << c.text;
        if (!c.bytes.empty()) {
            EXPECT_EQ(Bytes(t, 0, t.GetSize()), c.bytes) << c.text;
        }
    }
    CStream keep;
    Fill(keep, "xy");
    // Empty text leaves the contents alone, whereas "0x" above, with no valid pair, empties the
    // stream.
    keep.ConvertFromHex("");
    EXPECT_EQ(Bytes(keep, 0, keep.GetSize()), "xy");
}

TEST(StreamMemory, BinaryRoundTripsThroughHex) {
    CStream s;
    for (int k = 0; k < 256; ++k) s.Write(std::string(1, char(k)).data(), 1);
    s.WriteReal(3.25);
    std::string hex = s.ConvertToHex();
    // 256 single bytes plus 8 for the real make 264, at two digits each.
    EXPECT_EQ(hex.size(), 2u * 264);
    CStream t;
    t.ConvertFromHex(hex);
    ASSERT_EQ(t.GetSize(), 264);
    EXPECT_EQ(std::memcmp(t.GetData(), s.GetData(), 264), 0);
    t.Seek(256, 0);
    EXPECT_EQ(t.ReadReal(), 3.25);
}

TEST(StreamMemory, SeekAndPositionStayInsideTheData) {
    struct Case {
        int64_t start, offset;
        int base;
        int64_t expected;
    };
    // Base 0 counts from the start, 1 from the position, 2 from the end, and results are held to
    // 0..10. From 5, adding INT64_MAX would overflow, so the limit has to apply without that sum.
    // Base 7 is unknown and leaves the position at 5.
    const Case cases[] = {
        {5, 3, 0, 3},          {5, -1, 0, 0},           {5, 11, 0, 10},        {5, 2, 1, 7},
        {5, -9, 1, 0},         {5, 9, 1, 10},           {5, -4, 2, 6},         {5, 1, 2, 10},
        {5, INT64_MAX, 1, 10}, {5, INT64_MIN, 1, 0},    {5, INT64_MIN, 2, 0},  {5, 3, 7, 5},
    };
    CStream s(10);
    for (const Case& c : cases) {
        s.SetPosition(c.start);
        EXPECT_EQ(s.Seek(c.offset, c.base), c.expected) << c.offset << " base " << c.base;
        EXPECT_EQ(s.GetPosition(), c.expected);
    }
    s.SetPosition(-3);
    EXPECT_EQ(s.GetPosition(), 0);
    s.SetPosition(1LL << 40);
    EXPECT_EQ(s.GetPosition(), 10);

    char buf[4];
    EXPECT_EQ(s.Read(buf, 4), 0);  // at the end
    s.SetPosition(8);
    EXPECT_EQ(s.ReadBytes(buf, 4), 2);
    s.SetPosition(0);
    EXPECT_EQ(s.Read(buf, -1), 0);
    EXPECT_EQ(s.Read(nullptr, 4), 0);
    EXPECT_EQ(s.GetPosition(), 0);
}

TEST(StreamMemory, CopyFromSharesOrCopiesWithinTheSource) {
    CStream source;
    Fill(source, "0123456789");
    source.SetPosition(2);

    CStream view;
    // A shared copy points into the source's own block at position 2. Of the 100 bytes asked for,
    // 10 - 2 = 8 remain, and the source moves past them just as for a real copy.
    EXPECT_EQ(view.CopyFrom(source, 100, true), 8);  // clamped to what remains
    EXPECT_EQ(source.GetPosition(), 10);
    EXPECT_EQ(view.GetSize(), 8);
    EXPECT_EQ(view.GetPosition(), 8);
    EXPECT_EQ(view.GetData(), source.GetData() + 2);

    // Growing a view gives it its own block; the source keeps its bytes.
    EXPECT_EQ(view.Write("!", 1), 1);
    EXPECT_NE(view.GetData(), source.GetData() + 2);
    EXPECT_EQ(Bytes(view, 0, 9), "23456789!");
    EXPECT_EQ(Bytes(source, 0, 10), "0123456789");

    CStream copy;
    copy.Write(">", 1);
    source.SetPosition(7);
    EXPECT_EQ(copy.CopyFrom(source, 2, false), 2);
    EXPECT_EQ(source.GetPosition(), 9);
    EXPECT_EQ(Bytes(copy, 0, copy.GetPosition()), ">78");

    // A count of 0 ignores the source position, 9 here, and takes all ten bytes. They land at
    // copy's position 3, after the bytes already there.
    EXPECT_EQ(copy.CopyFrom(source, 0, true), 10);  // whole source, copied, never shared
    EXPECT_EQ(source.GetPosition(), 10);
    EXPECT_EQ(Bytes(copy, 0, copy.GetPosition()), ">780123456789");

    EXPECT_EQ(copy.CopyFrom(source, -4, false), 0);
    EXPECT_EQ(copy.CopyFrom(copy, 3, true), 0);
}

TEST(StreamMemory, LoadFromBytesSkipsAHeaderAndNeverGoesNegative) {
    const std::string file = "HEADbody";
    struct Case {
        int64_t skip;
        std::string data;
    };
    // A skip below 0 counts as 0, and one past the end leaves nothing: 9 of 8 bytes gives size 0,
    // not -1.
    const Case cases[] = {{4, "body"}, {0, "HEADbody"}, {-3, "HEADbody"}, {8, ""}, {9, ""}, {INT64_MAX, ""}};
    for (const Case& c : cases) {
        CStream s;
        s.LoadFromBytes(file.data(), int64_t(file.size()), c.skip);
        EXPECT_EQ(s.GetSize(), int64_t(c.data.size())) << c.skip;
        EXPECT_GE(s.GetSize(), 0);
        if (!c.data.empty()) {
            EXPECT_EQ(Bytes(s, 0, s.GetSize()), c.data);
        }
    }
    CStream s;
    Fill(s, "0123456789");
    s.SetPosition(6);
    s.LoadFromBytes(file.data(), 8, 0);
    EXPECT_EQ(s.GetPosition(), 6);  // kept while it fits
    // Skipping 5 leaves "ody", so position 6 is pulled back to 3. Truncate then cuts at position
    // 2.
    s.LoadFromBytes(file.data(), 8, 5);
    EXPECT_EQ(s.GetPosition(), 3);
    s.SetPosition(2);
    s.Truncate();
    EXPECT_EQ(s.GetSize(), 2);
    EXPECT_EQ(Bytes(s, 0, 2), "od");
    s.Free();
    EXPECT_EQ(s.GetSize(), 0);
    EXPECT_EQ(s.GetData(), nullptr);
}

// Without a file reader, or for a file found nowhere, the stream is left without data.
TEST(StreamMemory, LoadFromFileWithoutAReaderLeavesNoData) {
    CStream_SetFileReader(nullptr);
    CStream s;
    Fill(s, "old");
    s.LoadFromFile("any.bin", 0);
    EXPECT_EQ(s.GetSize(), 0);
    EXPECT_EQ(s.GetData(), nullptr);
}

TEST(StreamMemory, CompressedBlocksRoundTrip) {
    // 70000 bytes hold 35 random-looking runs, some 35000 bytes that deflate can hardly shrink, so
    // both input and output exceed one 16 KiB chunk.
    for (size_t n : {size_t(1), size_t(1000), size_t(70000)}) {
        std::string plain = Sample(n);
        std::string packed = Compress(plain);
        CStream s;
        // The bytes around the block show that unpacking starts at the current position and stops
        // right after the packed data.
        Fill(s, "pre" + Block(packed, uint32_t(packed.size())) + "post");
        s.SetPosition(3);
        std::unique_ptr<CStream> out = ZDecompressStream(s);
        ASSERT_NE(out, nullptr) << n;
        EXPECT_EQ(out->GetPosition(), 0);
        EXPECT_EQ(out->GetSize(), int64_t(n));
        EXPECT_TRUE(Bytes(*out, 0, out->GetSize()) == plain) << n;
        EXPECT_EQ(s.GetPosition(), int64_t(3 + 4 + packed.size()));  // the source moves past the block
    }
}

TEST(StreamMemory, DamagedCompressedBlocksFailCleanly) {
    std::string plain = Sample(40000);
    std::string packed = Compress(plain);
    std::string corrupt = packed;
    // Starting at byte 10 keeps the two-byte zlib header intact, so the damage is only met while
    // inflating.
    for (size_t k = 10; k < corrupt.size(); k += 97) corrupt[k] = char(corrupt[k] ^ 0x5A);
    std::string badHeader = packed;
    // The low four bits of the first byte name the compression method and must be 8, so zero fails
    // at the header.
    badHeader[0] = 0x00;

    struct Case {
        const char* what;
        std::string bytes;
    };
    // The shortened blocks carry length words that match them, so the inflating has to notice the
    // loss. A missing last byte only cuts the checksum that follows the data, so having the whole
    // output is not enough for success.
    const Case cases[] = {
        {"truncated", Block(packed.substr(0, packed.size() / 2), uint32_t(packed.size() / 2))},
        {"last byte missing", Block(packed.substr(0, packed.size() - 1), uint32_t(packed.size() - 1))},
        {"length beyond the data", Block(packed.substr(0, 100), 0xFFFFFFFFu)},
        {"corrupt", Block(corrupt, uint32_t(corrupt.size()))},
        {"not zlib", Block(badHeader, uint32_t(badHeader.size()))},
        {"zero length", Block(packed, 0)},
        {"no length word", "\x01\x02"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        CStream s;
        Fill(s, c.bytes);
        EXPECT_EQ(ZDecompressStream(s), nullptr) << c.what;
        EXPECT_LE(s.GetPosition(), s.GetSize()) << c.what;
    }

    CStream src, dst;
    // CStream_Inflate takes the packed bytes without a length word. Input that ends early must
    // come back as an error, not as success with partial output.
    Fill(src, packed.substr(0, packed.size() / 2));
    EXPECT_EQ(CStream_Inflate(src, dst), Z_DATA_ERROR);
}
