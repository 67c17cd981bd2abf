// Drawing particle systems: the quads of shape particles (recording device, vertices read back),
// where drawing stops and what it skips, normal blending restored; additive and normal particles
// on pixels (OpenGL, kept as a screenshot); and a system drawn between two instances of a legacy
// room by the real runner.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Test_AssetImage.h"
#include "assets/Background_Table.h"
#include "assets/Particle_Main.h"
#include "assets/Sprite_Resource.h"
#include "assets/Sprite_Table.h"
#include "common/Test_BuiltinCall.h"
#include "common/Test_LoopGame.h"
#include "common/Test_Screenshot.h"
#include "core/Random_Well512.h"
#include "render/GR_State.h"
#include "render/GR_TPage.h"
#include "render/GR_Texture.h"
#include "render/GR_Transform.h"
#include "render/GR_View.h"
#include "render/Test_DrawnVertices.h"
#include "render/Test_RenderSupport.h"
#include "room/Room_Run.h"

namespace {

using rendertest::DrawnVertex;
using rendertest::TakeDrawn;

// Shape numbers as ParticleType_SetShape takes them. The pixel test further down tells them apart
// at offset (27, 27) from the centre, where the square has ink and the disk has none.
constexpr int32_t kDisk = 1, kSquare = 2;

// Joins the vertex lists of the recorded draws in drawing order, six vertices to a particle.
// TakeDrawn hands the record over and empties it, so a second call returns just what was drawn
// since the first; several tests rely on this to check one render at a time.
std::vector<DrawnVertex> Vertices() {
    std::vector<DrawnVertex> all;
    for (const rendertest::Drawn& d : TakeDrawn()) all.insert(all.end(), d.vertices.begin(), d.vertices.end());
    return all;
}

// A type that does not move or change: one shape, one colour, a fixed size and life.
int32_t StillType(int32_t shape, int32_t colour, float size, int32_t life = 50) {
    // Equal lower and upper ends leave the random ranges nothing to choose, so size and life are
    // exact. Speed, direction, alpha and blending keep the defaults of a new type, and tests
    // change these afterwards where they need to.
    const int32_t t = Particle_TypeCreate();
    ParticleType_SetShape(t, shape);
    ParticleType_SetColour1(t, colour);
    ParticleType_SetSize(t, size, size, 0, 0);
    ParticleType_SetLife(t, life, life);
    return t;
}

// Fixture for tests that read vertices back instead of pixels. The device is started before the
// shape textures are made, and TearDown goes the other way round, shutting particles down before
// the base class.
class ParticleDrawing : public rendertest::RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        StartDevice();
        // Clearing all systems makes the numbering start at 0 again. The depth test depends on
        // this, because it names its systems by the literal indices 0 to 3.
        Particle_FreeAll();
        Particle_InitShapes();
        Random_Seed(7);
        // Throws away whatever was recorded during the set-up, so that the first Vertices() of a
        // test holds its own draws alone.
        TakeDrawn();
    }
    void TearDown() override {
        Particle_Shutdown();
        RecordingTest::TearDown();
    }
};

// Position and particle are added first and the sum is truncated: 10.75 + 20.5 = 31.25 gives 31,
// whereas truncating each part would give 30. In y, -0.5 + 30.9 = 30.4 gives 30. The half-widths
// 32 and 16 then put the corners at -1 and 63 across and at 14 and 46 down.
TEST_F(ParticleDrawing, AShapeIsTwoTrianglesAroundItsTruncatedCentre) {
    ASSERT_NE(Particle_ShapeTexture(kSquare), nullptr);
    const int32_t ps = Particle_SystemCreate();
    ParticleSystem_SetPosition(ps, 10.75f, -0.5f);
    GR_3D_SetDepth(0);
    const int32_t t = StillType(kSquare, 0x336699, 0.5f);
    ParticleType_SetScale(t, 2, 1);
    ParticleType_SetAlpha1(t, 0.5f);
    Particle_CreateParticles(ps, 20.5f, 30.9f, t, 1);
    ParticleSystem_Render(ps);
    const std::vector<DrawnVertex> v = Vertices();
    // Centre (31, 30): half-widths 32 x 2 x 0.5 and 32 x 1 x 0.5; TL, TR, BR, BR, BL, TL.
    rendertest::ExpectPositions(v, {{-1, 14}, {63, 14}, {63, 46}, {63, 46}, {-1, 46}, {-1, 14}});
    const float u[] = {0, 1, 1, 1, 0, 0}, vv[] = {0, 0, 1, 1, 1, 0};
    for (size_t i = 0; i < v.size(); ++i) {
        // Particle colours hold blue in the high byte and red in the low one, while vertices are
        // alpha, red, green, blue. So 0x336699 turns into 996633, and alpha 0.5 x 255 = 127.5 is
        // cut to 0x7F.
        EXPECT_EQ(v[i].colour, 0x7F996633u) << i;
        EXPECT_EQ(v[i].u, u[i]) << i;
        EXPECT_EQ(v[i].v, vv[i]) << i;
    }
}

TEST_F(ParticleDrawing, AlphaIsTruncatedAndHeldToAByte) {
    const int32_t ps = Particle_SystemCreate();
    // Alpha times 255 is truncated, not rounded: 0.999 gives 254.7 and so 0xFE. Results outside 0
    // to 255 are held to the nearer end, and NaN comes out as 0.
    const struct Case {
        float alpha;
        uint32_t byte;
    } cases[] = {{0.5f, 0x7F}, {0.999f, 0xFE}, {1.5f, 0xFF}, {-1, 0}, {NAN, 0}};
    for (const Case& c : cases) {
        // Black leaves the three colour bytes at zero, so the vertex colour is the alpha byte
        // shifted up by 24 and can be compared as a whole.
        const int32_t t = StillType(kSquare, 0x000000, 1);
        ParticleType_SetAlpha1(t, c.alpha);
        Particle_CreateParticles(ps, 0, 0, t, 1);
    }
    ParticleSystem_Render(ps);
    const std::vector<DrawnVertex> v = Vertices();
    ASSERT_EQ(v.size(), 6 * std::size(cases));
    // Each particle has six vertices, so index 6 * i is the first corner of particle i. A new
    // system draws oldest first, which keeps the quads in the order of the table.
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(v[6 * i].colour, cases[i].byte << 24) << cases[i].alpha;
}

TEST_F(ParticleDrawing, ATurnedShapeTurnsItsCornersAboutTheCentre) {
    const int32_t ps = Particle_SystemCreate();
    const int32_t t = StillType(kSquare, 0xFFFFFF, 1);
    // Both ends of the angle range are 90, so the turn is exact. Screen y grows downwards: the
    // corner at (-32, -32) from the centre (100, 100) moves to (-32, +32), which is (68, 132).
    ParticleType_SetOrientation(t, 90, 90, 0, 0, false);
    Particle_CreateParticles(ps, 100, 100, t, 1);
    ParticleSystem_Render(ps);
    // A quarter turn counter-clockwise: the top-left corner goes to the bottom-left.
    rendertest::ExpectPositions(Vertices(), {{68, 132}, {68, 68}, {132, 68}, {132, 68}, {132, 132}, {68, 132}});
}

// ParticleSystem_Draw obeys the automatic draw setting, while part_system_drawit draws regardless
// of it. Three particles of six vertices make the 18 expected; the final draw shows that the same
// system appears through the first path once the setting is back on.
TEST_F(ParticleDrawing, DrawitDrawsWithoutAutomaticDrawWhileTheLayerDrawDoesNot) {
    const int32_t ps = Particle_SystemCreate();
    Particle_CreateParticles(ps, 50, 50, StillType(kDisk, 0xFFFFFF, 1), 3);
    // The built-in functions are called by name here, so the function table is emptied and filled
    // with the particle functions, then emptied again after the last call to leave nothing
    // registered for other tests.
    Code_Function_Free();
    Particle_RegisterBuiltins();
    calltest::Call("part_system_automatic_draw", {calltest::Num(ps), calltest::Num(0)});
    ParticleSystem_Draw(ps);
    EXPECT_TRUE(Vertices().empty());
    calltest::Call("part_system_drawit", {calltest::Num(ps)});
    EXPECT_EQ(Vertices().size(), 18u);
    Code_Function_Free();
    ParticleSystem_SetAutoDraw(ps, true);
    ParticleSystem_Draw(ps);
    EXPECT_EQ(Vertices().size(), 18u);
}

// Particles (oldest first) of a kept type at x 10, a destroyed type at x 20, life 0 at x 30, the
// kept type again at x 40: what each draw order shows.
TEST_F(ParticleDrawing, DrawingSkipsDestroyedTypesAndStopsAtLifeZeroThenBlendsNormally) {
    const int32_t ps = Particle_SystemCreate();
    // Size 0.1 gives quads 6.4 wide. With centres 10 apart they do not overlap, and the left edge
    // of a quad tells which particle was drawn.
    const int32_t kept = StillType(kSquare, 0xFFFFFF, 0.1f);
    const int32_t gone = StillType(kSquare, 0xFFFFFF, 0.1f);
    const int32_t dead = StillType(kSquare, 0xFFFFFF, 0.1f, 0);
    ParticleType_SetBlend(kept, true);
    Particle_CreateParticles(ps, 10, 0, kept, 1);
    Particle_CreateParticles(ps, 20, 0, gone, 1);
    Particle_CreateParticles(ps, 30, 0, dead, 1);
    Particle_CreateParticles(ps, 40, 0, kept, 1);
    // The type goes after its particle was made, so the particle stays in the system with a type
    // number that no longer leads to a type. Drawing has to step over it and carry on.
    ParticleType_Destroy(gone);
    GR_State_SetBlendMode(0);
    // Remembers the destination blend factor of normal blending. The kept type is additive, so
    // each render below changes the factor and must put it back, or whatever is drawn next would
    // be blended additively too.
    const int32_t normalDest = g_GPUState.GetRenderState(GPU_RS_DESTBLEND);
    // Oldest first, x 10 is drawn, x 20 is skipped and life 0 at x 30 ends the drawing, so x 40 is
    // not reached. Newest first, x 40 is drawn and x 30 ends it at once.
    struct Case {
        bool oldToNew;
        std::vector<float> centres;
    } cases[] = {{true, {10}}, {false, {40}}};
    for (const Case& c : cases) {
        ParticleSystem_SetDrawOrder(ps, c.oldToNew);
        ParticleSystem_Render(ps);
        const std::vector<DrawnVertex> v = Vertices();
        ASSERT_EQ(v.size(), 6 * c.centres.size()) << c.oldToNew;
        // The first vertex is the top-left corner, half a width (32 x 0.1 = 3.2) left of the
        // centre: 6.8 for the particle at x 10.
        for (size_t i = 0; i < c.centres.size(); ++i) EXPECT_NEAR(v[6 * i].x, c.centres[i] - 3.2f, 1e-3);
        EXPECT_EQ(g_GPUState.GetRenderState(GPU_RS_DESTBLEND), normalDest);
    }
    // Drawing changes nothing in the system: the skipped particle and the one with life 0 are
    // still counted.
    EXPECT_EQ(ParticleSystem_ParticleCount(ps), 4);
}

// Valid shapes are 0 to 13, so 14 is the first number past the end. The bad particle is put
// between two good ones: the six vertices show that the first was drawn and that the third was not
// reached, so the bad one ends the drawing and is not merely skipped.
TEST_F(ParticleDrawing, AShapeOutsideTheFourteenStopsTheSystemAndWithoutTexturesNothingShows) {
    const int32_t ps = Particle_SystemCreate();
    const int32_t t = StillType(kSquare, 0xFFFFFF, 1);
    Particle_CreateParticles(ps, 0, 0, t, 1);
    Particle_CreateParticles(ps, 0, 0, StillType(14, 0xFFFFFF, 1), 1);
    Particle_CreateParticles(ps, 0, 0, t, 1);
    ParticleSystem_Render(ps);
    EXPECT_EQ(Vertices().size(), 6u);
    // The particles stay while their textures go, so the second render meets shapes without an
    // image and must come through without drawing.
    Particle_FreeShapes();
    ParticleSystem_Render(ps);
    EXPECT_TRUE(Vertices().empty());
}

TEST_F(ParticleDrawing, LegacyDepthsGoFromTheHighestDownAmongAutomaticallyDrawnSystems) {
    // With no systems at all the search answers PARTICLE_NO_DEPTH, the same value that later ends
    // the walk down from depth to depth.
    EXPECT_EQ(ParticleSystem_MaxAutoDrawDepth(), PARTICLE_NO_DEPTH);
    const float depths[] = {5, -20, 100, 5.005f};
    for (float d : depths) ParticleSystem_SetDepth(Particle_SystemCreate(), d);
    // Takes the system at depth 100 out of the search, so the highest depth left is 5.005 and not
    // 100.
    ParticleSystem_SetAutoDraw(2, false);
    EXPECT_EQ(ParticleSystem_MaxAutoDrawDepth(), 5.005f);
    // The next depth is the highest one strictly below the given one, without the tolerance of
    // 0.01 that drawing uses: 5.005 is followed by 5, although both systems draw at depth 5.
    EXPECT_EQ(ParticleSystem_NextAutoDrawDepth(5.005f), 5);
    EXPECT_EQ(ParticleSystem_NextAutoDrawDepth(5), -20);
    EXPECT_EQ(ParticleSystem_NextAutoDrawDepth(-20), PARTICLE_NO_DEPTH);
    // Systems within 0.01 of a depth draw together, in index order.
    const int32_t t = StillType(kSquare, 0xFFFFFF, 0.1f);
    // The x of each particle marks its system: 1 for system 0 (depth 5), 2 for system 3 (depth
    // 5.005) and 3 for system 1 (depth -20). Drawing at 5 should show the first two, 12 vertices,
    // and leave out the third.
    Particle_CreateParticles(0, 1, 0, t, 1);
    Particle_CreateParticles(3, 2, 0, t, 1);
    Particle_CreateParticles(1, 3, 0, t, 1);
    ParticleSystem_DrawAtDepth(5);
    const std::vector<DrawnVertex> v = Vertices();
    ASSERT_EQ(v.size(), 12u);
    EXPECT_NEAR(v[0].x, 1 - 3.2f, 1e-3);
    EXPECT_NEAR(v[6].x, 2 - 3.2f, 1e-3);
}

// A sprite of four 8 x 8 frames with origin (4, 4), frame i the i-th quarter of a 32 x 8 page.
int32_t QuarterSprite() {
    // Plain white is enough, since the test recognises a frame by its texture coordinate and not
    // by its colour.
    const std::vector<uint32_t> pixels(32 * 8, 0xFFFFFFFF);
    const int32_t page = GR_Texture_Create(32, 8, pixels.data(), uint32_t(pixels.size() * 4));
    auto sprite = std::make_unique<CSprite>();
    for (int32_t i = 0; i < 4; ++i) {
        TexturePageEntry e;
        // Frame i starts at x = 8 * i on a page 32 wide, so its left edge has u = 0.25 * i. The
        // cropped and untrimmed sizes equal the frame size, so no trimming shifts the quad.
        e.x = int16_t(8 * i), e.width = e.height = e.cropWidth = e.cropHeight = 8;
        e.untrimmedWidth = e.untrimmedHeight = 8;
        e.page = int16_t(page);
        sprite->m_pageEntries.push_back(GR_TPE_Add(e));
    }
    sprite->m_width = sprite->m_height = 8;
    sprite->m_xOrigin = sprite->m_yOrigin = 4;
    sprite->m_numb = 4;
    sprite->m_kind = SPRITE_KIND_BITMAP;
    sprite->ComputeBoundingRadius();
    // The sprite table takes ownership here; the local pointer is empty afterwards and the
    // returned number is the way to reach the sprite.
    return Sprite_Add(std::move(sprite), "spr_quarters");
}

TEST_F(ParticleDrawing, SpriteParticlesPickTheirFrameByAgeAndKeepTheirExactPlace) {
    GR_View_Set(0, 0, 100, 100, 0);
    const int32_t sprite = QuarterSprite();
    // Without animation the frame stays 0. With it the frame is the age modulo the four frames:
    // age 3 gives 3 and age 5 wraps to 1. Stretched, the frames are spread over the life of 8, so
    // age 4 gives 4 x 4 / 8 = 2.
    struct Case {
        bool animate, stretch;
        int32_t steps, frame;
    } cases[] = {{false, false, 3, 0}, {true, false, 3, 3}, {true, false, 5, 1}, {true, true, 4, 2}};
    for (const Case& c : cases) {
        const int32_t ps = Particle_SystemCreate();
        ParticleSystem_SetPosition(ps, 0.25f, 0);
        // A life of 8 outlasts the longest case of five steps, and it is also the length over
        // which the stretched case spreads its frames.
        const int32_t t = StillType(kSquare, 0xFFFFFF, 1, 8);
        ParticleType_SetSprite(t, sprite, c.animate, c.stretch, false);
        Particle_CreateParticles(ps, 50.5f, 50.25f, t, 1);
        for (int32_t i = 0; i < c.steps; ++i) ParticleSystem_Update(ps);
        ParticleSystem_Render(ps);
        const std::vector<DrawnVertex> v = Vertices();
        ASSERT_EQ(v.size(), 6u);
        EXPECT_NEAR(v[0].u, 0.25f * float(c.frame), 1e-4) << c.animate << c.stretch << c.steps;
        // Sprites keep the fraction that shapes lose: 0.25 + 50.5 - 4 = 46.75, where 4 is the
        // origin. In y, 50.25 - 4 = 46.25.
        EXPECT_NEAR(v[0].x, 46.75f, 1e-3);
        EXPECT_NEAR(v[0].y, 46.25f, 1e-3);
        ParticleSystem_Destroy(ps);
    }
    Sprite_UnloadAll();
}

// ---- on pixels ----

class ParticlePixels : public assettest::AssetDrawGL {
protected:
    // The shape images are textures, so they are made once the base class has its device. Clearing
    // first keeps systems left by an earlier test out of the picture.
    void SetUp() override {
        AssetDrawGL::SetUp();
        Particle_FreeAll();
        Particle_InitShapes();
    }
    void TearDown() override {
        Particle_Shutdown();
        AssetDrawGL::TearDown();
    }
};

TEST_F(ParticlePixels, AdditiveParticlesAddUpWhileNormalOnesCoverWithTheirAlpha) {
    const int32_t ps = Particle_SystemCreate();
    // Additive red and green squares overlapping; normal blue over normal red; half-alpha white.
    const int32_t addRed = StillType(kSquare, 0x0000FF, 0.5f), addGreen = StillType(kSquare, 0x00FF00, 0.5f);
    ParticleType_SetBlend(addRed, true);
    ParticleType_SetBlend(addGreen, true);
    const int32_t red = StillType(kSquare, 0x0000FF, 0.5f), blue = StillType(kSquare, 0xFF0000, 0.5f);
    const int32_t half = StillType(kSquare, 0xFFFFFF, 0.5f);
    ParticleType_SetAlpha1(half, 0.5f);
    // Squares of size 0.5 reach 16 to each side. The additive pair covers x 84 to 116 and 94 to
    // 126, so it overlaps from 94 to 116; the normal pair at 300 and 310 overlaps in the same way.
    // Later particles are drawn on top, which is why blue must be created after red.
    Particle_CreateParticles(ps, 100, 100, addRed, 1);
    Particle_CreateParticles(ps, 110, 100, addGreen, 1);
    Particle_CreateParticles(ps, 300, 100, red, 1);
    Particle_CreateParticles(ps, 310, 100, blue, 1);
    Particle_CreateParticles(ps, 500, 100, half, 1);
    Particle_CreateParticles(ps, 500, 180, StillType(kDisk, 0x00FFFF, 1), 1);
    ParticleSystem_Render(ps);
    const std::vector<uint32_t> screen = Screen();
    qxtest::KeepScreenshot("particles_blending", screen, assettest::kWidth, assettest::kHeight);
    struct Point {
        int32_t x, y;
        uint32_t expected;
        const char* what;
    } points[] = {
        {90, 100, 0xFFFF0000, "additive red alone"},
        {105, 100, 0xFFFFFF00, "additive red and green add up to yellow"},
        {120, 100, 0xFF00FF00, "additive green alone"},
        {290, 100, 0xFFFF0000, "normal red alone"},
        {305, 100, 0xFF0000FF, "normal blue covers red"},
        {500, 100, 0xFF7F7F7F, "half-alpha white over black"},
        {500, 180, 0xFFFFFF00, "a disk's centre"},
        {500 - 31, 180 - 31, assettest::kBlack, "outside the disk, inside its square"},
        {200, 100, assettest::kBlack, "between the particles"},
    };
    for (const Point& p : points) {
        const uint32_t got = At(screen, p.x, p.y);
        if (p.expected == 0xFF7F7F7F) {
            // White at alpha 127 over black should give 0x7F. Blending may round differently from
            // one driver to another, so this point allows a difference of 2 and looks at the
            // lowest byte, blue, alone.
            EXPECT_NEAR(int(got & 0xFF), 0x7F, 2) << p.what;
        } else {
            EXPECT_EQ(got, p.expected) << p.what << std::hex << " got " << got;
        }
    }
}

// Each shape at size 1 (64 x 64) along the screen, in white: ink where the shape has it and none
// where it has none, checked at a point of each; kept as a screenshot of all fourteen.
TEST_F(ParticlePixels, TheFourteenShapesDrawFromTheirImages) {
    const int32_t ps = Particle_SystemCreate();
    // Two rows of seven: shape 9, for instance, has its centre at x = 40 + 80 * 2 = 200 and y = 50
    // + 120 = 170. Centres 80 apart leave 16 pixels between images 64 wide, so no shape can put
    // ink at a neighbour's point.
    for (int32_t shape = 0; shape < PARTICLE_SHAPES; ++shape)
        Particle_CreateParticles(ps, float(40 + 80 * (shape % 7)), float(50 + 120 * (shape / 7)),
                                 StillType(shape, 0xFFFFFF, 1), 1);
    ParticleSystem_Render(ps);
    const std::vector<uint32_t> screen = Screen();
    qxtest::KeepScreenshot("particle_shapes", screen, assettest::kWidth, assettest::kHeight);
    // (shape, offset from its centre, inked there)
    const struct Case {
        int32_t shape, dx, dy;
        bool ink;
    } cases[] = {{0, 0, 0, true},   {0, 3, 0, false},  {1, 0, 0, true},   {1, 27, 27, false}, {2, 27, 27, true},
                 {3, 20, 0, true},  {3, 0, 5, false},  {4, 0, -20, true}, {5, 0, 0, false},  {5, 28, 0, true},
                 {6, 0, 0, false},  {6, 23, 0, true},  {7, 0, 0, true},   {8, 0, 0, true},   {9, 20, 0, true},
                 {9, 15, 15, false}, {10, 0, 0, true}, {11, 0, 0, true},  {12, 0, 0, true},  {13, 15, 0, true},
                 {13, 0, -15, false}};
    for (const Case& c : cases) {
        // Must stay the same layout formula as in the loop that creates the particles. Any colour
        // but exact black counts as ink, so faint edge pixels do too.
        const int32_t x = 40 + 80 * (c.shape % 7) + c.dx, y = 50 + 120 * (c.shape / 7) + c.dy;
        EXPECT_EQ(At(screen, x, y) != assettest::kBlack, c.ink) << "shape " << c.shape << " at " << c.dx << ", " << c.dy;
    }
}

// ---- a legacy room ----

void Rectangle(CInstance* self, int32_t colour, double x1, double x2) {
    // Goes through the built-in functions, as a game's own draw event would. The final 0 of
    // draw_rectangle asks for a filled rectangle, not an outline.
    looptest::CallBuiltin("draw_set_colour", self, self, {double(colour)});
    looptest::CallBuiltin("draw_rectangle", self, self, {x1, 20, x2, 119, 0});
}

// One frame of a room of the objects (each drawing a rectangle of its colour from x1 to x2, y 20
// to 119), with a blue square particle of size 1 at (100, 70) in a system at `depth` and the tiles
// given; the screen read back and kept under `shot`.
struct Drawer {
    // Names the object and also the key of its handler: LegacyFrame appends "_8_0", the draw
    // event, so each drawer in a list needs a name of its own.
    const char* object;
    int32_t depth, colour;
    double x1, x2;
};
std::vector<uint32_t> LegacyFrame(const std::vector<Drawer>& drawers, float depth, std::vector<RoomTile> tiles,
                                  const char* shot) {
    looptest::GameSpec spec;
    looptest::RoomSpecNamed room;
    room.name = "rm_particles";
    for (const Drawer& d : drawers) {
        spec.objects.emplace_back(d.object, std::vector<looptest::EventSpec>{{8, 0}}, -100, false, d.depth);
        // The size is read before the new entry is added, so instance ids run 100001, 100002 and
        // on in the order of the list.
        room.instances.emplace_back(0, 0, d.object, 100001 + int32_t(room.instances.size()));
    }
    spec.rooms = {room};
    looptest::LoopGame game(spec);
    for (const Drawer& d : drawers)
        game.On(std::string(d.object) + "_8_0", [d](CInstance* self, CInstance*) { Rectangle(self, d.colour, d.x1, d.x2); });
    EXPECT_TRUE(game.Start());
    // The tiles came in by value, so their background numbers can be filled in here. Each gets an
    // opaque green background of exactly its own size.
    for (RoomTile& tile : tiles) {
        tile.background = Background_CreateNew();
        Background_Get(tile.background)->CreateFilled(tile.width, tile.height, 0x00FF00, true);
    }
    // The room exists once the game has started, so the tiles are handed to the current room then
    // and before the one frame is run.
    Room_Current()->tiles = tiles;
    const int32_t ps = Particle_SystemCreate();
    // Keeps the frame from ageing the particle, so the picture depends on drawing order alone.
    ParticleSystem_SetAutoUpdate(ps, false);
    ParticleSystem_SetDepth(ps, depth);
    // Blue, 32 to each side of its centre: x 68 to 132 and y 38 to 102. The points checked by the
    // tests are chosen against these edges.
    Particle_CreateParticles(ps, 100, 70, StillType(kSquare, 0xFF0000, 1), 1);
    EXPECT_EQ(game.Frames(1), 1);
    int32_t w = 640, h = 480;
    const std::vector<uint32_t> screen = GR_ReadBackbuffer(640, 480, 0, 0, w, h);
    qxtest::KeepScreenshot(shot, screen, 640, 480);
    // These tests have no fixture to clean up after them, so the system and its type are removed
    // here, after the screen has been read.
    Particle_FreeAll();
    return screen;
}

// The screen is stored row by row, 640 pixels to a row. The index is not checked, so x and y must
// lie on the screen.
uint32_t At(const std::vector<uint32_t>& screen, int32_t x, int32_t y) { return screen[size_t(y * 640 + x)]; }

// Pixels read back are alpha, red, green, blue, whereas drawing colours have red in the low byte:
// 0x0000FF drawn is 0xFFFF0000 read back.
constexpr uint32_t kScreenRed = 0xFFFF0000, kScreenGreen = 0xFF00FF00, kScreenBlue = 0xFF0000FF;

// Red below at depth 100 and green above at depth -100; the particle system between them at 0.
TEST(ParticleLegacyRoom, ASystemBetweenTwoInstancesDrawsBetweenThem) {
    // The front object is listed first and so gets the lower id; the order seen must therefore
    // come from the depths and not from the list. All three overlap at x 110: the back ends at
    // 119, the particle spans 68 to 132 and the front starts at 100.
    const std::vector<uint32_t> screen = LegacyFrame(
        {{"obj_front", -100, 0x00FF00, 100, 179}, {"obj_back", 100, 0x0000FF, 20, 119}}, 0, {}, "particles_legacy_depth");
    EXPECT_EQ(At(screen, 30, 70), kScreenRed) << "the instance below, outside the particle";
    EXPECT_EQ(At(screen, 80, 70), kScreenBlue) << "the particle over the instance below";
    EXPECT_EQ(At(screen, 110, 70), kScreenGreen) << "the instance above over the particle";
}

// A red instance, the particle system and a green tile all at depth 10.
TEST(ParticleLegacyRoom, AtEqualDepthsTheInstanceGoesFirstThenParticlesThenTheTile) {
    // The tile covers x 110 to 149 and y 50 to 89. At (115, 70) instance, particle and tile all
    // overlap, so the topmost shows. (125, 95) lies below the tile and right of the instance,
    // leaving the particle alone.
    RoomTile tile;
    tile.x = 110, tile.y = 50;
    tile.width = 40, tile.height = 40;
    tile.depth = 10;
    const std::vector<uint32_t> screen =
        LegacyFrame({{"obj_mid", 10, 0x0000FF, 20, 119}}, 10, {tile}, "particles_legacy_equal_depth");
    EXPECT_EQ(At(screen, 30, 70), kScreenRed) << "the instance alone";
    EXPECT_EQ(At(screen, 80, 70), kScreenBlue) << "the particle over the instance";
    EXPECT_EQ(At(screen, 115, 70), kScreenGreen) << "the tile over the particle and the instance";
    EXPECT_EQ(At(screen, 125, 95), kScreenBlue) << "the particle beside the tile";
}

}  // namespace
