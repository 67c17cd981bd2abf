// The achievement cache: reports waiting for an online achievement service, kept in the save area
// until the service accepts them, and the flag that says whether such a service is available.
//
// The file ("<player id>achievementcache.dat") has no header: records one after another, each a
// 32-bit little-endian kind, the name's UTF-8 text with its zero byte, and a 32-bit little-endian
// value (an integer for kind 1, a single-precision real for kinds 2 and 3). A file cut short loads
// its whole records only; writes go to a temporary file that is renamed over the old one, so a
// crash mid-write keeps the old file.
//
// This platform has no service: the flag stays false and the dispatcher idles, so a cache of an
// earlier run is loaded at start-up and written back unchanged at shut-down. The list and the
// dispatcher's state are kept under the cache lock, which a service reporting from another thread
// takes to mark the record in flight sent or refused.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CMutex;

enum AchievementCacheState : int32_t {
    ACHCACHE_IDLE = 0,
    ACHCACHE_SENDING = 1,
    ACHCACHE_SENT = 2,
    ACHCACHE_FAILED = 3,
    ACHCACHE_BACKOFF = 4,
};

// Kind 1 carries an integer value, kinds 2 and 3 the bits of a single-precision real; the
// dispatcher drops every other kind.
struct AchievementCacheRecord {
    int32_t kind = 0;
    std::string name;
    uint32_t value = 0;
};

// Queues a report and writes the file; dropped once the list holds more than 2048 records.
void AchievementCache_Add(int32_t kind, const char* name, uint32_t value);
// Reads the file of the save area into an empty list (nothing when the list has records).
void AchievementCache_Load();
// Writes the list to the file; an empty list writes nothing.
void AchievementCache_Save();
// The dispatcher, once a frame.
void AchievementCache_Process();
// Empties the list and the dispatcher's state (the start of each registration pass).
void AchievementCache_Reset();

// A service's report on the record in flight: ACHCACHE_SENT or ACHCACHE_FAILED, under the lock.
void AchievementCache_Report(AchievementCacheState state);
CMutex& AchievementCache_Lock();

// What the list holds, in order, and the dispatcher's state: for the debugger and tests.
std::vector<AchievementCacheRecord> AchievementCache_Records();
AchievementCacheState AchievementCache_State();
int32_t AchievementCache_Backoff();

// The file's bytes for a list, and the whole records of a file's bytes.
std::vector<uint8_t> AchievementCache_Encode(const std::vector<AchievementCacheRecord>& records);
std::vector<AchievementCacheRecord> AchievementCache_Decode(const uint8_t* data, size_t size);

void Achievements_SetAvailable(bool available);
bool Achievements_Available();
