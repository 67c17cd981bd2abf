// Builders of the picture resources: sprites "SPRT" (the classic layout, bitmap sprites whose
// frames are texture-page entries, or the extended one, which also holds vector and skeleton
// sprites), backgrounds "BGND" (with the tileset fields of newer images when given) and fonts "FONT"
// (glyph records behind each entry, the character table at the end). Every picture is a page
// entry, given by the label its packer handed out.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "writer/Writer_Image.h"

namespace qxwriter {

struct SpriteInfo {
    std::string name;
    int32_t width = 0, height = 0;
    std::array<int32_t, 4> bbox{};  // left, top, right, bottom, inclusive
    bool transparent = true;
    bool smooth = false;
    bool preload = true;
    int32_t bboxMode = 0;  // 0 automatic, 1 full image, 2 manual
    bool precise = false;
    int32_t originX = 0, originY = 0;
    std::vector<std::optional<Label>> frames;  // a missing frame is written as offset 0
    // Collision masks of bitmap sprites, each width x height bytes (non-zero solid), written
    // bit-packed.
    std::vector<std::vector<uint8_t>> masks;

    // The extended layout: its frame-count word is -1 and a kind follows.
    bool extended = false;
    int32_t kind = 0;            // 0 bitmap, 1 vector, 2 skeleton
    float playbackSpeed = 30;    // newer-format images only
    std::vector<uint8_t> vectorData;  // kind 1, as the vector reader takes it
    // Kind 2: the skeleton and atlas texts as stored (their reader unscrambles them), the atlas
    // page's PNG and its size.
    std::string skeleton, atlas;
    std::vector<uint8_t> atlasImage;
    uint32_t atlasWidth = 0, atlasHeight = 0;
};
// The seed of the skeleton and atlas texts' scrambling, the runner's own (SKELETON_TEXT_SEED).
inline constexpr uint8_t kSkeletonTextSeed = 0x5A;
// A kind-2 text as the image stores it: byte += key, then key *= key + 1, both modulo 256.
std::string SkeletonStoredText(const std::string& plain);

// An image of the newer format (its header's format word is 2 or more) gives extended entries a
// playback speed and extended bitmap sprites their frames; in an older one those have none
// (WriterError when frames are given).
ChunkBody& AddSpriteChunk(ImageWriter& image, const std::vector<std::optional<SpriteInfo>>& sprites,
                          bool newerFormat = false);

// The tileset words of a newer-format image's background: a version word (2) and these follow
// the page. The reader of such an image expects them on every background.
struct BackgroundTilesetInfo {
    int32_t tileWidth = 0, tileHeight = 0;
    int32_t borderX = 0, borderY = 0;
    int32_t columns = 0;
    int32_t framesPerTile = 0;
    int32_t tileCount = 0;
    uint64_t frameTime = 0;  // microseconds
    std::vector<uint32_t> tileIds;  // tile t at frame f: t x frames per tile + f
};

struct BackgroundInfo {
    std::string name;
    bool transparent = false;
    bool smooth = false;
    bool preload = true;
    std::optional<Label> page;
    std::optional<BackgroundTilesetInfo> tileset;
};
ChunkBody& AddBackgroundChunk(ImageWriter& image, const std::vector<std::optional<BackgroundInfo>>& backgrounds);

struct GlyphInfo {
    uint16_t character = 0;
    int16_t x = 0, y = 0, width = 0, height = 0;  // inside the font's page entry
    int16_t shift = 0;
    int16_t offset = 0;
};

struct FontInfo {
    std::string name;
    std::string fontName;  // the typeface
    uint32_t size = 12;
    bool bold = false;
    bool italic = false;
    uint16_t first = 32;
    uint8_t charset = 0;       // 0: not given
    uint8_t antialias = 3;
    uint32_t last = 128;
    std::optional<Label> page;
    float scaleX = 1, scaleY = 1;
    std::vector<GlyphInfo> glyphs;  // ascending by character
};
// The character table that closes the chunk maps 0-127 to themselves and 128-255 to "?".
ChunkBody& AddFontChunk(ImageWriter& image, const std::vector<std::optional<FontInfo>>& fonts);

}  // namespace qxwriter
