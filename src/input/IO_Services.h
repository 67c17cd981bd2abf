// What the runner uses of input: the keyboard and mouse state, recording and playback, the
// legacy joysticks, the gamepads, the virtual buttons and the interaction builtins are real
// (IO_Main.h with IO_Record.h, IO_Joystick.h, IO_GamepadDevice.h, IO_VirtualButtons.h,
// Function_Interaction.h, Function_Gamepad.h, IO_Highscore.h, IO_DialogRequest.h; included here for the runner).
//
// STAND-IN for the rest: the splash and show display hooks come with their own work, which
// replaces these and keeps the names.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "input/Function_Gamepad.h"
#include "input/Function_Interaction.h"
#include "input/IO_Dialog.h"
#include "input/IO_DialogRequest.h"
#include "input/IO_GamepadDevice.h"
#include "input/IO_Highscore.h"
#include "input/IO_Joystick.h"
#include "input/IO_Main.h"
#include "input/IO_VirtualButtons.h"

// ---- what the drag-and-drop actions and the interaction builtins ask of dialogs and the splash ----
// The question box is IO_Dialog.h's Dialog_ShowQuestion; the highscore table is IO_Highscore.h's.
// The caption the dialogs show, kept apart from the game window's: the interaction builtins'
// registration sets it to a copy of the runner's default caption.
void Dialog_SetCaption(const char* text);
const char* Dialog_Caption();

// The splash and show settings; stored by their builtins, read by nothing else.
struct SplashSettings {
    std::optional<std::string> caption;
    bool fullscreen = false;
    int32_t width = 640;
    int32_t height = 480;
    bool adapt = true, border = true, top = true, main = true, cursor = true;
    bool interrupt = true, stopKey = true, stopMouse = true;
    int32_t colour = 0;
    double scale = -1;
};
SplashSettings& Splash_Settings();
void Splash_SetFullscreen(bool full);
void Splash_SetMain(bool main);
void Splash_Reset();
// STAND-IN: the display routines behind the splash and show builtins (video, image, text): they
// show nothing and answer true.
bool Show_ReportSuccess();
bool Show_ReportSuccessImage();
bool Show_ReportSuccessText();

// Around a modal dialog while a debugger is connected: the debugger, which sits above input, keeps
// itself served while the dialog waits through the hooks it installs. Without hooks nothing is done.
struct DebugModalHooks {
    void (*begin)() = nullptr;
    void (*end)() = nullptr;
};
void Debug_InstallModalHooks(const DebugModalHooks& hooks);
void Debug_BeginModal();
void Debug_EndModal();
