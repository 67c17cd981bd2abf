// Sprite fonts: every glyph one frame of a sprite.
#include <algorithm>
#include <cmath>

#include "assets/Asset_Services.h"
#include "assets/Font_Glyphs.h"
#include "assets/Font_Table.h"
#include "core/Math_Trig.h"
#include "core/UTF8_Text.h"

namespace {

constexpr uint16_t kSpace = 32;
// Where the search for the widest glyph starts; spaces take no part in it.
constexpr int16_t kNoShift = -999;

// The horizontal extent of a frame's image: its page entry's trimmed rectangle, or the box of its
// opaque pixels.
void FrameExtent(const CSprite& sprite, int32_t frame, int32_t& left, int32_t& right) {
    const SpriteBox box = sprite.GetFrameBounds(frame);
    left = box.left;
    right = box.right;
}

}  // namespace

// Turns each character of the map into a glyph whose image is the frame of the same number. If the
// sprite does not exist, the font keeps its cleared state: no glyphs, and a sprite index of -1.
CFontVn::CFontVn(int32_t sprite, const char* map, bool proportional, int32_t separation) {
    Clear();
    const CSprite* s = Sprite_Get(sprite);
    if (!s) return;
    m_sprite = sprite;
    std::vector<uint16_t> characters;
    for (const char* cursor = map ? map : ""; *cursor;) characters.push_back(UTF8_DecodeChar(cursor));
    const bool hasSpace = std::find(characters.begin(), characters.end(), kSpace) != characters.end();
    // Characters beyond the last frame have nothing to draw and are dropped.
    if (int64_t(characters.size()) > s->m_numb) characters.resize(size_t(std::max(s->m_numb, 0)));
    if (!hasSpace) characters.push_back(kSpace);

    std::vector<FontGlyph> glyphs;
    int16_t widest = kNoShift;
    for (size_t i = 0; i < characters.size(); ++i) {
        FontGlyph g;
        g.character = characters[i];
        // The frame number is kept in the glyph because sorting breaks the link between place and
        // frame: with the map "BA", A comes first after the sort but still draws frame 1.
        g.width = int16_t(i);
        g.height = int16_t(s->m_height);
        // An added space can lie one past the last frame, so the index is checked before the
        // frame's bounds are read.
        if (int64_t(i) < s->m_numb && proportional) {
            int32_t left = 0, right = 0;
            FrameExtent(*s, int32_t(i), left, right);
            // With an image from 4 to 12 and separation 2 the shift is 10 and the offset -4, which
            // pulls the frame left so that its image starts at the pen.
            g.shift = int16_t(separation + right - left);
            g.offset = int16_t(-left);
        } else {
            g.shift = int16_t(separation + s->m_width);
        }
        if (g.character != kSpace) widest = std::max(widest, g.shift);
        glyphs.push_back(g);
    }
    // A space of its own making is as wide as the widest glyph.
    if (!hasSpace) glyphs.back().shift = widest;
    // The sort comes after the space has its width, because until then the added space is found by
    // being last.
    SetGlyphs(std::move(glyphs));
    m_first = m_glyphs.front().character;
    m_last = m_first + int32_t(m_glyphs.size());
}

void Font_DrawSpriteLine(const CFontVn& font, float x, float y, const uint16_t* text, float xscale, float yscale,
                         float angle, int32_t colour, const FontGradient* gradient, float alpha) {
    CSprite* sprite = Sprite_Get(font.GetSprite());
    if (!sprite) return;
    const float r = angle * kMathDegToRadFactor;
    const float c = std::cos(r), s = std::sin(r);
    float t = 0;
    for (const uint16_t* p = text; *p; ++p) {
        const FontGlyph* g = font.FindGlyph(*p);
        if (!g) continue;
        const float gx = x + c * xscale * float(g->offset), gy = y - s * xscale * float(g->offset);
        // A space moves the pen but draws nothing, as its frame number may name no frame.
        if (g->character != kSpace && gradient) {
            uint32_t colours[4];
            gradient->Corners(t, float(g->shift), colours);
            sprite->DrawGeneral(g->width, 0, 0, float(sprite->m_width), float(sprite->m_height), gx, gy, xscale,
                                yscale, angle, colours[0], colours[1], colours[2], colours[3], alpha);
        } else if (g->character != kSpace) {
            sprite->DrawExt(g->width, gx, gy, xscale, yscale, angle, uint32_t(colour), alpha);
        }
        x += c * xscale * float(g->shift);
        y -= s * xscale * float(g->shift);
        // Kept unscaled, since the gradient's width is a sum of unscaled shifts.
        t += float(g->shift);
    }
}
