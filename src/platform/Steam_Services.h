// What the runner uses of the Steam layer.
//
// STAND-IN: the Steam work brings the layer and the steam_* builtins. Until then nothing is
// started, called back or shut down, and the family registers no names. The Steam work replaces
// this file and keeps these names.
#pragma once

void InitSteamFunctions();
void Steam_Update();
void Steam_Shutdown();
