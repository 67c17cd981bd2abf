// The two legacy joysticks. Ids as scripts give them: 2 is the second joystick, any other id the
// first. Every call asks the device afresh; a missing joystick gives the defaults noted.
#pragma once
#include <cstdint>
#include <string>

enum class JoystickAxis { X, Y, Z, R, U, V };

bool Joystick_Exists(int32_t id);
std::string Joystick_Name(int32_t id);  // "" when missing
int32_t Joystick_Axes(int32_t id);      // 0 when missing
int32_t Joystick_Buttons(int32_t id);
bool Joystick_HasPov(int32_t id);
// Buttons 1..32; others false.
bool Joystick_CheckButton(int32_t id, int32_t button);
// -1..1 (65535 gives a little more than 1); 0 when missing.
double Joystick_Axis(int32_t id, JoystickAxis axis);
// Degrees; -1 when centred or missing.
double Joystick_Pov(int32_t id);
// A keypad code 97..105 laid out as the keypad; 101 (centre) when missing.
int32_t Joystick_Direction(int32_t id);

// Joystick 0 or 1 (not a script id): position 0..65535 per axis and the buttons; false when it
// does not answer.
bool IO_LegacyJoystickPosition(int32_t joystick, int32_t& x, int32_t& y, uint32_t& buttons);
