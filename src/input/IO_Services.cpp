// STAND-IN for input; see the header.
#include "input/IO_Services.h"

#include <bitset>
#include <string>

#include "core/UTF8_Text.h"
#include "data/Buffer_Core.h"
#include "data/Buffer_Record.h"

namespace {

constexpr int32_t kKeys = 256;
constexpr int32_t kButtons = 4;  // 1..3 used
constexpr int32_t kMouseDevices = 10;
constexpr int32_t kKeyboardStringChars = 1024;

struct InputState {
    // What the window procedure recorded since the last latch.
    std::bitset<kKeys> down, wentDown, wentUp;
    std::bitset<kButtons> buttonDown, buttonWentDown, buttonWentUp;
    bool wheelUp = false, wheelDown = false;
    // What the frame sees.
    std::bitset<kKeys> held, pressed, released;
    std::bitset<kButtons> buttonHeld, buttonPressed, buttonReleased;
    bool latchedWheelUp = false, latchedWheelDown = false;
    // What the builtin variables see.
    int32_t button[kMouseDevices] = {};
    int32_t lastButton[kMouseDevices] = {};
    int32_t key = 0;
    int32_t lastKey = 0;
    uint16_t lastChar = 0;
    std::string keyboardString;
};
InputState g_input;

bool IsKey(int32_t key) { return key >= 0 && key < kKeys; }
bool IsButton(int32_t button, int32_t device) { return button >= 1 && button <= 3 && device == 0; }

}  // namespace

void IO_RecordKeyDown(int32_t key) {
    if (!IsKey(key)) return;
    if (!g_input.down[size_t(key)]) g_input.wentDown[size_t(key)] = true;
    g_input.down[size_t(key)] = true;
}

void IO_RecordKeyUp(int32_t key) {
    if (!IsKey(key)) return;
    if (g_input.down[size_t(key)]) g_input.wentUp[size_t(key)] = true;
    g_input.down[size_t(key)] = false;
}

void IO_RecordMouseButton(int32_t button, bool down) {
    if (!IsButton(button, 0)) return;
    const auto b = size_t(button);
    if (down && !g_input.buttonDown[b]) g_input.buttonWentDown[b] = true;
    if (!down && g_input.buttonDown[b]) g_input.buttonWentUp[b] = true;
    g_input.buttonDown[b] = down;
}

void IO_RecordWheel(bool up) { (up ? g_input.wheelUp : g_input.wheelDown) = true; }

void IO_Update() {
    g_input.held = g_input.down;
    g_input.pressed = g_input.wentDown;
    g_input.released = g_input.wentUp;
    g_input.buttonHeld = g_input.buttonDown;
    g_input.buttonPressed = g_input.buttonWentDown;
    g_input.buttonReleased = g_input.buttonWentUp;
    g_input.latchedWheelUp = g_input.wheelUp;
    g_input.latchedWheelDown = g_input.wheelDown;
    g_input.wentDown.reset();
    g_input.wentUp.reset();
    g_input.buttonWentDown.reset();
    g_input.buttonWentUp.reset();
    g_input.wheelUp = g_input.wheelDown = false;
}

bool IO_KeyHeld(int32_t key) { return IsKey(key) && g_input.held[size_t(key)]; }
bool IO_KeyPressed(int32_t key) { return IsKey(key) && g_input.pressed[size_t(key)]; }
bool IO_KeyReleased(int32_t key) { return IsKey(key) && g_input.released[size_t(key)]; }
bool IO_MouseButtonHeld(int32_t b, int32_t d) { return IsButton(b, d) && g_input.buttonHeld[size_t(b)]; }
bool IO_MouseButtonPressed(int32_t b, int32_t d) { return IsButton(b, d) && g_input.buttonPressed[size_t(b)]; }
bool IO_MouseButtonReleased(int32_t b, int32_t d) { return IsButton(b, d) && g_input.buttonReleased[size_t(b)]; }
bool IO_WheelUp(int32_t device) { return device == 0 && g_input.latchedWheelUp; }
bool IO_WheelDown(int32_t device) { return device == 0 && g_input.latchedWheelDown; }

void IO_Clear() { g_input = InputState{}; }

namespace {
bool IsDevice(int32_t device) { return device >= 0 && device < kMouseDevices; }
bool IsSettableButton(int32_t button, int32_t device) { return button >= 1 && button <= 3 && IsDevice(device); }
}  // namespace

int32_t IO_GetButton(int32_t device) { return IsDevice(device) ? g_input.button[device] : 0; }
int32_t IO_GetLastButton(int32_t device) { return IsDevice(device) ? g_input.lastButton[device] : 0; }
void IO_SetButton(int32_t button, int32_t device) {
    if (IsSettableButton(button, device)) g_input.button[device] = button;
}
void IO_SetLastButton(int32_t button, int32_t device) {
    if (IsSettableButton(button, device)) g_input.lastButton[device] = button;
}
int32_t IO_GetKey() { return g_input.key; }
int32_t IO_GetLastKey() { return g_input.lastKey; }
void IO_SetKey(int32_t code) {
    if (IsKey(code)) g_input.key = code;
}
void IO_SetLastKey(int32_t code) { g_input.lastKey = code; }
uint16_t IO_GetLastChar() { return g_input.lastChar; }
void IO_SetLastChar(uint16_t character) { g_input.lastChar = character; }
const char* IO_GetKeyboardString() { return g_input.keyboardString.c_str(); }
void IO_SetKeyboardString(const char* text) {
    g_input.keyboardString.clear();
    const char* cursor = text;
    for (int32_t n = 0; cursor && *cursor && n < kKeyboardStringChars; ++n) {
        char bytes[3];
        char* end = bytes;
        UTF8_EncodeChar(end, UTF8_DecodeChar(cursor));
        g_input.keyboardString.append(bytes, size_t(end - bytes));
    }
}

bool IO_LegacyJoystickPosition(int32_t, int32_t&, int32_t&, uint32_t&) { return false; }

void IO_ClearPointerBlock() {}
void IO_CopyPointerBlock() {}

void IO_Init() {}
void IO_CloseRecording() {}
void IO_DrawVirtualButtons() {}
void IO_DeleteAllVirtualButtons() {}
void Score_Load() {}
void Score_Save() {}
void Score_Reset() {}
void Gamepad_AnnounceAll() {}
void Interaction_RegisterBuiltins() {}
void Gamepad_RegisterBuiltins() {}

namespace {
struct SplashSettings {
    bool fullscreen = false;
    bool main = true;
} g_splash;
}  // namespace

int32_t Dialog_ShowQuestion(const char*, const char*) {
    IO_Clear();
    return 0;
}
void Score_Clear() {}
void Score_Draw(float, float, float, float) {}
void Splash_SetFullscreen(bool full) { g_splash.fullscreen = full; }
void Splash_SetMain(bool main) { g_splash.main = main; }

bool Show_ReportSuccess() { return true; }

namespace {
constexpr int32_t kSaveFormat = 851;
constexpr int32_t kSavedButtonFields = 10;

bool SkipSavedButton(IBuffer* buffer) {
    BufferReadResult value;
    for (int32_t type : {buffer_s16, buffer_s16})
        if (buffer->Read(type, value) != BUFFER_OK) return false;
    for (int32_t i = 0; i < kSavedButtonFields; ++i)
        if (buffer->Read(buffer_s32, value) != BUFFER_OK) return false;
    return true;
}
}  // namespace

void IO_SaveState(IBuffer* buffer) {
    BufferRecordWriter out(buffer);
    out.WriteS32(kSaveFormat);
    out.WriteS32(0);
}

bool IO_LoadState(IBuffer* buffer) {
    BufferRecordReader in(buffer);
    int32_t format = 0, count = 0;
    if (!in.ReadS32(format) || format != kSaveFormat || !in.ReadS32(count) || count < 0) return false;
    for (int32_t i = 0; i < count; ++i)
        if (!SkipSavedButton(buffer)) return false;
    return true;
}
