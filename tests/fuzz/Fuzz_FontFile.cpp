// Arbitrary bytes as a TrueType font file given to font_add. Whatever the file holds the font takes
// its slot; when FreeType opens it, a few glyphs are looked up, measured and drawn, which renders
// them into the glyph cache (textures made on demand, so without a device). Seeded with DejaVu
// Sans.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Fuzz_Support.h"
#include "assets/Font_GlyphCache.h"
#include "assets/Font_Table.h"
#include "core/Options_Runner.h"

namespace {

constexpr char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const uint16_t kText[] = {'A', 'g', ' ', '#', 0xE9, 0x25AF, 0x4E00, 0};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    g_Options.createTexturesOnDemand = true;
    fuzzsupport::SaveArea();
    std::atexit(Font_ResetState);
    fuzzsupport::Plant(argc, argv, fuzzsupport::Seeds{{"dejavu-sans.ttf", [] {
                                                           std::ifstream in(kDejaVu, std::ios::binary);
                                                           return std::string(std::istreambuf_iterator<char>(in), {});
                                                       }()}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzzsupport::SaveArea() + "/fuzz.ttf";
    if (!fuzzsupport::WriteFile(path, data, size)) return 0;
    Font_ResetState();
    const int32_t index = Font_AddTrueType("fuzz.ttf", 1 + int32_t(size % 40), false, false, 32, 127);
    CFontVn* font = Font_Get(index);
    if (!font) std::abort();
    font->TextWidth(kText);
    font->DrawText(10, 10, kText, 0xFFFFFF, 1);
    // Every glyph through the cache's cells once more than they hold, so that cells are reused.
    if (const GlyphCache* cache = font->GetGlyphCache()) {
        const size_t glyphs = font->Glyphs().size();
        for (size_t i = 0; i <= size_t(cache->CellCount()) && i < glyphs && i < 64; ++i)
            font->FindGlyph(font->Glyphs()[glyphs - 1 - i].character);
    }
    return 0;
}
