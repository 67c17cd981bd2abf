// The workshop (UGC) module of the Steam layer: subscribed and installed items, whose folders join
// the file layer's read whitelist so that the game may read them, subscriptions and downloads of
// UGC files into the save area. Results reach the game as events of kind 69.
//
// State: the module's callbacks, from Steam_UGC_Init to Steam_UGC_Shutdown. Main thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/Steam_Results.h"

// The folder of an installed item joins the read whitelist (the folder of its file for a legacy
// item), once.
void Steam_WhitelistInstalledItem(uint64_t publishedFileId);
void Steam_WhitelistItemFolder(const char* path, uint32_t itemState);

// The request id of the "ugc_download" event; -1, and no download, for a destination name that
// the save area refuses (a ".." part, or a place outside it).
int32_t Steam_UGCDownload(uint64_t ugcHandle, const char* destination);
// Request ids of the "ugc_subscribe_item" and "ugc_unsubscribe_item" events.
int32_t Steam_UGCSubscribe(uint64_t publishedFileId, bool subscribe);

uint32_t Steam_UGCNumSubscribedItems();
// Clears the list and appends every subscribed id as an int64; their count. A negative list
// index touches nothing and gives 0.
int32_t Steam_UGCGetSubscribedItems(int32_t list);
// True when the item is installed; the map (index 0 or more) is cleared and, then, filled with
// "size_on_disk", "legacy_item" and "folder". The folder joins the whitelist.
bool Steam_UGCGetItemInstallInfo(uint64_t publishedFileId, int32_t map);
// True when the download state is known; the map is cleared and, then, filled with it.
bool Steam_UGCGetItemUpdateInfo(uint64_t publishedFileId, int32_t map);

// Request ids of the "ugc_create_item" and "ugc_update_item" events.
int32_t Steam_UGCCreateItem(uint32_t consumerAppId, int32_t fileType);
int32_t Steam_UGCSubmitItemUpdate(uint64_t updateHandle, const char* changeNote);
// The tags' count must be above 0: no tags, no call and false.
bool Steam_UGCSetItemTags(uint64_t updateHandle, const std::vector<const char*>& tags);
// The folder (or file) is found in the save area, else the bundle; false with a console line
// when it is not there, without calling the library.
bool Steam_UGCSetItemContent(uint64_t updateHandle, const char* folder);
bool Steam_UGCSetItemPreview(uint64_t updateHandle, const char* file);
// The update's progress status; the map (index 0 or more) is cleared and filled with it.
int32_t Steam_UGCGetItemUpdateProgress(uint64_t updateHandle, int32_t map);

// An item's details into the map, each text read within its field.
void Steam_AddUGCDetailsToMap(const SteamUGCDetails_t& details, int32_t map);
// The "ugc_query" event's map of a finished query with the results read from it.
int32_t Steam_BuildQueryEvent(int32_t id, const SteamUGCQueryCompleted_t& result, bool ioFailure,
                              const std::vector<SteamUGCDetails_t>& items);
// Request ids of the "ugc_item_details" and "ugc_query" events. A query handle serves one send.
int32_t Steam_UGCRequestItemDetails(uint64_t publishedFileId, uint32_t maxAgeSeconds);
int32_t Steam_UGCSendQuery(uint64_t queryHandle);
