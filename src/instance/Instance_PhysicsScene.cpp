// The current room and its instances as the physics builtins see them.
#include "instance/Instance_Lookup.h"
#include "instance/Instance_Physics.h"
#include "physics/Physics_Services.h"

namespace {

// The filter for both collecting functions below; an object's instances can be asked for without
// it, the room's cannot.
bool Live(const CInstance* instance) { return !instance->marked && !instance->deactivated; }

bool HasRoom() { return World_Current != nullptr; }
CPhysicsWorld* CurrentWorld() { return World_Current ? World_Current->physicsWorld : nullptr; }
void AttachWorld(CPhysicsWorld* world) {
    if (World_Current) World_Current->physicsWorld = world;
}
int32_t RoomSpeed() { return World_Current ? World_Current->speed : 0; }
// Hands out the field's address, so the caller can replace or clear the instance's body as well as
// read it.
CPhysicsObject** BodyField(CInstance* instance) { return &instance->m_pPhysicsObject; }

// False means only that the object is unknown. A known object without matching instances answers
// true and adds nothing. Results are appended to whatever out already holds.
bool ObjectInstances(int32_t object, bool liveOnly, std::vector<CInstance*>& out) {
    const CObject* found = Object_FindByIndex(object);
    if (!found) return false;
    Object_ForEachInstance(found, [&](CInstance* instance) {
        if (!liveOnly || Live(instance)) out.push_back(instance);
        // Returning true would end the walk at the first instance.
        return false;
    });
    return true;
}

// Adds nothing when there is no current room, because the walk then runs over an empty list.
void RoomInstances(std::vector<CInstance*>& out) {
    Room_ForEachActive([&](CInstance* instance) {
        if (Live(instance)) out.push_back(instance);
        return false;
    });
}

}  // namespace

void Instance_InstallPhysicsScene() {
    PhysicsScene scene;
    scene.hasRoom = HasRoom;
    scene.world = CurrentWorld;
    scene.attachWorld = AttachWorld;
    scene.roomSpeed = RoomSpeed;
    scene.bodyField = BodyField;
    scene.findById = Instance_FindById;
    scene.objectInstances = ObjectInstances;
    scene.roomInstances = RoomInstances;
    scene.bindTarget = Instance_FillBindTarget;
    Physics_InstallScene(scene);
}
