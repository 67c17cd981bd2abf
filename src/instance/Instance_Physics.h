// Instances and the room's physics world: binding fixtures to instances, and what the world
// needs of the instance layer (installed as its hooks at start-up).
#pragma once
#include <cstdint>

class CInstance;
class CPhysicsFixture;
class CPhysicsWorld;
struct PhysicsBindTarget;

// The world's hooks: collision pairs and parents of objects, write-back of bodies, collision
// events, and the path pre-pass the runner gives (paths move instances above this layer).
void Instance_InstallPhysicsHooks(void (*stepPaths)(CPhysicsWorld& world));
// Binds the fixture to the instance (making its body first when it has none); the fixture index
// on the body, or -1. Offsets are pixels.
int32_t Instance_BindFixture(CPhysicsWorld& world, CPhysicsFixture* fixture, CInstance* instance, float offsetX,
                             float offsetY);
// What binding needs of the instance: its place, angle, object and physics-object field.
void Instance_FillBindTarget(CInstance* instance, PhysicsBindTarget& target);
// What the physics builtins need of the current room and its instances (Physics_InstallScene).
void Instance_InstallPhysicsScene();
