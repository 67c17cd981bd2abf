#include "writer/Writer_Assets.h"

#include "writer/Writer_Records.h"

namespace qxwriter {

namespace {

constexpr uint32_t kCharacterTableSize = 256;
constexpr uint16_t kUnmappedCharacter = '?';

void Flag(ChunkBody& body, bool value) { body.U32(value ? 1 : 0); }

void RefOrNone(ChunkBody& body, const std::optional<Label>& label) {
    if (label) body.Ref(*label);
    else body.U32(0);
}

void WriteSprite(ChunkBody& body, const SpriteInfo& s) {
    body.StringRef(s.name);
    body.I32(s.width);
    body.I32(s.height);
    const auto [left, top, right, bottom] = s.bbox;
    for (int32_t v : {left, right, bottom, top}) body.I32(v);
    Flag(body, s.transparent);
    Flag(body, s.smooth);
    Flag(body, s.preload);
    body.I32(s.bboxMode);
    Flag(body, s.precise);
    body.I32(s.originX);
    body.I32(s.originY);
    body.U32(uint32_t(s.frames.size()));
    for (const std::optional<Label>& frame : s.frames) RefOrNone(body, frame);
    body.U32(0);  // packed masks
}

void WriteBackground(ChunkBody& body, const BackgroundInfo& b) {
    body.StringRef(b.name);
    Flag(body, b.transparent);
    Flag(body, b.smooth);
    Flag(body, b.preload);
    RefOrNone(body, b.page);
}

void WriteFont(ImageWriter& image, ChunkBody& body, const FontInfo& f) {
    body.StringRef(f.name);
    body.StringRef(f.fontName);
    body.U32(f.size);
    Flag(body, f.bold);
    Flag(body, f.italic);
    body.U32(uint32_t(f.first) | uint32_t(f.charset) << 16 | uint32_t(f.antialias + 1) << 24);
    body.U32(f.last);
    RefOrNone(body, f.page);
    body.F32(f.scaleX);
    body.F32(f.scaleY);
    body.U32(uint32_t(f.glyphs.size()));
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

ChunkBody& AddSpriteChunk(ImageWriter& image, const std::vector<std::optional<SpriteInfo>>& sprites) {
    return AddRecordTableChunk(image, "SPRT", sprites, WriteSprite);
}

ChunkBody& AddBackgroundChunk(ImageWriter& image, const std::vector<std::optional<BackgroundInfo>>& backgrounds) {
    return AddRecordTableChunk(image, "BGND", backgrounds, WriteBackground);
}

ChunkBody& AddFontChunk(ImageWriter& image, const std::vector<std::optional<FontInfo>>& fonts) {
    ChunkBody& body = AddRecordTableChunk(image, "FONT", fonts, [&image](ChunkBody& b, const FontInfo& font) {
        WriteFont(image, b, font);
    });
    for (uint32_t c = 0; c < kCharacterTableSize; ++c) body.U16(c < 128 ? uint16_t(c) : kUnmappedCharacter);
    return body;
}

}  // namespace qxwriter
