// STAND-IN for instances, objects and room lists; see the header.
#include "runner/Instance_Lookup.h"

#include <map>
#include <memory>

#include "core/Variable_Names.h"

namespace {
struct World {
    std::map<int32_t, std::unique_ptr<CObject>> objects;
    std::map<int32_t, CInstance*> instances;  // owned; deleted by the reset
    std::vector<CInstance*> roomActive;
    std::vector<CInstance*> objectChanges;
    std::vector<CInstance*> activationChanges;
};
World g_world;
}  // namespace

CInstance::CInstance(int32_t instanceId, int32_t objectIndex)
    : QxObjectBase(Code_Variable_InstanceNameCount(), VALUE_UNSET), id(instanceId), object_index(objectIndex) {
    m_pObject = Object_FindByIndex(objectIndex);
    m_gcIndex = GCObjectTable::Add(this);
    m_objectKind = OBJECT_KIND_INSTANCE;
}

bool CObject::HasAncestor(int32_t index) const {
    // The walk is bounded by the object count, so a cycle in the parents cannot hang it.
    const CObject* object = this;
    for (size_t steps = 0; steps <= g_world.objects.size(); ++steps) {
        object = Object_FindByIndex(object->m_parentIndex);
        if (!object) return false;
        if (object->m_index == index) return true;
    }
    return false;
}

CInstance* Instance_FindById(int32_t id) {
    if (id < 0) return nullptr;
    auto found = g_world.instances.find(id);
    return found == g_world.instances.end() ? nullptr : found->second;
}

CObject* Object_FindByIndex(int32_t index) {
    auto found = g_world.objects.find(index);
    return found == g_world.objects.end() ? nullptr : found->second.get();
}

const char* Object_GetName(int32_t index) {
    const CObject* object = Object_FindByIndex(index);
    return object ? object->m_name.c_str() : "<undefined>";
}

const std::vector<CInstance*>& InstanceLookup_RoomActive() { return g_world.roomActive; }
const std::vector<CInstance*>& InstanceLookup_ObjectChanges() { return g_world.objectChanges; }
const std::vector<CInstance*>& InstanceLookup_ActivationChanges() { return g_world.activationChanges; }

CObject* InstanceLookup_AddObject(int32_t index, const char* name, int32_t parentIndex) {
    auto& slot = g_world.objects[index];
    slot = std::make_unique<CObject>(index, name, parentIndex);
    return slot.get();
}

CInstance* InstanceLookup_AddInstance(int32_t id, int32_t objectIndex, bool linked) {
    auto* instance = new CInstance(id, objectIndex);
    g_world.instances[id] = instance;
    if (!linked) return instance;
    CObject* object = instance->m_pObject;
    for (size_t steps = 0; object && steps <= g_world.objects.size(); ++steps) {
        object->m_instances.push_back(instance);
        object = Object_FindByIndex(object->m_parentIndex);
    }
    g_world.roomActive.push_back(instance);
    return instance;
}

void InstanceLookup_AddObjectChange(CInstance* instance) { g_world.objectChanges.push_back(instance); }
void InstanceLookup_AddActivationChange(CInstance* instance) { g_world.activationChanges.push_back(instance); }

void InstanceLookup_Reset() {
    for (auto& entry : g_world.instances) delete entry.second;
    g_world = World{};
}
