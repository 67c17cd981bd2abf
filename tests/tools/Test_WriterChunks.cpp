// The chunk builders' byte layouts, read back by hand rather than through the runner's loader,
// so that a layout mistake shared by both sides would still show.
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "common/Test_DataImageSupport.h"

using qxtest::ChunkBodyAt;
using qxtest::U32At;
using qxwriter::ChainKind;
using qxwriter::ImageWriter;

namespace {

// The text a string reference at `at` points to.
std::string TextAt(const std::vector<uint8_t>& image, size_t at) {
    // Two steps: the word at `at` is the image offset of the first text byte, and the length
    // stands in the 4 bytes before that offset.
    const uint32_t ref = U32At(image, at);
    const uint32_t length = U32At(image, ref - 4);
    return std::string(image.begin() + ref, image.begin() + ref + length);
}

uint32_t BodyLength(const std::vector<uint8_t>& image, uint32_t body) { return U32At(image, body - 4); }

}  // namespace

// One header description is written for three versions, since the version decides which fields
// exist and where the room list starts.
TEST(WriterChunks, HeaderPutsEachFieldWhereItsVersionHasIt) {
    qxwriter::HeaderInfo h;
    h.fileName = "file";
    h.configName = "Config";
    h.displayName = "Display";
    h.productName = "Product";
    h.width = 1280;
    h.infoFlags = 0x838;
    h.featureBits = 0x0102030405060708ull;
    h.steamAppId = 480;
    h.roomOrder = {4, 2};
    h.gameSpeed = 30;

    h.version = 15;
    h.majorVersion = 2;
    ImageWriter w;
    qxwriter::AddHeaderChunk(w, h);
    w.AddStringChunk();
    std::vector<uint8_t> image = w.Build();
    const uint32_t body = ChunkBodyAt(image, "GEN8");
    // 128 fixed bytes, the room count, two rooms of 4 bytes, 40 more bytes and the speed make 184.
    // The rooms lie at 132 and 136, so the speed comes at 140 + 40 = 180.
    EXPECT_EQ(BodyLength(image, body), 128u + 4 + 8 + 40 + 4);
    EXPECT_EQ(image[body + 1], 15);
    EXPECT_EQ(TextAt(image, body + 4), "file");
    EXPECT_EQ(TextAt(image, body + 8), "Config");
    EXPECT_EQ(TextAt(image, body + 40), "Display");
    EXPECT_EQ(U32At(image, body + 44), 2u);
    EXPECT_EQ(U32At(image, body + 60), 1280u);
    EXPECT_EQ(U32At(image, body + 68), 0x838u);
    EXPECT_EQ(TextAt(image, body + 100), "Product");
    // The low half of the 64-bit feature word; little-endian order puts it first.
    EXPECT_EQ(U32At(image, body + 112), 0x05060708u);
    EXPECT_EQ(U32At(image, body + 120), 480u);
    EXPECT_EQ(U32At(image, body + 128), 2u);
    EXPECT_EQ(U32At(image, body + 136), 2u);
    // The speed is stored as a float, so the word's bits are reinterpreted, not converted.
    EXPECT_EQ(std::bit_cast<float>(U32At(image, body + 180)), 30.0f);

    // Version 9 ends its fixed part at 100; version 7 at 36, with nothing behind offset 24.
    for (auto [version, countAt] : {std::pair<uint8_t, uint32_t>{9, 100}, {7, 36}}) {
        h.version = version;
        ImageWriter old;
        qxwriter::AddHeaderChunk(old, h);
        old.AddStringChunk();
        image = old.Build();
        const uint32_t at = ChunkBodyAt(image, "GEN8");
        EXPECT_EQ(BodyLength(image, at), countAt + 4 + 8) << int(version);
        EXPECT_EQ(U32At(image, at + countAt + 4), 4u) << int(version);
        // Runs for version 7 only and covers the words at 24, 28 and 32.
        for (uint32_t i = 24; i < countAt && version < 8; i += 4) EXPECT_EQ(U32At(image, at + i), 0u) << i;
    }
}

TEST(WriterChunks, OptionsLayouts) {
    qxwriter::OptionsInfo o;
    o.bits = 0x10 | 0x800000;
    o.scale = -1;
    o.windowColour = 0x123456;
    o.imageOffset = 99;
    o.value56 = 1;
    o.stored40 = 40;
    o.constants = {{"A", "1"}};
    ImageWriter w;
    qxwriter::AddOptionsChunk(w, o);
    o.oldLayout = true;
    // A second OPTN chunk in the same image. It directly follows the first, so its place is
    // computed below instead of searched by tag.
    qxwriter::AddOptionsChunk(w, o);
    w.AddStringChunk();
    const std::vector<uint8_t> image = w.Build();

    const uint32_t body = ChunkBodyAt(image, "OPTN");
    EXPECT_EQ(BodyLength(image, body), 64u + 8);
    EXPECT_EQ(U32At(image, body), 0x80000000u);
    EXPECT_EQ(U32At(image, body + 4), 2u);
    EXPECT_EQ(U32At(image, body + 8), 0x800010u);
    EXPECT_EQ(U32At(image, body + 16), 0xFFFFFFFFu);
    EXPECT_EQ(U32At(image, body + 20), 0x123456u);
    EXPECT_EQ(U32At(image, body + 40), 40u);
    EXPECT_EQ(U32At(image, body + 52), 99u);
    EXPECT_EQ(U32At(image, body + 56), 1u);
    EXPECT_EQ(U32At(image, body + 60), 1u);
    EXPECT_EQ(TextAt(image, body + 64), "A");
    EXPECT_EQ(TextAt(image, body + 68), "1");

    // The old row: one word per option, in its own order.
    const uint32_t row = body + 64 + 8 + 8;
    // row skips the first body, 64 fixed bytes and 8 for its one constant, and the 8-byte header
    // of the second chunk. 35 option words, the constant count and one name and value pair make
    // 152 bytes, so word 35, checked below, is the count.
    EXPECT_EQ(BodyLength(image, row), 35u * 4 + 4 + 8);
    const std::pair<uint32_t, uint32_t> words[] = {{0, 0}, {4, 1}, {5, 0xFFFFFFFF}, {8, 0x123456}, {21, 40}, {26, 99}, {28, 1}, {34, 1}, {35, 1}};
    for (auto [word, value] : words) EXPECT_EQ(U32At(image, row + 4 * word), value) << "word " << word;
}

TEST(WriterChunks, TexturesAndTheirPages) {
    ImageWriter w;
    std::vector<qxwriter::Label> labels;
    qxwriter::TexturePageInfo entry;
    entry.sourceX = -3;
    entry.page = 1;
    qxwriter::AddTexturePageChunk(w, {entry, entry}, &labels);
    qxwriter::AddTextureChunk(w, {{1, {1, 2, 3}}, {0, {4, 5}}});
    qxwriter::ChunkBody& refs = w.AddChunk("REFS");
    refs.Ref(labels[1]);
    const std::vector<uint8_t> image = w.Build();

    const uint32_t pages = ChunkBodyAt(image, "TPAG");
    // The count, two offsets and two records of 22 bytes: 4 + 8 + 44.
    EXPECT_EQ(BodyLength(image, pages), 4u + 8 + 44);
    EXPECT_EQ(U32At(image, pages), 2u);
    const uint32_t second = U32At(image, pages + 8);
    EXPECT_EQ(second, U32At(image, pages + 4) + 22);
    // The label of the second entry must resolve to the second record, although both entries hold
    // the same values.
    EXPECT_EQ(U32At(image, ChunkBodyAt(image, "REFS")), second);
    EXPECT_EQ(int16_t(image[second] | image[second + 1] << 8), -3);
    EXPECT_EQ(image[second + 20], 1);

    const uint32_t textures = ChunkBodyAt(image, "TXTR");
    EXPECT_EQ(U32At(image, textures), 2u);
    for (uint32_t i = 0; i < 2; ++i) {
        // Each texture is reached through the offset table; the second word of its entry points to
        // the page's data, which starts on a multiple of 8.
        const uint32_t at = U32At(image, textures + 4 + 4 * i);
        EXPECT_EQ(U32At(image, at), i == 0 ? 1u : 0u);
        const uint32_t png = U32At(image, at + 4);
        EXPECT_EQ(png % 8, 0u);
        EXPECT_EQ(image[png], i == 0 ? 1 : 4);
    }
}

TEST(WriterChunks, CodeEntriesFindTheirInstructionsAndMarks) {
    for (bool newFormat : {false, true}) {
        ImageWriter w;
        const qxwriter::Label mark = w.NewLabel();
        qxwriter::CodeEntryInfo a, b;
        a.name = "a";
        a.instructions = {1, 2, 3, 4};
        b.name = "b";
        b.instructions = {5, 6, 7, 8, 9, 10, 11, 12};
        b.localsWord = 7;
        b.blockOffset = 4;
        b.marks = {{4, mark}};
        qxwriter::AddCodeChunk(w, {a, b}, newFormat);
        w.AddChunk("REFS").Ref(mark);
        w.AddStringChunk();
        const std::vector<uint8_t> image = w.Build();

        const uint32_t body = ChunkBodyAt(image, "CODE");
        ASSERT_EQ(U32At(image, body), 2u);
        // Entry b is read because it is the second one: its offsets depend on the entry and the 4
        // instruction bytes of a being counted correctly.
        const uint32_t entry = U32At(image, body + 8);
        EXPECT_EQ(TextAt(image, entry), "b");
        EXPECT_EQ(U32At(image, entry + 4), 8u);
        // In the old layout the instructions directly follow the name and the length.
        uint32_t code = entry + 8;
        if (newFormat) {
            EXPECT_EQ(U32At(image, entry + 8), 7u);
            EXPECT_EQ(U32At(image, entry + 16), 4u);
            // In the new layout the offset is relative to the word that holds it, at entry + 12,
            // not to the image or the entry.
            code = entry + 12 + U32At(image, entry + 12);
        }
        EXPECT_EQ(image[code], 5) << newFormat;
        // The mark sits 4 bytes into b's instructions, so its image offset is code + 4 in both
        // layouts.
        EXPECT_EQ(U32At(image, ChunkBodyAt(image, "REFS")), code + 4) << newFormat;
    }
}

TEST(WriterChunks, VariableAndFunctionTables) {
    ImageWriter w;
    const qxwriter::Label at = w.NewLabel();
    // The empty MARK chunk gives the label a place that ChunkBodyAt can look up independently.
    w.AddChunk("MARK").Mark(at);
    qxwriter::AddVariableChunk(w, {{"x", 3, at, -5, 2}, {"y", 0, std::nullopt}}, true, {1, 2, 3});
    qxwriter::AddVariableChunk(w, {{"x", 3, at}}, false);
    qxwriter::AddFunctionChunk(w, {{"f", 1, at}}, true, {{"main", {"i"}}});
    w.AddStringChunk();
    const std::vector<uint8_t> image = w.Build();

    const uint32_t vari = ChunkBodyAt(image, "VARI");
    // Three header words, then rows of five words: name, the values -5 and 2, count and first
    // reference. The second row starts at 32, so its reference is at 48.
    EXPECT_EQ(BodyLength(image, vari), 12u + 2 * 20);
    EXPECT_EQ(U32At(image, vari + 8), 3u);
    EXPECT_EQ(TextAt(image, vari + 12), "x");
    EXPECT_EQ(int32_t(U32At(image, vari + 16)), -5);
    EXPECT_EQ(U32At(image, vari + 20), 2u);
    EXPECT_EQ(U32At(image, vari + 24), 3u);
    EXPECT_EQ(U32At(image, vari + 28), ChunkBodyAt(image, "MARK"));
    EXPECT_EQ(U32At(image, vari + 48), 0u);  // no first reference
    // Skips the first VARI body, 12 + 40, and the next header. The old layout has no header words
    // and 12 bytes a row.
    const uint32_t old = vari + 12 + 40 + 8;
    EXPECT_EQ(BodyLength(image, old), 12u);

    const uint32_t func = ChunkBodyAt(image, "FUNC");
    // Row count, one 12-byte row, unit count, local count with unit name, and 8 bytes for the one
    // local: 36 in total.
    EXPECT_EQ(BodyLength(image, func), 4u + 12 + 4 + 8 + 8);
    EXPECT_EQ(U32At(image, func), 1u);
    EXPECT_EQ(U32At(image, func + 16), 1u);  // one code unit
    EXPECT_EQ(U32At(image, func + 20), 1u);  // with one local
    EXPECT_EQ(TextAt(image, func + 24), "main");
    EXPECT_EQ(TextAt(image, func + 32), "i");
}

TEST(WriterChunks, ReferenceChainsKeepTheBitsTheirKindLeaves) {
    // All bits start set, so a cleared bit shows what the linking wrote.
    const std::vector<uint8_t> words(24, 0xFF);
    struct Case {
        ChainKind kind;
        uint32_t first, last;
    };
    // Positions 12 then 0: the word at 16 holds -12, the word at 4 ends the chain with 0.
    const Case cases[] = {
        {ChainKind::VariableNew, 0xFFFFFFF4, 0xF0000000},
        {ChainKind::VariableOld, 0xFFFFFFF4, 0xE0000000},
        {ChainKind::Function, 0xFFFFFFF4, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = words;
        // -12 has its upper bits set, so the first word is 0xFFFFFFF4 for each kind, and the last
        // word tells them apart: 0xF0000000 keeps the top four bits, 0xE0000000 the top three, and
        // a function reference uses the whole word.
        qxwriter::LinkReferenceChain(bytes, {12, 0}, c.kind);
        EXPECT_EQ(U32At(bytes, 16), c.first) << int(c.kind);
        EXPECT_EQ(U32At(bytes, 4), c.last) << int(c.kind);
        EXPECT_EQ(U32At(bytes, 8), 0xFFFFFFFFu) << int(c.kind);
    }
}
