// The gamepad builtins: arguments read and checked here, the work done by the slots' devices.
#include "input/Function_Gamepad.h"

#include "core/Code_Args.h"
#include "core/Code_Builtins.h"
#include "core/Error_Runtime.h"
#include "input/IO_GamepadDevice.h"
#include "input/IO_GamepadPads.h"

namespace {

// Gives the routines the one signature the registration table takes. The two instance parameters
// have no name because no routine here uses them. It can follow a template line, as it does for
// the routines shared by several builtins.
#define GAMEPAD_ROUTINE(name) void name(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args)

// The slot the first argument names, null outside the table; the result starts as 0.
CGamepadDevice* Slot(ScriptValue& result, ScriptValue* args) {
    // Set before the lookup, so a routine that finds no slot can simply return and the script
    // still gets a number.
    Result_SetReal(result, 0);
    return Gamepad_Slot(Arg_GetInt32(args, 0));
}
// The same for the builtins that warn once when the game-controller support did not start.
CGamepadDevice* WarnedSlot(ScriptValue& result, ScriptValue* args) {
    // The warning comes before the lookup, so it does not depend on the slot index being valid.
    Gamepad_WarnNoXInput();
    return Slot(result, args);
}

GAMEPAD_ROUTINE(F_GamepadIsSupported) { Result_SetBool(result, Gamepad_XInputAvailable()); }
GAMEPAD_ROUTINE(F_GamepadGetDeviceCount) { Result_SetReal(result, Gamepad_SlotCount()); }
GAMEPAD_ROUTINE(F_GamepadIsConnected) {
    // Outside the table the result stays the real 0 that Slot stored; inside it the answer is a
    // bool.
    if (const CGamepadDevice* pad = Slot(result, args)) Result_SetBool(result, pad->Connected());
}
GAMEPAD_ROUTINE(F_GamepadGetDescription) {
    // This asks Gamepad_Slot directly because the result is text in both cases, and the 0 that
    // Slot stores would serve no purpose.
    const CGamepadDevice* pad = Gamepad_Slot(Arg_GetInt32(args, 0));
    Result_SetText(result, pad ? pad->Description() : "");
}
GAMEPAD_ROUTINE(F_GamepadGetButtonThreshold) {
    if (const CGamepadDevice* pad = Slot(result, args)) Result_SetReal(result, pad->ButtonThreshold());
}
GAMEPAD_ROUTINE(F_GamepadGetAxisDeadzone) {
    if (const CGamepadDevice* pad = Slot(result, args)) Result_SetReal(result, pad->AxisDeadZone());
}

// A threshold or dead zone outside 0..1 is refused with the setting's own message.
template <void (CGamepadDevice::*Set)(float), const char* Refusal>
GAMEPAD_ROUTINE(F_GamepadSetSetting) {
    CGamepadDevice* pad = Slot(result, args);
    if (!pad) return;
    const float value = Arg_GetFloat(args, 1);
    // Both ends are allowed, so 0 and 1 are stored while 1.5 shows the message and leaves the old
    // setting. The result is 0 either way, so a script cannot tell a refusal from it.
    if (value < 0 || value > 1) {
        Error_Show(Refusal, false);
        return;
    }
    (pad->*Set)(value);
}
// These are named arrays because a string literal cannot be a template argument, while the address
// of a static array can.
constexpr char kThresholdRefused[] = "Button threshold is outside the accepted range";
constexpr char kDeadZoneRefused[] = "Axis dead zone is outside the accepted range";

// The member function is a template argument, so each count gets its own plain function for the
// table, with the slot handling written once.
template <int32_t (CGamepadDevice::*Count)() const>
GAMEPAD_ROUTINE(F_GamepadCount) {
    if (const CGamepadDevice* pad = Slot(result, args)) Result_SetReal(result, (pad->*Count)());
}

template <bool (CGamepadDevice::*Check)(int32_t) const>
GAMEPAD_ROUTINE(F_GamepadButtonCheck) {
    // The script's button number is first mapped for this slot, and the device sees only the
    // mapped one. The down, pressed and released checks differ only in the member function called.
    if (const CGamepadDevice* pad = WarnedSlot(result, args))
        Result_SetBool(result, (pad->*Check)(Gamepad_MapButton(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1))));
}
GAMEPAD_ROUTINE(F_GamepadButtonValue) {
    if (const CGamepadDevice* pad = WarnedSlot(result, args))
        Result_SetReal(result, pad->ButtonValue(Gamepad_MapButton(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1))));
}
GAMEPAD_ROUTINE(F_GamepadAxisValue) {
    // Axes have their own mapping, so Gamepad_MapButton cannot stand in for it here.
    if (const CGamepadDevice* pad = WarnedSlot(result, args))
        Result_SetReal(result, pad->AxisValue(Gamepad_MapAxis(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1))));
}
GAMEPAD_ROUTINE(F_GamepadSetVibration) {
    // Argument 0 is the slot, so the two vibration values are arguments 1 and 2; the result stays
    // 0.
    if (CGamepadDevice* pad = WarnedSlot(result, args)) pad->SetVibration(Arg_GetFloat(args, 1), Arg_GetFloat(args, 2));
}
GAMEPAD_ROUTINE(F_GamepadSetColour) {
    // The slot only decides whether the call goes ahead; Gamepad_SetColour is given the colour
    // alone.
    if (WarnedSlot(result, args)) Gamepad_SetColour(Arg_GetInt32(args, 1));
}

#undef GAMEPAD_ROUTINE

// The first number in a row matches how many arguments its routine reads: 3 for
// gamepad_set_vibration, which uses args[0] to args[2]. Keep the two in step when a routine
// changes. Both spellings of the colour builtin share one routine.
const BuiltinRegistration kGamepad[] = {
    {"gamepad_is_supported", F_GamepadIsSupported, 0, 1},
    {"gamepad_get_device_count", F_GamepadGetDeviceCount, 0, 1},
    {"gamepad_is_connected", F_GamepadIsConnected, 1, 1},
    {"gamepad_get_description", F_GamepadGetDescription, 1, 1},
    {"gamepad_get_button_threshold", F_GamepadGetButtonThreshold, 1, 1},
    {"gamepad_set_button_threshold", F_GamepadSetSetting<&CGamepadDevice::SetButtonThreshold, kThresholdRefused>, 2, 1},
    {"gamepad_get_axis_deadzone", F_GamepadGetAxisDeadzone, 1, 1},
    {"gamepad_set_axis_deadzone", F_GamepadSetSetting<&CGamepadDevice::SetAxisDeadZone, kDeadZoneRefused>, 2, 1},
    {"gamepad_button_count", F_GamepadCount<&CGamepadDevice::ButtonCount>, 1, 1},
    {"gamepad_button_check", F_GamepadButtonCheck<&CGamepadDevice::ButtonDown>, 2, 1},
    {"gamepad_button_check_pressed", F_GamepadButtonCheck<&CGamepadDevice::ButtonPressed>, 2, 1},
    {"gamepad_button_check_released", F_GamepadButtonCheck<&CGamepadDevice::ButtonReleased>, 2, 1},
    {"gamepad_button_value", F_GamepadButtonValue, 2, 1},
    {"gamepad_axis_count", F_GamepadCount<&CGamepadDevice::AxisCount>, 1, 1},
    {"gamepad_axis_value", F_GamepadAxisValue, 2, 1},
    {"gamepad_set_vibration", F_GamepadSetVibration, 3, 1},
    {"gamepad_set_color", F_GamepadSetColour, 2, 1},
    {"gamepad_set_colour", F_GamepadSetColour, 2, 1},
};

}  // namespace

// Nothing here looks at whether the support started, so the names are registered regardless;
// gamepad_is_supported asks for the current state each time it is called.
void Gamepad_RegisterBuiltins() {
    Code_Function_AddAll(kGamepad);
    Gamepad_LoadXInput();
}
