// The "Misc.." builtin family: event helpers, the external-function names, window and debug
// helpers, process priority and window caption, alarms, variables by name, the clipboard, the
// date builtins and the game speed.
#pragma once
#include <cstdint>

#include "core/Value_Script.h"

class CInstance;

// Registers the family in its fixed order; the external_* names only when external calls are
// allowed (not with "-steam").
void Misc_RegisterBuiltins();
// The variables-by-name part of the family, at its place in the order.
void Misc_RegisterVariableBuiltins();


// Prints the value's text and a line break on the output console.
void Debug_PrintValue(const ScriptValue& value);
// Whether the main window has the keyboard focus.
bool Window_HasFocus();

// The nice value that set_program_priority gives the main thread for a requested priority.
int32_t Misc_PriorityNice(int32_t priority);

// The frame timer's target as game_set_speed and game_get_speed see it: type 0 frames per
// second, type 1 microseconds per frame.
void Game_SetSpeed(double value, int32_t type);
double Game_GetSpeed(int32_t type);
