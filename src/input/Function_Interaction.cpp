// The interaction builtins: arguments read and checked here, the work done by the input modules.
#include "input/Function_Interaction.h"

#include "core/Code_Args.h"
#include "core/Code_Builtins.h"
#include "core/Run_State.h"
#include "image/Image_Data.h"
#include "input/IO_Checks.h"
#include "input/IO_FileDialog.h"
#include "input/IO_Joystick.h"
#include "input/IO_Main.h"
#include "input/IO_Services.h"
#include "render/GR_Window.h"

namespace {

#define INTERACTION_ROUTINE(name) \
    void name([[maybe_unused]] ScriptValue& result, CInstance*, CInstance*, int32_t, [[maybe_unused]] ScriptValue* args)

// ---- keyboard ----

template <IO_Edge Edge>
INTERACTION_ROUTINE(F_KeyboardCheck) { Result_SetBool(result, IO_CheckKey(Edge, Arg_GetInt32(args, 0))); }
INTERACTION_ROUTINE(F_KeyboardCheckDirect) { Result_SetBool(result, IO_KeyDownDirect(Arg_GetInt32(args, 0))); }
INTERACTION_ROUTINE(F_KeyboardGetNumlock) { Result_SetBool(result, IO_GetNumLock()); }
INTERACTION_ROUTINE(F_KeyboardSetNumlock) { IO_SetNumLock(Arg_GetBool(args, 0)); }
template <bool Down>
INTERACTION_ROUTINE(F_KeyboardKeyPress) { IO_PressKey(Arg_GetInt32(args, 0), Down); }
INTERACTION_ROUTINE(F_KeyboardSetMap) { IO_SetKeyMap(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1)); }
INTERACTION_ROUTINE(F_KeyboardGetMap) { Result_SetReal(result, IO_GetKeyMap(Arg_GetInt32(args, 0))); }
INTERACTION_ROUTINE(F_KeyboardUnsetMap) { IO_ResetKeyMap(); }
INTERACTION_ROUTINE(F_KeyboardClear) {
    const int32_t key = Arg_GetInt32(args, 0);
    Runner_ProcessMessages();
    IO_ClearKey(key);
}
INTERACTION_ROUTINE(F_KeyboardWait) { IO_KeyboardWait(); }

// ---- mouse ----

template <IO_Edge Edge>
INTERACTION_ROUTINE(F_MouseCheckButton) { Result_SetBool(result, IO_CheckMouseButton(Edge, Arg_GetInt32(args, 0), 0)); }
INTERACTION_ROUTINE(F_MouseWheelUp) { Result_SetBool(result, IO_WheelUp(0)); }
INTERACTION_ROUTINE(F_MouseWheelDown) { Result_SetBool(result, IO_WheelDown(0)); }
INTERACTION_ROUTINE(F_MouseClear) {
    const int32_t button = Arg_GetInt32(args, 0);
    Runner_ProcessMessages();
    if (button != -1) {
        IO_ClearMouseButton(button, 0);
        return;
    }
    for (int32_t b = 1; b <= IO_BUTTONS; ++b) IO_ClearMouseButton(b, 0);
}
INTERACTION_ROUTINE(F_MouseWait) { IO_MouseWait(); }

// ---- io and the builtins that do nothing here ----

INTERACTION_ROUTINE(F_IoClear) {
    Runner_ProcessMessages();
    IO_Clear();
}
INTERACTION_ROUTINE(F_IoHandle) { Runner_ProcessMessages(); }
INTERACTION_ROUTINE(F_NoEffect) {}

// ---- joysticks ----

INTERACTION_ROUTINE(F_JoystickExists) { Result_SetBool(result, Joystick_Exists(Arg_GetInt32(args, 0))); }
INTERACTION_ROUTINE(F_JoystickDirection) { Result_SetReal(result, Joystick_Direction(Arg_GetInt32(args, 0))); }
INTERACTION_ROUTINE(F_JoystickName) { Result_SetText(result, Joystick_Name(Arg_GetInt32(args, 0))); }
INTERACTION_ROUTINE(F_JoystickAxes) { Result_SetReal(result, Joystick_Axes(Arg_GetInt32(args, 0))); }
INTERACTION_ROUTINE(F_JoystickButtons) { Result_SetReal(result, Joystick_Buttons(Arg_GetInt32(args, 0))); }
INTERACTION_ROUTINE(F_JoystickHasPov) { Result_SetBool(result, Joystick_HasPov(Arg_GetInt32(args, 0))); }
INTERACTION_ROUTINE(F_JoystickCheckButton) {
    Result_SetBool(result, Joystick_CheckButton(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1)));
}
template <JoystickAxis Axis>
INTERACTION_ROUTINE(F_JoystickPos) { Result_SetReal(result, Joystick_Axis(Arg_GetInt32(args, 0), Axis)); }
INTERACTION_ROUTINE(F_JoystickPov) { Result_SetReal(result, Joystick_Pov(Arg_GetInt32(args, 0))); }

// ---- file dialogs ----

// The chosen path, now reachable by the file layer; an empty text when none was chosen.
template <bool Save, bool Ext>
INTERACTION_ROUTINE(F_GetFileName) {
    const char* filter = Arg_GetString(args, 0);
    const char* name = Arg_GetString(args, 1);
    const char* folder = Ext ? Arg_GetString(args, 2) : nullptr;
    const char* title = Ext ? Arg_GetString(args, 3) : nullptr;
    const auto pick = Save ? Dialog_PickFileToSave : Dialog_PickFileToRead;
    Result_SetText(result, pick(filter, name, folder, title).value_or(""));
    IO_Clear();
}

// STAND-IN for the dialog, splash, show and highscore builtins, whose work lands with the
// dialogs: each name is registered with its argument count and does nothing yet, leaving the
// result undefined.
INTERACTION_ROUTINE(F_DialogStandIn) {}

#undef INTERACTION_ROUTINE

constexpr auto Held = IO_Edge::Held, Pressed = IO_Edge::Pressed, Released = IO_Edge::Released;

const BuiltinRegistration kBeforeJoysticks[] = {
    {"splash_set_caption", F_DialogStandIn, 1, 1}, {"splash_set_fullscreen", F_DialogStandIn, 1, 1},
    {"splash_set_border", F_DialogStandIn, 1, 1}, {"splash_set_size", F_DialogStandIn, 2, 1},
    {"splash_set_adapt", F_DialogStandIn, 1, 1}, {"splash_set_top", F_DialogStandIn, 1, 1},
    {"splash_set_color", F_DialogStandIn, 1, 1}, {"splash_set_main", F_DialogStandIn, 1, 1},
    {"splash_set_scale", F_DialogStandIn, 1, 1}, {"splash_set_cursor", F_DialogStandIn, 1, 1},
    {"splash_set_interrupt", F_DialogStandIn, 1, 1}, {"splash_set_stop_key", F_DialogStandIn, 1, 1},
    {"splash_set_stop_mouse", F_DialogStandIn, 1, 1}, {"splash_show_video", F_DialogStandIn, 2, 1},
    {"splash_show_image", F_DialogStandIn, 2, 1}, {"splash_show_text", F_DialogStandIn, 2, 1},
    {"show_image", F_DialogStandIn, 3, 1}, {"show_video", F_DialogStandIn, 3, 1},
    {"show_text", F_DialogStandIn, 4, 1},
    {"show_message", F_DialogStandIn, 1}, {"show_question", F_DialogStandIn, 1},
    {"show_message_async", F_DialogStandIn, 1}, {"show_question_async", F_DialogStandIn, 1},
    {"show_error", F_DialogStandIn, 2}, {"show_info", F_DialogStandIn, 0}, {"load_info", F_DialogStandIn, 1},
    {"highscore_show", F_DialogStandIn, 1}, {"highscore_set_background", F_DialogStandIn, 1},
    {"highscore_set_border", F_DialogStandIn, 1}, {"highscore_set_font", F_DialogStandIn, 3},
    {"highscore_set_strings", F_DialogStandIn, 3}, {"highscore_set_colors", F_DialogStandIn, 3},
    {"highscore_show_ext", F_DialogStandIn, 7}, {"highscore_clear", F_DialogStandIn, 0},
    {"highscore_add", F_DialogStandIn, 2}, {"highscore_add_current", F_DialogStandIn, 0},
    {"highscore_value", F_DialogStandIn, 1}, {"highscore_name", F_DialogStandIn, 1},
    {"draw_highscore", F_DialogStandIn, 4}, {"show_message_ext", F_DialogStandIn, 4},
    {"message_background", F_DialogStandIn, 1}, {"message_button", F_DialogStandIn, 1},
    {"message_alpha", F_DialogStandIn, 1}, {"message_text_font", F_DialogStandIn, 4},
    {"message_button_font", F_DialogStandIn, 4}, {"message_input_font", F_DialogStandIn, 4},
    {"message_mouse_color", F_DialogStandIn, 1}, {"message_input_color", F_DialogStandIn, 1},
    {"message_position", F_DialogStandIn, 2}, {"message_size", F_DialogStandIn, 2},
    {"message_caption", F_DialogStandIn, 2}, {"show_menu", F_DialogStandIn, 2},
    {"show_menu_pos", F_DialogStandIn, 4}, {"get_integer", F_DialogStandIn, 2},
    {"get_integer_async", F_DialogStandIn, 2}, {"get_string", F_DialogStandIn, 2},
    {"get_string_async", F_DialogStandIn, 2}, {"get_login_async", F_DialogStandIn, 2},
    {"get_color", F_DialogStandIn, 1}, {"get_open_filename", F_GetFileName<false, false>, 2},
    {"get_save_filename", F_GetFileName<true, false>, 2}, {"get_open_filename_ext", F_GetFileName<false, true>, 4},
    {"get_save_filename_ext", F_GetFileName<true, true>, 4}, {"get_directory", F_DialogStandIn, 1},
    {"get_directory_alt", F_DialogStandIn, 2},
    {"keyboard_get_numlock", F_KeyboardGetNumlock, 0}, {"keyboard_set_numlock", F_KeyboardSetNumlock, 1},
    {"keyboard_key_press", F_KeyboardKeyPress<true>, 1}, {"keyboard_key_release", F_KeyboardKeyPress<false>, 1},
    {"keyboard_set_map", F_KeyboardSetMap, 2}, {"keyboard_get_map", F_KeyboardGetMap, 1},
    {"keyboard_unset_map", F_KeyboardUnsetMap, 0}, {"keyboard_check", F_KeyboardCheck<Held>, 1},
    {"keyboard_check_pressed", F_KeyboardCheck<Pressed>, 1},
    {"keyboard_check_released", F_KeyboardCheck<Released>, 1},
    {"keyboard_check_direct", F_KeyboardCheckDirect, 1}, {"mouse_check_button", F_MouseCheckButton<Held>, 1},
    {"mouse_check_button_pressed", F_MouseCheckButton<Pressed>, 1},
    {"mouse_check_button_released", F_MouseCheckButton<Released>, 1}, {"mouse_wheel_up", F_MouseWheelUp, 0},
    {"mouse_wheel_down", F_MouseWheelDown, 0},
};

const BuiltinRegistration kJoysticks[] = {
    {"joystick_exists", F_JoystickExists, 1}, {"joystick_direction", F_JoystickDirection, 1},
    {"joystick_name", F_JoystickName, 1}, {"joystick_axes", F_JoystickAxes, 1},
    {"joystick_buttons", F_JoystickButtons, 1}, {"joystick_has_pov", F_JoystickHasPov, 1},
    {"joystick_check_button", F_JoystickCheckButton, 2}, {"joystick_xpos", F_JoystickPos<JoystickAxis::X>, 1},
    {"joystick_ypos", F_JoystickPos<JoystickAxis::Y>, 1}, {"joystick_zpos", F_JoystickPos<JoystickAxis::Z>, 1},
    {"joystick_rpos", F_JoystickPos<JoystickAxis::R>, 1}, {"joystick_upos", F_JoystickPos<JoystickAxis::U>, 1},
    {"joystick_vpos", F_JoystickPos<JoystickAxis::V>, 1}, {"joystick_pov", F_JoystickPov, 1},
};

const BuiltinRegistration kAfterJoysticks[] = {
    {"keyboard_clear", F_KeyboardClear, 1}, {"mouse_clear", F_MouseClear, 1}, {"io_clear", F_IoClear, 0},
    {"io_handle", F_IoHandle, 0}, {"device_mouse_dbclick_enable", F_NoEffect, 1},
    {"keyboard_wait", F_KeyboardWait, 0}, {"mouse_wait", F_MouseWait, 0},
    {"browser_input_capture", F_NoEffect, 1}, {"gpio_set", F_NoEffect, 2}, {"gpio_clear", F_NoEffect, 1},
    {"gpio_get", F_NoEffect, 1}, {"gpio_set_mode", F_NoEffect, 2}, {"F_GPIO_Set_Function", F_NoEffect, 2},
};

}  // namespace

void Interaction_RegisterBuiltins() {
    // The window keeps whatever caption the game gave it, also across a relaunch.
    Dialog_SetCaption(GR_Window_DefaultCaption());
    Code_Function_AddAll(kBeforeJoysticks);
    if (!Runner_Image().version2) Code_Function_AddAll(kJoysticks);
    Code_Function_AddAll(kAfterJoysticks);
}
