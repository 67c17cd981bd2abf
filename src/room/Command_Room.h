// Room and game requests from scripts. They only set the pending room request; the main loop acts
// on it once the frame is over.
#pragma once
#include <cstdint>

struct ScriptValue;
class CInstance;

// The kind of transition the next room change draws (0: none).
extern int32_t Transition_Kind;

// Asks for `room`; a room that does not exist is a fatal error and aborts the game.
void Command_RoomGoto(int32_t room);
// The room before (after) the current one in the room order; at the first (last) room, a fatal
// error that aborts the game.
void Command_RoomGotoPrevious();
void Command_RoomGotoNext();
void Command_RoomRestart();
void Command_GameEnd();
void Command_GameRestart();
void Run_RequestGameEnd();
void Run_RequestGameRestart();
// Saves the screen as a PNG file of that name in the save area; a null or empty name is the
// non-fatal error "Trying to save screen to empty image file name.".
void Command_ScreenSave(const char* name);

void Command_RoomReset();

// The builtins over these requests, registered with the instance family in its order:
// room_goto (room), room_goto_previous, room_goto_next, room_restart, game_end, game_restart,
// and the order queries room_previous (room) and room_next (room), which answer -1 for a room
// that does not exist or is already the first (last).
void F_RoomGoto(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_RoomGotoPrevious(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_RoomGotoNext(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_RoomRestart(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_RoomPrevious(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_RoomNext(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_GameEnd(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_GameRestart(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
