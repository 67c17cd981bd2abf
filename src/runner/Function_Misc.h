// The "Misc.." builtin family: the event builtins, the external-function names, window and debug
// helpers, process priority and window caption, alarms, variables by name, the clipboard, the
// date builtins and the game speed.
#pragma once

// Registers the family in its fixed order; the external_* names only when external calls are
// allowed (not with "-steam").
void Misc_RegisterBuiltins();
// The variables-by-name part of the family, at its place in the order.
void Misc_RegisterVariableBuiltins();
