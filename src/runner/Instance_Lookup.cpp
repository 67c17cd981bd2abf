// STAND-IN for instances, objects and the room's lists; see the header.
#include "runner/Instance_Lookup.h"

#include <map>
#include <memory>

#include "core/Variable_Names.h"

namespace {
constexpr int32_t kFirstInstanceId = 100001;

struct InstanceState {
    std::vector<std::unique_ptr<CObject>> objects;  // by index
    std::vector<CInstance*> owned;                  // every instance built, deleted by the reset
    std::map<int32_t, CInstance*> byId;
    InstanceList active;
    std::vector<CInstance*> objectChanges;
    std::vector<CInstance*> activationChanges;
    int32_t lastId = kFirstInstanceId - 1;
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

CInstance::CInstance(int32_t instanceId, int32_t objectIndex)
    : QxObjectBase(Code_Variable_InstanceNameCount(), VALUE_UNSET), id(instanceId), object_index(objectIndex) {
    m_gcIndex = GCObjectTable::Add(this);
    m_objectKind = OBJECT_KIND_INSTANCE;
}

bool CObject::HasAncestor(int32_t index) const {
    // The walk is bounded by the object count, so a cycle in the parents cannot hang it.
    const CObject* object = this;
    for (size_t steps = 0; steps <= g_instances.objects.size(); ++steps) {
        object = Object_FindByIndex(object->m_parentIndex);
        if (!object) return false;
        if (object->m_index == index) return true;
    }
    return false;
}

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
    return object ? object->m_name.c_str() : "<undefined>";
}

const InstanceList& Room_ActiveInstances() { return g_instances.active; }
std::vector<CInstance*>& ObjectChangeList() { return g_instances.objectChanges; }
std::vector<CInstance*>& ActivationChangeList() { return g_instances.activationChanges; }

int32_t Object_StandInAdd(const char* name, int32_t parentIndex) {
    auto object = std::make_unique<CObject>();
    object->m_index = int32_t(g_instances.objects.size());
    object->m_name = name;
    object->m_parentIndex = parentIndex >= 0 && parentIndex < object->m_index ? parentIndex : -1;
    g_instances.objects.push_back(std::move(object));
    return g_instances.objects.back()->m_index;
}

CInstance* Instance_StandInAdd(int32_t objectIndex, int32_t id) {
    if (id == INSTANCE_ID_NEXT) id = g_instances.lastId + 1;
    if (id > g_instances.lastId) g_instances.lastId = id;
    auto* instance = new CInstance(id, objectIndex);
    g_instances.owned.push_back(instance);
    g_instances.byId[id] = instance;
    return instance;
}

CInstance* Room_StandInAddInstance(int32_t objectIndex, int32_t id) {
    CInstance* instance = Instance_StandInAdd(objectIndex, id);
    AppendToActive(instance);
    // Parents always have lower indices than their children, so this walk ends.
    for (CObject* object = Object_FindByIndex(objectIndex); object; object = Object_FindByIndex(object->m_parentIndex)) {
        object->m_descendants.push_back(instance);
    }
    return instance;
}

void Instance_StandInReset() {
    for (CInstance* instance : g_instances.owned) delete instance;
    g_instances = InstanceState{};
}
