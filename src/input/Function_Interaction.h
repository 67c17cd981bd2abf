// The interaction builtin family: keyboard, mouse, joystick, io and file-dialog builtins, and the
// names of the dialog, splash, show and highscore builtins.
#pragma once

// Registers the family's 108 names in their order (94 with the newer data format, which has no
// legacy joysticks), after setting the dialog caption to the runner's default; the window's
// caption is left alone.
void Interaction_RegisterBuiltins();
