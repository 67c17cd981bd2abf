/*
 * Wraps the library's remote storage: whole-file reads and writes, quota, sharing and workshop
 * publishing. Reads and writes finish within the call, while shares and publishes end later in a
 * call-result handler. A publish runs as a chain: Steam_PublishWorkshopFile checks and starts the
 * shares, OnPublishShared counts them in, Publish makes the workshop call and OnPublished ends it.
 * The chain's progress lives in g_cloud, which Steam_RemoteStorage_Init must have set up first,
 * because Publish binds through its publishResult.
 */
#include "platform/Steam_Cloud.h"

#include <memory>
#include <vector>

#include "core/Console.h"
#include "core/MemoryManager.h"
#include "data/LoadSave_Files.h"
#include "data/LoadSave_Paths.h"
#include "platform/Steam_Callbacks.h"
#include "platform/Steam_Interface.h"
#include "platform/Steam_Modules.h"
#include "platform/Steam_Results.h"

namespace {

// SetSyncPlatforms: every platform.
constexpr uint32_t kAllPlatforms = 0xFFFFFFFF;
// The longest local path handed to the library, terminator included.
constexpr size_t kLocalPathSize = 1024;

// The state of the one publish allowed at a time. The texts are copies because the workshop call
// is made from a later delivery, when the caller's pointers may no longer be valid. publishFailed
// remembers a failed share until the last one is in.
struct CloudState {
    bool publishing = false;
    bool publishFailed = false;
    int32_t outstandingShares = 0;
    std::string file, preview, title, description;
    std::unique_ptr<Steam_CallResult> publishResult;  // RemoteStorageCallbacks
};
CloudState g_cloud;

bool LoggedOn() { return Steam_Method<bool>(eISteamUser_BLoggedOn, eSteamUser); }

bool CloudFileExists(const char* name) {
    return Steam_Method<bool>(eISteamRemoteStorage_FileExists, eSteamRemoteStorage, name);
}

uint64_t ShareCall(const char* name) {
    return Steam_Method<uint64_t>(eISteamRemoteStorage_FileShare, eSteamRemoteStorage, name);
}

// Clears publishing on success and on failure alike, as otherwise every later publish would be
// turned away as already in progress.
void OnPublished(const void* data, bool ioFailure) {
    const auto& result = *static_cast<const RemoteStoragePublishFileResult_t*>(data);
    if (result.result == kSteamResultOK && !ioFailure) {
        dbg_printf("workshop publish success\n");
    } else {
        dbg_printf("Error publishing to workshop - error code %d\n", result.result);
    }
    g_cloud.publishing = false;
}

// Reached only from OnPublishShared, once no share is outstanding and none has failed. It takes
// everything from g_cloud, so those texts must not change while publishing is set.
void Publish() {
    const uint32_t appId = Steam_Method<uint32_t>(eISteamUtils_GetAppID, eSteamUtils);
    const uint64_t call = Steam_Method<uint64_t>(
        eISteamRemoteStorage_PublishWorkshopFile, eSteamRemoteStorage, g_cloud.file.c_str(), g_cloud.preview.c_str(),
        appId, g_cloud.title.c_str(), g_cloud.description.c_str(), int32_t(0), static_cast<const void*>(nullptr),
        int32_t(0));
    g_cloud.publishResult->Bind(call);
}

// One share of the current publish came back.
uint64_t OnPublishShared(const void* data, bool ioFailure) {
    const auto& result = *static_cast<const RemoteStorageFileShareResult_t*>(data);
    if (ioFailure) {
        dbg_printf("File share failed: IO Failure\n");
        g_cloud.publishFailed = true;
    } else if (result.result != kSteamResultOK) {
        dbg_printf("File share failed with error: %d\n", result.result);
        g_cloud.publishFailed = true;
    } else {
        dbg_printf("File share success\n");
    }
    // Only the last delivery decides. With a file and a preview the count goes from 2 to 1 and
    // returns here, then from 1 to 0 and goes on. A failed first share therefore still waits for
    // the second, which keeps a late result from being counted against a newer publish. Returning
    // 0 tells Steam_BindOnce that the object is finished with.
    if (--g_cloud.outstandingShares > 0) return 0;
    if (g_cloud.publishFailed) {
        g_cloud.publishing = false;
    } else {
        Publish();
    }
    return 0;
}

// A share the library refused (no call) fails the publish at once, so it never waits for it.
void SharePublished(const std::string& name) {
    const uint64_t call = ShareCall(name.c_str());
    if (call == 0) {
        // The share is not counted, since no delivery will come for it. If the other share is
        // under way, its delivery sees this flag and ends the publish without calling Publish.
        g_cloud.publishFailed = true;
        return;
    }
    Steam_BindOnce(1307, sizeof(RemoteStorageFileShareResult_t), call, OnPublishShared);
    // Counts only calls that were bound, so the count always equals the deliveries OnPublishShared
    // still has to see.
    ++g_cloud.outstandingShares;
}

}  // namespace

void Steam_RemoteStorage_Init() {
    // Assigning a fresh state also destroys an earlier publishResult, which unbinds it if it was
    // waiting. The new object is bound to nothing until Publish runs.
    g_cloud = CloudState{};
    g_cloud.publishResult = std::make_unique<Steam_CallResult>(1309, sizeof(RemoteStoragePublishFileResult_t), OnPublished);
}

// Destroying publishResult unbinds a publish still in flight, so this belongs before the library
// is freed, while the unregister call can still reach it.
void Steam_RemoteStorage_Shutdown() { g_cloud = CloudState{}; }

std::optional<SteamLocalFile> Steam_FindLocalFile(const char* name) {
    std::string path;
    bool inSaveArea = LoadSave_SaveFileExists(name);
    if (inSaveArea) {
        path = LoadSave_MakeSavePath(name);
    } else if (LoadSave_BundleFileExists(name)) {
        path = LoadSave_MakeBundlePath(name);
    }
    // An empty path means the name was in neither place. The limit counts the terminator, so a
    // path of 1023 characters passes and one of 1024 is treated as not found.
    if (path.empty() || path.size() >= kLocalPathSize) return std::nullopt;
    return SteamLocalFile{path, inSaveArea};
}

bool Steam_FileWrite(const char* name, const void* bytes, int32_t count) {
    // The results of the forget and of the platform setting are ignored: the write alone decides
    // what the caller is told.
    Steam_Method<bool>(eISteamRemoteStorage_FileForget, eSteamRemoteStorage, name);
    if (!Steam_Method<bool>(eISteamRemoteStorage_FileWrite, eSteamRemoteStorage, name, bytes, count)) return false;
    Steam_Method<bool>(eISteamRemoteStorage_SetSyncPlatforms, eSteamRemoteStorage, name, kAllPlatforms);
    return true;
}

bool Steam_FileWriteFile(const char* cloudName, const char* localName) {
    const std::optional<SteamLocalFile> local = Steam_FindLocalFile(localName);
    if (!local) {
        dbg_printf("Failed to find local file %s\n", localName);
        return false;
    }
    // Read below the folder without following links, as every file a script names is.
    int32_t size = 0;
    // The readers take the script's name, not the resolved path, so inSaveArea has to pick the
    // reader for the place where the file was found.
    uint8_t* bytes = local->inSaveArea ? LoadSave_ReadSaveFile(localName, &size) : LoadSave_ReadBundleFile(localName, &size);
    if (!bytes) {
        dbg_printf("ERROR!!! :: Failed to open file: %s\n", local->path.c_str());
        return false;
    }
    const bool written = Steam_FileWrite(cloudName, bytes, size);
    // The buffer belongs to this function once read, and is freed whether or not the write
    // succeeded.
    MemoryManager_Free(bytes);
    return written;
}

std::optional<std::string> Steam_FileRead(const char* name) {
    if (!CloudFileExists(name)) {
        dbg_printf("File read failed: file does not exist\n");
        return std::nullopt;
    }
    const int32_t size = Steam_Method<int32_t>(eISteamRemoteStorage_GetFileSize, eSteamRemoteStorage, name);
    // An empty file gives nothing, just as a missing one does, but without a console line.
    if (size <= 0) return std::nullopt;
    std::string bytes(size_t(size), '\0');
    const int32_t read =
        Steam_Method<int32_t>(eISteamRemoteStorage_FileRead, eSteamRemoteStorage, name, static_cast<void*>(bytes.data()), size);
    // A partial read is thrown away whole: 60 bytes out of 100 give nothing, not a cut-off string.
    if (read < size) return std::nullopt;
    return bytes;
}

SteamQuota Steam_GetQuota() {
    SteamQuota quota;
    if (!Steam_Method<bool>(eISteamRemoteStorage_GetQuota, eSteamRemoteStorage, &quota.total, &quota.available)) {
        // Returns a new zeroed value and not quota, whose fields the failed call may have written.
        return SteamQuota{};
    }
    return quota;
}

bool Steam_FileShare(const char* name) {
    if (!LoggedOn()) {
        dbg_printf("File share failed: must be logged on\n");
        return false;
    }
    if (!CloudFileExists(name)) {
        dbg_printf("File share failed: \"%s\" does not exist, must write first\n", name);
        return false;
    }
    dbg_printf("Uploading %s to cloud...\n", name);
    // This handler leaves g_cloud alone, so a share made here can overlap a publish without
    // disturbing its count. It returns 0 because a failed share is not retried.
    Steam_BindOnce(1307, sizeof(RemoteStorageFileShareResult_t), ShareCall(name), [](const void* data, bool ioFailure) {
        const auto& result = *static_cast<const RemoteStorageFileShareResult_t*>(data);
        if (ioFailure) {
            dbg_printf("File share failed : IO Failure\n");
        } else if (result.result != kSteamResultOK) {
            dbg_printf("File share failed with error: %d\n", result.result);
        } else {
            dbg_printf("File share success\n");
        }
        return uint64_t(0);
    });
    return true;
}

bool Steam_PublishWorkshopFile(const char* file, const char* preview, const char* title, const char* description) {
    if (g_cloud.publishing) {
        dbg_printf("Workshop publish already in progress...\n");
        return false;
    }
    // An empty preview means none, and is neither checked nor shared. The pointer itself must not
    // be null, since its first character is read here.
    const bool withPreview = preview[0] != '\0';
    for (const char* name : {file, preview}) {
        // Compares pointers, not text: the file is checked on every publish, the preview only when
        // one was given.
        if ((name == file || withPreview) && !CloudFileExists(name)) {
            dbg_printf("Write file \"%s\" to remote storage first\n", name);
            return false;
        }
    }
    if (!LoggedOn()) {
        dbg_printf("Workshop publish error - user must be logged on\n");
        return false;
    }
    dbg_printf("workshop publish - uploading to cloud...\n");
    // The flags and the count are set before the first SharePublished, which changes them. Setting
    // them later would wipe out a refused share's failure.
    g_cloud.publishing = true;
    g_cloud.publishFailed = false;
    g_cloud.outstandingShares = 0;
    g_cloud.file = file;
    g_cloud.preview = preview;
    g_cloud.title = title;
    g_cloud.description = description;
    SharePublished(g_cloud.file);
    if (withPreview) SharePublished(g_cloud.preview);
    // No share was accepted, so no delivery will come to end the publish and it has to go idle
    // here. If just one was accepted, the count is 1 and OnPublishShared ends it.
    if (g_cloud.outstandingShares == 0) g_cloud.publishing = false;
    return true;
}
