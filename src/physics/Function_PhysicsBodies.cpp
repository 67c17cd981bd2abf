// The builtins that act on the calling instance's body: forces, mass, per-fixture materials,
// overlap tests and fixture removal. Positions are pixels, turned into metres by the world's
// scale; angles are degrees.
#include "core/Math_Trig.h"
#include "physics/Function_Physics.h"
#include "physics/Physics_Services.h"

namespace {

// The calling instance's body and the world, each reported when missing.
struct Scaled {
    // Null until NeedBodyAndWorld finds a body; use it only after that has returned true.
    CPhysicsObject* object = nullptr;
    // Metres per pixel, copied from the world. Multiplying by it turns a script's position into
    // the physics world's units.
    float s = 0;
};
// The body is checked before the world, so when both are missing only the missing body is
// reported.
bool NeedBodyAndWorld(CInstance* self, Scaled& out) {
    out.object = PhysicsFn_BodyOf(self);
    if (!out.object) {
        PhysicsFn_Report(PHYSICS_NO_BODY);
        return false;
    }
    CPhysicsWorld* world = PhysicsFn_NeedWorld();
    if (!world) return false;
    out.s = world->m_pixelToMetre;
    return true;
}

// For builtins that need no pixel scale; they work without asking for the current world.
CPhysicsObject* NeedBody(CInstance* self) {
    CPhysicsObject* object = PhysicsFn_BodyOf(self);
    if (!object) PhysicsFn_Report(PHYSICS_NO_BODY);
    return object;
}

// A point in pixels and a vector as is, handed to one of the object's appliers.
void ApplyAt(CInstance* self, ScriptValue* args, void (CPhysicsObject::*apply)(float, float, float, float)) {
    // Only the point is scaled. With 0.1 metres per pixel, a point of (50, 20) with a vector of
    // (3, 4) reaches the applier as (5, 2) and (3, 4).
    Scaled b;
    if (!NeedBodyAndWorld(self, b)) return;
    (b.object->*apply)(Arg_GetFloat(args, 0) * b.s, Arg_GetFloat(args, 1) * b.s, Arg_GetFloat(args, 2),
                       Arg_GetFloat(args, 3));
}

void GetMaterial(ScriptValue& result, CInstance* self, ScriptValue* args,
                 float (CPhysicsObject::*get)(int32_t) const) {
    // Stays -1 when there is no body to ask.
    Result_SetReal(result, -1);
    if (CPhysicsObject* object = NeedBody(self)) Result_SetReal(result, (object->*get)(Arg_GetInt32(args, 0)));
}

void SetMaterial(ScriptValue& result, CInstance* self, ScriptValue* args, void (CPhysicsObject::*set)(int32_t, float)) {
    // The script gets 0 whether or not there was a body; only the report tells the two apart.
    Result_SetReal(result, 0);
    if (CPhysicsObject* object = NeedBody(self)) (object->*set)(Arg_GetInt32(args, 0), Arg_GetFloat(args, 1));
}

}  // namespace

PHYSICS_FN(F_PhysicsApplyForce) { ApplyAt(self, args, &CPhysicsObject::ApplyForce); }
PHYSICS_FN(F_PhysicsApplyImpulse) { ApplyAt(self, args, &CPhysicsObject::ApplyImpulse); }
PHYSICS_FN(F_PhysicsApplyLocalForce) { ApplyAt(self, args, &CPhysicsObject::ApplyLocalForce); }
PHYSICS_FN(F_PhysicsApplyLocalImpulse) { ApplyAt(self, args, &CPhysicsObject::ApplyLocalImpulse); }

PHYSICS_FN(F_PhysicsApplyTorque) {
    if (CPhysicsObject* object = NeedBody(self)) object->ApplyTorque(Arg_GetFloat(args, 0));
}

PHYSICS_FN(F_PhysicsApplyAngularImpulse) {
    Scaled b;
    // The scale is not used, but the world must still exist: without one this reports and applies
    // nothing, whereas F_PhysicsApplyTorque asks only for the body.
    if (NeedBodyAndWorld(self, b)) b.object->ApplyAngularImpulse(Arg_GetFloat(args, 0));
}

PHYSICS_FN(F_PhysicsMassProperties) {
    Scaled b;
    // The second and third arguments are lengths in pixels and are scaled; the first and last pass
    // through unchanged.
    if (NeedBodyAndWorld(self, b))
        b.object->SetMassProperties(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1) * b.s, Arg_GetFloat(args, 2) * b.s,
                                    Arg_GetFloat(args, 3));
}

PHYSICS_FN(F_PhysicsGetFriction) { GetMaterial(result, self, args, &CPhysicsObject::GetFriction); }
PHYSICS_FN(F_PhysicsGetDensity) { GetMaterial(result, self, args, &CPhysicsObject::GetDensity); }
PHYSICS_FN(F_PhysicsGetRestitution) { GetMaterial(result, self, args, &CPhysicsObject::GetRestitution); }
PHYSICS_FN(F_PhysicsSetFriction) { SetMaterial(result, self, args, &CPhysicsObject::SetFriction); }
PHYSICS_FN(F_PhysicsSetDensity) { SetMaterial(result, self, args, &CPhysicsObject::SetDensity); }
PHYSICS_FN(F_PhysicsSetRestitution) { SetMaterial(result, self, args, &CPhysicsObject::SetRestitution); }

PHYSICS_FN(F_PhysicsTestOverlap) {
    // Set first so that every early return below reads as no overlap.
    Result_SetReal(result, 0);
    CPhysicsObject* object = NeedBody(self);
    if (!object) return;
    CPhysicsWorld* world = PhysicsFn_NeedWorld();
    if (!world) return;
    const float s = world->m_pixelToMetre;
    const float x = Arg_GetFloat(args, 0) * s, y = Arg_GetFloat(args, 1) * s;
    // Scripts give degrees, while the overlap test receives radians.
    const float angle = Math_DegToRadStepwise(Arg_GetFloat(args, 2));
    std::vector<CInstance*> targets;
    PhysicsFn_Targets(Arg_GetInt32(args, 3), self, "physics_test_overlap:   is not valid.", targets);
    // The first target that overlaps settles the answer, so later ones are not tested. An empty
    // list leaves 0.
    for (CInstance* target : targets) {
        if (!world->TestOverlap(object, PhysicsFn_BodyOf(target), x, y, angle)) continue;
        Result_SetReal(result, 1);
        return;
    }
}

PHYSICS_FN(F_PhysicsRemoveFixture) {
    // Remains -1 if no target has a body.
    Result_SetReal(result, -1);
    if (!PhysicsFn_World()) {
        PhysicsFn_Report("Cannot bind a fixture if no physics world exists for the current room");
        return;
    }
    std::vector<CInstance*> targets;
    PhysicsFn_Targets(Arg_GetInt32(args, 0), self, "  is not valid.", targets);
    const int32_t index = Arg_GetInt32(args, 1);
    // Targets without a body are skipped silently. Each of the others overwrites the result, so
    // after several targets it holds the answer for the last one.
    for (CInstance* target : targets)
        if (CPhysicsObject* object = PhysicsFn_BodyOf(target)) Result_SetBool(result, object->RemoveFixture(index));
}

PHYSICS_FN(F_PhysicsWorldDrawDebug) {
    if (CPhysicsWorld* world = PhysicsFn_NeedWorld()) world->DrawDebug(Arg_GetUInt32(args, 0));
}

PHYSICS_FN(F_PhysicsDrawDebug) {
    CPhysicsWorld* world = PhysicsFn_NeedWorld();
    if (!world) return;
    // The drawer takes the inverse scale, pixels per metre: 0.1 metres per pixel gives 10. An
    // instance without a body draws nothing and is not reported.
    if (const CPhysicsObject* object = PhysicsFn_BodyOf(self))
        PhysicsDebug_DrawObject(*object, float(1.0 / double(world->m_pixelToMetre)));
}
