/*
 * Keeps the sprites by index and finds them by name. Slots and name texts are two arrays of equal
 * length, and the name map's keys, like each stored sprite's name, are bare pointers into those
 * texts, so a text may only be freed once its map entry is gone. Loading, adding and refilling go
 * through Store, which sets slot, text, map and sprite fields together; deleting and dropping call
 * Unmap first. An index stays fixed because a delete empties the slot without moving the others.
 */
#include "assets/Sprite_Table.h"

#include <string>
#include <utility>
#include <vector>

#include "core/Format_Number.h"
#include "core/HashMap.h"
#include "image/Image_Data.h"
#include "image/Image_Reader.h"

namespace {

constexpr uint32_t kNameMapCapacity = 128;

struct SpriteTable {
    std::vector<std::unique_ptr<CSprite>> slots;
    // One text per slot, kept the same length as the slots; the map's keys and the sprites'
    // names point into these.
    std::vector<std::unique_ptr<std::string>> names;
    CHashMap<const char*, int32_t> nameMap{kNameMapCapacity};
    SpriteInstanceMarker marker = nullptr;
};
SpriteTable g_sprites;

// Stores the sprite and its name in slot `index` and maps the name to it. A name that another
// sprite holds already stays with that one.
void Store(int32_t index, std::unique_ptr<CSprite> sprite, const char* name) {
    auto& text = g_sprites.names[size_t(index)];
    // Assigning `text` below frees the old string, which may be the map's key, so the entry goes
    // first. It goes only when it leads here, since a duplicate name belongs to another slot.
    if (text && g_sprites.nameMap.FindValue(text->c_str()) && *g_sprites.nameMap.FindValue(text->c_str()) == index)
        g_sprites.nameMap.Remove(text->c_str());
    // The new string is built before the old one is freed, so `name` may point into the text being
    // replaced.
    text = std::make_unique<std::string>(name ? name : "");
    if (!g_sprites.nameMap.FindValue(text->c_str())) g_sprites.nameMap.Insert(text->c_str(), index);
    sprite->m_index = index;
    sprite->m_pName = text->c_str();
    g_sprites.slots[size_t(index)] = std::move(sprite);
}

void Resize(size_t count) {
    g_sprites.slots.resize(count);
    g_sprites.names.resize(count);
}

// The name's entry in the map goes when it leads to this slot.
void Unmap(int32_t index) {
    // With "a" in slots 2 and 5 the map leads to 2: emptying 5 leaves the entry alone, while
    // emptying 2 removes it and does not pass the name on to 5.
    const auto& text = g_sprites.names[size_t(index)];
    if (!text) return;
    const int32_t* mapped = g_sprites.nameMap.FindValue(text->c_str());
    if (mapped && *mapped == index) g_sprites.nameMap.Remove(text->c_str());
}

std::string RuntimeName(int32_t index) { return Format_Printf("__newsprite%d", index); }

}  // namespace

int32_t Sprite_Count() { return int32_t(g_sprites.slots.size()); }

bool Sprite_IsValid(int32_t index) { return Sprite_Get(index) != nullptr; }

CSprite* Sprite_Get(int32_t index) {
    if (index < 0 || size_t(index) >= g_sprites.slots.size()) return nullptr;
    return g_sprites.slots[size_t(index)].get();
}

const char* Sprite_GetName(int32_t index) {
    const CSprite* sprite = Sprite_Get(index);
    return sprite ? sprite->m_pName : "<undefined>";
}

int32_t Sprite_FindByName(const char* name) {
    if (!name) return -1;
    const int32_t* index = g_sprites.nameMap.FindValue(name);
    return index ? *index : -1;
}

int32_t Sprite_Add(std::unique_ptr<CSprite> sprite, const char* name) {
    const auto index = int32_t(g_sprites.slots.size());
    // Growing the arrays moves only the owning pointers, so sprite addresses and the map's key
    // pointers stay good.
    Resize(g_sprites.slots.size() + 1);
    Store(index, std::move(sprite), name);
    return index;
}

int32_t Sprite_CreateEmpty() {
    // This is the index Sprite_Add will give, so in a table of 12 slots the new sprite is
    // "__newsprite12".
    const auto index = int32_t(g_sprites.slots.size());
    return Sprite_Add(std::make_unique<CSprite>(), RuntimeName(index).c_str());
}

void Sprite_DropLastSlot() {
    if (g_sprites.slots.empty()) return;
    // Shrinking frees the name text, so the map has to let go of it first.
    Unmap(Sprite_Count() - 1);
    Resize(g_sprites.slots.size() - 1);
}

CSprite* Sprite_Refill(int32_t index) {
    if (index < 0 || index >= Sprite_Count()) return nullptr;
    if (CSprite* sprite = Sprite_Get(index)) return sprite;
    const auto& text = g_sprites.names[size_t(index)];
    Store(index, std::make_unique<CSprite>(), text ? text->c_str() : RuntimeName(index).c_str());
    return Sprite_Get(index);
}

bool Sprite_Delete(int32_t index) {
    if (!Sprite_IsValid(index)) return false;
    Unmap(index);
    g_sprites.slots[size_t(index)].reset();
    g_sprites.names[size_t(index)].reset();
    return true;
}

void Sprite_LoadChunk(ImageReader& body) {
    const uint32_t count = body.U32();
    // The count is checked against the bytes present, four per offset, before it sizes the arrays.
    if (!body.Fits(count, 4, "sprite offsets")) return;
    // Expects an empty table: neither this nor the resets below take old names out of the map.
    Resize(count);
    const bool newerFormat = Runner_Image().version2;
    for (uint32_t i = 0; i < count && body.Ok(); ++i) {
        const uint32_t offset = body.U32();
        if (offset == 0) {
            g_sprites.slots[i].reset();
            g_sprites.names[i].reset();
            continue;
        }
        const bool inside = offset >= body.Begin() && offset <= body.End();
        ImageReader entry = body.View(offset, inside ? body.End() - offset : 0, "sprite entry");
        auto sprite = std::make_unique<CSprite>();
        sprite->LoadFromChunk(entry, newerFormat);
        // On a fault the slot stays empty, and the name is not looked up.
        if (!body.Ok()) return;
        const char* name = body.StringAt(body.U32At(offset));
        Store(int32_t(i), std::move(sprite), name);
    }
}

void Sprite_RegisterChunkReader() { Runner_SetChunkHandler("SPRT", {Sprite_LoadChunk, Sprite_UnloadAll}); }

// Sprites get frame bitmaps only when made at run time, after start-up; the data image's draw
// from its pages. So at start-up there are no textures to make.
void Sprite_InitTextures() {}

void Sprite_UnloadAll() { Sprite_ClearAll(); }

void Sprite_FreeAll() {
    // Textures are freed while the sprites still exist, since Sprite_ClearAll only destroys them.
    for (const auto& sprite : g_sprites.slots)
        if (sprite) sprite->FreeTextures();
    Sprite_ClearAll();
}

void Sprite_ClearAll() {
    g_sprites.slots.clear();
    g_sprites.names.clear();
    // Once the texts are cleared the map's keys dangle until this call, so no lookup may come
    // between.
    g_sprites.nameMap.Init(g_sprites.nameMap.Capacity());
}

void Sprite_ShutdownHook() {}

void Sprite_SetInstanceMarker(SpriteInstanceMarker marker) { g_sprites.marker = marker; }

void Sprite_MarkInstancesDirty(int32_t sprite) {
    if (g_sprites.marker) g_sprites.marker(sprite);
}
