// Arbitrary bytes read as a saved game, section by section in the order a load reads them: the
// runner's globals, the global variables (into a running game's variable table), the rooms with
// their instances, and the virtual buttons. Nothing may crash, and a section that fails leaves
// the read there. The corpus is seeded with a real save of a small game, written by the saver.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Fuzz_Support.h"
#include "core/Console.h"
#include "core/Error_Runtime.h"
#include "core/Image_Counts.h"
#include "core/Object_Base.h"
#include "core/Variable_Globals.h"
#include "core/Variable_Names.h"
#include "data/Buffer_Record.h"
#include "data/Buffer_Table.h"
#include "input/IO_Services.h"
#include "instance/Instance_Core.h"
#include "room/Room_Run.h"
#include "runner/Game_Save.h"
#include "runner/Runner_Loop.h"

namespace {
constexpr int32_t kGlobals = 3;
constexpr int32_t kInstanceSlots = 2;

// A running game's tables: global variables of several kinds, and two rooms, the current one with
// instances that carry variables.
void MakeGame() {
    Console_SetEcho(false);
    Runtime_Error_SetCapture(true);
    ImageCounts_SetGlobalVariableCount(kGlobals);
    Code_Variable_AllocTables(kGlobals, kInstanceSlots);
    GlobalVariableObject = QxObjectBase_Create(kGlobals, VALUE_UNSET, true);
    *GlobalVariableObject->GetSlot(0) = ScriptValue::FromReal(42);
    GlobalVariableObject->GetSlot(1)->InitString("saved text");
    RoomTable::SetLength(2);
    for (int32_t index = 0; index < 2; ++index) {
        auto* room = new CRoom();
        room->width = 320 + index;
        room->height = 240;
        room->caption = "room " + std::to_string(index);
        RoomTable::Put(index, room);
    }
    Room_CurrentIndex = 0;
    Room_SetCurrent(RoomTable::Get(0));
    for (int32_t i = 0; i < 3; ++i) {
        CInstance* instance = Room_Current()->CreateInstance(float(10 * i), float(20 * i), -1);
        *instance->GetSlot(0) = ScriptValue::FromReal(i);
        instance->GetSlot(1)->InitString("instance text");
    }
}

std::string RealSave() {
    const int32_t index = Buffer_Create(1024, buffer_grow, 1);
    std::string bytes;
    if (GameSave_ToBuffer(index)) {
        IBuffer* buffer = Buffer_Get(index);
        bytes.assign(reinterpret_cast<const char*>(buffer->GetData()), size_t(buffer->m_cursor));
    }
    Buffer_Free(index);
    return bytes;
}


// Reads every section in a load's order; true when all of them read.
bool ReadSave(const uint8_t* data, size_t size) {
    if (size > INT32_MAX) return false;
    std::vector<uint8_t> bytes(data, data + size);
    const int32_t index = Buffer_CreateFromMemory(bytes.data(), int32_t(bytes.size()), false);
    bool read = false;
    if (IBuffer* buffer = Buffer_Get(index)) {
        SavedGlobals globals;
        if (GameLoad_ReadGlobals(buffer, globals)) {
            BufferRecordReader in(buffer);
            SavedRooms rooms;
            read = Variable_LoadGlobals(in) && Run_ReadRooms(buffer, globals.room, rooms) && IO_LoadState(buffer);
        }
    }
    Buffer_Free(index);
    Runtime_Error_ClearFlag();
    return read;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    MakeGame();
    // Before the table itself goes with the static destructors, so no room looks leaked.
    std::atexit([] { RoomTable::SetLength(0); });
    const std::string save = RealSave();
    // The seed must read through every section, or the fuzzer would start from a broken save.
    if (!ReadSave(reinterpret_cast<const uint8_t*>(save.data()), save.size())) std::abort();
    fuzzsupport::Plant(argc, argv, {{"real-save", save}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ReadSave(data, size);
    return 0;
}
