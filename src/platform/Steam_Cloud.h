// The remote-storage module of the Steam layer: cloud files, sharing one, and publishing a cloud
// file (with an optional preview) to the workshop. Shares and publishes report on the console
// alone. Only one publish runs at a time: idle, then sharing its one or two files, then
// publishing, then idle again; a failed share ends it once the last share result is in.
//
// State: the publish's flags, outstanding shares and texts, and its call-result object, from
// Steam_RemoteStorage_Init to Steam_RemoteStorage_Shutdown. Main thread only.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

// Where a local file named by a script is found: the save area's copy first, else the bundle's.
struct SteamLocalFile {
    std::string path;
    bool inSaveArea;
};
std::optional<SteamLocalFile> Steam_FindLocalFile(const char* name);

// Forgets the cloud file, writes `count` bytes and marks it for every platform. False when the
// write failed.
bool Steam_FileWrite(const char* name, const void* bytes, int32_t count);
// The local file's bytes, whole, to the cloud name; false with a console line when it is not
// found or cannot be read.
bool Steam_FileWriteFile(const char* cloudName, const char* localName);
// The cloud file's bytes; nothing when it is missing, empty or reads short.
std::optional<std::string> Steam_FileRead(const char* name);
// Total and available cloud bytes; 0 for both when the library cannot tell.
struct SteamQuota {
    uint64_t total = 0;
    uint64_t available = 0;
};
SteamQuota Steam_GetQuota();

// Sends the cloud file to be shared; its result is a console line. False when not logged on or
// the file is not in the cloud.
bool Steam_FileShare(const char* name);
// Starts a publish; false with a console line when one runs, a file is missing or the user is
// not logged on. An empty preview shares nothing for it.
bool Steam_PublishWorkshopFile(const char* file, const char* preview, const char* title, const char* description);
