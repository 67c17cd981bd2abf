/*
 * Writes sprites, backgrounds and fonts as the bodies of their chunks. Each Add function passes
 * its list to AddRecordTableChunk with a writer for one record, and that writer emits the fields
 * in their fixed order. Pictures are not stored here: a record refers to its page entry through a
 * label, or holds 0 where there is none. Sprites branch between the classic and the extended
 * layout, and both share the code for frames and masks.
 */
#include "writer/Writer_Assets.h"

#include <algorithm>
#include <string>

#include "writer/Writer_Label.h"
#include "writer/Writer_Records.h"

namespace qxwriter {

namespace {

constexpr uint32_t kCharacterTableSize = 256;
constexpr uint16_t kUnmappedCharacter = '?';
constexpr uint32_t kTilesetVersion = 2;

void Flag(ChunkBody& body, bool value) { body.U32(value ? 1 : 0); }

void RefOrNone(ChunkBody& body, const std::optional<Label>& label) {
    if (label) body.Ref(*label);
    else body.U32(0);
}

// Each mask as rows of (width + 7) / 8 bytes, the leftmost pixel in the top bit.
void WritePackedMasks(ChunkBody& body, const SpriteInfo& s) {
    body.U32(uint32_t(s.masks.size()));
    const size_t width = size_t(std::max(s.width, 0)), height = size_t(std::max(s.height, 0));
    for (const std::vector<uint8_t>& mask : s.masks) {
        if (mask.size() != width * height)
            throw WriterError("sprite " + s.name + ": a mask of " + std::to_string(mask.size()) + " bytes for " +
                              std::to_string(width) + " x " + std::to_string(height) + " pixels");
        std::vector<uint8_t> row((width + 7) / 8);
        for (size_t y = 0; y < height; ++y) {
            // The row buffer is reused, and pixels are only ever switched on, so it has to be
            // cleared each time.
            std::fill(row.begin(), row.end(), 0);
            for (size_t x = 0; x < width; ++x)
                if (mask[y * width + x] != 0) row[x / 8] |= uint8_t(0x80 >> (x % 8));
            body.Bytes(row);
        }
    }
}

void WriteBitmapFrames(ChunkBody& body, const SpriteInfo& s) {
    for (const std::optional<Label>& frame : s.frames) RefOrNone(body, frame);
    WritePackedMasks(body, s);
}

}  // namespace

std::string SkeletonStoredText(const std::string& plain) {
    std::string stored = plain;
    // The key restarts from the seed for each text and depends on position alone. It runs 0x5A,
    // 0xFE, 0x02, so "ab" (0x61 0x62) is stored as 0xBB 0x60.
    uint8_t key = kSkeletonTextSeed;
    for (char& c : stored) {
        c = char(uint8_t(uint8_t(c) + key));
        key = uint8_t(key * (key + 1));
    }
    return stored;
}

namespace {

void WriteExtendedKind(ChunkBody& body, const SpriteInfo& s, bool newerFormat) {
    body.U32(0);  // the format word
    body.I32(s.kind);
    if (newerFormat) body.F32(s.playbackSpeed);
    switch (s.kind) {
    // Newer images store a frame count before the frames. Older ones have no such word, so frames
    // are refused there and only the masks follow.
    case 0:
        if (newerFormat) body.U32(uint32_t(s.frames.size()));
        else if (!s.frames.empty())
            throw WriterError("sprite " + s.name + ": an extended bitmap sprite of an older image has no frames");
        WriteBitmapFrames(body, s);
        break;
    case 1:
        body.U32(0);
        body.Bytes(s.vectorData);
        break;
    case 2:
        body.U32(0);
        // The three lengths come first, then the page size, then the data in the same order as the
        // lengths. The texts are written as given, so the caller must already have passed them
        // through SkeletonStoredText.
        for (size_t length : {s.skeleton.size(), s.atlas.size(), s.atlasImage.size()}) body.U32(uint32_t(length));
        body.U32(s.atlasWidth);
        body.U32(s.atlasHeight);
        body.Bytes({reinterpret_cast<const uint8_t*>(s.skeleton.data()), s.skeleton.size()});
        body.Bytes({reinterpret_cast<const uint8_t*>(s.atlas.data()), s.atlas.size()});
        body.Bytes(s.atlasImage);
        break;
    default: break;
    }
}

void WriteSprite(ChunkBody& body, const SpriteInfo& s, bool newerFormat) {
    body.StringRef(s.name);
    body.I32(s.width);
    body.I32(s.height);
    const auto [left, top, right, bottom] = s.bbox;
    // The record's order is left, right, bottom, top, unlike the order in SpriteInfo.
    for (int32_t v : {left, right, bottom, top}) body.I32(v);
    Flag(body, s.transparent);
    Flag(body, s.smooth);
    Flag(body, s.preload);
    body.I32(s.bboxMode);
    Flag(body, s.precise);
    body.I32(s.originX);
    body.I32(s.originY);
    if (s.extended) {
        // Stands where the classic layout has its frame count; this value tells a reader that the
        // extended layout follows.
        body.U32(0xFFFFFFFF);
        WriteExtendedKind(body, s, newerFormat);
        return;
    }
    if (s.kind != 0) throw WriterError("sprite " + s.name + ": only the extended layout holds vector and skeleton sprites");
    body.U32(uint32_t(s.frames.size()));
    WriteBitmapFrames(body, s);
}

void WriteTileset(ChunkBody& body, const BackgroundTilesetInfo& t) {
    body.U32(kTilesetVersion);
    for (int32_t word : {t.tileWidth, t.tileHeight, t.borderX, t.borderY, t.columns, t.framesPerTile, t.tileCount})
        body.I32(word);
    body.U32(0);  // not read
    body.U64(t.frameTime);
    // No count is written for the ids, so the list must hold tileCount x framesPerTile of them.
    // With 2 frames per tile, tile 3 at frame 1 is entry 3 x 2 + 1 = 7.
    for (uint32_t id : t.tileIds) body.U32(id);
}

void WriteBackground(ChunkBody& body, const BackgroundInfo& b) {
    body.StringRef(b.name);
    Flag(body, b.transparent);
    Flag(body, b.smooth);
    Flag(body, b.preload);
    RefOrNone(body, b.page);
    if (b.tileset) WriteTileset(body, *b.tileset);
}

void WriteFont(ImageWriter& image, ChunkBody& body, const FontInfo& f) {
    body.StringRef(f.name);
    body.StringRef(f.fontName);
    body.U32(f.size);
    Flag(body, f.bold);
    Flag(body, f.italic);
    // Three fields share one word: the first character in the low 16 bits, the charset in the next
    // 8, and antialias plus one on top. The defaults 32, 0 and 3 give 0x04000020.
    body.U32(uint32_t(f.first) | uint32_t(f.charset) << 16 | uint32_t(f.antialias + 1) << 24);
    body.U32(f.last);
    RefOrNone(body, f.page);
    body.F32(f.scaleX);
    body.F32(f.scaleY);
    body.U32(uint32_t(f.glyphs.size()));
    // The table of references has to stand before the glyph records, whose places are not yet
    // known. Labels are therefore handed out in a first pass, and the second marks each one where
    // its 16-byte record begins.
    std::vector<Label> records;
    for (size_t i = 0; i < f.glyphs.size(); ++i) {
        records.push_back(image.NewLabel());
        body.Ref(records.back());
    }
    for (size_t i = 0; i < f.glyphs.size(); ++i) {
        const GlyphInfo& g = f.glyphs[i];
        body.Mark(records[i]);
        body.U16(g.character);
        for (int16_t v : {g.x, g.y, g.width, g.height, g.shift, g.offset}) body.I16(v);
        body.U16(0);  // kerning pairs
    }
}

}  // namespace

ChunkBody& AddSpriteChunk(ImageWriter& image, const std::vector<std::optional<SpriteInfo>>& sprites,
                          bool newerFormat) {
    return AddRecordTableChunk(image, "SPRT", sprites, [newerFormat](ChunkBody& body, const SpriteInfo& sprite) {
        WriteSprite(body, sprite, newerFormat);
    });
}

ChunkBody& AddBackgroundChunk(ImageWriter& image, const std::vector<std::optional<BackgroundInfo>>& backgrounds) {
    return AddRecordTableChunk(image, "BGND", backgrounds, WriteBackground);
}

ChunkBody& AddFontChunk(ImageWriter& image, const std::vector<std::optional<FontInfo>>& fonts) {
    ChunkBody& body = AddRecordTableChunk(image, "FONT", fonts, [&image](ChunkBody& b, const FontInfo& font) {
        WriteFont(image, b, font);
    });
    // Appended after the record table is complete, so these 512 bytes close the chunk.
    for (uint32_t c = 0; c < kCharacterTableSize; ++c) body.U16(c < 128 ? uint16_t(c) : kUnmappedCharacter);
    return body;
}

}  // namespace qxwriter
