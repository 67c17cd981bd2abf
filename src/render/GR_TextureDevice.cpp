// Device textures: records, their system copies, creation now or on demand, uploads, binding,
// flushing and freeing.
#include <algorithm>
#include <cstring>

#include "core/Console.h"
#include "core/Options_Runner.h"
#include "render/GR_Bitmap.h"
#include "render/GR_Bitmap32.h"
#include "render/GR_Device.h"
#include "render/GR_Image.h"
#include "render/GR_Services.h"
#include "render/GR_Texture.h"
#include "render/GR_TextureTargets.h"

namespace {

constexpr int32_t kMaxStage = 8;

struct DeviceTextureState {
    DeviceTexture* list = nullptr;
    DeviceTexture* lastBound = nullptr;
    int32_t swaps = 0;
    GfxTexture* feedback[kMaxStage + 1] = {};  // per stage: a copy of a target drawn from while drawn on
};
DeviceTextureState g_textures;

constexpr uint32_t kRawTag = 0x20574152;  // "RAW "
constexpr uint32_t kRawHeader = 16;

bool Failed(GfxResult result) { return result < 0; }
bool OnDemand() { return g_Options.createTexturesOnDemand; }

int32_t FormatOfKind(int32_t kind) {
    if (kind >= 1 && kind <= 5) return int32_t(0x30545844u + (uint32_t(kind) << 24));  // "DXT1".."DXT5"
    switch (kind) {
        case GR_TEXKIND_DEFAULT:
        case GR_TEXKIND_A8R8G8B8: return GFX_FMT_A8R8G8B8;
        case GR_TEXKIND_D32: return GFX_FMT_D32;
        case GR_TEXKIND_D24S8: return GFX_FMT_D24S8;
        case GR_TEXKIND_R16F: return GFX_FMT_R16F;
        case GR_TEXKIND_R32F: return GFX_FMT_R32F;
        case GR_TEXKIND_A4R4G4B4: return GFX_FMT_A4R4G4B4;
        default: return kind;
    }
}

int32_t RoundedSize(int32_t wanted) {
    const int32_t most = GR_D3D_MaxTextureSize();
    int32_t size = 1;
    while (size < wanted && size < most) size *= 2;
    return std::min(size, most);
}

uint32_t PackSize(int32_t width, int32_t height) {
    return uint32_t(width - 1) | uint32_t(height - 1) << 13;  // one mip level
}

int32_t TextureMode(bool renderTarget) { return renderTarget || g_GRDevice.extended ? 0 : 1; }

void ZeroCopy(DeviceTexture* texture) {
    texture->systemCopy.assign(size_t(texture->Width()) * size_t(texture->Height()) * size_t(texture->texelBytes), 0);
}

// A record on the list, without device objects; ordinary textures get a zeroed system copy
// unless their pixels are to come from a compressed source.
DeviceTexture* NewRecord(int32_t width, int32_t height, int32_t kind, bool renderTarget, bool withCopy = true) {
    if (width < 1 || height < 1 || width > 8192 || height > 8192) return nullptr;
    auto* texture = new DeviceTexture;
    texture->kind = kind;
    texture->packedSize = PackSize(width, height);
    texture->renderTarget = renderTarget;
    Texture_SetSamplingFlags(texture, TextureMode(renderTarget));
    const int32_t bytes = OS_Gfx_FormatBytes(FormatOfKind(kind));
    texture->texelBytes = bytes > 0 ? bytes : 4;
    if (!renderTarget && withCopy) ZeroCopy(texture);
    texture->next = g_textures.list;
    g_textures.list = texture;
    return texture;
}

// An ordinary texture's size rounded up to a power of two, unless made on demand.
DeviceTexture* NewSizedRecord(int32_t width, int32_t height, uint32_t options, int32_t kind) {
    const bool renderTarget = (options & GR_TEXOPT_RENDERTARGET) != 0;
    if (!renderTarget && !OnDemand()) {
        width = RoundedSize(width);
        height = RoundedSize(height);
    }
    DeviceTexture* texture = NewRecord(width, height, kind, renderTarget);
    if (!texture) dbg_printf("CreateTexture failed - %08x\n", uint32_t(GFXERR_INVALIDCALL));
    return texture;
}

void ReleaseDeviceObjects(DeviceTexture* texture) {
    if (texture->surface) texture->surface->Release();
    if (texture->depth) texture->depth->Release();
    if (texture->texture) texture->texture->Release();
    texture->surface = nullptr;
    texture->depth = nullptr;
    texture->texture = nullptr;
}

// Whatever still points at the texture lets go of it: the batch (by drawing what it holds),
// the binding record and the render-target records.
void Forget(DeviceTexture* texture) {
    GR_Batch_Flush();
    if (g_textures.lastBound == texture) g_textures.lastBound = nullptr;
    GR_D3D_ForgetRenderTargetTexture(texture);
}

void Unlink(DeviceTexture* texture) {
    for (DeviceTexture** link = &g_textures.list; *link; link = &(*link)->next)
        if (*link == texture) {
            *link = texture->next;
            return;
        }
}

// Rows of the system copy into the device texture's rectangle.
bool WriteToDevice(DeviceTexture* texture, const GfxRect& rect) {
    GfxLockedRect locked;
    if (!texture->texture || Failed(texture->texture->LockRect(0, locked, &rect, 0))) return false;
    const size_t texel = size_t(texture->texelBytes);
    const size_t stride = size_t(texture->Width()) * texel;
    const size_t rowBytes = size_t(rect.right - rect.left) * texel;
    for (int32_t row = rect.top; row < rect.bottom; ++row)
        std::memcpy(static_cast<uint8_t*>(locked.bits) + size_t(row - rect.top) * size_t(locked.pitch),
                    texture->systemCopy.data() + size_t(row) * stride + size_t(rect.left) * texel, rowBytes);
    return !Failed(texture->texture->UnlockRect(0));
}

bool IsTarget(const DeviceTexture* texture) {
    for (int32_t index = 0; index < GR_RENDER_TARGETS; ++index)
        if (GR_D3D_GetRenderTargetTexture(index) == texture) return true;
    return false;
}

void ReleaseFeedbackCopies() {
    for (GfxTexture*& copy : g_textures.feedback) {
        if (copy) copy->Release();
        copy = nullptr;
    }
}

// What a target that is drawn straight onto shows now, for drawing from it onto itself: GL leaves
// a texture that is read and written by one draw undefined, and a target with a surface of its own
// is read from the copy made when it was bound. Falls back to the texture itself.
GfxTexture* FeedbackCopy(IGfxDevice* device, int32_t stage, DeviceTexture* texture) {
    GfxTexture*& copy = g_textures.feedback[stage];
    GfxSurfaceDesc wanted, made;
    texture->surface->GetDesc(wanted);
    if (copy && (Failed(copy->GetLevelDesc(0, made)) || made.width != wanted.width || made.height != wanted.height ||
                 made.format != wanted.format)) {
        copy->Release();
        copy = nullptr;
    }
    if (!copy && Failed(device->CreateTexture(wanted.width, wanted.height, 1, GFX_USAGE_RENDERTARGET, wanted.format,
                                              GFX_POOL_DEFAULT, &copy)))
        return texture->texture;
    GfxSurface* level0 = nullptr;
    if (Failed(copy->GetSurfaceLevel(0, &level0))) return texture->texture;
    const bool copied = !Failed(device->StretchRect(texture->surface, nullptr, level0, nullptr, GFX_TEXF_NONE));
    level0->Release();
    return copied ? copy : texture->texture;
}

// Formats without a size in memory (the compressed ones, and kinds that are no format at all) are
// not offered, whatever the device would say to them.
bool Offered(int32_t format) { return OS_Gfx_FormatBytes(format) > 0; }

GfxResult CreateOrdinary(DeviceTexture* texture) {
    IGfxDevice* device = GR_Device();
    if (!device) return GFX_E_FAIL;
    if (!Offered(FormatOfKind(texture->kind))) return GFXERR_NOTAVAILABLE;
    return device->CreateTexture(texture->Width(), texture->Height(), 1, 0, FormatOfKind(texture->kind),
                                 GFX_POOL_MANAGED, &texture->texture);
}

GfxResult CreateRenderTargetObjects(DeviceTexture* texture) {
    IGfxDevice* device = GR_Device();
    if (!device) return GFX_E_FAIL;
    const int32_t w = texture->Width(), h = texture->Height(), format = FormatOfKind(texture->kind);
    if (!Offered(format)) return GFXERR_NOTAVAILABLE;
    const int32_t samples = g_GRDevice.present.multiSampleType;
    GfxResult result = device->CreateTexture(w, h, 1, GFX_USAGE_RENDERTARGET, format, GFX_POOL_DEFAULT, &texture->texture);
    // A multisampled target is drawn on a surface of its own and copied into the texture before it
    // is drawn from; any other is drawn straight onto the texture's level 0 (taken by the caller).
    if (!Failed(result) && samples > 1)
        result = device->CreateRenderTarget(w, h, format, samples, false, &texture->surface);
    if (!Failed(result))
        result = device->CreateDepthStencilSurface(w, h, g_GRDevice.present.autoDepthStencilFormat, samples, true,
                                                   &texture->depth);
    if (Failed(result)) ReleaseDeviceObjects(texture);
    return result;
}

GfxResult CreateDeviceObjects(DeviceTexture* texture) {
    const GfxResult result = texture->renderTarget ? CreateRenderTargetObjects(texture) : CreateOrdinary(texture);
    if (Failed(result)) return result;
    if (!texture->surface) texture->texture->GetSurfaceLevel(0, &texture->surface);
    if (!texture->renderTarget)
        WriteToDevice(texture, GfxRect{0, 0, texture->Width(), texture->Height()});
    return GFX_OK;
}

// A bitmap file through the bitmap reader; its pixels are opaque (a 32-bit file's fourth byte is
// not alpha).
GR_DecodedImage DecodeBitmapFile(const uint8_t* data, uint32_t length) {
    const CBitmap32 pixels = CBitmap32::CreateFromTBitmap(Bitmap_LoadFile(data, length), false, false);
    if (!pixels.IsValid() || pixels.GetWidth() == 0) return {};
    GR_DecodedImage image;
    image.width = pixels.GetWidth();
    image.height = pixels.GetHeight();
    image.pixels.assign(pixels.GetPixels().pixels, pixels.GetPixels().pixels + size_t(image.width) * size_t(image.height));
    return image;
}

bool IsPng(const uint8_t* data, uint32_t length) { return length >= 4 && data[0] == 0x89 && data[1] == 'P'; }

// The image formats the texture creators take, told apart by their first bytes.
GR_DecodedImage DecodeAny(const uint8_t* data, uint32_t length) {
    if (IsPng(data, length)) return GR_PNG_Load(data, length);
    if (length >= 2 && data[0] == 0xFF && data[1] == 0xD8) return ImageDecode_JPEG(data, length);
    if (length >= 4 && std::memcmp(data, "GIF8", 4) == 0) return ImageDecode_GIF(data, length);
    if (length >= 2 && data[0] == 'B' && data[1] == 'M') return DecodeBitmapFile(data, length);
    return {};
}

// Each `scale` x `scale` block of the image averaged into one texel.
GR_DecodedImage Reduced(const GR_DecodedImage& image, int32_t scale) {
    if (scale <= 1) return image;
    GR_DecodedImage small;
    small.width = std::max(image.width / scale, 1);
    small.height = std::max(image.height / scale, 1);
    small.pixels.resize(size_t(small.width) * size_t(small.height));
    for (int32_t y = 0; y < small.height; ++y)
        for (int32_t x = 0; x < small.width; ++x) {
            uint32_t sums[4] = {}, count = 0;
            for (int32_t sy = y * scale; sy < std::min((y + 1) * scale, image.height); ++sy)
                for (int32_t sx = x * scale; sx < std::min((x + 1) * scale, image.width); ++sx, ++count) {
                    const uint32_t pixel = image.pixels[size_t(sy) * size_t(image.width) + size_t(sx)];
                    for (int32_t c = 0; c < 4; ++c) sums[c] += pixel >> (8 * c) & 0xFF;
                }
            uint32_t texel = 0;
            for (int32_t c = 0; c < 4; ++c) texel |= (count ? sums[c] / count : 0) << (8 * c);
            small.pixels[size_t(y) * size_t(small.width) + size_t(x)] = texel;
        }
    return small;
}

// Pixels rows into a record's system copy, clipped to it.
void CopyRows(DeviceTexture* texture, int32_t width, int32_t height, const uint8_t* pixels) {
    const size_t texel = size_t(texture->texelBytes);
    const int32_t rows = std::min(height, texture->Height());
    const size_t rowBytes = size_t(std::min(width, texture->Width())) * texel;
    for (int32_t row = 0; row < rows; ++row)
        std::memcpy(texture->systemCopy.data() + size_t(row) * size_t(texture->Width()) * texel,
                    pixels + size_t(row) * size_t(width) * texel, rowBytes);
}

// A record made from the decoded source, at its size reduced by the global scale.
bool DecodeSource(DeviceTexture* texture) {
    const GR_DecodedImage image = Reduced(DecodeAny(texture->source.data(), uint32_t(texture->source.size())),
                                          GR_Texture_GetGlobalScale());
    if (!image) return false;
    texture->packedSize = PackSize(image.width, image.height);
    ZeroCopy(texture);
    CopyRows(texture, image.width, image.height, reinterpret_cast<const uint8_t*>(image.pixels.data()));
    return true;
}

// Makes the device objects unless textures are made on demand; false (and the record gone)
// when the device refuses.
bool CreateNowOrLater(DeviceTexture*& texture) {
    if (OnDemand()) return true;
    const GfxResult result = CreateDeviceObjects(texture);
    if (!Failed(result)) return true;
    dbg_printf("CreateTexture failed - %08x\n", uint32_t(result));
    GR_D3D_FreeTexture(texture);
    texture = nullptr;
    return false;
}

// ---- raw blocks ----

struct RawBlock {
    int32_t width = 0, height = 0;
    uint32_t pixelKind = 0;
};

uint32_t U32At(const uint8_t* p) {
    uint32_t value = 0;
    std::memcpy(&value, p, 4);
    return value;
}

// The header checked against the bytes that follow it.
bool ReadRawHeader(const uint8_t* data, uint32_t length, RawBlock& raw) {
    if (length < kRawHeader || U32At(data) != kRawTag) return false;
    const uint32_t width = U32At(data + 4), height = U32At(data + 8);
    raw.pixelKind = U32At(data + 12);
    if (width < 1 || height < 1 || width > 8192 || height > 8192 || raw.pixelKind > 1) return false;
    raw.width = int32_t(width);
    raw.height = int32_t(height);
    const uint64_t bytes = uint64_t(width) * height * (raw.pixelKind == 0 ? 4 : 2);
    return kRawHeader + bytes <= length;
}

// R, G, B, A bytes to B, G, R, A; 16-bit pixels with their four fields in reverse order.
void ConvertRawPixels(const RawBlock& raw, const uint8_t* pixels, DeviceTexture* texture) {
    const size_t count = size_t(raw.width) * size_t(raw.height);
    const size_t texel = raw.pixelKind == 0 ? 4 : 2;
    std::vector<uint8_t> converted(pixels, pixels + count * texel);
    for (size_t i = 0; i < count; ++i) {
        uint8_t* p = &converted[i * texel];
        if (raw.pixelKind == 0) {
            std::swap(p[0], p[2]);
        } else {
            const uint16_t v = uint16_t(p[0] | p[1] << 8);
            const auto reversed = uint16_t((v & 0xF) << 12 | (v >> 4 & 0xF) << 8 | (v >> 8 & 0xF) << 4 | v >> 12);
            p[0] = uint8_t(reversed);
            p[1] = uint8_t(reversed >> 8);
        }
    }
    CopyRows(texture, raw.width, raw.height, converted.data());
}

DeviceTexture* CreateFromRaw(const uint8_t* data, uint32_t length, GR_TextureInfo& info) {
    RawBlock raw;
    if (!ReadRawHeader(data, length, raw)) return nullptr;
    const int32_t kind = raw.pixelKind == 0 ? GR_TEXKIND_A8R8G8B8 : GR_TEXKIND_A4R4G4B4;
    DeviceTexture* texture = NewSizedRecord(raw.width, raw.height, 0, kind);
    if (!texture) return nullptr;
    ConvertRawPixels(raw, data + kRawHeader, texture);
    if (!CreateNowOrLater(texture)) return nullptr;
    info = {raw.width, raw.height, texture->Width(), texture->Height(), raw.pixelKind == 0 ? 32 : 16, kind};
    return texture;
}

// On demand: the record keeps the image and learns its size from the header (PNG) or a decode.
DeviceTexture* RecordCompressed(const uint8_t* data, uint32_t length, GR_TextureInfo& info, int32_t kind) {
    int32_t width = -1, height = -1;
    const uint32_t pngLength = GR_PNG_DataLength(data, length);
    if (IsPng(data, length)) {
        if (!GR_PNG_GetSize(data, length, false, width, height)) return nullptr;
    } else {
        const GR_DecodedImage image = DecodeAny(data, length);
        width = image.width;
        height = image.height;
    }
    DeviceTexture* texture = NewRecord(width, height, kind, false, false);
    if (!texture) return nullptr;
    texture->source.assign(data, data + (pngLength ? pngLength : length));
    info = {width, height, width, height, 32, kind};
    return texture;
}

}  // namespace

int32_t GR_D3D_MaxTextureSize() {
    const GfxCaps& caps = g_GRDevice.caps;
    if (caps.maxTextureWidth <= 0 || caps.maxTextureHeight <= 0) return 8192;
    return std::min(caps.maxTextureWidth, caps.maxTextureHeight);
}

int32_t GR_D3D_TextureSwaps() { return g_textures.swaps; }

void Texture_SetSamplingFlags(DeviceTexture* texture, int32_t mode) {
    if (!texture) return;
    texture->flags &= ~(GR_TEXFLAG_DEFAULT_POOL | GR_TEXFLAG_MANAGED_POOL);
    if (mode == 0) texture->flags |= GR_TEXFLAG_DEFAULT_POOL;
    if (mode == 1) texture->flags |= GR_TEXFLAG_MANAGED_POOL;
}

DeviceTexture* GR_D3D_CreateTexture(int32_t width, int32_t height, uint32_t options, int32_t kind) {
    DeviceTexture* texture = NewSizedRecord(width, height, options, kind);
    if (texture) CreateNowOrLater(texture);
    return texture;
}

DeviceTexture* GR_D3D_CreateTextureFromRGBA(const uint32_t* pixels, int32_t width, int32_t height,
                                           GR_TextureInfo& info) {
    DeviceTexture* texture = NewSizedRecord(width, height, 0, GR_TEXKIND_A8R8G8B8);
    if (!texture) return nullptr;
    if (pixels) CopyRows(texture, width, height, reinterpret_cast<const uint8_t*>(pixels));
    if (!CreateNowOrLater(texture)) return nullptr;
    info = {width, height, texture->Width(), texture->Height(), 32, GR_TEXKIND_A8R8G8B8};
    return texture;
}

DeviceTexture* GR_D3D_CreateTextureFromImage(const uint8_t* data, uint32_t length, GR_TextureInfo& info,
                                            int32_t kind) {
    if (!data || length < 4) return nullptr;
    if (U32At(data) == kRawTag) return CreateFromRaw(data, length, info);
    if (OnDemand()) return RecordCompressed(data, length, info, kind);
    const GR_DecodedImage image = DecodeAny(data, length);
    if (!image) return nullptr;
    DeviceTexture* texture = NewRecord(image.width, image.height, kind, false);
    if (!texture) return nullptr;
    CopyRows(texture, image.width, image.height, reinterpret_cast<const uint8_t*>(image.pixels.data()));
    if (!CreateNowOrLater(texture)) return nullptr;
    info = {image.width, image.height, image.width, image.height, 32, kind};
    return texture;
}

bool GR_D3D_UploadPixels(DeviceTexture* texture, int32_t level, int32_t width, int32_t height, const void* pixels) {
    if (!texture || texture->renderTarget || level != 0 || !pixels || width < 1 || height < 1) return false;
    if (texture->systemCopy.empty() && !GR_D3D_EnsureTexture(texture)) return false;
    CopyRows(texture, width, height, static_cast<const uint8_t*>(pixels));
    if (!texture->texture) return OnDemand() ? GR_D3D_EnsureTexture(texture) : false;
    return WriteToDevice(texture, GfxRect{0, 0, texture->Width(), texture->Height()});
}

bool GR_D3D_UpdateRegion(DeviceTexture* texture, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!texture || texture->renderTarget) return false;
    const GfxRect rect{std::max(x, 0), std::max(y, 0), std::min(x + width, texture->Width()),
                       std::min(y + height, texture->Height())};
    if (rect.left >= rect.right || rect.top >= rect.bottom || !texture->texture) return true;
    return WriteToDevice(texture, rect);
}

bool GR_D3D_EnsureTexture(DeviceTexture* texture) {
    if (!texture) return false;
    if (texture->texture) return true;
    if (!texture->source.empty() && texture->systemCopy.empty() && !DecodeSource(texture)) return false;
    const GfxResult result = CreateDeviceObjects(texture);
    if (!Failed(result)) return true;
    dbg_printf("SetupD3DTexture failed - %08x\n", uint32_t(result));
    return false;
}

void GR_D3D_SetTexture(int32_t stage, DeviceTexture* texture) {
    IGfxDevice* device = GR_Device();
    if (stage < 0 || stage > kMaxStage || !device) return;
    if (!texture || !GR_D3D_EnsureTexture(texture)) {
        device->SetTexture(stage, nullptr);
        return;
    }
    GfxTexture* bound = texture->texture;
    if (texture->flags & GR_TEXFLAG_RENDERED) {
        GfxSurface* level0 = nullptr;
        if (!Failed(texture->texture->GetSurfaceLevel(0, &level0))) {
            if (level0 != texture->surface)
                device->StretchRect(texture->surface, nullptr, level0, nullptr, GFX_TEXF_LINEAR);
            else if (IsTarget(texture))
                bound = FeedbackCopy(device, stage, texture);
            level0->Release();
        }
        // A target drawn on while drawn from is copied at each use.
        if (bound == texture->texture) texture->flags &= ~GR_TEXFLAG_RENDERED;
    }
    device->SetTexture(stage, bound);
    if (texture != g_textures.lastBound) ++g_textures.swaps;
    g_textures.lastBound = texture;
}

void GR_D3D_PrefetchTexture(DeviceTexture* texture) {
    if (OnDemand()) GR_D3D_EnsureTexture(texture);
}

void GR_D3D_FlushTexture(DeviceTexture* texture) {
    if (!OnDemand() || !texture) return;
    Forget(texture);
    ReleaseDeviceObjects(texture);
    // An image decoded from its source is decoded again at the next use.
    if (!texture->source.empty()) texture->systemCopy = std::vector<uint8_t>();
}

void GR_D3D_FlushAllTextures() {
    for (DeviceTexture* texture = g_textures.list; texture; texture = texture->next) GR_D3D_FlushTexture(texture);
}

void GR_D3D_FreeTexture(DeviceTexture* texture) {
    if (!texture) return;
    Forget(texture);
    ReleaseDeviceObjects(texture);
    Unlink(texture);
    delete texture;
}

void GR_D3D_FreeAllTextures() {
    ReleaseFeedbackCopies();
    while (g_textures.list) GR_D3D_FreeTexture(g_textures.list);
    g_textures = DeviceTextureState{};
}
