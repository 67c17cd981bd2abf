// The game speed as game_set_speed and game_get_speed see the frame timer's target: type 0 frames
// per second, type 1 microseconds per frame.
#pragma once
#include <cstdint>

// A value below 0 is shown as an error and changes nothing; 0 stops the timer whatever the type;
// any type but 0 and 1 changes nothing.
void Game_SetSpeed(double value, int32_t type);
// 0 while the timer has no target.
double Game_GetSpeed(int32_t type);
