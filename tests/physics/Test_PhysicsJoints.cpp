// Joints through their builtins: creation by instance arguments, values in script units, motors,
// gears and what goes when a joint's body or the joint under a gear goes.
#include <cmath>

#include "physics/Physics_Joint.h"
#include "physics/Test_PhysicsCalls.h"
#include "room/Command_Instance.h"

namespace {

using physicstest::PhysicsCalls;

constexpr double kPi = 3.14159265358979;

// Three boxes A, B and C stand in a row at x = 100, 200 and 300 pixels. The world's scale is 0.1,
// so their bodies lie at 10, 20 and 30 metres. Creation builtins take instance ids and give back a
// joint id, which the value, motor and delete builtins then take.
class PhysicsJoints : public PhysicsCalls {
protected:
    // The order matters: RoomWithWorld makes the world along with A, so it must run before the
    // other instances are added and before BindBox gives the three their bodies.
    void SetUp() override {
        PhysicsCalls::SetUp();
        object_ = Object_StandInAdd("obj", -1);
        empty_ = Object_StandInAdd("obj_empty", -1);
        a_ = At(RoomWithWorld(object_, 0.1f), 100, 100);
        b_ = At(Room_StandInAddInstance(object_), 200, 100);
        c_ = At(Room_StandInAddInstance(object_), 300, 100);
        for (CInstance* instance : {a_, b_, c_}) BindBox(instance, 10, 1);
    }
    // The pointer is followed at each call, so A() cannot be used once a test has destroyed the
    // instance and set a_ to null.
    double A() const { return a_->id; }
    double B() const { return b_->id; }
    double C() const { return c_->id; }
    // After the anchor come the limits in degrees, limit on, maximum torque 10, motor speed 2,
    // motor off and collision off. The value tables below rely on these numbers.
    double Revolute(double first, double second) {
        return Call("physics_joint_revolute_create", {first, second, 150, 100, -45, 45, 1, 10, 2, 0, 0});
    }
    // The anchor is followed by the axis (1, 0), limits -10 and 10, limit on, maximum force 5,
    // motor speed 1, motor off and collision off. Torque or force comes before speed here and in
    // Revolute.
    double Prismatic(double first, double second) {
        return Call("physics_joint_prismatic_create", {first, second, 250, 100, 1, 0, -10, 10, 1, 5, 1, 0, 0});
    }
    // The anchors are fixed points 100 pixels apart, whichever two bodies are passed, so the rest
    // length is 100 even for B and C.
    double Distance(double first, double second) {
        return Call("physics_joint_distance_create", {first, second, 100, 100, 200, 100, 0});
    }
    // An error raised here is not taken, so a test that reads values this way checks TakeError
    // once at its end.
    static double Get(double joint, double field) { return Call("physics_joint_get_value", {joint, field}); }
    static void Step(int frames) {
        for (int i = 0; i < frames; ++i) World()->Update(60, false);
    }

    int32_t object_ = -1, empty_ = -1;
    // These are borrowed pointers that the fixture does not free. A test that destroys an instance
    // sets its pointer to null itself.
    CInstance* a_ = nullptr;
    CInstance* b_ = nullptr;
    CInstance* c_ = nullptr;
};

// Each row passes two instance arguments to the same creator with A as the calling instance, and
// compares the whole error text, where an empty text means the joint was made.
TEST_F(PhysicsJoints, InstanceArgumentsResolveOrReport) {
    struct Case {
        double first, second;
        std::string error;
    };
    const char* const noBody = "physics_joint_distance_create: An instance does not have an associated physics representation";
    // This instance gets no BindBox, so its id resolves but there is no body behind it.
    CInstance* bare = Room_StandInAddInstance(empty_);
    // The two objects are numbered 0 and 1, which is why empty_ + 1 is reported as 2. In the last
    // row -1 names A twice, and one body cannot be both ends of a joint.
    const Case cases[] = {
        {-1, B(), ""},                                                   // the calling instance
        {-2, B(), ""},                                                   // the other one (the same here)
        {double(object_), B(), ""},                                      // the object's first instance
        {double(empty_) + 1, B(), "Unable to find instance: 2"},         // no such object
        {A(), A() + 99, "Unable to find instance: " + std::to_string(a_->id + 99)},  // no such id
        {A(), double(bare->id), noBody},
        {-1, -1, "Physics: a joint needs the bodies of two different instances"},
    };
    for (const Case& c : cases) {
        Runtime_Error_ClearFlag();
        const double id = Call("physics_joint_distance_create", {c.first, c.second, 100, 100, 200, 100, 0}, a_);
        EXPECT_EQ(TakeError(), c.error) << c.first << " " << c.second;
        // Both sides are truth values: an id of 1 or more must come back exactly when no error was
        // expected.
        EXPECT_EQ(id >= 1, c.error.empty()) << c.first;
    }
    // The first object with instances but none left: the object's number is reported.
    Object_StandInAdd("obj_none", -1);
    // The object just added takes number 2, which the table used as an unknown object. A known
    // object without instances gives the same report.
    EXPECT_EQ(Error("physics_joint_weld_create", {2, A(), 0, 0, 0, 0, 0, 0}), "Unable to find instance: 2");
}

TEST_F(PhysicsJoints, IdsRiseAcrossRoomsAndWorlds) {
    const double first = Distance(A(), B());
    EXPECT_GE(first, 1);
    EXPECT_EQ(Distance(B(), C()), first + 1);
    // The world goes with its room: its records go too, the counter does not start again.
    delete Room_Current()->physicsWorld;
    // Deleting the world leaves the room's pointer as it was. The builtins look at that pointer to
    // decide whether a world exists, so it has to be cleared by hand.
    Room_Current()->physicsWorld = nullptr;
    EXPECT_EQ(Error("physics_joint_get_value", {first, 0}), "A joint does not exist");
    Call("physics_world_create", {0.1});
    // The old bodies went with the old world, so A and B are bound again. C is left without a new
    // body and is not used from here on.
    for (CInstance* instance : {a_, b_}) BindBox(instance, 10, 1);
    const double third = Distance(A(), B());
    EXPECT_EQ(third, first + 2);
    // With a world present, deleting an id whose joint is already gone is silent, whereas reading
    // a value from such an id is an error.
    EXPECT_EQ(Error("physics_joint_delete", {first + 1}), "");
    // A second room with a world of its own goes on from the first room's ids, and the first
    // room's joint stays filed while that room is not current.
    CRoom* firstRoom = Room_Current();
    RoomTable::SetLength(2);
    RoomTable::Put(1, new CRoom());
    Room_SetCurrent(RoomTable::Get(1));
    CInstance* d = At(RoomWithWorld(object_, 0.1f), 100, 300);
    CInstance* e = At(Room_StandInAddInstance(object_), 200, 300);
    for (CInstance* instance : {d, e}) BindBox(instance, 10, 1);
    EXPECT_EQ(Distance(double(d->id), double(e->id)), first + 3);
    // This reads a joint of the first room while the second is current, and the read of first + 3
    // below does the reverse. Lookup by id does not depend on the current room.
    EXPECT_NEAR(Get(third, 15), 100, 1e-3);
    Room_SetCurrent(firstRoom);
    EXPECT_EQ(Distance(A(), B()), first + 4);
    EXPECT_NEAR(Get(first + 3, 15), 100, 1e-3);
    EXPECT_EQ(TakeError(), "");
}

TEST_F(PhysicsJoints, ValuesComeBackInScriptUnits) {
    struct Case {
        const char* what;
        double joint;
        double field;
        double value;
    };
    // All joints are made while the bodies stand at their starting places, because a joint takes
    // its anchors and reference pose at creation. Moving C first would shift the zero of the
    // prismatic translation.
    const double revolute = Revolute(A(), B());
    const double distance = Distance(B(), C());
    const double rope = Call("physics_joint_rope_create", {A(), C(), 100, 100, 300, 100, 250, 0});
    const double wheel = Call("physics_joint_wheel_create", {A(), C(), 300, 100, 0, 1, 1, 20, 3, 4, 0.5, 0});
    const double weld = Call("physics_joint_weld_create", {B(), C(), 250, 100, 30, 2, 0.25, 0});
    const double friction = Call("physics_joint_friction_create", {A(), B(), 150, 100, 7, 8, 0});
    const double prismatic = Prismatic(A(), C());
    // Ground anchors 100 pixels above A and B; B's own anchor is 1 metre below its centre, in
    // metres as given, so its segment is 11 metres.
    const double pulley = Call("physics_joint_pulley_create", {A(), B(), 100, 0, 200, 0, 0, 0, 0, 1, 1, 0});
    // C one metre along the prismatic axis, moving at 2 metres a second.
    b2Body* body = c_->m_pPhysicsObject->Body();
    // The body is moved directly and the world is not stepped afterwards, so no solver pulls C
    // back. The prismatic joint then reads 1 metre as 10 pixels, while the distance joint still
    // gives its rest length of 100.
    body->SetTransform(body->GetPosition() + b2Vec2(1, 0), 0);
    body->SetLinearVelocity(b2Vec2(2, 0));
    // One field number can mean different things by kind: 15 is the length of a distance joint,
    // segment A of a pulley, and 0 for a rope. A field that a kind lacks reads 0 without an error,
    // as the check after the loop confirms.
    const Case cases[] = {
        {"revolute lower in degrees", revolute, 19, -45},
        {"revolute upper in degrees", revolute, 20, 45},
        {"revolute limit on", revolute, 21, 1},
        {"revolute angle in radians", revolute, 8, 0},
        {"revolute motor speed", revolute, 7, 2},
        {"revolute max torque", revolute, 10, 10},
        {"revolute anchor in pixels", revolute, 0, 150},
        {"distance length in pixels", distance, 15, 100},
        {"distance has no motor", distance, 7, 0},
        {"rope length is not a distance's", rope, 15, 0},
        {"rope max length in pixels", rope, 22, 250},
        {"wheel frequency kept", wheel, 18, 4},
        {"wheel damping ratio kept", wheel, 17, 0.5},
        {"wheel motor speed", wheel, 7, 3},
        {"weld reference angle negated", weld, 8, -30 * kPi / 180},
        {"weld frequency", weld, 18, 2},
        {"friction max torque", friction, 23, 8},
        {"friction max force", friction, 24, 7},
        {"pulley segment A in pixels", pulley, 15, 100},
        {"pulley segment B in pixels", pulley, 16, 110},
        {"pulley has no rest length 2 of a distance's", distance, 16, 0},
        {"prismatic motor speed", prismatic, 7, 1},
        {"prismatic translation in pixels", prismatic, 11, 10},
        {"prismatic speed unscaled", prismatic, 12, 2},
        {"prismatic max motor force", prismatic, 14, 5},
        {"wheel max motor torque", wheel, 10, 20},
        {"no such field", revolute, 25, 0},
        {"not the revolute's", revolute, 22, 0},
    };
    for (const Case& c : cases) EXPECT_NEAR(Get(c.joint, c.field), c.value, 1e-4) << c.what;
    EXPECT_EQ(TakeError(), "");
    // The library holds the revolute limits in radians.
    const auto* library = static_cast<b2RevoluteJoint*>(PhysicsJoint_Find(int32_t(revolute))->m_joint);
    EXPECT_NEAR(library->GetLowerLimit(), -kPi / 4, 1e-6);
    EXPECT_NEAR(library->GetUpperLimit(), kPi / 4, 1e-6);
}

TEST_F(PhysicsJoints, SetValueTakesMetresAndIgnoresWhatAKindHasNot) {
    const double revolute = Revolute(A(), B());
    const double distance = Distance(B(), C());
    const double prismatic = Prismatic(A(), C());
    const double wheel = Call("physics_joint_wheel_create", {A(), C(), 300, 100, 0, 1, 1, 20, 3, 4, 0.5, 0});
    const double rope = Call("physics_joint_rope_create", {A(), C(), 100, 100, 300, 100, 250, 0});
    const double friction = Call("physics_joint_friction_create", {A(), B(), 150, 100, 7, 8, 0});
    struct Case {
        const char* what;
        double joint, field, value;
        double read;  // the field read back afterwards
        const char* error;
    };
    const char* const crossed = "Physics: a joint's lower limit must not exceed its upper limit";
    const char* const negative = "Physics: a friction joint's maximum must not be negative";
    // The rows run in order on the same joints, so later ones build on earlier ones. The lower
    // limit is -90 when 60 is tried against the upper limit 45; the call is refused and -90 stays.
    // Lengths go in as metres and come out as pixels, so 5 reads back as 50.
    const Case cases[] = {
        {"distance length in metres", distance, 15, 5, 50, ""},
        {"no motor on a distance joint, and no report", distance, 7, 9, 0, ""},
        {"revolute lower limit in degrees", revolute, 19, -90, -90, ""},
        {"revolute limits may not cross", revolute, 19, 60, -90, crossed},
        {"revolute limit off at 0.5 or below", revolute, 21, 0.4, 0, ""},
        {"prismatic max motor force", prismatic, 14, 9, 9, ""},
        {"wheel max motor torque", wheel, 10, 12, 12, ""},
        {"rope max length in metres", rope, 22, 5, 50, ""},
        {"friction max torque", friction, 23, 3, 3, ""},
        {"friction max force", friction, 24, 4, 4, ""},
        {"friction maximum not negative", friction, 24, -1, 4, negative},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Error("physics_joint_set_value", {c.joint, c.field, c.value}), c.error) << c.what;
        EXPECT_NEAR(Get(c.joint, c.field), c.read, 1e-3) << c.what;
    }
    EXPECT_EQ(TakeError(), "");
    // A spring on the distance joint lets it stretch; without one it is a rod.
    Call("physics_joint_set_value", {distance, 18, 3});
    // This pointer is kept across the next set_value call, so the test relies on the joint being
    // changed in place and not made anew.
    auto* joint = static_cast<b2DistanceJoint*>(PhysicsJoint_Find(int32_t(distance))->m_joint);
    EXPECT_GT(joint->GetStiffness(), 0);
    EXPECT_GT(joint->GetMaxLength(), joint->GetLength());
    Call("physics_joint_set_value", {distance, 18, 0});
    // Frequency 0 takes the slack away again: both bounds fall back onto the rest length, which
    // the table above left at 5 metres.
    EXPECT_EQ(joint->GetMinLength(), joint->GetLength());
    EXPECT_EQ(joint->GetMaxLength(), joint->GetLength());
    EXPECT_EQ(Error("physics_joint_set_value", {999, 7, 1}), "A joint does not exist");
    EXPECT_EQ(Error("physics_joint_enable_motor", {999, 1}), "A joint does not exist");
    Call("physics_joint_enable_motor", {revolute, 1});
    // Revolute creates the joint with its motor off, so only the enable call can have turned it
    // on.
    EXPECT_TRUE(static_cast<b2RevoluteJoint*>(PhysicsJoint_Find(int32_t(revolute))->m_joint)->IsMotorEnabled());
}

// A refused gear returns -1 in both failing cases, but only an unknown joint id raises an error;
// an existing joint of the wrong kind is turned down silently.
TEST_F(PhysicsJoints, GearsTakeRevoluteAndPrismaticJointsOnly) {
    const double revolute = Revolute(A(), B());
    const double prismatic = Prismatic(A(), C());
    const double distance = Distance(B(), C());
    EXPECT_GE(Call("physics_joint_gear_create", {B(), C(), revolute, prismatic, 1}), 1);
    EXPECT_EQ(Call("physics_joint_gear_create", {B(), C(), revolute, distance, 1}), -1);
    EXPECT_EQ(TakeError(), "");
    EXPECT_EQ(Call("physics_joint_gear_create", {B(), C(), revolute, 999, 1}), -1);
    EXPECT_EQ(TakeError(), "A joint does not exist");
    // The limits 10 and -10 are crossed at creation, which gives the same message as crossing them
    // later through set_value.
    EXPECT_EQ(Error("physics_joint_prismatic_create", {A(), B(), 0, 0, 1, 0, 10, -10, 1, 0, 0, 0, 0}),
              "Physics: a joint's lower limit must not exceed its upper limit");
}

// A Box2D gear joint keeps pointers to the two joints it couples, so it has to be destroyed before
// either of them. The steps after each removal run the solver, which would follow a pointer left
// behind.
TEST_F(PhysicsJoints, AGearGoesBeforeTheJointsAndBodiesUnderIt) {
    const double revolute = Revolute(A(), B());
    const double prismatic = Prismatic(A(), C());
    const double gear = Call("physics_joint_gear_create", {B(), C(), revolute, prismatic, 1});
    Step(5);
    Call("physics_joint_delete", {revolute});
    EXPECT_EQ(Error("physics_joint_get_value", {gear, 0}), "A joint does not exist");
    Step(5);
    // Through the body: A carries the prismatic joint and a new gear rests on it.
    const double revolute2 = Revolute(A(), B());
    const double gear2 = Call("physics_joint_gear_create", {B(), C(), revolute2, prismatic, 2});
    // This must stop the test on failure: with -1 in gear2, the later check that the joint does
    // not exist would pass without proving anything.
    ASSERT_GE(gear2, 1);
    Command_InstanceDestroy(a_);
    Room_Current()->RemoveDeadInstances();
    a_ = nullptr;
    // The gear joins B and C and does not name A, yet it must go, because both joints under it end
    // at A.
    for (double joint : {revolute2, prismatic, gear2}) EXPECT_EQ(Error("physics_joint_get_value", {joint, 0}), "A joint does not exist");
    Step(5);
    EXPECT_EQ(World()->World().GetJointCount(), 0);
}

TEST_F(PhysicsJoints, AChainOfRevoluteJointsHangs) {
    // B hangs from a static A by a revolute joint at A's centre: B swings, its distance to the
    // pivot stays.
    CInstance* pivot = At(Room_StandInAddInstance(object_), 100, 300);
    // The 0 makes the body static, so the pivot stays in place while gravity acts on B.
    BindBox(pivot, 5, 0);
    const double joint = Call("physics_joint_revolute_create", {double(pivot->id), B(), 100, 300, 0, 0, 0, 0, 0, 0, 0});
    Step(60);
    const b2Vec2 p = b_->m_pPhysicsObject->Body()->GetPosition();
    // In metres the pivot is at (10, 30) and B starts at (20, 10), so the distance to keep is the
    // root of 10 * 10 + 20 * 20, about 22.36.
    EXPECT_NEAR(std::hypot(p.x - 10, p.y - 30), std::hypot(20 - 10, 10 - 30), 0.05);
    // Magnitudes are added so that either component is enough and opposite signs cannot cancel.
    EXPECT_GT(std::fabs(Get(joint, 4)) + std::fabs(Get(joint, 5)), 0);  // the pivot holds it up
}

TEST_F(PhysicsJoints, CreatorsNeedAWorld) {
    delete Room_Current()->physicsWorld;
    Room_Current()->physicsWorld = nullptr;
    EXPECT_EQ(Error("physics_joint_revolute_create", {A(), B(), 0, 0, 0, 0, 0, 0, 0, 0, 0}),
              "The current room does not have a physics world representation");
    // The world is checked before the id is looked up, so the report is about the world and not
    // about joint 1.
    EXPECT_EQ(Error("physics_joint_delete", {1}), "The current room does not have a physics world representation");
}

}  // namespace
