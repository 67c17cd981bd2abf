// The built-in font: a small page of glyphs compiled into the program, used while a game has set
// no valid font. Page and table are made by content/tools/builtin_font.py.
#include "assets/Font_Table.h"

#include <array>

#include "render/GR_Texture.h"

#ifndef QX_BUILTIN_FONT_PNG
#error "QX_BUILTIN_FONT_PNG names the built-in font's page"
#endif

// The assembler takes the page in whole; its two labels bound it.
asm(".section .rodata\n"
    ".globl qx_builtin_font_begin\n"
    "qx_builtin_font_begin:\n"
    ".incbin \"" QX_BUILTIN_FONT_PNG "\"\n"
    ".globl qx_builtin_font_end\n"
    "qx_builtin_font_end:\n"
    ".previous\n");

extern "C" const uint8_t qx_builtin_font_begin[];
extern "C" const uint8_t qx_builtin_font_end[];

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
    const auto size = uint32_t(qx_builtin_font_end - qx_builtin_font_begin);
    const int32_t slot = GR_Texture_CreateFromPNG(qx_builtin_font_begin, size, false);
    std::vector<FontGlyph> glyphs;
    for (int32_t c = kFirst; c <= kLast; ++c) {
        const GlyphRect& r = kGlyphRects[c - kFirst];
        glyphs.push_back({uint16_t(c), r.x, r.y, r.width, r.height, r.width, 0, 0});
    }
    return std::make_unique<CFontVn>(glyphs, kFirst, kLast, slot);
}
