/*
 * Turns event type and subtype numbers into the words an error report prints. Event_Describe
 * chooses the sentence by type and takes its key, mouse, other or asynchronous part from the
 * remaining public functions. These search constant tables first, and some then compose a numbered
 * or lettered name. A table name is a literal, while a composed one sits in a static buffer that
 * the next composed name of that function overwrites.
 */
#include "input/IO_EventText.h"

#include <string>

#include "core/Error_Runtime.h"
#include "core/Text_Support.h"
#include "os/OS_Keys.h"

namespace {
constexpr const char* kUnknown = "<unknown>";

struct Named {
    int32_t code;
    const char* text;
};

// The array reference carries the table's length, so the tables need no end marker. Null tells the
// caller to try a composed name or fall back to kUnknown.
template <size_t N>
const char* Find(const Named (&table)[N], int32_t code) {
    for (const Named& n : table)
        if (n.code == code) return n.text;
    return nullptr;
}

// A run of numbered names, "User Defined 0" to "User Defined 15": code `from` gets the number `base`.
struct Run {
    // Both ends belong to the run.
    int32_t from, to;
    const char* prefix;
    int32_t base;
};

// Writes `out` only on a match. Mouse code 23 lies in the run 21 to 28 with base 1, so 23 - 21 + 1
// gives "Joystick 1 Button 3".
template <size_t N>
bool NameInRun(const Run (&runs)[N], int32_t code, std::string& out) {
    for (const Run& r : runs) {
        if (code < r.from || code > r.to) continue;
        out = r.prefix + std::to_string(code - r.from + r.base);
        return true;
    }
    return false;
}

// Letters, digits, keypad digits and function keys have no entries because Event_KeyName composes
// them.
const Named kKeys[] = {
    {0, "<no key>"},        {1, "<any key>"},       {OS_VK_BACK, "<Backspace>"}, {OS_VK_TAB, "<Tab>"},
    {OS_VK_RETURN, "<Enter>"}, {OS_VK_SHIFT, "<Shift>"}, {OS_VK_CONTROL, "<Ctrl>"}, {OS_VK_MENU, "<Alt>"},
    {OS_VK_ESCAPE, "<Escape>"}, {32, "<Space>"},     {33, "<Page Up>"},      {34, "<Page Down>"},
    {35, "<End>"},          {36, "<Home>"},         {37, "<Left>"},         {38, "<Up>"},
    {39, "<Right>"},        {40, "<Down>"},         {45, "<Insert>"},       {46, "<Delete>"},
    {106, "Keypad *"},      {107, "Keypad +"},      {109, "Keypad -"},      {110, "Keypad ."},
    {111, "Keypad /"},
};

const Named kMouse[] = {
    {0, "Left Button"},      {1, "Right Button"},        {2, "Middle Button"},       {3, "No Button"},
    {4, "Left Pressed"},     {5, "Right Pressed"},       {6, "Middle Pressed"},      {7, "Left Released"},
    {8, "Right Released"},   {9, "Middle Released"},     {10, "Mouse Enter"},        {11, "Mouse Leave"},
    {16, "Joystick 1 Left"}, {17, "Joystick 1 Right"},   {18, "Joystick 1 Up"},      {19, "Joystick 1 Down"},
    {31, "Joystick 2 Left"}, {32, "Joystick 2 Right"},   {33, "Joystick 2 Up"},      {34, "Joystick 2 Down"},
    {50, "Glob Left Button"}, {51, "Glob Right Button"}, {52, "Glob Middle Button"}, {53, "Glob Left Pressed"},
    {54, "Glob Right Pressed"}, {55, "Glob Middle Pressed"}, {56, "Glob Left Released"},
    {57, "Glob Right Released"}, {58, "Glob Middle Released"}, {60, "Mouse Wheel Up"}, {61, "Mouse Wheel Down"},
};
const Run kMouseRuns[] = {{21, 28, "Joystick 1 Button ", 1}, {36, 43, "Joystick 2 Button ", 1}};

const Named kOther[] = {
    {0, "Outside Room"}, {1, "Intersect Boundary"}, {2, "Game Start"},     {3, "Game End"},
    {4, "Room Start"},   {5, "Room End"},           {6, "No More Lives"},  {7, "Animation End"},
    {8, "End Of Path"},  {9, "No More Health"},     {30, "Close Button"},  {58, "Animation Update"},
};
// "Boundary View" stops at 57 because 58 is "Animation Update" in kOther.
const Run kOtherRuns[] = {{10, 25, "User Defined ", 0}, {40, 47, "Outside View ", 0}, {50, 57, "Boundary View ", 0}};

// Codes 64 to 66 have no entry and so read "<unknown>".
const Named kAsync[] = {
    {60, "Image Loaded"}, {61, "Sound Loaded"},    {62, "HTTP"},            {63, "Dialog"},
    {67, "Cloud"},        {68, "Networking"},      {69, "Steam"},           {70, "Social"},
    {71, "Push"},         {72, "Save-Load"},       {73, "Audio Recording"}, {74, "Audio Playback"},
    {75, "System Event"},
};

// The fixed table goes before the runs, so it wins if both hold a code. The result points to a
// literal or into `buffer`, never to a temporary.
template <size_t N, size_t M>
const char* NameOf(const Named (&table)[N], const Run (&runs)[M], int32_t code, std::string& buffer) {
    if (const char* name = Find(table, code)) return name;
    return NameInRun(runs, code, buffer) ? buffer.c_str() : kUnknown;
}

// One buffer for each function that composes text, so Event_Describe can use a key or mouse name
// while building its own sentence.
std::string g_keyName, g_mouseName, g_otherName, g_description;

// Copies the key name at once, so reuse of its buffer does no harm here.
std::string KeyEvent(const char* kind, int32_t code) {
    return std::string(kind) + " Event for " + Event_KeyName(code) + " Key";
}

std::string Describe(int32_t type, int32_t subtype) {
    switch (type) {
        case 0: return "Create Event";
        case 1: return "Destroy Event";
        case 2: return "Alarm Event for alarm " + std::to_string(subtype);
        case 3: return " Step Event" + std::to_string(subtype);
        case 4: return std::string(" Step Event") + Text_OrEmpty(ErrorServices_Get().objectName(subtype));
        case 5: return KeyEvent("Keyboard", subtype);
        case 6: return std::string("Mouse Event for ") + Event_MouseName(subtype);
        // Type 7 covers both families, split at 60: subtype 58 becomes "Other Event: Animation
        // Update" and 63 becomes "Async Event: Dialog".
        case 7:
            if (subtype >= 60) return std::string("Async Event: ") + Event_AsyncName(subtype);
            return std::string("Other Event: ") + Event_OtherName(subtype);
        case 8: return "Draw Event";
        case 9: return KeyEvent("Key Press", subtype);
        case 10: return KeyEvent("Key Release", subtype);
        default: return "<Unknown Event>";
    }
}
}  // namespace

// Describing a key, mouse or other event also calls that name function, so a pointer obtained from
// it earlier may show new text afterwards.
const char* Event_Describe(int32_t type, int32_t subtype) {
    g_description = Describe(type, subtype);
    return g_description.c_str();
}

const char* Event_KeyName(int32_t code) {
    // Digit and letter key codes equal their upper-case ASCII codes, so 55 gives "7-key".
    // Lower-case codes are not letters here: 97, the ASCII 'a', falls in the keypad range and
    // gives "Keypad-1". Code 123 gives 123 - 111, "F12".
    if (const char* name = Find(kKeys, code)) return name;
    if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z')) g_keyName = std::string(1, char(code)) + "-key";
    else if (code >= 96 && code <= 105) g_keyName = "Keypad-" + std::to_string(code - 96);
    else if (code >= 112 && code <= 123) g_keyName = "F" + std::to_string(code - 111);
    else return kUnknown;
    return g_keyName.c_str();
}

const char* Event_MouseName(int32_t subtype) { return NameOf(kMouse, kMouseRuns, subtype, g_mouseName); }

const char* Event_OtherName(int32_t subtype) { return NameOf(kOther, kOtherRuns, subtype, g_otherName); }

// Every asynchronous name is a literal, so no buffer is needed and the result stays valid for
// good.
const char* Event_AsyncName(int32_t subtype) {
    const char* name = Find(kAsync, subtype);
    return name ? name : kUnknown;
}
