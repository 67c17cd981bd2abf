// Pictures and the texture pages they are packed into: PNG in and out, and a packer that lays
// pictures out on square pages and writes the page entries ("TPAG") and the pages ("TXTR").
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "writer/Writer_Chunks.h"
#include "writer/Writer_Image.h"

namespace qxwriter {

// Straight (not premultiplied) RGBA, four bytes a pixel, rows top-down.
struct Picture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;
};

// WriterError naming `what` when the bytes are not a PNG that can be read.
Picture DecodePng(std::span<const uint8_t> png, const std::string& what);
std::vector<uint8_t> EncodePng(const Picture& picture);

// The smallest box {left, top, right, bottom} (inclusive) that holds every pixel with alpha above
// 0 in any of the frames, all of one size; {0, 0, 0, 0} when none has one.
std::array<int32_t, 4> OpaqueBounds(const std::vector<Picture>& frames);

// Pictures go onto pages of one size, each whole and untrimmed, with a gap around it so that
// filtering never reaches a neighbour. Chunks written before "TPAG" point at a picture's entry
// through the label Add gives.
class TexturePacker {
public:
    explicit TexturePacker(ImageWriter& image, uint32_t pageSize = 2048) : image_(image), pageSize_(pageSize) {}

    Label Add(Picture picture);

    // One entry per picture, in the order they were added. Packs the pictures; WriterError for a
    // picture larger than a page.
    ChunkBody& AddPageEntryChunk();
    // The pages as PNGs; after AddPageEntryChunk.
    ChunkBody& AddTextureChunk();

    uint32_t PageCount() const { return uint32_t(pages_.size()); }

private:
    void Pack();

    ImageWriter& image_;
    uint32_t pageSize_;
    std::vector<Picture> pictures_;
    std::vector<Label> labels_;
    std::vector<TexturePageInfo> entries_;
    std::vector<Picture> pages_;
    bool packed_ = false;
};

}  // namespace qxwriter
