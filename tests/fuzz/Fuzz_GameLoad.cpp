// Arbitrary bytes read as a saved game: the globals section, then the rooms with their instances,
// into the staging records a load fills before it changes anything. Nothing may crash, and a
// failed read leaves nothing behind.
#include <cstdint>
#include <vector>

#include "core/Console.h"
#include "data/Buffer_Table.h"
#include "runner/Game_Save.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Console_SetEcho(false), true);
    (void)quiet;
    if (size > INT32_MAX) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    const int32_t index = Buffer_CreateFromMemory(bytes.data(), int32_t(bytes.size()), false);
    if (IBuffer* buffer = Buffer_Get(index)) {
        SavedGlobals globals;
        if (GameLoad_ReadGlobals(buffer, globals)) {
            SavedRooms rooms;
            Run_ReadRooms(buffer, globals.room, rooms);
        }
    }
    Buffer_Free(index);
    return 0;
}
