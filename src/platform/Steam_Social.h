// The friends and screenshots modules of the Steam layer: the overlay and its state, persona
// names, and the user's screenshot key, which the library reports to the game instead of serving
// it while the module runs.
//
// State: the overlay-active flag and the screenshot-requested flag with their callback objects,
// from each module's start to its stop. Main thread only.
#pragma once
#include <cstdint>
#include <string>

// Opens the overlay's dialog of this index (0 "Friends" to 5 "Achievements"); false for another
// index or without the friends interface.
bool Steam_ActivateOverlay(int32_t index);
bool Steam_IsOverlayEnabled();
bool Steam_IsOverlayActivated();
// The user's persona name; "Unknown" without the friends interface.
std::string Steam_GetPersonaName();
// A request id; when the library already knows the user's name, a "user_persona_name" event
// with it follows under that id.
int32_t Steam_GetUserPersonaName(uint64_t steamId);

// True once for each press of the screenshot key.
bool Steam_IsScreenshotRequested();
// The library's handle of the screenshot made from the local file, or -1 with a console line when
// the file is not found.
int64_t Steam_SendScreenshot(const char* fileName, int32_t width, int32_t height);

// A text the library hands over, or the empty text for none.
std::string Steam_Text(const char* text);
