// Text measuring and drawing with the current font: the text state (font, alignment in both
// axes), splitting a text into lines at line breaks and, when a width is given, at word
// boundaries, and aligning the lines. Each line is handed to the font, which draws its glyphs.
//
// The fonts live above this layer (assets), so text drawing reaches them through GR_TextFont
// and the source the fonts install with GR_Text_SetFontSource. Without a source every text
// measures 0 and draws nothing. Each draw opens and closes the debug overlay's "Text" timing
// marker through the hook the overlay installs (it lives above this layer). Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// What text drawing asks of a font: the advance of one character, the line height, the width of
// one line and the four ways of drawing one line. Lines are 0-terminated 16-bit texts; colours
// 0xBBGGRR; angles in degrees.
class GR_TextFont {
public:
    virtual int32_t GlyphShift(uint16_t character) = 0;
    virtual int32_t GetHeight() const = 0;
    virtual int32_t TextWidth(const uint16_t* text) = 0;
    virtual void DrawText(float x, float y, const uint16_t* text, int32_t colour, float alpha) = 0;
    virtual void DrawTextTransformed(float x, float y, const uint16_t* text, float xscale, float yscale, float angle,
                                     int32_t colour, float alpha) = 0;
    // Corner colours of the whole line: top-left, top-right, bottom-right, bottom-left.
    virtual void DrawTextColour(float x, float y, const uint16_t* text, int32_t c1, int32_t c2, int32_t c3, int32_t c4,
                                float alpha) = 0;
    virtual void DrawTextTransformedColour(float x, float y, const uint16_t* text, float xscale, float yscale,
                                           float angle, int32_t c1, int32_t c2, int32_t c3, int32_t c4,
                                           float alpha) = 0;

protected:
    ~GR_TextFont() = default;
};

struct GR_TextFontSource {
    GR_TextFont* (*get)(int32_t index) = nullptr;  // the font of a valid index, else null
    GR_TextFont* (*builtin)() = nullptr;           // the built-in font, made on first need
    void (*destroyBuiltin)() = nullptr;
};
void GR_Text_SetFontSource(const GR_TextFontSource& source);
// Called with true before a text is drawn and with false after; null for none.
void GR_Text_SetMarkerHook(void (*marker)(bool open));

// The lines of one text: a buffer of 16-bit characters that the lines index into, each line
// ending at a 0 written into the buffer.
struct TextLineList {
    std::vector<uint16_t> buffer;
    std::vector<uint32_t> lines;  // where each line starts in the buffer

    int32_t Count() const { return int32_t(lines.size()); }
    const uint16_t* Line(int32_t i) const { return buffer.data() + lines[size_t(i)]; }
    void Clear();
};

// A negative width or 10,000,000 means no width limit.
inline constexpr int32_t GR_TEXT_NO_WIDTH = 10000000;

// The font index the text state holds; -1 the built-in font.
int32_t GR_Text_GetFont();
// A font that is not valid selects the built-in font (-1), which is made if need be.
void GR_Text_SetFont(int32_t index);
int32_t GR_Text_GetHAlign();
int32_t GR_Text_GetVAlign();
// 0, 1 and 2 are kept; any other value stores 0.
void GR_Text_SetHAlign(int32_t align);  // 0 left, 1 centre, 2 right
void GR_Text_SetVAlign(int32_t align);  // 0 top, 1 middle, 2 bottom
// Font -1, both alignments 0, the draw colour black with alpha 1 (the end of a game).
void GR_Text_ResetState();
// The runner's name for GR_Text_ResetState.
void GR_Text_Reset();
// Destroys the built-in font and resets the state (shut-down).
void GR_Text_Shutdown();

// Splits a UTF-8 text with the call font's advances. "#" is a carriage return and "\#" a plain
// "#"; the text itself is not changed. A null text gives no lines.
void GR_Text_SplitLines(const char* text, int32_t width, TextLineList& list);
// The widest line (the separation is not used); 0 without lines.
int32_t GR_Text_Width(const char* text, int32_t separation, int32_t width);
// The line height + separation x (lines - 1); a negative separation is the font's line height.
int32_t GR_Text_Height(const char* text, int32_t separation, int32_t width);

// -1 for separation and width means none is given. Angles in degrees, colours 0xBBGGRR.
void GR_Text_Draw(float x, float y, const char* text, int32_t separation, int32_t width);
void GR_Text_DrawTransformed(float x, float y, const char* text, int32_t separation, int32_t width, float xscale,
                             float yscale, float angle);
void GR_Text_DrawColour(float x, float y, const char* text, int32_t separation, int32_t width, int32_t c1, int32_t c2,
                        int32_t c3, int32_t c4, float alpha);
void GR_Text_DrawTransformedColour(float x, float y, const char* text, int32_t separation, int32_t width,
                                   float xscale, float yscale, float angle, int32_t c1, int32_t c2, int32_t c3,
                                   int32_t c4, float alpha);

// The number of 16-bit units before the terminating 0.
int32_t Text_WideLength(const uint16_t* text);
