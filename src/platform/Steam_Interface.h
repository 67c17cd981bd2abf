// The store's client library, reached only through its flat C entry points: the life-cycle calls
// and, for each interface method, a function that takes the interface pointer first. Nothing of
// the library is linked; it is loaded at start from the program's folder by full path, and every
// name the layer calls is looked up by name here. No class layout of the library is assumed:
// interfaces are opaque pointers handed back to the entry points that made them.
//
// State: the open library, the addresses of the entry points and the fetched interfaces; all
// dropped together by Steam_FreeLibrary. Main thread only.
#pragma once
#include <cstdint>
#include <string>

class Steam_CallbackBase;

// The library's file, looked for beside the program and nowhere else.
inline constexpr const char* kSteamLibraryName = "libsteam_api.so";

// Every entry point the layer calls, in the order they are looked up.
enum SteamEntryPoint : int32_t {
    eSteamAPI_Init,  // looked up, never called
    eSteamAPI_InitSafe,
    eSteamAPI_Client,
    eSteamAPI_RunCallbacks,
    eSteamAPI_Shutdown,
    eSteamAPI_GetHSteamUser,
    eSteamAPI_GetHSteamPipe,
    eSteamAPI_RegisterCallback,
    eSteamAPI_UnregisterCallback,
    eSteamAPI_RegisterCallResult,
    eSteamAPI_UnregisterCallResult,
    eSteamClient_SetWarningMessageHook,
    eSteamClient_GetISteamUser,
    eSteamClient_GetISteamFriends,
    eSteamClient_GetISteamUtils,
    eSteamClient_GetISteamMatchmaking,
    eSteamClient_GetISteamMatchmakingServers,
    eSteamClient_GetISteamUserStats,
    eSteamClient_GetISteamApps,
    eSteamClient_GetISteamNetworking,
    eSteamClient_GetISteamRemoteStorage,
    eSteamClient_GetISteamScreenshots,
    eSteamClient_GetISteamHTTP,
    eSteamClient_GetISteamUnifiedMessages,
    eSteamClient_GetISteamController,
    eSteamClient_GetISteamUGC,
    eSteamClient_GetISteamAppList,
    eSteamClient_GetISteamMusic,
    eSteamClient_GetISteamMusicRemote,
    eSteamClient_GetISteamHTMLSurface,
    eSteamClient_GetISteamInventory,
    eSteamClient_GetISteamVideo,
    // Methods of the interfaces, each taking its interface first.
    eISteamUser_BLoggedOn,
    eISteamUser_GetSteamID,
    eISteamFriends_GetPersonaName,
    eISteamFriends_GetFriendPersonaName,
    eISteamFriends_RequestUserInformation,
    eISteamFriends_ActivateGameOverlay,
    eISteamFriends_ActivateGameOverlayToWebPage,
    eISteamFriends_ActivateGameOverlayToUser,
    eISteamFriends_ActivateGameOverlayToStore,
    eISteamUtils_GetAppID,
    eISteamUtils_IsOverlayEnabled,
    eISteamApps_GetCurrentGameLanguage,
    eISteamApps_GetAvailableGameLanguages,
    eISteamRemoteStorage_IsCloudEnabledForApp,
    eISteamRemoteStorage_IsCloudEnabledForAccount,
    eISteamRemoteStorage_FilePersisted,
    eISteamRemoteStorage_GetQuota,
    eISteamRemoteStorage_FileForget,
    eISteamRemoteStorage_FileWrite,
    eISteamRemoteStorage_SetSyncPlatforms,
    eISteamRemoteStorage_FileRead,
    eISteamRemoteStorage_FileDelete,
    eISteamRemoteStorage_FileExists,
    eISteamRemoteStorage_GetFileSize,
    eISteamRemoteStorage_FileShare,
    eISteamRemoteStorage_PublishWorkshopFile,
    eISteamScreenshots_HookScreenshots,
    eISteamScreenshots_AddScreenshotToLibrary,
    eISteamUserStats_RequestCurrentStats,
    eISteamUserStats_StoreStats,
    eISteamUserStats_SetAchievement,
    eISteamUserStats_ClearAchievement,
    eISteamUserStats_GetAchievement,
    eISteamUserStats_SetStatInt32,
    eISteamUserStats_SetStatFloat,
    eISteamUserStats_UpdateAvgRateStat,
    eISteamUserStats_GetStatInt32,
    eISteamUserStats_GetStatFloat,
    eISteamUserStats_ResetAllStats,
    eISteamUserStats_FindLeaderboard,
    eISteamUserStats_FindOrCreateLeaderboard,
    eISteamUserStats_GetLeaderboardName,
    eISteamUserStats_UploadLeaderboardScore,
    eISteamUserStats_DownloadLeaderboardEntries,
    eISteamUserStats_GetDownloadedLeaderboardEntry,
    eISteamRemoteStorage_UGCDownloadToLocation,
    eISteamUGC_GetNumSubscribedItems,
    eISteamUGC_GetSubscribedItems,
    eISteamUGC_GetItemState,
    eISteamUGC_GetItemInstallInfo,
    eISteamUGC_GetItemDownloadInfo,
    eISteamUGC_SubscribeItem,
    eISteamUGC_UnsubscribeItem,
    eISteamUGC_CreateItem,
    eISteamUGC_StartItemUpdate,
    eISteamUGC_SetItemTitle,
    eISteamUGC_SetItemDescription,
    eISteamUGC_SetItemVisibility,
    eISteamUGC_SetItemTags,
    eISteamUGC_SetItemContent,
    eISteamUGC_SetItemPreview,
    eISteamUGC_SubmitItemUpdate,
    eISteamUGC_GetItemUpdateProgress,
    eISteamUGC_CreateQueryUserUGCRequest,
    eISteamUGC_CreateQueryAllUGCRequest,
    eISteamUGC_SetCloudFileNameFilter,
    eISteamUGC_SetMatchAnyTag,
    eISteamUGC_SetSearchText,
    eISteamUGC_SetRankedByTrendDays,
    eISteamUGC_AddRequiredTag,
    eISteamUGC_AddExcludedTag,
    eISteamUGC_SetReturnLongDescription,
    eISteamUGC_SetReturnTotalOnly,
    eISteamUGC_SetAllowCachedResponse,
    eISteamUGC_SendQueryUGCRequest,
    eISteamUGC_GetQueryUGCResult,
    eISteamUGC_ReleaseQueryUGCRequest,
    eISteamUGC_RequestUGCDetails,
    eSteamEntryPointCount
};

// The exported name of an entry point.
const char* Steam_EntryPointName(SteamEntryPoint entry);

// The interfaces asked of the client, in the order they are asked for.
enum SteamInterface : int32_t {
    eSteamUser,
    eSteamFriends,
    eSteamUtils,
    eSteamMatchmaking,
    eSteamMatchmakingServers,
    eSteamUserStats,
    eSteamApps,
    eSteamNetworking,
    eSteamRemoteStorage,
    eSteamScreenshots,
    eSteamHTTP,
    eSteamUnifiedMessages,
    eSteamController,
    eSteamUGC,
    eSteamAppList,
    eSteamMusic,
    eSteamMusicRemote,
    eSteamHTMLSurface,
    eSteamInventory,
    eSteamVideo,
    eSteamInterfaceCount
};

// The version string an interface is asked for by.
const char* Steam_InterfaceVersion(SteamInterface which);

// Opens the library at `path`. False, with errno holding the system's code, when it cannot be.
bool Steam_OpenLibrary(const std::string& path);
// Looks up every entry point, all of them even after a miss; each miss prints
// "ERROR: Failed to find function %s error %d\n". False when any is missing.
bool Steam_ResolveFunctions();
// Closes the library; its entry points and interfaces are forgotten. Nothing when none is open.
void Steam_FreeLibrary();
bool Steam_LibraryIsOpen();

// The address of a resolved entry point as its C type; null while the library is not open.
void* Steam_EntryPointAddress(SteamEntryPoint entry);
template <class Fn>
Fn Steam_Entry(SteamEntryPoint entry) {
    return reinterpret_cast<Fn>(Steam_EntryPointAddress(entry));
}

// Every interface back to null.
void Steam_ResetInterfaces();
// Asks the client for each interface in order and keeps it. The first that comes back null ends
// the fetch with false, leaving it and every later one null; false too without a client.
bool Steam_GetInterfaces();
// A fetched interface, or null when it was not given (or the library is not open).
void* Steam_GetInterface(SteamInterface which);

// A method of an interface through its flat entry point, the interface first. The caller makes
// sure the interface was given (Steam_GetInterface is not null).
template <class R, class... A>
R Steam_Method(SteamEntryPoint entry, SteamInterface which, A... args) {
    return Steam_Entry<R (*)(void*, A...)>(entry)(Steam_GetInterface(which), args...);
}

// The client, for its own methods; null when the library gives none.
void* Steam_Client();

// Registration of callback objects. Each does nothing while the library is not open, so an object
// that outlives the library (a handler still waiting at shut-down) is destroyed safely.
void Steam_RegisterCallback(Steam_CallbackBase* object, int32_t id);
void Steam_UnregisterCallback(Steam_CallbackBase* object);
void Steam_RegisterCallResult(Steam_CallbackBase* object, uint64_t call);
void Steam_UnregisterCallResult(Steam_CallbackBase* object, uint64_t call);
