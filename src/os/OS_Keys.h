// The keyboard in the codes that scripts use: SDL's keys as Windows virtual-key codes (one table),
// the control characters that SDL's text input leaves out, and UTF-8 text as the 16-bit units that
// the runner's typed text holds. Keys are given as SDL scan codes and key codes, as plain integers,
// so that callers need not see SDL.
#pragma once
#include <cstddef>
#include <cstdint>

// The virtual-key codes that the window and the input code handle by name.
inline constexpr uint32_t OS_VK_BACK = 8;
inline constexpr uint32_t OS_VK_TAB = 9;
inline constexpr uint32_t OS_VK_RETURN = 13;
inline constexpr uint32_t OS_VK_SHIFT = 16;
inline constexpr uint32_t OS_VK_CONTROL = 17;
inline constexpr uint32_t OS_VK_MENU = 18;
inline constexpr uint32_t OS_VK_ESCAPE = 27;
inline constexpr uint32_t OS_VK_F4 = 115;
inline constexpr uint32_t OS_VK_NUMLOCK = 144;
inline constexpr uint32_t OS_VK_LSHIFT = 160;
inline constexpr uint32_t OS_VK_RSHIFT = 161;
inline constexpr uint32_t OS_VK_LCONTROL = 162;
inline constexpr uint32_t OS_VK_RCONTROL = 163;
inline constexpr uint32_t OS_VK_LMENU = 164;
inline constexpr uint32_t OS_VK_RMENU = 165;

// The virtual-key code of a key, 0 when it has none. Shift, Control and Alt give their generic
// codes (16, 17, 18); which side they were is OS_Keys_IsRightHand's. Letters follow the layout
// (the key that types "a" is 65) and fall back to their position on layouts without Latin
// letters; digits and punctuation go by position, as on a US keyboard; the keypad's digits and
// point are numbers with Num Lock on and movement keys with it off.
uint32_t OS_Keys_ToVirtualKey(int32_t scancode, int32_t keycode, bool numLock);

// Whether the key is the right-hand one of Shift, Control or Alt.
bool OS_Keys_IsRightHand(int32_t scancode);

// The character a key-down types where text input gives none: 8 Backspace, 9 Tab, 13 Enter,
// 27 Escape, and 1..26 for Control with a letter; 0 for every other key and whenever Alt is held
// (Alt with a key opens menus rather than typing).
uint16_t OS_Keys_ControlCharacter(uint32_t virtualKey, bool control, bool alt);

// Decodes UTF-8 text into 16-bit units, characters above U+FFFF as surrogate pairs, and returns
// how many units it wrote (at most `capacity`; a character whose units do not fit is left out).
// Bytes that do not form a character are skipped.
size_t OS_Keys_TextToUnits(const char* text, uint16_t* units, size_t capacity);

// The scan codes that answer for a virtual-key code when the keyboard is asked directly (the
// generic modifier codes have two); returns how many (0..2) it wrote.
int32_t OS_Keys_ToScancodes(uint32_t virtualKey, int32_t scancodes[2]);
