// GIF decoding through giflib's record-level reader: records are read up to the first image only,
// so the frames after the first cost nothing, and the screen is allocated only once that image has
// been read whole.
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

// Calls `visit` with each row of an image in the order the file holds them (interlaced images come
// in four passes); false as soon as a visit is.
template <typename Visit>
bool ForEachRow(int32_t height, bool interlaced, Visit&& visit) {
    const int32_t starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
    for (int32_t pass = 0; pass < (interlaced ? 4 : 1); ++pass)
        for (int32_t row = interlaced ? starts[pass] : 0; row < height; row += interlaced ? steps[pass] : 1)
            if (!visit(row)) return false;
    return true;
}

// The part of the first image that lies on the screen, as colour indices, held until the image has
// been read whole: the screen's size comes from a header of a few bytes, and a header alone must
// not cost a screen's worth of memory. What is held grows only with the rows the data really gives.
struct VisibleImage {
    const ColorMapObject* map = nullptr;
    int32_t left = 0, width = 0;   // on the screen
    std::vector<int32_t> rows;     // the screen row of each held row
    std::vector<GifPixelType> indices;  // `width` a row
};

bool ReadImage(GifFileType* gif, int32_t screenWidth, int32_t screenHeight, VisibleImage& image) {
    if (DGifGetImageDesc(gif) == GIF_ERROR) return false;
    const GifImageDesc& desc = gif->Image;
    image.map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!image.map || desc.Width <= 0 || desc.Height <= 0) return image.map != nullptr;
    if (int64_t(desc.Width) * desc.Height > GR_IMAGE_MAX_PIXELS) return false;
    image.left = desc.Left;
    image.width = std::clamp(screenWidth - desc.Left, 0, desc.Width);
    std::vector<GifPixelType> line(size_t(desc.Width));
    return ForEachRow(desc.Height, desc.Interlace, [&](int32_t row) {
        if (DGifGetLine(gif, line.data(), desc.Width) == GIF_ERROR) return false;
        if (desc.Top + row < screenHeight && image.width > 0) {
            image.rows.push_back(desc.Top + row);
            image.indices.insert(image.indices.end(), line.begin(), line.begin() + image.width);
        }
        return true;
    });
}

// The screen with the image placed on it; the rest transparent black.
GR_DecodedImage Compose(int32_t width, int32_t height, const VisibleImage& image, int transparent) {
    GR_DecodedImage screen;
    screen.width = width;
    screen.height = height;
    screen.pixels.assign(size_t(width) * size_t(height), 0);
    const GifPixelType* in = image.indices.data();
    for (const int32_t y : image.rows) {
        uint32_t* out = &screen.pixels[size_t(y) * size_t(width) + size_t(image.left)];
        for (int32_t x = 0; x < image.width; ++x) out[x] = PixelOf(*image.map, *in++, transparent);
    }
    return screen;
}

GR_DecodedImage DecodeFirstImage(GifFileType* gif) {
    const int32_t width = gif->SWidth, height = gif->SHeight;
    if (width <= 0 || height <= 0 || int64_t(width) * height > GR_IMAGE_MAX_PIXELS) return {};
    int transparent = -1;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) return {};
        if (type == IMAGE_DESC_RECORD_TYPE) {
            VisibleImage image;
            return ReadImage(gif, width, height, image) ? Compose(width, height, image, transparent)
                                                        : GR_DecodedImage{};
        }
        if (type != EXTENSION_RECORD_TYPE) return {};  // the end, before any image
        transparent = TransparentIndex(gif, transparent);
        if (transparent == -2) return {};
    }
}

}  // namespace

GR_DecodedImage ImageDecode_GIF(const uint8_t* bytes, uint32_t size) {
    if (!bytes) return {};
    GifCursor cursor{bytes, size, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&cursor, ReadFromMemory, &error);
    if (!gif) return {};
    GR_DecodedImage screen = DecodeFirstImage(gif);
    DGifCloseFile(gif, &error);
    return screen;
}
