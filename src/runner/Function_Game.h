// The "Game.." builtin family: motion, collision, instance, room and game builtins.
#pragma once

void Game_RegisterBuiltins();
