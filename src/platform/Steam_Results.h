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
