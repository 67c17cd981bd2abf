// An instance's body: moving and pushing it, its per-fixture values, removing fixtures, and the
// values it refuses.
#include "physics/Test_PhysicsSupport.h"

namespace physicstest {
namespace {

// Each test gets a fresh world. At a scale of 1 a pixel is a metre, so instance coordinates and
// Box2D's are the same numbers.
class PhysicsBodyTest : public PhysicsTest {
protected:
    CPhysicsWorld world_{1.0f, 60};
};

TEST_F(PhysicsBodyTest, VelocityTurnsAStaticBodyKinematicButSpinDoesNot) {
    struct Case {
        const char* name;
        std::function<void(CPhysicsObject&)> set;
        b2BodyType type;
        bool moves;
    };
    // Box2D never moves a static body and ignores a spin set on one, so only a velocity other than
    // zero has to change the type.
    const Case cases[] = {
        {"velocity", [](CPhysicsObject& o) { o.SetLinearVelocity(5, 0); }, b2_kinematicBody, true},
        {"zero velocity", [](CPhysicsObject& o) { o.SetLinearVelocity(0, 0); }, b2_staticBody, false},
        {"spin", [](CPhysicsObject& o) { o.SetAngularVelocity(90); }, b2_staticBody, false},
    };
    for (const Case& c : cases) {
        // A new ball for each case, since the type change would carry over. The last argument,
        // density 0, makes it static.
        Thing& post = Ball(world_, 0, 0, 0, 1, 0);
        c.set(*post.body);
        world_.Update(60, false);
        EXPECT_EQ(post.body->Body()->GetType(), c.type) << c.name;
        EXPECT_EQ(post.x != 0 || post.imageAngle != 0, c.moves) << c.name;
    }
}

TEST_F(PhysicsBodyTest, ForcesWakeDynamicBodiesAndLeaveOthersAlone) {
    world_.SetGravity(0, 0);
    Thing& ball = Ball(world_, 0, 0, 0);
    // Put to sleep first, and without gravity, so that only the force can account for its being
    // awake.
    ball.body->Body()->SetAwake(false);
    ball.body->ApplyForce(0, 0, 10, 0);
    EXPECT_TRUE(ball.body->Body()->IsAwake());
    Thing& mover = Ball(world_, 0, 5, 0, 1, 0);
    mover.body->SetLinearVelocity(1, 0);  // kinematic now
    mover.body->ApplyImpulse(5, 0, 100, 0);
    mover.body->ApplyTorque(100);
    // The impulse and the torque must leave no trace: a kinematic body keeps the velocity it was
    // given.
    EXPECT_EQ(mover.body->Body()->GetLinearVelocity(), b2Vec2(1, 0));
    EXPECT_EQ(mover.body->Body()->GetAngularVelocity(), 0);
}

TEST_F(PhysicsBodyTest, FixtureIndicesAreNeverReusedAndMissingOnesReadZero) {
    Thing& thing = Ball(world_, 0, 0, 0, 1, 2);
    CPhysicsFixture* fixture = PhysicsFixture_Create();
    fixture->SetBoxShape(1, 1);
    fixture->m_definition.density = 1;
    // The ball's own shape holds index 0. Once that is removed the next fixture gets 2, not 0, so
    // an index a script has kept never comes to mean another fixture.
    EXPECT_EQ(Bind(world_, fixture, thing), 1);
    EXPECT_EQ(thing.body->GetDensity(5), 0);
    EXPECT_EQ(thing.body->GetFriction(5), 0);
    EXPECT_TRUE(thing.body->RemoveFixture(0));
    EXPECT_FALSE(thing.body->RemoveFixture(0));
    EXPECT_EQ(Bind(world_, fixture, thing), 2);
    EXPECT_EQ(thing.body->GetDensity(0), 0);
    PhysicsFixture_Delete(fixture->m_id);
}

TEST_F(PhysicsBodyTest, DensityChangesTheMassAtOnce) {
    Thing& thing = Box(world_, 0, 0, 0, 1, 1);
    // Half a side is 1, so the area is 2 x 2 = 4, and density 1 gives mass 4; density 3 gives 12.
    // Box2D recomputes the mass only when asked, so SetDensity has to ask.
    EXPECT_FLOAT_EQ(thing.body->Body()->GetMass(), 4);
    thing.body->SetDensity(0, 3);
    EXPECT_FLOAT_EQ(thing.body->Body()->GetMass(), 12);
    EXPECT_FLOAT_EQ(thing.body->GetDensity(0), 3);
}

TEST_F(PhysicsBodyTest, PositionAndRotationSetTheTransformAndWake) {
    Thing& thing = Ball(world_, 0, 0, 0);
    thing.body->Body()->SetAwake(false);
    thing.body->SetPosition(3, 4);
    EXPECT_EQ(thing.body->Body()->GetPosition(), b2Vec2(3, 4));
    EXPECT_TRUE(thing.body->Body()->IsAwake());
    thing.body->SetRotation(180);
    // Degrees go in and Box2D holds radians: 180 becomes pi. Turning must not shift the position
    // set before.
    EXPECT_FLOAT_EQ(thing.body->Body()->GetAngle(), 3.1415927f);
    EXPECT_EQ(thing.body->Body()->GetPosition(), b2Vec2(3, 4));
}

TEST_F(PhysicsBodyTest, NonFiniteValuesNeverReachTheBody) {
    Thing& thing = Ball(world_, 0, 0, 0);
    // The last call's value is finite and still refused, so coordinates have a limit of their own.
    const std::function<void(CPhysicsObject&)> calls[] = {
        [](CPhysicsObject& o) { o.SetPosition(NAN, 0); },
        [](CPhysicsObject& o) { o.SetRotation(INFINITY); },
        [](CPhysicsObject& o) { o.SetLinearVelocity(0, -INFINITY); },
        [](CPhysicsObject& o) { o.SetAngularVelocity(NAN); },
        [](CPhysicsObject& o) { o.ApplyForce(0, 0, NAN, 0); },
        [](CPhysicsObject& o) { o.ApplyLocalImpulse(INFINITY, 0, 1, 0); },
        [](CPhysicsObject& o) { o.SetMassProperties(NAN, 0, 0, 1); },
        [](CPhysicsObject& o) { o.SetDensity(0, INFINITY); },
        [](CPhysicsObject& o) { o.SetLinearDamping(NAN); },
        [](CPhysicsObject& o) { o.SetPosition(2e9f, 0); },
    };
    for (const auto& call : calls) {
        // Cleared before each call, so that every call has to raise its own error.
        Runtime_Error_ClearFlag();
        call(*thing.body);
        EXPECT_NE(ErrorText().find("Physics: "), std::string::npos);
    }
    // A bad value that slipped in might show only after the solver has spread it, so the world is
    // stepped before the body is examined.
    world_.Update(60, false);
    const b2Body& body = *thing.body->Body();
    EXPECT_TRUE(body.GetPosition().IsValid() && std::isfinite(body.GetAngle()) && body.GetLinearVelocity().IsValid());
    EXPECT_TRUE(std::isfinite(body.GetMass()) && std::isfinite(body.GetLinearDamping()));
}

// Debian's library keeps its assertions: each of these would stop the program inside it.
TEST_F(PhysicsBodyTest, WhatTheLibraryWouldAssertOnIsRefused) {
    // A small box far from its body's origin: its inertia about the centre is lost to rounding.
    Thing& thing = Make(0, 0, 0);
    CPhysicsFixture* far = PhysicsFixture_Create();
    far->SetPolygonShape();
    // Floats near 100000 lie 1/128 apart, so 0.01 becomes about 0.0078. The inertia about the
    // origin is near 2e10 times the mass, and the share that belongs to the shape itself is far
    // below what a float of that size can hold.
    for (auto [x, y] : {std::pair{1e5f, 1e5f}, {1e5f + 0.01f, 1e5f}, {1e5f + 0.01f, 1e5f + 0.01f}}) far->AddPoint(x, y);
    far->m_definition.density = 1;
    // The bind is refused as a whole, with -1 instead of an index.
    EXPECT_EQ(Bind(world_, far, thing), -1);
    EXPECT_NE(ErrorText().find("without rotational inertia"), std::string::npos);
    PhysicsFixture_Delete(far->m_id);

    Thing& ball = Ball(world_, 0, 0, 0, 1, 1);
    Runtime_Error_ClearFlag();
    ball.body->SetMassProperties(2, 3, 0, 10);  // 10 < 2 x 3 x 3
    EXPECT_NE(ErrorText().find("inertia must exceed"), std::string::npos);
    // With the centre at 1 the inertia only has to exceed 2 x 1 x 1 = 2, so 10 is accepted.
    ball.body->SetMassProperties(2, 1, 0, 10);
    EXPECT_FLOAT_EQ(ball.body->Body()->GetMass(), 2);
    Runtime_Error_ClearFlag();
    ball.body->SetLinearDamping(-1);
    EXPECT_NE(ErrorText().find("must not be negative"), std::string::npos);
    Runtime_Error_ClearFlag();
    ball.body->SetDensity(0, -2);
    EXPECT_NE(ErrorText().find("must not be negative"), std::string::npos);
    // Each change makes Box2D recompute the mass data; the ball must come out of it free to turn
    // again.
    ball.body->SetFixedRotation(true);
    ball.body->SetFixedRotation(false);
    EXPECT_FALSE(ball.body->Body()->IsFixedRotation());
}

TEST_F(PhysicsBodyTest, DestroyedBodiesLeaveTheWorldAndTheObjectStaysInert) {
    Thing& thing = Ball(world_, 0, 0, 0);
    // Only the Box2D body goes. The object stays with a null Body(), so every call on it must cope
    // with that.
    world_.DestroyBody(thing.body);
    EXPECT_EQ(world_.World().GetBodyCount(), 0);
    EXPECT_EQ(thing.body->Body(), nullptr);
    thing.body->SetPosition(1, 1);
    EXPECT_FALSE(thing.body->RemoveFixture(0));
}

}  // namespace
}  // namespace physicstest

namespace physicstest {
namespace {

TEST_F(PhysicsBodyTest, OverlapIsTestedWithTheFirstBodyMovedAndTheOtherWhereItIs) {
    Thing& ball = Ball(world_, 0, 0, 0, 1);
    Thing& crate = Box(world_, 0, 10, 0, 1, 1);
    EXPECT_TRUE(world_.TestOverlap(ball.body, ball.body, 0.5f, 0, 0));  // itself, nearby
    EXPECT_FALSE(world_.TestOverlap(ball.body, crate.body, 0, 0, 0));
    // The crate spans 9 to 11, and a ball of radius 1 at 8.5 reaches 9.5.
    EXPECT_TRUE(world_.TestOverlap(ball.body, crate.body, 8.5f, 0, 0));
    // Unturned, the crate's near side is at 2.2 - 1 = 1.2, short of the ball's edge at 1. Turned
    // by 45 degrees, its corner reaches 2.2 - 1.414 = 0.786.
    EXPECT_TRUE(world_.TestOverlap(crate.body, ball.body, 2.2f, 0, 0.7854f));  // turned, a corner reaches in
    EXPECT_FALSE(world_.TestOverlap(crate.body, ball.body, 2.2f, 0, 0));
    // A missing body or a position that is not a number counts as no overlap.
    EXPECT_FALSE(world_.TestOverlap(nullptr, ball.body, 0, 0, 0));
    EXPECT_FALSE(world_.TestOverlap(ball.body, crate.body, NAN, 0, 0));
}

}  // namespace
}  // namespace physicstest
