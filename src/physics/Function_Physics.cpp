// The physics family's registration and the look-ups its routines share.
#include "physics/Function_Physics.h"

#include "core/Code_Builtins.h"
#include "core/Error_Runtime.h"
#include "physics/Physics_Services.h"

namespace {

// Connects the physics builtins to the rest of the program. Physics_InstallScene stores a set of
// callbacks for reaching rooms and instances, and the PhysicsFn look-ups test a callback before
// calling it, so one that is not set gives null, false or no targets. Physics_RegisterFunctions
// adds this file's table and then the particle rows. Failures are reported through
// PhysicsFn_Report, which returns, so callers must check results themselves.
PhysicsScene g_scene;

// In the order scripts' builtin ids expect.
const BuiltinRegistration kPhysicsFunctions[] = {
    {"physics_world_create", F_PhysicsWorldCreate, 1, 1},
    {"physics_world_gravity", F_PhysicsWorldGravity, 2, 1},
    {"physics_world_update_speed", F_PhysicsWorldUpdateSpeed, 1, 1},
    {"physics_world_update_iterations", F_PhysicsWorldUpdateIterations, 1, 1},
    {"physics_world_draw_debug", F_PhysicsWorldDrawDebug, 1, 1},
    {"physics_pause_enable", F_PhysicsPauseEnable, 1, 1},
    {"physics_fixture_create", F_PhysicsFixtureCreate, 0, 1},
    {"physics_fixture_set_kinematic", F_PhysicsFixtureSetKinematic, 1, 1},
    {"physics_fixture_set_awake", F_PhysicsFixtureSetAwake, 2, 1},
    {"physics_fixture_set_density", F_PhysicsFixtureSetDensity, 2, 1},
    {"physics_fixture_set_restitution", F_PhysicsFixtureSetRestitution, 2, 1},
    {"physics_fixture_set_friction", F_PhysicsFixtureSetFriction, 2, 1},
    {"physics_fixture_set_collision_group", F_PhysicsFixtureSetCollisionGroup, 2, 1},
    {"physics_fixture_set_sensor", F_PhysicsFixtureSetSensor, 2, 1},
    {"physics_fixture_set_linear_damping", F_PhysicsFixtureSetLinearDamping, 2, 1},
    {"physics_fixture_set_angular_damping", F_PhysicsFixtureSetAngularDamping, 2, 1},
    {"physics_fixture_set_circle_shape", F_PhysicsFixtureSetCircleShape, 2, 1},
    {"physics_fixture_set_box_shape", F_PhysicsFixtureSetBoxShape, 3, 1},
    {"physics_fixture_set_edge_shape", F_PhysicsFixtureSetEdgeShape, 5, 1},
    {"physics_fixture_set_polygon_shape", F_PhysicsFixtureSetPolygonShape, 1, 1},
    {"physics_fixture_set_chain_shape", F_PhysicsFixtureSetChainShape, 2, 1},
    {"physics_fixture_add_point", F_PhysicsFixtureAddPoint, 3, 1},
    {"physics_fixture_bind", F_PhysicsFixtureBind, 2, 1},
    {"physics_fixture_bind_ext", F_PhysicsFixtureBindExt, 4, 1},
    {"physics_fixture_delete", F_PhysicsFixtureDelete, 1, 1},
    {"physics_apply_force", F_PhysicsApplyForce, 4, 1},
    {"physics_apply_impulse", F_PhysicsApplyImpulse, 4, 1},
    {"physics_apply_angular_impulse", F_PhysicsApplyAngularImpulse, 1, 1},
    {"physics_apply_local_force", F_PhysicsApplyLocalForce, 4, 1},
    {"physics_apply_local_impulse", F_PhysicsApplyLocalImpulse, 4, 1},
    {"physics_apply_torque", F_PhysicsApplyTorque, 1, 1},
    {"physics_mass_properties", F_PhysicsMassProperties, 4, 1},
    {"physics_draw_debug", F_PhysicsDrawDebug, 0, 1},
    {"physics_test_overlap", F_PhysicsTestOverlap, 4, 1},
    {"physics_remove_fixture", F_PhysicsRemoveFixture, 2, 1},
    {"physics_get_friction", F_PhysicsGetFriction, 1, 1},
    {"physics_get_density", F_PhysicsGetDensity, 1, 1},
    {"physics_get_restitution", F_PhysicsGetRestitution, 1, 1},
    {"physics_set_friction", F_PhysicsSetFriction, 2, 1},
    {"physics_set_density", F_PhysicsSetDensity, 2, 1},
    {"physics_set_restitution", F_PhysicsSetRestitution, 2, 1},
    {"physics_joint_distance_create", F_PhysicsJointDistanceCreate, 7, 1},
    {"physics_joint_rope_create", F_PhysicsJointRopeCreate, 8, 1},
    {"physics_joint_revolute_create", F_PhysicsJointRevoluteCreate, 11, 1},
    {"physics_joint_prismatic_create", F_PhysicsJointPrismaticCreate, 13, 1},
    {"physics_joint_pulley_create", F_PhysicsJointPulleyCreate, 12, 1},
    {"physics_joint_wheel_create", F_PhysicsJointWheelCreate, 12, 1},
    {"physics_joint_gear_create", F_PhysicsJointGearCreate, 5, 1},
    {"physics_joint_weld_create", F_PhysicsJointWeldCreate, 8, 1},
    {"physics_joint_friction_create", F_PhysicsJointFrictionCreate, 7, 0},
    {"physics_joint_enable_motor", F_PhysicsJointEnableMotor, 2, 1},
    {"physics_joint_get_value", F_PhysicsJointGetValue, 2, 1},
    {"physics_joint_set_value", F_PhysicsJointSetValue, 3, 1},
    {"physics_joint_delete", F_PhysicsJointDelete, 1, 1},
};

}  // namespace

// The scene is copied, and a later install replaces it whole. References from Physics_Scene refer
// to that one copy and so see the new callbacks.
void Physics_InstallScene(const PhysicsScene& scene) { g_scene = scene; }
const PhysicsScene& Physics_Scene() { return g_scene; }

// The order of these two calls matters as much as the order of the rows: particle rows added first
// would push every row of the table to a later place.
void Physics_RegisterFunctions() {
    Code_Function_AddAll(kPhysicsFunctions);
    Code_Function_AddAll(PhysicsFn_ParticleFunctions());
}

void PhysicsFn_Report(const char* text) { Error_ReportRuntime(text, false); }

bool PhysicsFn_HasRoom() { return g_scene.hasRoom && g_scene.hasRoom(); }

CPhysicsWorld* PhysicsFn_World() { return g_scene.world ? g_scene.world() : nullptr; }

// Reporting does not end the calling builtin, so it has to test for null before using the world.
CPhysicsWorld* PhysicsFn_NeedWorld(const char* message) {
    CPhysicsWorld* world = PhysicsFn_World();
    if (!world) PhysicsFn_Report(message);
    return world;
}

CPhysicsObject* PhysicsFn_BodyOf(CInstance* instance) {
    if (!instance || !g_scene.bodyField) return nullptr;
    // The callback gives the address of the instance's physics pointer, hence the dereference. An
    // empty field and an object without a body both end as null below, so callers need only one
    // test.
    CPhysicsObject* object = *g_scene.bodyField(instance);
    return object && object->Body() ? object : nullptr;
}

CInstance* PhysicsFn_FindById(int32_t id) { return g_scene.findById ? g_scene.findById(id) : nullptr; }

CInstance* PhysicsFn_FirstOf(int32_t object) {
    std::vector<CInstance*> instances;
    // The false asks for destroyed instances as well, where PhysicsFn_Targets passes true for live
    // ones only. A failed look-up and an empty list both give null.
    if (!g_scene.objectInstances || !g_scene.objectInstances(object, false, instances) || instances.empty())
        return nullptr;
    return instances.front();
}

// Appends to out without clearing it, so callers pass an empty vector. For example, 100000 is
// looked up as an instance id and 99999 as an object. The value -2 has no meaning of its own here,
// unlike in the joint builtins, and goes to the object look-up.
void PhysicsFn_Targets(int32_t target, CInstance* self, const char* missing, std::vector<CInstance*>& out) {
    if (target == -1) {
        // A missing calling instance adds nothing and reports nothing.
        if (self) out.push_back(self);
    } else if (target == -3) {
        if (g_scene.roomInstances) g_scene.roomInstances(out);
    } else if (target >= 100000) {
        // Only an unknown instance id is reported; an object without instances just leaves out as
        // it was.
        if (CInstance* instance = PhysicsFn_FindById(target)) out.push_back(instance);
        else PhysicsFn_Report(missing);
    } else if (g_scene.objectInstances) {
        g_scene.objectInstances(target, true, out);
    }
}
