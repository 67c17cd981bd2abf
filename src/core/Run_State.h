// The state of the running game that every layer reads: whether the main loop runs, the pending
// room request that frame stages check after each step, the launched-game flag that fatal errors
// look at, and the quit message that ends the loop. The main loop acts on them; everything below
// it only reads or requests.
#pragma once
#include <cstdint>

inline constexpr int32_t NEW_ROOM_NONE = -1;
inline constexpr int32_t NEW_ROOM_END_GAME = -100;
inline constexpr int32_t NEW_ROOM_RESTART_GAME = -200;
inline constexpr int32_t NEW_ROOM_LOAD_GAME = -300;
inline constexpr int32_t NEW_ROOM_ABORT = -400;

// The pending room request, read after every frame stage: NEW_ROOM_NONE, a room index or one of
// the negative requests above.
extern int32_t New_Room;

// Set when this pass was launched by a game that the runner returns to ("-exit"): fatal errors
// then end this game instead of the process.
extern bool Runner_ReturnGame;

// The main loop runs while this is set.
extern bool Run_Running;

// Rooms are drawn while set (the automatic-draw flag, draw_enable_drawevent).
extern bool Run_AutomaticDraw;

// Asks the main loop to end: a quit request that the next message pump delivers.
void Runner_PostQuit();
bool Runner_QuitPosted();
// Pumps the window's messages; a quit message clears Run_Running, every other one goes to the
// handler that the window installs at start-up (none: it is dropped).
void Runner_ProcessMessages();
struct OS_WindowMessage;
using Runner_MessageHandler = void (*)(const OS_WindowMessage& message);
void Runner_SetMessageHandler(Runner_MessageHandler handler);

// Nothing pending, not running, not launched, no quit posted, drawing on.
void RunState_Reset();
