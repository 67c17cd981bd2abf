// The Steam layer's modules, started and stopped only by the layer's start and shut-down, in the
// order of kSteamModules: user statistics, remote storage, screenshots, friends, workshop items.
// Each registers its callbacks when it starts and drops them when it stops.
//
// User statistics live in Steam_UserStats.cpp, remote storage in Steam_Cloud.cpp, screenshots and
// friends in Steam_Social.cpp, workshop items in Steam_Workshop.cpp.
#pragma once

void Steam_UserStats_Init();
void Steam_UserStats_Shutdown();
void Steam_UserStats_Flush();
void Steam_RemoteStorage_Init();
void Steam_RemoteStorage_Shutdown();
void Steam_Screenshots_Init();
void Steam_Screenshots_Shutdown();
void Steam_Friends_Init();
void Steam_Friends_Shutdown();
void Steam_UGC_Init();
void Steam_UGC_Shutdown();

struct SteamModule {
    const char* initName;  // for the start's console line
    void (*init)();
    void (*shutdown)();
};

inline constexpr SteamModule kSteamModules[] = {
    {"Steam_UserStats_Init", Steam_UserStats_Init, Steam_UserStats_Shutdown},
    {"Steam_RemoteStorage_Init", Steam_RemoteStorage_Init, Steam_RemoteStorage_Shutdown},
    {"Steam_Screenshots_Init", Steam_Screenshots_Init, Steam_Screenshots_Shutdown},
    {"Steam_Friends_Init", Steam_Friends_Init, Steam_Friends_Shutdown},
    {"Steam_UGC_Init", Steam_UGC_Init, Steam_UGC_Shutdown},
};
