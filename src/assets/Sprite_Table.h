// The sprite table: one slot per sprite index (a slot may be empty), the names, and the name map
// that resolves a name to its index. Data-image sprites come from the "SPRT" chunk; sprites made
// at run time append slots, which are never reused. Main thread only.
#pragma once
#include <cstdint>
#include <memory>

#include "assets/Sprite_Resource.h"

class ImageReader;

int32_t Sprite_Count();
// The index lies in the table and its slot holds a sprite.
bool Sprite_IsValid(int32_t index);
// Null outside the table and for an empty slot.
CSprite* Sprite_Get(int32_t index);
// "<undefined>" when the index is not valid.
const char* Sprite_GetName(int32_t index);
// The index of the sprite of exactly that name; -1 when none. Of two sprites with one name the
// first keeps it.
int32_t Sprite_FindByName(const char* name);

// Appends a slot holding the sprite under a copy of `name`; its index.
int32_t Sprite_Add(std::unique_ptr<CSprite> sprite, const char* name);
// Appends a slot holding an empty sprite named "__newsprite<index>"; its index.
int32_t Sprite_CreateEmpty();
// Takes back the last slot when the add that made it failed: the sprite, its name and the name's
// place in the map all go, so the name never finds a slot that holds another sprite or none.
void Sprite_DropLastSlot();
// The sprite of a slot in the table, an empty one made when the slot has none (a slot emptied
// by a delete gets a new "__newsprite<index>" name); null outside the table.
CSprite* Sprite_Refill(int32_t index);
// Empties a slot and takes its name out of the map; the slot is not reused. False when the index
// names no sprite.
bool Sprite_Delete(int32_t index);

// Reads "SPRT": u32 count, that many entry offsets (0 an empty slot). A damaged chunk records a
// fault on the reader, which fails the load.
void Sprite_LoadChunk(ImageReader& body);
// The chunk table's reader of "SPRT" (cleared at the start of each load).
void Sprite_RegisterChunkReader();

// Draws a sprite's frame scaled, turned, tinted (0xBBGGRR) and faded; nothing for a missing sprite.
void Sprite_DrawExt(int32_t sprite, int32_t frame, float x, float y, float xscale, float yscale, float angle,
                    int32_t colour, float alpha);

// Gives sprites with frame bitmaps their textures; run by graphics start-up.
void Sprite_InitTextures();
// Destroys every sprite and name and empties the table (before an image is loaded).
void Sprite_UnloadAll();
// Shut-down: frees the sprites' textures, then Sprite_ClearAll.
void Sprite_FreeAll();
// Destroys every sprite and name; the table is empty and the name map as new.
void Sprite_ClearAll();
// The shut-down sequence's step for the sprite table: the table holds nothing that outlives
// Sprite_FreeAll, so there is nothing to do.
void Sprite_ShutdownHook();

// Instances whose sprite changed its origin, box or precise setting recompute their boxes. The
// instance layer sits above the sprites, so it installs the walk at start-up; without one,
// marking does nothing.
using SpriteInstanceMarker = void (*)(int32_t sprite);
void Sprite_SetInstanceMarker(SpriteInstanceMarker marker);
// Every instance of the current room (active and deactivated) whose sprite index is `sprite` gets
// its box recomputed and its place in the collision tree updated; mask users are not touched.
void Sprite_MarkInstancesDirty(int32_t sprite);
