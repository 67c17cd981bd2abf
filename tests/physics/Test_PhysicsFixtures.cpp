// Fixture definitions: ids, shapes and their points, binding to bodies, and the values refused
// before they reach the library.
#include "physics/Test_PhysicsSupport.h"

namespace physicstest {
namespace {

// Tests fixture definitions apart from scripts: a definition gets an id, takes a shape and its
// values, and is then bound, which puts its fixtures on the thing's body. Tests get definitions
// from Made, which notes the ids so that TearDown can delete them before the base cleans up. An id
// deleted earlier by a test does no harm there, as a second delete just returns false. The world's
// scale is 1, so pixels and metres are the same number throughout.
class PhysicsFixtureTest : public PhysicsTest {
protected:
    CPhysicsFixture* Made() {
        CPhysicsFixture* fixture = PhysicsFixture_Create();
        made_.push_back(fixture->m_id);
        return fixture;
    }
    void TearDown() override {
        for (int32_t id : made_) PhysicsFixture_Delete(id);
        PhysicsTest::TearDown();
    }
    std::vector<int32_t> made_;
    CPhysicsWorld world_{1.0f, 60};
};

TEST_F(PhysicsFixtureTest, IdsCountUpAndAreNeverReused) {
    const int32_t first = PhysicsFixture_Create()->m_id;
    // Just a lower bound is checked, so the test holds however many ids were handed out before it.
    EXPECT_GE(first, 1);
    EXPECT_TRUE(PhysicsFixture_Delete(first));
    EXPECT_FALSE(PhysicsFixture_Delete(first));
    EXPECT_EQ(PhysicsFixture_Find(first), nullptr);
    CPhysicsFixture* next = Made();
    // The first id is free again by now, yet the next one still counts on from it.
    EXPECT_EQ(next->m_id, first + 1);
    EXPECT_EQ(PhysicsFixture_Find(next->m_id), next);
    EXPECT_EQ(next->m_definition.friction, 0.2f);
    EXPECT_TRUE(next->m_awake);
}

TEST_F(PhysicsFixtureTest, PolygonPointsMustRunClockwiseOnScreenAndNumberAtMostEight) {
    CPhysicsFixture* polygon = Made();
    EXPECT_FALSE(polygon->AddPoint(0, 0));  // no polygon yet
    // Choosing the shape comes first, because a point is refused while there is no polygon to add
    // it to.
    polygon->SetPolygonShape();
    // Clockwise as seen with y pointing down.
    for (auto [x, y] : {std::pair{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}}) EXPECT_TRUE(polygon->AddPoint(x, y));
    EXPECT_FALSE(Runtime_Error_Flag());

    CPhysicsFixture* backwards = Made();
    backwards->SetPolygonShape();
    // Two points have no turning direction yet, so both are accepted. The third turns from (1, 1)
    // to (0, -1), a cross product of -1, and is refused. The accepted triangle above turns from
    // (1, 0) to (0, 1), which gives +1.
    EXPECT_TRUE(backwards->AddPoint(0, 0));
    EXPECT_TRUE(backwards->AddPoint(1, 1));
    EXPECT_FALSE(backwards->AddPoint(1, 0));
    EXPECT_TRUE(Runtime_Error_CapturedFatal());
    EXPECT_EQ(ErrorText(), "ERROR: The polygon shape for fixture " + std::to_string(backwards->m_id) +
                               " is concave or ordered anti-clockwise");
    EXPECT_EQ(backwards->Points().size(), 3u);  // the point stays

    CPhysicsFixture* octagon = Made();
    octagon->SetPolygonShape();
    for (int i = 0; i < 8; ++i) {
        // The step is an eighth of a full turn. With y pointing down, a growing angle runs
        // clockwise, so all eight corners pass the order check.
        const float a = float(i) * 0.785398f;
        EXPECT_TRUE(octagon->AddPoint(std::cos(a), std::sin(a))) << i;
    }
    // The ninth point is not stored, unlike the wrongly ordered one above.
    EXPECT_FALSE(octagon->AddPoint(0.1f, 0.1f));
    EXPECT_EQ(octagon->Points().size(), 8u);
    // Choosing the shape again starts an empty polygon.
    octagon->SetPolygonShape();
    EXPECT_TRUE(octagon->Points().empty());
}

TEST_F(PhysicsFixtureTest, ChainsTakeAnyNumberOfPointsAndBindAsTwoSidedEdges) {
    struct Case {
        int32_t points;
        bool closed;
        size_t edges;
    };
    // An open chain has one edge fewer than its points, so 20 points give 19. A closed one adds
    // the edge back to the start, so 4 points give 4.
    for (const Case& c : {Case{2, false, 1}, Case{20, false, 19}, Case{4, true, 4}}) {
        CPhysicsFixture* chain = Made();
        chain->SetChainShape(c.closed);
        // The x value alternates between 0 and 1 while y climbs, which keeps neighbouring points
        // well apart.
        for (int32_t i = 0; i < c.points; ++i) EXPECT_TRUE(chain->AddPoint(float(i % 2), float(i)));
        Thing& thing = Make(0, 0, 0);
        ASSERT_EQ(Bind(world_, chain, thing), 0);
        // However many edges the library holds, the chain counts as a single fixture on the body.
        EXPECT_EQ(thing.body->Body()->GetFixtureList() ? size_t(thing.body->FixtureCount()) : 0u, 1u);
        size_t edges = 0;
        for (b2Fixture* f = thing.body->Body()->GetFixtureList(); f; f = f->GetNext()) {
            // Must stop the test on a mismatch, because the cast on the next line is valid for
            // edge shapes alone.
            ASSERT_EQ(f->GetType(), b2Shape::e_edge);
            EXPECT_FALSE(static_cast<b2EdgeShape*>(f->GetShape())->m_oneSided);
            ++edges;
        }
        EXPECT_EQ(edges, c.edges) << c.points;
    }
}

TEST_F(PhysicsFixtureTest, AChainHoldsBodiesFromEitherSide) {
    // Lets objects 0 and 1 collide, so the chain can hold the ball.
    TheLog().pairs = {{0, 1}};
    CPhysicsFixture* chain = Made();
    chain->SetChainShape(false);
    chain->AddPoint(10, 0);  // right to left: the side a one-sided chain would let through
    chain->AddPoint(-10, 0);
    Thing& ground = Make(0, 0, 0);
    Bind(world_, chain, ground);
    Thing& ball = Ball(world_, 1, 0, -2, 0.5f);
    for (int i = 0; i < 60; ++i) world_.Update(60, false);
    // Smaller y is higher on screen. After 60 updates at 60 a second, the ball that started at -2
    // must still be above the chain at 0.
    EXPECT_LT(ball.y, 0);
}

TEST_F(PhysicsFixtureTest, TheBodyTypeComesFromDensityAndTheKinematicFlag) {
    struct Case {
        float density;
        bool kinematic;
        b2BodyType type;
    };
    // Density decides first: above 0 the body is dynamic even with the kinematic flag set. The
    // flag matters at density 0, where it turns a static body into a kinematic one.
    for (const Case& c : {Case{0, false, b2_staticBody}, Case{0, true, b2_kinematicBody}, Case{1, true, b2_dynamicBody}}) {
        CPhysicsFixture* fixture = Made();
        fixture->SetCircleShape(1);
        fixture->m_definition.density = c.density;
        if (c.kinematic) fixture->m_kinematic = true;
        Thing& thing = Make(0, 0, 0);
        ASSERT_EQ(Bind(world_, fixture, thing), 0);
        EXPECT_EQ(thing.body->Body()->GetType(), c.type);
    }
}

TEST_F(PhysicsFixtureTest, ASecondBindAddsAFixtureWithoutMovingOrRetypingTheBody) {
    CPhysicsFixture* fixture = Made();
    fixture->SetBoxShape(1, 2);
    Thing& thing = Make(0, 10, 10);
    // Bind returns the index of the new fixture on the body, 0 here and 1 for the second bind
    // below.
    EXPECT_EQ(Bind(world_, fixture, thing), 0);
    b2Body* body = thing.body->Body();
    // Changes density and position between the binds. Either would give a different body if the
    // second bind created one, but the body stays static and at (10, 10).
    fixture->m_definition.density = 3;
    thing.x = 50;
    EXPECT_EQ(Bind(world_, fixture, thing), 1);
    EXPECT_EQ(thing.body->Body(), body);
    EXPECT_EQ(body->GetType(), b2_staticBody);
    EXPECT_EQ(body->GetPosition(), b2Vec2(10, 10));
    // Deleting the definition leaves the body's fixtures alone.
    PhysicsFixture_Delete(fixture->m_id);
    EXPECT_EQ(thing.body->FixtureCount(), 2);
    // The density of 3 is still readable after the definition is gone, so the bound fixture holds
    // its own value.
    EXPECT_EQ(thing.body->GetDensity(1), 3);
}

TEST_F(PhysicsFixtureTest, BindingNeedsAShapeAndAPolygonOfThreePoints) {
    Thing& thing = Make(0, 0, 0);
    CPhysicsFixture* none = Made();
    // A failed bind returns -1 and leaves the thing without a body. Here the report is fatal,
    // unlike the refused values in the next test.
    EXPECT_EQ(Bind(world_, none, thing), -1);
    EXPECT_EQ(ErrorText(), "No fixture shape data present for thing\n");
    EXPECT_TRUE(Runtime_Error_CapturedFatal());
    CPhysicsFixture* two = Made();
    two->SetPolygonShape();
    two->AddPoint(0, 0);
    two->AddPoint(1, 0);
    EXPECT_EQ(Bind(world_, two, thing), -1);
    EXPECT_EQ(ErrorText(), "Too few vertices in polygon shape fixture for thing");
    EXPECT_EQ(thing.body, nullptr);
}

// Values the library's compiled-out checks would have let through: each is refused with a
// non-fatal report and nothing reaches a body.
TEST_F(PhysicsFixtureTest, BadValuesAreRefusedBeforeTheLibrarySeesThem) {
    struct Case {
        const char* name;
        std::function<bool(CPhysicsFixture&)> shape;  // false when the shaping itself refused
        const char* message;
    };
    // The circle, box and edge setters are judged by the kind they leave behind: still None means
    // the shape was refused.
    const Case cases[] = {
        {"radius 0", [](CPhysicsFixture& f) { f.SetCircleShape(0); return f.Kind() != PhysicsShapeKind::None; },
         "a circle's radius must be greater than 0"},
        {"radius -1", [](CPhysicsFixture& f) { f.SetCircleShape(-1); return f.Kind() != PhysicsShapeKind::None; },
         "a circle's radius must be greater than 0"},
        {"radius NaN", [](CPhysicsFixture& f) { f.SetCircleShape(NAN); return f.Kind() != PhysicsShapeKind::None; },
         "a circle's radius must be a finite number"},
        {"box infinite", [](CPhysicsFixture& f) { f.SetBoxShape(INFINITY, 1); return f.Kind() != PhysicsShapeKind::None; },
         "a box's half width must be a finite number"},
        {"box tiny", [](CPhysicsFixture& f) { f.SetBoxShape(1e-5f, 1e-5f); return f.Kind() != PhysicsShapeKind::None; },
         "a box's half width is too small"},
        {"box without area", [](CPhysicsFixture& f) { f.SetBoxShape(1.5e-4f, 1.5e-4f); return f.Kind() != PhysicsShapeKind::None; },
         "is too small"},
        {"radius huge", [](CPhysicsFixture& f) { f.SetCircleShape(1e20f); return f.Kind() != PhysicsShapeKind::None; },
         "a circle's radius is too large"},
        {"edge NaN", [](CPhysicsFixture& f) { f.SetEdgeShape(0, 0, NAN, 1); return f.Kind() != PhysicsShapeKind::None; },
         "an edge's end must be a finite number"},
        {"edge ends together", [](CPhysicsFixture& f) { f.SetEdgeShape(1, 1, 1, 1.001f); return f.Kind() != PhysicsShapeKind::None; },
         "are too close together"},
        {"point NaN", [](CPhysicsFixture& f) { f.SetPolygonShape(); return f.AddPoint(NAN, 0); },
         "a fixture's point must be a finite number"},
        {"points together",
         [](CPhysicsFixture& f) {
             f.SetPolygonShape();
             // The third point is 0.001 from the second, so it is refused and the chain of &&
             // yields false, which skips the bind.
             return f.AddPoint(0, 0) && f.AddPoint(1, 0) && f.AddPoint(1.001f, 0.0f);
         },
         "are too close together"},
        {"polygon flat",
         [](CPhysicsFixture& f) {
             f.SetPolygonShape();
             f.AddPoint(0, 0);
             f.AddPoint(1, 0);
             f.AddPoint(2, 0);
             // The three points lie on one line and enclose nothing. Returning true whatever
             // AddPoint said sends the polygon on to Bind, which must refuse it.
             return true;
         },
         "has no usable area"},
        {"chain of one",
         [](CPhysicsFixture& f) {
             f.SetChainShape(false);
             f.AddPoint(0, 0);
             return true;
         },
         "needs points further apart"},
        {"damping negative",
         [](CPhysicsFixture& f) {
             f.SetCircleShape(1);
             // A plain field has no setter to refuse the value, so the bind is what has to catch
             // it. The density case below works the same way.
             f.m_angularDamping = -0.5f;
             return true;
         },
         "must not be negative"},
        {"density NaN",
         [](CPhysicsFixture& f) {
             f.SetCircleShape(1);
             // Ordered comparisons with NaN are false, so a check for negative values alone would
             // not catch this.
             f.m_definition.density = NAN;
             return true;
         },
         "must be a finite number"},
    };
    for (const Case& c : cases) {
        // Clears the previous case's report, so the message found below belongs to this one.
        Runtime_Error_ClearFlag();
        CPhysicsFixture* fixture = Made();
        Thing& thing = Make(0, 0, 0);
        // Binds just those definitions whose shaping went through. Both routes must end with the
        // same outcome: the expected message, no fatal error and no body.
        if (c.shape(*fixture)) {
            EXPECT_EQ(Bind(world_, fixture, thing), -1) << c.name;
        }
        EXPECT_NE(ErrorText().find(c.message), std::string::npos) << c.name << ": " << ErrorText();
        EXPECT_FALSE(Runtime_Error_CapturedFatal()) << c.name;
        EXPECT_EQ(thing.body, nullptr) << c.name;
    }
}

}  // namespace
}  // namespace physicstest
