// The builtins of the world as a whole and of fixture definitions.
#include <cmath>

#include "core/Timing_Clock.h"
#include "core/Value_Convert.h"
#include "image/Image_Data.h"
#include "physics/Function_Physics.h"
#include "physics/Physics_Services.h"

namespace {

constexpr const char* kNoRoom = "No room is available to create a physics world for";
constexpr const char* kNoFixture = "The physics fixture does not exist";
constexpr const char* kCannotBind = "Cannot bind a fixture if no physics world exists for the current room";

// The current room's world, after the room check and then the world check.
CPhysicsWorld* RoomWorld() {
    if (PhysicsFn_HasRoom()) return PhysicsFn_NeedWorld();
    PhysicsFn_Report(kNoRoom);
    return nullptr;
}

CPhysicsFixture* Fixture(ScriptValue* args) {
    // In each builtin that calls this, argument 0 is the fixture's id. Null comes back after the
    // report, so callers simply skip their work.
    CPhysicsFixture* fixture = PhysicsFixture_Find(Arg_GetInt32(args, 0));
    if (!fixture) PhysicsFn_Report(kNoFixture);
    return fixture;
}

// The fixture and the world whose scale turns its pixels into metres.
CPhysicsFixture* ScaledFixture(ScriptValue* args, float& scale) {
    // The fixture is checked first, so a call that lacks both reports only the fixture. The scale
    // is written only on success; callers may use it only when the returned pointer is not null.
    CPhysicsFixture* fixture = Fixture(args);
    if (!fixture) return nullptr;
    CPhysicsWorld* world = PhysicsFn_NeedWorld();
    if (!world) return nullptr;
    scale = world->m_pixelToMetre;
    return fixture;
}

// The speed a world made now steps at: the game's rate in the newer format, else the room's.
int32_t UpdateSpeedNow() {
    if (Runner_Image().version2) return Value_RealToInt32(g_GameTimer.GetRate());
    // The scene's roomSpeed callback may be unset, and the speed is then 0.
    return Physics_Scene().roomSpeed ? Physics_Scene().roomSpeed() : 0;
}

int32_t Bind(ScriptValue* args, CInstance* self, float offsetX, float offsetY) {
    CPhysicsFixture* fixture = Fixture(args);
    if (!fixture) return -1;
    // This lookup leaves the wording of the report to Bind, which says why binding in particular
    // is impossible.
    CPhysicsWorld* world = PhysicsFn_World();
    if (!world) {
        PhysicsFn_Report(kCannotBind);
        return -1;
    }
    std::vector<CInstance*> targets;
    PhysicsFn_Targets(Arg_GetInt32(args, 1), self, "  is not valid.", targets);
    // The result belongs to the last target: with three instances the fixture is bound three times
    // and the third index is returned. With no target it stays -1.
    int32_t index = -1;
    for (CInstance* instance : targets) {
        // A fresh target for each instance keeps values of the previous one from carrying over.
        PhysicsBindTarget target;
        Physics_Scene().bindTarget(instance, target);
        index = world->BindFixture(fixture, target, offsetX, offsetY);
    }
    return index;
}

}  // namespace

// ---- the world ----

PHYSICS_FN(F_PhysicsWorldCreate) {
    const float scale = Arg_GetFloat(args, 0);
    if (!PhysicsFn_HasRoom()) {
        PhysicsFn_Report(kNoRoom);
        return;
    }
    // Every conversion divides by the scale.
    if (!(scale > 0) || !std::isfinite(scale)) {
        // The test is written as a negation so that NaN, which fails any comparison, ends here
        // too. An existing world then keeps its old scale.
        PhysicsFn_Report("Physics: a world's scale must be a finite number greater than 0");
        return;
    }
    const int32_t speed = UpdateSpeedNow();
    // A second call for the same room keeps the world and what is in it. Only scale and speed
    // change; lengths converted earlier are not converted again here.
    if (CPhysicsWorld* world = PhysicsFn_World()) {
        world->m_pixelToMetre = scale;
        world->m_updateSpeed = speed;
        return;
    }
    // No pointer to the new world is kept here, so attachWorld has to take over its ownership.
    Physics_Scene().attachWorld(new CPhysicsWorld(scale, speed));
}

PHYSICS_FN(F_PhysicsWorldGravity) {
    if (CPhysicsWorld* world = RoomWorld()) world->SetGravity(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1));
}

PHYSICS_FN(F_PhysicsWorldUpdateSpeed) {
    // The speed that a new world would get now is passed along with the requested one.
    if (CPhysicsWorld* world = RoomWorld()) world->SetUpdateSpeed(Arg_GetInt32(args, 0), UpdateSpeedNow());
}

PHYSICS_FN(F_PhysicsWorldUpdateIterations) {
    if (CPhysicsWorld* world = RoomWorld()) world->SetIterations(Arg_GetInt32(args, 0));
}

PHYSICS_FN(F_PhysicsPauseEnable) {
    const bool paused = Arg_GetBool(args, 0);
    if (CPhysicsWorld* world =
            PhysicsFn_NeedWorld("physics_pause_enable() The current room does not have a physics world representation"))
        world->m_paused = paused;
}

// ---- fixture definitions ----

PHYSICS_FN(F_PhysicsFixtureCreate) { Result_SetReal(result, PhysicsFixture_Create()->m_id); }

PHYSICS_FN(F_PhysicsFixtureSetKinematic) {
    // The call takes no value, so it can only switch this on.
    if (CPhysicsFixture* fixture = Fixture(args)) fixture->m_kinematic = true;
}

PHYSICS_FN(F_PhysicsFixtureSetAwake) {
    // This setter and those down to angular damping change only the stored definition; none of
    // them touches a body itself.
    if (CPhysicsFixture* fixture = Fixture(args)) fixture->m_awake = Arg_GetBool(args, 1);
}

PHYSICS_FN(F_PhysicsFixtureSetDensity) {
    if (CPhysicsFixture* fixture = Fixture(args)) fixture->m_definition.density = Arg_GetFloat(args, 1);
}

PHYSICS_FN(F_PhysicsFixtureSetRestitution) {
    if (CPhysicsFixture* fixture = Fixture(args)) fixture->m_definition.restitution = Arg_GetFloat(args, 1);
}

PHYSICS_FN(F_PhysicsFixtureSetFriction) {
    if (CPhysicsFixture* fixture = Fixture(args)) fixture->m_definition.friction = Arg_GetFloat(args, 1);
}

PHYSICS_FN(F_PhysicsFixtureSetCollisionGroup) {
    // Group indices have 16 bits, so the range is -32768 to 32767. Two fixtures with the same
    // index other than 0 always collide if it is positive and never if it is negative, whatever
    // their category and mask bits say.
    if (CPhysicsFixture* fixture = Fixture(args)) fixture->m_definition.filter.groupIndex = int16_t(Arg_GetInt32(args, 1));
}

PHYSICS_FN(F_PhysicsFixtureSetSensor) {
    if (CPhysicsFixture* fixture = Fixture(args)) fixture->m_definition.isSensor = Arg_GetBool(args, 1);
}

PHYSICS_FN(F_PhysicsFixtureSetLinearDamping) {
    if (CPhysicsFixture* fixture = Fixture(args)) fixture->m_linearDamping = Arg_GetFloat(args, 1);
}

PHYSICS_FN(F_PhysicsFixtureSetAngularDamping) {
    if (CPhysicsFixture* fixture = Fixture(args)) fixture->m_angularDamping = Arg_GetFloat(args, 1);
}

PHYSICS_FN(F_PhysicsFixtureSetCircleShape) {
    float s = 0;
    // The radius is converted at the scale of this moment, and the fixture receives metres. A
    // world must therefore exist before a shape with lengths is set.
    if (CPhysicsFixture* fixture = ScaledFixture(args, s)) fixture->SetCircleShape(Arg_GetFloat(args, 1) * s);
}

PHYSICS_FN(F_PhysicsFixtureSetBoxShape) {
    float s = 0;
    if (CPhysicsFixture* fixture = ScaledFixture(args, s))
        fixture->SetBoxShape(Arg_GetFloat(args, 1) * s, Arg_GetFloat(args, 2) * s);
}

PHYSICS_FN(F_PhysicsFixtureSetEdgeShape) {
    float s = 0;
    if (CPhysicsFixture* fixture = ScaledFixture(args, s))
        fixture->SetEdgeShape(Arg_GetFloat(args, 1) * s, Arg_GetFloat(args, 2) * s, Arg_GetFloat(args, 3) * s,
                              Arg_GetFloat(args, 4) * s);
}

PHYSICS_FN(F_PhysicsFixtureSetPolygonShape) {
    // No lengths are given yet, so no world is needed; the scale comes in when add_point supplies
    // the points.
    if (CPhysicsFixture* fixture = Fixture(args)) fixture->SetPolygonShape();
}

PHYSICS_FN(F_PhysicsFixtureSetChainShape) {
    if (CPhysicsFixture* fixture = Fixture(args)) fixture->SetChainShape(Arg_GetBool(args, 1));
}

PHYSICS_FN(F_PhysicsFixtureAddPoint) {
    float s = 0;
    CPhysicsFixture* fixture = ScaledFixture(args, s);
    // A missing fixture or world has already been reported, so this message appears only when
    // AddPoint itself refuses the point.
    if (fixture && !fixture->AddPoint(Arg_GetFloat(args, 1) * s, Arg_GetFloat(args, 2) * s))
        PhysicsFn_Report("The fixture must be a polygon shape, convex, ordered clockwise and have no more than 8 points");
}

PHYSICS_FN(F_PhysicsFixtureBind) { Result_SetReal(result, Bind(args, self, 0, 0)); }

PHYSICS_FN(F_PhysicsFixtureBindExt) {
    Result_SetReal(result, Bind(args, self, Arg_GetFloat(args, 2), Arg_GetFloat(args, 3)));
}

PHYSICS_FN(F_PhysicsFixtureDelete) { PhysicsFixture_Delete(Arg_GetInt32(args, 0)); }
