// STAND-IN for instances, objects and the room's lists; see the header.
#include "runner/Instance_Lookup.h"

#include <map>
#include <memory>

namespace {
constexpr int32_t kFirstInstanceId = 100001;

struct InstanceState {
    InstanceList active;
    std::vector<CInstance*> objectChanges;
    std::vector<CInstance*> activationChanges;
    std::map<int32_t, CInstance*> byId;
    std::vector<std::unique_ptr<CObject>> objects;
    int32_t nextId = kFirstInstanceId;
};
InstanceState g_instances;

void AppendToActive(CInstance* instance) {
    InstanceList& list = g_instances.active;
    instance->m_pPrev = list.tail;
    if (list.tail) {
        list.tail->m_pNext = instance;
    } else {
        list.head = instance;
    }
    list.tail = instance;
    ++list.count;
}
}  // namespace

CInstance::CInstance(int32_t id, int32_t objectIndex)
    : QxObjectBase(0, VALUE_UNSET), id(id), object_index(objectIndex) {
    m_gcIndex = GCObjectTable::Add(this);
    m_objectKind = OBJECT_KIND_INSTANCE;
}

const InstanceList& Room_ActiveInstances() { return g_instances.active; }
std::vector<CInstance*>& ObjectChangeList() { return g_instances.objectChanges; }
std::vector<CInstance*>& ActivationChangeList() { return g_instances.activationChanges; }

CInstance* Instance_FindById(int32_t id) {
    auto found = g_instances.byId.find(id);
    return found == g_instances.byId.end() ? nullptr : found->second;
}

CObject* Object_FindByIndex(int32_t index) {
    if (index < 0 || size_t(index) >= g_instances.objects.size()) return nullptr;
    return g_instances.objects[size_t(index)].get();
}

const char* Object_GetName(int32_t index) {
    const CObject* object = Object_FindByIndex(index);
    return object ? object->name.c_str() : "<undefined>";
}

int32_t Object_StandInAdd(const char* name, int32_t parentIndex) {
    auto object = std::make_unique<CObject>();
    object->index = int32_t(g_instances.objects.size());
    object->name = name;
    object->parentIndex = parentIndex < object->index ? parentIndex : -1;
    g_instances.objects.push_back(std::move(object));
    return g_instances.objects.back()->index;
}

CInstance* Room_StandInAddInstance(int32_t objectIndex) {
    auto* instance = new CInstance(g_instances.nextId++, objectIndex);
    AppendToActive(instance);
    g_instances.byId[instance->id] = instance;
    for (CObject* object = Object_FindByIndex(objectIndex); object; object = Object_FindByIndex(object->parentIndex)) {
        object->descendants.push_back(instance);
    }
    return instance;
}

void Instance_StandInReset() {
    for (auto& [id, instance] : g_instances.byId) QxObjectBase_Release(instance);
    g_instances = InstanceState{};
}
