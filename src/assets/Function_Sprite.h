// The sprite builtins of the resource family (queries, setters, sprites made at run time, masks,
// saving, texture residency) and the background residency builtins registered after the other
// background builtins.
#pragma once

// Registers the sprite builtins in their order.
void Sprite_RegisterBuiltins();
// Registers background_prefetch, background_prefetch_multi, background_flush and
// background_flush_multi in that order.
void Background_RegisterTextureBuiltins();
