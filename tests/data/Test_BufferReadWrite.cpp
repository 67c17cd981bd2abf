// Typed reads and writes, alignment, wrapping, seeking, peeking, poking and resizing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "core/MemoryManager.h"
#include "data/Buffer_Core.h"

namespace {
BufferOperand Int(int64_t v) { return BufferOperand::OfInteger(v); }

// Read returns its code and hands the value out by reference; keeping both together lets a test
// check a refused read's code and the value that came with it.
struct Got {
    int32_t code;
    BufferReadResult value;
};

Got ReadOne(IBuffer& b, int32_t type) {
    Got g{};
    g.code = b.Read(type, g.value);
    return g;
}

// Drops Peek's return. The tests below expect 0 for a refused peek, so a 0 from here does not tell
// a stored zero from a refusal.
double PeekReal(IBuffer& b, int32_t position, int32_t type) {
    BufferReadResult r;
    b.Peek(position, type, r);
    return r.real;
}

std::string Bytes(const IBuffer& b) { return std::string(reinterpret_cast<const char*>(b.m_pData), size_t(b.m_size)); }

// Uses EXPECT because a fatal ASSERT cannot be used in a function that returns a value. The string
// is built from the length, not from a terminator.
std::string TextOf(const BufferReadResult& r) {
    EXPECT_EQ(r.kind, BufferReadResult::Text);
    return std::string(r.text, size_t(r.textLength));
}

// One value of each data type, the operand that writes it and what reading it back yields.
struct TypeCase {
    int32_t type;
    BufferOperand operand;
    // A double holds each of these results exactly, u32 included. 64-bit integers come back in
    // another field and are tested apart from this table.
    double readBack;
};

// Integers too large for their type keep their low bits: 300 - 256 = 44, 200 - 256 = -56 as
// signed, 70000 - 65536 = 4464 and 40000 - 65536 = -25536. 4000000000 still fits u32 and must not
// come back negative.
const TypeCase kTypeCases[] = {
    {buffer_u8, Int(300), 44},            {buffer_s8, Int(200), -56},
    {buffer_u16, Int(70000), 4464},       {buffer_s16, Int(40000), -25536},
    {buffer_u32, Int(4000000000), 4e9},   {buffer_s32, Int(-5), -5},
    {buffer_f32, BufferOperand::OfFloat(1.5f), 1.5},
    {buffer_f64, BufferOperand::OfReal(0.1), 0.1},
    {buffer_bool, Int(1), 1},             {buffer_bool, Int(0), 0},
};
}  // namespace

// Reading in the order of writing makes the reads skip the same padding as the writes. Even at
// alignment 8 the values end at 91 (ten at multiples of 8, the u64 at 80, the text at 88), so 256
// bytes are enough and no kind grows or wraps here.
TEST(BufferReadWrite, EveryDataTypeRoundTripsInEveryKind) {
    for (int32_t kind : {buffer_fixed, buffer_grow, buffer_wrap, buffer_vbuffer}) {
        for (int32_t alignment : {1, 4, 8}) {
            Buffer_Standard b(256, kind, alignment);
            for (const TypeCase& c : kTypeCases) EXPECT_EQ(b.Write(c.type, c.operand), BUFFER_OK) << c.type;
            EXPECT_EQ(b.Write(buffer_u64, Int(-2)), BUFFER_OK);
            EXPECT_EQ(b.Write(buffer_string, BufferOperand::OfText("hi")), BUFFER_OK);
            b.Seek(0, 0);
            for (const TypeCase& c : kTypeCases) {
                Got g = ReadOne(b, c.type);
                EXPECT_EQ(g.code, BUFFER_OK) << "kind " << kind << " type " << c.type;
                EXPECT_EQ(g.value.kind, BufferReadResult::Real);
                EXPECT_EQ(g.value.real, c.readBack) << "kind " << kind << " type " << c.type;
            }
            // A u64 comes back as Int64 rather than Real, since a double cannot hold all 64-bit
            // integers exactly.
            Got u64 = ReadOne(b, buffer_u64);
            EXPECT_EQ(u64.value.kind, BufferReadResult::Int64);
            EXPECT_EQ(u64.value.int64, -2);
            EXPECT_EQ(TextOf(ReadOne(b, buffer_string).value), "hi");
        }
    }
}

TEST(BufferReadWrite, ValuesAreStoredLittleEndian) {
    Buffer_Standard b(16, buffer_fixed, 1);
    b.Write(buffer_u32, Int(0x11223344));
    b.Write(buffer_s16, Int(-2));
    b.Write(buffer_f32, BufferOperand::OfFloat(1.0f));
    // Four, two and four bytes follow each other without gaps at alignment 1: -2 is FE FF, and
    // 1.0f, whose bits are 0x3F800000, is 00 00 80 3F.
    EXPECT_EQ(Bytes(b).substr(0, 10), std::string("\x44\x33\x22\x11\xFE\xFF\x00\x00\x80\x3F", 10));
}

TEST(BufferReadWrite, AlignedWritesThatDoNotFitAreRefused) {
    Buffer_Standard b(4, buffer_fixed, 4);
    EXPECT_EQ(b.Write(buffer_u8, Int(7)), BUFFER_OK);
    EXPECT_EQ(b.Write(buffer_u32, Int(9)), BUFFER_ERR_NO_ROOM);  // would start at 4
    // The cursor was at 1 and stays at the aligned position although nothing was written: a
    // refused write still moves it over the padding.
    EXPECT_EQ(b.m_cursor, 4);
    b.Seek(0, 0);
    EXPECT_EQ(ReadOne(b, buffer_u8).value.real, 7);
    Got g = ReadOne(b, buffer_u32);
    // The read aligns from 1 to 4, the end of the buffer, and reports it in both ways: by the code
    // and by the marker value.
    EXPECT_EQ(g.code, BUFFER_ERR_TYPE);
    EXPECT_EQ(g.value.real, BUFFER_READ_OUTSIDE);

    // A fixed buffer also refuses a value that starts inside but runs past the end.
    Buffer_Standard c(6, buffer_vbuffer, 1);
    // Two bytes are left from 4 on. The u32 needs four and the text needs three, as its terminator
    // counts, so neither is written, not even in part.
    c.Seek(0, 4);
    EXPECT_EQ(c.Write(buffer_u32, Int(1)), BUFFER_ERR_NO_ROOM);
    EXPECT_EQ(c.Write(buffer_string, BufferOperand::OfText("ab")), BUFFER_ERR_NO_ROOM);
    EXPECT_EQ(Bytes(c), std::string(6, '\0'));
}

TEST(BufferReadWrite, GrowBuffersDoubleUntilTheValueFits) {
    Buffer_Standard b(8, buffer_grow, 1);
    for (int i = 0; i < 8; ++i) b.Write(buffer_u8, Int(i));
    EXPECT_EQ(b.m_size, 8);
    // The ninth byte needs size 9, so 8 doubles to 16; the peeks check that the old bytes were
    // carried over to the new block.
    b.Write(buffer_u8, Int(8));
    EXPECT_EQ(b.m_size, 16);
    EXPECT_EQ(PeekReal(b, 8, buffer_u8), 8);
    EXPECT_EQ(PeekReal(b, 7, buffer_u8), 7);

    Buffer_Standard s(8, buffer_grow, 1);
    // 19 characters and the terminator make 20 bytes, so the size goes 8, 16, 32 in one write.
    std::string twenty(19, 'x');
    EXPECT_EQ(s.Write(buffer_string, BufferOperand::OfText(twenty.c_str())), BUFFER_OK);
    EXPECT_EQ(s.m_size, 32);
    EXPECT_EQ(s.m_cursor, 20);

    // A cursor sought past the end grows the buffer to reach it, zero-filled between.
    Buffer_Standard far(4, buffer_grow, 1);
    far.Seek(0, 10);
    EXPECT_EQ(far.Write(buffer_u16, Int(0xABCD)), BUFFER_OK);
    // The value ends at 12, so 4 doubles to 8 and then to 16.
    EXPECT_EQ(far.m_size, 16);
    EXPECT_EQ(PeekReal(far, 10, buffer_u16), 0xABCD);
    EXPECT_EQ(PeekReal(far, 6, buffer_u32), 0);
}

TEST(BufferReadWrite, AGrowBufferOfSizeZeroGrows) {
    IBuffer empty;  // as loaded from an empty file
    EXPECT_EQ(empty.Write(buffer_u8, Int(5)), BUFFER_OK);
    EXPECT_EQ(empty.m_size, 1);
    EXPECT_EQ(empty.Write(buffer_u32, Int(6)), BUFFER_OK);
    // The u32 takes positions 1 to 4 and needs size 5: 1, 2, 4, 8. Doubling 0 would never get
    // anywhere, so growth from an empty buffer needs a start of at least 1.
    EXPECT_EQ(empty.m_size, 8);
    EXPECT_EQ(PeekReal(empty, 1, buffer_u32), 6);

    Buffer_Standard zero(0, buffer_grow, 4);
    EXPECT_EQ(zero.Write(buffer_f64, BufferOperand::OfReal(2.5)), BUFFER_OK);
    EXPECT_EQ(zero.m_size, 8);
    // Other kinds of size 0 refuse at once, and reading finds nothing.
    for (int32_t kind : {buffer_fixed, buffer_wrap, buffer_vbuffer}) {
        // A wrap buffer of size 0 belongs with these: it has no position to go round to, and a
        // position modulo 0 is undefined.
        Buffer_Standard none(0, kind, 1);
        EXPECT_EQ(none.Write(buffer_u8, Int(1)), BUFFER_ERR_NO_ROOM);
        EXPECT_EQ(ReadOne(none, buffer_u8).value.real, BUFFER_READ_OUTSIDE);
        EXPECT_EQ(ReadOne(none, buffer_string).code, BUFFER_ERR_TYPE);
        EXPECT_EQ(none.WriteData("ab", 1, 2), 0);
    }
}

// Alignment counts the bytes passed since the start, not the index in the buffer. The third value
// fills 8, 9, 0 and 1 and ends at running position 12, which is already a multiple of 4, so the
// fourth starts at index 2 and not at 4.
TEST(BufferReadWrite, WrapBuffersCarryAlignmentAcrossTheEnd) {
    Buffer_Standard b(10, buffer_wrap, 4);
    // Multiplying by 0x01010101 repeats i in all four bytes, so each byte of the result names the
    // write it came from.
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(b.Write(buffer_u32, Int(0x01010101 * i)), BUFFER_OK);
    EXPECT_EQ(b.m_cursor, 2);
    EXPECT_EQ(b.Write(buffer_u32, Int(0x04040404)), BUFFER_OK);
    EXPECT_EQ(Bytes(b), std::string("\x03\x03\x04\x04\x04\x04\x02\x02\x03\x03", 10));
    EXPECT_EQ(b.m_cursor, 6);

    // Reading goes round the same way.
    b.Seek(0, 8);
    EXPECT_EQ(ReadOne(b, buffer_u32).value.real, 0x03030303);
    EXPECT_EQ(b.m_cursor, 2);

    // A text longer than the buffer wraps over itself.
    Buffer_Standard t(4, buffer_wrap, 1);
    EXPECT_EQ(t.Write(buffer_text, BufferOperand::OfText("abcdef")), BUFFER_OK);
    // buffer_text writes no terminator: e and f go over a and b, and the cursor ends at 6 % 4 = 2.
    EXPECT_EQ(Bytes(t), "efcd");
    EXPECT_EQ(t.m_cursor, 2);
}

// Base 0 counts from the start, 1 from the cursor and 2 back from the end, so an offset of 3 from
// the end of ten bytes gives 7. Results below 0 become 0, and a seek from the end does not pass
// the size.
TEST(BufferReadWrite, Seeking) {
    Buffer_Standard b(10, buffer_fixed, 1);
    EXPECT_EQ(b.Seek(2, 3), 7);
    EXPECT_EQ(b.Seek(2, 30), 0);
    EXPECT_EQ(b.Seek(2, -4), 10);
    EXPECT_EQ(b.Seek(1, -20), 0);
    EXPECT_EQ(b.Seek(0, -5), 0);
    EXPECT_EQ(b.Seek(1, 25), 25);  // past the end is allowed
    EXPECT_EQ(b.Seek(9, 1), 25);   // unknown base: no move
    EXPECT_EQ(b.Seek(1, INT32_MAX), INT32_MAX);
    EXPECT_EQ(b.Seek(1, INT32_MAX), INT32_MAX);  // no overflow
    EXPECT_EQ(ReadOne(b, buffer_u8).value.real, BUFFER_READ_OUTSIDE);
    EXPECT_EQ(b.Write(buffer_u8, Int(1)), BUFFER_ERR_NO_ROOM);

    Buffer_Standard w(10, buffer_wrap, 4);
    // Wrap buffers take the target modulo the size, also when it is negative: 0 - 3 gives 7, 7 +
    // 25 = 32 gives 2, 2 + INT32_MIN = -2147483646 gives 4, and 4 + INT32_MAX = 2147483651 gives
    // 1. The sums leave the int32 range, so they need a wider type.
    EXPECT_EQ(w.Seek(1, -3), 7);
    EXPECT_EQ(w.Seek(1, 25), 2);
    EXPECT_EQ(w.Seek(1, INT32_MIN), 4);
    EXPECT_EQ(w.Seek(1, INT32_MAX), 1);
    // m_wrapOffset has to stay from 0 up to but not including the alignment, even after large or
    // negative seeks.
    EXPECT_GE(w.m_wrapOffset, 0);
    EXPECT_LT(w.m_wrapOffset, 4);
}

TEST(BufferReadWrite, TextsReadUpToTheirTerminatorOrTheUsedSize) {
    Buffer_Standard b(16, buffer_fixed, 1);
    b.Write(buffer_text, BufferOperand::OfText("ab"));
    b.Write(buffer_string, BufferOperand::OfText("cd"));
    b.WriteString(nullptr);
    EXPECT_EQ(b.Write(buffer_string, BufferOperand::OfText(nullptr)), BUFFER_ERR_TYPE);
    b.Seek(0, 0);
    // The text written first has no terminator, so the read runs on through the string after it
    // and stops at that one's zero.
    EXPECT_EQ(TextOf(ReadOne(b, buffer_text).value), "abcd");
    char* text = b.ReadString();
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "\x04");
    // ReadString hands over a block that the caller has to release through the memory manager.
    MemoryManager_Free(text);

    // Without a terminator the text ends at the used size.
    Buffer_Standard c(0, buffer_grow, 1);
    // Writing three bytes sets the used size to 3. The resize to 8 adds room but leaves the used
    // size, and that is where the read has to stop.
    c.WriteData("xyz", 1, 3);
    c.Resize(8);
    c.Seek(0, 0);
    EXPECT_EQ(TextOf(ReadOne(c, buffer_string).value), "xyz");
    // The step past the text is one byte more than its length, as if a terminator had been there:
    // 3 + 1 = 4.
    EXPECT_EQ(c.m_cursor, 4);
    // At or past the used size a read gives an empty text and steps one byte on.
    EXPECT_EQ(TextOf(ReadOne(c, buffer_string).value), "");
    EXPECT_EQ(c.m_cursor, 5);
}

TEST(BufferReadWrite, HalfFloatsAreNotConverted) {
    Buffer_Standard b(8, buffer_fixed, 1);
    EXPECT_EQ(b.Write(buffer_f16, BufferOperand::OfReal(1.0)), BUFFER_ERR_TYPE);
    Got g = ReadOne(b, buffer_f16);
    EXPECT_EQ(g.code, BUFFER_ERR_TYPE);
    EXPECT_EQ(g.value.real, 0.0);
    // The refused write and read together move the cursor by 2, the size of one f16. The unknown
    // types below have size 0 and leave it there.
    EXPECT_EQ(b.m_cursor, 2);
    for (int32_t unknown : {0, 14, -1}) {
        EXPECT_EQ(b.Write(unknown, Int(1)), BUFFER_ERR_TYPE);
        EXPECT_EQ(ReadOne(b, unknown).value.real, 0.0);
        EXPECT_EQ(b.m_cursor, 2);
        EXPECT_EQ(Buffer_TypeSize(unknown), 0);
    }
}

TEST(BufferReadWrite, PeekAndPokeLeaveTheCursor) {
    // Alignment 4 and the cursor at 1 are chosen to show that neither matters: poke and peek use
    // the position as given, such as 2 for the u16.
    Buffer_Standard b(8, buffer_fixed, 4);
    b.Seek(0, 1);
    b.Poke(2, buffer_u16, Int(0x1234));
    // INT64_MIN is seven zero bytes and then 0x80 at position 7. It wipes the u16 poked before it,
    // and the u32 at 4 then replaces the 0x80.
    b.Poke(0, buffer_u64, Int(INT64_MIN));
    b.Poke(4, buffer_u32, Int(7));
    b.Poke(5, buffer_u32, Int(9));   // would run past the end
    b.Poke(-1, buffer_u8, Int(9));   // negative: nothing
    b.Poke(1, buffer_f16, Int(9));
    EXPECT_EQ(b.m_cursor, 1);
    EXPECT_EQ(PeekReal(b, 4, buffer_u32), 7);
    EXPECT_EQ(PeekReal(b, 5, buffer_u32), 0);
    EXPECT_EQ(PeekReal(b, -1, buffer_u8), 0);
    EXPECT_EQ(PeekReal(b, 0, buffer_f16), 0);
    EXPECT_EQ(PeekReal(b, 0, buffer_string), 0);
    BufferReadResult r;
    b.Peek(0, buffer_u64, r);
    EXPECT_EQ(r.kind, BufferReadResult::Int64);
    EXPECT_EQ(r.int64, int64_t(0x0000000700000000));  // the u32 poked at 4 overlaid its top half
    b.Poke(6, buffer_string, BufferOperand::OfText("z"));
    // The z is at 6 and a zero at 7, so the two bytes read as a u16 equal the character itself.
    EXPECT_EQ(PeekReal(b, 6, buffer_u16), 'z');

    // Wrap buffers take the position modulo the size and go round the end.
    Buffer_Standard w(6, buffer_wrap, 1);
    // 16 % 6 = 4, so 11 and 22 go to 4 and 5, and 33 and 44 to 0 and 1. The later peek at 1000000
    // also comes down to 4.
    w.Poke(16, buffer_u32, Int(0x44332211));
    EXPECT_EQ(Bytes(w), std::string("\x33\x44\0\0\x11\x22", 6));
    EXPECT_EQ(PeekReal(w, 4, buffer_u32), 0x44332211);
    EXPECT_EQ(PeekReal(w, 1000000, buffer_u32), 0x44332211);
    // A value longer than a tiny buffer wraps more than once.
    Buffer_Standard tiny(3, buffer_wrap, 1);
    tiny.Poke(0, buffer_u64, Int(0x0807060504030201));
    // Byte k of the value lands at k % 3 and the last one there wins: the seventh at 0, the eighth
    // at 1 and the sixth at 2.
    EXPECT_EQ(Bytes(tiny), "\x07\x08\x06");
}

// The used size is the furthest end of what was written: 2 + 2 = 4. Resizing alone does not raise
// it, and a poke that ends earlier does not lower it.
TEST(BufferReadWrite, PokeRaisesTheUsedSize) {
    Buffer_Standard b(0, buffer_grow, 1);
    b.Resize(8);
    EXPECT_EQ(b.m_usedSize, 0);
    b.Poke(2, buffer_u16, Int(1));
    EXPECT_EQ(b.m_usedSize, 4);
    b.Poke(0, buffer_u8, Int(1));
    EXPECT_EQ(b.m_usedSize, 4);
}

TEST(BufferReadWrite, Resizing) {
    Buffer_Standard b(8, buffer_fixed, 16);
    b.WriteData("\x04\x03\x02\x01\x08\x07\x06\x05", 1, 8);
    EXPECT_EQ(b.m_cursor, 8);
    ASSERT_TRUE(b.Resize(6));
    EXPECT_EQ(b.m_cursor, 0);  // the cursor lay past the new end
    // Shrinking cuts the used size to the new end, while growing again fills the added bytes with
    // zeros and does not bring back the two cut off.
    EXPECT_EQ(b.m_usedSize, 6);
    EXPECT_EQ(Bytes(b), std::string("\x04\x03\x02\x01\x08\x07", 6));
    // The new block has to keep the alignment the buffer was made with.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b.GetData()) % 16, 0u);
    ASSERT_TRUE(b.Resize(12));
    EXPECT_EQ(Bytes(b), std::string("\x04\x03\x02\x01\x08\x07\0\0\0\0\0\0", 12));
    // A refused resize changes nothing, so the buffer can go on being used.
    EXPECT_FALSE(b.Resize(-1));
    EXPECT_EQ(b.m_size, 12);
    ASSERT_TRUE(b.Resize(0));
    EXPECT_EQ(b.m_size, 0);
    EXPECT_EQ(b.m_usedSize, 0);

    // A buffer over memory it does not own takes a block of its own.
    uint8_t outside[4] = {1, 2, 3, 4};
    // The last argument tells the buffer that it does not own the array. After the resize it owns
    // its copy, and the poke must change that copy while the outside array keeps its 1.
    Buffer_Standard over(outside, 4, buffer_fixed, 1, false);
    ASSERT_TRUE(over.Resize(5));
    EXPECT_TRUE(over.m_ownsData);
    over.Poke(0, buffer_u8, Int(9));
    EXPECT_EQ(outside[0], 1);
    EXPECT_EQ(Bytes(over), std::string("\x09\x02\x03\x04\0", 5));
}

TEST(BufferReadWrite, AlignmentIsAPowerOfTwoFromTheLowNineBits) {
    // The request is masked with 511 and rounded up to a power of two, and a result of 0 becomes
    // 1. So 1000 leaves 488 and gives 512, 513 leaves 1, both 512 and 1024 leave 0 and give 1, and
    // -1 leaves 511 and gives 512.
    const std::pair<int32_t, int32_t> cases[] = {{0, 1},   {1, 1},     {3, 4},   {8, 8},   {1000, 512},
                                                 {1024, 1}, {512, 1},   {511, 512}, {513, 1}, {-1, 512}, {100, 128}};
    for (auto [requested, alignment] : cases) {
        Buffer_Standard b(4, buffer_fixed, requested);
        EXPECT_EQ(b.m_alignment, alignment) << requested;
        // The address of the block itself must be aligned, not just the positions inside it.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b.GetData()) % uintptr_t(alignment), 0u);
    }
}

TEST(BufferReadWrite, RawDataMovesWithoutAlignment) {
    Buffer_Standard fixed(6, buffer_fixed, 4);
    fixed.Seek(0, 1);
    // The last two arguments are the element size and the count, but the result is in bytes. Eight
    // are asked for and five fit from position 1, so the third element is cut in half.
    EXPECT_EQ(fixed.WriteData("abcdefgh", 2, 4), 5);  // clipped at the end
    EXPECT_EQ(fixed.m_cursor, 6);
    EXPECT_EQ(fixed.WriteData("z", 1, 1), 0);
    fixed.Seek(0, 3);
    char out[16] = {};
    EXPECT_EQ(fixed.ReadData(out, 1, 10), 3);
    EXPECT_STREQ(out, "cde");
    EXPECT_EQ(fixed.WriteData("x", -1, 1), 0);
    // The product of size and count overflows 32 bits. It has to be worked out in a wider type or
    // refused beforehand; a wrapped product could pass as a small length.
    EXPECT_EQ(fixed.WriteData("x", INT32_MAX, INT32_MAX), 0);
    EXPECT_EQ(fixed.ReadData(out, INT32_MAX, 4), 0);

    Buffer_Standard grow(2, buffer_grow, 1);
    EXPECT_EQ(grow.WriteData("abcde", 1, 5), 5);
    // Typed writes double the size, raw writes do not: 2 becomes 5 here and not 8.
    EXPECT_EQ(grow.m_size, 5);  // grows to exactly what is needed
    EXPECT_EQ(grow.WriteData("x", INT32_MAX, 2), 0);

    Buffer_Standard wrap(4, buffer_wrap, 1);
    wrap.Seek(0, 3);
    EXPECT_EQ(wrap.WriteData("abcdef", 1, 6), 6);
    // From 3 the bytes run a at 3, b, c, d at 0 to 2, then e and f over a and b. The cursor ends
    // at (3 + 6) % 4 = 1, and the read from there also goes round and meets c and d twice.
    EXPECT_EQ(Bytes(wrap), "fcde");
    EXPECT_EQ(wrap.m_cursor, 1);
    // Clearing the array leaves a zero after the six bytes read, which the comparison as a C
    // string needs.
    std::memset(out, 0, sizeof(out));
    EXPECT_EQ(wrap.ReadData(out, 1, 6), 6);
    EXPECT_STREQ(out, "cdefcd");
}

TEST(BufferReadWrite, FastBuffersTakeBytesOnly) {
    Buffer_Fast f(2, 64);
    EXPECT_EQ(f.m_alignment, 64);
    EXPECT_EQ(f.Write(buffer_u16, Int(1)), BUFFER_ERR_FAST_TYPE);
    // Just the low byte is kept, so 0x1FF is read back as 255.
    EXPECT_EQ(f.Write(buffer_u8, Int(0x1FF)), BUFFER_OK);
    EXPECT_EQ(f.Write(buffer_u8, Int(2)), BUFFER_OK);
    EXPECT_EQ(f.Write(buffer_u8, Int(3)), BUFFER_ERR_NO_ROOM);
    f.Seek(0, 0);
    Got g = ReadOne(f, buffer_u8);
    EXPECT_EQ(g.code, BUFFER_OK);
    EXPECT_EQ(g.value.real, 255);
    // A refused type must not move the cursor: the u8 read that follows still finds the second
    // byte.
    EXPECT_EQ(ReadOne(f, buffer_s8).code, BUFFER_ERR_FAST_TYPE);
    EXPECT_EQ(ReadOne(f, buffer_u8).value.real, 2);
    g = ReadOne(f, buffer_u8);
    // Past the end a fast buffer reports BUFFER_ERR_NO_ROOM with the value 0, unlike a standard
    // buffer, whose read gives BUFFER_ERR_TYPE and the marker value.
    EXPECT_EQ(g.code, BUFFER_ERR_NO_ROOM);
    EXPECT_EQ(g.value.real, 0);
    f.Poke(1, buffer_u8, Int(7));
    // This poke lies past the end and the next one has a type other than u8, so both are ignored;
    // byte 0 still reads 255 below.
    f.Poke(2, buffer_u8, Int(7));
    f.Poke(0, buffer_u16, Int(7));
    EXPECT_EQ(PeekReal(f, 1, buffer_u8), 7);
    EXPECT_EQ(PeekReal(f, 0, buffer_u8), 255);
    EXPECT_EQ(PeekReal(f, 0, buffer_u16), 0);
    EXPECT_EQ(PeekReal(f, 2, buffer_u8), 0);
    EXPECT_EQ(PeekReal(f, -1, buffer_u8), 0);
}

TEST(BufferReadWrite, TypeSizesAndReaders) {
    // The index is the type's number, so giving a type another number or adding one means changing
    // this table too.
    const int32_t sizes[] = {0, 1, 1, 2, 2, 4, 4, 2, 4, 8, 1, 0, 8, 0};
    for (int32_t t = 0; t <= 13; ++t) EXPECT_EQ(Buffer_TypeSize(t), sizes[t]) << t;
    // u32 has a reader apart from s32 because a value such as 4000000000 does not fit an int32.
    // f16 has none, in line with its writes being refused.
    EXPECT_EQ(Buffer_OperandReader(buffer_u32), eBufferOperand_UInt32);
    EXPECT_EQ(Buffer_OperandReader(buffer_s32), eBufferOperand_Int32);
    EXPECT_EQ(Buffer_OperandReader(buffer_u64), eBufferOperand_Int64);
    EXPECT_EQ(Buffer_OperandReader(buffer_f32), eBufferOperand_Float);
    EXPECT_EQ(Buffer_OperandReader(buffer_bool), eBufferOperand_Bool);
    EXPECT_EQ(Buffer_OperandReader(buffer_text), eBufferOperand_Text);
    EXPECT_EQ(Buffer_OperandReader(buffer_f16), eBufferOperand_None);
    EXPECT_EQ(Buffer_OperandReader(99), eBufferOperand_None);
}
