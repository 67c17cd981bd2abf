// Textures at two levels: the texture table, whose slot numbers scripts and resources hold, and
// the device textures behind the slots. Every ordinary device texture keeps a system-memory copy
// of its texels (the truth for re-uploads, partial updates, read-back and creation on demand)
// beside the device's texture; render targets keep their pixels on the device only.
//
// The device offers no compressed or pool-bound textures here: the pool a texture would live in
// is only recorded in its flags, every ordinary texture is made lockable, and kinds the device
// refuses (the compressed ones) give no texture. "-compresstextures" therefore changes nothing.
// Texture pages and images are decoded by our own decoders (GR_Image.h) at their own size.
//
// With CreateTexturesOnDemand a device texture is only a record (size, kind, its pixels or the
// compressed image they come from) until it is first bound, targeted or prefetched; a flush
// releases its device objects again and the next use rebuilds them. Main thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "os/OS_Gfx.h"

class CBitmap32;

// Device texture kinds; any other value is given to the device as a format code.
inline constexpr int32_t GR_TEXKIND_DEFAULT = 0;  // 1..5 the compressed DXT1..DXT5
inline constexpr int32_t GR_TEXKIND_A8R8G8B8 = 6, GR_TEXKIND_D32 = 7, GR_TEXKIND_D24S8 = 8, GR_TEXKIND_R16F = 9,
                         GR_TEXKIND_R32F = 10, GR_TEXKIND_A4R4G4B4 = 11;
// DeviceTexture::flags.
inline constexpr uint32_t GR_TEXFLAG_RENDERED = 0x1;  // the target surface is newer than the texture
inline constexpr uint32_t GR_TEXFLAG_DEFAULT_POOL = 0x10000, GR_TEXFLAG_MANAGED_POOL = 0x20000;
// GR_D3D_CreateTexture's options.
inline constexpr uint32_t GR_TEXOPT_RENDERTARGET = 0x2;
inline constexpr int32_t GR_RENDER_TARGETS = 4;
inline constexpr int32_t GR_RENDER_TARGET_LEVELS = 8;

struct DeviceTexture {
    int32_t kind = GR_TEXKIND_A8R8G8B8;
    // Bits 0..12 width - 1, 13..25 height - 1, 26..31 mip levels - 1.
    uint32_t packedSize = 0;
    uint32_t flags = 0;
    bool renderTarget = false;
    GfxTexture* texture = nullptr;
    GfxSurface* surface = nullptr;  // level 0, or a render target's own target surface
    GfxSurface* depth = nullptr;    // render targets
    int32_t texelBytes = 4;         // of the kind's format
    std::vector<uint8_t> systemCopy;  // rows of width texels
    std::vector<uint8_t> source;      // a compressed image it is made from on demand
    DeviceTexture* next = nullptr;    // every device texture is on one list

    int32_t Width() const { return int32_t(packedSize & 0x1FFF) + 1; }
    int32_t Height() const { return int32_t(packedSize >> 13 & 0x1FFF) + 1; }
};

// Marks the pool a texture lives in by the device's texture mode: 0 the default pool, 1 the
// managed one; any other mode leaves neither. A null record is ignored.
void Texture_SetSamplingFlags(DeviceTexture* texture, int32_t mode);

// What a creator reports: the image's size, the device texture's size, bits per texel, kind.
struct GR_TextureInfo {
    int32_t imageWidth = 0, imageHeight = 0;
    int32_t width = 0, height = 0;
    int32_t bits = 0;
    int32_t kind = 0;
};

struct TextureEntry {
    DeviceTexture* texture = nullptr;
    int16_t width = 0, height = 0;  // as the creator asked, or the image's size
    float invWidth = 1.0f, invHeight = 1.0f;  // of the device texture, for texture coordinates
    uint8_t inUse = 0;
};

// ---- the texture table ----
// Slots stay below the first texture-page entry handle (GR_TPage.h), so that a script's texture
// value is a slot or a handle by its range, whatever the table holds.
inline constexpr int32_t GR_TEXTURE_MAX_SLOTS = 16384;
// A slot: the first unused one, else a new one at the end; -1 when all GR_TEXTURE_MAX_SLOTS are
// in use (then every creator below answers -1 and makes nothing).
int32_t GR_Texture_AllocSlot();
// size = width x height x 4: raw 32-bit pixels (0xAARRGGBB); anything else a compressed image or
// a raw block. A slot whose texture could not be made has none and reciprocals of 1.
int32_t GR_Texture_Create(int32_t width, int32_t height, const void* data, uint32_t size);
// A texture page of the data image: a PNG or a raw block in at most `length` bytes.
int32_t GR_Texture_CreateFromPage(const uint8_t* data, uint32_t length);
// The data image's texture service (the flag is not used).
int32_t GR_Texture_CreateFromPNG(const uint8_t* data, uint32_t bound, bool flag);
// -1 for no bitmap or an invalid one.
int32_t GR_Texture_CreateFromBitmap(const CBitmap32* bitmap);
// format 1 and 2 ask for kinds 12 and 13, which the device refuses; a render target carries its
// own depth-stencil surface, so `withDepth` changes nothing.
int32_t GR_Texture_CreateRenderTarget(int32_t width, int32_t height, bool renderTarget, bool withDepth,
                                      int32_t format);
int32_t GR_Texture_CreateFromDevice(DeviceTexture* texture, int32_t width, int32_t height);
// White texels whose alpha is one byte of the map each (rows of width bytes); -1 on failure.
int32_t GR_Texture_CreateFromAlpha(int32_t width, int32_t height, const uint8_t* alpha);
bool GR_Texture_Exists(int32_t slot);
void GR_Texture_Free(int32_t slot);
DeviceTexture* GR_Texture_GetDevice(int32_t slot);
// The entry of a slot in use; null otherwise.
const TextureEntry* GR_Texture_Get(int32_t slot);
int32_t GR_Texture_Count();
// The part of the texture the image covers; 1 for a slot not in use.
float GR_Texture_GetWidthFraction(int32_t slot);
float GR_Texture_GetHeightFraction(int32_t slot);
void GR_Texture_Preload(int32_t slot);
void GR_Texture_SetPriority(int32_t slot, uint32_t priority);
// Frees every slot and its device texture and empties the table.
void GR_Texture_ClearTable();
void GR_Texture_Shutdown();
// The runner's name for GR_Texture_Shutdown.
void GR_Texture_FreeAll();
// The divisor by which images are reduced when they become textures on demand (a power of two).
int32_t GR_Texture_GetGlobalScale();
void GR_Texture_SetGlobalScale(int32_t scale);
// Frees every device texture and returns the module to its start (tests, relaunch).
void GR_Texture_ResetState();

// ---- device textures ----
// An ordinary texture's size is rounded up to a power of two (not on demand); a render target
// keeps its size. Null on failure, with "CreateTexture failed - %08x".
DeviceTexture* GR_D3D_CreateTexture(int32_t width, int32_t height, uint32_t options, int32_t kind);
DeviceTexture* GR_D3D_CreateTextureFromRGBA(const uint32_t* pixels, int32_t width, int32_t height,
                                           GR_TextureInfo& info);
// A raw block ("RAW ", u32 width, height, pixel kind 0 (R, G, B, A bytes) or 1 (16-bit), then
// the rows) is checked against `length` and converted into the texture's own copy; the bytes
// given are never written. Anything else is decoded as PNG, JPEG, GIF or BMP.
DeviceTexture* GR_D3D_CreateTextureFromImage(const uint8_t* data, uint32_t length, GR_TextureInfo& info,
                                            int32_t kind);
// Pixels into the system copy (clipped to the texture) and on to the device; level 0 only.
bool GR_D3D_UploadPixels(DeviceTexture* texture, int32_t level, int32_t width, int32_t height, const void* pixels);
// A rectangle of the system copy to the device.
bool GR_D3D_UpdateRegion(DeviceTexture* texture, int32_t x, int32_t y, int32_t width, int32_t height);
// Binds for sampling (stages 0..8); null unbinds. A render target drawn into since its last
// bind is copied into its texture first.
void GR_D3D_SetTexture(int32_t stage, DeviceTexture* texture);
// Makes the device objects of a record that has none; false when the device refuses.
bool GR_D3D_EnsureTexture(DeviceTexture* texture);
void GR_D3D_PrefetchTexture(DeviceTexture* texture);
// On demand only: releases the device objects; the record is rebuilt at its next use.
void GR_D3D_FlushTexture(DeviceTexture* texture);
void GR_D3D_FlushAllTextures();
void GR_D3D_FreeTexture(DeviceTexture* texture);
int32_t GR_D3D_MaxTextureSize();
// Texture swaps counted by GR_D3D_SetTexture (the debug overlay).
int32_t GR_D3D_TextureSwaps();

// ---- the device's render targets ----
// Binds a render-target texture as target `index` (0 also takes its depth surface).
bool GR_D3D_SetRenderTargetTexture(int32_t index, DeviceTexture* texture);
// At most 8 levels of the device's targets, depth surface and target textures.
bool GR_D3D_PushRenderTargets();
bool GR_D3D_PopRenderTargets();
void GR_D3D_PopAllRenderTargets();
// Every binding of the texture, current or saved, let go before it is freed: target 0 becomes the
// back buffer with the depth surface it had, targets 1..3 nothing. So a surface freed while drawing
// goes into it, or while a saved level would bring it back, leaves drawing on the screen.
void GR_D3D_ReleaseRenderTargetTexture(DeviceTexture* texture);
// The texture bound as target `index`; null for the back buffer or nothing.
DeviceTexture* GR_D3D_GetRenderTargetTexture(int32_t index);
int32_t GR_D3D_RenderTargetDepth();
