// The keyboard and mouse state of the runner. Window messages fill the message state; once a
// frame IO_Update latches it into the frame state that every stage, builtin and variable of that
// frame reads (or replaces it by a played-back frame), so input arriving while a frame runs never
// changes what the frame sees. Key codes are virtual-key codes after the key map, 0..255; mouse
// buttons 1 left, 2 right, 3 middle; pointer devices 0..9, device 0 the mouse. Main thread only.
#pragma once
#include <array>
#include <cstdint>

inline constexpr int32_t IO_KEYS = 256;
inline constexpr int32_t IO_TEXT_UNITS = 1025;  // 1024 UTF-16 units and a terminating 0
inline constexpr int32_t IO_DEVICES = 10;
inline constexpr int32_t IO_BUTTONS = 3;

// What one frame sees; also what a recording holds of each frame.
struct IO_FrameState {
    uint16_t lastChar = 0;
    std::array<uint16_t, IO_TEXT_UNITS> text{};
    int32_t lastKey = 0, currentKey = 0;
    std::array<uint8_t, IO_KEYS> held{}, released{}, pressed{};
    std::array<int32_t, IO_DEVICES> lastButton{}, currentButton{};
    // Index device * 3 + button - 1.
    std::array<uint8_t, IO_DEVICES * IO_BUTTONS> buttonHeld{}, buttonReleased{}, buttonPressed{};
    std::array<uint8_t, IO_DEVICES> wheelUp{}, wheelDown{};
    std::array<int32_t, 2> cursor{};  // the pointer on the desktop, x and y
    std::array<int32_t, IO_DEVICES> mouseX{}, mouseY{};  // client pixels
};
IO_FrameState& IO_Frame();

// ---- the window's side (the window procedure calls these) ----
void Input_OnKeyDown(uint32_t key, bool repeat);
void Input_OnKeyUp(uint32_t key);
void Input_OnChar(uint16_t character);
void Input_OnMouseDown(int32_t button, int32_t x, int32_t y);
void Input_OnMouseUp(int32_t button, int32_t x, int32_t y);
void Input_OnWheelUp(bool& handled);
void Input_OnWheelDown(bool& handled);
void Input_OnMouseMove(int32_t x, int32_t y);
// Hands the handlers above to the game window (start-up).
void Input_InstallWindowHandlers();

// ---- start-up, each frame, shut-down ----
void IO_Init();
void IO_Update();
// Closes the record or playback file.
void IO_CloseRecording();
// Everything back to a fresh process's state: both states, the key map, the first-latch flag,
// the pointer block and the recording (tests, relaunch).
void IO_ResetState();

// ---- the frame state ----
// Keys above 255 read 0.
bool IO_KeyHeld(int32_t key);
bool IO_KeyPressed(int32_t key);
bool IO_KeyReleased(int32_t key);
// 0 unless the button is 1..3 and the device 0..9.
bool IO_MouseButtonHeld(int32_t button, int32_t device);
bool IO_MouseButtonPressed(int32_t button, int32_t device);
bool IO_MouseButtonReleased(int32_t button, int32_t device);
bool IO_WheelUp(int32_t device);
bool IO_WheelDown(int32_t device);
// A device's position in client pixels ((0, 0) beyond device 9).
void IO_MousePosition(int32_t device, int32_t& x, int32_t& y);

// ---- what the builtin variables read and write ----
int32_t IO_GetButton(int32_t device);
int32_t IO_GetLastButton(int32_t device);
// Ignored unless the button is 1..3 and the device 0..9; lasts until the next latch.
void IO_SetButton(int32_t button, int32_t device);
void IO_SetLastButton(int32_t button, int32_t device);
int32_t IO_GetKey();
int32_t IO_GetLastKey();
// Taken only for 0..255; lasts until the next latch.
void IO_SetKey(int32_t key);
// Any integer; kept by later latches, and the gathered current key becomes 0.
void IO_SetLastKey(int32_t key);
uint16_t IO_GetLastChar();
void IO_SetLastChar(uint16_t character);
// The frame text as UTF-8, a surrogate pair as one character.
const char* IO_GetKeyboardString();
// At most 1024 UTF-16 units, a character above U+FFFF taking two and never cut in half; null
// empties the text.
void IO_SetKeyboardString(const char* text);

// ---- clearing and the key map ----
void IO_ClearKey(int32_t key);
void IO_ClearAllKeys();
void IO_ClearMouseButton(int32_t button, int32_t device);
// The core of io_clear: typed text, keys, and device 0's buttons and wheel in both states.
void IO_Clear();
// The code a key message is stored under; keys above 255 map to themselves.
int32_t IO_GetKeyMap(int32_t key);
void IO_SetKeyMap(int32_t key, int32_t code);
void IO_ResetKeyMap();

// ---- what the waits watch, in the message state ----
int32_t IO_GatheredLastKey();
int32_t IO_GatheredLastButton();
// Device 0's last button 0 in both states.
void IO_ClearLastButton();

// ---- the input pointer block: record 0 is the mouse ----
struct PointerState {
    uint32_t state = 0;  // 0x80000003 while button 1 is down
    int32_t x = 0, y = 0;
    int32_t extra[2] = {};
};
inline constexpr int32_t IO_POINTER_RECORDS = 128;
const PointerState& IO_PointerRecord(int32_t index);
// A record of the previous-frame copy, which the virtual buttons' hit test reads and clears; an
// index outside the block gives a scratch record.
PointerState& IO_PreviousPointerRecord(int32_t index);
void IO_ClearPointerBlock();
// The main loop copies the block to its previous-frame copy before each frame.
void IO_CopyPointerBlock();
