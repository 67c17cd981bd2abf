// The main loop's pending-room request, the quit request and the return-game flag, as far as
// the error report uses them.
//
// STAND-IN: the main loop and the start-up sequence that own these are not built yet. They keep
// the names below when they replace this file.
#pragma once
#include <cstdint>

inline constexpr int32_t NEW_ROOM_NONE = -1;
inline constexpr int32_t NEW_ROOM_END_GAME = -100;
inline constexpr int32_t NEW_ROOM_RESTART_GAME = -200;
inline constexpr int32_t NEW_ROOM_LOAD_GAME = -300;
inline constexpr int32_t NEW_ROOM_ABORT = -400;

// The pending room request, read after every frame stage.
extern int32_t New_Room;

// Set when this pass was launched by a game that the runner returns to ("-exit"): fatal errors
// then end this game instead of the process.
extern bool Runner_ReturnGame;

// Asks the main loop to end after the current frame (the window system's quit message).
void Runner_PostQuit();
bool Runner_QuitPosted();

// No room pending, no quit posted, no game to return to.
void Runner_LoopReset();
