/*
 * Moves pixels between memory and the back buffer, render targets or ordinary textures, and copies
 * one texture onto another. Reads and writes flush the batch first, so that waiting draws keep
 * their place in the order. Render targets and the back buffer are reached by a stretch through a
 * temporary lockable target; ordinary textures are read and changed in their system copy, and a
 * changed region is then passed on to the device. A failed read answers an empty vector, while
 * writes and copies that cannot be done leave silently.
 */
#include "render/GR_ReadBack.h"

#include <algorithm>
#include <cstring>

#include "render/GR_Device.h"
#include "render/GR_Image.h"
#include "render/GR_Services.h"
#include "render/GR_Texture.h"

namespace {

// Negative results are failures; zero and positive ones count as success.
bool Failed(GfxResult result) { return result < 0; }

// Adding 7 and clearing the low three bits: 13 becomes 16, and 16 stays 16.
int32_t RoundUpTo8(int32_t value) { return (value + 7) & ~7; }

// The device, when there is one that can say what it shows.
IGfxDevice* ReadyDevice() {
    // The mode itself is not used; the query only serves to find out whether the device answers.
    IGfxDevice* device = GR_Device();
    GfxDisplayMode mode;
    return device && !Failed(device->GetDisplayMode(mode)) ? device : nullptr;
}

// Copies `rect` of a surface through a lockable target into `out`, rows `stride` words apart.
bool ReadThroughTarget(IGfxDevice* device, GfxSurface* source, const GfxRect& rect, uint32_t* out, int32_t stride) {
    // `out` must hold h rows of `stride` words, and `rect` must lie inside the source. The caller
    // keeps its own reference to `source`.
    const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
    GfxSurface* copy = nullptr;
    // The target may be larger than the rectangle because of the rounding; only its top-left w x h
    // part is filled and read.
    if (Failed(device->CreateRenderTarget(RoundUpTo8(w), RoundUpTo8(h), GFX_FMT_A8R8G8B8, 0, true, &copy)))
        return false;
    const GfxRect to{0, 0, w, h};
    GfxLockedRect locked;
    // Both rectangles have the same size, so nothing is scaled. The lock is tried only after the
    // copy succeeded.
    bool read = !Failed(device->StretchRect(source, &rect, copy, &to, GFX_TEXF_LINEAR)) &&
                !Failed(copy->LockRect(locked, &to, GFX_LOCK_READONLY));
    if (read) {
        const auto* bits = static_cast<const uint8_t*>(locked.bits);
        // Row by row, because the pitch is in bytes and may exceed w x 4, while `stride` counts
        // words.
        for (int32_t row = 0; row < h; ++row)
            std::memcpy(out + size_t(row) * size_t(stride), bits + size_t(row) * size_t(locked.pitch), size_t(w) * 4);
        copy->UnlockRect();
    }
    // Reached whether or not the read worked, so the temporary target is not leaked.
    copy->Release();
    return read;
}

// Writes w x h pixels (rows `stride` words apart) onto `rect` of a target through a lockable one.
bool WriteThroughTarget(IGfxDevice* device, const uint32_t* pixels, int32_t stride, GfxSurface* target,
                        const GfxRect& rect) {
    // The staging target has exactly the rectangle's size, which lets the null rectangles below
    // mean all of it.
    const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
    GfxSurface* staging = nullptr;
    if (Failed(device->CreateRenderTarget(w, h, GFX_FMT_A8R8G8B8, 0, true, &staging))) return false;
    GfxLockedRect locked;
    // The old contents can be discarded because each row is written in full.
    bool written = !Failed(staging->LockRect(locked, nullptr, GFX_LOCK_DISCARD));
    if (written) {
        for (int32_t row = 0; row < h; ++row)
            std::memcpy(static_cast<uint8_t*>(locked.bits) + size_t(row) * size_t(locked.pitch),
                        pixels + size_t(row) * size_t(stride), size_t(w) * 4);
        // Must come before the stretch: a surface cannot be copied from while it is locked.
        staging->UnlockRect();
        written = !Failed(device->StretchRect(staging, nullptr, target, &rect, GFX_TEXF_LINEAR));
    }
    staging->Release();
    return written;
}

// The part of (x, y, width, height) inside a texture; empty when none is.
GfxRect ClipToTexture(const DeviceTexture* texture, int32_t x, int32_t y, int32_t width, int32_t height) {
    // Expects x and y of at least 0, which the callers see to. Texture width 64, x 60 and width 10
    // give a right edge of 64; with x 70 it is still 64, left of x, and Empty catches that.
    return {x, y, x + std::min(width, texture->Width() - x), y + std::min(height, texture->Height() - y)};
}

bool Empty(const GfxRect& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }

// The answer is allocated at the size asked, which the script chooses: a size no texture could
// have is refused before anything is allocated for it.
bool Allocatable(int32_t width, int32_t height) {
    const int32_t side = GR_D3D_MaxTextureSize();
    // Widened to 64 bits before multiplying, so the product cannot overflow.
    return width <= side && height <= side && int64_t(width) * height <= GR_IMAGE_MAX_PIXELS;
}

}  // namespace

// `width` and `height` are also results: they come back cut to what lies inside the screen and the
// surface, and are the row length and row count of the pixels.
std::vector<uint32_t> GR_ReadBackbuffer(int32_t screenWidth, int32_t screenHeight, int32_t x, int32_t y,
                                        int32_t& width, int32_t& height) {
    GR_Batch_Flush();
    x = std::max(x, 0);
    y = std::max(y, 0);
    width = std::min(width, screenWidth - x);
    height = std::min(height, screenHeight - y);
    IGfxDevice* device = ReadyDevice();
    if (width <= 0 || height <= 0 || !device) return {};
    GfxSurface* source = nullptr;
    DeviceTexture* target = GR_D3D_GetRenderTargetTexture(0);
    // A render target in use is read in place of the back buffer, which is the fallback.
    if (target && GR_D3D_EnsureTexture(target)) {
        source = target->surface;
        // The back buffer arrives with a reference of its own; this one matches it, so the single
        // Release below fits both cases.
        source->AddRef();
    } else if (Failed(device->GetBackBuffer(&source))) {
        return {};
    }
    GfxSurfaceDesc desc;
    source->GetDesc(desc);
    // Cut a second time, because the surface can be smaller than the screen size passed in.
    width = std::min(width, desc.width - x);
    height = std::min(height, desc.height - y);
    std::vector<uint32_t> pixels;
    if (width > 0 && height > 0) {
        pixels.resize(size_t(width) * size_t(height));
        if (!ReadThroughTarget(device, source, GfxRect{x, y, x + width, y + height}, pixels.data(), width))
            pixels.clear();
    }
    source->Release();
    return pixels;
}

// The result has the size asked for, with zeros where the rectangle leaves the texture; only a
// failure gives an empty vector.
std::vector<uint32_t> GR_ReadSurface(DeviceTexture* texture, int32_t x, int32_t y, int32_t width, int32_t height) {
    GR_Batch_Flush();
    x = std::max(x, 0);
    y = std::max(y, 0);
    IGfxDevice* device = ReadyDevice();
    // The size is checked before the vector is made, and the texture must be ensured before its
    // surface or system copy is used.
    if (width <= 0 || height <= 0 || !Allocatable(width, height) || !texture || !device ||
        !GR_D3D_EnsureTexture(texture))
        return {};
    // The system copy is read as 32-bit words, so other texel sizes are refused; render targets
    // are converted by the stretch.
    if (!texture->renderTarget && texture->texelBytes != 4) return {};
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), 0);
    const GfxRect part = ClipToTexture(texture, x, y, width, height);
    if (Empty(part)) return pixels;
    // The clipped part starts at (x, y), so it fills the answer from its first word; rows stay
    // `width` apart although fewer pixels may be copied.
    if (texture->renderTarget)
        return ReadThroughTarget(device, texture->surface, part, pixels.data(), width) ? pixels : std::vector<uint32_t>{};
    const size_t stride = size_t(texture->Width()) * 4;
    // `row` counts in the texture and `row - y` in the answer. At x 60 in a texture 64 wide, a
    // width of 10 copies 4 pixels and leaves 6 zero.
    for (int32_t row = part.top; row < part.bottom; ++row)
        std::memcpy(&pixels[size_t(row - y) * size_t(width)], &texture->systemCopy[size_t(row) * stride + size_t(x) * 4],
                    size_t(part.right - part.left) * 4);
    return pixels;
}

std::vector<uint32_t> GR_ReadSurfaceForBitmap(DeviceTexture* texture, int32_t x, int32_t y, int32_t width,
                                              int32_t height) {
    return GR_ReadSurface(texture, x, y, width, height);
}

// `pixels` holds rows of `width` words as asked, also when part of them falls outside the texture
// and is skipped.
void GR_WriteSurface(const uint32_t* pixels, DeviceTexture* texture, int32_t x, int32_t y, int32_t width,
                     int32_t height) {
    GR_Batch_Flush();
    x = std::max(x, 0);
    y = std::max(y, 0);
    IGfxDevice* device = ReadyDevice();
    if (!pixels || width < 1 || height < 1 || !texture || !device || !GR_D3D_EnsureTexture(texture)) return;
    const GfxRect part = ClipToTexture(texture, x, y, width, height);
    if (Empty(part)) return;
    if (texture->renderTarget) {
        // The flag is set only once the pixels have arrived.
        if (WriteThroughTarget(device, pixels, width, texture->surface, part)) texture->flags |= GR_TEXFLAG_RENDERED;
        return;
    }
    if (texture->texelBytes != 4) return;
    const size_t stride = size_t(texture->Width()) * 4;
    for (int32_t row = part.top; row < part.bottom; ++row)
        std::memcpy(&texture->systemCopy[size_t(row) * stride + size_t(x) * 4], pixels + size_t(row - y) * size_t(width),
                    size_t(part.right - part.left) * 4);
    // Comes after the system copy is changed, and names only the clipped rectangle.
    GR_D3D_UpdateRegion(texture, part.left, part.top, part.right - part.left, part.bottom - part.top);
}

// The destination must be a render target; the source may be any texture whose surface can be
// stretched from.
void GR_Surface_Copy(DeviceTexture* destination, int32_t x, int32_t y, DeviceTexture* source, int32_t sourceX,
                     int32_t sourceY, int32_t width, int32_t height) {
    IGfxDevice* device = GR_Device();
    if (!device || !destination || !source || !destination->renderTarget || !GR_D3D_EnsureTexture(destination) ||
        !GR_D3D_EnsureTexture(source))
        return;
    // Waiting draws come before the copy, both those into the source and those the copy should
    // cover.
    GR_Batch_Flush();
    // A negative start on either side drops what would fall outside, from both rectangles.
    if (sourceX < 0) width += sourceX, x -= sourceX, sourceX = 0;
    if (sourceY < 0) height += sourceY, y -= sourceY, sourceY = 0;
    // Raising one start only ever raises the other, so neither turns negative again. With sourceX
    // -4, x -10 and width 20 the source step gives width 16 and x -6, and this one width 10,
    // sourceX 6 and x 0.
    if (x < 0) width += x, sourceX -= x, x = 0;
    if (y < 0) height += y, sourceY -= y, y = 0;
    // Cut to what both textures have left, so neither rectangle leaves its surface and both stay
    // the same size.
    width = std::min({width, destination->Width() - x, source->Width() - sourceX});
    height = std::min({height, destination->Height() - y, source->Height() - sourceY});
    if (width <= 0 || height <= 0) return;
    const GfxRect from{sourceX, sourceY, sourceX + width, sourceY + height};
    const GfxRect to{x, y, x + width, y + height};
    if (!Failed(device->StretchRect(source->surface, &from, destination->surface, &to, GFX_TEXF_LINEAR)))
        destination->flags |= GR_TEXFLAG_RENDERED;
}
