// The legacy tile builtins.
#pragma once

// Gives the 35 tile names the graphics family registered their routines (after that family).
void Tile_InitFunctions();
