// The message state, the frame state, the latch between them and the per-frame update.
#include "input/IO_Main.h"

#include <algorithm>
#include <numeric>
#include <string>

#include "core/Text_Support.h"
#include "core/UTF8_Text.h"
#include "input/IO_GamepadPads.h"
#include "input/IO_Record.h"
#include "input/IO_VirtualButtons.h"
#include "os/OS_Display.h"
#include "os/OS_Joystick.h"
#include "render/GR_Window.h"

namespace {

constexpr int32_t kTextRestart = 1023;
constexpr int32_t kTextLimit = IO_TEXT_UNITS - 1;  // units, the terminator aside
constexpr uint32_t kFirstSupplementary = 0x10000;
constexpr uint32_t kPointerDown = 0x80000003u;

// What window messages gathered since the last latch; device 0 only.
struct MessageState {
    // `held` is the state now; `pressed` and `released` are marks that pile up until LatchFrame
    // hands them on and clears them.
    std::array<uint8_t, IO_KEYS> held{}, pressed{}, released{};
    int32_t currentKey = 0, previousKey = 0, lastKey = 0;
    uint16_t lastChar = 0;
    std::array<uint16_t, IO_TEXT_UNITS> text{};
    std::array<uint8_t, IO_BUTTONS> buttonHeld{}, buttonPressed{}, buttonReleased{};
    int32_t currentButton = 0, lastButton = 0;
    uint8_t wheelUp = 0, wheelDown = 0;
    int32_t mouseX = 0, mouseY = 0;
};

std::array<int32_t, IO_KEYS> IdentityMap() {
    std::array<int32_t, IO_KEYS> map;
    std::iota(map.begin(), map.end(), 0);
    return map;
}

struct InputState {
    MessageState message;
    IO_FrameState frame;
    int32_t count = 0;  // UTF-16 units in the message text, shared with the frame text's setters
    std::array<int32_t, IO_KEYS> keyMap = IdentityMap();
    bool firstLatch = true;
    std::array<PointerState, IO_POINTER_RECORDS> pointers{}, previousPointers{};
    std::string utf8;  // the frame text as IO_GetKeyboardString hands it out
};
InputState g_input;

MessageState& Message() { return g_input.message; }
IO_FrameState& Frame() { return g_input.frame; }

// Taken unsigned, so a negative key turns into a huge number and fails the same single test.
bool IsKey(uint32_t key) { return key < uint32_t(IO_KEYS); }
bool IsButton(int32_t button) { return button >= 1 && button <= IO_BUTTONS; }
bool IsDevice(int32_t device) { return device >= 0 && device < IO_DEVICES; }
// Devices lie one after another, so device 0 fills the first IO_BUTTONS entries; LatchFrame and
// CarryFrameIntoMessages rely on that when they copy device 0 from or to the front.
size_t ButtonIndex(int32_t button, int32_t device) { return size_t(device * IO_BUTTONS + button - 1); }

// A key message's code after the key map; codes above 255 pass unchanged.
uint32_t MapKey(uint32_t key) { return IsKey(key) ? uint32_t(g_input.keyMap[key]) : key; }

bool IsHighSurrogate(uint16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(uint16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The code point of the four-byte UTF-8 character at p, or 0 when p holds none: the runner's own
// decoder stops at three bytes, and the text's getter writes characters above U+FFFF in four.
uint32_t ReadSupplementary(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    if (b[0] < 0xF0 || b[0] > 0xF4) return 0;
    for (int k = 1; k < 4; ++k)
        if ((b[k] & 0xC0) != 0x80) return 0;  // also stops at the terminator, before reading past it
    // F0 9F 98 80 gives 0x1F000 | 0x600 = 0x1F600.
    const uint32_t code = (uint32_t(b[0] & 0x07) << 18) | (uint32_t(b[1] & 0x3F) << 12) |
                          (uint32_t(b[2] & 0x3F) << 6) | uint32_t(b[3] & 0x3F);
    // Refuses overlong forms, which give less than 0x10000, and codes past the end of Unicode.
    return code >= kFirstSupplementary && code <= 0x10FFFF ? code : 0;
}

// The next character of a UTF-8 text as UTF-16 units, moving past it: one unit, or a surrogate
// pair (from the four-byte form, or from its two halves written three bytes each). The count.
int32_t ReadUnits(const char*& p, std::array<uint16_t, 2>& units) {
    if (const uint32_t code = ReadSupplementary(p)) {
        // 0x1F600 less 0x10000 is 0xF600: its top ten bits, 0x3D, give D83D and its low ten,
        // 0x200, give DE00.
        units = {uint16_t(0xD800 + ((code - kFirstSupplementary) >> 10)),
                 uint16_t(0xDC00 + ((code - kFirstSupplementary) & 0x3FF))};
        p += 4;
        return 2;
    }
    units[0] = UTF8_DecodeChar(p);
    // Peeks at the next character without moving, so that one which is no low half is left for the
    // next call; a lone half counts as one unit.
    if (!IsHighSurrogate(units[0]) || !IsLowSurrogate(UTF8_PeekChar(p))) return 1;
    units[1] = UTF8_DecodeChar(p);
    return 2;
}

// The low half of a pair whose high half ends the text.
bool CompletesPair(const MessageState& m, int32_t count, uint16_t character) {
    return IsLowSurrogate(character) && count > 0 && IsHighSurrogate(m.text[size_t(count - 1)]);
}

void SetPointerRecord(uint32_t state, int32_t x, int32_t y) {
    PointerState& record = g_input.pointers[0];
    record.state = state;
    record.x = x;
    record.y = y;
    record.extra[1] = 0;
}

// Adds marks without clearing those already set. `from` may be shorter than `into`: for the mouse
// buttons it covers device 0, and the other devices' entries are left alone.
template <size_t N>
void Merge(std::array<uint8_t, N>& into, const uint8_t* from, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (from[i]) into[i] = 1;
}

// Values that creation code of the first room set before any frame must survive the first latch.
void CarryFrameIntoMessages() {
    // Overwrites whatever the messages had gathered by then, except the mouse position and
    // `previousKey`. The unit count needs no copy, as IO_SetKeyboardString sets it together with
    // both texts.
    MessageState& m = Message();
    const IO_FrameState& f = Frame();
    m.text = f.text;
    m.lastChar = f.lastChar;
    m.currentKey = f.currentKey;
    m.lastKey = f.lastKey;
    m.held = f.held;
    m.pressed = f.pressed;
    m.released = f.released;
    m.currentButton = f.currentButton[0];
    m.lastButton = f.lastButton[0];
    std::copy_n(f.buttonHeld.begin(), IO_BUTTONS, m.buttonHeld.begin());
    std::copy_n(f.buttonPressed.begin(), IO_BUTTONS, m.buttonPressed.begin());
    std::copy_n(f.buttonReleased.begin(), IO_BUTTONS, m.buttonReleased.begin());
    m.wheelUp = f.wheelUp[0];
    m.wheelDown = f.wheelDown[0];
}

void LatchFrame() {
    MessageState& m = Message();
    IO_FrameState& f = Frame();
    if (g_input.firstLatch) {
        CarryFrameIntoMessages();
        g_input.firstLatch = false;
    }
    OS_Display_GetCursor(f.cursor[0], f.cursor[1]);
    f.mouseX[0] = m.mouseX;
    f.mouseY[0] = m.mouseY;
    // The position follows the mouse; `state` is left to the messages of button 1.
    g_input.pointers[0].x = m.mouseX;
    g_input.pointers[0].y = m.mouseY;
    g_input.pointers[0].extra[1] = 0;

    f.lastChar = m.lastChar;
    f.text = m.text;
    f.currentKey = m.currentKey;
    f.lastKey = m.lastKey;
    f.held = m.held;
    // Levels are copied but marks are merged, so a mark already set in this frame survives.
    // IO_Update empties the frame's marks beforehand, or they would stay set from frame to frame.
    Merge(f.pressed, m.pressed.data(), IO_KEYS);
    Merge(f.released, m.released.data(), IO_KEYS);

    f.currentButton[0] = m.currentButton;
    f.lastButton[0] = m.lastButton;
    std::copy(m.buttonHeld.begin(), m.buttonHeld.end(), f.buttonHeld.begin());
    f.wheelUp[0] = m.wheelUp;
    f.wheelDown[0] = m.wheelDown;
    Merge(f.buttonPressed, m.buttonPressed.data(), IO_BUTTONS);
    Merge(f.buttonReleased, m.buttonReleased.data(), IO_BUTTONS);

    // The marks have been handed on and must not show again at the next latch; held keys, the text
    // and the current key stay.
    m.pressed.fill(0);
    m.released.fill(0);
    m.wheelUp = m.wheelDown = 0;
    m.buttonPressed.fill(0);
    m.buttonReleased.fill(0);
}

// Covers all devices and leaves held keys and buttons alone, since those last longer than a frame.
void ClearFrameEdges() {
    IO_FrameState& f = Frame();
    f.pressed.fill(0);
    f.released.fill(0);
    f.wheelUp.fill(0);
    f.wheelDown.fill(0);
    f.buttonPressed.fill(0);
    f.buttonReleased.fill(0);
}

bool OnWheel(bool up, uint32_t, int32_t, int32_t) {
    bool handled = false;
    (up ? Input_OnWheelUp : Input_OnWheelDown)(handled);
    return handled;
}

// Appends one character as UTF-8; a surrogate pair makes one four-byte character.
void AppendUnits(std::string& out, const uint16_t* units, size_t count, size_t& i) {
    // Expects `i` at the start of a character and leaves it on its last unit, so the caller's loop
    // must still step on by one.
    const uint16_t unit = units[i];
    if (IsHighSurrogate(unit) && i + 1 < count && IsLowSurrogate(units[i + 1])) {
        const uint32_t code =
            kFirstSupplementary + ((uint32_t(unit) - 0xD800u) << 10) + (uint32_t(units[i + 1]) - 0xDC00u);
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
        ++i;
        return;
    }
    char bytes[3];
    char* end = bytes;
    UTF8_EncodeChar(end, unit);
    out.append(bytes, size_t(end - bytes));
}

}  // namespace

IO_FrameState& IO_Frame() { return Frame(); }

// ---- the window's side ----

void Input_OnKeyDown(uint32_t key, bool repeat) {
    const uint32_t code = MapKey(key);
    // Tested after the mapping, because IO_SetKeyMap accepts any code: a key mapped to -1 ends up
    // here and is ignored.
    if (!IsKey(code)) return;
    MessageState& m = Message();
    // Kept so that Input_OnKeyUp can fall back to the key that was down before this one.
    if (m.previousKey != m.currentKey) m.previousKey = m.currentKey;
    m.lastKey = m.currentKey = int32_t(code);
    // Auto-repeat and a second message for a held key make no new press.
    if (!m.held[code] && !repeat) m.pressed[code] = 1;
    m.held[code] = 1;
}

void Input_OnKeyUp(uint32_t key) {
    const uint32_t code = MapKey(key);
    if (!IsKey(code)) return;
    MessageState& m = Message();
    if (int32_t(code) == m.currentKey) {
        // With 37 held, pressing 39 and releasing it without a repeat makes 37 current again; had
        // 37 been let go meanwhile, the current key would become 0.
        const bool previousHeld = IsKey(uint32_t(m.previousKey)) && m.held[size_t(m.previousKey)];
        m.currentKey = previousHeld && m.previousKey != m.currentKey ? m.previousKey : 0;
    }
    m.held[code] = 0;
    m.released[code] = 1;
}

// The text restarts empty when it is full, so it never exceeds its room, but not between the two
// halves of a pair, for which there is room; a backspace takes a surrogate pair away whole.
void Input_OnChar(uint16_t character) {
    MessageState& m = Message();
    int32_t& count = g_input.count;
    m.lastChar = character;
    if (count >= kTextRestart && !(count < kTextLimit && CompletesPair(m, count, character))) {
        count = 0;
        m.text[0] = 0;
    }
    if (character == 8 && count > 0) {
        --count;
        // `count` has dropped already, so text[count] is the unit being removed and the one before
        // it may be its high half.
        if (count > 0 && IsLowSurrogate(m.text[size_t(count)]) && IsHighSurrogate(m.text[size_t(count - 1)])) --count;
        m.text[size_t(count)] = 0;
        return;
    }
    // Control characters reach `lastChar` but not the text; a backspace on an empty text ends here
    // too.
    if (character < 32) {
        m.text[size_t(count)] = 0;
        return;
    }
    m.text[size_t(count++)] = character;
    m.text[size_t(count)] = 0;
}

void Input_OnMouseDown(int32_t button, int32_t x, int32_t y) {
    if (!IsButton(button)) return;
    MessageState& m = Message();
    m.currentButton = m.lastButton = button;
    const size_t b = size_t(button - 1);
    if (!m.buttonHeld[b]) m.buttonPressed[b] = 1;
    m.buttonHeld[b] = 1;
    if (button == 1) SetPointerRecord(kPointerDown, x, y);
}

// The pressed mark stays, so a click that begins and ends between two frames shows as pressed
// (and released) in the next one.
void Input_OnMouseUp(int32_t button, int32_t x, int32_t y) {
    if (!IsButton(button)) return;
    MessageState& m = Message();
    // Goes to 0 whichever button was let go, even with another still held; `lastButton` keeps its
    // value.
    m.currentButton = 0;
    const size_t b = size_t(button - 1);
    m.buttonHeld[b] = 0;
    m.buttonReleased[b] = 1;
    if (button == 1) SetPointerRecord(0, x, y);
}

void Input_OnWheelUp(bool& handled) {
    // A mark and not a count: several notches between two frames show as one.
    Message().wheelUp = 1;
    handled = true;
}

void Input_OnWheelDown(bool& handled) {
    Message().wheelDown = 1;
    handled = true;
}

void Input_OnMouseMove(int32_t x, int32_t y) {
    Message().mouseX = x;
    Message().mouseY = y;
}

void Input_InstallWindowHandlers() {
    GR_WindowInput input;
    input.keyDown = Input_OnKeyDown;
    input.keyUp = Input_OnKeyUp;
    input.character = Input_OnChar;
    input.mouseDown = Input_OnMouseDown;
    input.mouseUp = Input_OnMouseUp;
    input.wheel = OnWheel;
    input.mouseMove = Input_OnMouseMove;
    // Gives the window the frame's latched position, not the one gathered from messages.
    input.pointer = IO_MousePosition;
    input.deviceChange = Gamepad_OnDeviceChange;
    GR_Window_InstallInput(input);
}

// ---- start-up, each frame, shut-down ----

void IO_Init() {
    g_input.previousPointers.fill(PointerState{});
    IO_Clear();
    // IO_Clear leaves the key map alone, hence the separate reset.
    IO_ResetKeyMap();
    IO_OpenRecording();
    Gamepad_InitDirectInput();
}

// The order matters: the marks of the last frame go first because LatchFrame merges into them, and
// recording comes last so that it takes the finished frame. Under playback the frame is left to
// IO_PlaybackFrame instead, and window messages stay gathered without being latched.
void IO_Update() {
    ClearFrameEdges();
    if (IO_PlaybackOn()) {
        IO_PlaybackFrame(Frame());
    } else {
        LatchFrame();
        Gamepad_Update();
        IO_UpdateVirtualButtons();
    }
    if (IO_RecordingOn()) IO_RecordFrame(Frame());
}

// Joysticks, gamepads and virtual buttons are shut down here too, so this ends the input as a
// whole and not just the record file.
void IO_CloseRecording() {
    OS_Joystick_Shutdown();
    Gamepad_Shutdown();
    IO_ResetVirtualButtons();
    IO_CloseRecordFile();
}

void IO_ResetState() {
    IO_CloseRecording();
    Gamepad_ResetState();
    g_input = InputState{};
}

// ---- the frame state ----

bool IO_KeyHeld(int32_t key) { return IsKey(uint32_t(key)) && Frame().held[size_t(key)]; }
bool IO_KeyPressed(int32_t key) { return IsKey(uint32_t(key)) && Frame().pressed[size_t(key)]; }
bool IO_KeyReleased(int32_t key) { return IsKey(uint32_t(key)) && Frame().released[size_t(key)]; }

bool IO_MouseButtonHeld(int32_t b, int32_t d) { return IsButton(b) && IsDevice(d) && Frame().buttonHeld[ButtonIndex(b, d)]; }
bool IO_MouseButtonPressed(int32_t b, int32_t d) {
    return IsButton(b) && IsDevice(d) && Frame().buttonPressed[ButtonIndex(b, d)];
}
bool IO_MouseButtonReleased(int32_t b, int32_t d) {
    return IsButton(b) && IsDevice(d) && Frame().buttonReleased[ButtonIndex(b, d)];
}
bool IO_WheelUp(int32_t device) { return IsDevice(device) && Frame().wheelUp[size_t(device)]; }
bool IO_WheelDown(int32_t device) { return IsDevice(device) && Frame().wheelDown[size_t(device)]; }

void IO_MousePosition(int32_t device, int32_t& x, int32_t& y) {
    x = IsDevice(device) ? Frame().mouseX[size_t(device)] : 0;
    y = IsDevice(device) ? Frame().mouseY[size_t(device)] : 0;
}

// ---- builtin variables ----

int32_t IO_GetButton(int32_t device) { return IsDevice(device) ? Frame().currentButton[size_t(device)] : 0; }
int32_t IO_GetLastButton(int32_t device) { return IsDevice(device) ? Frame().lastButton[size_t(device)] : 0; }
void IO_SetButton(int32_t button, int32_t device) {
    // Writes the frame alone, so for device 0 the next latch puts the gathered value back; before
    // the first latch it is carried over instead. A button of 0 is refused.
    if (IsButton(button) && IsDevice(device)) Frame().currentButton[size_t(device)] = button;
}
void IO_SetLastButton(int32_t button, int32_t device) {
    if (IsButton(button) && IsDevice(device)) Frame().lastButton[size_t(device)] = button;
}
int32_t IO_GetKey() { return Frame().currentKey; }
int32_t IO_GetLastKey() { return Frame().lastKey; }
void IO_SetKey(int32_t key) {
    // After the first latch this lasts until the next one, which copies the gathered key over it.
    if (IsKey(uint32_t(key))) Frame().currentKey = key;
}
void IO_SetLastKey(int32_t key) {
    // Set in both states so that the next latch does not undo it. The gathered current key is
    // dropped too, while the frame's stays until then.
    Frame().lastKey = Message().lastKey = key;
    Message().currentKey = 0;
}
uint16_t IO_GetLastChar() { return Frame().lastChar; }
void IO_SetLastChar(uint16_t character) { Frame().lastChar = Message().lastChar = character; }

const char* IO_GetKeyboardString() {
    // The buffer is shared by all calls: the returned pointer is good until the next one.
    std::string& out = g_input.utf8;
    out.clear();
    const auto& text = Frame().text;
    for (size_t i = 0; i < text.size() && text[i] != 0; ++i) AppendUnits(out, text.data(), text.size(), i);
    return out.c_str();
}

// The text is cut at the room of the text, in units, and before a pair that would not fit whole.
void IO_SetKeyboardString(const char* text) {
    IO_FrameState& f = Frame();
    int32_t n = 0;
    std::array<uint16_t, 2> units{};
    for (const char* p = Text_OrEmpty(text); *p;) {
        const int32_t size = ReadUnits(p, units);
        // With one unit left a pair is refused whole, so the text does not end in half a
        // character.
        if (n + size > kTextLimit) break;
        for (int32_t k = 0; k < size; ++k) f.text[size_t(n++)] = units[size_t(k)];
    }
    // `n` is at most kTextLimit, the last index, so the terminator fits.
    f.text[size_t(n)] = 0;
    // The messages' text and its length follow, so that typing goes on from the new text and the
    // next latch does not bring the old one back.
    g_input.count = n;
    Message().text = f.text;
}

// ---- clearing and the key map ----

void IO_ClearKey(int32_t key) {
    if (!IsKey(uint32_t(key))) return;
    // Both states are cleared, or the next latch would bring the key back. The key map is not
    // applied, so `key` is a code as it stands after mapping.
    for (auto* keys : {&Frame().held, &Frame().pressed, &Frame().released, &Message().held, &Message().pressed,
                       &Message().released})
        (*keys)[size_t(key)] = 0;
}

void IO_ClearAllKeys() {
    IO_FrameState& f = Frame();
    MessageState& m = Message();
    f.currentKey = f.lastKey = 0;
    f.lastChar = 0;
    m.currentKey = m.previousKey = m.lastKey = 0;
    m.lastChar = 0;
    for (auto* keys : {&f.held, &f.pressed, &f.released, &m.held, &m.pressed, &m.released}) keys->fill(0);
}

void IO_ClearMouseButton(int32_t button, int32_t device) {
    if (!IsButton(button) || !IsDevice(device)) return;
    const size_t i = ButtonIndex(button, device);
    Frame().buttonHeld[i] = Frame().buttonPressed[i] = Frame().buttonReleased[i] = 0;
    if (device != 0) return;
    const size_t b = size_t(button - 1);
    Message().buttonHeld[b] = Message().buttonPressed[b] = Message().buttonReleased[b] = 0;
}

// Covers keys, text, wheel and the buttons of device 0. The mouse position, pointer records, key
// map and other devices' buttons stay.
void IO_Clear() {
    IO_FrameState& f = Frame();
    MessageState& m = Message();
    f.text.fill(0);
    m.text = f.text;
    g_input.count = 0;
    IO_ClearAllKeys();
    f.currentButton[0] = f.lastButton[0] = 0;
    m.currentButton = m.lastButton = 0;
    f.wheelUp[0] = f.wheelDown[0] = 0;
    m.wheelUp = m.wheelDown = 0;
    for (int32_t b = 1; b <= IO_BUTTONS; ++b) IO_ClearMouseButton(b, 0);
}

int32_t IO_GetKeyMap(int32_t key) { return IsKey(uint32_t(key)) ? g_input.keyMap[size_t(key)] : key; }
void IO_SetKeyMap(int32_t key, int32_t code) {
    if (IsKey(uint32_t(key))) g_input.keyMap[size_t(key)] = code;
}
void IO_ResetKeyMap() { g_input.keyMap = IdentityMap(); }

// ---- the waits ----

int32_t IO_GatheredLastKey() { return Message().lastKey; }
int32_t IO_GatheredLastButton() { return Message().lastButton; }
// Both states, since the next latch would otherwise restore the old button.
void IO_ClearLastButton() { Frame().lastButton[0] = Message().lastButton = 0; }

// ---- the pointer block ----

const PointerState& IO_PointerRecord(int32_t index) {
    static const PointerState kNone;
    return index >= 0 && index < IO_POINTER_RECORDS ? g_input.pointers[size_t(index)] : kNone;
}
PointerState& IO_PreviousPointerRecord(int32_t index) {
    // Takes the place of a record for an index out of range, so the caller can write through the
    // reference; it is emptied on each such call so that nothing written lingers.
    static PointerState scratch;
    if (index >= 0 && index < IO_POINTER_RECORDS) return g_input.previousPointers[size_t(index)];
    scratch = PointerState{};
    return scratch;
}
void IO_ClearPointerBlock() { g_input.pointers.fill(PointerState{}); }
void IO_CopyPointerBlock() { g_input.previousPointers = g_input.pointers; }
