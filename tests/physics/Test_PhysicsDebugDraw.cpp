// Debug drawing: what the library draws for each flag, captured from the batch on the recording
// device, an instance's own outline, and the pixels of a drawn world on OpenGL.
#include <algorithm>
#include <set>

#include "common/Test_Screenshot.h"
#include "physics/Test_PhysicsCalls.h"
#include "render/GR_Primitive.h"
#include "render/Test_DrawnVertices.h"
#include "render/Test_RenderSupport.h"

namespace {

using physicstest::PhysicsCalls;
using rendertest::DrawnVertex;

// Joins the vertices of the batches recorded since the last call into one list. Taking them also
// empties the record, so a bare call serves to drop earlier output, and the next call sees just
// what was drawn in between.
std::vector<DrawnVertex> Vertices() {
    std::vector<DrawnVertex> all;
    for (const rendertest::Drawn& drawn : rendertest::TakeDrawn())
        all.insert(all.end(), drawn.vertices.begin(), drawn.vertices.end());
    return all;
}

// Duplicates collapse, so a test can ask whether a colour occurs at all, or compare the whole set
// to show that no other colour was used.
std::set<uint32_t> Colours(const std::vector<DrawnVertex>& vertices) {
    std::set<uint32_t> colours;
    for (const DrawnVertex& v : vertices) colours.insert(v.colour);
    return colours;
}

// The shared scene has a scale of 0.1, so 10 pixels make a metre. The ground's density of 0 makes
// it static, and the ball's density of 1 makes it dynamic. Set-up runs the base first and the
// device second, and tear-down undoes them in reverse.
class PhysicsDebugDraw : public PhysicsCalls {
protected:
    void SetUp() override {
        PhysicsCalls::SetUp();
        StartRecording();
        const int32_t object = Object_StandInAdd("obj", -1);
        ground_ = At(RoomWithWorld(object, 0.1f), 100, 200);
        ball_ = At(Room_StandInAddInstance(object), 100, 100);
        BindBox(ground_, 20, 0);
        const double circle = Call("physics_fixture_create", {});
        Call("physics_fixture_set_circle_shape", {circle, 10});
        Call("physics_fixture_set_density", {circle, 1});
        Call("physics_fixture_bind_ext", {circle, double(ball_->id), 20, 0});
        // The anchors, (100, 200) and (80, 100), lie apart, so the joint has a visible line to
        // draw.
        Call("physics_joint_distance_create", {double(ground_->id), double(ball_->id), 100, 200, 80, 100, 0});
        // Drops whatever the set-up recorded, so the first Draw of a test returns its own vertices
        // alone.
        Vertices();
    }
    void TearDown() override {
        StopRecording();
        PhysicsCalls::TearDown();
    }
    static std::vector<DrawnVertex> Draw(uint32_t flags) {
        Call("physics_world_draw_debug", {double(flags)});
        return Vertices();
    }

    CInstance* ground_ = nullptr;
    CInstance* ball_ = nullptr;
};

TEST_F(PhysicsDebugDraw, FlagsDrawWhatTheyNameAndTogetherTheSum) {
    // Vertex colours hold alpha in the top byte, then red, green and blue.
    const uint32_t kStatic = 0xFF80E680;  // the library's static green, 0.5 0.9 0.5
    struct Case {
        uint32_t flags;
        bool draws;
        uint32_t colour;  // one colour that must be among the vertices, 0 for none
    };
    const Case cases[] = {
        {0, false, 0},
        {PHYSICS_DEBUG_OBB, false, 0},
        {PHYSICS_DEBUG_CORE_SHAPES, false, 0},
        {PHYSICS_DEBUG_COLLISION_PAIRS, false, 0},
        {PHYSICS_DEBUG_SHAPES, true, kStatic},
        {PHYSICS_DEBUG_JOINTS, true, 0},
        {PHYSICS_DEBUG_COMS, true, 0xFFFF0000},  // the x axis in red
        {PHYSICS_DEBUG_AABB, true, 0xFFE64CE6},  // 0.9 0.3 0.9
    };
    // Adds up the vertices of each flag drawn alone. The combined draw below must match this
    // total, which fails if one flag suppresses or repeats another's output.
    size_t sum = 0;
    for (const Case& c : cases) {
        const std::vector<DrawnVertex> drawn = Draw(c.flags);
        EXPECT_EQ(!drawn.empty(), c.draws) << c.flags;
        if (c.colour) {
            EXPECT_TRUE(Colours(drawn).count(c.colour)) << std::hex << c.flags;
        }
        sum += drawn.size();
    }
    // 0x7F sets seven bits, as many as the table has flags. Three of them draw nothing and add 0
    // to the sum.
    EXPECT_EQ(Draw(0x7F).size(), sum);
    EXPECT_EQ(Draw(PHYSICS_DEBUG_SHAPES | PHYSICS_DEBUG_JOINTS).size(),
              Draw(PHYSICS_DEBUG_SHAPES).size() + Draw(PHYSICS_DEBUG_JOINTS).size());
    // Drawing with no flags after all the others shows that flags hold for one call and do not
    // build up.
    EXPECT_TRUE(Draw(0).empty());
}

TEST_F(PhysicsDebugDraw, ParticlesAreOutlinedInTheirOwnColoursWithTheShapes) {
    const size_t shapes = Draw(PHYSICS_DEBUG_SHAPES).size();
    // The script colour 0x0000FF is red, because scripts keep red in the low byte. The same red
    // appears as 0xFFFF0000 in the vertices.
    Call("physics_particle_create", {0, 300, 300, 0, 0, 0x0000FF, 1, 0});
    // Green is made the current drawing colour so that its absence below proves the particles
    // ignore it.
    GR_Draw_SetColour(0x00FF00);
    const std::vector<DrawnVertex> drawn = Draw(PHYSICS_DEBUG_SHAPES);
    EXPECT_GT(drawn.size(), shapes);
    EXPECT_TRUE(Colours(drawn).count(0xFFFF0000));
    EXPECT_FALSE(Colours(drawn).count(0xFF00FF00));
    EXPECT_TRUE(Draw(PHYSICS_DEBUG_JOINTS).size() < drawn.size());
}

TEST_F(PhysicsDebugDraw, FullComponentsStayFull) {
    struct Case {
        b2Color colour;
        int32_t script;
    };
    // The expected values fit scaling by 256 and dropping the fraction: 0.25 gives 0x40 and 0.9
    // gives 230, or 0xE6. A component of 1 would then give 256, which does not fit a byte, so it
    // has to stay at 255. The last case shows the byte order, with blue 0x40 on top and red 0xFF
    // at the bottom.
    const Case cases[] = {{{1, 1, 1}, 0xFFFFFF}, {{0, 0, 0}, 0}, {{0.5f, 0.9f, 0.5f}, 0x80E680}, {{1, 0, 0.25f}, 0x4000FF}};
    for (const Case& c : cases) EXPECT_EQ(PhysicsDebug_Colour(c.colour), c.script) << std::hex << c.script;
}

TEST_F(PhysicsDebugDraw, AnInstanceOutlinesItsCircleAboutItsOrigin) {
    CInstance* lone = At(Room_StandInAddInstance(0), 300, 100);
    const double circle = Call("physics_fixture_create", {});
    Call("physics_fixture_set_circle_shape", {circle, 10});
    Call("physics_fixture_bind_ext", {circle, double(lone->id), 20, 0});
    Vertices();
    GR_Draw_SetColour(0x00FF00);
    Call("physics_draw_debug", {}, lone);
    const std::vector<DrawnVertex> drawn = Vertices();
    ASSERT_FALSE(drawn.empty());
    // Comparing the whole set shows that an instance's outline uses the current drawing colour
    // alone, unlike the world's debug drawing.
    EXPECT_EQ(Colours(drawn), std::set<uint32_t>{0xFF00FF00});
    const auto [left, right] = std::minmax_element(drawn.begin(), drawn.end(), [](auto& a, auto& b) { return a.x < b.x; });
    const b2Vec2 origin = lone->m_pPhysicsObject->Body()->GetPosition();
    // The bind had an offset of 20, so the expected centre is read from the body, in metres, and
    // multiplied by 10 to give pixels.
    EXPECT_NEAR((left->x + right->x) / 2, origin.x * 10, 1.5);
    EXPECT_NEAR(right->x - left->x, 20, 2);
    // The joint on the ball is drawn with its fixture: a line between the anchors.
    Call("physics_draw_debug", {}, ball_);
    EXPECT_FALSE(Vertices().empty());
    // Without a body nothing is drawn and nothing said; without a world the message.
    CInstance* bare = Room_StandInAddInstance(0);
    EXPECT_EQ(Error("physics_draw_debug", {}, bare), "");
    EXPECT_TRUE(Vertices().empty());
    delete Room_Current()->physicsWorld;
    // Without this the room would still point at the deleted world, and the calls below would not
    // find it missing.
    Room_Current()->physicsWorld = nullptr;
    EXPECT_EQ(Error("physics_draw_debug", {}, ball_), "The current room does not have a physics world representation");
    EXPECT_EQ(Error("physics_world_draw_debug", {1}), "The current room does not have a physics world representation");
}

// Adds nothing to the base, because this test needs real pixels and so must not start the
// recording device.
class PhysicsDebugPixels : public PhysicsCalls {};

TEST_F(PhysicsDebugPixels, AStaticBoxIsFilledInTheLibrarysGreen) {
    OS_Gfx_UseBackend(OS_GfxBackend::OpenGL);
    Runner_ResetOptions();
    GR_ResetState();
    constexpr int32_t kSize = 64;
    ASSERT_TRUE(GR_Window_Create(kSize, kSize));
    ASSERT_TRUE(GR_D3D_Init(kSize, kSize, 0));
    ASSERT_TRUE(GR_D3D_BeginFrame());
    GR_Draw_Clear(0xFF000000);
    BindBox(At(RoomWithWorld(Object_StandInAdd("obj", -1), 0.1f), 32, 32), 10, 0);
    Call("physics_world_draw_debug", {PHYSICS_DEBUG_SHAPES});
    // Batched vertices have to reach the device before the back buffer is read, or the box would
    // be missing from the pixels.
    GR_Batch_Flush();
    int32_t w = kSize, h = kSize;
    const std::vector<uint32_t> pixels = GR_ReadBackbuffer(kSize, kSize, 0, 0, w, h);
    qxtest::KeepScreenshot("physics_debug_box", pixels, w, h);
    // Stops the test here on a short read, since the lines below index into the pixels directly.
    ASSERT_EQ(pixels.size(), size_t(kSize * kSize));
    // The box covers 22 to 42 on both axes, so (32, 32) lies inside it and (2, 2) shows the
    // cleared black. The mask leaves alpha out of the comparison.
    EXPECT_EQ(pixels[32 * kSize + 32] & 0xFFFFFF, 0x80E680u);
    EXPECT_EQ(pixels[2 * kSize + 2] & 0xFFFFFF, 0u);
    GR_ResetState();
    Runner_ResetOptions();
}

}  // namespace
