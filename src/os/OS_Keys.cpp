// SDL2 keys to virtual-key codes. One table by key position serves both directions; letters
// alone follow the layout, through SDL's key codes.
#include "os/OS_Keys.h"

#include <SDL.h>

#include <array>

namespace {

struct KeyRow {
    SDL_Scancode scancode;
    uint32_t virtualKey;
};

// Keys whose code does not depend on Num Lock, by position. The modifiers come first so that the
// reverse look-up of 16, 17 and 18 finds both sides.
constexpr KeyRow kKeys[] = {
    {SDL_SCANCODE_LSHIFT, 16}, {SDL_SCANCODE_RSHIFT, 16}, {SDL_SCANCODE_LCTRL, 17}, {SDL_SCANCODE_RCTRL, 17},
    {SDL_SCANCODE_LALT, 18}, {SDL_SCANCODE_RALT, 18},
    {SDL_SCANCODE_BACKSPACE, 8}, {SDL_SCANCODE_TAB, 9}, {SDL_SCANCODE_RETURN, 13}, {SDL_SCANCODE_KP_ENTER, 13},
    {SDL_SCANCODE_PAUSE, 19}, {SDL_SCANCODE_CAPSLOCK, 20}, {SDL_SCANCODE_ESCAPE, 27}, {SDL_SCANCODE_SPACE, 32},
    {SDL_SCANCODE_PAGEUP, 33}, {SDL_SCANCODE_PAGEDOWN, 34}, {SDL_SCANCODE_END, 35}, {SDL_SCANCODE_HOME, 36},
    {SDL_SCANCODE_LEFT, 37}, {SDL_SCANCODE_UP, 38}, {SDL_SCANCODE_RIGHT, 39}, {SDL_SCANCODE_DOWN, 40},
    {SDL_SCANCODE_PRINTSCREEN, 44}, {SDL_SCANCODE_INSERT, 45}, {SDL_SCANCODE_DELETE, 46},
    {SDL_SCANCODE_0, 48}, {SDL_SCANCODE_1, 49}, {SDL_SCANCODE_2, 50}, {SDL_SCANCODE_3, 51}, {SDL_SCANCODE_4, 52},
    {SDL_SCANCODE_5, 53}, {SDL_SCANCODE_6, 54}, {SDL_SCANCODE_7, 55}, {SDL_SCANCODE_8, 56}, {SDL_SCANCODE_9, 57},
    {SDL_SCANCODE_LGUI, 91}, {SDL_SCANCODE_RGUI, 92}, {SDL_SCANCODE_APPLICATION, 93},
    {SDL_SCANCODE_KP_MULTIPLY, 106}, {SDL_SCANCODE_KP_PLUS, 107}, {SDL_SCANCODE_KP_MINUS, 109},
    {SDL_SCANCODE_KP_DIVIDE, 111},
    {SDL_SCANCODE_F1, 112}, {SDL_SCANCODE_F2, 113}, {SDL_SCANCODE_F3, 114}, {SDL_SCANCODE_F4, 115},
    {SDL_SCANCODE_F5, 116}, {SDL_SCANCODE_F6, 117}, {SDL_SCANCODE_F7, 118}, {SDL_SCANCODE_F8, 119},
    {SDL_SCANCODE_F9, 120}, {SDL_SCANCODE_F10, 121}, {SDL_SCANCODE_F11, 122}, {SDL_SCANCODE_F12, 123},
    {SDL_SCANCODE_F13, 124}, {SDL_SCANCODE_F14, 125}, {SDL_SCANCODE_F15, 126}, {SDL_SCANCODE_F16, 127},
    {SDL_SCANCODE_F17, 128}, {SDL_SCANCODE_F18, 129}, {SDL_SCANCODE_F19, 130}, {SDL_SCANCODE_F20, 131},
    {SDL_SCANCODE_F21, 132}, {SDL_SCANCODE_F22, 133}, {SDL_SCANCODE_F23, 134}, {SDL_SCANCODE_F24, 135},
    {SDL_SCANCODE_NUMLOCKCLEAR, 144}, {SDL_SCANCODE_SCROLLLOCK, 145},
    {SDL_SCANCODE_SEMICOLON, 186}, {SDL_SCANCODE_EQUALS, 187}, {SDL_SCANCODE_COMMA, 188},
    {SDL_SCANCODE_MINUS, 189}, {SDL_SCANCODE_PERIOD, 190}, {SDL_SCANCODE_SLASH, 191}, {SDL_SCANCODE_GRAVE, 192},
    {SDL_SCANCODE_LEFTBRACKET, 219}, {SDL_SCANCODE_BACKSLASH, 220}, {SDL_SCANCODE_NONUSHASH, 220},
    {SDL_SCANCODE_RIGHTBRACKET, 221}, {SDL_SCANCODE_APOSTROPHE, 222}, {SDL_SCANCODE_NONUSBACKSLASH, 226},
};

// The keypad keys that Num Lock switches: their code with it on, and with it off.
struct KeypadRow {
    SDL_Scancode scancode;
    uint32_t numLockOn, numLockOff;
};
constexpr KeypadRow kKeypad[] = {
    {SDL_SCANCODE_KP_0, 96, 45},  {SDL_SCANCODE_KP_1, 97, 35},  {SDL_SCANCODE_KP_2, 98, 40},
    {SDL_SCANCODE_KP_3, 99, 34},  {SDL_SCANCODE_KP_4, 100, 37}, {SDL_SCANCODE_KP_5, 101, 12},
    {SDL_SCANCODE_KP_6, 102, 39}, {SDL_SCANCODE_KP_7, 103, 36}, {SDL_SCANCODE_KP_8, 104, 38},
    {SDL_SCANCODE_KP_9, 105, 33}, {SDL_SCANCODE_KP_PERIOD, 110, 46},
};

constexpr uint32_t kFirstLetter = 65, kLastLetter = 90;

bool IsLetterPosition(int32_t scancode) { return scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z; }

}  // namespace

uint32_t OS_Keys_ToVirtualKey(int32_t scancode, int32_t keycode, bool numLock) {
    if (keycode >= SDLK_a && keycode <= SDLK_z) return kFirstLetter + uint32_t(keycode - SDLK_a);
    if (IsLetterPosition(scancode)) return kFirstLetter + uint32_t(scancode - SDL_SCANCODE_A);
    for (const KeypadRow& row : kKeypad)
        if (row.scancode == scancode) return numLock ? row.numLockOn : row.numLockOff;
    for (const KeyRow& row : kKeys)
        if (row.scancode == scancode) return row.virtualKey;
    return 0;
}

bool OS_Keys_IsRightHand(int32_t scancode) {
    return scancode == SDL_SCANCODE_RSHIFT || scancode == SDL_SCANCODE_RCTRL || scancode == SDL_SCANCODE_RALT;
}

uint16_t OS_Keys_ControlCharacter(uint32_t virtualKey, bool control, bool alt) {
    if (alt) return 0;
    switch (virtualKey) {
        case OS_VK_BACK:
        case OS_VK_TAB:
        case OS_VK_RETURN:
        case OS_VK_ESCAPE:
            return uint16_t(virtualKey);
        default:
            break;
    }
    if (control && virtualKey >= kFirstLetter && virtualKey <= kLastLetter)
        return uint16_t(virtualKey - kFirstLetter + 1);
    return 0;
}

namespace {

// The next character of UTF-8 text, or -1 for a byte that starts none (it is passed over).
int32_t DecodeUtf8(const unsigned char*& p) {
    const unsigned char lead = *p++;
    if (lead < 0x80) return lead;
    int32_t extra = 0;
    int32_t code = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        code = lead & 0x07;
    } else {
        return -1;
    }
    for (int32_t i = 0; i < extra; ++i) {
        if ((*p & 0xC0) != 0x80) return -1;
        code = (code << 6) | (*p++ & 0x3F);
    }
    constexpr std::array<int32_t, 4> kSmallest = {0, 0x80, 0x800, 0x10000};
    const bool valid = code >= kSmallest[size_t(extra)] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    return valid ? code : -1;
}

}  // namespace

size_t OS_Keys_TextToUnits(const char* text, uint16_t* units, size_t capacity) {
    size_t count = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text ? text : "");
    while (*p) {
        const int32_t code = DecodeUtf8(p);
        if (code < 0) continue;
        if (code < 0x10000) {
            if (count + 1 > capacity) break;
            units[count++] = uint16_t(code);
            continue;
        }
        if (count + 2 > capacity) break;
        const int32_t offset = code - 0x10000;
        units[count++] = uint16_t(0xD800 + (offset >> 10));
        units[count++] = uint16_t(0xDC00 + (offset & 0x3FF));
    }
    return count;
}

int32_t OS_Keys_ToScancodes(uint32_t virtualKey, int32_t scancodes[2]) {
    switch (virtualKey) {
        case OS_VK_LSHIFT: scancodes[0] = SDL_SCANCODE_LSHIFT; return 1;
        case OS_VK_RSHIFT: scancodes[0] = SDL_SCANCODE_RSHIFT; return 1;
        case OS_VK_LCONTROL: scancodes[0] = SDL_SCANCODE_LCTRL; return 1;
        case OS_VK_RCONTROL: scancodes[0] = SDL_SCANCODE_RCTRL; return 1;
        case OS_VK_LMENU: scancodes[0] = SDL_SCANCODE_LALT; return 1;
        case OS_VK_RMENU: scancodes[0] = SDL_SCANCODE_RALT; return 1;
        default: break;
    }
    if (virtualKey >= kFirstLetter && virtualKey <= kLastLetter) {
        const SDL_Scancode byLayout = SDL_GetScancodeFromKey(SDL_Keycode(SDLK_a + int32_t(virtualKey - kFirstLetter)));
        scancodes[0] = byLayout != SDL_SCANCODE_UNKNOWN ? byLayout
                                                        : SDL_Scancode(SDL_SCANCODE_A + int32_t(virtualKey - kFirstLetter));
        return 1;
    }
    for (const KeypadRow& row : kKeypad) {
        if (row.numLockOn == virtualKey) {
            scancodes[0] = row.scancode;
            return 1;
        }
    }
    int32_t count = 0;
    for (const KeyRow& row : kKeys) {
        if (row.virtualKey != virtualKey) continue;
        scancodes[count++] = row.scancode;
        if (count == 2 || virtualKey > OS_VK_MENU) break;
    }
    return count;
}
