// Gamepad slots fed by pads plugged, moved and unplugged in-process through SDL's virtual devices.
#include <gtest/gtest.h>

#include <string>

#include "core/Options_Runner.h"
#include "core/Run_State.h"
#include "input/IO_Main.h"
#include "input/IO_GamepadDevice.h"
#include "input/IO_GamepadPads.h"
#include "input/Test_GamepadEvents.h"
#include "os/OS_Window.h"
#include "os/Test_VirtualPads.h"
#include "render/GR_Window.h"

namespace {

using gamepadtest::g_posted;

// Button and axis constants as scripts pass them. The same constant leads to different raw indices
// in controller slots and joystick slots, so the tests turn them into indices with
// Gamepad_MapButton or Gamepad_MapAxis for the slot they read.
constexpr int32_t gp_face1 = 32769, gp_shoulderlb = 32775, gp_padu = 32781, gp_padr = 32784, gp_axislv = 32786;

// Virtual devices are plugged into SDL, Gamepad_InitDirectInput or Gamepad_OnDeviceChange gives
// them slots, and Gamepad_Update polls their values. What connects or disconnects on the way is
// recorded and read through Events.
class GamepadPads : public testing::Test {
protected:
    void SetUp() override {
        Runner_ResetOptions();
        Gamepad_ResetState();
        g_posted.clear();
        previous_ = Gamepad_SetEventPoster(gamepadtest::RecordEvent);
        // Needed after the reset, or controllers would not be supported. The fatal check after it
        // makes the test body be skipped when SDL cannot provide them.
        Gamepad_LoadXInput();
        ASSERT_TRUE(Gamepad_XInputAvailable());
    }
    void TearDown() override {
        Gamepad_ResetState();
        Gamepad_SetEventPoster(previous_);
        Runner_ResetOptions();
    }
    // The events since the last call, as "discovered 0", "lost 4", ...
    static std::vector<std::string> Events() {
        std::vector<std::string> events;
        // Cuts each type after its first space, so "gamepad discovered" for pad 0 becomes
        // "discovered 0".
        for (const gamepadtest::Posted& p : g_posted)
            events.push_back(p.type.substr(p.type.find(' ') + 1) + " " + std::to_string(int(p.pad)));
        // Emptied on each call, so every check sees the events since the previous check and a
        // repeated one would stand out.
        g_posted.clear();
        return events;
    }
    // Dereferences without a check, so Gamepad_InitDirectInput must have filled the slots first.
    // Slots without a pad can be read too; their devices are just not connected.
    static const CGamepadDevice& Slot(int32_t slot) { return *Gamepad_Slot(slot); }

    GamepadEventPoster previous_ = nullptr;
    // As a member it outlives TearDown, so the slots are reset while the virtual devices still
    // exist.
    padtest::VirtualPads pads_;
};

using Strings = std::vector<std::string>;

TEST_F(GamepadPads, ControllersTakeTheFirstSlotsAndOtherJoysticksTheirsFromTheLastListed) {
    pads_.PlugJoystick("P");
    pads_.PlugController("Pad A");
    pads_.PlugJoystick("Q");
    // Counts the joysticks P and Q; the controller is not included.
    EXPECT_EQ(Gamepad_InitDirectInput(), 2);
    EXPECT_EQ(Gamepad_SlotCount(), 12);
    EXPECT_EQ(Events(), Strings({"discovered 0"}));
    EXPECT_EQ(Slot(0).Description(), "Pad A");
    EXPECT_EQ(Slot(4).Description(), "Q");
    EXPECT_EQ(Slot(5).Description(), "P");
    EXPECT_EQ(Slot(0).ButtonCount(), 16);
    Gamepad_Update();  // joysticks say so at their first poll
    EXPECT_EQ(Events(), Strings({"discovered 4", "discovered 5"}));
    EXPECT_EQ(Slot(4).ButtonCount(), 128);
    EXPECT_EQ(Slot(4).AxisCount(), 40);
    EXPECT_FALSE(Slot(1).Connected());
    EXPECT_FALSE(Slot(6).Connected());
}

TEST_F(GamepadPads, PlugAndUnplugPostOnceEachAndAFreedSlotIsHandedOutAgain) {
    Gamepad_InitDirectInput();
    const int32_t pad = pads_.PlugController("Pad");
    Gamepad_OnDeviceChange();
    // A second rescan with nothing changed must find the pad already in its slot and post nothing.
    Gamepad_OnDeviceChange();
    EXPECT_EQ(Events(), Strings({"discovered 0"}));
    pads_.Button(pad, SDL_CONTROLLER_BUTTON_A, true);
    Gamepad_Update();
    EXPECT_TRUE(Slot(0).ButtonDown(Gamepad_MapButton(0, gp_face1)));
    // The button is still held at this point. Losing the pad must clear it without reporting a
    // release; 12 is the raw index gp_face1 stands for in a controller slot.
    pads_.Unplug(pad);
    Gamepad_OnDeviceChange();
    EXPECT_EQ(Events(), Strings({"lost 0"}));
    EXPECT_FALSE(Slot(0).ButtonDown(12));
    EXPECT_FALSE(Slot(0).ButtonReleased(12));
    EXPECT_EQ(Slot(0).Description(), "");

    pads_.PlugJoystick("J1");
    // Rescanning between the two plugs fixes the order. Found in one scan, the later-listed J2
    // would come first and take slot 4.
    Gamepad_OnDeviceChange();
    const int32_t second = pads_.PlugJoystick("J2");
    Gamepad_OnDeviceChange();
    EXPECT_EQ(Events(), Strings({"discovered 4", "discovered 5"}));
    pads_.Unplug(second);
    Gamepad_OnDeviceChange();
    // J1 still holds slot 4, so J3 has to receive the freed slot 5 and not a new one after it.
    pads_.PlugJoystick("J3");
    Gamepad_OnDeviceChange();
    EXPECT_EQ(Events(), Strings({"lost 5", "discovered 5"}));
    EXPECT_EQ(Slot(5).Description(), "J3");
}

TEST_F(GamepadPads, AFifthControllerWaitsForAFreeSlot) {
    Gamepad_InitDirectInput();
    int32_t first = -1;
    for (const char* name : {"1", "2", "3", "4", "5"}) {
        const int32_t id = pads_.PlugController(name);
        // Remembers the first controller, which sits in slot 0, to unplug it later.
        if (first < 0) first = id;
    }
    Gamepad_OnDeviceChange();
    EXPECT_EQ(Events(), Strings({"discovered 0", "discovered 1", "discovered 2", "discovered 3"}));
    // The controller left over must not spill into the joystick slots.
    for (int32_t slot = 4; slot < 12; ++slot) EXPECT_FALSE(Slot(slot).Connected()) << slot;
    pads_.Unplug(first);
    Gamepad_OnDeviceChange();
    // One rescan does both: it frees slot 0 and then gives it to the waiting pad, so the loss is
    // posted before the discovery.
    EXPECT_EQ(Events(), Strings({"lost 0", "discovered 0"}));
    EXPECT_EQ(Slot(0).Description(), "5");
}

// SDL's device events reach the slots through the window procedure's device-change message.
TEST_F(GamepadPads, TheWindowsDeviceChangeMessageRescansTheDevices) {
    // The test never calls Gamepad_OnDeviceChange itself. SDL's event is picked up by
    // Runner_ProcessMessages, goes to GR_Window_Proc and from there to the input handlers, so all
    // of these must be in place before the pad is plugged.
    ASSERT_TRUE(OS_Window_InitEvents());
    Runner_SetMessageHandler(GR_Window_Proc);
    Input_InstallWindowHandlers();
    Gamepad_InitDirectInput();
    const int32_t pad = pads_.PlugController("Pad");
    Runner_ProcessMessages();
    EXPECT_EQ(Events(), Strings({"discovered 0"}));
    pads_.Unplug(pad);
    Runner_ProcessMessages();
    EXPECT_EQ(Events(), Strings({"lost 0"}));
    // TearDown resets the gamepads and options but not the window state this test set up.
    GR_Window_ResetState();
}

TEST_F(GamepadPads, ControllerValuesArriveInTheStandardLayout) {
    const int32_t pad = pads_.PlugController("Pad");
    Gamepad_InitDirectInput();
    pads_.Axis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);  // SDL's half-way for a trigger
    pads_.Axis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
    pads_.Axis(pad, SDL_CONTROLLER_AXIS_LEFTY, 32767);  // fully down
    pads_.Button(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    Gamepad_Update();
    const CGamepadDevice& slot = Slot(0);
    // The triggers arrive as buttons 10 and 11 with analogue values. SDL's integer range has no
    // exact middle, hence the tolerance.
    EXPECT_NEAR(slot.ButtonValue(10), 0.5, 0.01);
    EXPECT_NEAR(slot.ButtonValue(11), 0.5, 0.01);
    EXPECT_EQ(slot.ButtonValue(Gamepad_MapButton(0, gp_shoulderlb)), slot.ButtonValue(10));
    // Down must read as +1 and up, further below, as -1. The mapped index is used because in a
    // controller slot it carries more than the axis number: 0x8001 for this constant.
    EXPECT_EQ(slot.AxisValue(Gamepad_MapAxis(0, gp_axislv)), 1);
    EXPECT_TRUE(slot.ButtonDown(3));  // a raw index: the d-pad's right
    EXPECT_TRUE(slot.ButtonDown(Gamepad_MapButton(0, gp_padr)));
    pads_.Axis(pad, SDL_CONTROLLER_AXIS_LEFTY, -32768);  // fully up
    Gamepad_Update();
    EXPECT_NEAR(slot.AxisValue(Gamepad_MapAxis(0, gp_axislv)), -1, 1e-4);
}

TEST_F(GamepadPads, AHatRightPressesOnlyTheRightOfTheFourDirections) {
    const int32_t stick = pads_.PlugJoystick("Stick");
    Gamepad_InitDirectInput();
    pads_.Hat(stick, 0, SDL_HAT_RIGHT);
    pads_.Button(stick, 0, true);
    Gamepad_Update();
    const CGamepadDevice& slot = Slot(4);
    EXPECT_TRUE(slot.ButtonDown(Gamepad_MapButton(4, gp_face1)));
    // Walks the four direction constants, which are consecutive from gp_padu to gp_padr. Comparing
    // with constant == gp_padr demands down for right and up for the other three.
    for (int32_t constant = gp_padu; constant <= gp_padr; ++constant)
        EXPECT_EQ(slot.ButtonDown(Gamepad_MapButton(4, constant)), constant == gp_padr) << constant;
    // Centring the hat must let the direction go again at the next poll.
    pads_.Hat(stick, 0, SDL_HAT_CENTERED);
    Gamepad_Update();
    for (int32_t constant = gp_padu; constant <= gp_padr; ++constant)
        EXPECT_FALSE(slot.ButtonDown(Gamepad_MapButton(4, constant))) << constant;
}

// Each send keeps the motors on for a short while only, so a pad polled every frame keeps
// vibrating for as long as it is polled, and stops once nothing polls it.
TEST_F(GamepadPads, VibrationIsSentWithEveryPollAndStopsWithoutOne) {
    const int32_t pad = pads_.PlugController("Pad");
    Gamepad_InitDirectInput();
    Gamepad_Slot(0)->SetVibration(0.5f, 0.5f);
    // These sixty frames last at least 600 ms, as long as the unpolled pause further down that
    // lets the motors stop. A single recorded rumble therefore means that the polls kept
    // prolonging it.
    for (int frame = 0; frame < 60; ++frame) {
        Gamepad_Update();
        SDL_Delay(10);
    }
    ASSERT_EQ(pads_.Rumbles(pad).size(), 1u);  // SDL passes only changes on to the device
    // Strengths are scaled by 65535 and cut to whole numbers: 0.5 gives 32767 from 32767.5, and
    // 0.25 below gives 16383 from 16383.75.
    EXPECT_EQ(pads_.Rumbles(pad)[0].left, 32767);
    EXPECT_EQ(pads_.Rumbles(pad)[0].right, 32767);
    Gamepad_Slot(0)->SetVibration(0.25f, 1);
    Gamepad_Update();
    ASSERT_EQ(pads_.Rumbles(pad).size(), 2u);
    EXPECT_EQ(pads_.Rumbles(pad)[1].left, 16383);
    EXPECT_EQ(pads_.Rumbles(pad)[1].right, 65535);
    SDL_Delay(600);
    // SDL ends an expired rumble when its devices are updated. Its own update is called here
    // because Gamepad_Update would send the vibration again.
    SDL_GameControllerUpdate();
    ASSERT_EQ(pads_.Rumbles(pad).size(), 3u);
    EXPECT_EQ(pads_.Rumbles(pad)[2].left, 0);
}

TEST_F(GamepadPads, WithoutJoysticksOnlyTheFourPadSlotsExist) {
    // Must be set before Gamepad_InitDirectInput, which reads it when it builds the slots.
    g_Options.noDirectInput = true;
    pads_.PlugJoystick("Stick");
    // -1 tells joysticks switched off apart from a scan that found none.
    EXPECT_EQ(Gamepad_InitDirectInput(), -1);
    EXPECT_EQ(Gamepad_SlotCount(), 4);
    pads_.PlugController("Pad");
    // A joystick plugged later must be ignored as well, so the rescan reports the controller
    // alone.
    pads_.PlugJoystick("Stick 2");
    Gamepad_OnDeviceChange();
    Gamepad_Update();
    EXPECT_EQ(Events(), Strings({"discovered 0"}));
}

TEST_F(GamepadPads, ConstantsMapPerKindOfSlotAndRawIndicesPass) {
    struct Case {
        int32_t slot, value;
        bool axis;
        int32_t expected;
    };
    // gp_face1 is raw button 12 in a controller slot and 0 in a joystick slot. Small values such
    // as 3 and -5 are raw indices and pass unchanged. 32768, just before the first constant, and
    // 40000, past the last, give 0, and so does a button constant asked for as an axis.
    const Case cases[] = {
        {0, gp_face1, false, 12}, {4, gp_face1, false, 0},      {0, gp_padu, false, 0},
        {4, gp_padu, false, 0x1021}, {4, gp_padr, false, 0x1020}, {0, 3, false, 3},
        {0, 32768, false, 0},     {0, 40000, false, 0},        {0, gp_axislv, true, 0x8001},
        {4, gp_axislv, true, 1},  {4, 32788, true, 5},          {0, 32788, true, 0x8003},
        {0, gp_face1, true, 0},   {7, -5, true, -5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.axis ? Gamepad_MapAxis(c.slot, c.value) : Gamepad_MapButton(c.slot, c.value), c.expected)
            << c.slot << " " << c.value;
}

}  // namespace
