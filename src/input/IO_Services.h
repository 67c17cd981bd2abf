// What the runner uses of keyboard, mouse and joystick input, virtual buttons, input recording and
// the highscore table.
//
// STAND-IN: the input work brings devices, recording and playback, virtual buttons and
// "hiscore.dat". Until then input comes only from what is recorded here (IO_Record*, as the
// window procedure will call them) and IO_Update latches it once a frame: a key recorded down is
// held and, in the frame it went down, pressed; a key recorded up is released in the frame it
// went up. No joystick answers. The input work replaces this file and keeps these names.
#pragma once
#include <cstdint>

// ---- the window procedure's side ----
void IO_RecordKeyDown(int32_t key);
void IO_RecordKeyUp(int32_t key);
void IO_RecordMouseButton(int32_t button, bool down);  // 1 left, 2 right, 3 middle
void IO_RecordWheel(bool up);

// ---- the frame's side ----
void IO_Update();
// Keys 0-255 (others are never held).
bool IO_KeyHeld(int32_t key);
bool IO_KeyPressed(int32_t key);
bool IO_KeyReleased(int32_t key);
bool IO_MouseButtonHeld(int32_t button, int32_t device);
bool IO_MouseButtonPressed(int32_t button, int32_t device);
bool IO_MouseButtonReleased(int32_t button, int32_t device);
bool IO_WheelUp(int32_t device);
bool IO_WheelDown(int32_t device);
// Empties every key, button and wheel state, latched and recorded (also the module's reset).
void IO_Clear();
// The legacy joystick's position (0..65535 each axis) and buttons; false when it does not answer.
bool IO_LegacyJoystickPosition(int32_t joystick, int32_t& x, int32_t& y, uint32_t& buttons);

// ---- the state the builtin variables read and write ----
// Button held and last button of mouse device 0..9 (0 for other devices); setting ignores buttons
// outside 1..3 and devices outside 0..9.
int32_t IO_GetButton(int32_t device);
int32_t IO_GetLastButton(int32_t device);
void IO_SetButton(int32_t button, int32_t device);
void IO_SetLastButton(int32_t button, int32_t device);
// Key held (codes outside 0..255 are ignored when set) and last key.
int32_t IO_GetKey();
int32_t IO_GetLastKey();
void IO_SetKey(int32_t code);
void IO_SetLastKey(int32_t code);
// The last character typed, a 16-bit code point.
uint16_t IO_GetLastChar();
void IO_SetLastChar(uint16_t character);
// The typed-text buffer as UTF-8; setting keeps at most 1024 characters, and null empties it.
const char* IO_GetKeyboardString();
void IO_SetKeyboardString(const char* text);

// ---- the input pointer block ----
void IO_ClearPointerBlock();
// The main loop copies the block to its previous-frame copy before each frame.
void IO_CopyPointerBlock();

// ---- start-up and shut-down ----
void IO_Init();
void IO_CloseRecording();
void IO_DrawVirtualButtons();
void IO_DeleteAllVirtualButtons();
void Score_Load();
void Score_Save();
void Score_Reset();
void Gamepad_AnnounceAll();
void Interaction_RegisterBuiltins();
void Gamepad_RegisterBuiltins();

// ---- what the drag-and-drop actions ask of dialogs, the highscore table and the splash ----
// STAND-IN: no question box can be shown yet, so every question is answered no (0); the highscore
// table is neither drawn nor kept; the splash settings are only stored.
// Modal yes/no question: 1 for yes, 0 for no; the input state is cleared first.
int32_t Dialog_ShowQuestion(const char* caption, const char* text);
void Score_Clear();
void Score_Draw(float x1, float y1, float x2, float y2);
// The settings of splash_set_fullscreen and splash_set_main.
void Splash_SetFullscreen(bool full);
void Splash_SetMain(bool main);
// The display routine behind the splash and show builtins: it shows nothing.
bool Show_ReportSuccess();

// ---- the virtual buttons in a saved game ----
// STAND-IN until the virtual buttons land: the table is always empty. The record is s32 851, s32
// entry count, then per entry s16 flags, s16 id and ten s32 fields.
class IBuffer;
void IO_SaveState(IBuffer* buffer);
// False, changing nothing, unless the record begins with 851 and holds as many entries as it
// counts; the entries are passed over.
bool IO_LoadState(IBuffer* buffer);
