// The result structures the store's client library hands to the layer's callbacks and call
// results, by callback id. The test double fills the same structures.
#pragma once
#include <cstdint>

// The longest file name a share result carries, terminator included.
inline constexpr int32_t kSteamFileNameSize = 260;

// 331: the overlay was opened or closed.
struct GameOverlayActivated_t {
    uint8_t active;
};

// 2302: the user pressed the screenshot key while screenshots are hooked.
struct ScreenshotRequested_t {
    uint8_t unused;
};

// 1307: a cloud file's share finished.
struct RemoteStorageFileShareResult_t {
    int32_t result;
    uint64_t fileHandle;
    char fileName[kSteamFileNameSize];
};

// 1309: a workshop publish finished.
struct RemoteStoragePublishFileResult_t {
    int32_t result;
    uint64_t publishedFileId;
    uint8_t needsAgreement;
};

// The library's success code.
inline constexpr int32_t kSteamResultOK = 1;

// 1101, 1102: the user's statistics arrived, or a store finished; 1103: an achievement was stored.
struct UserStatsReceived_t {
    uint64_t gameId;
    int32_t result;
};
using UserStatsStored_t = UserStatsReceived_t;
struct UserAchievementStored_t {
    uint64_t gameId;
};

// 1104: a leaderboard look-up finished.
struct LeaderboardFindResult_t {
    uint64_t board;
    uint8_t found;
};

// 1106: a score upload finished.
struct LeaderboardScoreUploaded_t {
    uint8_t success;
    uint64_t board;
    int32_t score;
    uint8_t scoreChanged;
};

// 1105: a download of entries finished; the entries are read one by one through their handle.
struct LeaderboardScoresDownloaded_t {
    uint64_t board;
    uint64_t entries;
    int32_t entryCount;
};

// One downloaded entry, as GetDownloadedLeaderboardEntry fills it.
struct LeaderboardEntry_t {
    uint64_t user;
    int32_t globalRank;
    int32_t score;
    int32_t detailCount;
    uint64_t ugc;
};

// 1321, 1322: an item was subscribed or unsubscribed; 3405: an item was installed.
struct RemoteStoragePublishedFileSubscribed_t {
    uint64_t publishedFileId;
    uint32_t appId;
};
using RemoteStoragePublishedFileUnsubscribed_t = RemoteStoragePublishedFileSubscribed_t;
struct ItemInstalled_t {
    uint32_t appId;
    uint64_t publishedFileId;
};

// 1317: a UGC file's download finished.
struct RemoteStorageDownloadUGCResult_t {
    int32_t result;
    uint64_t fileHandle;
    uint32_t appId;
    int32_t size;
    char fileName[kSteamFileNameSize];
    uint64_t owner;
};

// 1313, 1315: a subscription or unsubscription finished.
struct RemoteStorageSubscribePublishedFileResult_t {
    int32_t result;
    uint64_t publishedFileId;
};
using RemoteStorageUnsubscribePublishedFileResult_t = RemoteStorageSubscribePublishedFileResult_t;

// GetItemState's bits.
inline constexpr uint32_t kSteamItemLegacy = 2;
inline constexpr uint32_t kSteamItemInstalled = 4;
inline constexpr uint32_t kSteamItemNeedsUpdate = 8;
inline constexpr uint32_t kSteamItemDownloading = 16;
inline constexpr uint32_t kSteamItemDownloadPending = 32;

// 3403: an item was created; 3404: an item's update was submitted.
struct CreateItemResult_t {
    int32_t result;
    uint64_t publishedFileId;
    uint8_t legalAgreementRequired;
};
struct SubmitItemUpdateResult_t {
    int32_t result;
    uint8_t legalAgreementRequired;
};

// The tags handed to SetItemTags.
struct SteamParamStringArray_t {
    const char** strings;
    int32_t count;
};

// An item's details, as a query's result or a details request gives them.
struct SteamUGCDetails_t {
    uint64_t publishedFileId;
    int32_t result;
    int32_t fileType;
    uint32_t creatorAppId;
    uint32_t consumerAppId;
    char title[129];
    char description[8000];
    uint64_t owner;
    uint32_t timeCreated;
    uint32_t timeUpdated;
    uint32_t timeAddedToUserList;
    int32_t visibility;
    uint8_t banned;
    uint8_t acceptedForUse;
    uint8_t tagsTruncated;
    char tags[1025];
    uint64_t file;
    uint64_t previewFile;
    char fileName[kSteamFileNameSize];
    int32_t fileSize;
    int32_t previewFileSize;
    char url[256];
    uint32_t votesUp;
    uint32_t votesDown;
    float score;
    uint32_t numChildren;
};

// 3402: an item's details arrived.
struct SteamUGCRequestUGCDetailsResult_t {
    SteamUGCDetails_t details;
    uint8_t cached;
};

// 3401: a query finished; its results are read one by one through its handle.
struct SteamUGCQueryCompleted_t {
    uint64_t query;
    int32_t result;
    uint32_t resultsReturned;
    uint32_t totalMatching;
    uint8_t cached;
};
