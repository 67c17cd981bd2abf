// Image files for the decoder tests and the decoders' fuzz target, made by the libraries' own
// encoders (PNG of any colour type and depth, JPEG, GIF) or byte by byte (bitmap files), so that
// each stands for exactly the case it names.
#pragma once
#include <gif_lib.h>
#include <png.h>

#include <cstdio>  // jpeglib.h needs FILE

#include <jpeglib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace imagefixture {

using Bytes = std::vector<uint8_t>;

// ---- PNG ----
struct PngSpec {
    int width = 1, height = 1;
    int bitDepth = 8;
    int colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    bool interlaced = false;
    Bytes samples;  // the rows as stored (big-endian 16-bit samples, packed sub-byte samples)
    std::vector<png_color> palette;
    Bytes transparency;  // tRNS: alpha per palette entry
    png_color_16 transparentColour{};  // tRNS for gray and RGB images
    bool hasTransparentColour = false;
};

inline void AppendToBytes(png_structp png, png_bytep data, size_t size) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

inline Bytes EncodePng(const PngSpec& spec) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, AppendToBytes, nullptr);
    png_set_IHDR(png, info, png_uint_32(spec.width), png_uint_32(spec.height), spec.bitDepth, spec.colourType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty()) png_set_PLTE(png, info, spec.palette.data(), int(spec.palette.size()));
    if (!spec.transparency.empty())
        png_set_tRNS(png, info, spec.transparency.data(), int(spec.transparency.size()), nullptr);
    if (spec.hasTransparentColour) png_set_tRNS(png, info, nullptr, 0, &spec.transparentColour);
    png_write_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<png_bytep> rows(size_t(spec.height));
    for (int y = 0; y < spec.height; ++y) rows[size_t(y)] = const_cast<png_bytep>(&spec.samples[size_t(y) * rowBytes]);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// An 8-bit RGBA PNG of 0xAARRGGBB pixels.
inline Bytes EncodeRgbaPng(int width, int height, const std::vector<uint32_t>& pixels) {
    PngSpec spec;
    spec.width = width;
    spec.height = height;
    for (uint32_t p : pixels)
        for (int shift : {16, 8, 0, 24}) spec.samples.push_back(uint8_t(p >> shift));
    return EncodePng(spec);
}

// ---- JPEG ----
// `samples`: rows of width x components bytes (1 gray, 3 RGB).
inline Bytes EncodeJpeg(int width, int height, int components, const Bytes& samples) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(&samples[size_t(info.next_scanline) * size_t(width * components)]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

// ---- GIF ----
struct GifSpec {
    int screenWidth = 1, screenHeight = 1;
    int left = 0, top = 0, width = 1, height = 1;
    bool interlaced = false;
    Bytes indices;  // width x height, rows top to bottom
    std::vector<GifColorType> globalMap, localMap;  // empty: none; sizes a power of two
    int transparent = -1;
};

inline int AppendGif(GifFileType* gif, const GifByteType* data, int size) {
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + size);
    return size;
}

inline Bytes EncodeGif(const GifSpec& spec) {
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, AppendGif, &error);
    EGifSetGifVersion(gif, true);
    auto makeMap = [](const std::vector<GifColorType>& colours) {
        return colours.empty() ? nullptr : GifMakeMapObject(int(colours.size()), colours.data());
    };
    ColorMapObject* global = makeMap(spec.globalMap);
    ColorMapObject* local = makeMap(spec.localMap);
    EGifPutScreenDesc(gif, spec.screenWidth, spec.screenHeight, 8, 0, global);
    if (spec.transparent >= 0) {
        const GifByteType control[4] = {1, 0, 0, GifByteType(spec.transparent)};
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
    }
    EGifPutImageDesc(gif, spec.left, spec.top, spec.width, spec.height, spec.interlaced, local);
    const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < (spec.interlaced ? 4 : 1); ++pass)
        for (int row = spec.interlaced ? starts[pass] : 0; row < spec.height; row += spec.interlaced ? steps[pass] : 1)
            EGifPutLine(gif, const_cast<GifPixelType*>(&spec.indices[size_t(row) * size_t(spec.width)]), spec.width);
    EGifCloseFile(gif, &error);
    GifFreeMapObject(global);
    GifFreeMapObject(local);
    return out;
}

// ---- bitmap files ----
inline void PutLE(Bytes& bytes, size_t at, uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
}

// A bitmap file: the 14-byte file header, a 40-byte info header, the palette (4 bytes an entry),
// then `rows` as stored (bottom row first unless the height is negative, each padded to 4).
inline Bytes EncodeBmp(int width, int height, int bits, const Bytes& palette, const Bytes& rows,
                       uint32_t coloursUsed = 0) {
    Bytes file(54, 0);
    file[0] = 'B';
    file[1] = 'M';
    const auto pixelOffset = uint32_t(54 + palette.size());
    PutLE(file, 2, uint32_t(pixelOffset + rows.size()), 4);
    PutLE(file, 10, pixelOffset, 4);
    PutLE(file, 14, 40, 4);
    PutLE(file, 18, uint32_t(width), 4);
    PutLE(file, 22, uint32_t(height), 4);
    PutLE(file, 26, 1, 2);
    PutLE(file, 28, uint32_t(bits), 2);
    PutLE(file, 46, coloursUsed, 4);
    file.insert(file.end(), palette.begin(), palette.end());
    file.insert(file.end(), rows.begin(), rows.end());
    return file;
}

}  // namespace imagefixture
