// The fills of vector shapes that need textures: gradients drawn into a strip or a disc of
// colours, and bitmaps decoded from JPEG (with the shared tables), PNG, GIF, palette indices or
// raw pixels.
#include <zlib.h>

#include <algorithm>
#include <cmath>

#include "assets/Sprite_Vector.h"
#include "render/GR_Image.h"
#include "render/GR_Texture.h"

namespace {

constexpr int32_t kLinearWidth = 256;
constexpr int32_t kRadialSize = 64;
// The distance in texels at which the disc reaches ratio 255; MakeTexture's caller measures it
// from texel (31, 31).
constexpr float kRadialCentre = 31.0f;

uint32_t Channel(uint32_t colour, int shift) { return colour >> shift & 0xFF; }

int32_t MakeTexture(const std::vector<uint32_t>& pixels, int32_t width, int32_t height) {
    return GR_Texture_Create(width, height, pixels.data(), uint32_t(pixels.size() * 4));
}

// The tables and the image as one JPEG stream: the tables' end marker and the image's start
// marker between them would otherwise end the stream before the image.
std::vector<uint8_t> JoinTables(const std::vector<uint8_t>& tables, const uint8_t* data, uint32_t length) {
    // The markers are cut only when both are there: tables ending FF D9 lose those two bytes and
    // an image starting FF D8 loses its first two. In any other case the two parts are joined
    // whole.
    std::vector<uint8_t> joined(tables);
    const bool tablesEnd = joined.size() >= 2 && joined[joined.size() - 2] == 0xFF && joined.back() == 0xD9;
    const bool dataStarts = length >= 2 && data[0] == 0xFF && data[1] == 0xD8;
    if (tablesEnd && dataStarts) {
        joined.resize(joined.size() - 2);
        data += 2;
        length -= 2;
    }
    joined.insert(joined.end(), data, data + length);
    return joined;
}

// The alpha bytes inflated, at most one per pixel; what a damaged stream gave before it broke.
std::vector<uint8_t> InflateAlpha(const uint8_t* data, uint32_t length, size_t pixels) {
    std::vector<uint8_t> out(pixels);
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return {};
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = length;
    z.next_out = out.data();
    // The output space is the pixel count, so a longer stream stops there and cannot write past
    // the buffer.
    z.avail_out = uInt(out.size());
    inflate(&z, Z_FINISH);
    // The result of inflate is not looked at; total_out says how many bytes are good, and the
    // vector is cut to that.
    out.resize(z.total_out);
    inflateEnd(&z);
    return out;
}

GR_DecodedImage DecodeJpeg(const VectorBitmapData& b, const std::vector<uint8_t>& tables) {
    // Only format 0 uses the shared tables. Formats 1 and 2, and format 0 without tables, are
    // decoded from their own bytes alone.
    if (b.format == 0 && !tables.empty()) {
        const std::vector<uint8_t> joined = JoinTables(tables, b.data, b.dataLength);
        return ImageDecode_JPEG(joined.data(), uint32_t(joined.size()));
    }
    GR_DecodedImage image = ImageDecode_JPEG(b.data, b.dataLength);
    if (image && b.format == 2) {
        const std::vector<uint8_t> alpha = InflateAlpha(b.alpha, b.alphaLength, image.pixels.size());
        // Replaces the top byte and keeps the colour. The loop runs over the alpha bytes, so when
        // there are fewer than pixels, the remaining pixels keep the alpha the JPEG decoder gave.
        for (size_t i = 0; i < alpha.size(); ++i) image.pixels[i] = (image.pixels[i] & 0xFFFFFF) | uint32_t(alpha[i]) << 24;
    }
    return image;
}

bool SizeFits(const VectorBitmapData& b) {
    // The product is taken in 64 bits, so large int32 sizes cannot wrap round and pass the limit.
    return b.width > 0 && b.height > 0 && int64_t(b.width) * b.height <= GR_IMAGE_MAX_PIXELS;
}

// Rows of 8-bit indices padded to 4 bytes; an index past the palette is transparent black.
GR_DecodedImage DecodePalette(const VectorBitmapData& b) {
    GR_DecodedImage image;
    if (!SizeFits(b)) return image;
    // Rounds the width up to a multiple of 4: a width of 5 takes 8 bytes a row, and the last 3 are
    // skipped.
    const uint64_t row = (uint64_t(b.width) + 3) & ~uint64_t(3);
    if (row * uint64_t(b.height) > b.dataLength) return image;
    // Four bytes an entry, with a broken last one ignored: 10 bytes give 2 entries.
    const uint32_t entries = b.paletteLength / 4;
    image.width = b.width;
    image.height = b.height;
    image.pixels.resize(size_t(b.width) * size_t(b.height));
    for (int32_t y = 0; y < b.height; ++y)
        for (int32_t x = 0; x < b.width; ++x) {
            const uint8_t index = b.data[uint64_t(y) * row + uint64_t(x)];
            uint32_t word = 0;
            // Copied byte by byte because the palette pointer need not be aligned for a 32-bit
            // read.
            if (index < entries) std::copy_n(b.palette + index * 4, 4, reinterpret_cast<uint8_t*>(&word));
            image.pixels[size_t(y) * size_t(b.width) + size_t(x)] = index < entries ? Vector_ArgbFromBytes(word) : 0;
        }
    return image;
}

// Width x height pixels of bytes red, green, blue, alpha; fewer bytes than that is no image.
GR_DecodedImage DecodeRaw(const VectorBitmapData& b) {
    GR_DecodedImage image;
    // Dividing the length counts whole pixels only, so the copy below never reads past the data.
    if (!SizeFits(b) || uint64_t(b.width) * uint64_t(b.height) > b.dataLength / 4) return image;
    image.width = b.width;
    image.height = b.height;
    image.pixels.resize(size_t(b.width) * size_t(b.height));
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        uint32_t word = 0;
        std::copy_n(b.data + i * 4, 4, reinterpret_cast<uint8_t*>(&word));
        image.pixels[i] = Vector_ArgbFromBytes(word);
    }
    return image;
}

GR_DecodedImage Decode(const VectorBitmapData& b, const std::vector<uint8_t>& tables) {
    switch (b.format) {
        case 0:
        case 1:
        case 2: return DecodeJpeg(b, tables);
        case 3: return GR_PNG_Load(b.data, b.dataLength);
        case 4: return ImageDecode_GIF(b.data, b.dataLength);
        case 5:
        case 8: return DecodePalette(b);
        case 6:
        case 7:
        case 9: return DecodeRaw(b);
        // An unknown format gives an empty image, which leaves the bitmap item without a texture.
        default: return {};
    }
}

}  // namespace

uint32_t VectorGradient_GetColour(const VectorFill& fill, int32_t ratio) {
    const std::vector<VectorGradientRecord>& records = fill.records;
    if (records.empty()) return 0;
    const int32_t r = std::clamp(ratio, 0, 255);
    if (r < records.front().ratio) return records.front().colour;
    size_t i = 1;
    while (i < records.size() && records[i].ratio < r) ++i;
    if (i >= records.size()) return records.back().colour;
    const int32_t d = records[i - 1].ratio;
    // The weight of the next record, 0 to 256: between ratios 100 and 200, r = 150 gives 50 * 256
    // / 100 = 128. Two opening records of equal ratio would divide by zero, so there the first
    // one's colour is taken.
    const uint32_t e = records[i].ratio == d ? 0 : uint32_t((r - d) * 256 / (records[i].ratio - d));
    const uint32_t previous = records[i - 1].colour, next = records[i].colour;
    uint32_t colour = 0;
    // Each channel, alpha included, is mixed alone and both halves are cut down before adding, so
    // 255 with 255 at weight 128 gives 127 + 127 = 254.
    for (const int shift : {0, 8, 16, 24})
        colour |= (((Channel(previous, shift) * (256 - e)) >> 8) + ((e * Channel(next, shift)) >> 8)) << shift;
    return colour;
}

void VectorGradient_MakeTexture(VectorFill& fill) {
    std::vector<uint32_t> pixels;
    // A kind that is neither linear nor radial makes no texture and leaves fill.texture as it was.
    if (fill.gradientKind == VECTOR_GRADIENT_LINEAR) {
        for (int32_t i = 0; i < kLinearWidth; ++i) pixels.push_back(VectorGradient_GetColour(fill, i));
        fill.texture = MakeTexture(pixels, kLinearWidth, 1);
    } else if (fill.gradientKind == VECTOR_GRADIENT_RADIAL) {
        for (int32_t i = 0; i < kRadialSize; ++i)
            for (int32_t j = 0; j < kRadialSize; ++j) {
                const float distance = std::sqrt(float((j - 31) * (j - 31) + (i - 31) * (i - 31)));
                // At j = 46, i = 31 the distance is 15 and the ratio 15 / 31 * 255 = 123. The
                // corner at (0, 0) works out to 360, which VectorGradient_GetColour holds at 255,
                // so the last colour fills the square outside the disc.
                pixels.push_back(VectorGradient_GetColour(fill, int32_t(distance / kRadialCentre * 255.0f)));
            }
        fill.texture = MakeTexture(pixels, kRadialSize, kRadialSize);
    }
}

void VectorBitmapFill_Decode(VectorItem& item, const VectorBitmapData& bitmap, const std::vector<uint8_t>& tables) {
    const GR_DecodedImage image = Decode(bitmap, tables);
    if (!image) return;
    const int32_t slot = MakeTexture(image.pixels, image.width, image.height);
    // A slot number alone is not enough: without a device texture the slot is given back and the
    // item stays untouched.
    if (slot < 0 || !GR_Texture_GetDevice(slot)) {
        GR_Texture_Free(slot);
        return;
    }
    item.texture = slot;
    // The size comes from the decoded image, not from the data's own fields, because FillPass
    // divides by it to get texture coordinates. From here the item's texture slot belongs to the
    // VectorSprite that holds it.
    item.width = image.width;
    item.height = image.height;
}
