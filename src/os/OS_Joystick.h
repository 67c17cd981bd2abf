// The two legacy joysticks (0 and 1) as the multimedia joystick interface reported them, read from
// SDL's joysticks 0 and 1: axes as 0..65535 with 32767 the centre, buttons as bits, the hat as
// hundredths of degrees clockwise from up (65535 centred). Each query reads the device afresh.
#pragma once
#include <cstdint>
#include <string>

struct OS_JoystickCaps {
    std::string name;
    int32_t axes = 0;
    int32_t buttons = 0;
    bool hasPov = false;
};

struct OS_JoystickState {
    uint32_t x = 32767, y = 32767, z = 32767, r = 32767, u = 32767, v = 32767;
    uint32_t buttons = 0;  // bit n: button n + 1
    uint32_t pov = 65535;
};

inline constexpr uint32_t OS_JOYSTICK_POV_CENTRED = 65535;

// Tests plug virtual devices into SDL and must not meet the machine's own: while set, SDL's other
// devices are passed over here and by the pads alike. Shutting down leaves it as it is.
void OS_Joystick_SeeOnlyVirtual(bool only);
// Whether SDL's device at this index is one to list.
bool OS_Joystick_Seen(int32_t device);

// A hat's position as SDL reports it (its direction bits) in hundredths of degrees clockwise
// from up, or OS_JOYSTICK_POV_CENTRED.
uint32_t OS_Joystick_PovOfHat(uint8_t hat);

// False when joystick `index` (0 or 1) is not there.
bool OS_Joystick_GetCaps(int32_t index, OS_JoystickCaps& caps);
bool OS_Joystick_GetState(int32_t index, OS_JoystickState& state);
// Closes what was opened; joysticks are opened again at the next query.
void OS_Joystick_Shutdown();
