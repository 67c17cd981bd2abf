#include "render/GR_Text.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/Math_Trig.h"
#include "core/Text_Support.h"
#include "core/UTF8_Text.h"
#include "render/GR_Services.h"

namespace {

constexpr uint16_t kCarriageReturn = 13;
constexpr uint16_t kLineFeed = 10;
constexpr uint16_t kSpace = 32;

enum Align : int32_t { kStart = 0, kCentre = 1, kEnd = 2 };

struct TextState {
    int32_t font = -1;
    int32_t halign = kStart;
    int32_t valign = kStart;
    GR_TextFontSource source;
    void (*marker)(bool open) = nullptr;
};
TextState g_text;

// Each text draw is one timing marker of the debug overlay, which lives above this layer.
struct TextMarker {
    TextMarker() {
        if (g_text.marker) g_text.marker(true);
    }
    ~TextMarker() {
        if (g_text.marker) g_text.marker(false);
    }
};

int32_t ValidAlign(int32_t align) { return align == kCentre || align == kEnd ? align : kStart; }

// The font of the call under way: the current font when it is valid, else the built-in one.
GR_TextFont* CallFont() {
    if (GR_TextFont* font = g_text.source.get ? g_text.source.get(g_text.font) : nullptr) return font;
    return g_text.source.builtin ? g_text.source.builtin() : nullptr;
}

// ---- splitting ----

// Splits the buffer from `b` on while there is no width limit: CR, LF and the pairs CR LF and
// LF CR each end one line; the second character of a pair starts the next line's text.
void SplitUnlimited(TextLineList& list, uint32_t n) {
    std::vector<uint16_t>& text = list.buffer;
    uint32_t b = 0, i = 0;
    uint16_t last = text[0];
    while (b < n) {
        uint32_t j = i;
        while (j < n && text[j] != kCarriageReturn && text[j] != kLineFeed) ++j;
        const uint16_t stop = text[j];
        const bool pairEnd =
            (stop == kLineFeed && last == kCarriageReturn) || (stop == kCarriageReturn && last == kLineFeed);
        if (j == i && pairEnd) {
            i = j + 1;
            continue;
        }
        list.lines.push_back(b);
        text[j] = 0;
        last = stop;
        b = i = j + 1;
    }
}

// Splits within `width`: only carriage returns break here, words move to the next line whole,
// and a word wider than the line is cut where it stops fitting.
void SplitToWidth(TextLineList& list, uint32_t n, int32_t width, GR_TextFont& font) {
    std::vector<uint16_t>& text = list.buffer;
    uint32_t b = 0;
    while (b < n) {
        uint32_t i = b;
        while (i < n && text[i] == kSpace) ++i;
        const uint32_t s = i;
        int64_t sum = 0;
        while (i < n && sum < width && text[i] != kCarriageReturn) sum += font.GlyphShift(text[i++]);
        if (sum > width) --i;
        if (i < n && text[i] == kCarriageReturn) {
            list.lines.push_back(b);
            text[i] = 0;
            b = i + 1;
            continue;
        }
        // Not even the first character fits: the rest of the text is dropped.
        if (i == s && s < n) return;
        if (i < n && text[i] != kSpace) {
            uint32_t k = i;
            do --k;
            while (k > b && text[k] != kSpace);
            if (k > b) {
                i = k;
            } else {
                // A word longer than the line: a space goes in where it stops fitting.
                text.insert(text.begin() + i, kSpace);
                ++n;
            }
        }
        while (i > b && text[i - 1] == kSpace) --i;
        if (i > b) {
            list.lines.push_back(b);
            text[i] = 0;
        }
        b = i + 1;
    }
}

// Splits for drawing; the separation defaults to the line height. Null without a font.
GR_TextFont* PrepareDraw(const char* text, int32_t width, int32_t& separation, TextLineList& list) {
    GR_TextFont* font = CallFont();
    if (!font) return nullptr;
    GR_Text_SplitLines(text, width, list);
    if (separation < 0) separation = font->GetHeight();
    return font;
}

// The horizontal offset of a line of `width` pixels in the current alignment.
int32_t AlignedOffset(int32_t width) {
    if (g_text.halign == kCentre) return -(width / 2);
    return g_text.halign == kEnd ? -width : 0;
}

// Upright text: lines one separation apart, moved up by the vertical alignment.
template <typename Draw>
void DrawUpright(float x, float y, const char* text, int32_t separation, int32_t width, Draw draw) {
    const TextMarker marker;
    TextLineList list;
    GR_TextFont* font = PrepareDraw(text, width, separation, list);
    if (!font) return;
    if (g_text.valign == kCentre) y -= float(separation * list.Count() / 2);
    if (g_text.valign == kEnd) y -= float(separation * list.Count());
    for (int32_t i = 0; i < list.Count(); ++i) {
        const uint16_t* line = list.Line(i);
        if (*line) draw(*font, x + float(AlignedOffset(font->TextWidth(line))), y, line);
        y += float(separation);
    }
}

// Turned and scaled text: the lines step along the turned vertical, each line starts at its
// aligned offset along the turned horizontal.
template <typename Draw>
void DrawTurned(float x, float y, const char* text, int32_t separation, int32_t width, float xscale, float yscale,
                float angle, Draw draw) {
    const TextMarker marker;
    TextLineList list;
    GR_TextFont* font = PrepareDraw(text, width, separation, list);
    if (!font) return;
    const float r = Math_DegToRadStepwise(angle);
    const float s = std::sin(r), c = std::cos(r);
    const float dx = s * yscale * float(separation), dy = c * yscale * float(separation);
    const float count = float(list.Count());
    if (g_text.valign == kCentre) {
        x -= count * dx * 0.5f;
        y -= count * dy * 0.5f;
    } else if (g_text.valign == kEnd) {
        x -= count * dx;
        y -= count * dy;
    }
    const auto place = [xscale](int32_t lineWidth) {
        if (g_text.halign == kCentre) return -(float(lineWidth) * xscale * 0.5f);
        return g_text.halign == kEnd ? -(float(lineWidth) * xscale) : 0.0f;
    };
    for (int32_t i = 0; i < list.Count(); ++i) {
        const uint16_t* line = list.Line(i);
        if (*line) {
            const float h = place(font->TextWidth(line));
            draw(*font, x + h * c, y - h * s, line);
        }
        x += dx;
        y += dy;
    }
}

}  // namespace

void TextLineList::Clear() {
    buffer.clear();
    lines.clear();
}

void GR_Text_SetFontSource(const GR_TextFontSource& source) { g_text.source = source; }
void GR_Text_SetMarkerHook(void (*marker)(bool open)) { g_text.marker = marker; }

int32_t GR_Text_GetFont() { return g_text.font; }

void GR_Text_SetFont(int32_t index) {
    if (g_text.source.get && g_text.source.get(index)) {
        g_text.font = index;
        return;
    }
    if (g_text.source.builtin) g_text.source.builtin();
    g_text.font = -1;
}

int32_t GR_Text_GetHAlign() { return g_text.halign; }
int32_t GR_Text_GetVAlign() { return g_text.valign; }
void GR_Text_SetHAlign(int32_t align) { g_text.halign = ValidAlign(align); }
void GR_Text_SetVAlign(int32_t align) { g_text.valign = ValidAlign(align); }

void GR_Text_ResetState() {
    g_text.font = -1;
    g_text.halign = g_text.valign = kStart;
    GR_Draw_SetColour(0);
    GR_Draw_SetAlpha(1.0f);
}

void GR_Text_Reset() { GR_Text_ResetState(); }

void GR_Text_Shutdown() {
    if (g_text.source.destroyBuiltin) g_text.source.destroyBuiltin();
    GR_Text_ResetState();
}

void GR_Text_SplitLines(const char* text, int32_t width, TextLineList& list) {
    list.Clear();
    if (!text) return;
    if (width < 0) width = GR_TEXT_NO_WIDTH;
    std::string converted(text);
    const auto n = uint32_t(Text_HashToNewline(converted.data()));
    list.buffer.reserve(n + 1);
    const char* cursor = converted.c_str();
    for (uint32_t i = 0; i < n; ++i) list.buffer.push_back(UTF8_DecodeChar(cursor));
    list.buffer.push_back(0);
    if (n == 0) return;
    if (width == GR_TEXT_NO_WIDTH) {
        SplitUnlimited(list, n);
    } else if (GR_TextFont* font = CallFont()) {
        SplitToWidth(list, n, width, *font);
    }
}

int32_t GR_Text_Width(const char* text, int32_t, int32_t width) {
    GR_TextFont* font = CallFont();
    if (!font) return 0;
    TextLineList list;
    GR_Text_SplitLines(text, width, list);
    int32_t widest = 0;
    for (int32_t i = 0; i < list.Count(); ++i) widest = std::max(widest, font->TextWidth(list.Line(i)));
    return widest;
}

int32_t GR_Text_Height(const char* text, int32_t separation, int32_t width) {
    GR_TextFont* font = CallFont();
    if (!font) return 0;
    TextLineList list;
    GR_Text_SplitLines(text, width, list);
    if (list.Count() == 0) return 0;
    if (separation < 0) separation = font->GetHeight();
    return font->GetHeight() + separation * (list.Count() - 1);
}

void GR_Text_Draw(float x, float y, const char* text, int32_t separation, int32_t width) {
    const int32_t colour = int32_t(GR_Draw_GetColour() & 0xFFFFFF);
    const float alpha = GR_Draw_GetAlpha();
    DrawUpright(x, y, text, separation, width, [&](GR_TextFont& font, float lx, float ly, const uint16_t* line) {
        font.DrawText(lx, ly, line, colour, alpha);
    });
}

void GR_Text_DrawColour(float x, float y, const char* text, int32_t separation, int32_t width, int32_t c1, int32_t c2,
                        int32_t c3, int32_t c4, float alpha) {
    DrawUpright(x, y, text, separation, width, [&](GR_TextFont& font, float lx, float ly, const uint16_t* line) {
        font.DrawTextColour(lx, ly, line, c1, c2, c3, c4, alpha);
    });
}

void GR_Text_DrawTransformed(float x, float y, const char* text, int32_t separation, int32_t width, float xscale,
                             float yscale, float angle) {
    const int32_t colour = int32_t(GR_Draw_GetColour() & 0xFFFFFF);
    const float alpha = GR_Draw_GetAlpha();
    DrawTurned(x, y, text, separation, width, xscale, yscale, angle,
               [&](GR_TextFont& font, float lx, float ly, const uint16_t* line) {
                   font.DrawTextTransformed(lx, ly, line, xscale, yscale, angle, colour, alpha);
               });
}

void GR_Text_DrawTransformedColour(float x, float y, const char* text, int32_t separation, int32_t width,
                                   float xscale, float yscale, float angle, int32_t c1, int32_t c2, int32_t c3,
                                   int32_t c4, float alpha) {
    DrawTurned(x, y, text, separation, width, xscale, yscale, angle,
               [&](GR_TextFont& font, float lx, float ly, const uint16_t* line) {
                   font.DrawTextTransformedColour(lx, ly, line, xscale, yscale, angle, c1, c2, c3, c4, alpha);
               });
}

int32_t Text_WideLength(const uint16_t* text) {
    int32_t n = 0;
    while (text && text[n]) ++n;
    return n;
}
