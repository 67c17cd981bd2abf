// The physics family of builtins: the world, fixture definitions, instance bodies, joints and
// particles. The routines read and check their arguments and call the physics classes; what they
// need of rooms and instances comes through the scene (Physics_Scene.h).
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "core/Code_Args.h"
#include "core/Value_Script.h"

class CInstance;
struct BuiltinRegistration;
class CPhysicsObject;
class CPhysicsWorld;

#define PHYSICS_FN(name) void name(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args)

inline constexpr const char* PHYSICS_NO_WORLD = "The current room does not have a physics world representation";
inline constexpr const char* PHYSICS_NO_BODY = "The instance does not have an associated physics representation";

// A non-fatal runtime error.
void PhysicsFn_Report(const char* text);
bool PhysicsFn_HasRoom();
// The current room's world, or null.
CPhysicsWorld* PhysicsFn_World();
// The world, or null after reporting `message`.
CPhysicsWorld* PhysicsFn_NeedWorld(const char* message = PHYSICS_NO_WORLD);
// The instance's physics object when it has a body; null for no instance.
CPhysicsObject* PhysicsFn_BodyOf(CInstance* instance);
CInstance* PhysicsFn_FindById(int32_t id);
// The first of the object's instances, destroyed or not; null when there is none.
CInstance* PhysicsFn_FirstOf(int32_t object);
// The instances a target names: -1 the calling instance, -3 every live instance of the room, an
// id from 100000 that instance (`missing` reported when there is none), anything else the live
// instances of that object.
void PhysicsFn_Targets(int32_t target, CInstance* self, const char* missing, std::vector<CInstance*>& out);

// The world as a whole.
PHYSICS_FN(F_PhysicsWorldCreate);
PHYSICS_FN(F_PhysicsWorldGravity);
PHYSICS_FN(F_PhysicsWorldUpdateSpeed);
PHYSICS_FN(F_PhysicsWorldUpdateIterations);
PHYSICS_FN(F_PhysicsWorldDrawDebug);
PHYSICS_FN(F_PhysicsPauseEnable);

// Fixture definitions.
PHYSICS_FN(F_PhysicsFixtureCreate);
PHYSICS_FN(F_PhysicsFixtureSetKinematic);
PHYSICS_FN(F_PhysicsFixtureSetAwake);
PHYSICS_FN(F_PhysicsFixtureSetDensity);
PHYSICS_FN(F_PhysicsFixtureSetRestitution);
PHYSICS_FN(F_PhysicsFixtureSetFriction);
PHYSICS_FN(F_PhysicsFixtureSetCollisionGroup);
PHYSICS_FN(F_PhysicsFixtureSetSensor);
PHYSICS_FN(F_PhysicsFixtureSetLinearDamping);
PHYSICS_FN(F_PhysicsFixtureSetAngularDamping);
PHYSICS_FN(F_PhysicsFixtureSetCircleShape);
PHYSICS_FN(F_PhysicsFixtureSetBoxShape);
PHYSICS_FN(F_PhysicsFixtureSetEdgeShape);
PHYSICS_FN(F_PhysicsFixtureSetPolygonShape);
PHYSICS_FN(F_PhysicsFixtureSetChainShape);
PHYSICS_FN(F_PhysicsFixtureAddPoint);
PHYSICS_FN(F_PhysicsFixtureBind);
PHYSICS_FN(F_PhysicsFixtureBindExt);
PHYSICS_FN(F_PhysicsFixtureDelete);

// The calling instance's body.
PHYSICS_FN(F_PhysicsApplyForce);
PHYSICS_FN(F_PhysicsApplyImpulse);
PHYSICS_FN(F_PhysicsApplyAngularImpulse);
PHYSICS_FN(F_PhysicsApplyLocalForce);
PHYSICS_FN(F_PhysicsApplyLocalImpulse);
PHYSICS_FN(F_PhysicsApplyTorque);
PHYSICS_FN(F_PhysicsMassProperties);
PHYSICS_FN(F_PhysicsDrawDebug);
PHYSICS_FN(F_PhysicsTestOverlap);
PHYSICS_FN(F_PhysicsRemoveFixture);
PHYSICS_FN(F_PhysicsGetFriction);
PHYSICS_FN(F_PhysicsGetDensity);
PHYSICS_FN(F_PhysicsGetRestitution);
PHYSICS_FN(F_PhysicsSetFriction);
PHYSICS_FN(F_PhysicsSetDensity);
PHYSICS_FN(F_PhysicsSetRestitution);

// Joints.
PHYSICS_FN(F_PhysicsJointDistanceCreate);
PHYSICS_FN(F_PhysicsJointRopeCreate);
PHYSICS_FN(F_PhysicsJointRevoluteCreate);
PHYSICS_FN(F_PhysicsJointPrismaticCreate);
PHYSICS_FN(F_PhysicsJointPulleyCreate);
PHYSICS_FN(F_PhysicsJointWheelCreate);
PHYSICS_FN(F_PhysicsJointGearCreate);
PHYSICS_FN(F_PhysicsJointWeldCreate);
PHYSICS_FN(F_PhysicsJointFrictionCreate);
PHYSICS_FN(F_PhysicsJointEnableMotor);
PHYSICS_FN(F_PhysicsJointGetValue);
PHYSICS_FN(F_PhysicsJointSetValue);
PHYSICS_FN(F_PhysicsJointDelete);

// The particle builtins' rows, registered after the others.
std::span<const BuiltinRegistration> PhysicsFn_ParticleFunctions();
