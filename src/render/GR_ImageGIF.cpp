// GIF decoding through giflib's record-level reader: records are read up to the first image only,
// so the screen's size is checked before anything is allocated for it and the frames after the
// first cost nothing.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "render/GR_Image.h"

namespace {

struct GifCursor {
    const uint8_t* bytes;
    uint32_t size;
    uint32_t at;
};

// A short count tells giflib the data ended.
int ReadFromMemory(GifFileType* gif, GifByteType* out, int count) {
    GifCursor& cursor = *static_cast<GifCursor*>(gif->UserData);
    const auto taken = int(std::min<uint32_t>(uint32_t(std::max(count, 0)), cursor.size - cursor.at));
    std::memcpy(out, cursor.bytes + cursor.at, size_t(taken));
    cursor.at += uint32_t(taken);
    return taken;
}

// The transparent index of a graphic-control block, or -1.
int TransparentIndex(GifFileType* gif, int transparent) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return -2;
    while (block) {
        if (code == GRAPHICS_EXT_FUNC_CODE && block[0] >= 4) transparent = (block[1] & 1) ? block[4] : -1;
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return -2;
    }
    return transparent;
}

uint32_t PixelOf(const ColorMapObject& map, int index, int transparent) {
    if (index >= map.ColorCount) return 0;
    const GifColorType& c = map.Colors[index];
    const uint32_t rgb = uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | c.Blue;
    return index == transparent ? rgb : 0xFF000000u | rgb;
}

// Row order of an image: interlaced images come in four passes.
std::vector<int32_t> RowOrder(int32_t height, bool interlaced) {
    std::vector<int32_t> order;
    order.reserve(size_t(height));
    const int32_t starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
    for (int32_t pass = 0; pass < (interlaced ? 4 : 1); ++pass)
        for (int32_t row = interlaced ? starts[pass] : 0; row < height; row += interlaced ? steps[pass] : 1)
            order.push_back(row);
    return order;
}

// Reads the first image's rows into the screen at its position, clipped.
bool DrawImage(GifFileType* gif, int transparent, GR_DecodedImage& screen) {
    if (DGifGetImageDesc(gif) == GIF_ERROR) return false;
    const GifImageDesc& desc = gif->Image;
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!map || desc.Width <= 0 || desc.Height <= 0) return map != nullptr;
    if (int64_t(desc.Width) * desc.Height > GR_IMAGE_MAX_PIXELS) return false;
    std::vector<GifPixelType> line(size_t(desc.Width));
    for (const int32_t row : RowOrder(desc.Height, desc.Interlace)) {
        if (DGifGetLine(gif, line.data(), desc.Width) == GIF_ERROR) return false;
        const int32_t y = desc.Top + row;
        if (y >= screen.height) continue;
        uint32_t* out = &screen.pixels[size_t(y) * size_t(screen.width)];
        for (int32_t x = 0; x < desc.Width && desc.Left + x < screen.width; ++x)
            out[desc.Left + x] = PixelOf(*map, line[size_t(x)], transparent);
    }
    return true;
}

bool DecodeFirstImage(GifFileType* gif, GR_DecodedImage& screen) {
    if (gif->SWidth <= 0 || gif->SHeight <= 0 || int64_t(gif->SWidth) * gif->SHeight > GR_IMAGE_MAX_PIXELS)
        return false;
    screen.width = gif->SWidth;
    screen.height = gif->SHeight;
    screen.pixels.assign(size_t(screen.width) * size_t(screen.height), 0);
    int transparent = -1;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) return false;
        if (type == IMAGE_DESC_RECORD_TYPE) return DrawImage(gif, transparent, screen);
        if (type != EXTENSION_RECORD_TYPE) return false;  // the end, before any image
        transparent = TransparentIndex(gif, transparent);
        if (transparent == -2) return false;
    }
}

}  // namespace

GR_DecodedImage ImageDecode_GIF(const uint8_t* bytes, uint32_t size) {
    if (!bytes) return {};
    GifCursor cursor{bytes, size, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&cursor, ReadFromMemory, &error);
    if (!gif) return {};
    GR_DecodedImage screen;
    const bool decoded = DecodeFirstImage(gif, screen);
    DGifCloseFile(gif, &error);
    return decoded ? screen : GR_DecodedImage{};
}
