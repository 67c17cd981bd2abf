// The table of images built into the runner: u32 count, then count x {u32 byte size, u32 offset
// of the image from the table's start}, then the images. Image 0 is a white square, 1 to 14 are
// the particle shapes, 15 is the built-in font's page and 16 a 1024 x 1024 card; all are PNGs
// made by the scripts in content/tools/.
//
// The table lives here, beside the modules that draw with its images (the particle shapes and the
// built-in font, which the debug overlay writes with): one copy of each image in the program.
// Entries are checked against the table's length when it is registered, so a damaged table
// yields no images rather than reads outside it. Main thread only.
#pragma once
#include <cstdint>
#include <span>

inline constexpr int32_t BUILTIN_IMAGE_FIRST_SHAPE = 1;
inline constexpr int32_t BUILTIN_IMAGE_FONT = 15;

// The table compiled into the program.
std::span<const uint8_t> BuiltinImages_Embedded();
// Keeps the table (not a copy: it must outlive its use) and adds up its sizes. A table too short
// for its count, or with an image reaching outside it, is refused: nothing is registered and the
// answer is false. Until a table is registered the embedded one is used.
bool BuiltinImages_Register(std::span<const uint8_t> table);
int32_t BuiltinImages_Count();
// The images' sizes added up.
uint64_t BuiltinImages_TotalSize();
// The bytes of image n; empty for n outside the table.
std::span<const uint8_t> BuiltinImages_Get(int32_t n);
// A texture slot made from image n (the slot holds no texture when the image does not decode); -1
// for n outside the table.
int32_t BuiltinImages_CreateTexture(int32_t n);
// Forgets the registered table (tests, relaunch): the embedded one is used again.
void BuiltinImages_Reset();
