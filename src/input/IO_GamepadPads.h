// The gamepad slots fed from the pads layer: slots 0..3 are the first four game controllers in
// the standard pad's layout, slots 4..11 other joysticks as raw axes, buttons and hats (none with
// "-nodirectinput"). No device feeds two slots; a device that finds no free slot is left alone
// until one frees. Plugging and unplugging arrive through the window's device-change message.
// Main thread only.
#pragma once
#include <cstdint>

inline constexpr int32_t GAMEPAD_PAD_SLOTS = 4;       // game controllers
inline constexpr int32_t GAMEPAD_JOYSTICK_SLOTS = 8;  // other joysticks
inline constexpr int32_t GAMEPAD_PAD_BUTTONS = 16, GAMEPAD_PAD_AXES = 4;
inline constexpr int32_t GAMEPAD_JOYSTICK_BUTTONS = 128, GAMEPAD_JOYSTICK_AXES = 40;

// Starts the game-controller support (builtin registration).
void Gamepad_LoadXInput();
// Whether it started.
bool Gamepad_XInputAvailable();
// When it did not start: the console line saying why, once per run.
void Gamepad_WarnNoXInput();
// Makes the slots and fills them with the devices attached now (after the window exists). The
// number of joysticks set up, or -1 with "-nodirectinput".
int32_t Gamepad_InitDirectInput();
// Each frame without playback: reads every fed slot and sends the vibration.
void Gamepad_Update();
// The window's device-change message: devices that came take free slots, those gone free theirs.
void Gamepad_OnDeviceChange();
// A gamepad constant (gp_face1 ... gp_axisrv) to the slot's own index; numbers below 0x8000 pass.
int32_t Gamepad_MapButton(int32_t slot, int32_t button);
int32_t Gamepad_MapAxis(int32_t slot, int32_t axis);
// Writes the colour (0xBBGGRR) as the pad's 0x01RRGGBB to the console; no pad shows a colour.
void Gamepad_SetColour(int32_t colour);
// Every slot deleted and every device closed; the support stays started (shut-down).
void Gamepad_Shutdown();
// Shut-down, the support stopped and the warning armed again (tests, relaunch).
void Gamepad_ResetState();
