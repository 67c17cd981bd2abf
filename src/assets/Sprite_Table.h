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
// Empties a slot and takes its name out of the map; the slot is not reused.
void Sprite_Delete(int32_t index);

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
// Destroys every sprite and name and empties the table.
void Sprite_UnloadAll();
// Shut-down: frees the sprites' textures too.
void Sprite_FreeAll();
