// The rules behind the keyboard and mouse check builtins, the waits, and the keyboard asked
// directly (not through the frame state).
#pragma once
#include <cstdint>

enum class IO_Edge { Held, Pressed, Released };

// Key 0: no key 0..255 has the state; 1: some key has it; 2..255: that key's; others 0.
bool IO_CheckKey(IO_Edge edge, int32_t key);
// Button 0: none of 1..3 has the state; -1: some has it; 1..3: that button's; others 0.
bool IO_CheckMouseButton(IO_Edge edge, int32_t button, int32_t device);

// Pumps the window's messages until a key goes down (or a mouse button, for the mouse), or the
// program is asked to quit.
void IO_KeyboardWait();
void IO_MouseWait();

// Right now, on the keyboard or pressed by the program; no key map.
bool IO_KeyDownDirect(int32_t key);
bool IO_GetNumLock();
void IO_SetNumLock(bool on);
// Enters the window's queue as if typed: it reaches the game with the next messages.
void IO_PressKey(int32_t key, bool down);
