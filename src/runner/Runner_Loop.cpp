// STAND-IN for the main loop's request state; see the header.
#include "runner/Runner_Loop.h"

int32_t New_Room = NEW_ROOM_NONE;
bool Runner_ReturnGame = false;

namespace {
bool g_quitPosted = false;
}

void Runner_PostQuit() { g_quitPosted = true; }
bool Runner_QuitPosted() { return g_quitPosted; }

void Runner_LoopReset() {
    New_Room = NEW_ROOM_NONE;
    Runner_ReturnGame = false;
    g_quitPosted = false;
}
