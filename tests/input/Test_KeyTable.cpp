// SDL's keys and text, pushed into SDL's own queue, against the key codes and text the frame sees
// after the window's messages are pumped and the input latched.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Options_Runner.h"
#include "core/Run_State.h"
#include "input/IO_Main.h"
#include "os/OS_Window.h"
#include "render/GR_Window.h"

namespace {

// Pushes synthetic keyboard, text and mouse events into SDL's queue and compares the input state
// of the next frame with fixed expectations. Pump carries the events through the handlers that
// SetUp installs and then latches them, after which the IO_ getters are read. The input state is
// global, so SetUp, the table rows and the button cases start from a reset followed by one latch.
// A key's down and up events are pumped separately, because each edge is checked in a frame of its
// own.
void PushKey(SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = mod;
    // SDL_PushEvent returns 1 only when the event was queued; 0 means a filter dropped it. A
    // failed ASSERT leaves this helper alone, so the calling test still runs on.
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

void PushText(const char* text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    // SDL_strlcpy cuts text that is too long and keeps the terminator, so a row's text has to fit
    // the event's small array whole.
    SDL_strlcpy(event.text.text, text, sizeof event.text.text);
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// Scans the whole code range, so a key raised by mistake fails the comparison too. The result is
// ascending, and a row must list its codes in that order, as {16, 160} does.
std::vector<int32_t> HeldKeys() {
    std::vector<int32_t> held;
    for (int32_t key = 0; key < IO_KEYS; ++key)
        if (IO_KeyHeld(key)) held.push_back(key);
    return held;
}

// Messages go first because their handlers gather the input that IO_Update then turns into the
// frame's state; latching first would show it a frame late.
void Pump() {
    Runner_ProcessMessages();
    IO_Update();
}

struct KeyRow {
    const char* name;
    SDL_Scancode scancode;  // SDL_SCANCODE_UNKNOWN: text alone
    // Code 65 follows the symbol when the layout puts "a" on the Q scancode, but the 1 key typing
    // '&' still gives 49, the code of the digit.
    SDL_Keycode sym;
    uint16_t mod;
    const char* text;  // what SDL's text input adds; null for none
    std::vector<int32_t> held;
    // One UTF-16 unit, 0 when no character arrived. U+1F600 splits into D83D and DE00, and the
    // later unit is the one that stays.
    uint16_t lastChar;
    // Control characters reach lastChar without being typed: enter gives 13 and control+c gives 3,
    // yet both leave this empty.
    const char* typed;  // keyboard_string afterwards
};

// Modifiers raise two codes, the general one and the sided one, such as 16 with 160 for left
// shift. For the keypad the event's num lock bit decides: the same key 7 is 103 with KMOD_NUM and
// 36 without.
const KeyRow kRows[] = {
    {"left shift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, nullptr, {16, 160}, 0, ""},
    {"right shift", SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, KMOD_RSHIFT, nullptr, {16, 161}, 0, ""},
    {"left control", SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL, nullptr, {17, 162}, 0, ""},
    {"right control", SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_RCTRL, nullptr, {17, 163}, 0, ""},
    {"left alt", SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT, nullptr, {18, 164}, 0, ""},
    {"right alt", SDL_SCANCODE_RALT, SDLK_RALT, KMOD_RALT, nullptr, {18, 165}, 0, ""},
    {"keypad 7, num lock on", SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NUM, "7", {103}, u'7', "7"},
    {"keypad 7, num lock off", SDL_SCANCODE_KP_7, SDLK_KP_7, 0, nullptr, {36}, 0, ""},
    {"keypad point, num lock on", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NUM, ".", {110}, u'.', "."},
    {"keypad 5, num lock off", SDL_SCANCODE_KP_5, SDLK_KP_5, 0, nullptr, {12}, 0, ""},
    {"keypad enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0, nullptr, {13}, 13, ""},
    {"letter a", SDL_SCANCODE_A, SDLK_a, 0, "a", {65}, u'a', "a"},
    {"a where q is (layout)", SDL_SCANCODE_Q, SDLK_a, 0, "a", {65}, u'a', "a"},
    {"digit 1 typing '&' (layout)", SDL_SCANCODE_1, SDLK_AMPERSAND, 0, "&", {49}, u'&', "&"},
    {"control+c", SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL, nullptr, {67}, 3, ""},
    {"control+z", SDL_SCANCODE_Z, SDLK_z, KMOD_RCTRL, nullptr, {90}, 26, ""},
    {"backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0, nullptr, {8}, 8, ""},
    {"enter", SDL_SCANCODE_RETURN, SDLK_RETURN, 0, nullptr, {13}, 13, ""},
    {"escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, nullptr, {27}, 27, ""},
    {"tab", SDL_SCANCODE_TAB, SDLK_TAB, 0, nullptr, {9}, 9, ""},
    {"F1", SDL_SCANCODE_F1, SDLK_F1, 0, nullptr, {112}, 0, ""},
    {"F12", SDL_SCANCODE_F12, SDLK_F12, 0, nullptr, {123}, 0, ""},
    {"semicolon", SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, 0, ";", {186}, u';', ";"},
    {"slash", SDL_SCANCODE_SLASH, SDLK_SLASH, 0, "/", {191}, u'/', "/"},
    {"left arrow", SDL_SCANCODE_LEFT, SDLK_LEFT, 0, nullptr, {37}, 0, ""},
    {"space", SDL_SCANCODE_SPACE, SDLK_SPACE, 0, " ", {32}, u' ', " "},
    {"accented text", SDL_SCANCODE_UNKNOWN, 0, 0, "\xC3\xA9", {}, 0xE9, "\xC3\xA9"},
    {"text above U+FFFF", SDL_SCANCODE_UNKNOWN, 0, 0, "\xF0\x9F\x98\x80", {}, 0xDE00, "\xF0\x9F\x98\x80"},
};

class KeyTable : public ::testing::Test {
protected:
    void SetUp() override {
        Runner_ResetOptions();
        ASSERT_TRUE(OS_Window_InitEvents());
        // Drops events that are already queued, which the first Pump would otherwise deliver as
        // part of the test.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        Runner_SetMessageHandler(GR_Window_Proc);
        Input_InstallWindowHandlers();
        GR_Window_ResetState();
        IO_ResetState();
        IO_Update();  // the first frame's latch, which takes the frame state over
        Run_Running = true;
    }
    void TearDown() override {
        Run_Running = false;
        IO_ResetState();
        GR_Window_ResetState();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
};

TEST_F(KeyTable, KeysAndTextBecomeCodesCharactersAndTypedText) {
    for (const KeyRow& row : kRows) {
        SCOPED_TRACE(row.name);
        IO_ResetState();
        IO_Update();
        // The key and its text are both queued before the single Pump, so they land in the same
        // frame.
        if (row.scancode != SDL_SCANCODE_UNKNOWN) PushKey(row.scancode, row.sym, row.mod, true);
        if (row.text) PushText(row.text);
        Pump();
        EXPECT_EQ(HeldKeys(), row.held);
        for (int32_t key : row.held) EXPECT_TRUE(IO_KeyPressed(key)) << key;
        EXPECT_EQ(IO_GetLastChar(), row.lastChar);
        EXPECT_STREQ(IO_GetKeyboardString(), row.typed);
        if (row.scancode == SDL_SCANCODE_UNKNOWN) continue;
        PushKey(row.scancode, row.sym, row.mod, false);
        Pump();
        // One key-up has to clear both codes of a modifier, for example 16 and 160.
        EXPECT_EQ(HeldKeys(), std::vector<int32_t>{});
        for (int32_t key : row.held) EXPECT_TRUE(IO_KeyReleased(key)) << key;
    }
}

// The table's plain enter row gives character 13; with alt in the event's modifiers the key still
// counts as held, but no character may follow.
TEST_F(KeyTable, AltWithEnterTypesNothing) {
    PushKey(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT, true);
    Pump();
    EXPECT_TRUE(IO_KeyHeld(13));
    EXPECT_EQ(IO_GetLastChar(), 0);
}

// SDL counts left, middle, right as 1, 2, 3, while the runner has right as 2 and middle as 3.
TEST_F(KeyTable, ButtonsWheelAndMotionArriveInTheRunnersNumbering) {
    const struct {
        uint8_t sdl;
        int32_t runner;
    } buttons[] = {{SDL_BUTTON_LEFT, 1}, {SDL_BUTTON_MIDDLE, 3}, {SDL_BUTTON_RIGHT, 2}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(int(b.sdl));
        IO_ResetState();
        IO_Update();
        SDL_Event event{};
        event.type = SDL_MOUSEBUTTONDOWN;
        event.button.button = b.sdl;
        event.button.x = 40;
        event.button.y = 30;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
        Pump();
        EXPECT_TRUE(IO_MouseButtonPressed(b.runner, 0));
        EXPECT_EQ(IO_GetButton(0), b.runner);
        // The same event is sent again with only its type changed. Its state field is zero both
        // times, so the type alone must tell press from release.
        event.type = SDL_MOUSEBUTTONUP;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
        Pump();
        EXPECT_TRUE(IO_MouseButtonReleased(b.runner, 0));
    }
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -1;
    // Flipped means the sign is reversed, so y = -1 has to count as a turn up.
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;  // turned away from the user after all
    ASSERT_EQ(SDL_PushEvent(&wheel), 1);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = -25;  // outside the window while captured
    motion.motion.y = 7;
    ASSERT_EQ(SDL_PushEvent(&motion), 1);
    Pump();
    EXPECT_TRUE(IO_WheelUp(0));
    EXPECT_FALSE(IO_WheelDown(0));
    int32_t x = 0, y = 0;
    IO_MousePosition(0, x, y);
    EXPECT_EQ(x, -25);
    EXPECT_EQ(y, 7);
}

}  // namespace
