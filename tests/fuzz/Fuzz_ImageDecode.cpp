// Arbitrary bytes through every image decoder: PNG (pixels, header size and data length), JPEG,
// GIF, bitmap files and their 32-bit conversions, and the texture creator that tells them and raw
// page blocks apart (on demand, so without a device). Nothing may crash, and every picture that
// comes back holds exactly width x height pixels within the decoders' limit. Seeded with files the
// libraries' own encoders made.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "../render/Test_ImageFixtures.h"
#include "Fuzz_Support.h"
#include "core/Console.h"
#include "core/Options_Runner.h"
#include "render/GR_Bitmap.h"
#include "render/GR_Bitmap32.h"
#include "render/GR_Image.h"
#include "render/GR_Texture.h"
#include "writer/Writer_Chunks.h"

namespace {

std::string Text(const imagefixture::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

void Check(const GR_DecodedImage& image) {
    if (!image) return;
    if (image.width < 1 || image.height < 1 || int64_t(image.width) * image.height > GR_IMAGE_MAX_PIXELS ||
        image.pixels.size() != size_t(image.width) * size_t(image.height))
        std::abort();
}

void Bitmaps(const uint8_t* data, size_t size) {
    const TBitmap bitmap = Bitmap_LoadFile(data, uint32_t(size));
    for (const CBitmap32& converted : {CBitmap32::CreateOpaque(bitmap, true, true),
                                       CBitmap32::CreateFrom32Bit(bitmap, false, false)})
        if (converted.IsValid() &&
            converted.GetPixels().byteSize != converted.GetWidth() * converted.GetHeight() * 4)
            std::abort();
}

imagefixture::Bytes Seeds16BitPng() {
    imagefixture::PngSpec spec;
    spec.width = 2;
    spec.bitDepth = 16;
    spec.colourType = PNG_COLOR_TYPE_GRAY_ALPHA;
    spec.samples = {1, 2, 3, 4, 5, 6, 7, 8};
    return imagefixture::EncodePng(spec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Console_SetEcho(false);
    g_Options.createTexturesOnDemand = true;
    imagefixture::GifSpec gif;
    gif.screenWidth = gif.screenHeight = 4;
    gif.width = gif.height = 2;
    gif.left = 1;
    gif.indices = {0, 1, 2, 3};
    gif.globalMap = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    gif.transparent = 2;
    imagefixture::Bytes rgb;
    for (int i = 0; i < 8 * 8; ++i) rgb.insert(rgb.end(), {uint8_t(i), uint8_t(i * 3), uint8_t(i * 7)});
    fuzzsupport::Plant(argc, argv,
                       {{"png", Text(imagefixture::EncodeRgbaPng(3, 2, {1, 0xFF00FF00, 3, 4, 0x80FFFFFF, 6}))},
                        {"png16", Text(Seeds16BitPng())},
                        {"jpeg", Text(imagefixture::EncodeJpeg(8, 8, 3, rgb))},
                        {"gif", Text(imagefixture::EncodeGif(gif))},
                        {"bmp", Text(imagefixture::EncodeBmp(2, 1, 24, {}, {1, 2, 3, 4, 5, 6, 0, 0}))},
                        {"raw", Text(qxwriter::RawTexturePage(2, 1, 0, {1, 2, 3, 4, 5, 6, 7, 8}))}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto length = uint32_t(size);
    Check(GR_PNG_Load(data, length));
    int32_t width = 0, height = 0;
    if (GR_PNG_GetSize(data, length, false, width, height) && (width < 0 || height < 0)) std::abort();
    if (GR_PNG_DataLength(data, length) > length) std::abort();
    Check(ImageDecode_JPEG(data, length));
    Check(ImageDecode_GIF(data, length));
    Bitmaps(data, size);
    GR_TextureInfo info;
    DeviceTexture* texture = GR_D3D_CreateTextureFromImage(data, length, info, GR_TEXKIND_A8R8G8B8);
    GR_D3D_EnsureTexture(texture);  // decodes a kept image; no device makes the rest fail
    GR_D3D_FreeTexture(texture);
    return 0;
}
