// The cache list, its file and the dispatcher.
#include "platform/Achievement_Cache.h"

#include <cstring>
#include <iterator>
#include <list>
#include <mutex>

#include "core/MemoryManager.h"
#include "core/Thread_Lock.h"
#include "data/LoadSave_Files.h"
#include "platform/Platform_Achievements.h"

namespace {

constexpr size_t kMaxRecords = 2048;
// Counted in Process calls: 600 calls bring the count to zero, the 600th also sets the state to
// idle, and the 601st hands the head over.
constexpr int32_t kBackoffFrames = 600;

struct CacheState {
    std::list<AchievementCacheRecord> records;
    AchievementCacheState state = ACHCACHE_IDLE;
    bool inFlight = false;  // the head was handed to the service
    // Has a meaning only while inFlight is true. std::list keeps it valid while Add appends at the
    // tail and while a refused record is spliced there.
    std::list<AchievementCacheRecord>::iterator flight;
    int32_t backoff = 0;
    bool available = false;
};
CacheState g_cache;

// Released only at exit, so that a service's thread may still take it.
CMutex& Lock() {
    static CMutex* lock = new CMutex("achievementcache");
    return *lock;
}

// Holds nest: Process keeps one while Remove calls AchievementCache_Save, which takes another, so
// the mutex must let its owner lock it again.
class Held {
public:
    Held() { Lock().Lock(); }
    ~Held() { Lock().Unlock(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
};

// Without a player id the name is empty, which Load and Save take as no file to read or write.
std::string FileName() {
    const char* player = Platform_GetPlayerId();
    return player ? std::string(player) + "achievementcache.dat" : std::string();
}

// Low byte first on every host: 0x01020304 is written as 04 03 02 01.
void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(value >> shift));
}

uint32_t GetU32(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

void Remove(std::list<AchievementCacheRecord>::iterator record) {
    g_cache.records.erase(record);
    AchievementCache_Save();
}

void StartBackoff() {
    g_cache.backoff = kBackoffFrames;
    g_cache.state = ACHCACHE_BACKOFF;
}

// The head goes to the service; a kind it cannot carry is dropped at once.
void SendHead() {
    if (g_cache.records.empty()) return;
    const AchievementCacheRecord& head = g_cache.records.front();
    if (head.kind == 1) {
        // Flight and state are set before the call, because Report ignores whatever arrives while
        // the state is not ACHCACHE_SENDING, even a report made inside the call itself.
        g_cache.flight = g_cache.records.begin();
        g_cache.inFlight = true;
        g_cache.state = ACHCACHE_SENDING;
        Platform_AchievementResendScore(head.kind, head.name.c_str(), int32_t(head.value));
    } else if (head.kind == 2 || head.kind == 3) {
        g_cache.flight = g_cache.records.begin();
        g_cache.inFlight = true;
        g_cache.state = ACHCACHE_SENDING;
        float progress;
        // The value holds the real's bit pattern, so it is copied and not converted: 0x3F800000
        // becomes 1.0.
        std::memcpy(&progress, &head.value, sizeof progress);
        Platform_AchievementResendProgress(head.kind, head.name.c_str(), progress);
    } else {
        // The reference head is dead once this returns. The next record then waits out a full
        // backoff.
        Remove(g_cache.records.begin());
        StartBackoff();
    }
}

}  // namespace

std::vector<uint8_t> AchievementCache_Encode(const std::vector<AchievementCacheRecord>& records) {
    std::vector<uint8_t> out;
    for (const AchievementCacheRecord& record : records) {
        PutU32(out, uint32_t(record.kind));
        out.insert(out.end(), record.name.begin(), record.name.end());
        out.push_back(0);
        PutU32(out, record.value);
    }
    return out;
}

std::vector<AchievementCacheRecord> AchievementCache_Decode(const uint8_t* data, size_t size) {
    std::vector<AchievementCacheRecord> records;
    size_t at = 0;
    // The offset never passes size, since it moves on only past a whole record, so the unsigned
    // subtraction cannot wrap. Kind 1 with the name abc takes 4 + 4 + 4 = 12 bytes, and the next
    // record starts at 12.
    while (size - at >= 4) {
        const uint8_t* name = data + at + 4;
        const void* end = std::memchr(name, 0, size - at - 4);
        if (!end) break;
        const size_t length = size_t(static_cast<const uint8_t*>(end) - name);
        const size_t value = at + 4 + length + 1;
        if (size - value < 4) break;  // the value is cut: the record is not whole
        records.push_back({int32_t(GetU32(data + at)), std::string(reinterpret_cast<const char*>(name), length),
                           GetU32(data + value)});
        at = value + 4;
    }
    return records;
}

void AchievementCache_Add(int32_t kind, const char* name, uint32_t value) {
    {
        Held hold;
        // The test comes before the append, so a list of exactly 2048 records still takes one
        // more.
        if (g_cache.records.size() > kMaxRecords) return;
        g_cache.records.push_back({kind, name ? name : "", value});
    }
    AchievementCache_Save();
}

void AchievementCache_Load() {
    const std::string file = FileName();
    if (!g_cache.records.empty() || file.empty()) return;
    int32_t size = 0;
    uint8_t* data = LoadSave_ReadSaveFile(file.c_str(), &size);
    if (!data) return;
    // A negative size becomes 0 before the cast, which would otherwise turn it into a huge length.
    const std::vector<AchievementCacheRecord> records = AchievementCache_Decode(data, size_t(std::max(size, 0)));
    MemoryManager_Free(data);
    // Each Add rewrites the file being loaded, so the whole of it has to be decoded beforehand.
    for (const AchievementCacheRecord& record : records)
        AchievementCache_Add(record.kind, record.name.c_str(), record.value);
}

void AchievementCache_Save() {
    const std::string file = FileName();
    if (file.empty()) return;
    std::vector<uint8_t> bytes;
    {
        // Only the encoding needs the lock. Called from Add, the write below runs without it;
        // Remove and Process call with the lock already held, so there it lasts through the write.
        Held hold;
        if (g_cache.records.empty()) return;
        bytes = AchievementCache_Encode({g_cache.records.begin(), g_cache.records.end()});
    }
    // A failed write is not reported; the list stays as it is.
    LoadSave_WriteFile(file.c_str(), bytes.data(), int32_t(bytes.size()));
}

// Takes one step of the state machine per call: idle sends the head, sending waits for Report,
// sent removes the record, failed moves it to the tail and starts the backoff. While the service
// is unavailable or the list is empty, the backoff does not count down either.
void AchievementCache_Process() {
    if (!g_cache.available || g_cache.records.empty()) return;
    Held hold;
    switch (g_cache.state) {
        case ACHCACHE_IDLE:
            SendHead();
            break;
        case ACHCACHE_SENDING:
            break;
        case ACHCACHE_SENT:
            g_cache.state = ACHCACHE_IDLE;
            if (g_cache.inFlight) Remove(g_cache.flight);
            g_cache.inFlight = false;
            break;
        case ACHCACHE_FAILED:
            StartBackoff();
            // Refused: it waits at the tail for its next turn.
            if (g_cache.inFlight) g_cache.records.splice(g_cache.records.end(), g_cache.records, g_cache.flight);
            g_cache.inFlight = false;
            AchievementCache_Save();
            break;
        case ACHCACHE_BACKOFF:
            if (g_cache.backoff > 0) --g_cache.backoff;
            if (g_cache.backoff == 0) g_cache.state = ACHCACHE_IDLE;
            break;
    }
}

void AchievementCache_Reset() {
    Held hold;
    const bool available = g_cache.available;
    g_cache = CacheState{};
    g_cache.available = available;
}

void AchievementCache_Report(AchievementCacheState state) {
    Held hold;
    // A report that finds the dispatcher in another state, such as idle after a Reset, is ignored.
    if (g_cache.state == ACHCACHE_SENDING) g_cache.state = state;
}

CMutex& AchievementCache_Lock() { return Lock(); }

std::vector<AchievementCacheRecord> AchievementCache_Records() {
    Held hold;
    return {g_cache.records.begin(), g_cache.records.end()};
}

AchievementCacheState AchievementCache_State() { return g_cache.state; }
int32_t AchievementCache_Backoff() { return g_cache.backoff; }

void Achievements_SetAvailable(bool available) { g_cache.available = available; }
bool Achievements_Available() { return g_cache.available; }
