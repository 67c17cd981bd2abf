// Run-time sprites' frames saved as PNG files, and frame textures made resident or released.
#include <algorithm>
#include <cstring>

#include "assets/Sprite_Runtime.h"
#include "render/GR_Bitmap.h"
#include "render/GR_Image.h"
#include "render/GR_TPage.h"
#include "render/GR_Texture.h"

namespace {

// The texture slot a frame reference draws from; -1 for none.
int32_t SlotOf(const SpriteFrameRef& ref) {
    // A SLOT reference already holds the texture slot, while a page entry is looked up for the
    // slot of its page. Other kinds give -1.
    if (ref.kind == SpriteFrameRef::SLOT) return ref.value;
    const TexturePageEntry* entry = ref.kind == SpriteFrameRef::PAGE_ENTRY ? GR_TPE_Get(ref.value) : nullptr;
    return entry ? GR_TPE_PageSlot(*entry) : -1;
}

bool WritePng(const TBitmap& rgba, const char* name) {
    // Only the address of the first row is passed, so the rows must follow one another in memory
    // without gaps.
    return write_png_file(name, rgba.Row(0), rgba.GetWidth(), rgba.GetHeight());
}

}  // namespace

void Sprite_SetResident(const CSprite& sprite, bool resident) {
    if (sprite.m_kind != SPRITE_KIND_BITMAP) return;
    for (int32_t frame = 0; frame < sprite.m_numb; ++frame) {
        // Frames on one page resolve to the same slot, so a texture may be handled more than once,
        // and releasing it affects whatever else draws from that page.
        const int32_t slot = SlotOf(sprite.GetTexture(frame));
        if (slot < 0) continue;
        DeviceTexture* texture = GR_Texture_GetDevice(slot);
        resident ? GR_D3D_PrefetchTexture(texture) : GR_D3D_FlushTexture(texture);
    }
}

bool Sprite_SaveFrame(const CSprite& sprite, int32_t frame, const char* name) {
    const std::unique_ptr<TBitmap> bitmap = sprite.GetFrameBitmap(frame);
    if (!bitmap || !name) return false;
    WritePng(*bitmap, name);
    return true;
}

bool Sprite_SaveStrip(const CSprite& sprite, const char* name) {
    const std::vector<CBitmap32>& frames = sprite.FrameBitmaps();
    const int32_t width = sprite.m_width, height = sprite.m_height, count = sprite.m_numb;
    // A sprite drawn from shared pages has no bitmaps and is turned away here.
    if (!name || count <= 0 || int32_t(frames.size()) < count) return false;
    // The product is widened before multiplying: 4096 * 64 * 16384 is 2 to the power 32, which 32
    // bits cannot hold. The test comes before the strip is allocated.
    if (int64_t(width) * count * height > GR_IMAGE_MAX_PIXELS) return false;
    CBitmap32 strip = CBitmap32::CreateFilled(width * count, height, 0x000000);
    const int32_t stripWidth = strip.GetWidth();
    for (int32_t i = 0; i < count; ++i) {
        const CBitmap32& frame = frames[size_t(i)];
        if (!frame.IsValid()) return false;
        // Rows of a frame of another size are cut to the sprite's.
        const int32_t columns = std::min(frame.GetWidth(), width), rows = std::min(frame.GetHeight(), height);
        // Offsets count pixels, and only the copied length is in bytes. With 4 frames 32 wide, the
        // strip is 128 wide, and row 1 of frame 2 starts at 128 + 64 = 192. A smaller frame leaves
        // the fill showing in the rest of its cell.
        for (int32_t y = 0; y < rows; ++y)
            std::memcpy(strip.GetPixelData() + size_t(y) * size_t(stripWidth) + size_t(i) * size_t(width),
                        frame.GetPixels().pixels + size_t(y) * size_t(frame.GetWidth()), size_t(columns) * 4);
    }
    const std::unique_ptr<TBitmap> rgba = strip.ToTBitmap();
    if (!rgba) return false;
    WritePng(*rgba, name);
    return true;
}
