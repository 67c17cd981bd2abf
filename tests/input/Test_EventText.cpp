// The words error reports use for events, keys, mouse, other and asynchronous events.
#include <gtest/gtest.h>

#include <string>

#include "core/Error_Runtime.h"
#include "input/IO_EventText.h"

namespace {
// Knows index 7 and nothing else, so the row {4, 7} shows that the subtype of a type 4 event is
// passed to this service as an object index.
const char* ObjectName(int32_t index) { return index == 7 ? "obj_wall" : "<undefined>"; }
}  // namespace

TEST(EventText, EventsAreDescribedInWords) {
    ErrorServices services{};
    services.objectName = ObjectName;
    ErrorServices_Install(services);
    // What the subtype means depends on the type: an alarm number for 2, an object index for 4, a
    // key code for 5, 9 and 10. Type 7 covers two families, so 63 and 66 read as asynchronous
    // while 26 reads as other. Numbered names count from the start of their range: 15 gives 5, 47
    // gives 7, 50 gives 0. The comparison is exact, so leading spaces count.
    const struct {
        int32_t type, subtype;
        const char* text;
    } cases[] = {
        {0, 0, "Create Event"},
        {1, 0, "Destroy Event"},
        {2, 11, "Alarm Event for alarm 11"},
        {3, 1, " Step Event1"},
        {4, 7, " Step Eventobj_wall"},
        {5, 13, "Keyboard Event for <Enter> Key"},
        {6, 22, "Mouse Event for Joystick 1 Button 2"},
        {6, 12, "Mouse Event for <unknown>"},
        {7, 63, "Async Event: Dialog"},
        {7, 66, "Async Event: <unknown>"},
        {7, 26, "Other Event: <unknown>"},
        {7, 15, "Other Event: User Defined 5"},
        {7, 47, "Other Event: Outside View 7"},
        {7, 50, "Other Event: Boundary View 0"},
        {8, 0, "Draw Event"},
        {9, 65, "Key Press Event for A-key Key"},
        {9, 100, "Key Press Event for Keypad-4 Key"},
        {10, 55, "Key Release Event for 7-key Key"},
        {11, 0, "<Unknown Event>"},
        {-1, 0, "<Unknown Event>"},
    };
    for (const auto& c : cases) EXPECT_STREQ(Event_Describe(c.type, c.subtype), c.text) << c.type << "," << c.subtype;
    Runtime_Error_Reset();
}

TEST(EventText, KeysAreNamedByTheirCodes) {
    // Many rows sit on the edges of a range: 96 and 105 end the keypad digits, 112 and 123 the
    // function keys, while 91 and 124 lie just past the letters and F12. 108 is a gap among the
    // keypad signs, and -65 checks that a negative code is not taken for the letter at 65.
    const struct {
        int32_t code;
        const char* name;
    } cases[] = {
        {0, "<no key>"}, {1, "<any key>"},  {8, "<Backspace>"}, {27, "<Escape>"}, {40, "<Down>"},
        {46, "<Delete>"}, {48, "0-key"},    {90, "Z-key"},      {96, "Keypad-0"}, {105, "Keypad-9"},
        {106, "Keypad *"}, {108, "<unknown>"}, {111, "Keypad /"}, {112, "F1"},     {123, "F12"},
        {124, "<unknown>"}, {91, "<unknown>"}, {-65, "<unknown>"},
    };
    for (const auto& c : cases) EXPECT_STREQ(Event_KeyName(c.code), c.name) << c.code;
    EXPECT_STREQ(Event_MouseName(61), "Mouse Wheel Down");
    EXPECT_STREQ(Event_MouseName(43), "Joystick 2 Button 8");
    EXPECT_STREQ(Event_OtherName(58), "Animation Update");
    EXPECT_STREQ(Event_AsyncName(75), "System Event");
    EXPECT_STREQ(Event_AsyncName(59), "<unknown>");
}
