// Start-up and shut-down of one pass of the runner: the fixed order of start-up steps that ends in
// the first room, the preparation of the game's resources, the fixed order of shut-down, the
// relaunch that starts another pass for a launched game, and the small process-wide services
// used everywhere (game folder, save prefix, program path, message pump).
#pragma once
#include <cstdint>
#include <string>

struct GameCodeLinkInfo;

// ---- one pass ----

// Tables built before the image is read; always true.
bool Runner_InitTables();
// The start-up steps, each announced on the console, up to and including PrepareGame. A game
// that cannot run (no image, a damaged one, an unknown chunk or unresolved name, graphics or a
// preparation step failing) is said so and ends the process with code 1; for a game launched by
// another it ends the game instead, and the result is false: the pass then shuts down and returns
// to the launching game.
bool Runner_StartUp(const GameCodeLinkInfo* link);
// Second chunk pass, preparation of the resources, Run_Start; a failure as in Runner_StartUp.
bool PrepareGame();
bool Runner_PrepareResources();
// Registers every builtin family, announcing each.
void InitVslFunctions();

void Runner_ShutdownModules();
void Runner_ShutdownAll();
// Makes the command line of the next pass for a launched game, or for the game to return to.
// True when another pass is to run.
bool Runner_RelaunchForGameChange();
void Runner_FreeStartupStrings();

// ---- process-wide services ----

// The game file's folder with a trailing separator; empty without a game file.
const std::string& Runner_GetGameDirectory();
// The save area's folder for the game's display name, made on first use; empty when the display
// name is empty or unsafe as a folder name.
const std::string& Runner_GetSavePrePend();
const std::string& Runner_GetExePath();

// The launch request of zez_player_run: the game to start, the game to come back to, and the
// launched game's save prefix.
struct LaunchRequest {
    std::string gamePath;
    std::string returnPath;
    std::string savePrefix;
};
void Runner_SetLaunchRequest(const LaunchRequest& request);
bool Runner_LaunchPending();

// The command line of the current pass (argv joined, or the relaunch's own line).
const std::string& Runner_CommandLine();
void Runner_SetCommandLine(const std::string& line);
// Set until the first pass ends (zez_player_restarted reads it).
bool Runner_Restarted();
void Runner_ClearRestarted();

// vsl_release_mode: true checked (the start value), false fast; the ds grid accessors follow it.
void Runner_SetReleaseMode(bool checked);

// Every module's state back to where a pass starts from, between the passes of the relaunch loop.
// What the process keeps across passes stays: the options of the command line (each parse resets
// only its per-parse flags), the consoles and their log files, the memory manager's settings, and
// what a relaunch carries (its command line and save prefix).
void Runner_ResetForRelaunch();
// All of that and the process-wide settings too: a fresh process's state, between tests.
void Runner_ResetModules();
// What passes carry, too: the command line, the launch request, the caches, the restarted flag.
void Runner_ResetPassState();
