// Picking an instance with the mouse for the remote debugger while the game is held.
#pragma once
#include <cstdint>

// The first mouse button as window messages leave it: the frame's own state is not latched while
// the game is held.
bool Runner_DebugFirstButtonDown();
// The id of the first instance of the current room's active list, live and active, whose
// collision holds the room point under the place the first button last went down; -1 for none.
int32_t Runner_DebugInstanceUnderMouse();
