/*
 * Turns room and game requests into values of New_Room, where a later request overwrites an
 * earlier one. Next, previous and restart work out a room from Room_CurrentIndex and pass through
 * Command_RoomGoto, which checks that it exists; failures go through Abort. The order queries only
 * read the room table, and saving the screen is separate from the request.
 */
#include "room/Command_Room.h"

#include <string>

#include "core/Code_Args.h"
#include "core/Error_Runtime.h"
#include "core/Run_State.h"
#include "render/GR_Services.h"
#include "room/Room_Run.h"
#include "room/Room_Table.h"

int32_t Transition_Kind = 0;

namespace {

// Reports a fatal error, then puts NEW_ROOM_ABORT over whatever room was pending, so it must come
// after any other write to New_Room.
void Abort(const std::string& message) {
    Error_ReportRuntime(message.c_str(), true);
    New_Room = NEW_ROOM_ABORT;
}

}  // namespace

void Command_RoomGoto(int32_t room) {
    New_Room = room;
    Transition_Kind = 0;
    // Checked last on purpose: for a missing room 99, New_Room is first 99 and then
    // NEW_ROOM_ABORT. Storing the room after this check would cancel the abort.
    if (!Room_Exists(room)) Abort("Unexisting room number: " + std::to_string(room));
}

void Command_RoomGotoPrevious() {
    // The edge is tested first, so Room_Previous is not asked for a room before the first one.
    if (Room_CurrentIndex == Room_First())
        Abort("Moving to previous room before the first room.");
    else
        Command_RoomGoto(Room_Previous(Room_CurrentIndex));
}

void Command_RoomGotoNext() {
    if (Room_CurrentIndex == Room_Last())
        Abort("Moving to next room after the last room.");
    else
        Command_RoomGoto(Room_Next(Room_CurrentIndex));
}

// Restarting is a plain request for the current room, with the same existence check.
void Command_RoomRestart() { Command_RoomGoto(Room_CurrentIndex); }

void Run_RequestGameEnd() { New_Room = NEW_ROOM_END_GAME; }

void Run_RequestGameRestart() { New_Room = NEW_ROOM_RESTART_GAME; }

void Command_GameEnd() { Run_RequestGameEnd(); }

void Command_GameRestart() { Run_RequestGameRestart(); }

// Clears the transition only; a pending New_Room stays.
void Command_RoomReset() { Transition_Kind = 0; }

// ---- the builtins ----

namespace {

// The neighbour of a room in the order, or -1 for a missing room and at the end `edge`.
int32_t OrderNeighbour(int32_t room, int32_t edge, int32_t (*neighbour)(int32_t)) {
    // With the order 5, 2, 7 and the first room as the edge, 5 gives -1 and 2 gives 5. Unlike the
    // goto commands, a missing neighbour is an ordinary answer here and not an error.
    return Room_Exists(room) && room != edge ? neighbour(room) : -1;
}

}  // namespace

void F_RoomGoto(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Command_RoomGoto(Arg_GetInt32(args, 0));
}

void F_RoomGotoPrevious(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*) { Command_RoomGotoPrevious(); }

void F_RoomGotoNext(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*) { Command_RoomGotoNext(); }

void F_RoomRestart(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*) { Command_RoomRestart(); }

void F_RoomPrevious(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    result = ScriptValue::FromReal(OrderNeighbour(Arg_GetInt32(args, 0), Room_First(), Room_Previous));
}

void F_RoomNext(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    result = ScriptValue::FromReal(OrderNeighbour(Arg_GetInt32(args, 0), Room_Last(), Room_Next));
}

void F_GameEnd(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*) { Command_GameEnd(); }

void F_GameRestart(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*) { Command_GameRestart(); }

void Command_ScreenSave(const char* name) {
    // The null test must come first, as the second test reads the first character.
    if (!name || !*name) return Error_ReportRuntime("Trying to save screen to empty image file name.", false);
    // The file layer keeps a name from the game inside the save area.
    GR_Screen_SavePNG(name);
}
