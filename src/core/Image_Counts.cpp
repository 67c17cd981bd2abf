/*
 * Holds one process-wide count that reads 0 until set and after a reset.
 */
#include "core/Image_Counts.h"

namespace {
int32_t g_globalVariableCount = 0;
}

int32_t Image_GlobalVariableCount() { return g_globalVariableCount; }
void ImageCounts_SetGlobalVariableCount(int32_t count) { g_globalVariableCount = count; }
void ImageCounts_Reset() { g_globalVariableCount = 0; }
