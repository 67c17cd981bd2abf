// Counts the data-image loader settles while it reads the image and the game's link record,
// kept here for the runtime's own readers (the saved game's globals).
#pragma once
#include <cstdint>

// The number of global variables: the link record's count, else the variable chunk's.
int32_t Image_GlobalVariableCount();

void ImageCounts_SetGlobalVariableCount(int32_t count);
void ImageCounts_Reset();
