// An instance's body: moving and pushing it, its per-fixture values, removing fixtures, and the
// values it refuses.
#include "physics/Test_PhysicsSupport.h"

namespace physicstest {
namespace {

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
    const Case cases[] = {
        {"velocity", [](CPhysicsObject& o) { o.SetLinearVelocity(5, 0); }, b2_kinematicBody, true},
        {"zero velocity", [](CPhysicsObject& o) { o.SetLinearVelocity(0, 0); }, b2_staticBody, false},
        {"spin", [](CPhysicsObject& o) { o.SetAngularVelocity(90); }, b2_staticBody, false},
    };
    for (const Case& c : cases) {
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
    ball.body->Body()->SetAwake(false);
    ball.body->ApplyForce(0, 0, 10, 0);
    EXPECT_TRUE(ball.body->Body()->IsAwake());
    Thing& mover = Ball(world_, 0, 5, 0, 1, 0);
    mover.body->SetLinearVelocity(1, 0);  // kinematic now
    mover.body->ApplyImpulse(5, 0, 100, 0);
    mover.body->ApplyTorque(100);
    EXPECT_EQ(mover.body->Body()->GetLinearVelocity(), b2Vec2(1, 0));
    EXPECT_EQ(mover.body->Body()->GetAngularVelocity(), 0);
}

TEST_F(PhysicsBodyTest, FixtureIndicesAreNeverReusedAndMissingOnesReadZero) {
    Thing& thing = Ball(world_, 0, 0, 0, 1, 2);
    CPhysicsFixture* fixture = PhysicsFixture_Create();
    fixture->SetBoxShape(1, 1);
    fixture->m_definition.density = 1;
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
    EXPECT_FLOAT_EQ(thing.body->Body()->GetAngle(), 3.1415927f);
    EXPECT_EQ(thing.body->Body()->GetPosition(), b2Vec2(3, 4));
}

TEST_F(PhysicsBodyTest, NonFiniteValuesNeverReachTheBody) {
    Thing& thing = Ball(world_, 0, 0, 0);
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
    };
    for (const auto& call : calls) {
        Runtime_Error_ClearFlag();
        call(*thing.body);
        EXPECT_NE(ErrorText().find("must be a finite number"), std::string::npos);
    }
    world_.Update(60, false);
    const b2Body& body = *thing.body->Body();
    EXPECT_TRUE(body.GetPosition().IsValid() && std::isfinite(body.GetAngle()) && body.GetLinearVelocity().IsValid());
    EXPECT_TRUE(std::isfinite(body.GetMass()) && std::isfinite(body.GetLinearDamping()));
}

TEST_F(PhysicsBodyTest, DestroyedBodiesLeaveTheWorldAndTheObjectStaysInert) {
    Thing& thing = Ball(world_, 0, 0, 0);
    world_.DestroyBody(thing.body);
    EXPECT_EQ(world_.World().GetBodyCount(), 0);
    EXPECT_EQ(thing.body->Body(), nullptr);
    thing.body->SetPosition(1, 1);
    EXPECT_FALSE(thing.body->RemoveFixture(0));
}

}  // namespace
}  // namespace physicstest
