// The joint builtins: nine creators, each naming two instances, and the builtins that act on a
// joint by id.
#include "core/Format_Number.h"
#include "physics/Function_Physics.h"
#include "physics/Physics_Joint.h"
#include "physics/Physics_Services.h"

namespace {

// Lets scripts create joints between two instances and then switch, read, change or delete them by
// id. A creator resolves the instances, finds their bodies, checks that both belong to the current
// room's world and returns what the world's own creator gives. Prepare runs those steps and leaves
// the result at -1 on failure; the gear creator runs them itself, because it must also look up two
// existing joints in between. Pair carries the bodies and the world from the checks to the
// creation call.
constexpr const char* kNoJoint = "A joint does not exist";

// -1 the calling instance, -2 the other one, below 100000 an object's first instance, else an id.
CInstance* Resolve(int32_t value, CInstance* self, CInstance* other) {
    if (value == -1) return self;
    if (value == -2) return other;
    // Other negative values land here too, so -3 is looked up as an object and does not name the
    // whole room as it does in PhysicsFn_Targets.
    if (value < 100000) return PhysicsFn_FirstOf(value);
    return PhysicsFn_FindById(value);
}

// Filled in two stages: Bodies sets a and b, then InWorld sets world. All three may be used only
// once both have returned true.
struct Pair {
    CPhysicsWorld* world = nullptr;
    CPhysicsObject* a = nullptr;
    CPhysicsObject* b = nullptr;
};

// The two instances' bodies; false after the report of what is missing.
bool Bodies(ScriptValue* args, CInstance* self, CInstance* other, const char* noBody, Pair& pair) {
    CInstance* instances[2];
    // Stops at the first argument that names no instance, so a call with two bad ones gives one
    // report.
    for (int32_t i = 0; i < 2; ++i) {
        const int32_t value = Arg_GetInt32(args, i);
        instances[i] = Resolve(value, self, other);
        if (instances[i]) continue;
        PhysicsFn_Report(Format_Printf("Unable to find instance: %d", value).c_str());
        return false;
    }
    pair.a = PhysicsFn_BodyOf(instances[0]);
    pair.b = PhysicsFn_BodyOf(instances[1]);
    if (pair.a && pair.b) return true;
    // In a room without physics a missing body is only a consequence, so the missing world is
    // reported instead.
    PhysicsFn_Report(PhysicsFn_World() ? noBody : PHYSICS_NO_WORLD);
    return false;
}

// The world, holding both bodies: a body left in another room's world cannot join this one's.
bool InWorld(Pair& pair, const char* noBody) {
    pair.world = PhysicsFn_NeedWorld();
    if (!pair.world) return false;
    // Compares against the current room's world, so two bodies that share some other world are
    // refused as well.
    if (pair.a->World() == pair.world && pair.b->World() == pair.world) return true;
    PhysicsFn_Report(noBody);
    return false;
}

// The creator's two bodies and world, the result -1 until the joint is made.
bool Prepare(ScriptValue& result, ScriptValue* args, CInstance* self, CInstance* other, const char* noBody,
             Pair& pair) {
    // Written before any check, so each failing path already has its answer in place.
    Result_SetReal(result, -1);
    // The order is needed: InWorld dereferences both bodies, and Bodies is what proves they are
    // not null.
    return Bodies(args, self, other, noBody, pair) && InWorld(pair, noBody);
}

float F(ScriptValue* args, int32_t i) { return Arg_GetFloat(args, i); }
bool B(ScriptValue* args, int32_t i) { return Arg_GetBool(args, i); }

// Null comes back after the report, so callers test the pointer and do nothing more.
CPhysicsJoint* Joint(ScriptValue* args) {
    CPhysicsJoint* joint = PhysicsJoint_Find(Arg_GetInt32(args, 0));
    if (!joint) PhysicsFn_Report(kNoJoint);
    return joint;
}

constexpr const char* kPulleyNoBody =
    "physics_joint_pulley_create: An instance does not have an associated physics representation";

}  // namespace

// Arguments 0 and 1 name the instances and the rest go to the world as the script gave them. As in
// the other creators, no pixel scale is applied here, unlike in the force builtins.
PHYSICS_FN(F_PhysicsJointDistanceCreate) {
    Pair p;
    if (Prepare(result, args, self, other,
                "physics_joint_distance_create: An instance does not have an associated physics representation", p))
        Result_SetReal(result, p.world->CreateDistanceJoint(p.a, p.b, F(args, 2), F(args, 3), F(args, 4), F(args, 5),
                                                            B(args, 6)));
}

PHYSICS_FN(F_PhysicsJointRopeCreate) {
    Pair p;
    if (Prepare(result, args, self, other,
                "physics_rope_distance_create: An instance does not have an associated physics representation", p))
        Result_SetReal(result, p.world->CreateRopeJoint(p.a, p.b, F(args, 2), F(args, 3), F(args, 4), F(args, 5),
                                                        F(args, 6), B(args, 7)));
}

// Indexes 0 to 10 match the 11 arguments in the registration table, so a change to one needs a
// change to the other. Arguments 6, 9 and 10 are read as booleans.
PHYSICS_FN(F_PhysicsJointRevoluteCreate) {
    Pair p;
    if (Prepare(result, args, self, other,
                "physics_joint_revolute_create: An instance does not have an associated physics representation", p))
        Result_SetReal(result, p.world->CreateRevoluteJoint(p.a, p.b, F(args, 2), F(args, 3), F(args, 4), F(args, 5),
                                                            B(args, 6), F(args, 7), F(args, 8), B(args, 9),
                                                            B(args, 10)));
}

// Takes 13 arguments, indexes 0 to 12, with booleans at 8, 11 and 12. The two numbers at 6 and 7
// put its first boolean two places later than in the revolute creator.
PHYSICS_FN(F_PhysicsJointPrismaticCreate) {
    Pair p;
    if (Prepare(result, args, self, other,
                "physics_joint_prismatic_create: An instance does not have an associated physics representation", p))
        Result_SetReal(result, p.world->CreatePrismaticJoint(p.a, p.b, F(args, 2), F(args, 3), F(args, 4), F(args, 5),
                                                             F(args, 6), F(args, 7), B(args, 8), F(args, 9),
                                                             F(args, 10), B(args, 11), B(args, 12)));
}

// Everything from 2 to 10 is a number here, and only argument 11 is a boolean.
PHYSICS_FN(F_PhysicsJointPulleyCreate) {
    Pair p;
    if (Prepare(result, args, self, other, kPulleyNoBody, p))
        Result_SetReal(result, p.world->CreatePulleyJoint(p.a, p.b, F(args, 2), F(args, 3), F(args, 4), F(args, 5),
                                                          F(args, 6), F(args, 7), F(args, 8), F(args, 9), F(args, 10),
                                                          B(args, 11)));
}

// Also takes 12 arguments, but argument 6 is a boolean as well as argument 11, so its list is not
// interchangeable with the pulley's.
PHYSICS_FN(F_PhysicsJointWheelCreate) {
    Pair p;
    if (Prepare(result, args, self, other, kPulleyNoBody, p))
        Result_SetReal(result, p.world->CreateWheelJoint(p.a, p.b, F(args, 2), F(args, 3), F(args, 4), F(args, 5),
                                                         B(args, 6), F(args, 7), F(args, 8), F(args, 9), F(args, 10),
                                                         B(args, 11)));
}

PHYSICS_FN(F_PhysicsJointGearCreate) {
    constexpr const char* kNoBody =
        "physics_joint_gear_create: An instance does not have an associated physics representation";
    // Set by hand because Prepare, which does this for the other creators, is not used here.
    Result_SetReal(result, -1);
    Pair p;
    if (!Bodies(args, self, other, kNoBody, p)) return;
    const CPhysicsJoint* joint1 = PhysicsJoint_Find(Arg_GetInt32(args, 2));
    const CPhysicsJoint* joint2 = PhysicsJoint_Find(Arg_GetInt32(args, 3));
    // Both look-ups are finished before the test, so one report covers one or two missing joints.
    // The test must precede the creation call, which dereferences both pointers.
    if (!joint1 || !joint2) {
        PhysicsFn_Report(kNoJoint);
        return;
    }
    // The world check comes last, so a missing joint is reported ahead of a body that belongs to
    // another world.
    if (InWorld(p, kNoBody)) Result_SetReal(result, p.world->CreateGearJoint(p.a, p.b, *joint1, *joint2, F(args, 4)));
}

PHYSICS_FN(F_PhysicsJointWeldCreate) {
    Pair p;
    if (Prepare(result, args, self, other, kPulleyNoBody, p))
        Result_SetReal(result, p.world->CreateWeldJoint(p.a, p.b, F(args, 2), F(args, 3), F(args, 4), F(args, 5),
                                                        F(args, 6), B(args, 7)));
}

PHYSICS_FN(F_PhysicsJointFrictionCreate) {
    Pair p;
    if (Prepare(result, args, self, other, kPulleyNoBody, p))
        Result_SetReal(result, p.world->CreateFrictionJoint(p.a, p.b, F(args, 2), F(args, 3), F(args, 4), F(args, 5),
                                                            B(args, 6)));
}

PHYSICS_FN(F_PhysicsJointEnableMotor) {
    if (CPhysicsJoint* joint = Joint(args)) joint->EnableMotor(Arg_GetBool(args, 1));
}

PHYSICS_FN(F_PhysicsJointGetValue) {
    // An unknown joint leaves 0, which a real value may also be; only the report tells them apart.
    Result_SetReal(result, 0);
    if (CPhysicsJoint* joint = Joint(args)) Result_SetReal(result, joint->GetValue(Arg_GetInt32(args, 1)));
}

PHYSICS_FN(F_PhysicsJointSetValue) {
    if (CPhysicsJoint* joint = Joint(args)) joint->SetValue(Arg_GetInt32(args, 1), Arg_GetFloat(args, 2));
}

PHYSICS_FN(F_PhysicsJointDelete) {
    // The id goes straight to the world without passing through Joint, so an unknown id is not
    // reported at this point.
    if (CPhysicsWorld* world = PhysicsFn_NeedWorld()) world->DeleteJoint(Arg_GetInt32(args, 0));
}
