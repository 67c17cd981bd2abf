// The Steam layer: optional, started while the builtins are registered when the game's image
// carries a Steam app id and the store's client library (Steam_Interface.h) loads and starts;
// its callbacks are served once a frame and it stops with the other modules. While it is not
// started every steam_* builtin answers its fixed default and nothing else of the layer runs.
//
// State: started and start-failed flags, the failure text, and through Steam_Interface.h the
// library with its entry points and interfaces. Steam_Reset stops and forgets it all. Main
// thread only.
#pragma once
#include <cstdint>
#include <string>

// Starts the layer for the game's app id (Steam_Init), then registers the steam_* builtins,
// whether it started or not.
void InitSteamFunctions();

// The start, once per run, for the app id of the game's image, from the program's folder.
void Steam_Init();
// The same for a given app id, with `programFolder` standing for the program's folder (where
// "steam_appid.txt" is written and the library is looked for).
void Steam_Start(int32_t appId, const std::string& programFolder);
bool Steam_IsInitialised();

// Once a frame, right after the network poll: the library's callbacks, then the statistics'
// flush. Nothing while the layer is not started.
void Steam_Update();
// Stops the modules and the library; nothing when the layer never started.
void Steam_Shutdown();
// Shuts down when started, frees the library and clears both flags: the layer as at program start.
void Steam_Reset();
