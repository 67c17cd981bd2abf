// The texture table.
#include "render/GR_Texture.h"

#include <memory>

#include "render/GR_Bitmap32.h"
#include "render/GR_TPage.h"
#include "render/GR_TextureTargets.h"

// Keeps device textures in a growing table of slots, so that other code can name a texture by a
// small number. The creators make a device texture and pass it to FillSlot, which claims a slot
// and records the sizes; lookups go through EntryInUse, which refuses unknown and freed slots.
// Freeing empties an entry in place and a later creation may take it again, so an old slot number
// can come to name another texture. The limit checked here lets a number alone tell a slot from a
// page-entry handle.
static_assert(GR_TEXTURE_MAX_SLOTS < GR_TPE_HANDLE_MIN, "slots and page-entry handles must not meet");

namespace {

struct TextureTableState {
    // Entries keep their addresses: a slot is never moved or shrunk away before shut-down.
    std::vector<std::unique_ptr<TextureEntry>> table;
    // Kept at 1 or more by its setter; clearing the table leaves it alone, only
    // GR_Texture_ResetState puts it back to 1.
    int32_t globalScale = 1;
};
TextureTableState g_table;

// Null for a negative, out-of-range or freed slot. An entry returned here can still have a null
// texture, because a failed creation keeps its slot.
TextureEntry* EntryInUse(int32_t slot) {
    if (slot < 0 || slot >= int32_t(g_table.table.size())) return nullptr;
    TextureEntry* entry = g_table.table[size_t(slot)].get();
    return entry->inUse ? entry : nullptr;
}

float Reciprocal(int32_t size) { return size > 0 ? 1.0f / float(size) : 1.0f; }

// Fills a fresh slot from what the creator reported; a failed creation keeps the slot without a
// texture and with reciprocals of 1.
int32_t FillSlot(DeviceTexture* texture, int32_t width, int32_t height, const GR_TextureInfo& info) {
    const int32_t slot = GR_Texture_AllocSlot();
    // With the table full no entry can own the texture, so it is released here; callers have given
    // it up whether or not they get a slot.
    if (slot < 0) {
        GR_D3D_FreeTexture(texture);
        return -1;
    }
    TextureEntry& entry = *g_table.table[size_t(slot)];
    entry.texture = texture;
    entry.width = int16_t(width);
    entry.height = int16_t(height);
    // Taken from the reported texture size, not from the width stored above: an image 100 wide in
    // a texture 128 wide makes GR_Texture_GetWidthFraction return 100 / 128 = 0.78125.
    entry.invWidth = texture ? Reciprocal(info.width) : 1.0f;
    entry.invHeight = texture ? Reciprocal(info.height) : 1.0f;
    return slot;
}

}  // namespace

// The lowest freed slot is taken first and the table grows only when there is none, so the limit
// refuses a slot only when every one is in use.
int32_t GR_Texture_AllocSlot() {
    for (size_t i = 0; i < g_table.table.size(); ++i)
        if (!g_table.table[i]->inUse) {
            *g_table.table[i] = TextureEntry{};
            g_table.table[i]->inUse = 1;
            return int32_t(i);
        }
    if (g_table.table.size() >= size_t(GR_TEXTURE_MAX_SLOTS)) return -1;
    g_table.table.push_back(std::make_unique<TextureEntry>());
    g_table.table.back()->inUse = 1;
    return int32_t(g_table.table.size() - 1);
}

int32_t GR_Texture_Create(int32_t width, int32_t height, const void* data, uint32_t size) {
    GR_TextureInfo info;
    DeviceTexture* texture = nullptr;
    // Data of exactly four bytes a pixel is raw pixels (16 x 16 needs 1024); any other size is
    // decoded as an image. The product is 64-bit because 65536 x 65536 would wrap to 0 in 32 bits.
    if (width > 0 && height > 0 && uint64_t(width) * uint64_t(height) * 4 == size)
        texture = GR_D3D_CreateTextureFromRGBA(static_cast<const uint32_t*>(data), width, height, info);
    else
        texture = GR_D3D_CreateTextureFromImage(static_cast<const uint8_t*>(data), size, info, GR_TEXKIND_A8R8G8B8);
    return FillSlot(texture, width, height, info);
}

int32_t GR_Texture_CreateFromPage(const uint8_t* data, uint32_t length) {
    GR_TextureInfo info;
    DeviceTexture* texture = GR_D3D_CreateTextureFromImage(data, length, info, GR_TEXKIND_A8R8G8B8);
    // The entry gets the image's own size, while the reciprocals come from the texture's size in
    // the same info.
    return FillSlot(texture, info.imageWidth, info.imageHeight, info);
}

int32_t GR_Texture_CreateFromPNG(const uint8_t* data, uint32_t bound, bool) {
    return GR_Texture_CreateFromPage(data, bound);
}

int32_t GR_Texture_CreateFromBitmap(const CBitmap32* bitmap) {
    if (!bitmap || !bitmap->IsValid()) return -1;
    const CBitmap32::Pixels pixels = bitmap->GetPixels();
    return GR_Texture_Create(bitmap->GetWidth(), bitmap->GetHeight(), pixels.pixels, uint32_t(pixels.byteSize));
}

int32_t GR_Texture_CreateRenderTarget(int32_t width, int32_t height, bool renderTarget, bool, int32_t format) {
    const int32_t kind = format == 1 ? 12 : format == 2 ? 13 : GR_TEXKIND_A8R8G8B8;
    DeviceTexture* texture = GR_D3D_CreateTexture(width, height, renderTarget ? GR_TEXOPT_RENDERTARGET : 0, kind);
    GR_TextureInfo info;
    // The reciprocals follow the size the texture really has, which may differ from the one asked
    // for.
    if (texture) {
        info.width = texture->Width();
        info.height = texture->Height();
    }
    return FillSlot(texture, width, height, info);
}

// The table takes the texture over: GR_Texture_Free releases it later, or FillSlot at once when no
// slot is left.
int32_t GR_Texture_CreateFromDevice(DeviceTexture* texture, int32_t width, int32_t height) {
    GR_TextureInfo info;
    info.width = width;
    info.height = height;
    return FillSlot(texture, width, height, info);
}

int32_t GR_Texture_CreateFromAlpha(int32_t width, int32_t height, const uint8_t* alpha) {
    if (width < 1 || height < 1 || !alpha) return -1;
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    // White with the given alpha: 128 becomes 0x80FFFFFF.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint32_t(alpha[i]) << 24 | 0xFFFFFFu;
    GR_TextureInfo info;
    DeviceTexture* texture = GR_D3D_CreateTextureFromRGBA(pixels.data(), width, height, info);
    // Unlike the other creators, a failure here takes up no slot.
    if (!texture) return -1;
    return FillSlot(texture, width, height, info);
}

bool GR_Texture_Exists(int32_t slot) { return EntryInUse(slot) != nullptr; }

void GR_Texture_Free(int32_t slot) {
    TextureEntry* entry = EntryInUse(slot);
    if (!entry) return;
    GR_D3D_FreeTexture(entry->texture);
    *entry = TextureEntry{};
}

DeviceTexture* GR_Texture_GetDevice(int32_t slot) {
    const TextureEntry* entry = EntryInUse(slot);
    return entry ? entry->texture : nullptr;
}

const TextureEntry* GR_Texture_Get(int32_t slot) { return EntryInUse(slot); }
int32_t GR_Texture_Count() { return int32_t(g_table.table.size()); }

float GR_Texture_GetWidthFraction(int32_t slot) {
    const TextureEntry* entry = EntryInUse(slot);
    return entry ? float(entry->width) * entry->invWidth : 1.0f;
}

float GR_Texture_GetHeightFraction(int32_t slot) {
    const TextureEntry* entry = EntryInUse(slot);
    return entry ? float(entry->height) * entry->invHeight : 1.0f;
}

void GR_Texture_Preload(int32_t slot) {
    const TextureEntry* entry = EntryInUse(slot);
    if (entry && entry->texture && entry->texture->texture) entry->texture->texture->PreLoad();
}

void GR_Texture_SetPriority(int32_t slot, uint32_t priority) {
    const TextureEntry* entry = EntryInUse(slot);
    if (entry && entry->texture && entry->texture->texture) entry->texture->texture->SetPriority(priority);
}

void GR_Texture_ClearTable() {
    // The device textures go first, since clearing the table drops its pointers to them.
    for (size_t slot = 0; slot < g_table.table.size(); ++slot) GR_Texture_Free(int32_t(slot));
    g_table.table.clear();
}

void GR_Texture_Shutdown() { GR_Texture_ClearTable(); }
void GR_Texture_FreeAll() { GR_Texture_Shutdown(); }

int32_t GR_Texture_GetGlobalScale() { return g_table.globalScale; }
void GR_Texture_SetGlobalScale(int32_t scale) { g_table.globalScale = scale > 0 ? scale : 1; }

void GR_Texture_ResetState() {
    // The table is emptied before the device layer frees all its textures, so no entry is left
    // pointing at one already gone.
    GR_Texture_ClearTable();
    GR_D3D_ResetRenderTargets();
    GR_D3D_FreeAllTextures();
    g_table = TextureTableState{};
}
