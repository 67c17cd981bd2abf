// The world's frame: how many steps of what length each frame takes, pausing, the path pre-pass,
// gravity's waking rule, copying and destruction, and the collision categories.
#include <cmath>
#include <set>

#include "physics/Test_PhysicsSupport.h"

namespace physicstest {
namespace {

class PhysicsWorldTest : public PhysicsTest {};

// Where a body falling from rest under gravity g is after steps of the given lengths, worked as
// the library integrates: velocity first, then position.
float Fallen(const std::vector<float>& steps, float g) {
    float v = 0, y = 0;
    for (float h : steps) {
        v += h * g;
        y += h * v;
    }
    return y;
}

// The steps of a frame whose update speed asks for more than the bound: the bound's number of
// them, lengthened to cover the frame, in the world's own float arithmetic.
std::vector<float> BoundedSteps(int32_t rate, int32_t updateSpeed) {
    const float e = float(updateSpeed) / float(rate);
    const float step = (1.0f / float(updateSpeed)) * (e / float(PHYSICS_MAX_SUBSTEPS));
    return std::vector<float>(PHYSICS_MAX_SUBSTEPS, step);
}

TEST_F(PhysicsWorldTest, EachFrameStepsByTheUpdateSpeedOverTheRate) {
    struct Case {
        int32_t rate, updateSpeed;
        std::vector<float> steps;
    };
    const Case cases[] = {
        // A speed that would take 66 million steps ends its frame after the bound's steps.
        {30, 2000000000, BoundedSteps(30, 2000000000)},
        {1, 1000, BoundedSteps(1, 1000)},
        {30, 60, {1.0f / 60, 1.0f / 60}},             // two whole steps
        {60, 60, {1.0f / 60}},                        // one
        {60, 30, {0.5f * (1.0f / 30)}},               // half of one
        {60, 90, {1.0f / 90, 0.5f * (1.0f / 90)}},    // one and a half
        {60, 0, {}},                                  // none
        {60, -30, {}},                                // none
    };
    for (const Case& c : cases) {
        CPhysicsWorld world(1.0f, c.updateSpeed);
        Thing& ball = Ball(world, 0, 0, 0);
        world.Update(c.rate, false);
        EXPECT_NEAR(ball.body->Body()->GetPosition().y, Fallen(c.steps, 10), 1e-7) << c.rate << "/" << c.updateSpeed;
        // Write-back runs every frame, even without a step.
        EXPECT_EQ(ball.writeBacks, 1);
        EXPECT_FLOAT_EQ(ball.y, ball.body->Body()->GetPosition().y);
    }
}

TEST_F(PhysicsWorldTest, RateZeroDoesNothingAtAllAndPauseKeepsOnlyThePathPass) {
    CPhysicsWorld world(1.0f, 60);
    Thing& ball = Ball(world, 0, 0, 0);
    world.Update(0, true);
    EXPECT_EQ(TheLog().pathPasses, 0);
    EXPECT_EQ(ball.writeBacks, 0);

    world.m_paused = true;
    world.Update(60, true);
    EXPECT_EQ(TheLog().pathPasses, 1);
    EXPECT_EQ(ball.writeBacks, 0);
    EXPECT_EQ(ball.body->Body()->GetPosition().y, 0);
    world.Update(60, false);
    EXPECT_EQ(TheLog().pathPasses, 1);  // only when some instance follows a path

    world.m_paused = false;
    world.Update(60, false);
    EXPECT_NEAR(ball.body->Body()->GetPosition().y, Fallen({1.0f / 60}, 10), 1e-7);  // no catching up
}

TEST_F(PhysicsWorldTest, PreviousPositionIsWhereTheBodyWasBeforeTheFrame) {
    CPhysicsWorld world(0.5f, 60);
    Thing& ball = Ball(world, 0, 10, 20);
    EXPECT_EQ(ball.body->m_previousY, 10);  // metres, from the start
    world.Update(60, false);
    const float after = ball.body->Body()->GetPosition().y;
    world.Update(60, false);
    EXPECT_EQ(ball.body->m_previousY, after);
}

TEST_F(PhysicsWorldTest, OnlyNonZeroGravityWakesSleepingDynamicBodies) {
    CPhysicsWorld world(1.0f, 60);
    Thing& ball = Ball(world, 0, 0, 0);
    Thing& wall = Ball(world, 0, 50, 0, 1, 0);
    ball.body->Body()->SetAwake(false);
    world.SetGravity(0, 0);
    EXPECT_FALSE(ball.body->Body()->IsAwake());
    world.SetGravity(0.5f, 0);
    EXPECT_TRUE(ball.body->Body()->IsAwake());
    EXPECT_EQ(wall.body->Body()->GetType(), b2_staticBody);
    EXPECT_FALSE(wall.body->Body()->IsAwake());
    world.SetGravity(NAN, 0);  // refused
    EXPECT_EQ(world.World().GetGravity().x, 0.5f);
    EXPECT_NE(ErrorText().find("gravity must be a finite number"), std::string::npos);
}

TEST_F(PhysicsWorldTest, ACopyTakesSettingsAndGravityButNoBodiesOrCategories) {
    CPhysicsWorld from(0.25f, 45);
    from.m_iterations = 4;
    from.m_paused = true;
    from.SetGravity(1, 2);
    TheLog().pairs = {{0, 0}};
    Ball(from, 0, 0, 0);
    CPhysicsWorld copy(from);
    EXPECT_EQ(copy.m_pixelToMetre, 0.25f);
    EXPECT_EQ(copy.m_updateSpeed, 45);
    EXPECT_EQ(copy.m_iterations, 4);
    EXPECT_FALSE(copy.m_paused);
    EXPECT_EQ(copy.World().GetGravity(), b2Vec2(1, 2));
    EXPECT_EQ(copy.World().GetBodyCount(), 0);
    EXPECT_EQ(copy.Category(0).object, -1);
    EXPECT_EQ(from.Category(0).object, 0);
}

TEST_F(PhysicsWorldTest, DestroyingTheWorldTakesTheBodiesFromTheirInstances) {
    Thing* ball = nullptr;
    {
        CPhysicsWorld world(1.0f, 60);
        ball = &Ball(world, 0, 0, 0);
        ASSERT_NE(ball->body, nullptr);
    }
    EXPECT_EQ(ball->body, nullptr);
}

TEST_F(PhysicsWorldTest, WriteBackAddsTheOffsetTurnedByTheBodysAngle) {
    CPhysicsWorld world(0.5f, 0);  // no steps: the body stays where binding put it
    Thing& thing = Make(0, 100, 50);
    thing.imageAngle = -90;  // the body turns +90 degrees
    CPhysicsFixture* fixture = PhysicsFixture_Create();
    fixture->SetCircleShape(1);
    ASSERT_EQ(Bind(world, fixture, thing, 10, 0), 0);
    PhysicsFixture_Delete(fixture->m_id);
    // The body sits at the instance minus the turned offset (0, 10).
    EXPECT_NEAR(thing.body->Body()->GetPosition().x, 50, 1e-4);
    EXPECT_NEAR(thing.body->Body()->GetPosition().y, 20, 1e-4);
    world.Update(60, false);
    EXPECT_NEAR(thing.x, 100, 1e-4);
    EXPECT_NEAR(thing.y, 50, 1e-4);
    EXPECT_NEAR(thing.imageAngle, -90, 1e-4);
}

// ---- categories ----

// Which of the things, all overlapping at one place, touch during one frame: "a-b" by object.
std::set<std::string> Touching() {
    std::set<std::string> touching;
    for (auto [a, b] : TheLog().collisions)
        touching.insert(std::to_string(std::min(a->object, b->object)) + "-" + std::to_string(std::max(a->object, b->object)));
    return touching;
}

TEST_F(PhysicsWorldTest, CategoriesFromThePairTableDecideWhichBodiesCollide) {
    struct Case {
        const char* name;
        std::vector<std::pair<int32_t, int32_t>> pairs;
        std::vector<int32_t> parents;
        std::vector<int32_t> objects;  // one ball each, all at one place
        std::set<std::string> touching;
    };
    const Case cases[] = {
        // One-sided events still give both objects each other's bits.
        {"one-sided", {{0, 1}}, {}, {0, 1}, {"0-1"}},
        {"no events", {{0, 1}}, {}, {0, 1, 2}, {"0-1"}},
        {"with itself", {{0, 0}}, {}, {0, 0, 1}, {"0-0"}},
        // Object 2 is 0's child with as many partners: it shares 0's category, and with it 0's mask.
        {"parent shares", {{0, 1}, {2, 1}}, {-1, -1, 0}, {1, 2}, {"1-2"}},
        {"child differs", {{0, 1}, {2, 1}, {2, 3}}, {-1, -1, 0, -1}, {1, 2, 3}, {"1-2", "2-3"}},
    };
    for (const Case& c : cases) {
        TheLog().collisions.clear();
        TheLog().pairs = c.pairs;
        TheLog().parents = c.parents;
        CPhysicsWorld world(1.0f, 60);
        world.SetGravity(0, 0);
        for (int32_t object : c.objects) Ball(world, object, 0, 0);
        world.Update(60, false);
        EXPECT_EQ(Touching(), c.touching) << c.name;
    }
}

TEST_F(PhysicsWorldTest, AnObjectWithoutPartnersGetsNoCategoryAndCollidesWithNothing) {
    TheLog().pairs = {{1, 2}};
    CPhysicsWorld world(1.0f, 60);
    Thing& loner = Ball(world, 0, 0, 0);
    EXPECT_EQ(loner.body->Category(), -1);
    Ball(world, 1, 0, 0);
    world.Update(60, false);
    EXPECT_TRUE(TheLog().collisions.empty());
}

TEST_F(PhysicsWorldTest, CategoriesBeyondTheSixteenthCollideAndTheThirtyThirdOwnerIsRefused) {
    for (int32_t object = 0; object < 33; ++object) TheLog().pairs.emplace_back(object, object);
    CPhysicsWorld world(1.0f, 60);
    world.SetGravity(0, 0);
    for (int32_t object = 0; object < 32; ++object) EXPECT_EQ(world.GetObjectCategory(object), object);
    EXPECT_EQ(world.Category(31).categoryBits, 0x80000000u);
    EXPECT_EQ(world.GetObjectCategory(32), -1);
    EXPECT_EQ(ErrorText(),
              "Unable to assign a collision category for object object32.\nConsider using parenting to reduce collision "
              "overheads where possible.");
    Ball(world, 30, 0, 0);
    Ball(world, 30, 0, 0);
    Ball(world, 32, 0, 0);
    Ball(world, 32, 0, 0);
    world.Update(60, false);
    EXPECT_EQ(Touching(), std::set<std::string>{"30-30"});
}

}  // namespace
}  // namespace physicstest

namespace physicstest {
namespace {

// Asks for a body while the world steps, as a callback from inside the step could.
class CreatingListener : public b2ContactListener {
public:
    void BeginContact(b2Contact* contact) override {
        b2BodyDef definition;
        made = PhysicsAdapter_CreateBody(contact->GetFixtureA()->GetBody()->GetWorld(), definition);
        asked = true;
    }
    b2Body* made = nullptr;
    bool asked = false;
};

TEST_F(PhysicsWorldTest, ALockedWorldRefusesAndTheDebugHookReportsTheCheck) {
    b2World world(b2Vec2(0, 0));
    CreatingListener listener;
    world.SetContactListener(&listener);
    b2CircleShape circle;
    circle.m_radius = 1;
    for (int i = 0; i < 2; ++i) {
        b2BodyDef definition;
        definition.type = b2_dynamicBody;
        world.CreateBody(&definition)->CreateFixture(&circle, 1);
    }
    world.Step(1.0f / 60, 1, 1);
    ASSERT_TRUE(listener.asked);
    EXPECT_EQ(listener.made, nullptr);
    EXPECT_FALSE(Runtime_Error_Flag());  // no hook: refused quietly

    Physics_InstallAssertHandler();
    EXPECT_TRUE(PhysicsAdapter_Check(true, L"fine"));
    EXPECT_FALSE(Runtime_Error_Flag());
    EXPECT_FALSE(PhysicsAdapter_Check(false, L"IsLocked() == false"));
    EXPECT_EQ(ErrorText(), "IsLocked() == false ");
    EXPECT_FALSE(Runtime_Error_CapturedFatal());
    Physics_Reset();
}

}  // namespace
}  // namespace physicstest
