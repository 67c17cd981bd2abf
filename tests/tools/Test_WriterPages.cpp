// Texture pages and the picture resources on them, read back by hand: where the packer puts each
// picture, what an entry of "SPRT" and "FONT" points at, and the pictures that cannot be packed.
#include <gtest/gtest.h>

#include <vector>

#include "common/Test_DataImageSupport.h"
#include "writer/Writer_Assets.h"
#include "writer/Writer_Pages.h"

using qxtest::ChunkBodyAt;
using qxtest::U32At;
using qxwriter::Picture;

namespace {

// A picture whose every pixel is a different colour, with the given alpha.
Picture Pattern(uint32_t width, uint32_t height, uint8_t seed, uint8_t alpha = 255) {
    Picture picture{width, height, {}};
    // The colour is the pixel's index split into two bytes, so pixel 300 is (44, 1, seed). It
    // stays unique up to 65536 pixels, well above the 62 by 62 used here, and the seed tells one
    // picture from another.
    for (uint32_t i = 0; i < width * height; ++i)
        picture.rgba.insert(picture.rgba.end(), {uint8_t(i), uint8_t(i >> 8), seed, alpha});
    return picture;
}

// Reads a little-endian 16-bit field with its sign: the bytes FF FF give 65535 before the cast and
// -1 after it.
int16_t I16At(const std::vector<uint8_t>& image, uint32_t at) { return int16_t(image[at] | image[at + 1] << 8); }

struct Rect {
    int x, y, w, h, page;
};

TEST(WriterPages, PicturesLandWholeOnPagesWithoutTouchingEachOther) {
    qxwriter::ImageWriter w;
    qxwriter::TexturePacker packer(w, 64);
    // The 62 by 62 picture fills a 64-pixel page up to its one-pixel border, so it needs a page to
    // itself. The other four cover 1800 pixels and must share the second page.
    std::vector<Picture> pictures = {Pattern(40, 20, 1), Pattern(10, 30, 2), Pattern(62, 62, 3), Pattern(20, 20, 4),
                                     Pattern(30, 10, 5)};
    for (const Picture& picture : pictures) packer.Add(picture);
    packer.AddPageEntryChunk();
    packer.AddTextureChunk();
    const std::vector<uint8_t> image = w.Build();
    EXPECT_EQ(packer.PageCount(), 2u);

    const uint32_t entries = ChunkBodyAt(image, "TPAG"), textures = ChunkBodyAt(image, "TXTR");
    ASSERT_EQ(U32At(image, entries), pictures.size());
    std::vector<Picture> pages;
    for (uint32_t p = 0; p < U32At(image, textures); ++p) {
        // The list slot gives the texture's entry, and the entry's second word gives the PNG. The
        // span runs on to the end of the image, so the decoder has to find the end of the PNG
        // itself.
        const uint32_t png = U32At(image, U32At(image, textures + 4 + 4 * p) + 4);
        pages.push_back(qxwriter::DecodePng(std::span(image).subspan(png), "page"));
    }
    std::vector<Rect> placed;
    for (size_t i = 0; i < pictures.size(); ++i) {
        const uint32_t at = U32At(image, entries + 4 + 4 * uint32_t(i));
        const Rect r{I16At(image, at), I16At(image, at + 2), I16At(image, at + 4), I16At(image, at + 6), I16At(image, at + 20)};
        EXPECT_EQ(r.w, int(pictures[i].width));
        EXPECT_EQ(r.h, int(pictures[i].height));
        EXPECT_EQ(I16At(image, at + 16), r.w);  // untrimmed size
        EXPECT_EQ(I16At(image, at + 18), r.h);
        ASSERT_LT(size_t(r.page), pages.size());
        ASSERT_TRUE(r.x >= 1 && r.y >= 1 && r.x + r.w <= 63 && r.y + r.h <= 63) << i;
        const Picture& page = pages[size_t(r.page)];
        // Page rows are 64 pixels apart, picture rows r.w apart. For a picture at (1, 1) the first
        // byte compared is (1 * 64 + 1) * 4 = 260 on the page.
        for (int row = 0; row < r.h; ++row)
            for (int col = 0; col < r.w * 4; ++col)
                ASSERT_EQ(page.rgba[(size_t(r.y + row) * 64 + size_t(r.x)) * 4 + size_t(col)],
                          pictures[i].rgba[size_t(row * r.w * 4 + col)])
                    << "picture " << i;
        // One clear pixel at least between two pictures of a page.
        for (const Rect& o : placed)
            EXPECT_TRUE(o.page != r.page || r.x + r.w < o.x || o.x + o.w < r.x || r.y + r.h < o.y || o.y + o.h < r.y) << i;
        placed.push_back(r);
    }
}

TEST(WriterPages, APictureLargerThanAPageIsRefused) {
    qxwriter::ImageWriter w;
    qxwriter::TexturePacker packer(w, 64);
    packer.Add(Pattern(63, 10, 1));  // with its gap, one pixel too wide
    // Add takes the picture without complaint; the refusal comes when the entries are written, so
    // only this call is expected to throw.
    EXPECT_THROW(packer.AddPageEntryChunk(), qxwriter::WriterError);
    EXPECT_THROW(qxwriter::DecodePng(std::vector<uint8_t>{1, 2, 3}, "junk"), qxwriter::WriterError);
}

TEST(WriterPages, TheOpaqueBoundsTakeInEveryFrame) {
    Picture a = Pattern(8, 6, 0, 0), b = Pattern(8, 6, 0, 0);
    EXPECT_EQ(qxwriter::OpaqueBounds({a, b}), (std::array<int32_t, 4>{0, 0, 0, 0}));
    a.rgba[(1 * 8 + 2) * 4 + 3] = 1;  // (2, 1)
    b.rgba[(4 * 8 + 6) * 4 + 3] = 255;  // (6, 4)
    // Left and top come from the first frame, right and bottom from the second. The bounds are
    // inclusive, and alpha 1 is enough to count.
    EXPECT_EQ(qxwriter::OpaqueBounds({a, b}), (std::array<int32_t, 4>{2, 1, 6, 4}));
}

// Frames and a font's page point at their page entries; the font ends with its character table.
TEST(WriterPages, SpritesAndFontsPointAtTheirPageEntries) {
    qxwriter::ImageWriter w;
    qxwriter::TexturePacker packer(w, 64);
    qxwriter::SpriteInfo sprite;
    sprite.name = "spr";
    sprite.width = sprite.height = 8;
    sprite.bbox = {1, 2, 6, 7};
    // Entries are numbered in the order of the Add calls: 0 and 1 here, 2 for the font's page
    // below. The missing frame keeps its place in the sprite but takes no entry.
    sprite.frames = {packer.Add(Pattern(8, 8, 1)), std::nullopt, packer.Add(Pattern(8, 8, 2))};
    qxwriter::FontInfo font;
    font.name = "font";
    font.fontName = "Sans";
    font.first = 32;
    font.charset = 1;
    font.antialias = 3;
    font.page = packer.Add(Pattern(16, 16, 3));
    font.glyphs = {{32, 0, 0, 1, 16, 5, 0}, {65, 2, 0, 9, 16, 10, -1}};
    qxwriter::AddSpriteChunk(w, {sprite});
    qxwriter::AddFontChunk(w, {font});
    packer.AddPageEntryChunk();
    w.AddStringChunk();
    const std::vector<uint8_t> image = w.Build();

    const uint32_t pages = ChunkBodyAt(image, "TPAG");
    const uint32_t s = U32At(image, ChunkBodyAt(image, "SPRT") + 4);
    EXPECT_EQ(U32At(image, s + 12), 1u);  // left, right, bottom, top
    EXPECT_EQ(U32At(image, s + 16), 6u);
    EXPECT_EQ(U32At(image, s + 20), 7u);
    EXPECT_EQ(U32At(image, s + 24), 2u);
    ASSERT_EQ(U32At(image, s + 56), 3u);
    EXPECT_EQ(U32At(image, s + 60), U32At(image, pages + 4));
    EXPECT_EQ(U32At(image, s + 64), 0u);
    EXPECT_EQ(U32At(image, s + 68), U32At(image, pages + 8));

    const uint32_t body = ChunkBodyAt(image, "FONT"), f = U32At(image, body + 4);
    // First character in the low half, character set in the third byte, antialias in the top byte
    // stored as one more than given: 3 becomes 4, the word 0x04010020.
    EXPECT_EQ(U32At(image, f + 20), 32u | 1u << 16 | 4u << 24);
    EXPECT_EQ(U32At(image, f + 28), U32At(image, pages + 12));
    ASSERT_EQ(U32At(image, f + 40), 2u);
    const uint32_t glyph = U32At(image, f + 48);
    EXPECT_EQ(I16At(image, glyph), 65);
    EXPECT_EQ(I16At(image, glyph + 2), 2);
    EXPECT_EQ(I16At(image, glyph + 12), -1);
    EXPECT_EQ(I16At(image, glyph + 14), 0);
    // The word before a chunk's body is its length, so this is the last 512 bytes: 256 two-byte
    // slots, one per character code.
    const uint32_t table = body + U32At(image, body - 4) - 512;
    EXPECT_EQ(I16At(image, table + 2 * 97), 97);
    EXPECT_EQ(I16At(image, table + 2 * 255), '?');
}

}  // namespace
