// The process entry of both programs: the loop of passes, each of which parses the command line,
// starts the game, runs frames until the game ends and shuts everything down; a launched game, or
// the return to the game that launched it, makes another pass.
#include "runner/Runner_Main.h"

#include <filesystem>
#include <system_error>

#include "core/Options_Runner.h"
#include "core/Run_State.h"
#include "input/IO_Services.h"
#include "os/OS_CrashExit.h"
#include "os/OS_Exit.h"
#include "os/OS_Files.h"
#include "os/OS_Window.h"
#include "runner/Runner_CommandLine.h"
#include "runner/Runner_Loop.h"
#include "runner/Runner_Startup.h"

namespace {

// "data.win" beside the program, when it is a regular file that can be read. The look runs before
// any handler is installed and whatever "-game" says, so it must not wait: a pipe or a device
// planted under that name is passed over like a missing file.
std::string DataWinBesideProgram() {
    const std::string folder = OS_ProgramDirectory();
    if (folder.empty()) return "";
    const std::string path = folder + (folder.back() == '/' ? "" : "/") + "data.win";
    return OS_OpenRegular(path.c_str()).Valid() ? path : "";
}

std::string FullPath(const std::string& path) {
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(path, error);
    return error ? path : full.lexically_normal().string();
}

// One pass: true when another is to follow.
bool RunPass(const GameCodeLinkInfo* link) {
    g_Options.gameFile = DataWinBesideProgram();
    Runner_ParseCommandLine(Runner_CommandLine().c_str());
    // A "-headless" run is watched by a program, not a person: a crash must end it with a line
    // and a failing code, never a dump or a hang.
    if (g_Options.headless) OS_InstallCrashExit("Exception detected during the unit tests!\n", 1);
    if (!g_Options.gameFile.empty()) g_Options.gameFile = FullPath(g_Options.gameFile);
    if (!Runner_InitTables()) return false;
    Runner_StartUp(link);
    while (Run_Running) {
        IO_CopyPointerBlock();
        Run_Frame();
        Runner_ProcessMessages();
    }
    // Only the game's own end launches a game or returns to the one that launched it; a quit
    // from the system (a signal, the session closing the window) ends the process.
    const bool gameEnded = New_Room == NEW_ROOM_END_GAME || New_Room == NEW_ROOM_ABORT;
    Run_EndGame();
    Runner_ShutdownModules();
    Runner_PostQuit();
    Runner_ShutdownAll();
    const bool again = gameEnded && Runner_RelaunchForGameChange();
    Runner_FreeStartupStrings();
    Runner_ClearRestarted();
    return again;
}

}  // namespace

int Runner_Main(int argc, char** argv, const GameCodeLinkInfo* link) {
    Runner_SetCommandLine(Runner_CommandLineFromArgs(argc, argv));
    while (RunPass(link)) {
        // The quit posted at the end of the pass belongs to the game that ended.
        OS_Window_FlushQuit();
        Runner_ResetForRelaunch();
    }
    OS_FlushAtExit();
    return 0;
}
