/*
 * Turns a counted table of offsets into one bounds-checked view per entry; faults go to the
 * reader, so a caller must check that, as a fault can leave the vector empty or partly filled.
 */
#include "room/Room_ReadList.h"

#include "core/Format_Number.h"

std::vector<ImageReader> Room_ReadList(const ImageReader& body, uint32_t listOffset, uint32_t entrySize,
                                       uint32_t maxCount, const char* what) {
    std::vector<ImageReader> entries;
    if (listOffset == 0) return entries;
    ImageReader list = body.View(listOffset, body.End() - listOffset, what);
    const uint32_t count = list.U32();
    if (!list.Fits(count, 4, what)) return entries;
    if (count > maxCount) {
        list.Fail(Format_Printf("%s: %u entries, at most %u", what, count, maxCount));
        return entries;
    }
    // Entries are cut from the body, not from the list, because their offsets share the origin of
    // listOffset.
    for (uint32_t i = 0; i < count && list.Ok(); ++i) entries.push_back(body.View(list.U32(), entrySize, what));
    return entries;
}
