/*
 * Carries surface pixels between device textures and main memory, for PNG files, single pixel
 * reads, surface-to-surface copies and the buffer code. Each of these first turns a surface id
 * into its entry and texture through one helper and gives up when there is no texture. The buffer
 * code reaches its three functions only through the pointers handed over by the install call,
 * which therefore has to run before buffers can use surfaces.
 */
#include "render/GR_SurfacePixels.h"

#include <cstring>
#include <vector>

#include "data/Buffer_Graphics.h"
#include "render/GR_Image.h"
#include "render/GR_ReadBack.h"
#include "render/GR_ScreenRead.h"
#include "render/GR_Surface.h"
#include "render/GR_Texture.h"

namespace {

// The surface's texture; null for an absent surface or one without a texture.
DeviceTexture* TextureOf(int32_t id, const SurfaceEntry*& entry) {
    entry = GR_Surface_Get(id);
    return entry ? GR_Texture_GetDevice(entry->slot) : nullptr;
}

// ---- the buffer layer's services ----

bool SurfaceSize(int32_t id, int32_t& width, int32_t& height) {
    // On false the caller's width and height are left as they were, so they must not be used then.
    const SurfaceEntry* entry = nullptr;
    if (!TextureOf(id, entry)) return false;
    width = entry->width;
    height = entry->height;
    return true;
}

// The block must have room for four bytes per pixel of the whole surface: 64 by 32 needs 8192.
// Nothing is written to it when the read fails.
bool ReadSurface(int32_t id, uint8_t* bytes) {
    const SurfaceEntry* entry = nullptr;
    DeviceTexture* texture = TextureOf(id, entry);
    if (!texture) return false;
    const std::vector<uint32_t> pixels = GR_ReadSurface(texture, 0, 0, entry->width, entry->height);
    if (pixels.empty()) return false;
    std::memcpy(bytes, pixels.data(), pixels.size() * 4);
    return true;
}

void WriteSurface(int32_t id, const uint8_t* bytes) {
    const SurfaceEntry* entry = nullptr;
    DeviceTexture* texture = TextureOf(id, entry);
    if (!texture || entry->width <= 0 || entry->height <= 0) return;
    // The buffer's bytes need not be aligned for words.
    std::vector<uint32_t> pixels(size_t(entry->width) * size_t(entry->height));
    std::memcpy(pixels.data(), bytes, pixels.size() * 4);
    GR_WriteSurface(pixels.data(), texture, 0, 0, entry->width, entry->height);
}

}  // namespace

bool GR_Surface_SavePNG(int32_t id, const char* name, int32_t x, int32_t y, int32_t width, int32_t height) {
    const SurfaceEntry* entry = nullptr;
    DeviceTexture* texture = TextureOf(id, entry);
    if (!texture) return false;
    // The rectangle is cut to the surface before the read, and one wholly outside leaves no width
    // or height and ends in false.
    Graphics_ClipRect(x, y, width, height, entry->width, entry->height);
    if (width <= 0 || height <= 0) return false;
    std::vector<uint32_t> pixels = GR_ReadSurface(texture, x, y, width, height);
    if (pixels.empty()) return false;
    auto* bytes = reinterpret_cast<uint8_t*>(pixels.data());
    // The swap works in place on the pixels read into memory, so the surface keeps its colours.
    Graphics_SwapRedBlue(bytes, width, height);
    return write_png_file(name, bytes, width, height);
}

uint32_t GR_Surface_GetPixel(int32_t id, int32_t x, int32_t y) {
    const SurfaceEntry* entry = nullptr;
    DeviceTexture* texture = TextureOf(id, entry);
    if (!texture || x < 0 || y < 0 || x >= entry->width || y >= entry->height) return 0;
    const std::vector<uint32_t> pixel = GR_ReadSurface(texture, x, y, 1, 1);
    return pixel.empty() ? 0 : Graphics_PixelToScript(pixel[0]);
}

void GR_Surface_CopyPart(int32_t destination, int32_t x, int32_t y, int32_t source, int32_t sourceX,
                         int32_t sourceY, int32_t width, int32_t height) {
    const SurfaceEntry* to = nullptr;
    const SurfaceEntry* from = nullptr;
    DeviceTexture* target = TextureOf(destination, to);
    DeviceTexture* texture = TextureOf(source, from);
    // Both textures must exist or nothing is copied; the coordinates go on as given, without
    // clipping here.
    if (target && texture) GR_Surface_Copy(target, x, y, texture, sourceX, sourceY, width, height);
}

void GR_Surface_InstallBufferServices() {
    BufferGraphicsServices services;
    services.surfaceSize = SurfaceSize;
    services.readSurface = ReadSurface;
    services.writeSurface = WriteSurface;
    Buffer_SetSurfaceServices(services);
}
