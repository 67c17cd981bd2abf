/*
 * Loads the store's client library, looks up its flat functions by name and fetches its interface
 * pointers, all kept in g_steam. The calls build on each other: Steam_OpenLibrary, then
 * Steam_ResolveFunctions, then Steam_GetInterfaces, with Steam_FreeLibrary undoing all three. On
 * top of the resolved functions sit the callback and call-result objects, whose addresses the
 * library holds while they are registered or bound. Steam_BindOnce keeps one-shot call results in
 * g_pending until their handler is done.
 */
#include "platform/Steam_Interface.h"

#include <cerrno>
#include <memory>
#include <vector>

#include "core/Console.h"
#include "os/OS_DynLib.h"
#include "platform/Steam_Callbacks.h"

namespace {

// Indexed by SteamEntryPoint, so the order here must be that of the enum. A name put in the wrong
// place still resolves, but every caller of that entry would then reach another function with the
// wrong argument types. A new entry needs its name at the matching position.
const char* const kEntryNames[eSteamEntryPointCount] = {
    "SteamAPI_Init",
    "SteamAPI_InitSafe",
    "SteamClient",
    "SteamAPI_RunCallbacks",
    "SteamAPI_Shutdown",
    "SteamAPI_GetHSteamUser",
    "SteamAPI_GetHSteamPipe",
    "SteamAPI_RegisterCallback",
    "SteamAPI_UnregisterCallback",
    "SteamAPI_RegisterCallResult",
    "SteamAPI_UnregisterCallResult",
    "SteamAPI_ISteamClient_SetWarningMessageHook",
    "SteamAPI_ISteamClient_GetISteamUser",
    "SteamAPI_ISteamClient_GetISteamFriends",
    "SteamAPI_ISteamClient_GetISteamUtils",
    "SteamAPI_ISteamClient_GetISteamMatchmaking",
    "SteamAPI_ISteamClient_GetISteamMatchmakingServers",
    "SteamAPI_ISteamClient_GetISteamUserStats",
    "SteamAPI_ISteamClient_GetISteamApps",
    "SteamAPI_ISteamClient_GetISteamNetworking",
    "SteamAPI_ISteamClient_GetISteamRemoteStorage",
    "SteamAPI_ISteamClient_GetISteamScreenshots",
    "SteamAPI_ISteamClient_GetISteamHTTP",
    "SteamAPI_ISteamClient_GetISteamUnifiedMessages",
    "SteamAPI_ISteamClient_GetISteamController",
    "SteamAPI_ISteamClient_GetISteamUGC",
    "SteamAPI_ISteamClient_GetISteamAppList",
    "SteamAPI_ISteamClient_GetISteamMusic",
    "SteamAPI_ISteamClient_GetISteamMusicRemote",
    "SteamAPI_ISteamClient_GetISteamHTMLSurface",
    "SteamAPI_ISteamClient_GetISteamInventory",
    "SteamAPI_ISteamClient_GetISteamVideo",
    "SteamAPI_ISteamUser_BLoggedOn",
    "SteamAPI_ISteamUser_GetSteamID",
    "SteamAPI_ISteamFriends_GetPersonaName",
    "SteamAPI_ISteamFriends_GetFriendPersonaName",
    "SteamAPI_ISteamFriends_RequestUserInformation",
    "SteamAPI_ISteamFriends_ActivateGameOverlay",
    "SteamAPI_ISteamFriends_ActivateGameOverlayToWebPage",
    "SteamAPI_ISteamFriends_ActivateGameOverlayToUser",
    "SteamAPI_ISteamFriends_ActivateGameOverlayToStore",
    "SteamAPI_ISteamUtils_GetAppID",
    "SteamAPI_ISteamUtils_IsOverlayEnabled",
    "SteamAPI_ISteamApps_GetCurrentGameLanguage",
    "SteamAPI_ISteamApps_GetAvailableGameLanguages",
    "SteamAPI_ISteamRemoteStorage_IsCloudEnabledForApp",
    "SteamAPI_ISteamRemoteStorage_IsCloudEnabledForAccount",
    "SteamAPI_ISteamRemoteStorage_FilePersisted",
    "SteamAPI_ISteamRemoteStorage_GetQuota",
    "SteamAPI_ISteamRemoteStorage_FileForget",
    "SteamAPI_ISteamRemoteStorage_FileWrite",
    "SteamAPI_ISteamRemoteStorage_SetSyncPlatforms",
    "SteamAPI_ISteamRemoteStorage_FileRead",
    "SteamAPI_ISteamRemoteStorage_FileDelete",
    "SteamAPI_ISteamRemoteStorage_FileExists",
    "SteamAPI_ISteamRemoteStorage_GetFileSize",
    "SteamAPI_ISteamRemoteStorage_FileShare",
    "SteamAPI_ISteamRemoteStorage_PublishWorkshopFile",
    "SteamAPI_ISteamScreenshots_HookScreenshots",
    "SteamAPI_ISteamScreenshots_AddScreenshotToLibrary",
    "SteamAPI_ISteamUserStats_RequestCurrentStats",
    "SteamAPI_ISteamUserStats_StoreStats",
    "SteamAPI_ISteamUserStats_SetAchievement",
    "SteamAPI_ISteamUserStats_ClearAchievement",
    "SteamAPI_ISteamUserStats_GetAchievement",
    "SteamAPI_ISteamUserStats_SetStatInt32",
    "SteamAPI_ISteamUserStats_SetStatFloat",
    "SteamAPI_ISteamUserStats_UpdateAvgRateStat",
    "SteamAPI_ISteamUserStats_GetStatInt32",
    "SteamAPI_ISteamUserStats_GetStatFloat",
    "SteamAPI_ISteamUserStats_ResetAllStats",
    "SteamAPI_ISteamUserStats_FindLeaderboard",
    "SteamAPI_ISteamUserStats_FindOrCreateLeaderboard",
    "SteamAPI_ISteamUserStats_GetLeaderboardName",
    "SteamAPI_ISteamUserStats_UploadLeaderboardScore",
    "SteamAPI_ISteamUserStats_DownloadLeaderboardEntries",
    "SteamAPI_ISteamUserStats_GetDownloadedLeaderboardEntry",
    "SteamAPI_ISteamRemoteStorage_UGCDownloadToLocation",
    "SteamAPI_ISteamUGC_GetNumSubscribedItems",
    "SteamAPI_ISteamUGC_GetSubscribedItems",
    "SteamAPI_ISteamUGC_GetItemState",
    "SteamAPI_ISteamUGC_GetItemInstallInfo",
    "SteamAPI_ISteamUGC_GetItemDownloadInfo",
    "SteamAPI_ISteamUGC_SubscribeItem",
    "SteamAPI_ISteamUGC_UnsubscribeItem",
    "SteamAPI_ISteamUGC_CreateItem",
    "SteamAPI_ISteamUGC_StartItemUpdate",
    "SteamAPI_ISteamUGC_SetItemTitle",
    "SteamAPI_ISteamUGC_SetItemDescription",
    "SteamAPI_ISteamUGC_SetItemVisibility",
    "SteamAPI_ISteamUGC_SetItemTags",
    "SteamAPI_ISteamUGC_SetItemContent",
    "SteamAPI_ISteamUGC_SetItemPreview",
    "SteamAPI_ISteamUGC_SubmitItemUpdate",
    "SteamAPI_ISteamUGC_GetItemUpdateProgress",
    "SteamAPI_ISteamUGC_CreateQueryUserUGCRequest",
    "SteamAPI_ISteamUGC_CreateQueryAllUGCRequest",
    "SteamAPI_ISteamUGC_SetCloudFileNameFilter",
    "SteamAPI_ISteamUGC_SetMatchAnyTag",
    "SteamAPI_ISteamUGC_SetSearchText",
    "SteamAPI_ISteamUGC_SetRankedByTrendDays",
    "SteamAPI_ISteamUGC_AddRequiredTag",
    "SteamAPI_ISteamUGC_AddExcludedTag",
    "SteamAPI_ISteamUGC_SetReturnLongDescription",
    "SteamAPI_ISteamUGC_SetReturnTotalOnly",
    "SteamAPI_ISteamUGC_SetAllowCachedResponse",
    "SteamAPI_ISteamUGC_SendQueryUGCRequest",
    "SteamAPI_ISteamUGC_GetQueryUGCResult",
    "SteamAPI_ISteamUGC_ReleaseQueryUGCRequest",
    "SteamAPI_ISteamUGC_RequestUGCDetails",
};

// How one interface is asked for: the version string, the client method that returns it and the
// form of that method's argument list.
struct InterfaceRow {
    const char* version;
    SteamEntryPoint accessor;
    bool pipeOnly;  // asked for with the pipe alone
};

// Indexed by SteamInterface, in the enum's order. The version string picks the method layout the
// library hands back, so it has to agree with the signatures used in calls on that interface. Only
// the SteamUtils007 row is pipeOnly, because its accessor takes no user handle.
const InterfaceRow kInterfaces[eSteamInterfaceCount] = {
    {"SteamUser018", eSteamClient_GetISteamUser, false},
    {"SteamFriends015", eSteamClient_GetISteamFriends, false},
    {"SteamUtils007", eSteamClient_GetISteamUtils, true},
    {"SteamMatchMaking009", eSteamClient_GetISteamMatchmaking, false},
    {"SteamMatchMakingServers002", eSteamClient_GetISteamMatchmakingServers, false},
    {"STEAMUSERSTATS_INTERFACE_VERSION011", eSteamClient_GetISteamUserStats, false},
    {"STEAMAPPS_INTERFACE_VERSION007", eSteamClient_GetISteamApps, false},
    {"SteamNetworking005", eSteamClient_GetISteamNetworking, false},
    {"STEAMREMOTESTORAGE_INTERFACE_VERSION013", eSteamClient_GetISteamRemoteStorage, false},
    {"STEAMSCREENSHOTS_INTERFACE_VERSION002", eSteamClient_GetISteamScreenshots, false},
    {"STEAMHTTP_INTERFACE_VERSION002", eSteamClient_GetISteamHTTP, false},
    {"STEAMUNIFIEDMESSAGES_INTERFACE_VERSION001", eSteamClient_GetISteamUnifiedMessages, false},
    {"SteamController003", eSteamClient_GetISteamController, false},
    {"STEAMUGC_INTERFACE_VERSION007", eSteamClient_GetISteamUGC, false},
    {"STEAMAPPLIST_INTERFACE_VERSION001", eSteamClient_GetISteamAppList, false},
    {"STEAMMUSIC_INTERFACE_VERSION001", eSteamClient_GetISteamMusic, false},
    {"STEAMMUSICREMOTE_INTERFACE_VERSION001", eSteamClient_GetISteamMusicRemote, false},
    {"STEAMHTMLSURFACE_INTERFACE_VERSION_003", eSteamClient_GetISteamHTMLSurface, false},
    {"STEAMINVENTORY_INTERFACE_V001", eSteamClient_GetISteamInventory, false},
    {"STEAMVIDEO_INTERFACE_V001", eSteamClient_GetISteamVideo, false},
};

// The flat types of the calls made here; interface methods take the interface pointer first.
using ClientFn = void* (*)();
using HandleFn = int32_t (*)();
using AccessorFn = void* (*)(void* client, int32_t user, int32_t pipe, const char* version);
using PipeAccessorFn = void* (*)(void* client, int32_t pipe, const char* version);
using RegisterCallbackFn = void (*)(Steam_CallbackBase* object, int32_t id);
using UnregisterCallbackFn = void (*)(Steam_CallbackBase* object);
using CallResultFn = void (*)(Steam_CallbackBase* object, uint64_t call);

// The addresses in both tables belong to the open library and mean nothing once it is closed,
// which is why Steam_FreeLibrary clears them together with the handle.
struct InterfaceState {
    OS_DynLib* library = nullptr;
    void* entries[eSteamEntryPointCount] = {};
    void* interfaces[eSteamInterfaceCount] = {};
};
InterfaceState g_steam;

}  // namespace

const char* Steam_EntryPointName(SteamEntryPoint entry) { return kEntryNames[entry]; }

const char* Steam_InterfaceVersion(SteamInterface which) { return kInterfaces[which].version; }

bool Steam_OpenLibrary(const std::string& path) {
    // Lets go of an earlier library first, so its handle is not lost and none of its addresses
    // survive into the new one. After a successful open the entries are still null until
    // Steam_ResolveFunctions runs.
    Steam_FreeLibrary();
    g_steam.library = OS_DynLibOpen(path);
    return g_steam.library != nullptr;
}

bool Steam_ResolveFunctions() {
    bool all = true;
    // Goes on past a missing name so that the console lists every one: two missing functions give
    // two lines and a single false. Those that were found keep their addresses.
    for (int32_t i = 0; i < eSteamEntryPointCount; ++i) {
        g_steam.entries[i] = OS_DynLibSymbol(g_steam.library, kEntryNames[i]);
        if (g_steam.entries[i]) continue;
        dbg_printf("ERROR: Failed to find function %s error %d\n", kEntryNames[i], errno);
        all = false;
    }
    return all;
}

// Callbacks and bound call results should be destroyed before this, since their destructors
// unregister through entries that are cleared here.
void Steam_FreeLibrary() {
    OS_DynLibClose(g_steam.library);
    g_steam = InterfaceState{};
}

bool Steam_LibraryIsOpen() { return g_steam.library != nullptr; }

void* Steam_EntryPointAddress(SteamEntryPoint entry) { return g_steam.library ? g_steam.entries[entry] : nullptr; }

// Forgets the interface pointers but keeps the library and its functions, so Steam_GetInterfaces
// can fill the table again without a new lookup.
void Steam_ResetInterfaces() {
    for (void*& pointer : g_steam.interfaces) pointer = nullptr;
}

// Null when the function is not resolved as well as when the library has no client to give.
void* Steam_Client() {
    const auto client = Steam_Entry<ClientFn>(eSteamAPI_Client);
    return client ? client() : nullptr;
}

// Needs every entry point resolved: only the client function is tested for null, while the handle
// functions and the accessors are called directly.
bool Steam_GetInterfaces() {
    void* client = Steam_Client();
    if (!client) return false;
    const int32_t user = Steam_Entry<HandleFn>(eSteamAPI_GetHSteamUser)();
    const int32_t pipe = Steam_Entry<HandleFn>(eSteamAPI_GetHSteamPipe)();
    for (int32_t i = 0; i < eSteamInterfaceCount; ++i) {
        const InterfaceRow& row = kInterfaces[i];
        // The row's flag chooses the function type for the cast. With the wrong one, the user
        // handle would be passed where the pipe is expected.
        void* pointer = row.pipeOnly ? Steam_Entry<PipeAccessorFn>(row.accessor)(client, pipe, row.version)
                                     : Steam_Entry<AccessorFn>(row.accessor)(client, user, pipe, row.version);
        // Stops at the first interface the library does not give. Those already fetched stay in
        // the table: a failure at index 5 leaves 0 to 4 set until Steam_ResetInterfaces or
        // Steam_FreeLibrary.
        if (!pointer) return false;
        g_steam.interfaces[i] = pointer;
    }
    return true;
}

void* Steam_GetInterface(SteamInterface which) { return g_steam.library ? g_steam.interfaces[which] : nullptr; }

// This and the three functions below do nothing when their entry point is not resolved, so
// callback objects can be made and destroyed without a library.
void Steam_RegisterCallback(Steam_CallbackBase* object, int32_t id) {
    if (const auto call = Steam_Entry<RegisterCallbackFn>(eSteamAPI_RegisterCallback)) call(object, id);
}

void Steam_UnregisterCallback(Steam_CallbackBase* object) {
    if (const auto call = Steam_Entry<UnregisterCallbackFn>(eSteamAPI_UnregisterCallback)) call(object);
}

void Steam_RegisterCallResult(Steam_CallbackBase* object, uint64_t call) {
    if (const auto entry = Steam_Entry<CallResultFn>(eSteamAPI_RegisterCallResult)) entry(object, call);
}

void Steam_UnregisterCallResult(Steam_CallbackBase* object, uint64_t call) {
    if (const auto entry = Steam_Entry<CallResultFn>(eSteamAPI_UnregisterCallResult)) entry(object, call);
}

// ---- the callback objects ----

Steam_Callback::Steam_Callback(int32_t id, int32_t resultSize, Handler handler)
    : Steam_CallbackBase(id), m_resultSize(resultSize), m_handler(std::move(handler)) {
    // Done in the body, when the handler and size are already in place for the library to use.
    // From here on it holds this object's address, which is why the class cannot be copied.
    Steam_RegisterCallback(this, id);
}

// Without this the library would go on calling through the address of a destroyed object.
Steam_Callback::~Steam_Callback() { Steam_UnregisterCallback(this); }

// The handler runs in place, not from a copy as a call result's does, so it must not destroy this
// object.
void Steam_Callback::Run(void* result) { m_handler(result); }

// The failure flag and call handle belong to call results. A callback delivered through this entry
// is handled like any other.
void Steam_Callback::Run(void* result, bool, uint64_t) { m_handler(result); }

Steam_CallResult::Steam_CallResult(int32_t id, int32_t resultSize, Handler handler)
    : Steam_CallbackBase(id), m_resultSize(resultSize), m_handler(std::move(handler)) {}

// Takes the object's address back from the library if a call is still waiting. After a delivery
// there is nothing left to unbind.
Steam_CallResult::~Steam_CallResult() { Unbind(); }

// Unbinds first, so the library never holds this object for two calls. Bind(0) therefore amounts
// to Unbind.
void Steam_CallResult::Bind(uint64_t call) {
    Unbind();
    if (call == 0) return;
    // Set before registering, because Run compares each delivery with it.
    m_call = call;
    Steam_RegisterCallResult(this, call);
}

void Steam_CallResult::Unbind() {
    // Makes repeated calls harmless, and spares the library an unregister for a call it has
    // already delivered, since Run sets m_call to 0.
    if (m_call == 0) return;
    Steam_UnregisterCallResult(this, m_call);
    m_call = 0;
}

// This entry carries no handle, so it passes the bound one, which matches itself. On an unbound
// object that is 0, and the delivery is ignored.
void Steam_CallResult::Run(void* result) { Run(result, false, m_call); }

void Steam_CallResult::Run(void* result, bool ioFailure, uint64_t call) {
    // Bound to 7, a delivery for 5 is ignored, and so is a second one for 7, since the first set
    // m_call to 0. The test for 0 is needed because an unbound object's m_call would otherwise
    // match a zero handle.
    if (call == 0 || call != m_call) return;
    // The library has dropped the binding by now. The handler may bind again or destroy this
    // object, so it runs from a copy and nothing here is touched after it.
    m_call = 0;
    const Handler handler = m_handler;
    handler(result, ioFailure);
}

// ---- call results for one call each ----

namespace {

// Owns the one-shot call results. They are held by pointer so that growth of the vector does not
// move the objects, whose addresses the library and the handlers keep.
std::vector<std::unique_ptr<Steam_CallResult>> g_pending;

// Compares addresses without looking into the object, so an object no longer in the list is simply
// not found. Erasing an entry destroys its call result.
void DropPending(const Steam_CallResult* object) {
    std::erase_if(g_pending, [&](const std::unique_ptr<Steam_CallResult>& one) { return one.get() == object; });
}

}  // namespace

void Steam_BindOnce(int32_t id, int32_t resultSize, uint64_t call, Steam_OnceHandler handler) {
    if (call == 0) return;
    // The object runs the handler from its own copy, so it may go while the handler runs.
    auto self = std::make_shared<Steam_CallResult*>(nullptr);
    // The handler has to reach the object it is part of, which does not exist yet when the handler
    // is made. The shared cell self bridges this: it is null here and receives the address before
    // Bind, so it is filled before a delivery can read it.
    auto object = std::make_unique<Steam_CallResult>(id, resultSize, [self, handler](const void* result, bool failed) {
        // If the result for call 7 makes the handler return 9, the same object is bound to 9 and
        // stays in the list. If it returns 0, the object goes. A handler that itself calls
        // Steam_DropPendingCalls must return 0, because the object to bind again is gone by then.
        const uint64_t again = handler(result, failed);
        if (again != 0) {
            (*self)->Bind(again);
        } else {
            // Destroys the object whose Run is still on the stack. This works because Run calls a
            // local copy of the handler, which also keeps self alive, and touches no member
            // afterwards.
            DropPending(*self);
        }
    });
    *self = object.get();
    object->Bind(call);
    // Only ownership moves into the list. The object stays at the address that was bound.
    g_pending.push_back(std::move(object));
}

// A call whose handler is running still counts, as its object leaves the list only after the
// handler returns 0.
int32_t Steam_PendingCallCount() { return int32_t(g_pending.size()); }

// Each destructor unbinds its call, and the handlers are not run. A publish waiting for its shares
// is therefore not ended by this: Steam_RemoteStorage_Shutdown clears its state.
void Steam_DropPendingCalls() { g_pending.clear(); }
