// The pads layer on SDL's in-process virtual devices: what is listed, and each kind read in its
// own layout.
#include <gtest/gtest.h>

#include <string>

#include "os/OS_Joystick.h"
#include "os/OS_Pads.h"
#include "os/Test_VirtualPads.h"

namespace {

// The pads member is built before SetUp and destroyed after TearDown, so SDL's controller
// subsystem is up before OS_Pads_Start runs and stays up until OS_Pads_Stop has returned. Pads a
// test leaves plugged in go only after the layer has stopped.
class OSPads : public testing::Test {
protected:
    void SetUp() override {
        std::string reason;
        ASSERT_TRUE(OS_Pads_Start(reason)) << reason;
    }
    void TearDown() override { OS_Pads_Stop(); }

    padtest::VirtualPads pads_;
};

// The result points into the caller's vector, so that vector must outlive any use of it; null
// means the id is not listed.
const OS_PadDevice* Listed(const std::vector<OS_PadDevice>& devices, int32_t id) {
    for (const OS_PadDevice& d : devices)
        if (d.id == id) return &d;
    return nullptr;
}

TEST_F(OSPads, ListsControllersApartFromOtherJoysticksAndForgetsUnpluggedOnes) {
    const int32_t pad = pads_.PlugController("Pad One");
    const int32_t stick = pads_.PlugJoystick("Stick One");
    auto devices = OS_Pads_List();
    ASSERT_TRUE(Listed(devices, pad) && Listed(devices, stick));
    EXPECT_TRUE(Listed(devices, pad)->controller);
    EXPECT_EQ(Listed(devices, pad)->name, "Pad One");
    EXPECT_FALSE(Listed(devices, stick)->controller);
    EXPECT_EQ(Listed(devices, stick)->name, "Stick One");
    ASSERT_TRUE(OS_Pads_Open(pad));
    // The pad is open when it goes, and the layer learns of it at the update. After that it is
    // neither listed nor readable, closing it is still accepted, and its old id cannot be opened
    // again.
    pads_.Unplug(pad);
    OS_Pads_Update();
    EXPECT_EQ(Listed(OS_Pads_List(), pad), nullptr);
    OS_ControllerState state;
    EXPECT_FALSE(OS_Pads_ReadController(pad, state));
    OS_Pads_Close(pad);
    EXPECT_FALSE(OS_Pads_Open(pad));
}

TEST_F(OSPads, ReadsAControllerAsTheStandardPadWithYUpAndByteTriggers) {
    const int32_t pad = pads_.PlugController("Pad");
    ASSERT_TRUE(OS_Pads_Open(pad));
    pads_.Button(pad, SDL_CONTROLLER_BUTTON_A, true);
    pads_.Button(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    pads_.Axis(pad, SDL_CONTROLLER_AXIS_LEFTY, 32767);   // fully down
    pads_.Axis(pad, SDL_CONTROLLER_AXIS_RIGHTY, -32768);  // fully up
    pads_.Axis(pad, SDL_CONTROLLER_AXIS_LEFTX, 1000);
    pads_.Axis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    pads_.Axis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    OS_Pads_Update();
    OS_ControllerState state;
    ASSERT_TRUE(OS_Pads_ReadController(pad, state));
    // SDL's y axes grow downwards and the layer's grow upwards. Plain negation would turn -32768
    // into 32768, which 16 bits cannot hold, so the two ends must swap exactly: 32767 reads -32768
    // and -32768 reads 32767.
    EXPECT_EQ(state.buttons, OS_PAD_A | OS_PAD_RIGHT);
    EXPECT_EQ(state.thumbLY, -32768);
    EXPECT_EQ(state.thumbRY, 32767);
    EXPECT_EQ(state.thumbLX, 1000);
    // A trigger's whole raw range is squeezed into a byte: 32767 gives 255 and -32768 gives 0.
    EXPECT_EQ(state.leftTrigger, 255);
    EXPECT_EQ(state.rightTrigger, 0);
    OS_JoystickReading reading;
    EXPECT_TRUE(OS_Pads_ReadJoystick(pad, reading));  // any device reads raw too
}

TEST_F(OSPads, ReadsAJoystickRawWithHatsInHundredthsOfDegrees) {
    // Three axes, four buttons and two hats, so axes[3] and buttons[4] below are the first slots
    // the stick does not have; they read 0.
    const int32_t stick = pads_.PlugJoystick("Stick", 3, 4, 2);
    ASSERT_TRUE(OS_Pads_Open(stick));
    pads_.Axis(stick, 2, -12345);
    pads_.Button(stick, 3, true);
    pads_.Hat(stick, 0, SDL_HAT_RIGHT);
    OS_Pads_Update();
    OS_JoystickReading reading;
    ASSERT_TRUE(OS_Pads_ReadJoystick(stick, reading));
    EXPECT_EQ(reading.axes[2], -12345);
    EXPECT_EQ(reading.axes[3], 0);
    EXPECT_EQ(reading.buttons[3], 1);
    EXPECT_EQ(reading.buttons[4], 0);
    // Right is a quarter turn clockwise from up: 90 degrees times 100.
    EXPECT_EQ(reading.hats[0], 9000u);
    EXPECT_EQ(reading.hats[1], OS_JOYSTICK_POV_CENTRED);
    EXPECT_EQ(reading.hats[3], OS_JOYSTICK_POV_CENTRED);  // beyond the stick's own hats
    OS_ControllerState state;
    EXPECT_FALSE(OS_Pads_ReadController(stick, state));
}

TEST_F(OSPads, RumblesOnlyOpenedControllers) {
    const int32_t pad = pads_.PlugController("Pad");
    // This must be dropped, not kept for later: after opening, the one recorded rumble has to be
    // the second call's.
    OS_Pads_Rumble(pad, 1, 2);
    EXPECT_TRUE(pads_.Rumbles(pad).empty());
    ASSERT_TRUE(OS_Pads_Open(pad));
    OS_Pads_Rumble(pad, 32767, 65535);
    ASSERT_EQ(pads_.Rumbles(pad).size(), 1u);
    EXPECT_EQ(pads_.Rumbles(pad)[0].left, 32767);
    EXPECT_EQ(pads_.Rumbles(pad)[0].right, 65535);
}

}  // namespace
