// What the physics builtins need of the rooms and instances above them: the current room and its
// world, an instance's physics object, and the instances a target number names. The instance
// layer installs it at start-up; without it every builtin sees no room.
#pragma once
#include <cstdint>
#include <vector>

class CInstance;
class CPhysicsObject;
class CPhysicsWorld;
struct PhysicsBindTarget;

struct PhysicsScene {
    bool (*hasRoom)() = nullptr;
    // The current room's world, or null.
    CPhysicsWorld* (*world)() = nullptr;
    // Hands the current room a world it then owns.
    void (*attachWorld)(CPhysicsWorld* world) = nullptr;
    int32_t (*roomSpeed)() = nullptr;
    // The instance's physics-object field.
    CPhysicsObject** (*bodyField)(CInstance* instance) = nullptr;
    CInstance* (*findById)(int32_t id) = nullptr;
    // The instances of the object and of the objects below it, in list order; with `liveOnly`,
    // without those marked for destruction or deactivated. False when there is no such object.
    bool (*objectInstances)(int32_t object, bool liveOnly, std::vector<CInstance*>& out) = nullptr;
    // The current room's instances that are neither marked for destruction nor deactivated.
    void (*roomInstances)(std::vector<CInstance*>& out) = nullptr;
    // What binding needs of the instance.
    void (*bindTarget)(CInstance* instance, PhysicsBindTarget& target) = nullptr;
};
void Physics_InstallScene(const PhysicsScene& scene);
const PhysicsScene& Physics_Scene();
