// The gamepad builtins through the call gate: their names, the slots with and without pads, the
// settings' ranges, the colour line and the missing-support warning.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Test_BuiltinCall.h"
#include "core/Code_Builtins.h"
#include "core/Error_Runtime.h"
#include "core/Options_Runner.h"
#include "input/Function_Gamepad.h"
#include "input/IO_GamepadPads.h"
#include "os/Test_VirtualPads.h"

namespace {

using calltest::Call;
using calltest::Num;

// Options, gamepad slots and the builtin table are global, so they are cleared both before and
// after each test. Builtins are called by name through the table, and a test then looks at the
// result, the error flag or the console.
class GamepadBuiltins : public testing::Test {
protected:
    void SetUp() override {
        Runner_ResetOptions();
        Gamepad_ResetState();
        // The table must hold the gamepad family alone: the first test compares it with its list
        // from index 0.
        Code_Function_Free();
        // Has to follow Gamepad_ResetState. A reset after this point leaves the support reported
        // as absent, which the last test uses on purpose.
        Gamepad_RegisterBuiltins();
        // Lets a refused setting be read back through the error flag and text.
        Runtime_Error_SetCapture(true);
    }
    void TearDown() override {
        Runtime_Error_SetCapture(false);
        Runtime_Error_ClearFlag();
        Gamepad_ResetState();
        Code_Function_Free();
        Runner_ResetOptions();
    }
    // For builtins that answer with a number. Those that return text are called through Call
    // directly, so that the kind can be checked too.
    static double Real(const char* name, std::vector<ScriptValue> args = {}) {
        Call call(name, std::move(args));
        return call.Real();
    }
};

TEST_F(GamepadBuiltins, EighteenNamesInOrderWithTheirCounts) {
    const std::vector<std::pair<std::string, int32_t>> family = {
        {"gamepad_is_supported", 0},          {"gamepad_get_device_count", 0},
        {"gamepad_is_connected", 1},          {"gamepad_get_description", 1},
        {"gamepad_get_button_threshold", 1},  {"gamepad_set_button_threshold", 2},
        {"gamepad_get_axis_deadzone", 1},     {"gamepad_set_axis_deadzone", 2},
        {"gamepad_button_count", 1},          {"gamepad_button_check", 2},
        {"gamepad_button_check_pressed", 2},  {"gamepad_button_check_released", 2},
        {"gamepad_button_value", 2},          {"gamepad_axis_count", 1},
        {"gamepad_axis_value", 2},            {"gamepad_set_vibration", 3},
        {"gamepad_set_color", 2},             {"gamepad_set_colour", 2},
    };
    // Fatal, so that the loop does not ask for entries past the end of the table.
    ASSERT_EQ(Code_Function_Table().count, int32_t(family.size()));
    for (size_t i = 0; i < family.size(); ++i) {
        const char* name = nullptr;
        BuiltinRoutine routine = nullptr;
        // Neither -2 nor the zero flag below is an expected value, so a lookup that filled in
        // nothing would fail the comparisons.
        int32_t argCount = -2;
        uint8_t flag = 0;
        Code_Function_GetInfo(int32_t(i), name, routine, argCount, flag);
        EXPECT_EQ(name, family[i].first);
        EXPECT_EQ(argCount, family[i].second) << name;
        EXPECT_EQ(flag, 1) << name;
    }
    EXPECT_EQ(Real("gamepad_is_supported"), 1);
}

TEST_F(GamepadBuiltins, WithoutPadsEverySlotIsEmpty) {
    // With joysticks switched off the four controller slots remain; otherwise eight joystick slots
    // follow them, which makes 12.
    for (const bool noJoysticks : {false, true}) {
        SCOPED_TRACE(noJoysticks);
        g_Options.noDirectInput = noJoysticks;
        Gamepad_InitDirectInput();
        const int32_t count = noJoysticks ? 4 : 12;
        EXPECT_EQ(Real("gamepad_get_device_count"), count);
        // Runs one step past both ends, -1 and count, because a script may pass any number and
        // must get 0 back.
        for (int32_t slot = -1; slot <= count; ++slot) {
            EXPECT_EQ(Real("gamepad_is_connected", {Num(slot)}), 0) << slot;
            EXPECT_EQ(Real("gamepad_button_count", {Num(slot)}), 0) << slot;
            EXPECT_EQ(Real("gamepad_axis_count", {Num(slot)}), 0) << slot;
            EXPECT_EQ(Real("gamepad_button_check", {Num(slot), Num(32769)}), 0) << slot;
        }
        // A slot inside the table starts at 0.5, as the next test shows, so this 0 really comes
        // from the slot being absent.
        EXPECT_EQ(Real("gamepad_get_button_threshold", {Num(count)}), 0);  // past the table
    }
    Call description("gamepad_get_description", {Num(99)});
    // The kind matters as well as the text: a script that joins the description to other text
    // needs a string even for a slot that does not exist.
    EXPECT_EQ(description.Kind(), VALUE_STRING);
    EXPECT_EQ(description.Text(), "");
}

TEST_F(GamepadBuiltins, ThresholdsAndDeadZonesOutside0To1AreRefusedAndKept) {
    Gamepad_InitDirectInput();
    struct Case {
        const char* set;
        const char* get;
        double value;
        double kept;
        const char* refusal;  // null when taken
    };
    // The rows run in order on slot 5 and build on each other. A dead zone of 1.5 is refused and
    // leaves the initial 0, then 1 is taken, then -0.01 is refused and leaves that 1. The accepted
    // rows also show that the ends of the range belong to it: 1 for the dead zone, 0 for the
    // threshold.
    const Case cases[] = {
        {"gamepad_set_axis_deadzone", "gamepad_get_axis_deadzone", 1.5, 0, "Axis dead zone is outside the accepted range"},
        {"gamepad_set_axis_deadzone", "gamepad_get_axis_deadzone", 1, 1, nullptr},
        {"gamepad_set_axis_deadzone", "gamepad_get_axis_deadzone", -0.01, 1, "Axis dead zone is outside the accepted range"},
        {"gamepad_set_button_threshold", "gamepad_get_button_threshold", -0.5, 0.5,
         "Button threshold is outside the accepted range"},
        {"gamepad_set_button_threshold", "gamepad_get_button_threshold", 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.set << " " << c.value);
        // Without this, the flag from a refused row would make the next accepted row look refused.
        Runtime_Error_ClearFlag();
        Call(c.set, {Num(5), Num(c.value)});
        EXPECT_EQ(Runtime_Error_Flag(), c.refusal != nullptr);
        if (c.refusal) {
            EXPECT_NE(Runtime_Error_Text().find(c.refusal), std::string::npos) << Runtime_Error_Text();
        }
        EXPECT_FLOAT_EQ(float(Real(c.get, {Num(5)})), float(c.kept));
    }
    Runtime_Error_ClearFlag();
    // The value 7 is out of range as well, so the missing error shows that the slot is checked
    // before the value.
    Call("gamepad_set_axis_deadzone", {Num(12), Num(7)});  // no such slot: nothing at all
    EXPECT_FALSE(Runtime_Error_Flag());
}

TEST_F(GamepadBuiltins, ButtonsAndAxesReadThroughEachSlotsMapping) {
    // Both devices are plugged before Gamepad_InitDirectInput, whose scan puts the controller in
    // slot 0 and the joystick in slot 4, the first one after the controllers' four. Values set on
    // them become readable with the next Gamepad_Update.
    padtest::VirtualPads pads;
    const int32_t pad = pads.PlugController("Pad");
    const int32_t stick = pads.PlugJoystick("Stick");
    Gamepad_InitDirectInput();
    pads.Button(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    pads.Button(pad, SDL_CONTROLLER_BUTTON_A, true);
    pads.Button(stick, 0, true);
    // -16384 / 32768 is exactly -0.5, so the axis check below can compare without a tolerance.
    pads.Axis(stick, 5, -16384);
    Gamepad_Update();
    EXPECT_EQ(Real("gamepad_button_check", {Num(0), Num(3)}), 1);  // raw index 3: the d-pad's right
    EXPECT_EQ(Real("gamepad_button_check", {Num(0), Num(2)}), 0);
    EXPECT_EQ(Real("gamepad_button_check", {Num(0), Num(32769)}), 1);  // gp_face1: A
    // Pressed holds because this is the first poll that found the button down.
    EXPECT_EQ(Real("gamepad_button_check_pressed", {Num(0), Num(32769)}), 1);
    EXPECT_EQ(Real("gamepad_button_check", {Num(4), Num(32769)}), 1);  // button 0 of the joystick
    EXPECT_EQ(Real("gamepad_axis_value", {Num(4), Num(32788)}), -0.5);  // gp_axisrv: its axis 5
    EXPECT_EQ(Real("gamepad_button_value", {Num(0), Num(32776)}), 0);
    EXPECT_EQ(Real("gamepad_is_connected", {Num(4)}), 1);
    Call description("gamepad_get_description", {Num(0)});
    EXPECT_EQ(description.Text(), "Pad");
    pads.Button(pad, SDL_CONTROLLER_BUTTON_A, false);
    // A release is the difference between two polls, so it takes a second one to show.
    Gamepad_Update();
    EXPECT_EQ(Real("gamepad_button_check_released", {Num(0), Num(32769)}), 1);
    // The strength 2 is cut to 1, so the left motor gets the full 65535. The value is sent by the
    // next poll, not by this call.
    Call("gamepad_set_vibration", {Num(0), Num(2), Num(0.5)});
    Gamepad_Update();
    // Fatal, because back() on an empty list is undefined.
    ASSERT_FALSE(pads.Rumbles(pad).empty());
    EXPECT_EQ(pads.Rumbles(pad).back().left, 65535);
}

TEST_F(GamepadBuiltins, TheColourLineShowsThePadsOrderAndChangesNothing) {
    Gamepad_InitDirectInput();
    calltest::ConsoleText console;
    Call("gamepad_set_color", {Num(0x0000FF), Num(0x0000FF)});  // not a slot: nothing
    Call("gamepad_set_color", {Num(0), Num(0x0000FF)});
    Call("gamepad_set_colour", {Num(1), Num(0x123456)});
    // The script's colour has red in its lowest byte and the printed one has it in the highest,
    // with 0x1000000 added. So 0x0000FF becomes 0x1ff0000, and 0x123456 turns into 0x563412 and
    // prints as 0x1563412. Both spellings of the name behave alike.
    EXPECT_EQ(console.Text(), "setting pad color to 0x1ff0000\nsetting pad color to 0x1563412\n");
}

TEST_F(GamepadBuiltins, WithoutTheSupportTheWarningComesOnceAndSlotsStillAnswer) {
    Gamepad_ResetState();  // as if starting it had failed
    Gamepad_InitDirectInput();
    // Listens across all four calls below, so the single line expected at the end proves that
    // later calls do not repeat the warning.
    calltest::ConsoleText console;
    EXPECT_EQ(Real("gamepad_is_supported"), 0);
    EXPECT_EQ(Real("gamepad_button_check", {Num(0), Num(32769)}), 0);
    EXPECT_EQ(Real("gamepad_axis_value", {Num(4), Num(32785)}), 0);
    // The slot table is still built without the support; its slots just stay empty.
    EXPECT_EQ(Real("gamepad_get_device_count"), 12);
    EXPECT_EQ(console.Text(), "!!!!! SDL's game-controller support not found. Gamepad support disabled\n");
}

}  // namespace
