/*
 * Tells a script's file names from URLs, and passes release mode and launch requests up to the
 * runner. Opening and launching both find game files through ExistingGameFile, so a copy in the
 * save area wins over one in the program's folder. The runner's functions sit in g_runner, and
 * each is tested for null before its call, so nothing fails before they are installed.
 */
#include "platform/Platform_System.h"

#include <strings.h>

#include <string_view>

#include "core/Console.h"
#include "core/Error_Runtime.h"
#include "core/Options_Runner.h"
#include "data/LoadSave_Files.h"
#include "data/LoadSave_Paths.h"
#include "platform/Platform_Layer.h"

namespace {
PlatformRunnerServices g_runner;

// The full path of a script's file name: the save area's copy, else the program folder's; empty
// when it is in neither.
std::string ExistingGameFile(const char* name) {
    if (LoadSave_SaveFileExists(name)) return LoadSave_MakeSavePath(name);
    if (LoadSave_BundleFileExists(name)) return LoadSave_MakeBundlePath(name);
    return "";
}
}  // namespace

void Platform_InstallRunnerServices(const PlatformRunnerServices& services) { g_runner = services; }

double Platform_OpenURLOrFile(const char* text) {
    text = text ? text : "";
    const size_t colon = std::string_view(text).find(':');
    if (colon == std::string_view::npos || colon == 1) {
        const std::string path = ExistingGameFile(text);
        if (path.empty()) {
            Error_ReportRuntime("Protocol missing from URL. Should start with http, https, mailto etc or reference a "
                                "saved or included file.",
                                false);
            return 0;
        }
        return OpenURL(("file:/" + path).c_str());
    }
    if (strncasecmp(text, "file:/", 6) == 0) {
        Error_ReportRuntime("file URI protocol not support.", false);
        return 0;
    }
    return OpenURL(text);
}

void Platform_SetReleaseMode(bool checked) {
    if (g_runner.setReleaseMode) g_runner.setReleaseMode(checked);
}

bool Platform_WasLaunched() { return g_runner.firstPass && !g_runner.firstPass(); }

const std::string& Platform_LaunchArguments() { return g_Options.launchText; }

bool Platform_RequestLaunch(const char* game, const char* saveFolder) {
    game = game ? game : "";
    const std::string path = ExistingGameFile(game);
    if (path.empty()) {
        dbg_printf("zez_player_run: no game file \"%s\" in the save area or beside the program\n", game);
        return false;
    }
    // A null save folder is mapped as the empty name. The current game's file goes along as the
    // one to return to.
    if (g_runner.requestLaunch) g_runner.requestLaunch(path, g_Options.gameFile, LoadSave_MakeSavePath(saveFolder ? saveFolder : ""));
    return true;
}
