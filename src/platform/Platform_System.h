// The logic of the system, URL and launch builtins: opening a URL or a file of the game, the
// release mode, and launching another game in the same runner.
#pragma once
#include <string>

// What these builtins ask of the runner, which sits above the platform: installed by the runner
// at start-up. A member left null does nothing (or answers the first pass).
struct PlatformRunnerServices {
    void (*setReleaseMode)(bool checked) = nullptr;
    // True while the runner's start-up loop runs its first pass.
    bool (*firstPass)() = nullptr;
    // Records the game to start when the current one ends, the game to come back to (empty: none)
    // and the save prefix the launched game uses.
    void (*requestLaunch)(const std::string& game, const std::string& returnTo, const std::string& savePrefix) = nullptr;
};
void Platform_InstallRunnerServices(const PlatformRunnerServices& services);

// url_open's text: a name without a scheme (no ':', or a drive letter's) opens that file of the
// save area, else of the program's folder, as a "file:/" URL; a "file:/" URL written by the game
// is refused ("file URI protocol not support."), and anything else goes to OpenURL. 0 when it
// opened or was refused with a not-fatal runtime error; 1 when the opener did not start.
double Platform_OpenURLOrFile(const char* text);

void Platform_SetReleaseMode(bool checked);
// Whether this game was launched by another game in this process.
bool Platform_WasLaunched();
// The launch text the command line gave in its launch-URL form; empty without one.
const std::string& Platform_LaunchArguments();
// zez_player_run: the game file is looked for in the save area, then beside the program; the
// launch is recorded to happen when the current game ends, with the save folder mapped into the
// save area as the launched game's save prefix and the current game as the one to come back to.
// A game file found in neither place is refused with a console line, and nothing is recorded.
bool Platform_RequestLaunch(const char* game, const char* saveFolder);
