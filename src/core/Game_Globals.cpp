/*
 * Keeps the one globals record and resets it, releasing the three captions before the defaults
 * overwrite their pointers, since those references would otherwise leak.
 */
#include "core/Game_Globals.h"

#include <initializer_list>

#include "core/Value_Script.h"

RunnerGlobals g_RunnerGlobals;

void Game_FreeCaptions() {
    for (ScriptString** caption :
         {&g_RunnerGlobals.captionScore, &g_RunnerGlobals.captionLives, &g_RunnerGlobals.captionHealth})
        *caption = ScriptString_Release(*caption);
}

void Game_ResetGlobals() {
    Game_FreeCaptions();
    g_RunnerGlobals = RunnerGlobals{};
    g_RunnerGlobals.captionHealth = ScriptString::Create("Health: ");
}
