/*
 * Sets and reads the game timer's target rate, dividing 1000000 by a value to turn microseconds
 * per frame into frames per second and back.
 */
#include "core/Timing_Speed.h"

#include "core/Error_Runtime.h"
#include "core/Timing_Clock.h"

void Game_SetSpeed(double value, int32_t type) {
    if (value < 0) {
        Error_Show("game_set_speed() - game time can't run backwards", false);
        return;
    }
    if (value == 0) {
        g_GameTimer.SetRate(0);
    } else if (type == 0) {
        g_GameTimer.SetRate(value);
    } else if (type == 1) {
        // A frame of 20000 microseconds becomes a rate of 50; zero has already been handled above.
        g_GameTimer.SetRate(1000000.0 / value);
    }
}

double Game_GetSpeed(int32_t type) {
    const double rate = g_GameTimer.GetTargetRate();
    if (!(rate > 0)) return 0;
    return type == 0 ? rate : 1000000.0 / rate;
}
