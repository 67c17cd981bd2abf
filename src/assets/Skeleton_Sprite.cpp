/*
 * Loads the shared atlas and skeleton data of a skeleton sprite through the plug-in's function
 * table, from a data-image entry or from a pair of files, and lists their contents into ds lists.
 * Skeleton_SpriteOf is the lazy way in: on first need it reads and unscrambles the entry, then
 * hands it to LoadFromData. Skeleton_LoadSpriteFiles loads into a separate object and touches the
 * sprite only once that succeeds. Both loaders make the atlas before the data, which is read over
 * it; the listing methods need a skeleton that loaded.
 */
#include "assets/Skeleton_Sprite.h"

#include <string_view>
#include <vector>

#include "assets/Skeleton_BackEnd.h"
#include "assets/Sprite_Resource.h"
#include "core/Console.h"
#include "data/DS_List.h"
#include "data/DS_Map.h"
#include "image/Image_Data.h"

namespace {

const char* OrEmpty(const char* text) { return text ? text : ""; }

// A null name is appended as an empty string rather than skipped, so the names keep the plug-in's
// order and count.
void AppendText(CDS_List& list, const char* text) {
    ScriptValue value;
    value.InitString(OrEmpty(text));
    list.Add(value);
    value.FreePayload();
}

}  // namespace

void SkeletonSpriteDelete::operator()(CSkeletonSprite* skeleton) const { delete skeleton; }

// The key depends only on the position, so each text starts again from the seed and must be
// unscrambled once, from its first byte. After 0x5A (90) comes 90 * 91 = 8190, which is 254 modulo
// 256, then 2, then 6. A first byte of 0xD5 becomes 0x7B.
void Skeleton_Unscramble(uint8_t* text, uint32_t length) {
    uint8_t key = SKELETON_TEXT_SEED;
    for (uint32_t i = 0; i < length; ++i) {
        text[i] = uint8_t(text[i] - key);
        key = uint8_t(key * (key + 1));
    }
}

// The texts are copied before they are unscrambled: the image keeps its stored bytes, so a sprite
// loaded again reads them as they were.
bool Skeleton_ReadEntry(const CSprite& sprite, const std::vector<uint8_t>& image, SkeletonEntry& out) {
    const uint64_t start = sprite.m_skeletonText, skeleton = sprite.m_skeletonTextLength;
    const uint64_t atlas = sprite.m_atlasTextLength, png = sprite.m_atlasImageLength;
    // The sum is taken in 64 bits, so that large 32-bit lengths cannot wrap to a small value and
    // pass. The three blocks lie back to back: with start 1000 and lengths 200, 50 and 300, the
    // atlas is at 1200, the page image at 1250, and the data image needs at least 1550 bytes.
    if (sprite.m_kind != SPRITE_KIND_SKELETON || start == 0 || start + skeleton + atlas + png > image.size())
        return false;
    const auto* text = reinterpret_cast<const char*>(image.data() + start);
    out.skeleton.assign(text, size_t(skeleton));
    out.atlas.assign(text + skeleton, size_t(atlas));
    Skeleton_Unscramble(reinterpret_cast<uint8_t*>(out.skeleton.data()), uint32_t(skeleton));
    Skeleton_Unscramble(reinterpret_cast<uint8_t*>(out.atlas.data()), uint32_t(atlas));
    // Unlike the texts, the page image is not copied: the entry points into `image`, which must
    // stay alive and unmoved while the entry is used.
    out.png = image.data() + start + skeleton + atlas;
    out.pngLength = uint32_t(png);
    out.pageWidth = int32_t(sprite.m_atlasWidth);
    out.pageHeight = int32_t(sprite.m_atlasHeight);
    return true;
}

bool CSkeletonSprite::LoadFromData(const SkeletonEntry& entry) {
    Free();
    const QxSkeletonPlugin* api = Skeleton_Api();
    if (!api) return false;
    // The plug-in asks the host for page textures while it creates the atlas, so the page image
    // has to be held before that call. It is dropped straight after, so that no later atlas picks
    // it up.
    Skeleton_HoldPageImage(entry.png, entry.pngLength, entry.pageWidth, entry.pageHeight);
    m_atlas = api->atlas_create(entry.atlas.c_str(), int32_t(entry.atlas.size()), "");
    Skeleton_ClearPageImage();
    if (!m_atlas) return false;
    char error[256] = "";
    m_data = api->data_read(m_atlas, entry.skeleton.c_str(), int32_t(entry.skeleton.size()), error, sizeof error);
    if (!m_data) dbg_printf("Error: %s\n", error);
    // When only the data failed, the atlas stays until the next load or the destructor calls Free;
    // IsValid is false meanwhile.
    return IsValid();
}

bool CSkeletonSprite::LoadFromFile(const char* path) {
    const std::string_view whole = OrEmpty(path);
    const size_t separator = whole.find_last_of("\\/");
    const size_t start = separator == std::string_view::npos ? 0 : separator + 1;
    const size_t dot = whole.find_last_of('.');
    // A dot counts only inside the file name: "art/hero.v2.json" gives the folder "art/" and the
    // name "hero.v2", while "art.v1/hero" keeps the name "hero", as its dot lies before the start.
    const size_t end = dot != std::string_view::npos && dot >= start ? dot : whole.size();
    Skeleton_ClearPageImage();
    return LoadFiles(std::string(whole.substr(start, end - start)), std::string(whole.substr(0, start)));
}

bool CSkeletonSprite::LoadFiles(const std::string& name, const std::string& folder) {
    Free();
    const QxSkeletonPlugin* api = Skeleton_Api();
    if (!api) return false;
    m_atlas = api->atlas_create_from_file((folder + name + ".atlas").c_str());
    if (!m_atlas) {
        dbg_printf("Error: cannot read the atlas %s%s.atlas\n", folder.c_str(), name.c_str());
        return false;
    }
    if (api->atlas_region_count(m_atlas) > 0) {
        int32_t x = 0, y = 0;
        api->atlas_region_place(m_atlas, 0, &x, &y);
        dbg_printf("First region name: %s, x: %d, y: %d\n", OrEmpty(api->atlas_region_name(m_atlas, 0)), x, y);
    }
    if (api->atlas_page_count(m_atlas) > 0) {
        int32_t width = 0, height = 0;
        api->atlas_page_size(m_atlas, 0, &width, &height);
        dbg_printf("First page name: %s, size: %d, %d\n", OrEmpty(api->atlas_page_name(m_atlas, 0)), width, height);
    }
    char error[256] = "";
    m_data = api->data_read_file(m_atlas, (folder + name + ".json").c_str(), error, sizeof error);
    if (!m_data) {
        dbg_printf("Error: %s\n", error);
        return false;
    }
    const int32_t skin = api->data_default_skin(m_data);
    dbg_printf("Default skin name: %s\n", skin >= 0 ? OrEmpty(api->data_skin_name(m_data, skin)) : "(none)");
    return true;
}

void CSkeletonSprite::Free() {
    const QxSkeletonPlugin* api = Skeleton_Api();
    // The data goes before the atlas it was read over. Clearing both pointers lets Free run again,
    // as it does on a reload and in the destructor.
    if (api && m_data) api->data_dispose(m_data);
    if (api && m_atlas) api->atlas_dispose(m_atlas);
    m_data = nullptr;
    m_atlas = nullptr;
}

// Needs a valid skeleton and a present plug-in, as neither is checked here; null when the data has
// no animations.
const char* CSkeletonSprite::FirstAnimationName() const {
    const QxSkeletonPlugin& api = *Skeleton_Api();
    return api.data_animation_count(m_data) > 0 ? api.data_animation_name(m_data, 0) : nullptr;
}

void CSkeletonSprite::ListAnimations(CDS_List& list) const {
    const QxSkeletonPlugin& api = *Skeleton_Api();
    for (int32_t i = 0; i < api.data_animation_count(m_data); ++i) AppendText(list, api.data_animation_name(m_data, i));
}

void CSkeletonSprite::ListSkins(CDS_List& list) const {
    const QxSkeletonPlugin& api = *Skeleton_Api();
    for (int32_t i = 0; i < api.data_skin_count(m_data); ++i) AppendText(list, api.data_skin_name(m_data, i));
}

void CSkeletonSprite::ListSlots(CDS_List& list) const {
    const QxSkeletonPlugin& api = *Skeleton_Api();
    for (int32_t i = 0; i < api.data_slot_count(m_data); ++i) {
        const char* attachment = api.data_slot_attachment(m_data, i);
        // Each call makes a fresh map per slot, and the list receives only the map's index as a
        // real.
        const int32_t map = DS_CreateMapFromPairs(
            {{"name", 0, OrEmpty(api.data_slot_name(m_data, i))},
             {"bone", 0, OrEmpty(api.data_bone_name(m_data, api.data_slot_bone(m_data, i)))},
             {"attachment", 0, attachment ? attachment : "(none)"}});
        list.Add(ScriptValue::FromReal(map));
    }
}

// A data-image entry is loaded once: a failed load leaves an invalid skeleton behind, so that
// the next need does not try again.
CSkeletonSprite* Skeleton_SpriteOf(const CSprite* sprite) {
    if (!sprite || sprite->m_kind != SPRITE_KIND_SKELETON) return nullptr;
    if (!sprite->m_skeleton) {
        sprite->m_skeleton.reset(new CSkeletonSprite(), SkeletonSpriteDelete{});
        SkeletonEntry entry;
        // Only a sprite with skeleton data has anything to say about a missing back end.
        if (!Skeleton_Api()) {
            if (sprite->m_skeletonText != 0) Skeleton_NoteAbsent(sprite->m_pName);
        } else if (Skeleton_ReadEntry(*sprite, Runner_Image().bytes, entry)) sprite->m_skeleton->LoadFromData(entry);
    }
    return sprite->m_skeleton->IsValid() ? sprite->m_skeleton.get() : nullptr;
}

bool Skeleton_LoadSpriteFiles(CSprite* sprite, const char* jsonPath) {
    if (!sprite) return false;
    if (!Skeleton_Api()) {
        Skeleton_NoteFileAbsent(jsonPath);
        return false;
    }
    std::shared_ptr<CSkeletonSprite> skeleton(new CSkeletonSprite(), SkeletonSpriteDelete{});
    if (!skeleton->LoadFromFile(jsonPath)) return false;
    // A sprite replaced by a skeleton keeps nothing of what it was: its frames, textures, page
    // entries and masks would otherwise live on unused until the sprite is next cleared.
    sprite->Clear();
    // Set after Clear, so that clearing the old contents cannot undo the new kind, frame count or
    // skeleton.
    sprite->m_kind = SPRITE_KIND_SKELETON;
    sprite->m_numb = SPRITE_SKELETON_FRAMES;
    sprite->m_skeleton = std::move(skeleton);
    return true;
}
