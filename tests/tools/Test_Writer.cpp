/*
 * Checks the image writer at byte level: tests add chunks to an ImageWriter, call Build and
 * compare the bytes, or the offsets in them, with values worked out by hand. An image is an 8-byte
 * FORM header followed by chunks, whose tag and length take 8 bytes before the body, so the first
 * body starts at 16. Build fills in string references and labels, and it is also where unresolved
 * ones are reported.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/Test_Support.h"
#include "tools/Tools_Sample.h"
#include "writer/Writer_File.h"
#include "writer/Writer_Image.h"

using qxwriter::ChunkBody;
using qxwriter::ImageWriter;
using qxwriter::Label;
using qxwriter::WriterError;

namespace {

// The lowest byte comes first. at() throws on an offset outside the image, so a bad reference
// fails the test instead of reading past the vector.
uint32_t U32At(const std::vector<uint8_t>& image, size_t at) {
    return uint32_t(image.at(at)) | uint32_t(image.at(at + 1)) << 8 | uint32_t(image.at(at + 2)) << 16 | uint32_t(image.at(at + 3)) << 24;
}

// The text a string reference points at, read the way the runner reads it: length before, NUL after.
std::string TextAt(const std::vector<uint8_t>& image, uint32_t ref) {
    uint32_t length = U32At(image, ref - 4);
    EXPECT_EQ(image.at(ref + length), 0) << "text at " << ref << " is not NUL-terminated";
    return std::string(image.begin() + ref, image.begin() + ref + length);
}

}  // namespace

// The mkimage test compares its output with the same builder, so this check ties both to fixed
// bytes.
TEST(Writer, BuildsTheHandCheckedSampleImage) {
    EXPECT_EQ(qxtest::BuildSampleImage(), qxtest::kSampleImage);
}

TEST(Writer, EmptyImageAndEmptyChunks) {
    ImageWriter w;
    EXPECT_EQ(w.Build(), (std::vector<uint8_t>{'F', 'O', 'R', 'M', 0, 0, 0, 0}));
    w.AddChunk("DAFL");
    w.AddStringChunk();  // an empty pool is still a table: count 0
    // Build can be called again after more chunks are added. The length 20 is 8 for the empty DAFL
    // chunk plus 8 + 4 for STRG.
    EXPECT_EQ(w.Build(), (std::vector<uint8_t>{'F', 'O', 'R', 'M', 20, 0, 0, 0, 'D', 'A', 'F', 'L', 0, 0, 0, 0,
                                               'S', 'T', 'R', 'G', 4, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(Writer, TypedWritesAreLittleEndian) {
    ImageWriter w;
    ChunkBody& b = w.AddChunk("TEST");
    b.I16(-2);
    b.U64(0x0102030405060708ull);
    b.F64(0.5);
    std::vector<uint8_t> image = w.Build();
    // 0.5 is 0x3FE0000000000000, so its last two bytes are 0xE0 and 0x3F. The values follow each
    // other without padding.
    EXPECT_EQ(std::vector<uint8_t>(image.begin() + 16, image.end()),
              (std::vector<uint8_t>{0xFE, 0xFF, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0xE0, 0x3F}));
}

TEST(Writer, RefusesBadTagsAndAlignments) {
    ImageWriter w;
    EXPECT_THROW(w.AddChunk("GEN"), WriterError);
    EXPECT_THROW(w.AddChunk("GEN88"), WriterError);
    ChunkBody& b = w.AddChunk("TEST");
    // The first three are not powers of two; the last is refused for its size.
    for (uint32_t bad : {0u, 3u, 12u, ChunkBody::kMaxAlignment * 2}) EXPECT_THROW(b.Align(bad), WriterError) << bad;
    EXPECT_NO_THROW(b.Align(ChunkBody::kMaxAlignment));
}

TEST(StringPool, StoresEachTextOnceAndEveryReferenceFindsIt) {
    ImageWriter w;
    EXPECT_EQ(w.Strings().Intern("first"), 0u);  // an index fixed before any chunk uses it
    ChunkBody& a = w.AddChunk("AAAA");
    a.StringRef("hello");
    a.StringRef("");
    a.StringRef("hello");
    w.AddStringChunk();
    ChunkBody& b = w.AddChunk("BBBB");  // a chunk after the pool still points into it
    b.StringRef("h\xC3\xA9llo");
    b.StringRef("first");
    // Interning a known text returns its old index and adds nothing: first is 0, hello 1, the
    // empty text 2 and the accented one 3.
    EXPECT_EQ(w.Strings().Intern("hello"), 1u);
    EXPECT_EQ(w.Strings().Count(), 4u);

    std::vector<uint8_t> image = w.Build();
    // AAAA body at 16 (12 bytes), STRG at 28 with body at 36, BBBB after it.
    uint32_t hello = U32At(image, 16), empty = U32At(image, 20);
    EXPECT_EQ(U32At(image, 24), hello);
    EXPECT_EQ(TextAt(image, hello), "hello");
    EXPECT_EQ(TextAt(image, empty), "");

    ASSERT_EQ(U32At(image, 36), 4u);
    const char* inOrder[] = {"first", "hello", "", "h\xC3\xA9llo"};
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(TextAt(image, U32At(image, 40 + 4 * i)), inOrder[i]) << i;
    // The word at 32 is the length of STRG, whose body starts at 36, and 8 skips the header of
    // BBBB. The table entries at 40 and 52 belong to indices 0 and 3.
    size_t bbbb = 36 + U32At(image, 32) + 8;
    EXPECT_EQ(U32At(image, bbbb), U32At(image, 52));
    EXPECT_EQ(U32At(image, bbbb + 4), U32At(image, 40));
    EXPECT_EQ(image.size(), bbbb + 8);
}

TEST(StringPool, RefusesWhatTheRunnerCouldNotRead) {
    ImageWriter w;
    EXPECT_THROW(w.Strings().Intern(std::string("a\0b", 3)), WriterError);
    w.AddChunk("AAAA").StringRef("orphan");
    // A failed build leaves the writer usable: once the pool is added, the same image builds.
    EXPECT_THROW(w.Build(), WriterError);  // no STRG chunk to hold it
    w.AddStringChunk();
    EXPECT_NO_THROW(w.Build());
    EXPECT_THROW(w.AddStringChunk(), WriterError);
    ChunkBody loose;
    EXPECT_THROW(loose.StringRef("x"), WriterError);
}

TEST(Fixups, ReferencesResolveForwardBackwardAndAcrossChunks) {
    ImageWriter w;
    Label start = w.NewLabel(), mid = w.NewLabel(), end = w.NewLabel();
    ChunkBody& a = w.AddChunk("AAAA");
    a.Mark(start);
    a.Ref(end);
    a.Ref(mid);
    a.U8(9);
    a.Mark(mid);
    ChunkBody& b = w.AddChunk("BBBB");
    b.Ref(start);
    b.Ref(mid);
    b.Mark(end);  // the end of the image is a valid place
    std::vector<uint8_t> image = w.Build();
    // AAAA has 4 + 4 + 1 = 9 bytes from 16, so mid is 25; the BBBB body starts at 25 + 8 = 33 and
    // its two references end at 41.
    ASSERT_EQ(image.size(), 41u);
    EXPECT_EQ(U32At(image, 16), 41u);
    EXPECT_EQ(U32At(image, 20), 25u);
    EXPECT_EQ(U32At(image, 33), 16u);
    EXPECT_EQ(U32At(image, 37), 25u);
}

TEST(Fixups, AlignmentIsToImageOffsetsAndMarksKeepTheirSide) {
    ImageWriter w;
    Label before = w.NewLabel(), after = w.NewLabel(), page = w.NewLabel();
    ChunkBody& a = w.AddChunk("AAAA");
    a.U8(1);  // body at 16: next byte at 17
    // A mark stays where it was set: padding added afterwards does not move it, so before is 17
    // while after, set behind the 7 padding bytes, is 24.
    a.Mark(before);
    a.Align(8);
    a.Mark(after);
    a.Align(8);  // already aligned: no padding
    a.U8(2);
    a.Align(16);
    a.Mark(page);
    a.Bytes(std::vector<uint8_t>{0x89, 'P', 'N', 'G'});
    ChunkBody& b = w.AddChunk("BBBB");
    b.Ref(before);
    b.Ref(after);
    b.Ref(page);
    std::vector<uint8_t> image = w.Build();
    EXPECT_EQ(U32At(image, 12), 20u);  // 1 + 7 padding + 1 + 7 padding + 4
    EXPECT_EQ(image[24], 2);
    EXPECT_EQ(image[32], 0x89);
    size_t refs = 16 + 20 + 8;
    EXPECT_EQ(U32At(image, refs), 17u);
    EXPECT_EQ(U32At(image, refs + 4), 24u);
    EXPECT_EQ(U32At(image, refs + 8), 32u);
}

TEST(Fixups, LabelsMarkedTwiceNeverOrElsewhereFailTheBuild) {
    struct Case {
        const char* name;
        void (*make)(ImageWriter& w);
    };
    const Case cases[] = {
        {"never marked", [](ImageWriter& w) { w.AddChunk("AAAA").Ref(w.NewLabel()); }},
        {"marked twice",
         [](ImageWriter& w) {
             Label l = w.NewLabel();
             w.AddChunk("AAAA").Mark(l);
             w.AddChunk("BBBB").Mark(l);
         }},
        {"referenced from another image", [](ImageWriter& w) { w.AddChunk("AAAA").Ref(Label{7}); }},
        {"marked from another image", [](ImageWriter& w) { w.AddChunk("AAAA").Mark(Label{7}); }},
    };
    for (const Case& c : cases) {
        ImageWriter w;
        // This runs outside the check, so marking or referencing a bad label must not throw by
        // itself; the error belongs to Build.
        c.make(w);
        EXPECT_THROW(w.Build(), WriterError) << c.name;
    }
}

TEST(WriterFile, ReadsWholeFilesAndNamesTheMissingOne) {
    qxtest::TempDir dir;
    // The explicit length keeps the NUL and the byte behind it.
    qxtest::WriteFile(dir.File("page.png"), std::string("\x89PNG\0\x01", 6));
    EXPECT_EQ(qxwriter::ReadFileBytes(dir.File("page.png")), (std::vector<uint8_t>{0x89, 'P', 'N', 'G', 0, 1}));
    try {
        qxwriter::ReadFileBytes(dir.File("none.png"));
        FAIL() << "no error";
    } catch (const WriterError& e) {
        EXPECT_NE(std::string(e.what()).find("none.png"), std::string::npos);
    }
}
