// Rectangles of pixels between the device (back buffer, render targets, textures) and memory.
// Pixels are 0xAARRGGBB words, rows top to bottom. Every transfer flushes the vertex batch first;
// device failures make reads answer nothing and writes and copies do nothing. Main thread only.
#pragma once
#include <cstdint>
#include <vector>

struct DeviceTexture;

// The rectangle of what is drawn (the texture bound as target 0, else the back buffer), clipped
// to the screen and to that source; width and height come back clipped. Negative x or y count
// as 0 without shrinking the size. Empty when nothing is left or the device cannot read it.
std::vector<uint32_t> GR_ReadBackbuffer(int32_t screenWidth, int32_t screenHeight, int32_t x, int32_t y,
                                        int32_t& width, int32_t& height);
// width x height pixels from the texture's (x, y); whatever lies outside the texture is 0. A side
// above the largest texture, or more pixels than a decoded image may have, gives nothing.
std::vector<uint32_t> GR_ReadSurface(DeviceTexture* texture, int32_t x, int32_t y, int32_t width, int32_t height);
// The name sprite and background creation read through.
std::vector<uint32_t> GR_ReadSurfaceForBitmap(DeviceTexture* texture, int32_t x, int32_t y, int32_t width,
                                              int32_t height);
// width x height pixels into the texture at (x, y), clipped to it.
void GR_WriteSurface(const uint32_t* pixels, DeviceTexture* texture, int32_t x, int32_t y, int32_t width,
                     int32_t height);
// A rectangle between two render-target textures; a negative position on either side drops the
// part that would fall outside.
void GR_Surface_Copy(DeviceTexture* destination, int32_t x, int32_t y, DeviceTexture* source, int32_t sourceX,
                     int32_t sourceY, int32_t width, int32_t height);
