// Game controllers and other joysticks for the gamepad slots, on SDL2. A device is named by SDL's
// instance id, which stays the same while it is attached and is never reused for another. Game
// controllers are read in the layout of a standard pad (the state below); every other joystick
// is read as raw axes, buttons and hats. Main thread only.
//
// Provides: listing, opening, reading and rumbling. Cannot: light a pad's colour, or tell two
// identical devices apart across an unplug (a device plugged in again is a new device).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct OS_PadDevice {
    int32_t id = -1;
    bool controller = false;  // SDL knows it as a game controller
    std::string name;
};

// A game controller in the standard pad's layout.
inline constexpr uint16_t OS_PAD_UP = 1u << 0, OS_PAD_DOWN = 1u << 1, OS_PAD_LEFT = 1u << 2, OS_PAD_RIGHT = 1u << 3,
                          OS_PAD_START = 1u << 4, OS_PAD_BACK = 1u << 5, OS_PAD_LEFT_STICK = 1u << 6,
                          OS_PAD_RIGHT_STICK = 1u << 7, OS_PAD_LEFT_SHOULDER = 1u << 8,
                          OS_PAD_RIGHT_SHOULDER = 1u << 9, OS_PAD_A = 1u << 12, OS_PAD_B = 1u << 13,
                          OS_PAD_X = 1u << 14, OS_PAD_Y = 1u << 15;
struct OS_ControllerState {
    uint16_t buttons = 0;  // the OS_PAD_ bits
    uint8_t leftTrigger = 0, rightTrigger = 0;
    int16_t thumbLX = 0, thumbLY = 0, thumbRX = 0, thumbRY = 0;  // up and right positive
};

// Any joystick: what it has of these, the rest 0 (hats centred).
inline constexpr int32_t OS_PAD_RAW_AXES = 32, OS_PAD_RAW_BUTTONS = 128, OS_PAD_RAW_HATS = 4;
struct OS_JoystickReading {
    std::array<int16_t, OS_PAD_RAW_AXES> axes{};
    std::array<uint8_t, OS_PAD_RAW_BUTTONS> buttons{};
    std::array<uint32_t, OS_PAD_RAW_HATS> hats{};  // as OS_Joystick_PovOfHat
};

// Starts SDL's game-controller subsystem (again after OS_Pads_Stop); false with SDL's reason.
bool OS_Pads_Start(std::string& reason);
// Closes every opened device and stops the subsystem.
void OS_Pads_Stop();
// Takes in what the devices did since the last call, plugging included.
void OS_Pads_Update();
// The attached devices in SDL's order.
std::vector<OS_PadDevice> OS_Pads_List();
// Opens an attached device for reading (as a game controller when it is one); false when it is
// not attached or cannot be opened. Opening an opened device does nothing.
bool OS_Pads_Open(int32_t id);
void OS_Pads_Close(int32_t id);
// False when the device is not open or no longer attached.
bool OS_Pads_ReadController(int32_t id, OS_ControllerState& state);
bool OS_Pads_ReadJoystick(int32_t id, OS_JoystickReading& reading);
// Sets both motors of an opened game controller for a short while; sending again keeps them on.
void OS_Pads_Rumble(int32_t id, uint16_t left, uint16_t right);
