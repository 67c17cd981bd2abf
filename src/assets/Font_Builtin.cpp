// The built-in font: a small page of glyphs, built-in image 15, used while a game has set no valid
// font and by the debug overlay. Page and glyph table are made by content/tools/builtin_font.py.
#include "assets/Font_Table.h"

#include <array>

#include "assets/BuiltinImages_Table.h"

namespace {

constexpr int32_t kFirst = 32;
constexpr int32_t kLast = 136;

struct GlyphRect {
    int16_t x, y, width, height;
};
constexpr GlyphRect kGlyphRects[] = {
#include QX_BUILTIN_FONT_TABLE
};
static_assert(std::size(kGlyphRects) == kLast - kFirst + 1);

}  // namespace

std::unique_ptr<CFontVn> Font_MakeBuiltin() {
    const int32_t slot = BuiltinImages_CreateTexture(BUILTIN_IMAGE_FONT);
    std::vector<FontGlyph> glyphs;
    for (int32_t c = kFirst; c <= kLast; ++c) {
        const GlyphRect& r = kGlyphRects[c - kFirst];
        glyphs.push_back({uint16_t(c), r.x, r.y, r.width, r.height, r.width, 0, 0});
    }
    return std::make_unique<CFontVn>(glyphs, kFirst, kLast, slot);
}
