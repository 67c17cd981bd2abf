// Sprites made while the game runs: added from files (images, vector files, skeleton files) or
// http(s) URLs, replaced, duplicated and assigned. New sprites append slots named
// "__newsprite<index>". A URL answers at once; its picture arrives later through the HTTP layer,
// with the image-loaded event (60) and its map {"filename", "id", "http_status", "status"}.
// Main thread only.
#pragma once
#include <cstdint>

#include "assets/Sprite_Resource.h"

// A new sprite from a file or URL; its index, or -1 (nothing left behind) for a null name, a
// missing file or data that does not load. A ".qxs" file (any case) loads as vector data.
int32_t Sprite_Add(const char* name, const SpriteLoadOptions& options);
// New frames for a sprite in the table from a file, or a URL (false at once: the picture comes
// with its event). The sprite keeps its name; false, the sprite as it was, when nothing loads.
bool Sprite_Replace(int32_t index, const char* name, const SpriteLoadOptions& options);
// A copy of a bitmap sprite that owns its frames: one drawn from the data image's pages has
// them read back. Its index, or -1 when the index names no sprite.
int32_t Sprite_Duplicate(int32_t index);
// The source's frames and settings into the destination slot (in the table), which keeps its
// name; false when the source is no sprite.
bool Sprite_Assign(int32_t destination, int32_t source);
// A new one-frame sprite of a rectangle of the screen (preloaded) or of a surface, precise, its
// background removed when asked, else keeping the pixels' alpha; its index. When the rectangle
// cannot be read the new sprite stays empty.
int32_t Sprite_CreateFromScreen(int32_t x, int32_t y, int32_t width, int32_t height, bool removeBack, bool smooth,
                                int32_t xOrigin, int32_t yOrigin);
int32_t Sprite_CreateFromSurface(int32_t surface, int32_t x, int32_t y, int32_t width, int32_t height,
                                 bool removeBack, bool smooth, int32_t xOrigin, int32_t yOrigin);
// A frame from such a rectangle appended to a bitmap sprite; nothing when it cannot be read.
void Sprite_AddFromScreen(CSprite& sprite, int32_t x, int32_t y, int32_t width, int32_t height, bool removeBack,
                          bool smooth);
void Sprite_AddFromSurface(CSprite& sprite, int32_t surface, int32_t x, int32_t y, int32_t width, int32_t height,
                           bool removeBack, bool smooth);

// Every frame's texture made resident on the device, or released from it (bitmap sprites).
void Sprite_SetResident(const CSprite& sprite, bool resident);
// Frame `frame` as a PNG file in the save area; false, writing nothing, without its bitmap.
bool Sprite_SaveFrame(const CSprite& sprite, int32_t frame, const char* name);
// Every frame side by side on opaque black as one PNG file in the save area; false, writing
// nothing, when a frame has no bitmap.
bool Sprite_SaveStrip(const CSprite& sprite, const char* name);

// The file again with the sprite's own precise, transparent and smooth flags and origin (the
// replace action).
bool Sprite_ReplaceKeepingFlags(int32_t sprite, const char* fileName, int32_t images);
