// Arbitrary file bytes through sprite_add's loading: the first input byte picks the file's name
// (".png", ".jpg", ".gif", ".qxs" in capitals, ".json") and the second the frame count, the rest
// is the file, written into the save area. A load either answers -1 leaving the table as it was
// (no slot, no name in the map) or gives a sprite whose frames drawing and masks may trust: one
// bitmap, texture and page entry per frame, each frame the sprite's size. Textures are made on
// demand, so no device is needed. Seeded with pictures the libraries' own encoders made and
// vector data the writer made.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "../render/Test_ImageFixtures.h"
#include "Fuzz_Support.h"
#include "assets/Sprite_Runtime.h"
#include "assets/Sprite_Table.h"
#include "core/Console.h"
#include "core/Options_Runner.h"
#include "render/GR_TPage.h"
#include "writer/Writer_Vector.h"

namespace {

const char* const kNames[] = {"f.png", "f.jpg", "f.gif", "F.QXS", "f.json"};

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The name and frame-count bytes, then the file.
std::string Seed(uint8_t name, uint8_t frames, const std::vector<uint8_t>& file) {
    return std::string{char(name), char(frames)} + Text(file);
}

void CheckSprite(const CSprite& sprite) {
    if (sprite.m_kind != SPRITE_KIND_BITMAP) return;
    const size_t frames = size_t(sprite.m_numb);
    if (sprite.m_numb < 1 || sprite.FrameBitmaps().size() != frames || sprite.m_textures.size() != frames ||
        sprite.m_pageEntries.size() != frames)
        std::abort();
    for (const CBitmap32& bitmap : sprite.FrameBitmaps())
        if (!bitmap.IsValid() || bitmap.GetWidth() != sprite.m_width || bitmap.GetHeight() != sprite.m_height)
            std::abort();
    if (sprite.MasksReady() && sprite.MaskCount() != sprite.m_numb) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Console_SetEcho(false);
    g_Options.createTexturesOnDemand = true;
    fuzzsupport::SaveArea();
    imagefixture::GifSpec gif;
    gif.screenWidth = gif.width = 4;
    gif.indices = {0, 1, 0, 1};
    gif.globalMap = {{0, 0, 0}, {255, 0, 0}};
    qxwriter::VectorDataInfo vector;
    vector.bounds = {0, 800, 0, 800};
    vector.frames.push_back({});
    vector.maskWidth = vector.maskHeight = 2;
    vector.masks = {{0x83}};
    fuzzsupport::Plant(argc, argv,
                       {{"png", Seed(0, 3, imagefixture::EncodeRgbaPng(6, 2, std::vector<uint32_t>(12, 0xFF00FF00)))},
                        {"jpeg", Seed(1, 2, imagefixture::EncodeJpeg(4, 4, 1, imagefixture::Bytes(16, 0x80)))},
                        {"gif", Seed(2, 200, imagefixture::EncodeGif(gif))},
                        {"vector", Seed(3, 1, qxwriter::BuildVectorData(vector))}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const char* name = kNames[data[0] % std::size(kNames)];
    const std::string path = fuzzsupport::SaveArea() + "/" + name;
    if (!fuzzsupport::WriteFile(path, data + 2, size - 2)) return 0;
    SpriteLoadOptions options;
    options.frames = int8_t(data[1]);
    options.transparent = data[1] & 0x80;
    options.keepFileAlpha = !options.transparent;
    options.precise = data[1] & 0x40;
    const int32_t index = Sprite_Add(name, options);
    if (index < 0) {
        if (Sprite_Count() != 0 || Sprite_FindByName("__newsprite0") != -1) std::abort();
    } else {
        if (index != 0 || !Sprite_IsValid(index)) std::abort();
        CheckSprite(*Sprite_Get(index));
    }
    Sprite_ClearAll();
    GR_TPE_ResetState();
    return 0;
}
