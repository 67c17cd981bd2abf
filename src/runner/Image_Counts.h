// Counts the data-image loader settles while it reads the image and the game's link record.
//
// STAND-IN: the loader is not built yet. Until it is, the count is whatever was last set here
// (0 at start); the loader replaces this file and keeps Image_GlobalVariableCount.
#pragma once
#include <cstdint>

// The number of global variables: the link record's count, else the variable chunk's.
int32_t Image_GlobalVariableCount();

void ImageCounts_SetGlobalVariableCount(int32_t count);
void ImageCounts_Reset();
