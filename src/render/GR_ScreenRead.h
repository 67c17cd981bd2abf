// The screen as scripts and the snapshot action see it: rectangles and single pixels of the back
// buffer (or of the surface being drawn into), and PNG files of them in the save area. Pixels of
// PNG files are bytes red, green, blue, alpha; everything else keeps the device's 0xAARRGGBB
// words. Main thread only.
#pragma once
#include <cstdint>
#include <memory>

class TBitmap;

// Swaps bytes 0 and 2 of every 4-byte pixel (blue-green-red-alpha to red-green-blue-alpha and back).
void Graphics_SwapRedBlue(uint8_t* pixels, int32_t width, int32_t height);
// Byte 3 (alpha) of every pixel to 255.
void Graphics_SetOpaque(uint8_t* pixels, int32_t width, int32_t height);

// A device pixel 0xAARRGGBB in the order scripts read pixels: 0xAABBGGRR.
uint32_t Graphics_PixelToScript(uint32_t pixel);
// A rectangle cut to (0, 0, width limit, height limit): a negative x or y shrinks the size by as
// much and becomes 0; a rectangle reaching past the right or bottom edge is cut there.
void Graphics_ClipRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height, int32_t widthLimit,
                       int32_t heightLimit);

// A rectangle of the screen as a 32-bit bitmap (bytes blue, green, red, alpha), clipped to the
// view rectangle's size: negative x or y count as 0, and the size is cut at the view's right and
// bottom edges. Null when nothing is left; a failed read keeps the bitmap's zeroed pixels.
std::unique_ptr<TBitmap> GR_ReadScreenToBitmap(int32_t x, int32_t y, int32_t width, int32_t height);
// One pixel of the back buffer at the size in use as 0xAABBGGRR; 0 when it cannot be read.
uint32_t GR_ReadScreenPixel(int32_t x, int32_t y);

// The rectangle clipped to the back buffer (a negative x or y shrinks the size by as much), read,
// made opaque and written as a PNG under a script-level name in the save area. False, writing
// nothing, when no pixel is left or none could be read.
bool GR_Screen_SavePart(const char* name, int32_t x, int32_t y, int32_t width, int32_t height);
