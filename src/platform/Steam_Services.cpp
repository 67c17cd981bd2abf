#include "platform/Steam_Services.h"

#include <cerrno>
#include <cstdio>

#include "core/Console.h"
#include "data/LoadSave_Files.h"
#include "image/Image_Data.h"
#include "os/OS_Files.h"
#include "platform/Function_Steam.h"
#include "platform/Steam_Callbacks.h"
#include "platform/Steam_Events.h"
#include "platform/Steam_Interface.h"
#include "platform/Steam_Modules.h"

namespace {

// The failure texts a start may end with.
constexpr const char* kFailedLoading = "Error loading libsteam_api.so";
constexpr const char* kFailedFinding = "Failed to find steam api functions";
constexpr const char* kNotRunning = "Steam must be running to play this game (SteamAPI_InitSafe() failed)";

// The longest "steam_appid.txt" path, terminator included.
constexpr size_t kAppIdPathSize = 1024;

struct SteamState {
    bool initialised = false;  // g_bSteamInitialised
    bool startFailed = false;
    const char* failure = nullptr;
};
SteamState g_state;

using InitSafeFn = bool (*)();
using LifeCycleFn = void (*)();
using WarningHookFn = void (*)(int32_t severity, const char* text);
using SetWarningHookFn = void (*)(void* client, WarningHookFn hook);

// The library's warnings, on the console as they come; the severity is not shown.
void Steam_WarningHook(int32_t, const char* text) { dbg_printf("%s", text ? text : ""); }

// A positive id is written beside the program, where the library looks for it when the game is
// started outside the store's client.
void WriteAppIdFile(int32_t appId, const std::string& programFolder) {
    const std::string path = programFolder + "/steam_appid.txt";
    dbg_printf("steamfile:%s\n", path.c_str());
    // An unknown program folder would put the file at the root.
    const bool placeable = !programFolder.empty() && path.size() < kAppIdPathSize;
    FILE* file = placeable ? LoadSave_OpenFile(path.c_str(), "wb") : nullptr;
    if (!file) {
        dbg_printf("Failed to open %s\n", path.c_str());
        return;
    }
    std::fprintf(file, "%d", appId);
    std::fclose(file);
}

void StartFailed() {
    g_state.startFailed = true;
    if (g_state.failure) {
        dbg_printf("SteamInit failed: %s\n", g_state.failure);
    } else {
        dbg_printf("SteamInit failed with no msg\n");
    }
    Steam_FreeLibrary();
}

// Loads the library from the folder and looks up its entry points.
bool LoadSteamLib(const std::string& programFolder) {
    // By full path only: never the loader's search path, the working folder or the save area,
    // nor the root when the program's folder is unknown.
    if (programFolder.empty()) errno = ENOENT;
    if (programFolder.empty() || !Steam_OpenLibrary(programFolder + "/" + kSteamLibraryName)) {
        dbg_printf("ERROR: Failed to load %s error %d\n", kSteamLibraryName, errno);
        g_state.failure = kFailedLoading;
        return false;
    }
    if (!Steam_ResolveFunctions()) {
        g_state.failure = kFailedFinding;
        return false;
    }
    return true;
}

// Starts the library, fetches the interfaces and starts the modules.
bool _steamInit() {
    dbg_printf("Steam - SteamAPI_InitSafe\n");
    if (!Steam_Entry<InitSafeFn>(eSteamAPI_InitSafe)()) {
        dbg_printf("SteamAPI_InitSafe() failed\n");
        g_state.failure = kNotRunning;
        return false;
    }
    // A missing interface leaves it null and the start goes on: each user of one checks it.
    Steam_ResetInterfaces();
    Steam_GetInterfaces();
    dbg_printf("Steam - SteamClient()->SetWarningMessageHook()\n");
    if (void* client = Steam_Client()) {
        Steam_Entry<SetWarningHookFn>(eSteamClient_SetWarningMessageHook)(client, Steam_WarningHook);
    }
    for (const SteamModule& module : kSteamModules) {
        dbg_printf("Steam - %s()\n", module.initName);
        module.init();
    }
    g_state.initialised = true;
    dbg_printf("g_bSteamInitialised being set to true");
    return true;
}

}  // namespace

void InitSteamFunctions() {
    Steam_Init();
    Steam_RegisterFunctions();
}

void Steam_Init() {
    // The header keeps the id's bits; the app id is signed.
    Steam_Start(int32_t(Runner_Image().header.steamAppId), OS_ProgramDirectory());
}

void Steam_Start(int32_t appId, const std::string& programFolder) {
    if (g_state.initialised || g_state.startFailed) {
        dbg_printf("Steam already initialised\n");
        return;
    }
    if (appId == 0) return;
    if (appId > 0) {
        WriteAppIdFile(appId, programFolder);
    } else {
        // The absolute value in 64 bits: the most negative id has no 32-bit one.
        dbg_printf("Steam being initialised with appId %lld\n", -static_cast<long long>(appId));
    }
    dbg_printf("Steam_Init\n");
    if (!LoadSteamLib(programFolder)) {
        dbg_printf("Failed LoadSteamLib() call: %s\n", g_state.failure);
        StartFailed();
        return;
    }
    const bool started = _steamInit();
    dbg_printf("Steam_Init\n");
    if (!started) {
        StartFailed();
        return;
    }
    dbg_printf("LoadSteamLib and _steamInit both ok\n");
}

bool Steam_IsInitialised() { return g_state.initialised; }

void Steam_Update() {
    if (!g_state.initialised) return;
    Steam_Entry<LifeCycleFn>(eSteamAPI_RunCallbacks)();
    Steam_UserStats_Flush();
}

void Steam_Shutdown() {
    if (!g_state.initialised) return;
    dbg_printf("Steam_Shutdown\n");
    for (const SteamModule& module : kSteamModules) module.shutdown();
    Steam_DropPendingCalls();
    Steam_Entry<LifeCycleFn>(eSteamAPI_Shutdown)();
    g_state.initialised = false;
    Steam_FreeLibrary();
}

void Steam_Reset() {
    Steam_Shutdown();
    Steam_FreeLibrary();
    Steam_ResetEvents();
    g_state = SteamState{};
}
