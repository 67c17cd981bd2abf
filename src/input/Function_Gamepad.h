// The gamepad builtin family: slots, their pads' names, settings, buttons and axes, and vibration.
#pragma once

// Registers the family's 18 names in their order, then starts the game-controller support.
void Gamepad_RegisterBuiltins();
