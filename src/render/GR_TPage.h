// Texture-page entries: the rectangles of shared texture pages that the data image's sprite
// frames, backgrounds, fonts and tiles are drawn from, and the entries made at run time for
// images with a texture of their own. Every entry lives in one table from its registration until
// it is freed; code holds an entry's address or its handle, scripts only the handle.
//
// A handle is checked at every use: it carries the entry's place in the table and that place's
// generation, which changes each time the place is taken again; a place whose generations are
// spent is retired. So the handle of a freed entry, or any number a script makes up, names
// nothing, however often places are reused. Handles are never below GR_TPE_HANDLE_MIN, which
// keeps them apart from texture slot numbers, the other kind of texture a script holds. Main
// thread only.
#pragma once
#include <cstdint>

// The TPAG record: eleven signed 16-bit fields.
struct TexturePageEntry {
    int16_t x = 0, y = 0;                 // the source rectangle in the page
    int16_t width = 0, height = 0;
    int16_t xOffset = 0, yOffset = 0;     // where the trimmed image starts in the untrimmed one
    int16_t cropWidth = 0, cropHeight = 0;  // the trimmed image's size on screen
    int16_t untrimmedWidth = 0, untrimmedHeight = 0;
    int16_t page = 0;                     // the page's texture slot, read as an unsigned number
};

inline constexpr int32_t GR_TPE_HANDLE_MIN = 16385;

// The texture slot of the entry's page.
int32_t GR_TPE_PageSlot(const TexturePageEntry& entry);

// A copy of `entry` in the table; its handle, or -1 when the table is full.
int32_t GR_TPE_Add(const TexturePageEntry& entry);
// The data image's TPAG record at this image offset, registered once: every resource that names
// the offset gets the same handle. The page is taken from the image when the entry is first used
// after the texture pages exist, so resources may be read before the pages are made. -1 when the
// record does not lie inside the image.
int32_t GR_TPE_FromImage(uint32_t offset);
// The live entry a handle names; null for anything else. The address stays valid until the
// entry is freed.
TexturePageEntry* GR_TPE_Get(int64_t handle);
// The handle stops naming anything; a handle that names nothing is ignored.
void GR_TPE_Free(int64_t handle);
// Entries in the table.
int32_t GR_TPE_Count();
// Every entry freed (game end, tests); handles from before stay refused.
void GR_TPE_ResetState();
