// What the on-screen debug overlay draws with: filled rectangles into the vertex batch and text in
// the runner's built-in font, outlined so that it reads on any picture. Positions are pixels of the
// window from its top left; colours are 0xAARRGGBB. Main thread only, inside a scene.
#pragma once
#include <cstdint>

inline constexpr float DEBUG_OVERLAY_LINE_HEIGHT = 14.0f;
// A character limit that limits nothing.
inline constexpr int32_t DEBUG_OVERLAY_NO_LIMIT = 0x7FFFFFFF;

// Sets a projection of the window's pixels, with depth test, culling, lighting and fog off and
// blending on, keeping the matrices, viewport and those render states in force;
// DebugOverlay_EndDraw puts them back as the game left them.
void DebugOverlay_BeginDraw();
void DebugOverlay_EndDraw();

void DebugOverlay_DrawRect(float x, float y, float width, float height, uint32_t colour);
// The formatted text drawn four times one pixel off diagonally in the outline colour, then once in
// the text colour; at most 1023 bytes of it, from whole pixels. A tab continues at the next
// multiple of 64 pixels.
void DebugOverlay_PrintfOutlined(float x, float y, uint32_t outline, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
// The width in pixels of the first `maxCharacters` characters of the text.
int32_t DebugOverlay_TextWidth(const char* text, int32_t maxCharacters);
