/*
 * Fills sprite slots while the program runs, from files, URLs, other slots, or pixels read back
 * from the screen or a surface. File, copy and capture sources are finished when the call returns;
 * a URL only starts a request, and UrlLoaded fills the slot when the response comes. A pending
 * request remembers its sprite by table index, not by pointer, so the slot is looked up again on
 * completion. New sprites get an empty slot first and are loaded into it, which is why a failed
 * file load has to take the slot away again.
 */
#include "assets/Sprite_Runtime.h"

#include <cstring>
#include <strings.h>

#include "assets/Asset_UrlFetch.h"
#include "assets/Sprite_Table.h"
#include "core/Async_EventKind.h"
#include "core/Console.h"
#include "data/File_Manage.h"
#include "render/GR_Bitmap.h"
#include "render/GR_ScreenRead.h"
#include "render/GR_Surface.h"

namespace {

bool IsVectorFile(const char* name) {
    const size_t length = std::strlen(name);
    // The length test keeps the start of the comparison inside the string: "a.QXS" has 5
    // characters, so it compares from index 1 and matches.
    return length >= 4 && strcasecmp(name + length - 4, ".qxs") == 0;
}

// A sprite fetched from a URL: its slot and how to load it, carried as the request's user data.
struct UrlLoad {
    int32_t index;
    SpriteLoadOptions options;
};

// Pairs with the new in StartUrlLoad. UrlLoaded only reads the record, so it must not delete it as
// well.
void FreeUrlLoad(void* userData) { delete static_cast<UrlLoad*>(userData); }

// The request finished: the event's map in every case; the picture decoded into the slot when a
// whole response arrived and the slot still holds a sprite. A decoding failure shows only on the
// console: "status" tells whether data arrived.
int32_t UrlLoaded(const UrlFetchResult& result, void* userData, int32_t* mapIndex) {
    const UrlLoad& load = *static_cast<const UrlLoad*>(userData);
    *mapIndex = Asset_ImageLoadedMap(result, load.index);
    CSprite* sprite = Sprite_Get(load.index);
    // The map is already filled, so a 404 still reports its event. Sizes of zero or below stop
    // here, which keeps the unsigned cast below from turning a negative size into a huge one.
    if (result.httpStatus != 200 || result.size <= 0 || !sprite) return ASYNC_IMAGE_LOADED;
    const auto size = uint32_t(result.size);
    // The format comes from the first bytes, not from the URL's ending. Unlike LoadFromFile there
    // is no second attempt as PNG, so bytes of an unknown kind are not decoded.
    if (!sprite->LoadEncoded(Sprite_SniffImage(result.data, size), result.data, size, load.options))
        dbg_printf("Failed to decode data in Sprite_Add %s\n", result.url);
    return ASYNC_IMAGE_LOADED;
}

// The options are copied into a heap record because the response can arrive after the caller's own
// options are gone.
void StartUrlLoad(const char* url, int32_t index, const SpriteLoadOptions& options) {
    Asset_FetchUrl(url, &UrlLoaded, &FreeUrlLoad, new UrlLoad{index, options});
}

}  // namespace

int32_t Sprite_Add(const char* name, const SpriteLoadOptions& options) {
    if (!name) return -1;
    const int32_t index = Sprite_CreateEmpty();
    if (Asset_IsUrl(name)) {
        // The caller gets the index of a sprite that is still empty. UrlLoaded does not drop the
        // slot when the download fails, so the index stays in use.
        StartUrlLoad(name, index, options);
        return index;
    }
    CSprite& sprite = *Sprite_Get(index);
    // A missing file never reaches a loader. Vector files take only the origin from the options.
    const bool loaded = File_NameExists(name) && (IsVectorFile(name)
                                                      ? sprite.LoadVectorFile(name, options.xOrigin, options.yOrigin)
                                                      : sprite.LoadFromFile(name, options));
    if (loaded) return index;
    // Removes whichever slot is last, so nothing between Sprite_CreateEmpty and here may append
    // another one.
    Sprite_DropLastSlot();
    return -1;
}

bool Sprite_Replace(int32_t index, const char* name, const SpriteLoadOptions& options) {
    if (index < 0 || index >= Sprite_Count() || !name) return false;
    if (Asset_IsUrl(name)) {
        Sprite_Refill(index);
        StartUrlLoad(name, index, options);
        return false;
    }
    // The existence test comes first so that a missing file ends the expression before
    // Sprite_Refill touches the slot.
    return File_NameExists(name) && Sprite_Refill(index)->LoadFromFile(name, options);
}

int32_t Sprite_Duplicate(int32_t index) {
    const CSprite* source = Sprite_Get(index);
    if (!source) return -1;
    const int32_t copy = Sprite_CreateEmpty();
    CSprite& sprite = *Sprite_Get(copy);
    sprite.CopyFrom(*source);
    // A source drawn from shared pages hands over page entries but no bitmaps, so the frames are
    // read back here. If that fails, the copy goes on drawing from the shared pages.
    if (sprite.FrameBitmaps().empty()) sprite.TakeOwnFrames();
    return copy;
}

bool Sprite_Assign(int32_t destination, int32_t source) {
    const CSprite* from = Sprite_Get(source);
    // The destination is refilled only once the source is known to exist; a bad source index
    // leaves it alone.
    CSprite* to = from ? Sprite_Refill(destination) : nullptr;
    if (!to) return false;
    // No read-back follows as in Sprite_Duplicate, so a sprite drawn from shared pages still draws
    // from them in its new slot.
    to->CopyFrom(*from);
    return true;
}

namespace {

// Captures keep their alpha unless the background is removed.
int32_t CreateFromCapture(const std::unique_ptr<TBitmap>& bitmap, bool removeBack, bool smooth, bool preload,
                          int32_t xOrigin, int32_t yOrigin) {
    const int32_t index = Sprite_CreateEmpty();
    // The last argument is the alpha path: with removeBack set it is false, and the picture is
    // made opaque before its background is removed.
    if (bitmap)
        Sprite_Get(index)->CreateFromBitmap(*bitmap, true, removeBack, smooth, preload, xOrigin, yOrigin, !removeBack);
    return index;
}

void AddCapture(CSprite& sprite, const std::unique_ptr<TBitmap>& bitmap, bool removeBack, bool smooth) {
    if (bitmap) sprite.AddFrameFromBitmap(*bitmap, removeBack, smooth, !removeBack);
}

}  // namespace

int32_t Sprite_CreateFromScreen(int32_t x, int32_t y, int32_t width, int32_t height, bool removeBack, bool smooth,
                                int32_t xOrigin, int32_t yOrigin) {
    return CreateFromCapture(GR_ReadScreenToBitmap(x, y, width, height), removeBack, smooth, true, xOrigin, yOrigin);
}

int32_t Sprite_CreateFromSurface(int32_t surface, int32_t x, int32_t y, int32_t width, int32_t height,
                                 bool removeBack, bool smooth, int32_t xOrigin, int32_t yOrigin) {
    return CreateFromCapture(GR_Surface_ToBitmap(surface, x, y, width, height), removeBack, smooth, false, xOrigin,
                             yOrigin);
}

void Sprite_AddFromScreen(CSprite& sprite, int32_t x, int32_t y, int32_t width, int32_t height, bool removeBack,
                          bool smooth) {
    AddCapture(sprite, GR_ReadScreenToBitmap(x, y, width, height), removeBack, smooth);
}

void Sprite_AddFromSurface(CSprite& sprite, int32_t surface, int32_t x, int32_t y, int32_t width, int32_t height,
                           bool removeBack, bool smooth) {
    AddCapture(sprite, GR_Surface_ToBitmap(surface, x, y, width, height), removeBack, smooth);
}

bool Sprite_ReplaceKeepingFlags(int32_t sprite, const char* fileName, int32_t images) {
    const CSprite* record = Sprite_Get(sprite);
    if (!record) return false;
    // The settings are copied out before Sprite_Replace refills the very slot that record points
    // to.
    SpriteLoadOptions options;
    options.frames = images;
    options.precise = record->m_preciseCollision;
    options.transparent = record->m_transparent;
    options.smooth = record->m_smooth;
    options.xOrigin = record->m_xOrigin;
    options.yOrigin = record->m_yOrigin;
    // A sprite that is not transparent keeps the file's alpha, and LoadStrip then skips smoothing
    // too, though the flag is still stored.
    options.keepFileAlpha = !record->m_transparent;
    return Sprite_Replace(sprite, fileName, options);
}
