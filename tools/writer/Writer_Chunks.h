// Builders of the runner's own chunks: the header "GEN8", the options "OPTN", the languages
// "LANG" and the texture chunks "TPAG" and "TXTR". Each adds its chunk to the image and returns
// the body, so a test may append bytes that a damaged image would carry.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "writer/Writer_Image.h"

namespace qxwriter {

// The header as the runner reads it. Fields that the version does not have are not written;
// in particular the room count moves with the version.
struct HeaderInfo {
    uint8_t debugByte = 0;
    uint8_t version = 15;
    std::string fileName = "game";
    std::string configName = "Default";
    uint32_t lastInstanceId = 100000;
    uint32_t lastTileId = 10000000;
    uint32_t gameId = 0;
    std::string displayName = "game";
    uint32_t majorVersion = 1;
    uint32_t width = 640;
    uint32_t height = 480;
    uint32_t infoFlags = 0;
    std::string productName = "game";
    uint64_t featureBits = 0;
    uint32_t steamAppId = 0;
    std::vector<uint32_t> roomOrder;
    float gameSpeed = 60;  // version 14 and later with major version 2 or more
};
// The body offset of the room count for `version`.
uint32_t HeaderRoomCountAt(uint8_t version);
ChunkBody& AddHeaderChunk(ImageWriter& image, const HeaderInfo& header);

// The options, by the new layout's names; the old layout writes the same values one word each.
struct OptionsInfo {
    bool oldLayout = false;
    int32_t layoutVersion = 2;  // new layout only
    uint32_t bits = 0;
    int32_t scale = 100;
    uint32_t windowColour = 0xFFFFFF;
    uint32_t colourDepthCode = 0;
    uint32_t resolutionCode = 0;
    uint32_t frequencyCode = 0;
    uint32_t stored36 = 0;
    uint32_t stored40 = 0;
    uint32_t imageOffset = 0;
    uint32_t value56 = 0;
    std::vector<std::pair<std::string, std::string>> constants;
};
ChunkBody& AddOptionsChunk(ImageWriter& image, const OptionsInfo& options);

struct LanguageInfo {
    std::string name;
    std::string region;
    std::vector<std::string> texts;  // one per entry
};
ChunkBody& AddLanguageChunk(ImageWriter& image, const std::vector<std::string>& entries,
                            const std::vector<LanguageInfo>& languages);

// One "TPAG" entry: where a picture lies on its texture page.
struct TexturePageInfo {
    int16_t sourceX = 0, sourceY = 0, sourceWidth = 0, sourceHeight = 0;
    int16_t targetX = 0, targetY = 0, targetWidth = 0, targetHeight = 0;
    int16_t untrimmedWidth = 0, untrimmedHeight = 0;
    int16_t page = 0;  // index into "TXTR"
    // Given: the entry is marked with it, so chunks written before "TPAG" can point at it.
    std::optional<Label> label;
};
// `entryLabels`, when given, receives the label of each entry, for chunks that point at them.
ChunkBody& AddTexturePageChunk(ImageWriter& image, const std::vector<TexturePageInfo>& entries,
                               std::vector<Label>* entryLabels = nullptr);

struct TextureInfo {
    uint32_t flags = 0;
    std::vector<uint8_t> png;  // the page's bytes: a PNG, or a raw page (RawTexturePage)
};
// A page stored uncompressed: "RAW ", u32 width, height and pixel kind (0: 32-bit pixels as red,
// green, blue, alpha bytes; 1: 16-bit pixels), then `pixels` as they are.
std::vector<uint8_t> RawTexturePage(uint32_t width, uint32_t height, uint32_t pixelKind,
                                    const std::vector<uint8_t>& pixels);
ChunkBody& AddTextureChunk(ImageWriter& image, const std::vector<TextureInfo>& textures);

}  // namespace qxwriter
