// The frame's contacts: one record per fixture pair with a manifold per solving step, a sensor's
// single touch, the manifold limit, contact points by index, and fixtures or bodies that go
// while the frame's records are still pending.
#include "common/Test_DataImageSupport.h"
#include "physics/Test_PhysicsSupport.h"

namespace physicstest {
namespace {

class PhysicsContactTest : public PhysicsTest {
protected:
    // A static floor (object 0) and a box (object 1) resting on it, which collide.
    void SetUp() override {
        PhysicsTest::SetUp();
        TheLog().pairs = {{0, 1}};
    }
    Thing& Floor(CPhysicsWorld& world) { return Box(world, 0, 0, 10, 10, 0); }
    Thing& Resting(CPhysicsWorld& world, float x = 0) { return Box(world, 1, x, -0.99f, 1, 1); }
    // Points seen by each collision event.
    std::vector<int32_t> PointsPerEvent(CPhysicsWorld& world) {
        std::vector<int32_t> points;
        TheLog().onCollide = [&](Thing& a, Thing&) { points.push_back(world.GetContactPointCount(a.AsInstance())); };
        world.Update(60, false);
        TheLog().onCollide = nullptr;
        return points;
    }
};

TEST_F(PhysicsContactTest, ARestingPairGivesOneEventPerFrameWithAManifoldPerStep) {
    struct Case {
        int32_t updateSpeed;
        int32_t points;  // a flat box on a floor touches at 2 points per manifold
    };
    for (const Case& c : {Case{60, 2}, Case{180, 6}}) {
        CPhysicsWorld world(1.0f, c.updateSpeed);
        Floor(world);
        Resting(world);
        for (int frame = 0; frame < 3; ++frame) {
            TheLog().collisions.clear();
            EXPECT_EQ(PointsPerEvent(world), std::vector<int32_t>{c.points}) << c.updateSpeed << " frame " << frame;
        }
        EXPECT_EQ(world.Contacts().Count(), 0);
    }
}

TEST_F(PhysicsContactTest, NineStepsAFrameWarnOnceAndStillGiveOneEvent) {
    CPhysicsWorld world(1.0f, 540);
    Floor(world);
    Resting(world);
    qxtest::ConsoleCapture console;
    EXPECT_EQ(PointsPerEvent(world), std::vector<int32_t>{16});  // 8 manifolds kept
    EXPECT_EQ(console.Text(), "WARNING: Too many manifolds in collision\n");
}

TEST_F(PhysicsContactTest, ASensorReportsOnceWhenTheOverlapBegins) {
    CPhysicsWorld world(1.0f, 60);
    world.SetGravity(0, 0);
    Thing& ball = Ball(world, 1, 0, 0, 1, 1);
    Thing& zone = Make(0, 0, 0);
    CPhysicsFixture* sensor = PhysicsFixture_Create();
    sensor->SetCircleShape(3);
    sensor->m_definition.isSensor = true;
    Bind(world, sensor, zone);
    PhysicsFixture_Delete(sensor->m_id);
    EXPECT_EQ(PointsPerEvent(world), std::vector<int32_t>{0});
    EXPECT_TRUE(PointsPerEvent(world).empty());
    EXPECT_EQ(ball.y, 0);
}

TEST_F(PhysicsContactTest, TwoFixturesOfOnePairGiveTwoEvents) {
    CPhysicsWorld world(1.0f, 60);
    Thing& floor = Floor(world);
    Resting(world);
    CPhysicsFixture* second = PhysicsFixture_Create();
    second->SetBoxShape(10, 10);
    Bind(world, second, floor);  // the same place again: a second fixture under the box
    PhysicsFixture_Delete(second->m_id);
    world.Update(60, false);
    EXPECT_EQ(TheLog().collisions.size(), 2u);
}

TEST_F(PhysicsContactTest, PointsAreCountedAcrossManifoldsInOrder) {
    PhysicsContactRecord record;
    b2Manifold two, one;
    two.pointCount = 2;
    one.pointCount = 1;
    PhysicsContactStack::AddManifold(record, two, {});
    PhysicsContactStack::AddManifold(record, one, {});
    EXPECT_EQ(PhysicsContact_PointCount(record), 3);
    struct Case {
        int32_t n;
        bool found;
        int32_t manifold, point;
    };
    for (const Case& c : {Case{-1, false, 0, 0}, Case{0, true, 0, 0}, Case{1, true, 0, 1}, Case{2, true, 1, 0},
                          Case{3, false, 0, 0}}) {
        int32_t manifold = 0, point = 0;
        EXPECT_EQ(PhysicsContact_FindPoint(record, c.n, manifold, point), c.found) << c.n;
        if (!c.found) continue;
        EXPECT_EQ(manifold, c.manifold) << c.n;
        EXPECT_EQ(point, c.point) << c.n;
    }
}

TEST_F(PhysicsContactTest, ContactPointsAreReadOnlyByTheTwoInstancesDuringTheirEvent) {
    CPhysicsWorld world(0.5f, 60);
    Thing& floor = Floor(world);
    Thing& box = Resting(world);
    Thing& stranger = Make(1, 100, 100);
    float x = 0, y = 0, nx = 0, ny = 0;
    bool strangerReads = true;
    TheLog().onCollide = [&](Thing& a, Thing&) {
        world.GetContactPoint(a.AsInstance(), 0, x, y);
        world.GetContactNormal(a.AsInstance(), 0, nx, ny);
        strangerReads = world.GetContactPoint(stranger.AsInstance(), 0, x, y);
    };
    world.Update(60, false);
    EXPECT_FALSE(strangerReads);
    EXPECT_NEAR(y, 0, 0.1);  // pixels: the top of the floor
    EXPECT_NEAR(std::fabs(ny), 1, 1e-5);
    EXPECT_EQ(nx, 0);
    EXPECT_FALSE(world.GetContactPoint(box.AsInstance(), 0, x, y));  // outside any event
    EXPECT_EQ(world.GetContactPointCount(floor.AsInstance()), 0);
}

// Fixtures removed, or bodies destroyed, by an event while later records still name them: those
// records are skipped, never read.
TEST_F(PhysicsContactTest, RecordsOfFixturesGoneDuringTheDispatchAreSkipped) {
    struct Case {
        const char* name;
        std::function<void(Thing& floor)> removeFloor;
    };
    const Case cases[] = {
        {"fixture removed", [](Thing& floor) { floor.body->RemoveFixture(0); }},
        {"body destroyed", [](Thing& floor) { floor.body->Destroy(); }},
        {"object deleted", [](Thing& floor) {
             delete floor.body;
             floor.body = nullptr;
         }},
    };
    for (const Case& c : cases) {
        TheLog().collisions.clear();
        CPhysicsWorld world(1.0f, 60);
        Floor(world);
        Resting(world, -5);
        Resting(world, 5);
        TheLog().onCollide = [&](Thing& a, Thing& b) { c.removeFloor(a.object == 0 ? a : b); };
        world.Update(60, false);
        TheLog().onCollide = nullptr;
        EXPECT_EQ(TheLog().collisions.size(), 1u) << c.name;
        EXPECT_EQ(world.Contacts().Count(), 0) << c.name;
    }
}

}  // namespace
}  // namespace physicstest
