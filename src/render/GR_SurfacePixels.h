// Surface pixels for scripts and buffers: saving a surface as a PNG, reading one pixel, copying
// between surfaces, and the surface services of the buffer layer. Main thread only.
#pragma once
#include <cstdint>

// The rectangle clipped to the surface (a negative x or y shrinks the size by as much), red and
// blue swapped, alpha as read, written as a PNG under a script-level name in the save area.
// False, writing nothing, for an absent surface, when nothing is left or nothing could be read.
bool GR_Surface_SavePNG(int32_t id, const char* name, int32_t x, int32_t y, int32_t width, int32_t height);
// The pixel at (x, y) as 0xAABBGGRR; 0 when it cannot be read or lies outside.
uint32_t GR_Surface_GetPixel(int32_t id, int32_t x, int32_t y);
// A rectangle of one surface onto another (GR_Surface_Copy); nothing unless both exist.
void GR_Surface_CopyPart(int32_t destination, int32_t x, int32_t y, int32_t source, int32_t sourceX,
                         int32_t sourceY, int32_t width, int32_t height);
// Gives the buffer layer its surface services (buffer_get_surface, buffer_set_surface).
void GR_Surface_InstallBufferServices();
