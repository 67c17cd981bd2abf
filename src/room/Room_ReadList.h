// The lists of the "ROOM" chunk's records: at the list's offset a u32 count, then count u32
// offsets of entries.
#pragma once
#include <cstdint>
#include <vector>

#include "image/Image_Reader.h"

// The entries of a list at `listOffset` (0: none), each a view of `entrySize` bytes, all inside
// the chunk; at most `maxCount` entries. A list or entry outside it, or a count beyond what the
// bytes or `maxCount` allow, records a fault on the reader.
std::vector<ImageReader> Room_ReadList(const ImageReader& body, uint32_t listOffset, uint32_t entrySize,
                                       uint32_t maxCount, const char* what);
