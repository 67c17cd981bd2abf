// Skeleton sprites: the skeleton data and atlas that every instance of a skeleton sprite shares,
// loaded from a sprite entry of the data image or from a ".json" file with its ".atlas", listed
// into ds lists and drawn. The skeleton runtime is the back end's (Skeleton_BackEnd.h); without
// one nothing loads and skeleton sprites draw nothing. Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "assets/Skeleton_PluginApi.h"

class CDS_List;
class CInstance;
class CSprite;

// The seed of the skeleton and atlas texts' scrambling; the data-image writer uses the same one.
inline constexpr uint8_t SKELETON_TEXT_SEED = 0x5A;
// Unscrambles one text in place: byte -= key, then key *= key + 1, both modulo 256.
void Skeleton_Unscramble(uint8_t* text, uint32_t length);

// What a kind-2 sprite entry holds: its two texts, unscrambled, and its page image with the size
// the entry gives.
struct SkeletonEntry {
    std::string skeleton, atlas;
    const uint8_t* png = nullptr;
    uint32_t pngLength = 0;
    int32_t pageWidth = 0, pageHeight = 0;
};
// The entry of a skeleton sprite of the data image `image`; false when the sprite has none or its
// lengths reach past the image.
bool Skeleton_ReadEntry(const CSprite& sprite, const std::vector<uint8_t>& image, SkeletonEntry& out);

class CSkeletonSprite {
public:
    CSkeletonSprite() = default;
    ~CSkeletonSprite() { Free(); }
    CSkeletonSprite(const CSkeletonSprite&) = delete;
    CSkeletonSprite& operator=(const CSkeletonSprite&) = delete;

    // The atlas page's texture is made from the entry's page image.
    bool LoadFromData(const SkeletonEntry& entry);
    // "<folder><name>.json" with "<folder><name>.atlas" beside it, the name and folder cut from
    // `path` at its last separator ('\' or '/') and the last '.' after it.
    bool LoadFromFile(const char* path);
    bool LoadFiles(const std::string& name, const std::string& folder);
    bool IsValid() const { return m_data && m_atlas; }
    void Free();

    QxSkelData* Data() const { return m_data; }
    const char* FirstAnimationName() const;

    // Appends names, or the index of a new map per slot ("name", "bone", "attachment").
    void ListAnimations(CDS_List& list) const;
    void ListSkins(CDS_List& list) const;
    void ListSlots(CDS_List& list) const;

    // ---- drawing (Skeleton_Draw.cpp); colours 0xBBGGRR, angles degrees ----
    // A sprite frame: posed on the drawn instance's own skeleton when there is one, else a fresh
    // skeleton in its first animation and default skin.
    void DrawFrame(int32_t frame, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                   float alpha);
    // Null names mean the first animation and the default skin (slots back to the setup pose).
    void Draw(const char* animation, const char* skin, int32_t frame, float x, float y, float xscale, float yscale,
              float angle, uint32_t colour, float alpha, CInstance* instance);
    void DrawAtTime(const char* animation, const char* skin, float time, float x, float y, float xscale,
                    float yscale, float angle, uint32_t colour, float alpha);
    void DrawCollision(const char* animation, int32_t frame, float x, float y, float xscale, float yscale,
                       float angle);

private:
    QxAtlas* m_atlas = nullptr;
    QxSkelData* m_data = nullptr;
};

// Makes `sprite` a skeleton sprite, and nothing else, from a ".json" file and the atlas beside it;
// false, leaving the sprite as it was, when they give no skeleton data (always with the absent
// back end).
bool Skeleton_LoadSpriteFiles(CSprite* sprite, const char* jsonPath);

// The skeleton of a skeleton sprite, loaded from the data image on its first need; null for other
// sprites and for one that cannot be loaded.
CSkeletonSprite* Skeleton_SpriteOf(const CSprite* sprite);
