/*
 * Lets the game subscribe to, download, query, create and update Steam Workshop items, and opens
 * the folders of installed items for reading. Calls that the library answers later share one path:
 * a request id is opened, the library call is bound to a one-shot handler, and that handler copies
 * the reply and finishes the request with a function that builds the event map. Subscriptions and
 * installs reported outside such a request go through the callbacks held in g_workshop and become
 * events without an id. Steam_UGC_Init registers those callbacks and whitelists what is already
 * installed; Steam_UGC_Shutdown drops them.
 */
#include "platform/Steam_Workshop.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Console.h"
#include "data/DS_Map.h"
#include "data/File_Names.h"
#include "data/Function_Data_Structures.h"
#include "data/LoadSave_Paths.h"
#include "platform/Steam_Callbacks.h"
#include "platform/Steam_Cloud.h"
#include "platform/Steam_Events.h"
#include "platform/Steam_Interface.h"
#include "platform/Steam_Modules.h"
#include "platform/Steam_Results.h"

namespace {

// Room for an installed item's folder at start, and in steam_ugc_get_item_install_info.
constexpr uint32_t kStartFolderSize = 1024;
constexpr uint32_t kInfoFolderSize = 512;

// Lives from Steam_UGC_Init to Steam_UGC_Shutdown. The unique_ptr keeps each callback object at
// one address while the vector grows.
struct WorkshopState {
    std::vector<std::unique_ptr<Steam_Callback>> callbacks;  // CUGCCallbacks
};
WorkshopState g_workshop;

// Gives false when the utils interface is absent, so the three handlers below then drop their
// report instead of posting an event for an app they could not check.
bool ForThisApp(uint32_t appId) {
    return Steam_GetInterface(eSteamUtils) && appId == Steam_Method<uint32_t>(eISteamUtils_GetAppID, eSteamUtils);
}

uint32_t ItemState(uint64_t id) { return Steam_Method<uint32_t>(eISteamUGC_GetItemState, eSteamUGC, id); }

// The callers use sizeOnDisk and folder only when `installed` is true. For a legacy item `folder`
// holds the path of a file, not of a folder, which is why the item's state travels with it to
// Steam_WhitelistItemFolder.
struct InstallInfo {
    bool installed = false;
    uint64_t sizeOnDisk = 0;
    std::string folder;
};

// The folder is read within the room the library was given, terminated or not.
InstallInfo GetInstallInfo(uint64_t id, uint32_t room) {
    InstallInfo info;
    // Zero-filled, so a call that writes nothing leaves an empty folder text. strnlen then stops
    // at `room`: with 512 bytes and no terminator among them, the text is exactly those 512
    // characters and nothing beyond the buffer is read.
    std::vector<char> folder(room, '\0');
    uint32_t timeStamp = 0;
    info.installed = Steam_Method<bool>(eISteamUGC_GetItemInstallInfo, eSteamUGC, id, &info.sizeOnDisk, folder.data(),
                                        room, &timeStamp);
    info.folder.assign(folder.data(), strnlen(folder.data(), room));
    return info;
}

// An event of the item's kind with its id.
void PostItemEvent(const char* eventType, uint64_t id) {
    // The lambda keeps the bare pointer `eventType`, so callers must pass text that outlives the
    // event; the handlers pass string literals. The id goes in as an integer because a double
    // holds whole numbers exactly only up to 2^53, and a 64-bit id may be larger.
    Steam_PostEvent([eventType, id](int32_t) {
        const int32_t map = DS_CreateMapFromPairs({{"event_type", 0, eventType}});
        DS_MapAddInt64(map, "published_file_id", int64_t(id));
        return map;
    });
}

void OnSubscribed(const void* data) {
    const auto& item = *static_cast<const RemoteStoragePublishedFileSubscribed_t*>(data);
    if (!ForThisApp(item.appId)) return;
    // The console line shows only the low 32 bits of the id, so 0x100000005 prints as 5. The event
    // below carries all 64 bits.
    dbg_printf("Steam UGC - an item was subscribed (%ld)\n", long(uint32_t(item.publishedFileId)));
    PostItemEvent("ugc_item_subscribed", item.publishedFileId);
}

void OnUnsubscribed(const void* data) {
    const auto& item = *static_cast<const RemoteStoragePublishedFileUnsubscribed_t*>(data);
    if (!ForThisApp(item.appId)) return;
    dbg_printf("Steam UGC - an item was unsubscribed (%ld)\n", long(uint32_t(item.publishedFileId)));
    PostItemEvent("ugc_item_unsubscribed", item.publishedFileId);
}

void OnInstalled(const void* data) {
    const auto& item = *static_cast<const ItemInstalled_t*>(data);
    if (!ForThisApp(item.appId)) return;
    dbg_printf("SteamUGC - an item was installed (%x)\n", uint32_t(item.publishedFileId));
    // Whitelisting comes before the event is posted, so that the item's folder is already readable
    // when the game hears of the install and tries to open its files.
    Steam_WhitelistInstalledItem(item.publishedFileId);
    PostItemEvent("ugc_item_installed", item.publishedFileId);
}

// Asks for the count first, then fills a vector of that size. The two calls may disagree, and the
// smaller number wins: with a count of 5, an answer of 3 leaves 3 ids and no zero padding, while
// an answer of 7 leaves the 5 that had room.
std::vector<uint64_t> SubscribedItems() {
    const uint32_t count = Steam_UGCNumSubscribedItems();
    std::vector<uint64_t> ids(count);
    if (count == 0) return ids;
    const uint32_t given = Steam_Method<uint32_t>(eISteamUGC_GetSubscribedItems, eSteamUGC, ids.data(), count);
    ids.resize(std::min(given, count));
    return ids;
}

// "result": the library's code, or 0 after an I/O failure.
double ResultCode(int32_t result, bool ioFailure) { return ioFailure ? 0 : result; }

}  // namespace

void Steam_UGC_Init() {
    // Starting from a fresh state drops the callbacks of an earlier Init, so a second call leaves
    // one of each kind and events are not posted twice. In the lines below, number, size and
    // handler belong together: each handler casts its data to the struct named beside it without
    // checking, so change all three at once.
    g_workshop = WorkshopState{};
    g_workshop.callbacks.push_back(
        std::make_unique<Steam_Callback>(1321, int32_t(sizeof(RemoteStoragePublishedFileSubscribed_t)), OnSubscribed));
    g_workshop.callbacks.push_back(
        std::make_unique<Steam_Callback>(1322, int32_t(sizeof(RemoteStoragePublishedFileUnsubscribed_t)), OnUnsubscribed));
    g_workshop.callbacks.push_back(std::make_unique<Steam_Callback>(3405, int32_t(sizeof(ItemInstalled_t)), OnInstalled));
    if (Steam_GetInterface(eSteamUser) && Steam_Method<bool>(eISteamUser_BLoggedOn, eSteamUser)) {
        dbg_printf("Logged in steam user id %ld\n", long(uint32_t(Steam_Method<uint64_t>(eISteamUser_GetSteamID, eSteamUser))));
    }
    // The callbacks are already registered at this point and stay so after this return; only the
    // pass over the subscribed items is skipped.
    if (!Steam_GetInterface(eSteamUGC)) {
        dbg_printf("SteamUGC is NULL, stopping init\n");
        return;
    }
    const std::vector<uint64_t> ids = SubscribedItems();
    dbg_printf("Found %d subscribed items\n", int32_t(Steam_UGCNumSubscribedItems()));
    // Covers items installed before this run, for which no install report need come. Items
    // subscribed but not yet installed are passed over here and whitelisted by OnInstalled when
    // they arrive.
    for (const uint64_t id : ids) Steam_WhitelistInstalledItem(id);
}

void Steam_UGC_Shutdown() { g_workshop = WorkshopState{}; }

// The state is needed as well as the folder, because the legacy bit decides which part of the path
// gets whitelisted. An item that is not installed changes nothing.
void Steam_WhitelistInstalledItem(uint64_t publishedFileId) {
    const uint32_t state = ItemState(publishedFileId);
    const InstallInfo info = GetInstallInfo(publishedFileId, kStartFolderSize);
    if (info.installed) Steam_WhitelistItemFolder(info.folder.c_str(), state);
}

void Steam_WhitelistItemFolder(const char* path, uint32_t itemState) {
    // For a legacy item the library reports the path of the single file, so the directory holding
    // it is whitelisted. For other items the reported path is the folder itself and is used as it
    // stands.
    const std::string folder = (itemState & kSteamItemLegacy) ? File_GetDirectory(path) : std::string(path);
    // The same item comes through here at start, on install and on each
    // Steam_UGCGetItemInstallInfo call. This test keeps the whitelist from growing with repeats,
    // and also skips a folder that lies below an entry already there.
    if (LoadSave_IsWhitelistedPrefix(eWhitelist_Read, folder.c_str())) return;
    dbg_printf("Adding Workshop Item to whitelist: %s\n", folder.c_str());
    LoadSave_AddSaveWhitelistEntry(eWhitelist_Read, folder.c_str(), true);
}

int32_t Steam_UGCDownload(uint64_t ugcHandle, const char* destination) {
    // Mapped as any save is: a name that climbs out of the save area, or starts outside it, is
    // refused before the library is asked to write anything.
    const std::string path = LoadSave_MakeSavePath(destination);
    // Refused before Steam_OpenRequest, so a -1 leaves no request open and no event will follow
    // it.
    if (path.empty()) return -1;
    const int32_t id = Steam_OpenRequest();
    const uint64_t call = Steam_Method<uint64_t>(eISteamRemoteStorage_UGCDownloadToLocation, eSteamRemoteStorage,
                                                 ugcHandle, path.c_str(), uint32_t(0));
    // Copied because the reply comes after this function has returned, when the caller's
    // `destination` may be gone. The event's "dest_filename" is this name as the game gave it, not
    // the mapped path the library wrote to.
    const std::string asGiven = destination;
    Steam_BindOnce(1317, sizeof(RemoteStorageDownloadUGCResult_t), call, [id, asGiven](const void* data, bool ioFailure) {
        const auto& result = *static_cast<const RemoteStorageDownloadUGCResult_t*>(data);
        const std::string original(result.fileName, strnlen(result.fileName, sizeof result.fileName));
        const double code = ResultCode(result.result, ioFailure);
        // What the event needs is copied out of `result` here, and the inner lambda captures it by
        // value. The event can therefore be built after the library has taken back `data`. The
        // other one-shot handlers follow the same rule.
        const uint64_t handle = result.fileHandle;
        Steam_FinishRequest(id, [=](int32_t requestId) {
            const int32_t map = DS_CreateMapFromPairs({{"id", double(requestId), nullptr},
                                                       {"event_type", 0, "ugc_download"},
                                                       {"result", code, nullptr},
                                                       {"original_filename", 0, original.c_str()},
                                                       {"dest_filename", 0, asGiven.c_str()}});
            DS_MapAddInt64(map, "ugc_handle", int64_t(handle));
            return map;
        });
        return uint64_t(0);
    });
    return id;
}

// Subscribing and unsubscribing differ only in the library call, the number of the reply and the
// event's name; both replies are read through the same struct. `eventType` may be captured as a
// pointer because both choices are string literals.
int32_t Steam_UGCSubscribe(uint64_t publishedFileId, bool subscribe) {
    const int32_t id = Steam_OpenRequest();
    const uint64_t call = Steam_Method<uint64_t>(subscribe ? eISteamUGC_SubscribeItem : eISteamUGC_UnsubscribeItem,
                                                 eSteamUGC, publishedFileId);
    const char* eventType = subscribe ? "ugc_subscribe_item" : "ugc_unsubscribe_item";
    Steam_BindOnce(subscribe ? 1313 : 1315, sizeof(RemoteStorageSubscribePublishedFileResult_t), call,
                   [id, eventType](const void* data, bool ioFailure) {
                       const auto& result = *static_cast<const RemoteStorageSubscribePublishedFileResult_t*>(data);
                       const double code = ResultCode(result.result, ioFailure);
                       const uint64_t item = result.publishedFileId;
                       Steam_FinishRequest(id, [=](int32_t requestId) {
                           const int32_t map = DS_CreateMapFromPairs({{"id", double(requestId), nullptr},
                                                                      {"event_type", 0, eventType},
                                                                      {"result", code, nullptr}});
                           DS_MapAddInt64(map, "published_file_id", int64_t(item));
                           return map;
                       });
                       return uint64_t(0);
                   });
    return id;
}

uint32_t Steam_UGCNumSubscribedItems() { return Steam_Method<uint32_t>(eISteamUGC_GetNumSubscribedItems, eSteamUGC); }

int32_t Steam_UGCGetSubscribedItems(int32_t list) {
    // A negative list index gives 0 without asking the library. Otherwise the list is emptied
    // first, so afterwards it holds just the current ids, and the return value is how many were
    // added.
    if (list < 0) return 0;
    DS_ListClear(list);
    const std::vector<uint64_t> ids = SubscribedItems();
    for (const uint64_t id : ids) DS_ListAddInt64(list, int64_t(id));
    return int32_t(ids.size());
}

bool Steam_UGCGetItemInstallInfo(uint64_t publishedFileId, int32_t map) {
    const uint32_t state = ItemState(publishedFileId);
    const InstallInfo info = GetInstallInfo(publishedFileId, kInfoFolderSize);
    // A negative map asks for no details, yet the folder is still whitelisted below and the return
    // value still tells whether the item is installed. A given map is cleared even for an item
    // that is not installed, so nothing from an earlier item stays in it.
    if (map >= 0) {
        DS_MapClear(map);
        if (info.installed) {
            DS_MapAddDouble(map, "size_on_disk", double(info.sizeOnDisk));
            DS_MapAddDouble(map, "legacy_item", (state & kSteamItemLegacy) ? 1 : 0);
            DS_MapAddString(map, "folder", info.folder.c_str());
        }
    }
    if (info.installed) Steam_WhitelistItemFolder(info.folder.c_str(), state);
    return info.installed;
}

bool Steam_UGCGetItemUpdateInfo(uint64_t publishedFileId, int32_t map) {
    uint64_t downloaded = 0, total = 0;
    const bool known =
        Steam_Method<bool>(eISteamUGC_GetItemDownloadInfo, eSteamUGC, publishedFileId, &downloaded, &total);
    const uint32_t state = ItemState(publishedFileId);
    // The library is asked before this test, so a caller without a map still learns whether
    // download information exists. With a map, "not known" leaves it empty rather than filled with
    // zeros.
    if (map < 0) return known;
    DS_MapClear(map);
    if (!known) return known;
    // The state is a set of flags, and several may be on at once, so each is tested by itself. A
    // state with both the installed and the needs-update bit gives 1 under both keys and 0 under
    // the others.
    const auto bit = [state](uint32_t mask) { return (state & mask) ? 1.0 : 0.0; };
    DS_MapAddDouble(map, "needs_update", bit(kSteamItemNeedsUpdate));
    DS_MapAddDouble(map, "is_downloading", bit(kSteamItemDownloading));
    DS_MapAddDouble(map, "bytes_downloaded", double(downloaded));
    DS_MapAddDouble(map, "bytes_total", double(total));
    DS_MapAddDouble(map, "is_legacy", bit(kSteamItemLegacy));
    DS_MapAddDouble(map, "is_download_pending", bit(kSteamItemDownloadPending));
    DS_MapAddDouble(map, "is_installed", bit(kSteamItemInstalled));
    return known;
}

// ---- creating and updating items ----

namespace {

// "legal_agreement_required" and the other pairs of a create or update event.
int32_t ItemResultMap(int32_t requestId, const char* eventType, double code, bool legal) {
    return DS_CreateMapFromPairs({{"id", double(requestId), nullptr},
                                  {"event_type", 0, eventType},
                                  {"result", code, nullptr},
                                  {"legal_agreement_required", legal ? 1.0 : 0.0, nullptr}});
}

// The folder below the save area, else below the bundle, when it is one (no link followed).
std::optional<std::string> FindContentFolder(const char* name) {
    // Both mappings are made before the loop starts, and their order sets the priority: when
    // "mods" is a folder in both places, the one in the save area is used. A name that maps but
    // cannot be opened as a folder falls through to the next place.
    for (const std::optional<LoadSaveMapping>& mapping : {LoadSave_MapSave(name), LoadSave_MapBundle(name)}) {
        if (mapping && LoadSave_OpenFolder(*mapping, false).Valid()) return mapping->Path();
    }
    return std::nullopt;
}

// `resultLine` is used as a printf format, so it must hold exactly one %d, which prints 1 or 0.
// True means only that the library accepted the path for this update handle; the upload itself
// belongs to Steam_UGCSubmitItemUpdate.
bool SetItemPath(SteamEntryPoint entry, uint64_t handle, const std::string& path, const char* resultLine) {
    const bool set = Steam_Method<bool>(entry, eSteamUGC, handle, path.c_str());
    dbg_printf(resultLine, set ? 1 : 0);
    return set;
}

// The names of GetItemUpdateProgress's statuses, by their value.
const char* const kUpdateStatusNames[] = {"Invalid",         "PreparingConfig",      "PreparingContent",
                                          "UploadingContent", "UploadingPreviewFile", "CommittingChanges"};

}  // namespace

// The id returned here is that of the request, not of the new item. The item's own id comes later,
// as "published_file_id" in the "ugc_create_item" event, and the game should check "result" before
// using it.
int32_t Steam_UGCCreateItem(uint32_t consumerAppId, int32_t fileType) {
    const int32_t id = Steam_OpenRequest();
    const uint64_t call = Steam_Method<uint64_t>(eISteamUGC_CreateItem, eSteamUGC, consumerAppId, fileType);
    Steam_BindOnce(3403, sizeof(CreateItemResult_t), call, [id](const void* data, bool ioFailure) {
        const auto& result = *static_cast<const CreateItemResult_t*>(data);
        const double code = ResultCode(result.result, ioFailure);
        const bool legal = result.legalAgreementRequired != 0;
        const uint64_t item = result.publishedFileId;
        Steam_FinishRequest(id, [=](int32_t requestId) {
            const int32_t map = ItemResultMap(requestId, "ugc_create_item", code, legal);
            DS_MapAddInt64(map, "published_file_id", int64_t(item));
            return map;
        });
        return uint64_t(0);
    });
    return id;
}

// Sends what was set earlier on the same handle, so tags, content and preview have to be set
// before this call. The event holds just the pairs of ItemResultMap, with no item id; the request
// id is what ties it to this call.
int32_t Steam_UGCSubmitItemUpdate(uint64_t updateHandle, const char* changeNote) {
    const int32_t id = Steam_OpenRequest();
    const uint64_t call = Steam_Method<uint64_t>(eISteamUGC_SubmitItemUpdate, eSteamUGC, updateHandle, changeNote);
    Steam_BindOnce(3404, sizeof(SubmitItemUpdateResult_t), call, [id](const void* data, bool ioFailure) {
        const auto& result = *static_cast<const SubmitItemUpdateResult_t*>(data);
        const double code = ResultCode(result.result, ioFailure);
        const bool legal = result.legalAgreementRequired != 0;
        Steam_FinishRequest(id, [=](int32_t requestId) { return ItemResultMap(requestId, "ugc_update_item", code, legal); });
        return uint64_t(0);
    });
    return id;
}

bool Steam_UGCSetItemTags(uint64_t updateHandle, const std::vector<const char*>& tags) {
    // An empty list returns false without calling the library, so it leaves the update's tags as
    // they are.
    if (tags.empty()) return false;
    // Only the pointers are copied, to give the library's struct an array that is not const. The
    // characters still belong to the caller and must stay alive through the call below.
    std::vector<const char*> strings = tags;
    const SteamParamStringArray_t array{strings.data(), int32_t(strings.size())};
    return Steam_Method<bool>(eISteamUGC_SetItemTags, eSteamUGC, updateHandle, &array);
}

// Takes a name as the game knows it and hands the library a full path. When no such folder is
// found the update handle is left untouched and the result is false.
bool Steam_UGCSetItemContent(uint64_t updateHandle, const char* folder) {
    const std::optional<std::string> path = FindContentFolder(folder);
    if (!path) {
        dbg_printf("ERROR:failed to find content directory %s\n", folder);
        return false;
    }
    dbg_printf("Found content directory: %s\n", path->c_str());
    return SetItemPath(eISteamUGC_SetItemContent, updateHandle, *path, "SetItemContent result=%d\n");
}

// Like the content folder, but the preview is a single file, so it is found through
// Steam_FindLocalFile and that path is what the library gets.
bool Steam_UGCSetItemPreview(uint64_t updateHandle, const char* file) {
    const std::optional<SteamLocalFile> local = Steam_FindLocalFile(file);
    if (!local) {
        dbg_printf("ERROR:failed to find preview file %s\n", file);
        return false;
    }
    dbg_printf("found preview file: %s\n", local->path.c_str());
    return SetItemPath(eISteamUGC_SetItemPreview, updateHandle, local->path, "SetItemPreview result=%d\n");
}

int32_t Steam_UGCGetItemUpdateProgress(uint64_t updateHandle, int32_t map) {
    uint64_t processed = 0, total = 0;
    const int32_t status =
        Steam_Method<int32_t>(eISteamUGC_GetItemUpdateProgress, eSteamUGC, updateHandle, &processed, &total);
    if (map < 0) return status;
    DS_MapClear(map);
    // There are six names, so statuses 0 to 5 are looked up: 3 gives "UploadingContent". A status
    // of -1 or 6 would index outside the table and becomes "unknown", while "status_code" still
    // passes on the raw number.
    const bool named = status >= 0 && status < int32_t(std::size(kUpdateStatusNames));
    DS_MapAddDouble(map, "status_code", status);
    DS_MapAddString(map, "status_string", named ? kUpdateStatusNames[status] : "unknown");
    DS_MapAddDouble(map, "bytes_processed", double(processed));
    DS_MapAddDouble(map, "bytes_total", double(total));
    return status;
}

// ---- details and queries ----

namespace {

// Reads a fixed-size field up to its terminator or its end, whichever comes first, so a field
// filled to the last byte is not read past.
std::string FieldText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// The query's results, read while the library holds them.
std::vector<SteamUGCDetails_t> QueryResults(const SteamUGCQueryCompleted_t& result) {
    std::vector<SteamUGCDetails_t> items;
    // A failed query gives an empty list without reading any entry. In the loop an entry the
    // library will not hand over is left out, so the list can be shorter than resultsReturned: 3
    // returned with one failed read gives 2 items.
    if (result.result != kSteamResultOK) return items;
    for (uint32_t i = 0; i < result.resultsReturned; ++i) {
        SteamUGCDetails_t details{};
        if (Steam_Method<bool>(eISteamUGC_GetQueryUGCResult, eSteamUGC, result.query, i, &details)) items.push_back(details);
    }
    return items;
}

}  // namespace

// Adds to the map without clearing it, so a caller may put its own pairs in first, as
// Steam_UGCRequestItemDetails does. Ids and file handles go in as 64-bit integers, since a double
// would round large ones; text fields go through FieldText with their own size.
void Steam_AddUGCDetailsToMap(const SteamUGCDetails_t& d, int32_t map) {
    const auto text = [map](const char* key, const char* field, size_t size) {
        DS_MapAddString(map, key, FieldText(field, size).c_str());
    };
    DS_MapAddInt64(map, "published_file_id", int64_t(d.publishedFileId));
    DS_MapAddDouble(map, "result", d.result);
    DS_MapAddDouble(map, "file_type", d.fileType);
    DS_MapAddDouble(map, "creator_app_id", d.creatorAppId);
    DS_MapAddDouble(map, "consumer_app_id", d.consumerAppId);
    text("title", d.title, sizeof d.title);
    text("description", d.description, sizeof d.description);
    DS_MapAddInt64(map, "steam_id_owner", int64_t(d.owner));
    DS_MapAddDouble(map, "time_created", d.timeCreated);
    DS_MapAddDouble(map, "time_updated", d.timeUpdated);
    DS_MapAddDouble(map, "time_added_to_user_list", d.timeAddedToUserList);
    DS_MapAddDouble(map, "visibility", d.visibility);
    DS_MapAddDouble(map, "banned", d.banned ? 1 : 0);
    DS_MapAddDouble(map, "accepted_for_use", d.acceptedForUse ? 1 : 0);
    DS_MapAddDouble(map, "tags_truncated", d.tagsTruncated ? 1 : 0);
    text("tags", d.tags, sizeof d.tags);
    DS_MapAddInt64(map, "handle_file", int64_t(d.file));
    DS_MapAddInt64(map, "handle_preview_file", int64_t(d.previewFile));
    text("filename", d.fileName, sizeof d.fileName);
    DS_MapAddDouble(map, "file_size", d.fileSize);
    DS_MapAddDouble(map, "preview_file_size", d.previewFileSize);
    text("url", d.url, sizeof d.url);
    DS_MapAddDouble(map, "votes_up", d.votesUp);
    DS_MapAddDouble(map, "votes_down", d.votesDown);
    DS_MapAddDouble(map, "score", d.score);
    DS_MapAddDouble(map, "num_children", d.numChildren);
    // The low 32 bits of a Steam id are the account number: 76561197960265729 is
    // 0x0110000100000001, which gives 1 here.
    DS_MapAddDouble(map, "account_id_owner", uint32_t(d.owner));
}

// Makes no library call: `items` must have been read beforehand, because the query is already
// released when Steam_UGCSendQuery's event is built. "ugc_query_handle" therefore serves to
// recognise the query, not to read from it again.
int32_t Steam_BuildQueryEvent(int32_t id, const SteamUGCQueryCompleted_t& result, bool ioFailure,
                              const std::vector<SteamUGCDetails_t>& items) {
    const double code = ResultCode(result.result, ioFailure);
    const int32_t map = DS_CreateMapFromPairs({{"id", double(id), nullptr},
                                               {"event_type", 0, "ugc_query"},
                                               {"result", code, nullptr},
                                               {"num_results", double(result.resultsReturned), nullptr},
                                               {"total_matching", double(result.totalMatching), nullptr}});
    DS_MapAddInt64(map, "ugc_query_handle", int64_t(result.query));
    DS_MapAddDouble(map, "cached_data", result.cached ? 1 : 0);
    // After a failure, or with nothing found, the map has no "results_list" key at all, so the
    // game has to check for it. An I/O failure lands here too, since ResultCode turns it into 0,
    // which is not the OK code.
    if (code != kSteamResultOK || result.resultsReturned == 0) return map;
    const int32_t list = DS_CreateList();
    DS_MapAddList(map, "results_list", list);
    for (const SteamUGCDetails_t& item : items) {
        const int32_t entry = DS_CreateMap();
        Steam_AddUGCDetailsToMap(item, entry);
        DS_ListAddMap(list, entry);
    }
    return map;
}

int32_t Steam_UGCRequestItemDetails(uint64_t publishedFileId, uint32_t maxAgeSeconds) {
    const int32_t id = Steam_OpenRequest();
    const uint64_t call =
        Steam_Method<uint64_t>(eISteamUGC_RequestUGCDetails, eSteamUGC, publishedFileId, maxAgeSeconds);
    Steam_BindOnce(3402, sizeof(SteamUGCRequestUGCDetailsResult_t), call, [id](const void* data, bool ioFailure) {
        // The whole reply is copied once to the heap, and the event function shares that copy.
        // Copying the function then copies a pointer rather than the large text fields of the
        // details.
        const auto result = std::make_shared<SteamUGCRequestUGCDetailsResult_t>(
            *static_cast<const SteamUGCRequestUGCDetailsResult_t*>(data));
        Steam_FinishRequest(id, [result, ioFailure](int32_t requestId) {
            const double code = ResultCode(result->details.result, ioFailure);
            const int32_t map = DS_CreateMapFromPairs({{"id", double(requestId), nullptr},
                                                       {"event_type", 0, "ugc_item_details"},
                                                       {"result", code, nullptr},
                                                       {"cached_data", result->cached ? 1.0 : 0.0, nullptr}});
            // The details are added only after success. They write "result" a second time, but
            // with the same value, because `code` is then the details' own result.
            if (code == kSteamResultOK) Steam_AddUGCDetailsToMap(result->details, map);
            return map;
        });
        return uint64_t(0);
    });
    return id;
}

int32_t Steam_UGCSendQuery(uint64_t queryHandle) {
    const int32_t id = Steam_OpenRequest();
    const uint64_t call = Steam_Method<uint64_t>(eISteamUGC_SendQueryUGCRequest, eSteamUGC, queryHandle);
    Steam_BindOnce(3401, sizeof(SteamUGCQueryCompleted_t), call, [id](const void* data, bool ioFailure) {
        const SteamUGCQueryCompleted_t result = *static_cast<const SteamUGCQueryCompleted_t*>(data);
        auto items = std::make_shared<std::vector<SteamUGCDetails_t>>(
            ioFailure ? std::vector<SteamUGCDetails_t>{} : QueryResults(result));
        // Must come after QueryResults, which still reads from the query, and before the request
        // is finished. It runs on failure as well, so each reply releases its query, and the game
        // must not send the same handle again.
        Steam_Method<bool>(eISteamUGC_ReleaseQueryUGCRequest, eSteamUGC, result.query);
        Steam_FinishRequest(id, [result, ioFailure, items](int32_t requestId) {
            return Steam_BuildQueryEvent(requestId, result, ioFailure, *items);
        });
        return uint64_t(0);
    });
    return id;
}
