// The platform layer on Linux: one operation per platform service, between the platform builtins
// and the system. Where Linux has the service (opening a URL, the system's version, the user's
// language and region, screen density, the machine's identifier) the operation asks it; every
// other service answers the fixed value that games written for several platforms expect.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Opens a URL in the user's browser (or a file of the game with the desktop's application for
// it) without waiting: 0 when the opener started, 1 when it did not, with a console line and the
// not-fatal runtime error "Could not launch openUrl". Opened are http, https and mailto URLs,
// and the runner-built "file:/" form of a file in the save area or beside the program; other
// forms are refused. The URL goes to the desktop opener as one argument, never through a shell.
int32_t OpenURL(const char* url);
// The URL as OpenURL opens it: backslashes become slashes and runs of slashes become one, except
// that two slashes right after a colon stay two ("http:///a//b" gives "http://a/b").
std::string OpenURL_Normalise(std::string_view url);

// The system's version as major * 65536 + minor, from the kernel's release; -1 when unknown.
double Platform_GetOSVersion();
// The same for a release text ("6.1.0-13-amd64" gives 6 * 65536 + 1).
double Platform_VersionFromRelease(std::string_view release);

// The window's drawing size (the game header's window size while there is no window).
double Platform_GetDisplayWidth();
double Platform_GetDisplayHeight();
double Platform_GetDevice();      // -1: not a handheld device
double Platform_GetCPUDetails();  // 0
// The screen's dots per inch; 96 when no display can be asked.
double Platform_GetDpiX();
double Platform_GetDpiY();

// A new ds map describing the video adapters ("video_adapter_<i>_name" and four more keys per
// adapter); the caller owns it.
int32_t Platform_GetInfoMap();

// The machine's identifier for this game: a digest of the system's machine id and the game's id,
// so that no two games see the same identifier and none can follow a user across games;
// "NOT SUPPORTED" when the system has no machine id.
std::string Platform_GetMachineId();

// The services that do nothing on this platform, called where the other platforms do their work.
void Platform_Update();
void Platform_Finalise();
void Platform_AddConstants();
// No achievement service: achievements are not available.
void Platform_AchievementsInit();
