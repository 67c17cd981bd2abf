/*
 * Reads rectangles of the screen through GR_ReadBackbuffer and passes them on as a bitmap, as one
 * pixel in script order or as a PNG file. Both PNG saves go through one helper that reads,
 * reorders the bytes, optionally forces alpha and writes. Because the reader clips the size it is
 * given, code after a read must use the sizes that came back.
 */
#include "render/GR_ScreenRead.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "render/GR_Bitmap.h"
#include "render/GR_Device.h"
#include "render/GR_Image.h"
#include "render/GR_ReadBack.h"
#include "render/GR_Services.h"
#include "render/GR_View.h"

namespace {

size_t PixelCount(int32_t width, int32_t height) {
    // Sides are tested before the widening to size_t, where a negative value would turn into a
    // huge count.
    return width > 0 && height > 0 ? size_t(width) * size_t(height) : 0;
}

// The back buffer's rectangle as PNG bytes (red, green, blue, alpha) in the save area.
bool SaveBackbuffer(const char* name, int32_t x, int32_t y, int32_t width, int32_t height, bool opaque) {
    // Width and height are this function's own copies; the read cuts them to what it returned, and
    // the steps below rely on that.
    std::vector<uint32_t> pixels = GR_ReadBackbuffer(g_GRDevice.width, g_GRDevice.height, x, y, width, height);
    if (pixels.empty()) return false;
    auto* bytes = reinterpret_cast<uint8_t*>(pixels.data());
    // A 0xAARRGGBB word lies in little-endian memory as blue, green, red, alpha, while the PNG
    // wants red first.
    Graphics_SwapRedBlue(bytes, width, height);
    if (opaque) Graphics_SetOpaque(bytes, width, height);
    return write_png_file(name, bytes, width, height);
}

void ClipSide(int32_t& start, int32_t& length, int32_t limit) {
    // With a limit of 640, start -10 and length 50 become 0 and 40, while start 620 and length 50
    // keep 20. A start beyond the limit leaves a negative length, which the caller has to test
    // for.
    if (start < 0) {
        length += start;
        start = 0;
    }
    length = std::min(length, limit - start);
}

}  // namespace

uint32_t Graphics_PixelToScript(uint32_t pixel) {
    // Green and alpha stay put while red and blue trade places: 0xFF112233 becomes 0xFF332211.
    return (pixel & 0xFF00FF00u) | (pixel >> 16 & 0xFFu) | (pixel & 0xFFu) << 16;
}

void Graphics_ClipRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height, int32_t widthLimit,
                       int32_t heightLimit) {
    ClipSide(x, width, widthLimit);
    ClipSide(y, height, heightLimit);
}

void Graphics_SwapRedBlue(uint8_t* pixels, int32_t width, int32_t height) {
    if (!pixels) return;
    for (size_t i = 0, n = PixelCount(width, height); i < n; ++i) std::swap(pixels[i * 4], pixels[i * 4 + 2]);
}

void Graphics_SetOpaque(uint8_t* pixels, int32_t width, int32_t height) {
    if (!pixels) return;
    for (size_t i = 0, n = PixelCount(width, height); i < n; ++i) pixels[i * 4 + 3] = 255;
}

std::unique_ptr<TBitmap> GR_ReadScreenToBitmap(int32_t x, int32_t y, int32_t width, int32_t height) {
    x = std::max(x, 0);
    y = std::max(y, 0);
    const GR_IntRect& view = g_GRView.viewRect;
    // In a view 640 wide, x 600 and width 100 leave 40.
    width = std::min(width, view.right - view.left - x);
    height = std::min(height, view.bottom - view.top - y);
    // The product is taken in 64 bits so that large sides cannot overflow before the comparison.
    if (width < 1 || height < 1 || int64_t(width) * height > GR_IMAGE_MAX_PIXELS) return nullptr;
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetWidth(width);
    bitmap->SetHeight(height);
    uint8_t* row = nullptr;
    int32_t stride = 0;
    uint8_t* base = bitmap->Lock(0, row, stride);
    // Separate copies, because the read may clip further than the view did; the bitmap keeps its
    // size and the pixels not covered stay as they were.
    int32_t readWidth = width, readHeight = height;
    const std::vector<uint32_t> pixels =
        GR_ReadBackbuffer(g_GRDevice.width, g_GRDevice.height, x, y, readWidth, readHeight);
    if (base && !pixels.empty())
        for (int32_t r = 0; r < readHeight; ++r)
            std::memcpy(base + size_t(r) * size_t(stride), &pixels[size_t(r) * size_t(readWidth)],
                        size_t(readWidth) * 4);
    bitmap->Unlock();
    return bitmap;
}

uint32_t GR_ReadScreenPixel(int32_t x, int32_t y) {
    int32_t width = 0, height = 0;
    GR_GetBackbufferSize(width, height);
    int32_t one = 1, oneHigh = 1;
    const std::vector<uint32_t> pixel = GR_ReadBackbuffer(width, height, x, y, one, oneHigh);
    return pixel.empty() ? 0 : Graphics_PixelToScript(pixel[0]);
}

bool GR_Screen_SavePart(const char* name, int32_t x, int32_t y, int32_t width, int32_t height) {
    // Clipping comes before the read because GR_ReadBackbuffer moves a negative position to 0
    // without shrinking the size.
    Graphics_ClipRect(x, y, width, height, g_GRDevice.width, g_GRDevice.height);
    if (width <= 0 || height <= 0) return false;
    return SaveBackbuffer(name, x, y, width, height, true);
}

bool GR_Screen_SavePNG(const char* name) {
    return SaveBackbuffer(name, 0, 0, g_GRDevice.width, g_GRDevice.height, false);
}
