// Room and game requests from scripts. They only set the pending room request; the main loop acts
// on it once the frame is over.
#pragma once
#include <cstdint>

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

void Command_RoomReset();
