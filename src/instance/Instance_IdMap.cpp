#include "instance/Instance_IdMap.h"

#include <algorithm>
#include <vector>

#include "core/HashMap.h"
#include "instance/Instance_Core.h"

namespace {
// The map holds the oldest instance of each id; the later ones of an id wait in entry order,
// which only rooms that reuse ids make (a damaged image's rooms, or copies of a kept room).
CHashMap<int32_t, CInstance*> g_map;
std::vector<CInstance*> g_later;
}  // namespace

void InstanceIdMap_Insert(CInstance* instance) {
    if (g_map.FindValue(instance->id)) g_later.push_back(instance);
    else g_map.Insert(instance->id, instance);
}

void InstanceIdMap_Remove(CInstance* instance) {
    CInstance** entry = g_map.FindValue(instance->id);
    if (!entry || *entry != instance) {
        std::erase(g_later, instance);
        return;
    }
    g_map.Remove(instance->id);
    // The next oldest of the id, if any, takes the entry.
    auto next = std::find_if(g_later.begin(), g_later.end(), [&](CInstance* i) { return i->id == instance->id; });
    if (next == g_later.end()) return;
    g_map.Insert(instance->id, *next);
    g_later.erase(next);
}

CInstance* Instance_FindById(int32_t id) {
    if (id < 0) return nullptr;
    CInstance** entry = g_map.FindValue(id);
    return entry ? *entry : nullptr;
}

void Instance_FreeAll() {
    std::vector<CInstance*> instances = std::move(g_later);
    g_later.clear();
    int32_t position = 0;
    int32_t id = 0;
    while (CInstance** entry = g_map.NextUsed(position, &id)) instances.push_back(*entry);
    g_map.Init(CHashMap<int32_t, CInstance*>::kDefaultCapacity);
    for (CInstance* instance : instances) delete instance;
    InstancePool_Release();  // kept while instances outside the map live (those carried to the next room)
}
