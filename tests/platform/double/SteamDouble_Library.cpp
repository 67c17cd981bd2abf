// The test double of the store's client library: a shared library exporting the flat entry points
// the Steam layer looks up, whose answers, callbacks and call results the tests script through
// the SteamDouble_* functions, and which records every call made to it, one line each.
//
// Built twice: whole, and with STEAMDOUBLE_PARTIAL lacking two entry points
// (SteamAPI_RunCallbacks and SteamAPI_UnregisterCallResult).
//
// Callbacks posted by a test are delivered inside SteamAPI_RunCallbacks to every object
// registered for their id. Call results are delivered to every call-result object of their id,
// whatever handle it is bound to, so that the objects' own test of the handle is seen; a real
// library delivers by handle.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/Steam_Callbacks.h"
#include "platform/Steam_Results.h"

#define DOUBLE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct Posted {
    int32_t id;
    uint64_t call;  // 0 for a callback
    bool ioFailure;
    std::vector<uint8_t> bytes;
};

struct Bound {
    Steam_CallbackBase* object;
    uint64_t call;
};

using WarningHook = void (*)(int32_t, const char*);

struct DoubleState {
    bool initSafe = true;
    bool noClient = false;
    std::string nullVersion;  // the interface version answered with null
    std::string log;
    std::vector<Steam_CallbackBase*> callbacks;
    std::vector<Bound> callResults;
    std::vector<Posted> posted;
    WarningHook hook = nullptr;
    // Scripted answers by name (SteamDouble_Set); see Answer for the defaults.
    std::map<std::string, std::string> answers;
    // The cloud's files and the platforms each is synced to.
    std::map<std::string, std::string> cloud;
    std::map<std::string, uint32_t> synced;
    uint64_t nextCall = 100;  // handles of asynchronous calls
    std::string text;         // the last text handed out
};
DoubleState g_double;

// Something distinct to hand out as the client and each interface.
char g_client;
char g_interfaces[32];

void Record(const std::string& line) { g_double.log += line + "\n"; }

void* Interface(const char* accessor, int32_t slot, const std::string& asked, const char* version) {
    Record(std::string(accessor) + " " + asked + version);
    return g_double.nullVersion == version ? nullptr : &g_interfaces[slot];
}

bool StillRegistered(Steam_CallbackBase* object) {
    return std::find(g_double.callbacks.begin(), g_double.callbacks.end(), object) != g_double.callbacks.end();
}

bool StillBound(Steam_CallbackBase* object) {
    return std::any_of(g_double.callResults.begin(), g_double.callResults.end(),
                       [&](const Bound& bound) { return bound.object == object; });
}

// Handlers may register, unregister or destroy objects while they run: each delivery works on a
// copy of the lists and skips objects that left them meanwhile.
[[maybe_unused]] void Deliver(Posted& posted) {  // unused by the partial double
    if (posted.call == 0) {
        const std::vector<Steam_CallbackBase*> objects = g_double.callbacks;
        for (Steam_CallbackBase* object : objects) {
            if (object->m_callbackId == posted.id && StillRegistered(object)) object->Run(posted.bytes.data());
        }
        return;
    }
    const std::vector<Bound> bound = g_double.callResults;
    for (const Bound& entry : bound) {
        if (entry.object->m_callbackId != posted.id || !StillBound(entry.object)) continue;
        if (entry.call == posted.call) {
            g_double.callResults.erase(std::find_if(g_double.callResults.begin(), g_double.callResults.end(),
                                                    [&](const Bound& b) { return b.object == entry.object; }));
        }
        entry.object->Run(posted.bytes.data(), posted.ioFailure, posted.call);
    }
}

}  // namespace

// ---- the library's entry points ----

DOUBLE_EXPORT bool SteamAPI_Init() {
    Record("SteamAPI_Init");
    return true;
}

DOUBLE_EXPORT bool SteamAPI_InitSafe() {
    Record("SteamAPI_InitSafe");
    return g_double.initSafe;
}

DOUBLE_EXPORT void* SteamClient() {
    Record("SteamClient");
    return g_double.noClient ? nullptr : &g_client;
}

#ifndef STEAMDOUBLE_PARTIAL
DOUBLE_EXPORT void SteamAPI_RunCallbacks() {
    Record("SteamAPI_RunCallbacks");
    std::vector<Posted> posted;
    posted.swap(g_double.posted);
    for (Posted& one : posted) Deliver(one);
}
#endif

// A whole program's calls are seen by a test in another process: with STEAMDOUBLE_LOG set, the
// log so far is written to that file at shut-down.
DOUBLE_EXPORT void SteamAPI_Shutdown() {
    Record("SteamAPI_Shutdown");
    const char* path = std::getenv("STEAMDOUBLE_LOG");
    if (!path) return;
    if (FILE* file = std::fopen(path, "w")) {
        std::fputs(g_double.log.c_str(), file);
        std::fclose(file);
    }
}

DOUBLE_EXPORT int32_t SteamAPI_GetHSteamUser() {
    Record("SteamAPI_GetHSteamUser");
    return 7;
}

DOUBLE_EXPORT int32_t SteamAPI_GetHSteamPipe() {
    Record("SteamAPI_GetHSteamPipe");
    return 9;
}

DOUBLE_EXPORT void SteamAPI_RegisterCallback(Steam_CallbackBase* object, int32_t id) {
    Record("SteamAPI_RegisterCallback " + std::to_string(id));
    object->m_callbackId = id;
    object->m_callbackFlags |= 1;
    g_double.callbacks.push_back(object);
}

DOUBLE_EXPORT void SteamAPI_UnregisterCallback(Steam_CallbackBase* object) {
    Record("SteamAPI_UnregisterCallback " + std::to_string(object->m_callbackId));
    object->m_callbackFlags &= uint8_t(~1);
    std::erase(g_double.callbacks, object);
}

DOUBLE_EXPORT void SteamAPI_RegisterCallResult(Steam_CallbackBase* object, uint64_t call) {
    Record("SteamAPI_RegisterCallResult " + std::to_string(object->m_callbackId) + " " + std::to_string(call));
    g_double.callResults.push_back({object, call});
}

#ifndef STEAMDOUBLE_PARTIAL
DOUBLE_EXPORT void SteamAPI_UnregisterCallResult(Steam_CallbackBase* object, uint64_t call) {
    Record("SteamAPI_UnregisterCallResult " + std::to_string(object->m_callbackId) + " " + std::to_string(call));
    std::erase_if(g_double.callResults, [&](const Bound& b) { return b.object == object && b.call == call; });
}
#endif

DOUBLE_EXPORT void SteamAPI_ISteamClient_SetWarningMessageHook(void* client, WarningHook hook) {
    Record(client == &g_client ? "SetWarningMessageHook" : "SetWarningMessageHook on a stranger");
    g_double.hook = hook;
}

// The accessors asked with the user and the pipe; the utilities' with the pipe alone.
#define DOUBLE_ACCESSOR(Name, Slot)                                                                           \
    DOUBLE_EXPORT void* SteamAPI_ISteamClient_GetISteam##Name(void* client, int32_t user, int32_t pipe,       \
                                                              const char* version) {                         \
        const bool ours = client == &g_client;                                                                \
        return Interface("GetISteam" #Name, Slot,                                                             \
                         (ours ? "" : "stranger ") + std::to_string(user) + " " + std::to_string(pipe) + " ", \
                         version);                                                                            \
    }
DOUBLE_ACCESSOR(User, 0)
DOUBLE_ACCESSOR(Friends, 1)
DOUBLE_ACCESSOR(Matchmaking, 3)
DOUBLE_ACCESSOR(MatchmakingServers, 4)
DOUBLE_ACCESSOR(UserStats, 5)
DOUBLE_ACCESSOR(Apps, 6)
DOUBLE_ACCESSOR(Networking, 7)
DOUBLE_ACCESSOR(RemoteStorage, 8)
DOUBLE_ACCESSOR(Screenshots, 9)
DOUBLE_ACCESSOR(HTTP, 10)
DOUBLE_ACCESSOR(UnifiedMessages, 11)
DOUBLE_ACCESSOR(Controller, 12)
DOUBLE_ACCESSOR(UGC, 13)
DOUBLE_ACCESSOR(AppList, 14)
DOUBLE_ACCESSOR(Music, 15)
DOUBLE_ACCESSOR(MusicRemote, 16)
DOUBLE_ACCESSOR(HTMLSurface, 17)
DOUBLE_ACCESSOR(Inventory, 18)
DOUBLE_ACCESSOR(Video, 19)

DOUBLE_EXPORT void* SteamAPI_ISteamClient_GetISteamUtils(void* client, int32_t pipe, const char* version) {
    return Interface("GetISteamUtils", 2, (client == &g_client ? "" : "stranger ") + std::to_string(pipe) + " ",
                     version);
}


// ---- the interfaces' methods ----

namespace {

std::string Answer(const std::string& name, const char* fallback) {
    const auto found = g_double.answers.find(name);
    return found == g_double.answers.end() ? fallback : found->second;
}
long long Number(const std::string& name, long long fallback) {
    return std::strtoll(Answer(name, std::to_string(fallback).c_str()).c_str(), nullptr, 10);
}
bool Flag(const std::string& name) { return Number(name, 1) != 0; }
// Texts stay valid until the next text is asked for, as the library's do.
const char* Text(const std::string& name, const char* fallback) {
    g_double.text = Answer(name, fallback);
    return g_double.text.c_str();
}
uint64_t NextCall(const std::string& line) {
    const uint64_t call = Flag("calls") ? g_double.nextCall++ : 0;
    Record(line + " -> " + std::to_string(call));
    return call;
}
std::string Str(const char* text) { return text ? text : "(null)"; }

}  // namespace

DOUBLE_EXPORT bool SteamAPI_ISteamUser_BLoggedOn(void*) { return Flag("BLoggedOn"); }
DOUBLE_EXPORT uint64_t SteamAPI_ISteamUser_GetSteamID(void*) {
    return std::strtoull(Answer("GetSteamID", "76561198000000042").c_str(), nullptr, 10);
}

DOUBLE_EXPORT const char* SteamAPI_ISteamFriends_GetPersonaName(void*) { return Text("GetPersonaName", "Player One"); }
DOUBLE_EXPORT const char* SteamAPI_ISteamFriends_GetFriendPersonaName(void*, uint64_t user) {
    return Text("persona " + std::to_string(user), "[unknown]");
}
DOUBLE_EXPORT bool SteamAPI_ISteamFriends_RequestUserInformation(void*, uint64_t user, bool nameOnly) {
    Record("RequestUserInformation " + std::to_string(user) + (nameOnly ? " name" : " all"));
    return Number("fetching " + std::to_string(user), 0) != 0;
}
DOUBLE_EXPORT void SteamAPI_ISteamFriends_ActivateGameOverlay(void*, const char* dialog) {
    Record("ActivateGameOverlay " + Str(dialog));
}
DOUBLE_EXPORT void SteamAPI_ISteamFriends_ActivateGameOverlayToWebPage(void*, const char* url) {
    Record("ActivateGameOverlayToWebPage " + Str(url));
}
DOUBLE_EXPORT void SteamAPI_ISteamFriends_ActivateGameOverlayToUser(void*, const char* dialog, uint64_t user) {
    Record("ActivateGameOverlayToUser " + Str(dialog) + " " + std::to_string(user));
}
DOUBLE_EXPORT void SteamAPI_ISteamFriends_ActivateGameOverlayToStore(void*, uint32_t app, int32_t flag) {
    Record("ActivateGameOverlayToStore " + std::to_string(app) + " " + std::to_string(flag));
}

DOUBLE_EXPORT uint32_t SteamAPI_ISteamUtils_GetAppID(void*) { return uint32_t(Number("GetAppID", 480)); }
DOUBLE_EXPORT bool SteamAPI_ISteamUtils_IsOverlayEnabled(void*) { return Flag("IsOverlayEnabled"); }

DOUBLE_EXPORT const char* SteamAPI_ISteamApps_GetCurrentGameLanguage(void*) {
    return Text("GetCurrentGameLanguage", "english");
}
DOUBLE_EXPORT const char* SteamAPI_ISteamApps_GetAvailableGameLanguages(void*) {
    return Text("GetAvailableGameLanguages", "english,german");
}

DOUBLE_EXPORT bool SteamAPI_ISteamRemoteStorage_IsCloudEnabledForApp(void*) { return Flag("IsCloudEnabledForApp"); }
DOUBLE_EXPORT bool SteamAPI_ISteamRemoteStorage_IsCloudEnabledForAccount(void*) {
    return Flag("IsCloudEnabledForAccount");
}
DOUBLE_EXPORT bool SteamAPI_ISteamRemoteStorage_FilePersisted(void*, const char* name) {
    return g_double.cloud.count(Str(name)) != 0;
}
DOUBLE_EXPORT bool SteamAPI_ISteamRemoteStorage_GetQuota(void*, uint64_t* total, uint64_t* available) {
    if (!Flag("GetQuota")) return false;
    *total = uint64_t(Number("quota total", 1000000));
    *available = uint64_t(Number("quota available", 999000));
    return true;
}
DOUBLE_EXPORT bool SteamAPI_ISteamRemoteStorage_FileForget(void*, const char* name) {
    Record("FileForget " + Str(name));
    return true;
}
DOUBLE_EXPORT bool SteamAPI_ISteamRemoteStorage_FileWrite(void*, const char* name, const void* bytes, int32_t count) {
    Record("FileWrite " + Str(name) + " " + std::to_string(count));
    if (!Flag("FileWrite") || count < 0) return false;
    g_double.cloud[Str(name)].assign(static_cast<const char*>(bytes), size_t(count));
    return true;
}
DOUBLE_EXPORT bool SteamAPI_ISteamRemoteStorage_SetSyncPlatforms(void*, const char* name, uint32_t platforms) {
    Record("SetSyncPlatforms " + Str(name) + " " + std::to_string(platforms));
    g_double.synced[Str(name)] = platforms;
    return true;
}
DOUBLE_EXPORT int32_t SteamAPI_ISteamRemoteStorage_FileRead(void*, const char* name, void* bytes, int32_t size) {
    const auto found = g_double.cloud.find(Str(name));
    if (found == g_double.cloud.end() || size < 0) return 0;
    const int32_t count = std::min(size, int32_t(found->second.size()));
    std::memcpy(bytes, found->second.data(), size_t(count));
    return count;
}
DOUBLE_EXPORT bool SteamAPI_ISteamRemoteStorage_FileDelete(void*, const char* name) {
    return g_double.cloud.erase(Str(name)) != 0;
}
DOUBLE_EXPORT bool SteamAPI_ISteamRemoteStorage_FileExists(void*, const char* name) {
    return g_double.cloud.count(Str(name)) != 0;
}
DOUBLE_EXPORT int32_t SteamAPI_ISteamRemoteStorage_GetFileSize(void*, const char* name) {
    const auto found = g_double.cloud.find(Str(name));
    return found == g_double.cloud.end() ? 0 : int32_t(found->second.size());
}
DOUBLE_EXPORT uint64_t SteamAPI_ISteamRemoteStorage_FileShare(void*, const char* name) {
    return NextCall("FileShare " + Str(name));
}
DOUBLE_EXPORT uint64_t SteamAPI_ISteamRemoteStorage_PublishWorkshopFile(void*, const char* file, const char* preview,
                                                                       uint32_t app, const char* title,
                                                                       const char* description, int32_t visibility,
                                                                       const void* tags, int32_t fileType) {
    return NextCall("PublishWorkshopFile " + Str(file) + " [" + Str(preview) + "] " + std::to_string(app) + " " +
                    Str(title) + " " + Str(description) + " " + std::to_string(visibility) +
                    (tags ? " tags " : " no-tags ") + std::to_string(fileType));
}


// Statistics: the values set, by name; achievements by name.
DOUBLE_EXPORT bool SteamAPI_ISteamUserStats_RequestCurrentStats(void*) {
    Record("RequestCurrentStats");
    return true;
}
// "StoreStats refusals": how many stores are refused before one is accepted.
DOUBLE_EXPORT bool SteamAPI_ISteamUserStats_StoreStats(void*) {
    const long long refusals = Number("StoreStats refusals", 0);
    Record(refusals > 0 ? "StoreStats refused" : "StoreStats");
    if (refusals > 0) g_double.answers["StoreStats refusals"] = std::to_string(refusals - 1);
    return refusals <= 0;
}
DOUBLE_EXPORT bool SteamAPI_ISteamUserStats_SetAchievement(void*, const char* name) {
    Record("SetAchievement " + Str(name));
    g_double.answers["achieved " + Str(name)] = "1";
    return true;
}
DOUBLE_EXPORT bool SteamAPI_ISteamUserStats_ClearAchievement(void*, const char* name) {
    Record("ClearAchievement " + Str(name));
    g_double.answers["achieved " + Str(name)] = "0";
    return true;
}
DOUBLE_EXPORT bool SteamAPI_ISteamUserStats_GetAchievement(void*, const char* name, bool* achieved) {
    *achieved = Number("achieved " + Str(name), 0) != 0;
    return true;
}
DOUBLE_EXPORT bool SteamAPI_ISteamUserStats_SetStatInt32(void*, const char* name, int32_t value) {
    Record("SetStatInt32 " + Str(name) + " " + std::to_string(value));
    g_double.answers["stat " + Str(name)] = std::to_string(value);
    return true;
}
DOUBLE_EXPORT bool SteamAPI_ISteamUserStats_SetStatFloat(void*, const char* name, float value) {
    char shown[64];
    std::snprintf(shown, sizeof shown, "%.9g", double(value));
    Record("SetStatFloat " + Str(name) + " " + shown);
    g_double.answers["stat " + Str(name)] = shown;
    return true;
}
DOUBLE_EXPORT bool SteamAPI_ISteamUserStats_UpdateAvgRateStat(void*, const char* name, float count, double length) {
    char shown[96];
    std::snprintf(shown, sizeof shown, "%.9g %.17g", double(count), length);
    Record("UpdateAvgRateStat " + Str(name) + " " + shown);
    return true;
}
DOUBLE_EXPORT bool SteamAPI_ISteamUserStats_GetStatInt32(void*, const char* name, int32_t* value) {
    *value = int32_t(Number("stat " + Str(name), 0));
    return true;
}
DOUBLE_EXPORT bool SteamAPI_ISteamUserStats_GetStatFloat(void*, const char* name, float* value) {
    *value = std::strtof(Answer("stat " + Str(name), "0").c_str(), nullptr);
    return true;
}
DOUBLE_EXPORT bool SteamAPI_ISteamUserStats_ResetAllStats(void*, bool achievementsToo) {
    Record(std::string("ResetAllStats ") + (achievementsToo ? "true" : "false"));
    return true;
}
DOUBLE_EXPORT uint64_t SteamAPI_ISteamUserStats_FindLeaderboard(void*, const char* name) {
    return NextCall("FindLeaderboard " + Str(name));
}
DOUBLE_EXPORT uint64_t SteamAPI_ISteamUserStats_FindOrCreateLeaderboard(void*, const char* name, int32_t sort,
                                                                       int32_t display) {
    return NextCall("FindOrCreateLeaderboard " + Str(name) + " " + std::to_string(sort) + " " + std::to_string(display));
}
// "board <handle>": the board's name; by default "Board<handle>".
DOUBLE_EXPORT const char* SteamAPI_ISteamUserStats_GetLeaderboardName(void*, uint64_t board) {
    return Text("board " + std::to_string(board), ("Board" + std::to_string(board)).c_str());
}
DOUBLE_EXPORT uint64_t SteamAPI_ISteamUserStats_UploadLeaderboardScore(void*, uint64_t board, int32_t method,
                                                                      int32_t score, const int32_t* details,
                                                                      int32_t count) {
    std::string line = "UploadLeaderboardScore " + std::to_string(board) + " method " + std::to_string(method) +
                       " score " + std::to_string(score) + " details " + std::to_string(count);
    for (int32_t i = 0; i < count; ++i) line += " " + std::to_string(details[i]);
    return NextCall(line);
}
DOUBLE_EXPORT uint64_t SteamAPI_ISteamUserStats_DownloadLeaderboardEntries(void*, uint64_t board, int32_t kind,
                                                                          int32_t first, int32_t last) {
    return NextCall("DownloadLeaderboardEntries " + std::to_string(board) + " kind " + std::to_string(kind) + " " +
                    std::to_string(first) + " " + std::to_string(last));
}
// Entry i: user 1000 + i, rank i + 1, score 100 - i; "entry details" details each (value i * 100
// + k), of which no more than the caller's room is written, as the library does.
DOUBLE_EXPORT bool SteamAPI_ISteamUserStats_GetDownloadedLeaderboardEntry(void*, uint64_t, int32_t index,
                                                                         LeaderboardEntry_t* entry, int32_t* details,
                                                                         int32_t room) {
    entry->user = 1000 + uint64_t(index);
    entry->globalRank = index + 1;
    entry->score = 100 - index;
    entry->detailCount = int32_t(Number("entry details", 0));
    entry->ugc = 0;
    for (int32_t k = 0; k < std::min(entry->detailCount, room); ++k) details[k] = index * 100 + k;
    return true;
}


// Workshop items: "subscribed" lists the ids ("1,2,3"); "state <id>" is an item's state bits;
// "folder <id>" its install folder (installed when given); "download <id>" its "done/total" bytes.
namespace {
std::vector<uint64_t> Subscribed() {
    std::vector<uint64_t> ids;
    const std::string list = Answer("subscribed", "");
    for (size_t at = 0; at < list.size();) {
        const size_t end = std::min(list.find(',', at), list.size());
        ids.push_back(std::strtoull(list.substr(at, end - at).c_str(), nullptr, 10));
        at = end + 1;
    }
    return ids;
}
}  // namespace

DOUBLE_EXPORT uint32_t SteamAPI_ISteamUGC_GetNumSubscribedItems(void*) { return uint32_t(Subscribed().size()); }
DOUBLE_EXPORT uint32_t SteamAPI_ISteamUGC_GetSubscribedItems(void*, uint64_t* ids, uint32_t room) {
    const std::vector<uint64_t> all = Subscribed();
    const uint32_t count = std::min(room, uint32_t(all.size()));
    std::copy(all.begin(), all.begin() + count, ids);
    return count;
}
DOUBLE_EXPORT uint32_t SteamAPI_ISteamUGC_GetItemState(void*, uint64_t id) {
    return uint32_t(Number("state " + std::to_string(id), 0));
}
DOUBLE_EXPORT bool SteamAPI_ISteamUGC_GetItemInstallInfo(void*, uint64_t id, uint64_t* size, char* folder,
                                                        uint32_t room, uint32_t* timeStamp) {
    Record("GetItemInstallInfo " + std::to_string(id) + " room " + std::to_string(room));
    const std::string key = "folder " + std::to_string(id);
    if (!g_double.answers.count(key) || room == 0) return false;
    const std::string path = Answer(key, "");
    // Filled to the room given, without a terminator when it does not fit, as a careless library might.
    std::memcpy(folder, path.c_str(), std::min<size_t>(room, path.size() + 1));
    *size = 4096;
    *timeStamp = 1;
    return true;
}
DOUBLE_EXPORT bool SteamAPI_ISteamUGC_GetItemDownloadInfo(void*, uint64_t id, uint64_t* done, uint64_t* total) {
    const std::string key = "download " + std::to_string(id);
    if (!g_double.answers.count(key)) return false;
    const std::string value = Answer(key, "0/0");
    *done = std::strtoull(value.c_str(), nullptr, 10);
    *total = std::strtoull(value.substr(value.find('/') + 1).c_str(), nullptr, 10);
    return true;
}
DOUBLE_EXPORT uint64_t SteamAPI_ISteamUGC_SubscribeItem(void*, uint64_t id) {
    return NextCall("SubscribeItem " + std::to_string(id));
}
DOUBLE_EXPORT uint64_t SteamAPI_ISteamUGC_UnsubscribeItem(void*, uint64_t id) {
    return NextCall("UnsubscribeItem " + std::to_string(id));
}
DOUBLE_EXPORT uint64_t SteamAPI_ISteamRemoteStorage_UGCDownloadToLocation(void*, uint64_t handle, const char* path,
                                                                         uint32_t priority) {
    return NextCall("UGCDownloadToLocation " + std::to_string(handle) + " " + Str(path) + " " + std::to_string(priority));
}


DOUBLE_EXPORT uint64_t SteamAPI_ISteamUGC_CreateItem(void*, uint32_t app, int32_t type) {
    return NextCall("CreateItem " + std::to_string(app) + " " + std::to_string(type));
}
DOUBLE_EXPORT uint64_t SteamAPI_ISteamUGC_StartItemUpdate(void*, uint32_t app, uint64_t id) {
    Record("StartItemUpdate " + std::to_string(app) + " " + std::to_string(id));
    return 5000 + id;
}
#define DOUBLE_ITEM_TEXT(Name)                                                           \
    DOUBLE_EXPORT bool SteamAPI_ISteamUGC_##Name(void*, uint64_t handle, const char* text) { \
        Record(#Name " " + std::to_string(handle) + " " + Str(text));                    \
        return Flag(#Name);                                                              \
    }
DOUBLE_ITEM_TEXT(SetItemTitle)
DOUBLE_ITEM_TEXT(SetItemDescription)
DOUBLE_ITEM_TEXT(SetItemContent)
DOUBLE_ITEM_TEXT(SetItemPreview)
DOUBLE_EXPORT bool SteamAPI_ISteamUGC_SetItemVisibility(void*, uint64_t handle, int32_t visibility) {
    Record("SetItemVisibility " + std::to_string(handle) + " " + std::to_string(visibility));
    return true;
}
DOUBLE_EXPORT bool SteamAPI_ISteamUGC_SetItemTags(void*, uint64_t handle, const SteamParamStringArray_t* tags) {
    std::string line = "SetItemTags " + std::to_string(handle) + " (" + std::to_string(tags->count) + ")";
    for (int32_t i = 0; i < tags->count; ++i) line += " " + Str(tags->strings[i]);
    Record(line);
    return true;
}
DOUBLE_EXPORT uint64_t SteamAPI_ISteamUGC_SubmitItemUpdate(void*, uint64_t handle, const char* note) {
    return NextCall("SubmitItemUpdate " + std::to_string(handle) + " " + Str(note));
}
// "progress": "status processed total".
DOUBLE_EXPORT int32_t SteamAPI_ISteamUGC_GetItemUpdateProgress(void*, uint64_t, uint64_t* processed, uint64_t* total) {
    char* end = nullptr;
    const std::string value = Answer("progress", "3 10 20");
    const long status = std::strtol(value.c_str(), &end, 10);
    *processed = std::strtoull(end, &end, 10);
    *total = std::strtoull(end, &end, 10);
    return int32_t(status);
}


// Queries: handles from 7000; "query results" is how many results a query returns, each item
// i with id 900 + i and a title of "title" (default "Item"), filled to its field's end.
DOUBLE_EXPORT uint64_t SteamAPI_ISteamUGC_CreateQueryUserUGCRequest(void*, uint32_t account, int32_t list,
                                                                   int32_t matching, int32_t sort, uint32_t creator,
                                                                   uint32_t consumer, uint32_t page) {
    Record("CreateQueryUserUGCRequest " + std::to_string(account) + " " + std::to_string(list) + " " +
           std::to_string(matching) + " " + std::to_string(sort) + " " + std::to_string(creator) + " " +
           std::to_string(consumer) + " " + std::to_string(page));
    return 7001;
}
DOUBLE_EXPORT uint64_t SteamAPI_ISteamUGC_CreateQueryAllUGCRequest(void*, int32_t type, int32_t matching,
                                                                  uint32_t creator, uint32_t consumer, uint32_t page) {
    Record("CreateQueryAllUGCRequest " + std::to_string(type) + " " + std::to_string(matching) + " " +
           std::to_string(creator) + " " + std::to_string(consumer) + " " + std::to_string(page));
    return 7002;
}
#define DOUBLE_QUERY_OPTION(Name, Type)                                                    \
    DOUBLE_EXPORT bool SteamAPI_ISteamUGC_##Name(void*, uint64_t query, Type value) {      \
        Record(#Name " " + std::to_string(query) + " " + Shown(value));                    \
        return true;                                                                       \
    }
namespace {
std::string Shown(const char* text) { return Str(text); }
std::string Shown(bool flag) { return flag ? "true" : "false"; }
std::string Shown(uint32_t number) { return std::to_string(number); }
}  // namespace
DOUBLE_QUERY_OPTION(SetCloudFileNameFilter, const char*)
DOUBLE_QUERY_OPTION(SetMatchAnyTag, bool)
DOUBLE_QUERY_OPTION(SetSearchText, const char*)
DOUBLE_QUERY_OPTION(SetRankedByTrendDays, uint32_t)
DOUBLE_QUERY_OPTION(AddRequiredTag, const char*)
DOUBLE_QUERY_OPTION(AddExcludedTag, const char*)
DOUBLE_QUERY_OPTION(SetReturnLongDescription, bool)
DOUBLE_QUERY_OPTION(SetReturnTotalOnly, bool)
DOUBLE_QUERY_OPTION(SetAllowCachedResponse, uint32_t)
DOUBLE_EXPORT uint64_t SteamAPI_ISteamUGC_SendQueryUGCRequest(void*, uint64_t query) {
    return NextCall("SendQueryUGCRequest " + std::to_string(query));
}
DOUBLE_EXPORT bool SteamAPI_ISteamUGC_GetQueryUGCResult(void*, uint64_t query, uint32_t index,
                                                       SteamUGCDetails_t* details) {
    Record("GetQueryUGCResult " + std::to_string(query) + " " + std::to_string(index));
    *details = SteamUGCDetails_t{};
    details->publishedFileId = 900 + index;
    details->result = 1;
    details->owner = 76561198000000042ull;
    details->score = 0.5f;
    const std::string title = Answer("title", "Item");
    std::memset(details->title, 0, sizeof details->title);
    std::memcpy(details->title, title.data(), std::min(title.size(), sizeof details->title));
    return true;
}
DOUBLE_EXPORT bool SteamAPI_ISteamUGC_ReleaseQueryUGCRequest(void*, uint64_t query) {
    Record("ReleaseQueryUGCRequest " + std::to_string(query));
    return true;
}
DOUBLE_EXPORT uint64_t SteamAPI_ISteamUGC_RequestUGCDetails(void*, uint64_t id, uint32_t maxAge) {
    return NextCall("RequestUGCDetails " + std::to_string(id) + " " + std::to_string(maxAge));
}

DOUBLE_EXPORT void SteamAPI_ISteamScreenshots_HookScreenshots(void*, bool hook) {
    Record(std::string("HookScreenshots ") + (hook ? "true" : "false"));
}
DOUBLE_EXPORT uint32_t SteamAPI_ISteamScreenshots_AddScreenshotToLibrary(void*, const char* path, const char* thumbnail,
                                                                        int32_t width, int32_t height) {
    Record("AddScreenshotToLibrary " + Str(path) + " " + Str(thumbnail) + " " + std::to_string(width) + "x" +
           std::to_string(height));
    return uint32_t(Number("screenshot", 4000000000LL));
}

// ---- the tests' controls ----

// Everything back to its first state: InitSafe succeeds, every interface is given.
DOUBLE_EXPORT void SteamDouble_Reset() { g_double = DoubleState{}; }

DOUBLE_EXPORT void SteamDouble_SetInitSafe(bool succeeds) { g_double.initSafe = succeeds; }
DOUBLE_EXPORT void SteamDouble_SetNoClient(bool none) { g_double.noClient = none; }
// The interface of this version is answered with null; "" for none.
DOUBLE_EXPORT void SteamDouble_SetNullInterface(const char* version) { g_double.nullVersion = version; }

// The calls recorded since the last reset or take, one per line; taking clears them.
DOUBLE_EXPORT const char* SteamDouble_TakeLog() {
    static std::string taken;
    taken.swap(g_double.log);
    g_double.log.clear();
    return taken.c_str();
}

// Queued for the next SteamAPI_RunCallbacks; a call of 0 is a callback, else a call result.
DOUBLE_EXPORT void SteamDouble_Post(int32_t id, uint64_t call, const void* bytes, int32_t size, bool ioFailure) {
    const auto* first = static_cast<const uint8_t*>(bytes);
    g_double.posted.push_back({id, call, ioFailure, std::vector<uint8_t>(first, first + size)});
}

// Calls the warning hook the layer installed, as the library does.
DOUBLE_EXPORT void SteamDouble_Warn(int32_t severity, const char* text) {
    if (g_double.hook) g_double.hook(severity, text);
}

// A scripted answer by name: "BLoggedOn", "GetSteamID", "GetAppID", "persona <id>", "fetching <id>",
// "calls" (0: asynchronous calls are refused), "FileWrite", "GetQuota", ...; numbers as decimal text.
DOUBLE_EXPORT void SteamDouble_Set(const char* name, const char* value) { g_double.answers[name] = value; }

// The cloud file's bytes, or "(none)"; and the platforms it is synced to.
DOUBLE_EXPORT const char* SteamDouble_CloudFile(const char* name, uint32_t* synced) {
    const auto found = g_double.cloud.find(name);
    if (synced) *synced = g_double.synced.count(name) ? g_double.synced[name] : 0;
    g_double.text = found == g_double.cloud.end() ? "(none)" : found->second;
    return g_double.text.c_str();
}
