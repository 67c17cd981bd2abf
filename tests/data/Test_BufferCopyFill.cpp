// Copies between buffers and blocks, fills, ranges, digest pieces and the buffer table.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "core/MemoryManager.h"
#include "data/Buffer_Core.h"
#include "data/Buffer_Table.h"

namespace {
std::string Bytes(const IBuffer& b) { return std::string(reinterpret_cast<const char*>(b.m_pData), size_t(b.m_size)); }

// A buffer holding `bytes`, of the given kind.
Buffer_Standard* Holding(const std::string& bytes, int32_t kind, int32_t alignment = 1) {
    auto* b = new Buffer_Standard(int32_t(bytes.size()), kind, alignment);
    if (!bytes.empty()) std::memcpy(b->m_pData, bytes.data(), bytes.size());
    return b;
}

void Append(void* context, const uint8_t* bytes, size_t length) {
    static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(bytes), length);
}

std::string DigestInput(const IBuffer& b, int32_t offset, int32_t size) {
    std::string seen;
    if (b.ForEachDigestPiece(offset, size, Append, &seen) != BufferWalk::Done) return "<none>";
    return seen;
}

std::string Range(const IBuffer& b, int32_t offset, int32_t size) {
    int32_t length = -1;
    uint8_t* block = b.CopyRange(offset, size, &length);
    std::string bytes(reinterpret_cast<const char*>(block), size_t(length));
    MemoryManager_Free(block);
    return bytes;
}
}  // namespace

TEST(BufferCopy, FixedDestinationsClipAndRefuseWhatLiesOutside) {
    std::unique_ptr<IBuffer> src(Holding("abcdef", buffer_fixed));
    struct Case {
        int32_t srcOffset, size, dstOffset, result;
        const char* after;
    };
    const Case cases[] = {
        {0, -1, 2, 4, "..ab"},   // cut at the destination's end
        {4, 10, 0, 2, "ef.."},   // cut at the source's end
        {-5, 1, -3, 1, "a..."},  // negative offsets become 0
        {99, 3, 1, 2, ".f.."},   // a source offset past the end takes the last byte
        {0, 2, 4, -1, "...."},   // a destination offset at the end has nowhere to go
        {0, 0, 1, 1, "...."},
    };
    for (const Case& c : cases) {
        Buffer_Standard dst(4, buffer_fixed, 1);
        std::memset(dst.m_pData, '.', 4);
        EXPECT_EQ(src->Copy(c.srcOffset, c.size, &dst, c.dstOffset), c.result) << c.srcOffset << "," << c.dstOffset;
        EXPECT_EQ(Bytes(dst), c.after) << c.srcOffset << "," << c.dstOffset;
    }
    EXPECT_EQ(src->Copy(0, 1, nullptr, 0), -1);
    Buffer_Standard empty(0, buffer_fixed, 1);
    Buffer_Standard dst(4, buffer_fixed, 1);
    EXPECT_EQ(empty.Copy(0, -1, &dst, 0), -1);
}

TEST(BufferCopy, GrowAndEmptyDestinationsGrowToFit) {
    std::unique_ptr<IBuffer> src(Holding("abcdef", buffer_fixed));
    Buffer_Standard grow(2, buffer_grow, 1);
    EXPECT_EQ(src->Copy(0, -1, &grow, 3), 9);
    EXPECT_EQ(Bytes(grow), std::string("\0\0\0abcdef", 9));
    // Size 0 may grow whatever the kind, and the used size follows the bytes written.
    Buffer_Standard fixed0(0, buffer_fixed, 1);
    EXPECT_EQ(src->Copy(2, 3, &fixed0, 0), 3);
    EXPECT_EQ(Bytes(fixed0), "cde");
    EXPECT_EQ(fixed0.m_usedSize, 3);
    // A destination beyond the int32 range is refused, not wrapped round.
    Buffer_Standard far(0, buffer_grow, 1);
    EXPECT_EQ(src->Copy(0, -1, &far, INT32_MAX - 2), -1);
    EXPECT_EQ(far.m_size, 0);
}

TEST(BufferCopy, WrappingSidesGoRoundTheirEnds) {
    std::unique_ptr<IBuffer> src(Holding("abcdef", buffer_fixed));
    Buffer_Standard wrap(4, buffer_wrap, 1);
    EXPECT_EQ(src->Copy(0, -1, &wrap, 7), 1);  // starts at 3, six bytes round a four-byte buffer
    EXPECT_EQ(Bytes(wrap), "fcde");

    std::unique_ptr<IBuffer> ring(Holding("abcd", buffer_wrap));
    Buffer_Standard grow(0, buffer_grow, 1);
    EXPECT_EQ(ring->Copy(-1, 6, &grow, 0), 6);
    EXPECT_EQ(Bytes(grow), "dabcda");
    Buffer_Standard fixed(3, buffer_fixed, 1);
    EXPECT_EQ(ring->Copy(2, 100, &fixed, 0), 3);
    EXPECT_EQ(Bytes(fixed), "cda");

    // Both sides wrapping, far more bytes than either holds.
    Buffer_Standard small(3, buffer_wrap, 1);
    EXPECT_EQ(ring->Copy(0, 1000001, &small, 0), 1000001 % 3);
    // Byte k of the copy is "abcd"[k % 4] and lands at k % 3; the last lap decides.
    std::string expected(3, '?');
    for (int k = 1000001 - 3; k < 1000001; ++k) expected[size_t(k % 3)] = "abcd"[k % 4];
    EXPECT_EQ(Bytes(small), expected);
}

TEST(BufferCopy, PlainMemoryRegions) {
    char dst[5] = {'.', '.', '.', '.', '.'};
    EXPECT_EQ(Buffer_CopyMemoryRegion(dst, 5, 3, "xyz", 3, 0, -1, true, false), 1);
    EXPECT_EQ(std::string(dst, 5), "z..xy");
    EXPECT_EQ(Buffer_CopyMemoryRegion(dst, 5, 5, "xyz", 3, 0, -1, false, false), -1);
    EXPECT_EQ(Buffer_CopyMemoryRegion(dst, 5, 0, "xyz", 0, 0, -1, false, false), -1);
    EXPECT_EQ(Buffer_CopyMemoryRegion(dst, 0, 0, "xyz", 3, 0, -1, true, false), -1);
    EXPECT_EQ(Buffer_CopyMemoryRegion(nullptr, 5, 0, "xyz", 3, 0, -1, false, false), -1);
    EXPECT_EQ(Buffer_CopyMemoryRegion(dst, 5, 0, "xyz", 3, 2, 4, false, true), 4);
    EXPECT_EQ(std::string(dst, 5), "zxyzy");
}

TEST(BufferCopy, LoadingFromItsOwnBytesSurvivesTheResize) {
    std::unique_ptr<IBuffer> b(Holding("abcd", buffer_grow));
    EXPECT_EQ(b->LoadFromMemory(b->m_pData, b->m_size, 0, -1, 2), 6);
    EXPECT_EQ(Bytes(*b), "ababcd");
}

TEST(BufferFill, ValuesAtAlignedPositionsWithZeroedOrUntouchedGaps) {
    struct Case {
        int32_t size, alignment, offset, length, type;
        int64_t value;
        bool zeroGaps;
        const char* after;  // c.size bytes
    };
    const Case cases[] = {
        {10, 4, 0, -1, buffer_u16, 0xAAAA, true, "\xAA\xAA\0\0\xAA\xAA\0\0\xAA\xAA"},
        {10, 4, 0, -1, buffer_u16, 0xAAAA, false, "\xAA\xAA\xFF\xFF\xAA\xAA\xFF\xFF\xAA\xAA"},
        // The first copy waits for an aligned position; the gap before it is zeroed.
        {10, 4, 1, -1, buffer_u16, 0xAAAA, true, "\xFF\0\0\0\xAA\xAA\0\0\xAA\xAA"},
        // Bytes too few for another copy are left as they were.
        {7, 1, 0, -1, buffer_u32, 0x11223344, true, "\x44\x33\x22\x11\xFF\xFF\xFF"},
        {8, 1, 2, 3, buffer_u8, 0x55, true, "\xFF\xFF\x55\x55\x55\xFF\xFF\xFF"},
        // Offsets outside the buffer do nothing.
        {4, 1, 4, -1, buffer_u8, 0, true, "\xFF\xFF\xFF\xFF"},
        {4, 1, -1, -1, buffer_u8, 0, true, "\xFF\xFF\xFF\xFF"},
        // f16 and unknown types do nothing.
        {4, 1, 0, -1, buffer_f16, 0, true, "\xFF\xFF\xFF\xFF"},
        {4, 1, 0, -1, 42, 0, true, "\xFF\xFF\xFF\xFF"},
    };
    for (const Case& c : cases) {
        Buffer_Standard b(c.size, buffer_fixed, c.alignment);
        std::memset(b.m_pData, 0xFF, size_t(c.size));
        b.Fill(c.offset, c.length, c.type, BufferOperand::OfInteger(c.value), c.zeroGaps);
        EXPECT_EQ(Bytes(b), std::string(c.after, size_t(c.size))) << "offset " << c.offset << " type " << c.type;
    }
}

TEST(BufferFill, TextsWrapsAndEmptyBuffers) {
    Buffer_Standard text(8, buffer_fixed, 1);
    text.Fill(0, -1, buffer_string, BufferOperand::OfText("ab"), true);
    EXPECT_EQ(Bytes(text), std::string("ab\0ab\0\0\0", 8));
    // An empty text has no bytes to repeat: the fill ends at once.
    Buffer_Standard none(8, buffer_fixed, 4);
    none.Fill(0, -1, buffer_text, BufferOperand::OfText(""), true);
    none.Fill(0, -1, buffer_text, BufferOperand::OfText(nullptr), true);
    EXPECT_EQ(Bytes(none), std::string(8, '\0'));

    Buffer_Standard wrap(6, buffer_wrap, 1);
    wrap.Fill(16, 8, buffer_u16, BufferOperand::OfInteger(0xBEEF), true);  // starts at 4, goes round
    EXPECT_EQ(Bytes(wrap), "\xEF\xBE\xEF\xBE\xEF\xBE");
    Buffer_Standard wrapPart(6, buffer_wrap, 1);
    wrapPart.Fill(-1, 2, buffer_u8, BufferOperand::OfInteger(1), true);
    EXPECT_EQ(Bytes(wrapPart), std::string("\x01\0\0\0\0\x01", 6));

    Buffer_Standard zero(0, buffer_grow, 1);
    zero.Fill(0, 10, buffer_u8, BufferOperand::OfInteger(1), true);
    EXPECT_EQ(zero.m_size, 0);

    // Filling raises the used size.
    Buffer_Standard used(0, buffer_grow, 1);
    used.Resize(8);
    used.Fill(2, 3, buffer_u8, BufferOperand::OfInteger(1), false);
    EXPECT_EQ(used.m_usedSize, 5);
}

TEST(BufferRanges, CopyRangeClampsIntoTheBuffer) {
    std::unique_ptr<IBuffer> b(Holding("abcdef", buffer_fixed));
    EXPECT_EQ(Range(*b, 2, 2), "cd");
    EXPECT_EQ(Range(*b, 2, -1), "cdef");
    EXPECT_EQ(Range(*b, -4, 3), "abc");
    EXPECT_EQ(Range(*b, 40, 3), "f");
    EXPECT_EQ(Range(*b, 1, INT32_MAX), "bcdef");
    EXPECT_EQ(Range(*b, 1, 0), "");
    Buffer_Standard empty(0, buffer_grow, 1);
    EXPECT_EQ(Range(empty, 0, -1), "");
}

TEST(BufferRanges, DigestPiecesGoRoundWrapBuffers) {
    std::unique_ptr<IBuffer> ring(Holding("abcd", buffer_wrap));
    EXPECT_EQ(DigestInput(*ring, 6, 7), "cdabcda");
    EXPECT_EQ(DigestInput(*ring, -1, -1), "dabc");
    std::unique_ptr<IBuffer> fixed(Holding("abcd", buffer_fixed));
    EXPECT_EQ(DigestInput(*fixed, -3, 100), "abcd");
    EXPECT_EQ(DigestInput(*fixed, 9, -1), "d");
    EXPECT_EQ(DigestInput(*fixed, 1, 0), "");
    Buffer_Standard empty(0, buffer_grow, 1);
    EXPECT_EQ(DigestInput(empty, 0, -1), "<none>");
}

TEST(BufferTable, IndicesAreReusedAndTheTableGrowsByDoubling) {
    Buffer_Reset();
    EXPECT_EQ(Buffer_Create(8, buffer_grow, 1), 0);
    for (int i = 1; i < 32; ++i) EXPECT_EQ(Buffer_Create(4, buffer_fixed, 1), i);
    EXPECT_EQ(Buffer_Create(4, buffer_wrap, 1), 32);  // the 33rd grows the table
    EXPECT_EQ(Buffer_Get(63), nullptr);
    EXPECT_EQ(Buffer_Get(64), nullptr);
    EXPECT_EQ(Buffer_Get(-1), nullptr);
    Buffer_Free(3);
    EXPECT_EQ(Buffer_Get(3), nullptr);
    EXPECT_EQ(Buffer_Create(4, buffer_fast, 1), 3);
    EXPECT_NE(dynamic_cast<Buffer_Fast*>(Buffer_Get(3)), nullptr);
    EXPECT_EQ(Buffer_Get(32)->m_type, buffer_wrap);

    // An unknown kind leaves the entry empty.
    int32_t unknown = Buffer_Create(4, 5, 1);
    EXPECT_EQ(Buffer_Get(unknown), nullptr);

    auto* memory = static_cast<uint8_t*>(MM_Alloc(3, true));
    int32_t over = Buffer_CreateFromMemory(memory, 3, true);
    EXPECT_EQ(Buffer_Get(over)->GetData(), memory);
    EXPECT_EQ(Buffer_Get(over)->m_type, buffer_fixed);
    Buffer_Free(999);
    Buffer_Reset();
    EXPECT_EQ(Buffer_Get(0), nullptr);
    EXPECT_EQ(Buffer_Create(1, buffer_grow, 1), 0);
    Buffer_Reset();
}
