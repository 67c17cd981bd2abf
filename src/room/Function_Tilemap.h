// The tilemap and tile builtins: tilemap elements made, edited, read cell by cell or by room
// pixel and drawn; tile words composed and taken apart; single tile elements made and edited.
#pragma once

// Registers the 28 tilemap builtins in their order (part of Layer_InitFunctions).
void Layer_RegisterTilemapBuiltins();
// Registers the 10 tile-word and the 21 tile element builtins in their order (after the tilemaps').
void Layer_RegisterTileBuiltins();
