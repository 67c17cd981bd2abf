// Pending maps of native libraries, under one lock, until they are posted.
#include "platform/External_Callbacks.h"

#include <cstdarg>
#include <map>
#include <mutex>

namespace {

// Keeps key and value pairs under integer map ids until a post hands them on. A map starts with
// the pairs given to its creation, grows through the insert calls and leaves the table when
// posted, so an id is good for one post. The one lock guards the table, the id counter and the
// poster.
struct CallbackState {
    std::mutex lock;
    std::map<int32_t, std::vector<ExternalPair>> pending;
    // Reset leaves this counter alone, so an id from before a reset never names a newer map by
    // accident.
    int32_t nextMap = 0;
    ExternalResultPoster poster = nullptr;
};
CallbackState g_callbacks;

// The pairs of a pending map; null for an unknown one. The caller holds the lock.
std::vector<ExternalPair>* PendingMap(int32_t map) {
    const auto found = g_callbacks.pending.find(map);
    return found == g_callbacks.pending.end() ? nullptr : &found->second;
}

bool Insert(int32_t map, const char* key, double real, const char* text) {
    if (!key) return false;
    std::lock_guard<std::mutex> hold(g_callbacks.lock);
    std::vector<ExternalPair>* pairs = PendingMap(map);
    if (!pairs) return false;
    // The key and text are copied into strings, so the caller's buffers need not outlive the call.
    // An absent text marks the pair as a real.
    pairs->push_back({key, real, text ? std::optional<std::string>(text) : std::nullopt});
    return true;
}

}  // namespace

void ExternalCallbacks_SetPoster(ExternalResultPoster poster) {
    std::lock_guard<std::mutex> hold(g_callbacks.lock);
    g_callbacks.poster = poster;
}

extern "C" {

void ExternalCallbacks_PostEvent(int32_t map, int32_t subtype) {
    std::vector<ExternalPair> pairs;
    ExternalResultPoster poster;
    {
        std::lock_guard<std::mutex> hold(g_callbacks.lock);
        const auto found = g_callbacks.pending.find(map);
        if (found == g_callbacks.pending.end()) return;
        // The pairs leave the table under the lock, but the poster runs after its release: the
        // mutex is not recursive, and a poster calling back in here would deadlock.
        pairs = std::move(found->second);
        g_callbacks.pending.erase(found);
        poster = g_callbacks.poster;
    }
    if (poster) poster(subtype, std::move(pairs));
}

int32_t ExternalCallbacks_CreateMap(int32_t pairCount, ...) {
    std::vector<ExternalPair> pairs;
    va_list list;
    va_start(list, pairCount);
    for (int32_t i = 0; i < pairCount; ++i) {
        // All three values are read even when the key is null, or the next pair would start at the
        // wrong argument.
        const char* key = va_arg(list, const char*);
        const double real = va_arg(list, double);
        const char* text = va_arg(list, const char*);
        if (key) pairs.push_back({key, real, text ? std::optional<std::string>(text) : std::nullopt});
    }
    va_end(list);
    std::lock_guard<std::mutex> hold(g_callbacks.lock);
    const int32_t map = g_callbacks.nextMap++;
    g_callbacks.pending[map] = std::move(pairs);
    return map;
}

bool ExternalCallbacks_MapInsertReal(int32_t map, const char* key, double value) {
    return Insert(map, key, value, nullptr);
}

bool ExternalCallbacks_MapInsertString(int32_t map, const char* key, const char* text) {
    // A null text becomes an empty one, because Insert would store null as the real 0.
    return Insert(map, key, 0, text ? text : "");
}

}  // extern "C"

void ExternalCallbacks_Reset() {
    std::lock_guard<std::mutex> hold(g_callbacks.lock);
    g_callbacks.pending.clear();
}
