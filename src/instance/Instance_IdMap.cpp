#include "instance/Instance_IdMap.h"

#include <vector>

#include "core/HashMap.h"
#include "instance/Instance_Core.h"

namespace {
CHashMap<int32_t, CInstance*> g_map;
}  // namespace

void InstanceIdMap_Insert(CInstance* instance) { g_map.Insert(instance->id, instance); }

void InstanceIdMap_Remove(CInstance* instance) {
    CInstance** entry = g_map.FindValue(instance->id);
    if (entry && *entry == instance) g_map.Remove(instance->id);
}

CInstance* Instance_FindById(int32_t id) {
    if (id < 0) return nullptr;
    CInstance** entry = g_map.FindValue(id);
    return entry ? *entry : nullptr;
}

void Instance_FreeAll() {
    std::vector<CInstance*> instances;
    int32_t position = 0;
    int32_t id = 0;
    while (CInstance** entry = g_map.NextUsed(position, &id)) instances.push_back(*entry);
    g_map.Init(CHashMap<int32_t, CInstance*>::kDefaultCapacity);
    for (CInstance* instance : instances) delete instance;
}
