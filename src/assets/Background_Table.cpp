// The background records, the "BGND" chunk, the ways backgrounds are made and the list.
#include "assets/Background_Table.h"

#include <algorithm>
#include <cstring>

#include "assets/Asset_List.h"
#include "assets/Asset_UrlFetch.h"
#include "core/Async_EventKind.h"
#include "core/Console.h"
#include "core/Format_Number.h"
#include "core/MemoryManager.h"
#include "data/File_Manage.h"
#include "image/Image_Data.h"
#include "image/Image_Reader.h"
#include "render/GR_Bitmap.h"
#include "render/GR_Image.h"
#include "render/GR_ReadBack.h"
#include "render/GR_ScreenRead.h"
#include "render/GR_Surface.h"
#include "render/GR_TPage.h"
#include "render/GR_Texture.h"
#include "render/GR_Transform.h"

namespace {

// A page entry's untrimmed size is two 16-bit values at offsets 16 and 18, inside the 22 bytes
// that ReadChunkEntry checks before it reads them.
constexpr uint32_t kPageEntryBytes = 22;
constexpr uint32_t kUntrimmedWidthAt = 16;
constexpr uint32_t kUntrimmedHeightAt = 18;
constexpr uint32_t kTilesetVersion = 2;
constexpr uint32_t kOpaqueRed = 0x0000FF;

// The list owns the records. Each lies in its own allocation, so appending a slot does not move
// the others, and a pointer from Background_Get holds until its slot is deleted or the list is
// cleared.
AssetList<CBackground> g_backgrounds;

// The decoded pixels as a 32-bit bitmap; null when the decode failed.
std::unique_ptr<TBitmap> AsBitmap(const GR_DecodedImage& image) {
    if (!image) return nullptr;
    return BitmapLoader::Create(image.pixels.data(), image.width, image.height)->GetImage(0);
}

// The decoder that the first bytes name: JPEG, GIF or PNG.
GR_DecodedImage DecodeImage(const uint8_t* bytes, uint32_t size) {
    // Each test checks the size before it looks at the bytes, so short or empty input falls
    // through to the empty image, which AsBitmap turns into null.
    if (size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return ImageDecode_JPEG(bytes, size);
    // "GIF8" is the start shared by the GIF87a and GIF89a signatures.
    if (size >= 4 && std::memcmp(bytes, "GIF8", 4) == 0) return ImageDecode_GIF(bytes, size);
    if (size >= 4 && bytes[0] == 0x89 && std::memcmp(bytes + 1, "PNG", 3) == 0) return GR_PNG_Load(bytes, size);
    return {};
}

void ReadBackgroundChunk(ImageReader& body) { Background_LoadChunk(body); }

}  // namespace

// ---- CBackground ----

CBackground::~CBackground() { FreeTexture(); }

// The makers call this first and set their fields afterwards, since it clears the flags and size
// as well as the image. The constructor calls it too, with m_texture still -1, so it relies on
// GR_Texture_Free accepting -1.
void CBackground::Reset() {
    m_bitmap.reset();
    m_width = m_height = 0;
    m_transparent = m_smooth = m_preload = false;
    m_tileset = BackgroundTileset{};
    m_page = -1;
    FreeTexture();
}

TexturePageEntry* CBackground::GetPageEntry() const { return GR_TPE_Get(m_page); }

// Setting the slot to -1 keeps a later call, such as the destructor's, from freeing a slot that
// may by then belong to another image.
void CBackground::FreeTexture() {
    GR_Texture_Free(m_texture);
    m_texture = -1;
}

// Takes the entry's words strictly in sequence, so a read whose value is dropped must stay, or the
// later fields shift. It makes no texture; Background_InitTextures does that afterwards.
void CBackground::ReadChunkEntry(ImageReader& entry, bool newerFormat) {
    Reset();
    entry.U32();  // the name, which the list keeps
    m_transparent = entry.U32() != 0;
    m_smooth = entry.U32() != 0;
    m_preload = entry.U32() != 0;
    // An offset of 0 means no page entry: the handle stays -1 and the size 0.
    if (const uint32_t pageAt = entry.U32()) {
        // Page entries live in "TPAG", outside this chunk: they only have to lie in the image.
        const ImageReader page = entry.Whole().View(pageAt, kPageEntryBytes, "background page entry");
        // A page entry outside the image has faulted the reader by now; leaving here keeps its
        // bytes from being read, and LoadTable then ends the load.
        if (!entry.Ok()) return;
        m_page = GR_TPE_FromImage(pageAt);
        // The view is addressed by offsets in the whole image, hence pageAt is added to the
        // field's own offset.
        m_width = page.I16At(pageAt + kUntrimmedWidthAt);
        m_height = page.I16At(pageAt + kUntrimmedHeightAt);
    }
    // The version word is read for the newer format alone, as an older entry ends before it. A
    // version below 2 leaves the tileset at its zeros.
    if (!newerFormat || entry.U32() < kTilesetVersion) return;
    BackgroundTileset& t = m_tileset;
    // The order of this list is the order of the words in the entry, not a free choice.
    for (int32_t* field : {&t.tileWidth, &t.tileHeight, &t.borderX, &t.borderY, &t.columns, &t.framesPerTile,
                           &t.tileCount})
        *field = entry.I32();
    // Passing over this word keeps the cursor in step; without it the frame time would be read
    // four bytes early.
    entry.U32();  // not read
    t.frameTime = int64_t(entry.U64());
    // Widening before the multiplication keeps the product from wrapping at 32 bits: 48 tiles of 4
    // frames give 192 ids.
    const uint64_t ids = uint64_t(uint32_t(t.tileCount)) * uint32_t(t.framesPerTile);
    // Checked before the resize, so that a damaged count does not decide how much memory is taken.
    if (!entry.Fits(ids, 4, "tile ids")) return;
    t.tileIds.resize(ids);
    for (uint32_t& id : t.tileIds) id = entry.U32();
}

// Has to run after each change to m_bitmap, or the texture goes on showing the old pixels. The old
// slot is freed first because m_texture is about to be overwritten.
void CBackground::RecreateTexture() {
    FreeTexture();
    m_texture = GR_Texture_CreateFromBitmap(m_bitmap.get());
    // The flag is read here, so the makers set m_preload before they hand over their bitmap.
    if (m_preload) GR_Texture_Preload(m_texture);
}

void CBackground::SetOwnBitmap(CBitmap32 bitmap) {
    m_bitmap = std::make_unique<CBitmap32>(std::move(bitmap));
    RecreateTexture();
}

void CBackground::CreateFromBitmap(const TBitmap& bitmap, bool transparent, bool smooth, bool preload,
                                   bool keepAlpha) {
    Reset();
    m_transparent = transparent;
    m_smooth = smooth;
    m_preload = preload;
    m_width = bitmap.GetWidth();
    m_height = bitmap.GetHeight();
    const int32_t most = GR_D3D_MaxTextureSize();
    // Each side is cut on its own: with a limit of 4096, an image of 5000 x 300 becomes a red one
    // of 4096 x 300. The flags stay as asked.
    if (m_width > most || m_height > most) {
        dbg_printf("Error creating background: image width or height exceeds maximum texture size of %d\n", most);
        m_width = std::min(m_width, most);
        m_height = std::min(m_height, most);
        return SetOwnBitmap(CBitmap32::CreateFilled(m_width, m_height, kOpaqueRed));
    }
    // The list functions pass keepAlpha as the opposite of transparent, so an image loaded or
    // captured through them takes the first conversion exactly when it is not transparent.
    SetOwnBitmap(keepAlpha ? CBitmap32::CreateFrom32Bit(bitmap, transparent, smooth)
                           : CBitmap32::CreateFromTBitmap(bitmap, transparent, smooth));
}

void CBackground::CreateFilled(int32_t width, int32_t height, int32_t colour, bool preload) {
    Reset();
    m_preload = preload;
    CBitmap32 bitmap = CBitmap32::CreateFilled(width, height, uint32_t(colour));
    // The size comes from the bitmap made rather than from the arguments, and has to be read
    // before std::move gives the bitmap away.
    m_width = bitmap.GetWidth();
    m_height = bitmap.GetHeight();
    SetOwnBitmap(std::move(bitmap));
}

void CBackground::CreateGradient(int32_t width, int32_t height, int32_t colour1, int32_t colour2, int32_t kind,
                                 bool preload) {
    Reset();
    m_preload = preload;
    CBitmap32 bitmap = CBitmap32::CreateGradient(width, height, uint32_t(colour1), uint32_t(colour2), kind);
    m_width = bitmap.GetWidth();
    m_height = bitmap.GetHeight();
    SetOwnBitmap(std::move(bitmap));
}

void CBackground::CopyFrom(const CBackground& other) {
    // Copying onto itself would lose the image, since Reset clears the source before it is read.
    if (&other == this) return;
    Reset();
    m_width = other.m_width;
    m_height = other.m_height;
    m_transparent = other.m_transparent;
    m_smooth = other.m_smooth;
    m_preload = other.m_preload;
    // The page entry is shared through its handle, so the copy draws from the same texture page
    // until MakeOwnBitmap gives it pixels.
    m_page = other.m_page;
    if (other.m_bitmap) m_bitmap = std::make_unique<CBitmap32>(*other.m_bitmap);
    // The copy makes a texture of its own; with a shared slot, both destructors would free the
    // same one.
    RecreateTexture();
}

// Moves a background off its texture page by reading the page's pixels back, so it needs the
// page's texture to exist on the device. The flags stay as they were.
bool CBackground::MakeOwnBitmap() {
    const TexturePageEntry* page = GetPageEntry();
    if (m_bitmap || !page) return false;
    const int32_t width = page->width, height = page->height;
    const std::vector<uint32_t> pixels =
        GR_ReadSurfaceForBitmap(GR_Texture_GetDevice(GR_TPE_PageSlot(*page)), page->x, page->y, width, height);
    // When the read fails nothing has been changed yet, and the background goes on drawing from
    // its page.
    if (pixels.empty() || width <= 0 || height <= 0) return false;
    const std::unique_ptr<TBitmap> bitmap = BitmapLoader::Create(pixels.data(), width, height)->GetImage(0);
    m_bitmap = std::make_unique<CBitmap32>(CBitmap32::CreateFrom32Bit(*bitmap, false, false));
    // The draw methods prefer a page entry, so the handle has to go for the new texture to be
    // used.
    m_page = -1;
    RecreateTexture();
    return true;
}

// Both sides need pixels of their own. A background lying on a texture page has none until
// MakeOwnBitmap has run, so it ends in the message with nothing changed.
void CBackground::SetAlphaFrom(const CBackground& other) {
    if (!m_bitmap || !other.m_bitmap) {
        dbg_printf("Both bitmaps need to be duplicated first\n");
        return;
    }
    m_bitmap->SetAlphaFromBrightness(*other.m_bitmap);
    RecreateTexture();
}

// The record is touched only after the decode succeeds, so bytes that no decoder takes leave the
// present image in place.
bool CBackground::Decode(const uint8_t* bytes, uint32_t size, bool transparent, bool smooth, bool preload,
                         bool keepAlpha) {
    const std::unique_ptr<TBitmap> bitmap = AsBitmap(DecodeImage(bytes, size));
    if (!bitmap) return false;
    CreateFromBitmap(*bitmap, transparent, smooth, preload, keepAlpha);
    return true;
}

bool CBackground::LoadFile(const char* name, bool transparent, bool smooth, bool preload, bool keepAlpha) {
    int32_t size = 0;
    uint8_t* bytes = File_ReadFound(name, &size);
    // The old texture goes before the decode is tried, so it is gone even when the new file cannot
    // be decoded.
    FreeTexture();
    // The null test comes first, so a file that could not be read goes straight to the message and
    // Decode is not called.
    if (!bytes || !Decode(bytes, uint32_t(size), transparent, smooth, preload, keepAlpha))
        dbg_printf("Failed to decode background data in %s\n", name ? name : "");
    MemoryManager_Free(bytes);
    return true;
}

// Needs an own bitmap: a background on a texture page answers false until MakeOwnBitmap has run.
// Row(0) is passed as the start of the whole picture, which takes the rows to lie one after
// another.
bool CBackground::SaveAsPng(const char* name) const {
    const std::unique_ptr<TBitmap> rgba = m_bitmap ? m_bitmap->ToTBitmap() : nullptr;
    if (!rgba) return false;
    write_png_file(name, rgba->Row(0), rgba->GetWidth(), rgba->GetHeight());
    return true;
}

// ---- the list ----

void Background_RegisterChunkReader() { Runner_SetChunkHandler("BGND", {ReadBackgroundChunk, Background_FreeAll}); }

// Layers_InUse decides how far each entry is read, so it must have its final value before this
// chunk is loaded.
void Background_LoadChunk(ImageReader& body) {
    g_backgrounds.LoadTable(body, "background offsets", [](CBackground& record, ImageReader& entry) {
        record.ReadChunkEntry(entry, Layers_InUse);
    });
}

// Destroying the records frees their textures too, through the destructor.
void Background_FreeAll() { g_backgrounds.Clear(); }

// Must follow the load of the chunk, which leaves the records without textures. Empty slots are
// passed over.
void Background_InitTextures() {
    g_backgrounds.ForEach([](CBackground& record) { record.RecreateTexture(); });
}

void Background_FreeNames() { Background_FreeAll(); }

int32_t Background_Count() { return g_backgrounds.Count(); }
bool Background_IsValid(int32_t index) { return g_backgrounds.IsValid(index); }
CBackground* Background_Get(int32_t index) { return g_backgrounds.Get(index); }
const char* Background_GetName(int32_t index) { return g_backgrounds.GetName(index); }
int32_t Background_FindByName(const char* name) { return g_backgrounds.FindByName(name); }

// The number in the name is the new index: with five slots in the list, deleted ones included, the
// new one is "__newbackground5".
int32_t Background_CreateNew() {
    return g_backgrounds.Append(std::make_unique<CBackground>(), "__newbackground%d");
}

namespace {

// A new background holding the captured pixels; its index, also when nothing was captured.
int32_t CreateFromCapture(const std::unique_ptr<TBitmap>& bitmap, bool transparent, bool smooth, bool preload,
                          bool keepAlpha) {
    const int32_t index = Background_CreateNew();
    if (bitmap) Background_Get(index)->CreateFromBitmap(*bitmap, transparent, smooth, preload, keepAlpha);
    return index;
}

}  // namespace

// The capture is clipped to the view rectangle, as a sprite's is.
int32_t Background_CreateFromScreen(int32_t x, int32_t y, int32_t width, int32_t height, bool removeBack,
                                    bool smooth) {
    // removeBack serves twice, as the transparent flag and, turned round, as keepAlpha.
    return CreateFromCapture(GR_ReadScreenToBitmap(x, y, width, height), removeBack, smooth, false, !removeBack);
}

int32_t Background_CreateFromSurface(int32_t surface, int32_t x, int32_t y, int32_t width, int32_t height,
                                     bool removeBack, bool smooth) {
    return CreateFromCapture(GR_Surface_ToBitmap(surface, x, y, width, height), removeBack, smooth, true, !removeBack);
}

namespace {

// A background fetched from a URL: its slot and flags (bit 0 transparent, bit 1 smooth, bit 2
// preload), carried as the request's user data.
struct UrlLoad {
    // An index rather than a pointer, because the background may be deleted while the request is
    // under way; UrlLoaded looks the slot up again.
    int32_t index;
    uint32_t flags;
};

void FreeUrlLoad(void* userData) { delete static_cast<UrlLoad*>(userData); }

// The request finished: the image-loaded event's map in every case, and the picture decoded into
// the slot when a whole response arrived and the slot still holds a background.
int32_t UrlLoaded(const UrlFetchResult& result, void* userData, int32_t* mapIndex) {
    const UrlLoad& load = *static_cast<const UrlLoad*>(userData);
    *mapIndex = Asset_ImageLoadedMap(result, load.index);
    CBackground* record = Background_Get(load.index);
    if (result.httpStatus == 200 && result.size > 0 && record) {
        const bool transparent = load.flags & 1;
        // The masked bits turn into bool, so 2 and 4 both count as true. A failed decode is only
        // logged, and the event is still delivered.
        if (!record->Decode(result.data, uint32_t(result.size), transparent, load.flags & 2, load.flags & 4,
                            !transparent))
            dbg_printf("Failed to decode background data in %s\n", result.url);
    }
    return ASYNC_IMAGE_LOADED;
}

void StartUrlLoad(const char* url, int32_t index, bool transparent, bool smooth, bool preload) {
    // Transparent with preload gives 1 | 4 = 5, which UrlLoaded takes apart again as transparent,
    // not smooth, preload, and so keepAlpha false.
    const uint32_t flags = (transparent ? 1u : 0u) | (smooth ? 2u : 0u) | (preload ? 4u : 0u);
    // The request owns the new UrlLoad from here on and frees it through FreeUrlLoad, at once when
    // no request is made, so it must not be used after this call.
    Asset_FetchUrl(url, &UrlLoaded, &FreeUrlLoad, new UrlLoad{index, flags});
}

}  // namespace

int32_t Background_Add(const char* name, bool transparent, bool smooth, bool preload) {
    if (Asset_IsUrl(name)) {
        const int32_t index = Background_CreateNew();
        StartUrlLoad(name, index, transparent, smooth, preload);
        return index;
    }
    // Tested before the slot is appended, so a missing file leaves no empty background behind.
    if (!name || !File_NameExists(name)) return -1;
    const int32_t index = Background_CreateNew();
    // LoadFile's answer is not needed: a file that cannot be decoded still keeps its new slot and
    // index.
    Background_Get(index)->LoadFile(name, transparent, smooth, preload, !transparent);
    return index;
}

bool Background_Replace(int32_t index, const char* name, bool transparent, bool smooth, bool preload) {
    // Being in range is enough, so a deleted slot can be filled again.
    if (!g_backgrounds.InRange(index)) return false;
    if (Asset_IsUrl(name)) {
        // UrlLoaded decodes only into a slot that holds a record, so an empty slot gets one now.
        if (!Background_Get(index)) g_backgrounds.Refill(index);
        StartUrlLoad(name, index, transparent, smooth, preload);
        return false;
    }
    if (!name || !File_NameExists(name)) return false;
    // Refill reuses a record that is there, so pointers to it stay good while its image changes.
    return g_backgrounds.Refill(index).LoadFile(name, transparent, smooth, preload, !transparent);
}

bool Background_Delete(int32_t index) { return g_backgrounds.Delete(index); }

int32_t Background_Duplicate(int32_t index) {
    if (!Background_IsValid(index)) return -1;
    const int32_t copy = Background_CreateNew();
    CBackground& record = *Background_Get(copy);
    // Both references are taken after the append. CopyFrom may leave the copy on the source's
    // texture page, which is why MakeOwnBitmap follows.
    record.CopyFrom(*Background_Get(index));
    // If the page cannot be read back, the copy stays on the shared page and its index is still
    // answered.
    record.MakeOwnBitmap();
    return copy;
}

// Unlike a duplicate, the result may go on sharing the source's page entry. Assigning a background
// to itself changes nothing and answers true.
bool Background_Assign(int32_t destination, int32_t source) {
    if (!Background_IsValid(source) || !g_backgrounds.InRange(destination)) return false;
    g_backgrounds.Refill(destination).CopyFrom(*Background_Get(source));
    return true;
}

bool Background_ReplaceKeepingFlags(int32_t index, const char* name) {
    const CBackground* record = Background_Get(index);
    // The flags are passed by value, so the Reset during the reload of this same record cannot
    // alter them.
    return record && Background_Replace(index, name, record->IsTransparent(), record->IsSmooth(), record->IsPreload());
}

// An index without a background draws nothing.
void Background_DrawTiled(int32_t index, float x, float y, float xscale, float yscale, bool htiled, bool vtiled,
                          float left, float top, float width, float height, int32_t colour, float alpha) {
    if (const CBackground* record = Background_Get(index))
        record->DrawTiled(x, y, xscale, yscale, htiled, vtiled, left, top, width, height, colour, alpha);
}

void Background_ResetState() { g_backgrounds.Clear(); }
