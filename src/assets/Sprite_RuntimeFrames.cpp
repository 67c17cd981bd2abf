// Frames of sprites made at run time: decoded files cut into strips, captured bitmaps, copies,
// frames read back from the data image's pages, merges and alpha from another sprite. Such
// sprites keep their frames as bitmaps, make a texture per frame and an own page entry over each
// texture, so they draw as data-image sprites do. Main thread only.
#include <algorithm>
#include <cstring>
#include <strings.h>

#include "assets/Asset_Services.h"
#include "core/Console.h"
#include "core/Error_Runtime.h"
#include "core/MemoryManager.h"
#include "data/File_Manage.h"
#include "render/GR_Bitmap.h"
#include "render/GR_Image.h"
#include "render/GR_ReadBack.h"
#include "render/GR_TPage.h"
#include "render/GR_Texture.h"

namespace {

// A frame bitmap from a captured or decoded image: with `alphaPath` the image keeps its alpha,
// else it is made opaque first; then the background removal and smoothing asked for.
CBitmap32 MakeFrame(const TBitmap& bitmap, bool alphaPath, bool removeBack, bool smooth) {
    return alphaPath ? CBitmap32::CreateFrom32Bit(bitmap, removeBack, smooth)
                     : CBitmap32::CreateFromTBitmap(bitmap, removeBack, smooth);
}

bool EndsWith(const char* name, const char* tail) {
    const size_t length = std::strlen(name), tailLength = std::strlen(tail);
    // Comparing lengths first stops the unsigned subtraction from wrapping. Case is ignored:
    // "HERO.JSON" has 9 characters, so the last 5 start at index 4 and match ".json".
    return length >= tailLength && strcasecmp(name + length - tailLength, tail) == 0;
}

}  // namespace

// Each test checks the size before it reads, so an empty buffer gives Unknown without a byte being
// touched. Four characters are enough for GIF because both GIF87a and GIF89a begin with them.
SpriteImageKind Sprite_SniffImage(const uint8_t* bytes, size_t size) {
    if (size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return SpriteImageKind::Jpeg;
    if (size >= 4 && std::memcmp(bytes, "GIF8", 4) == 0) return SpriteImageKind::Gif;
    if (size >= 4 && bytes[0] == 0x89 && std::memcmp(bytes + 1, "PNG", 3) == 0) return SpriteImageKind::Png;
    return SpriteImageKind::Unknown;
}

bool CSprite::LoadFromFile(const char* name, const SpriteLoadOptions& options) {
    if (!name) return false;
    // A .json file that the skeleton loader refuses falls through and is tried as an image.
    if (EndsWith(name, ".json") && Skeleton_LoadSpriteFiles(this, name)) return true;
    int32_t size = 0;
    uint8_t* bytes = File_ReadFound(name, &size);
    if (!bytes) return false;
    // A negative size becomes 0 instead of wrapping to a huge unsigned length.
    const auto length = uint32_t(std::max(size, 0));
    const SpriteImageKind kind = Sprite_SniffImage(bytes, length);
    // JPEG and GIF are known by their first bytes; everything else, and a JPEG or GIF that does
    // not decode, is offered to the PNG decoder.
    const bool loaded = ((kind == SpriteImageKind::Jpeg || kind == SpriteImageKind::Gif) &&
                         LoadEncoded(kind, bytes, length, options)) ||
                        LoadEncoded(SpriteImageKind::Png, bytes, length, options);
    // The buffer belongs to this method and is released whether or not a decoder accepted it, so
    // there must be no return between the read and this line.
    MemoryManager_Free(bytes);
    return loaded;
}

bool CSprite::LoadEncoded(SpriteImageKind kind, const uint8_t* bytes, uint32_t size,
                          const SpriteLoadOptions& options) {
    GR_DecodedImage image;
    if (kind == SpriteImageKind::Png) image = GR_PNG_Load(bytes, size);
    if (kind == SpriteImageKind::Jpeg) image = ImageDecode_JPEG(bytes, size);
    if (kind == SpriteImageKind::Gif) image = ImageDecode_GIF(bytes, size);
    // A failed decode, or a kind with no decoder, leaves before the sprite is changed, so its old
    // frames survive and LoadFromFile can try again as PNG.
    if (!image) return false;
    LoadFromPixels(image.pixels.data(), image.width, image.height, options);
    return true;
}

void CSprite::LoadFromPixels(const uint32_t* pixels, int32_t width, int32_t height,
                             const SpriteLoadOptions& options) {
    // LoadStrip clears the sprite first, so the settings below are written after it.
    LoadStrip(*BitmapLoader::Create(pixels, width, height), options.transparent, options.smooth, options.frames,
              options.keepFileAlpha);
    m_xOrigin = options.xOrigin;
    m_yOrigin = options.yOrigin;
    m_bboxMode = SPRITE_BBOX_AUTOMATIC;
    m_preload = true;
    m_preciseCollision = options.precise;
    // Must come after m_preload is set, because CreateTextures reads it for each texture it makes.
    RebuildFromBitmaps();
}

void CSprite::LoadStrip(const IBitmapLoader& loader, bool transparent, bool smooth, int32_t frames,
                        bool keepFileAlpha) {
    const std::unique_ptr<TBitmap> image = loader.GetImage(0);
    Clear();
    m_transparent = transparent;
    m_smooth = smooth;
    // The sprite has been cleared by now, so an unusable image leaves it without frames. The width
    // test also gives the clamp below an upper bound of at least 1.
    if (!image || image->GetWidth() <= 0 || image->GetHeight() <= 0) {
        dbg_printf("CSprite::LoadStrip :: Unable to load sprite data\n");
        return;
    }
    // Asking for 0 frames gives 1, and asking for more than there are columns gives one-pixel
    // frames. The division rounds down: an image 100 wide cut in 3 gives frames of 33, and the
    // last column is dropped.
    m_numb = std::clamp(frames, 1, image->GetWidth());
    m_width = image->GetWidth() / m_numb;
    m_height = image->GetHeight();
    // The strip is converted whole and cut afterwards, so background removal works on the full
    // picture and not on each frame by itself. When the file's alpha is kept, neither removal nor
    // smoothing is applied, whatever the flags say.
    const CBitmap32 whole = keepFileAlpha ? MakeFrame(*image, true, false, false)
                                          : MakeFrame(*image, false, transparent, smooth);
    for (int32_t i = 0; i < m_numb; ++i)
        m_bitmaps.push_back(CBitmap32::CreateSubRect(whole, i * m_width, 0, m_width, m_height));
}

void CSprite::CreateFromBitmap(const TBitmap& bitmap, bool precise, bool transparent, bool smooth, bool preload,
                               int32_t xOrigin, int32_t yOrigin, bool alphaPath) {
    Clear();
    m_numb = 1;
    m_width = bitmap.GetWidth();
    m_height = bitmap.GetHeight();
    m_transparent = transparent;
    m_smooth = smooth;
    m_preload = preload;
    m_preciseCollision = precise;
    m_xOrigin = xOrigin;
    m_yOrigin = yOrigin;
    m_bboxMode = SPRITE_BBOX_AUTOMATIC;
    // One bitmap goes with the m_numb of 1 set above; frame lookups rely on the two agreeing.
    m_bitmaps.push_back(MakeFrame(bitmap, alphaPath, transparent, smooth));
    RebuildFromBitmaps();
}

void CSprite::AddFrameFromBitmap(const TBitmap& bitmap, bool removeBack, bool smooth, bool alphaPath) {
    // Frames without bitmaps belong to a sprite drawn from shared pages. They are read back first,
    // since otherwise the count taken from m_bitmaps below would forget them. If that fails, the
    // sprite stays unchanged.
    if (m_numb > 0 && m_bitmaps.empty() && !TakeOwnFrames()) return;
    // The first frame sets the sprite's size, and later ones are resized to it: a 64 by 64 capture
    // added to a 32 by 32 sprite becomes 32 by 32.
    if (m_numb <= 0) {
        m_width = bitmap.GetWidth();
        m_height = bitmap.GetHeight();
    }
    CBitmap32 frame = MakeFrame(bitmap, alphaPath, removeBack, smooth);
    frame.Resize(m_width, m_height);
    m_bitmaps.push_back(std::move(frame));
    m_numb = int32_t(m_bitmaps.size());
    RebuildFromBitmaps();
}

void CSprite::CopyFrom(const CSprite& source) {
    // Copying a sprite onto itself must stop before Clear, which would wipe the source. Sources of
    // another kind are ignored and leave this sprite as it was.
    if (&source == this || source.m_kind != SPRITE_KIND_BITMAP) return;
    Clear();
    m_width = source.m_width;
    m_height = source.m_height;
    m_bboxLeft = source.m_bboxLeft;
    m_bboxTop = source.m_bboxTop;
    m_bboxRight = source.m_bboxRight;
    m_bboxBottom = source.m_bboxBottom;
    m_transparent = source.m_transparent;
    m_smooth = source.m_smooth;
    m_preload = source.m_preload;
    m_bboxMode = source.m_bboxMode;
    m_preciseCollision = source.m_preciseCollision;
    m_xOrigin = source.m_xOrigin;
    m_yOrigin = source.m_yOrigin;
    m_numb = source.m_numb;
    m_boundingRadius = source.m_boundingRadius;
    // Only shared entries are copied. A sprite's own entries name the source's textures, so this
    // sprite gets new ones below, made over its own textures.
    if (source.DrawsFromSharedPages()) m_pageEntries = source.m_pageEntries;
    m_bitmaps = source.m_bitmaps;
    // The steps are run one by one because RebuildFromBitmaps would compute the bounding box again
    // and lose the one copied above.
    CreateTextures();
    if (!source.DrawsFromSharedPages()) MakePageEntries();
    BuildPreciseMasks();
}

bool CSprite::ReadBackFrames() {
    if (m_kind != SPRITE_KIND_BITMAP) return false;
    // Frames gather in a local list and replace m_bitmaps only when all have been read, so a
    // failure halfway changes nothing.
    std::vector<CBitmap32> frames;
    for (int32_t i = 0; i < m_numb; ++i) {
        const TexturePageEntry* entry = FramePageEntry(i);
        if (!entry) return false;
        // Reads just the trimmed rectangle that the page holds for this frame.
        const std::vector<uint32_t> rect = GR_ReadSurfaceForBitmap(GR_Texture_GetDevice(GR_TPE_PageSlot(*entry)),
                                                                   entry->x, entry->y, entry->width, entry->height);
        if (rect.empty()) return false;
        // The trimmed rectangle goes back into the untrimmed frame; the margins stay 0.
        const int32_t width = std::max<int32_t>(entry->untrimmedWidth, 1);
        const int32_t height = std::max<int32_t>(entry->untrimmedHeight, 1);
        std::vector<uint32_t> pixels(size_t(width) * size_t(height), 0);
        // With a 16 by 16 frame and a rectangle trimmed at offset 3, 4, the rectangle's first
        // pixel lands in row 4, column 3, at index 4 * 16 + 3 = 67. Pixels that would fall outside
        // the frame are skipped so that they cannot write past the buffer.
        for (int32_t y = 0; y < entry->height; ++y) {
            const int32_t row = entry->yOffset + y;
            if (row < 0 || row >= height) continue;
            for (int32_t x = 0; x < entry->width; ++x) {
                const int32_t column = entry->xOffset + x;
                if (column >= 0 && column < width)
                    pixels[size_t(row) * size_t(width) + size_t(column)] =
                        rect[size_t(y) * size_t(entry->width) + size_t(x)];
            }
        }
        const std::unique_ptr<TBitmap> bitmap = BitmapLoader::Create(pixels.data(), width, height)->GetImage(0);
        // The alpha path without removal or smoothing keeps the pixels from being processed a
        // second time.
        frames.push_back(MakeFrame(*bitmap, true, false, false));
    }
    m_bitmaps = std::move(frames);
    return true;
}

bool CSprite::TakeOwnFrames() {
    // Reading back finds the pixels through the page entries, so it must be done before they are
    // dropped.
    if (!DrawsFromSharedPages() || !ReadBackFrames()) return false;
    // The box stays as the data image gave it.
    DropPageEntries();
    // This call and the next return at once while the sprite draws from shared pages, which is why
    // the entries go first.
    CreateTextures();
    MakePageEntries();
    BuildPreciseMasks();
    return true;
}

void CSprite::Merge(const CSprite& source) {
    if (m_numb <= 0) {
        m_width = source.m_width;
        m_height = source.m_height;
    }
    // A sprite drawn from shared pages has no bitmaps here. Duplicating it reads them back, hence
    // the wording of the message.
    if (m_bitmaps.empty())
        return Error_ReportRuntime("sprite_merge() requires the destination sprite to have been duplicated", false);
    if (source.m_bitmaps.empty())
        return Error_ReportRuntime("sprite_merge() requires the source sprite to have been duplicated", false);
    std::vector<CBitmap32> added = source.m_bitmaps;  // the source may be this sprite
    // Looping over the copy matters when a sprite is merged with itself: appending to the list
    // being walked would invalidate the loop. Merging 3 frames with themselves gives 6.
    for (CBitmap32& frame : added) {
        frame.Resize(m_width, m_height);
        m_bitmaps.push_back(std::move(frame));
    }
    m_numb = int32_t(m_bitmaps.size());
    RebuildFromBitmaps();
}

void CSprite::SetAlphaFromSprite(const CSprite& source) {
    if (source.m_numb <= 0) return;
    if (DrawsFromSharedPages())
        return Error_ReportRuntime(
            "sprite_set_alpha_from_sprite() requires the destination sprite to have been duplicated", false);
    if (source.DrawsFromSharedPages())
        return Error_ReportRuntime("sprite_set_alpha_from_sprite() requires the source sprite to have been duplicated",
                                   false);
    if (source.m_bitmaps.empty()) return;
    const std::vector<CBitmap32> alphas = source.m_bitmaps;  // the source may be this sprite
    // Source frames are reused in turn: 5 frames with 2 alphas use 0, 1, 0, 1, 0. The empty check
    // above keeps the remainder from dividing by zero.
    for (size_t i = 0; i < m_bitmaps.size(); ++i) m_bitmaps[i].SetAlphaFromBrightness(alphas[i % alphas.size()]);
    // The entries name texture slots, so they are made again after the textures. The bounding box
    // and precise masks are not rebuilt here.
    CreateTextures();
    MakePageEntries();
}

void CSprite::CreateTextures() {
    // The old textures are released while m_textures still lists them; clearing the list first
    // would lose their slots.
    FreeTextures();
    m_textures.clear();
    if (DrawsFromSharedPages()) return;
    // One slot per bitmap, in the same order, since MakePageEntries pairs them by index.
    m_textures.assign(m_bitmaps.size(), -1);
    for (size_t i = 0; i < m_bitmaps.size(); ++i) {
        m_textures[i] = GR_Texture_CreateFromBitmap(&m_bitmaps[i]);
        if (m_preload) GR_Texture_Preload(m_textures[i]);
    }
}

void CSprite::MakePageEntries() {
    // Entries shared with the data image stay: the frames are drawn from them.
    if (DrawsFromSharedPages()) return;
    DropPageEntries();
    for (size_t i = 0; i < m_bitmaps.size(); ++i) {
        const auto width = int16_t(m_bitmaps[i].GetWidth()), height = int16_t(m_bitmaps[i].GetHeight());
        TexturePageEntry entry;
        // Each frame has its texture to itself and is not trimmed, so the three sizes are equal
        // and the position and offsets keep their defaults.
        entry.width = entry.cropWidth = entry.untrimmedWidth = width;
        entry.height = entry.cropHeight = entry.untrimmedHeight = height;
        // The slot is kept as a 16-bit pattern: 40000 is stored as -25536. Get it through
        // GR_TPE_PageSlot, as the readers here do, not from the signed field.
        entry.page = int16_t(uint16_t(i < m_textures.size() ? m_textures[i] : -1));
        m_pageEntries.push_back(GR_TPE_Add(entry));
    }
    // Tells entries made here from those shared with the data image.
    m_ownPageEntries = !m_pageEntries.empty();
}

// Callers set the size, frame count, box mode and m_preload first. Entries are dropped at the
// start because CreateTextures does nothing while the sprite draws from shared pages, and new
// entries need the new texture slots.
void CSprite::RebuildFromBitmaps() {
    DropPageEntries();
    CreateTextures();
    MakePageEntries();
    ComputeBoundingBox();
    BuildPreciseMasks();
}

std::unique_ptr<TBitmap> CSprite::GetFrameBitmap(int32_t frame) const {
    // The count can exceed the number of bitmaps, as in a sprite drawn from shared pages, so both
    // limits are tested. The negative test must precede the cast to size_t.
    if (m_kind != SPRITE_KIND_BITMAP || frame < 0 || frame >= m_numb || size_t(frame) >= m_bitmaps.size())
        return nullptr;
    return m_bitmaps[size_t(frame)].ToTBitmap();
}
