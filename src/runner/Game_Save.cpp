// Writing a saved game, and the four builtins over saving and loading.
#include "runner/Game_Save.h"

#include "core/Console.h"
#include "core/Game_Globals.h"
#include "core/Value_Convert.h"
#include "core/Value_Script.h"
#include "core/Variable_Globals.h"
#include "data/Buffer_Core.h"
#include "data/Buffer_Record.h"
#include "data/Buffer_Table.h"
#include "data/LoadSave_Files.h"
#include "input/IO_Services.h"
#include "room/Command_Room.h"
#include "room/Room_Run.h"
#include "room/Room_Table.h"
#include "runner/Runner_Loop.h"
#include "runner/Runner_LoopState.h"

namespace {

// A starting size only: the buffer is created with buffer_grow, so a larger save extends it.
constexpr int32_t kFileSaveBytes = 131072;

const char* CaptionText(const ScriptString* caption) { return caption ? caption->text : nullptr; }

// The sections carry no tags or lengths, so ApplySavedGame must read them in exactly this order.
// Each writer continues at the cursor the one before left in the shared buffer.
void WriteSections(IBuffer* buffer) {
    GameSave_WriteGlobals(buffer);
    BufferRecordWriter out(buffer);
    Variable_SaveGlobals(out);
    GameSave_WriteRooms(buffer);
    IO_SaveState(buffer);
}

}  // namespace

// Field order and types must match GameLoad_ReadGlobals; a change to either side needs the other
// changed too, and a new format number to turn older saves away.
void GameSave_WriteGlobals(IBuffer* buffer) {
    const RunnerGlobals& g = g_RunnerGlobals;
    BufferRecordWriter out(buffer);
    out.WriteS32(GAME_SAVE_FORMAT);
    out.WriteS32(g.gameId);
    out.WriteS32(Room_CurrentIndex);
    out.WriteS32(New_Room);
    out.WriteS32(Transition_Kind);
    // Score and lives are stored as 32-bit integers, so a fraction is not kept; health is written
    // as a double.
    out.WriteS32(Value_RealToInt32(g.score));
    out.WriteBool(g.showScore);
    out.WriteBool(g.showScoreSet);
    out.WriteString(CaptionText(g.captionScore));
    out.WriteS32(Value_RealToInt32(g.lives));
    out.WriteBool(g.showLives);
    out.WriteString(CaptionText(g.captionLives));
    out.WriteF64(g.health);
    out.WriteBool(g.showHealth);
    out.WriteString(CaptionText(g.captionHealth));
    out.WriteS32(g.cursorSprite);
    out.WriteS32(g_Loop.frameCounter);
    out.WriteBool(Run_AutomaticDraw);
}

void GameSave_WriteRooms(IBuffer* buffer) {
    BufferRecordWriter out(buffer);
    const int32_t length = RoomTable::Length();
    out.WriteS32(length);
    // Both id counters are restored on load, so numbering carries on from where the saved game
    // stood.
    out.WriteS32(Room_NextInstanceId);
    out.WriteS32(Room_NextTileId);
    for (int32_t i = 0; i < length; ++i) {
        CRoom* room = RoomTable::Get(i);
        // Empty slots are written too, which keeps room indices stable: three slots with the
        // middle one empty give true, room, false, true, room.
        out.WriteBool(room != nullptr);
        if (room) room->Serialise(buffer);
    }
}

void GameSave_ToFile(const char* name) {
    // A buffer of our own: no script can reach it while it is being written.
    Buffer_Standard buffer(kFileSaveBytes, buffer_grow, 1);
    WriteSections(&buffer);
    // Only the bytes up to the cursor go to the file, not the buffer's whole capacity. A failed
    // write is logged and not reported to the caller.
    if (!LoadSave_WriteFile(name, buffer.GetData(), buffer.m_cursor))
        dbg_printf("WARNING: Game save failed, %s could not be written\n", name ? name : "");
}

bool GameSave_ToBuffer(int32_t index) {
    IBuffer* buffer = Buffer_Get(index);
    if (!buffer) return false;
    WriteSections(buffer);
    return true;
}
