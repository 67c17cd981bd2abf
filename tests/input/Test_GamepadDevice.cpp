// The gamepad device's reading rules as tables, and what its connection changes post.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/Test_BuiltinCall.h"
#include "input/IO_GamepadDevice.h"
#include "input/Test_GamepadEvents.h"

namespace {

using gamepadtest::g_posted;

// Connection changes are posted through a replaceable function. The fixture puts the recorder in
// its place and hands the earlier poster back afterwards, so tests can read the events from
// g_posted.
class GamepadDevice : public testing::Test {
protected:
    void SetUp() override {
        g_posted.clear();
        previous_ = Gamepad_SetEventPoster(gamepadtest::RecordEvent);
    }
    void TearDown() override {
        // The slots go while the recorder is still installed, so anything posted on their way out
        // would land there and not with the real poster.
        Gamepad_SetSlotCount(0);
        Gamepad_SetEventPoster(previous_);
    }
    GamepadEventPoster previous_ = nullptr;
};

// One button and one axis set to v.
void Feed(CGamepadDevice& pad, float button, float axis) {
    const float buttons[] = {button};
    const float axes[] = {axis};
    pad.Update(buttons, axes);
}

TEST_F(GamepadDevice, AButtonRisingAndFallingIsPressedDownAndReleasedOnItsOwnUpdates) {
    CGamepadDevice pad(1, 1);
    pad.SetConnected(true);
    struct Step {
        float value;
        bool pressed, down, released;
    };
    // Each step is one update and is judged against the one before. 0.7 counts as down and 0.2 as
    // up; the repeated 0.7 shows that pressed lasts for a single update while down stays.
    const Step steps[] = {{0, false, false, false}, {0.7f, true, true, false}, {0.7f, false, true, false},
                          {0.2f, false, false, true}};
    for (const Step& s : steps) {
        Feed(pad, s.value, 0);
        SCOPED_TRACE(s.value);
        EXPECT_EQ(pad.ButtonPressed(0), s.pressed);
        EXPECT_EQ(pad.ButtonDown(0), s.down);
        EXPECT_EQ(pad.ButtonReleased(0), s.released);
        EXPECT_FLOAT_EQ(pad.ButtonValue(0), s.value);
    }
    // Indices on either side of the one button must read as up and not reach outside the arrays.
    EXPECT_FALSE(pad.ButtonDown(-1));
    EXPECT_FALSE(pad.ButtonDown(1));  // past the buttons
    EXPECT_EQ(pad.ButtonValue(1), 0);
}

TEST_F(GamepadDevice, DeadZonesStretchTheLiveRangeAndAxisHalvesCutAtThem) {
    struct Case {
        float deadZone, axis;
        int32_t index;
        bool asButton;  // ButtonValue of an axis-half index, else AxisValue
        float expected;
    };
    // The low bits of an index name the axis and the flags say how to read it: which half, or with
    // its sign turned.
    const int32_t positive = GAMEPAD_AXIS_HALF, negative = GAMEPAD_AXIS_HALF | GAMEPAD_NEGATIVE;
    // AxisValue stretches what lies beyond the dead zone back to the full range: 0.6 with a zone
    // of 0.2 gives (0.6 - 0.2) / (1 - 0.2) = 0.5. A half read as a button is cut at the zone but
    // not stretched, so 0.3 with a zone of 0.1 stays 0.3, and the negative half turns -0.4 into
    // 0.4. With a zone of 1 the stretch would be 0 / 0 at full deflection, hence the last rows.
    const Case cases[] = {
        {0.2f, 0.1f, 0, false, 0},
        {0.2f, 0.6f, 0, false, 0.5f},
        {0.2f, -1, 0, false, -1},
        {0.2f, 0.6f, GAMEPAD_INVERTED, false, -0.5f},
        {0, 0.3f, 0, false, 0.3f},
        {0.1f, -0.05f, positive, true, 0},
        {0.1f, -0.05f, negative, true, 0},
        {0.1f, 0.3f, positive, true, 0.3f},
        {0.1f, 0.3f, negative, true, 0},
        {0.1f, -0.4f, negative, true, 0.4f},
        {0.1f, -0.4f, negative | GAMEPAD_IGNORED, true, 0.4f},
        {0.1f, 0.5f, GAMEPAD_AXIS_HALF | 1, true, 0},  // past the axes
        // A dead zone of 1: nothing below full deflection, the direction at it, never NaN.
        {1, 0.99f, 0, false, 0},
        {1, 1, 0, false, 1},
        {1, -1, 0, false, -1},
        {1, -1, GAMEPAD_INVERTED, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dead zone " << c.deadZone << ", axis " << c.axis << ", index " << c.index);
        // A new device for each row, so that no dead zone or earlier reading carries over.
        CGamepadDevice pad(1, 1);
        pad.SetAxisDeadZone(c.deadZone);
        Feed(pad, 0, c.axis);
        EXPECT_FLOAT_EQ(c.asButton ? pad.ButtonValue(c.index) : pad.AxisValue(c.index), c.expected);
    }
}

TEST_F(GamepadDevice, AxisHalvesAndButtonsAsAxesHaveEdgesToo) {
    CGamepadDevice pad(2, 1);
    // Gives the axis a resting reading first; an edge needs an update to compare with. The next
    // one moves to -0.8, which must press the negative half and leave the positive one alone.
    Feed(pad, 0.25f, 0);
    Feed(pad, 0.25f, -0.8f);
    EXPECT_TRUE(pad.ButtonPressed(GAMEPAD_AXIS_HALF | GAMEPAD_NEGATIVE));
    EXPECT_FALSE(pad.ButtonPressed(GAMEPAD_AXIS_HALF));
    Feed(pad, 0.25f, 0);
    EXPECT_TRUE(pad.ButtonReleased(GAMEPAD_AXIS_HALF | GAMEPAD_NEGATIVE));
    EXPECT_FLOAT_EQ(pad.AxisValue(GAMEPAD_BUTTON_AS_AXIS | 0), 0.25f);
    // Index 5 is past the two buttons and -3 is no axis at all; both read 0.
    EXPECT_EQ(pad.AxisValue(GAMEPAD_BUTTON_AS_AXIS | 5), 0);
    EXPECT_EQ(pad.AxisValue(-3), 0);
}

TEST_F(GamepadDevice, LosingAPadPostsOnceAndForgetsItsValues) {
    Gamepad_SetSlotCount(3);
    // The slot owns the device from here on, and pad below merely borrows it. The slot number is
    // also what the posted events must carry.
    Gamepad_SetSlot(2, std::make_unique<CGamepadDevice>(1, 1));
    CGamepadDevice& pad = *Gamepad_Slot(2);
    // Built with one button and one axis, yet it reports none until it is connected.
    EXPECT_EQ(pad.ButtonCount(), 0);
    pad.SetConnected(true);
    // The repeated calls here and below change nothing and must stay silent: four calls, two
    // events.
    pad.SetConnected(true);
    EXPECT_EQ(pad.ButtonCount(), 1);
    EXPECT_EQ(pad.AxisCount(), 1);
    // Fed twice so that both the current and the previous reading hold the button down. If the
    // loss cleared just the current one, the check of ButtonReleased would see a release that
    // never happened.
    Feed(pad, 1, 1);
    Feed(pad, 1, 1);
    pad.SetConnected(false);
    pad.SetConnected(false);
    ASSERT_EQ(g_posted.size(), 2u);
    EXPECT_EQ(g_posted[0].type, "gamepad discovered");
    EXPECT_EQ(g_posted[1].type, "gamepad lost");
    EXPECT_EQ(g_posted[1].pad, 2);
    EXPECT_FALSE(pad.ButtonDown(0));
    EXPECT_FALSE(pad.ButtonReleased(0));
    EXPECT_EQ(pad.AxisValue(0), 0);
    EXPECT_EQ(pad.ButtonCount(), 0);
    EXPECT_EQ(pad.AxisCount(), 0);

    // With no slot to name, the event carries -1 as its pad index.
    CGamepadDevice stray(1, 1);  // in no slot
    stray.SetConnected(true);
    EXPECT_EQ(g_posted.back().pad, -1);
}

TEST_F(GamepadDevice, AnnouncingTellsOfEveryConnectedSlotInOrder) {
    Gamepad_SetSlotCount(4);
    // Slot 2 stays empty and slot 0 gets a device that is never connected, so both must be passed
    // over. Slot 3 connects before slot 1, which shows that the announcements follow slot order
    // and not connection order.
    for (int32_t slot : {3, 1, 0}) Gamepad_SetSlot(slot, std::make_unique<CGamepadDevice>(1, 1));
    Gamepad_Slot(3)->SetConnected(true);
    Gamepad_Slot(1)->SetConnected(true);
    // Drops the events from connecting, leaving those of Gamepad_AnnounceAll to be counted.
    g_posted.clear();
    Gamepad_AnnounceAll();
    ASSERT_EQ(g_posted.size(), 2u);
    EXPECT_EQ(g_posted[0].pad, 1);
    EXPECT_EQ(g_posted[1].pad, 3);
    EXPECT_EQ(g_posted[1].type, "gamepad discovered");
}

TEST_F(GamepadDevice, DescriptionsAreCutAndNullLeavesThemAndTheDeviceLineShowsAnAddress) {
    // Must exist before the device, whose constructor prints the line being checked.
    calltest::ConsoleText console;
    CGamepadDevice pad(16, 4);
    // The whole address, however wide, not its low 32 bits.
    const std::string prefix = "GAMEPAD: 4 axis values (last) at ";
    // Searching backwards from position 0 can match at the very start alone, so this is a test for
    // the prefix. It is fatal because the address is cut out by the prefix's length.
    ASSERT_EQ(console.Text().rfind(prefix, 0), 0u) << console.Text();
    const std::string address = console.Text().substr(prefix.size(), console.Text().find('\n') - prefix.size());
    // Two hex digits for each byte of a pointer: 16 where pointers have 8 bytes.
    EXPECT_EQ(address.size(), 2 * sizeof(void*)) << address;
    EXPECT_EQ(address.find_first_not_of("0123456789ABCDEFabcdef"), std::string::npos) << address;
    pad.SetDescription(std::string(600, 'x').c_str());
    EXPECT_EQ(pad.Description().size(), 511u);
    // Null is not a request to clear: the 511 characters kept from the long text must survive it.
    pad.SetDescription(nullptr);
    EXPECT_EQ(pad.Description().size(), 511u);
    // Strengths are held within 0 to 1, so -2 becomes 0 and 7 becomes 1.
    pad.SetVibration(-2, 7);
    EXPECT_EQ(pad.VibrationLeft(), 0);
    EXPECT_EQ(pad.VibrationRight(), 1);
}

}  // namespace
