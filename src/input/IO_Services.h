// What the runner uses of input: the keyboard and mouse state, recording and playback, the
// legacy joysticks, the gamepads, the virtual buttons and the interaction builtins are real
// (IO_Main.h with IO_Record.h, IO_Joystick.h, IO_GamepadDevice.h, IO_VirtualButtons.h,
// Function_Interaction.h, Function_Gamepad.h; included here for the runner).
//
// STAND-IN for the rest: dialogs and "hiscore.dat" come with their own work, which replaces these
// and keeps the names.
#pragma once
#include <cstdint>

#include "input/Function_Gamepad.h"
#include "input/Function_Interaction.h"
#include "input/IO_Dialog.h"
#include "input/IO_GamepadDevice.h"
#include "input/IO_Joystick.h"
#include "input/IO_Main.h"
#include "input/IO_VirtualButtons.h"

void Score_Load();
void Score_Save();
void Score_Reset();

// ---- what the drag-and-drop actions ask of dialogs, the highscore table and the splash ----
// STAND-IN: the highscore table is neither drawn nor kept; the splash settings are only stored.
// The question box is IO_Dialog.h's Dialog_ShowQuestion.
// The caption the dialogs show, kept apart from the game window's: the interaction builtins'
// registration sets it to a copy of the runner's default caption.
void Dialog_SetCaption(const char* text);
const char* Dialog_Caption();
void Score_Clear();
void Score_Draw(float x1, float y1, float x2, float y2);
// The settings of splash_set_fullscreen and splash_set_main.
void Splash_SetFullscreen(bool full);
void Splash_SetMain(bool main);
// The display routine behind the splash and show builtins: it shows nothing.
bool Show_ReportSuccess();
