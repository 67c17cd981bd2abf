/*
 * Answers script queries about two legacy joysticks by asking the OS layer and converting its raw
 * readings. Nothing is kept between calls, so two queries in a row may see different positions.
 * Caps and State turn a script id into a device index; IO_LegacyJoystickPosition bypasses them and
 * hands out raw values.
 */
#include "input/IO_Joystick.h"

#include "os/OS_Joystick.h"

namespace {

constexpr uint32_t kLowThird = 20000, kHighThird = 44000;

int32_t IndexOf(int32_t id) { return id == 2 ? 1 : 0; }

bool Caps(int32_t id, OS_JoystickCaps& caps) { return OS_Joystick_GetCaps(IndexOf(id), caps); }
bool State(int32_t id, OS_JoystickState& state) { return OS_Joystick_GetState(IndexOf(id), state); }

}  // namespace

bool Joystick_Exists(int32_t id) {
    OS_JoystickState state;
    return State(id, state);
}

std::string Joystick_Name(int32_t id) {
    OS_JoystickCaps caps;
    return Caps(id, caps) ? caps.name : "";
}

int32_t Joystick_Axes(int32_t id) {
    OS_JoystickCaps caps;
    return Caps(id, caps) ? caps.axes : 0;
}

int32_t Joystick_Buttons(int32_t id) {
    OS_JoystickCaps caps;
    return Caps(id, caps) ? caps.buttons : 0;
}

bool Joystick_HasPov(int32_t id) {
    OS_JoystickCaps caps;
    return Caps(id, caps) && caps.hasPov;
}

bool Joystick_CheckButton(int32_t id, int32_t button) {
    OS_JoystickState state;
    if (button < 1 || button > 32 || !State(id, state)) return false;
    return (state.buttons >> (button - 1)) & 1u;
}

double Joystick_Axis(int32_t id, JoystickAxis axis) {
    OS_JoystickState state;
    if (!State(id, state)) return 0;
    // Must keep the order of JoystickAxis, whose value is the index.
    const uint32_t values[] = {state.x, state.y, state.z, state.r, state.u, state.v};
    // Raw 0 gives -1 and 32767 gives exactly 0.
    return double(float(values[int32_t(axis)])) / 32767.0 - 1.0;
}

double Joystick_Pov(int32_t id) {
    OS_JoystickState state;
    if (!State(id, state)) return -1;
    // Readings are hundredths of a degree: 9000 gives 90, while 65535 gives 655.35 and so -1.
    const double degrees = state.pov / 100.0;
    return degrees > 360 ? -1 : degrees;
}

int32_t Joystick_Direction(int32_t id) {
    OS_JoystickState state;
    if (!State(id, state)) return 101;
    // Small y is up: x = 0 and y = 0 give 6 + 97 = 103, the keypad's 7.
    const int32_t row = state.y < kLowThird ? 6 : state.y <= kHighThird ? 3 : 0;
    const int32_t column = state.x < kLowThird ? 97 : state.x <= kHighThird ? 98 : 99;
    return row + column;
}

bool IO_LegacyJoystickPosition(int32_t joystick, int32_t& x, int32_t& y, uint32_t& buttons) {
    OS_JoystickState state;
    if (!OS_Joystick_GetState(joystick, state)) return false;
    x = int32_t(state.x);
    y = int32_t(state.y);
    buttons = state.buttons;
    return true;
}
