// The physics builtins of the world, fixture definitions and bodies, through the call gate.
#include <cmath>

#include "common/Test_DataImageSupport.h"
#include "common/Test_Registry.h"
#include "physics/Test_PhysicsCalls.h"

namespace {

using physicstest::PhysicsCalls;

// Messages are compared whole in these tests, so a changed word or space in a builtin's text makes
// them fail.
constexpr const char* kNoWorld = "The current room does not have a physics world representation";
constexpr const char* kNoRoom = "No room is available to create a physics world for";
constexpr const char* kNoBody = "The instance does not have an associated physics representation";

TEST_F(PhysicsCalls, WorldBuiltinsReportAMissingRoomOrWorld) {
    // Fixture definitions belong to no room, so one can be made before any room exists.
    const double fixture = Call("physics_fixture_create", {});
    // Two texts for each call: one when there is no current room, one when the room has no world.
    // The calls on pausing and on fixtures do not tell the two apart.
    struct Case {
        const char* name;
        std::initializer_list<double> args;
        const char* noRoom;
        const char* noWorld;
    };
    const Case cases[] = {
        {"physics_world_gravity", {0, 5}, kNoRoom, kNoWorld},
        {"physics_world_update_speed", {30}, kNoRoom, kNoWorld},
        {"physics_world_update_iterations", {4}, kNoRoom, kNoWorld},
        {"physics_pause_enable", {1}, "physics_pause_enable() The current room does not have a physics world representation",
         "physics_pause_enable() The current room does not have a physics world representation"},
        {"physics_fixture_bind", {fixture, -3}, "Cannot bind a fixture if no physics world exists for the current room",
         "Cannot bind a fixture if no physics world exists for the current room"},
        {"physics_remove_fixture", {-3, 0}, "Cannot bind a fixture if no physics world exists for the current room",
         "Cannot bind a fixture if no physics world exists for the current room"},
    };
    // This must run before an instance is added below: from then on there is a room, and the same
    // calls have to give their other message.
    for (const Case& c : cases) EXPECT_EQ(Error(c.name, c.args), c.noRoom) << c.name;
    EXPECT_EQ(Error("physics_world_create", {0.1}), kNoRoom);
    Room_StandInAddInstance(Object_StandInAdd("obj", -1));
    for (const Case& c : cases) EXPECT_EQ(Error(c.name, c.args), c.noWorld) << c.name;
    EXPECT_EQ(Error("physics_world_create", {0}), "Physics: a world's scale must be a finite number greater than 0");
    // The refused scale must not leave a world behind.
    EXPECT_EQ(World(), nullptr);
}

TEST_F(PhysicsCalls, CreatingAWorldTwiceKeepsGravityAndIterations) {
    RoomWithWorld(Object_StandInAdd("obj", -1), 0.1f);
    ASSERT_NE(World(), nullptr);
    Call("physics_world_gravity", {3, 4});
    Call("physics_world_update_iterations", {7});
    CPhysicsWorld* first = World();
    // The second call changes the scale of the existing world from 0.1 to 0.5 instead of making a
    // new one, so bodies and pointers to the world stay valid.
    Call("physics_world_create", {0.5});
    EXPECT_EQ(World(), first);
    EXPECT_FLOAT_EQ(World()->m_pixelToMetre, 0.5f);
    EXPECT_EQ(World()->World().GetGravity(), b2Vec2(3, 4));
    EXPECT_EQ(World()->m_iterations, 7);
    Call("physics_pause_enable", {1});
    EXPECT_TRUE(World()->m_paused);
    Call("physics_world_update_speed", {90});
    EXPECT_EQ(World()->m_updateSpeed, 90);
}

TEST_F(PhysicsCalls, UpdateSpeedAndIterationsKeepWhatAFrameCanStepAndSaySo) {
    RoomWithWorld(Object_StandInAdd("obj", -1), 0.1f);
    qxtest::ConsoleCapture console;
    struct Case {
        const char* name;
        double asked;
        int32_t kept;
        const char* line;  // on the console, or "" for none
    };
    // The stand-in room runs at 30 frames a second: at most 300 steps a frame is 9000 a second.
    const Case cases[] = {
        {"physics_world_update_speed", 9000, 9000, ""},
        {"physics_world_update_speed", 2e9,  9000,
         "physics_world_update_speed(2000000000): more than 300 steps a frame at 30 frames a second; 9000 kept\n"},
        {"physics_world_update_speed", -5, -5, ""},
        {"physics_world_update_iterations", 300, 300, ""},
        {"physics_world_update_iterations", 2e9, 300,
         "physics_world_update_iterations(2000000000): more than 300 iterations a step; 300 kept\n"},
        {"physics_world_update_iterations", 0, 0, ""},
    };
    for (const Case& c : cases) {
        // The console text grows from case to case, so each one compares only what was added after
        // this point.
        const size_t before = console.Text().size();
        // Cutting a value down is no error; the call succeeds and the console alone tells of it.
        EXPECT_EQ(Error(c.name, {c.asked}), "") << c.name << " " << c.asked;
        const bool speed = std::string(c.name) == "physics_world_update_speed";
        EXPECT_EQ(speed ? World()->m_updateSpeed : World()->m_iterations, c.kept) << c.name << " " << c.asked;
        EXPECT_EQ(console.Text().substr(before), c.line) << c.name << " " << c.asked;
    }
}

TEST_F(PhysicsCalls, FixtureBuiltinsFindTheirDefinitionAndScaleByTheWorld) {
    EXPECT_EQ(Error("physics_fixture_set_density", {999, 1}), "The physics fixture does not exist");
    const double fixture = Call("physics_fixture_create", {});
    // Ids are handed out in sequence, so two definitions made in a row differ by one.
    EXPECT_EQ(Call("physics_fixture_create", {}), fixture + 1);
    // The radius is given in pixels and stored in metres, so a world must exist to supply the
    // scale. At 0.1, 10 pixels become the 1.0 checked below.
    EXPECT_EQ(Error("physics_fixture_set_circle_shape", {fixture, 10}), kNoWorld);
    RoomWithWorld(Object_StandInAdd("obj", -1), 0.1f);
    Call("physics_fixture_set_circle_shape", {fixture, 10});
    CPhysicsFixture* definition = PhysicsFixture_Find(int32_t(fixture));
    ASSERT_NE(definition, nullptr);
    EXPECT_FLOAT_EQ(definition->m_definition.shape->m_radius, 1.0f);
    Call("physics_fixture_set_collision_group", {fixture, -3});
    Call("physics_fixture_set_sensor", {fixture, 1});
    Call("physics_fixture_set_kinematic", {fixture});
    EXPECT_EQ(definition->m_definition.filter.groupIndex, -3);
    EXPECT_TRUE(definition->m_definition.isSensor);
    EXPECT_TRUE(definition->m_kinematic);

    Call("physics_fixture_set_polygon_shape", {fixture});
    const double square[][2] = {{0, 0}, {10, 0}, {10, 10}, {5, 12}, {0, 10}, {-2, 8}, {-3, 5}, {-2, 2}, {-1, 1}};
    // Eight points are as many as a Box2D polygon takes here. The ninth is refused and the eight
    // already added remain.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Error("physics_fixture_add_point", {fixture, square[i][0], square[i][1]}), "") << i;
    EXPECT_EQ(Error("physics_fixture_add_point", {fixture, square[8][0], square[8][1]}),
              "The fixture must be a polygon shape, convex, ordered clockwise and have no more than 8 points");
    EXPECT_EQ(definition->Points().size(), 8u);
    Call("physics_fixture_delete", {fixture});
    EXPECT_EQ(PhysicsFixture_Find(int32_t(fixture)), nullptr);
    // Deleting an id that is already gone is silently accepted.
    EXPECT_EQ(Error("physics_fixture_delete", {fixture}), "");
}

TEST_F(PhysicsCalls, BindingNamesItsInstancesByTarget) {
    // The set-up gives obj_a two instances, obj_b one and obj_c none.
    const int32_t a = Object_StandInAdd("obj_a", -1), b = Object_StandInAdd("obj_b", -1), empty = Object_StandInAdd("obj_c", -1);
    CInstance* self = RoomWithWorld(a);
    CInstance* second = Room_StandInAddInstance(a);
    CInstance* other = Room_StandInAddInstance(b);
    const double fixture = Call("physics_fixture_create", {});
    Call("physics_fixture_set_box_shape", {fixture, 4, 4});
    struct Case {
        double target;
        double index;
        const char* error;
    };
    // The cases build on one another, because every bind adds a fixture, and the result is the
    // index on the last instance bound. The calling instance gets 0, then 1 while the second gets
    // its 0, then obj_b's gets 0. Binding to everyone adds 2, 1 and 1, so the call returns 1.
    // Changing the order changes the expected indices.
    const Case cases[] = {
        {-1, 0, ""},                              // the calling instance
        {double(a), 0, ""},                       // both of obj_a's, the second's index last
        {double(other->id), 0, ""},               // by id
        {double(other->id + 50), -1, "  is not valid."},
        {double(empty), -1, ""},                  // an object without instances
        {12345, -1, ""},                          // no such object
        {-3, 1, ""},                              // everyone: the last one's (obj_b's) index
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Call("physics_fixture_bind", {fixture, c.target}, self), c.index) << c.target;
        // An object without instances and a number that names no object bind nothing and raise no
        // error; only an unknown instance id does.
        EXPECT_EQ(TakeError(), c.error) << c.target;
    }
    // Three binds reached the caller: by itself, through its object and through everyone. The
    // other two instances were each reached twice.
    EXPECT_EQ(self->m_pPhysicsObject->FixtureCount(), 3);
    EXPECT_EQ(second->m_pPhysicsObject->FixtureCount(), 2);
    EXPECT_EQ(other->m_pPhysicsObject->FixtureCount(), 2);
    // Nothing can be meant by -1 here, so the call returns -1.
    EXPECT_EQ(Call("physics_fixture_bind", {fixture, -1}), -1);  // no calling instance
    EXPECT_EQ(Call("physics_fixture_bind", {999, -1}, self), -1);
    EXPECT_EQ(TakeError(), "The physics fixture does not exist");
}

TEST_F(PhysicsCalls, BodyBuiltinsNeedABodyAndAWorld) {
    // The world exists, but no fixture is bound, so the instance has no body yet.
    CInstance* self = RoomWithWorld(Object_StandInAdd("obj", -1));
    const char* needBody[] = {"physics_apply_force", "physics_apply_impulse", "physics_apply_local_force",
                              "physics_apply_local_impulse", "physics_mass_properties"};
    // These five builtins all take four numbers, so one argument list serves them.
    for (const char* name : needBody) EXPECT_EQ(Error(name, {0, 0, 1, 1}, self), kNoBody) << name;
    EXPECT_EQ(Error("physics_apply_torque", {1}, self), kNoBody);
    // A getter without a body returns -1, while the setter and the overlap test return 0; all
    // three raise the same error.
    EXPECT_EQ(Call("physics_get_friction", {0}, self), -1);
    EXPECT_EQ(TakeError(), kNoBody);
    EXPECT_EQ(Call("physics_set_friction", {0, 1}, self), 0);
    EXPECT_EQ(TakeError(), kNoBody);
    EXPECT_EQ(Call("physics_test_overlap", {0, 0, 0, -3}, self), 0);
    EXPECT_EQ(TakeError(), kNoBody);
}

TEST_F(PhysicsCalls, MaterialsAndFixtureIndicesOfABody) {
    CInstance* self = At(RoomWithWorld(Object_StandInAdd("obj", -1)), 100, 100);
    EXPECT_EQ(BindBox(self, 10, 1), 0);
    EXPECT_EQ(BindBox(self, 5, 2), 1);
    EXPECT_FLOAT_EQ(Call("physics_get_density", {1}, self), 2);
    // A fixture index the body does not have reads 0.
    EXPECT_EQ(Call("physics_get_density", {5}, self), 0);
    const float mass = self->m_pPhysicsObject->Body()->GetMass();
    Call("physics_set_density", {0, 3}, self);
    // The body's mass is the sum over both boxes, so raising the first one's density from 1 to 3
    // must increase it at once.
    EXPECT_GT(self->m_pPhysicsObject->Body()->GetMass(), mass);
    Call("physics_set_friction", {1, 0.75}, self);
    EXPECT_FLOAT_EQ(Call("physics_get_friction", {1}, self), 0.75);
    // Removal has three results: 1 when the fixture was there, 0 when the body has none of that
    // index, and -1 with an error when the target names no instance.
    EXPECT_EQ(Call("physics_remove_fixture", {-1, 0}, self), 1);
    EXPECT_EQ(Call("physics_remove_fixture", {-1, 0}, self), 0);
    // Index 0 is free again but is not given out a second time.
    EXPECT_EQ(BindBox(self, 5, 1), 2);
    EXPECT_EQ(Call("physics_remove_fixture", {double(self->id) + 7, 1}, self), -1);
    EXPECT_EQ(TakeError(), "  is not valid.");
}

TEST_F(PhysicsCalls, ForcesAndOverlapsUseTheWorldsScale) {
    const int32_t object = Object_StandInAdd("obj", -1);
    CInstance* self = At(RoomWithWorld(object, 0.1f), 100, 100);
    CInstance* far = At(Room_StandInAddInstance(object), 400, 100);
    BindBox(self, 10, 1);
    BindBox(far, 10, 0);
    Call("physics_apply_impulse", {100, 100, 2, 0}, self);
    const b2Body* body = self->m_pPhysicsObject->Body();
    // The point is scaled to metres but the impulse is not: 2 divided by the mass is the speed,
    // with no factor of 0.1.
    EXPECT_NEAR(body->GetLinearVelocity().x, 2 / body->GetMass(), 1e-4);
    EXPECT_EQ(body->GetAngularVelocity(), 0);  // at the centre: no turn
    // The target -3 stands for everyone, the caller included, so the body is found to overlap
    // itself where it really is.
    EXPECT_EQ(Call("physics_test_overlap", {100, 100, 0, -3}, self), 1);  // its own place
    EXPECT_EQ(Call("physics_test_overlap", {100, 100, 0, double(far->id)}, self), 0);
    // The body is only tried at 395, 5 pixels from the other's centre; it stays at 100.
    EXPECT_EQ(Call("physics_test_overlap", {395, 100, 45, double(far->id)}, self), 1);
    // An unknown target gives 0, the same as no overlap, so only the error text tells them apart.
    EXPECT_EQ(Call("physics_test_overlap", {395, 100, 0, double(far->id) + 9}, self), 0);
    EXPECT_EQ(TakeError(), "physics_test_overlap:   is not valid.");
    // With the centre at the origin any inertia above 0 will do, so 50 is accepted and the mass
    // becomes exactly 5, whatever the fixtures add up to.
    Call("physics_mass_properties", {5, 0, 0, 50}, self);
    EXPECT_FLOAT_EQ(body->GetMass(), 5);
}

}  // namespace
