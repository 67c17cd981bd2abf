// Shapes on the recording device: the vertex lists each one draws, the draw colour and alpha, the
// health bar, and primitives built vertex by vertex with their textures.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Test_DrawnVertices.h"
#include "Test_RenderSupport.h"
#include "core/Error_Runtime.h"
#include "render/GR_Primitive.h"
#include "render/GR_TPage.h"
#include "render/GR_Texture.h"

namespace {

using rendertest::Drawn;
using rendertest::TakeDrawn;
using rendertest::XY;

// Fixture for the tests below. The usual round is to call drawing routines and then let TakeDrawn
// hand over the draws recorded since it was last called, so draws left untaken would turn up at
// the front of the next list.
class Shapes : public rendertest::RecordingTest {
protected:
    // The take at the end throws away any draws recorded while the device started, so that an
    // index such as drawn[0] refers to the test's own calls.
    void SetUp() override {
        RecordingTest::SetUp();
        StartDevice();
        TakeDrawn();
    }
    // Some tests switch error capture on and leave an error flagged. The reset stands here and not
    // at their end because TearDown also runs when an ASSERT has left the test body early.
    void TearDown() override {
        Runtime_Error_Reset();
        RecordingTest::TearDown();
    }
};

struct ExpectedDraw {
    // As the cases below use them, 1 is separate points, 2 separate lines, 3 a line strip, 4
    // separate triangles and 6 a triangle fan. A closed outline in kind 3 therefore repeats its
    // first point at the end, while a filled rectangle in kind 4 spells out two triangles, 6
    // vertices.
    int32_t kind;
    // Bytes per vertex. Points, lines and circles are expected with 16, triangles and rectangles
    // with 24, so a shape that changes its vertex layout fails even when its positions stay the
    // same.
    uint32_t stride;
    std::vector<XY> at;
};

struct ShapeCase {
    const char* name;
    std::function<void()> draw;
    // An empty list means that the shape must draw nothing, as with a thick line or an arrow of
    // length 0, which has no direction to build its corners from.
    std::vector<ExpectedDraw> draws;
};

TEST_F(Shapes, EachShapeDrawsItsVertexList) {
    // Sets the precision right before the wrapped shape is drawn, not when the table is built, so
    // the order of the cases does not matter to it. The shape is captured by copy because the
    // returned function outlives the parameter.
    const auto precision4 = [](const std::function<void()>& draw) {
        return [draw] {
            GR_Draw_SetCirclePrecision(4);
            draw();
        };
    };
    // Shared by the rectangle given forwards and the one given backwards: both must end in the
    // same two triangles, so the corners are put in order before the far edge moves from 9 to 10.
    const std::vector<XY> filledBox = {{0, 0}, {10, 0}, {10, 10}, {10, 10}, {0, 10}, {0, 0}};
    // The closed ring at precision 4, two points to a corner. The near edges move from 0 to 1 and
    // the far ones from 19 and 9 to 20.01 and 10.01. A corner size of 4 is a diameter: the curve
    // takes 2 pixels, from 18.01 to 20.01.
    const std::vector<XY> roundRect = {{20.01f, 8.01f}, {18.01f, 10.01f}, {3, 10.01f}, {1, 8.01f},   {1, 3},
                                       {3, 1},          {18.01f, 1},      {20.01f, 3}, {20.01f, 8.01f}};
    // The fan starts from the middle of the moved box, (1 + 20.01) / 2 = 10.505 and (1 + 10.01) /
    // 2 = 5.505, and then runs round the ring.
    std::vector<XY> filledRoundRect = {{10.505f, 5.505f}};
    filledRoundRect.insert(filledRoundRect.end(), roundRect.begin(), roundRect.end());
    // The outline names its starting point twice before it goes round, so it has 10 vertices where
    // the ring has 9.
    std::vector<XY> outlineRoundRect = {roundRect[0]};
    outlineRoundRect.insert(outlineRoundRect.end(), roundRect.begin(), roundRect.end());

    // Points, lines and circles at whole coordinates move by 1: the point (3, 4) lands on (4, 5),
    // and a thick line of width 4 at y 0 spans 1 - 2 = -1 to 1 + 2 = 3. Filled triangles do not
    // move, so an arrow's head stays at 10 while its shaft ends at 11. The head reaches back by
    // its size, 10 - 4 = 6, and is a third of that to either side, 4 / 3. A size of 10 on a line
    // of length 3 is cut to 3, which puts the base at 0 and the half width at 1.
    const std::vector<ShapeCase> cases = {
        {"point", [] { GR_Draw_Point(3, 4); }, {{1, 16, {{4, 5}}}}},
        {"line", [] { GR_Draw_Line(0, 0, 10, 5); }, {{2, 16, {{1, 1}, {11, 6}}}}},
        {"thick line", [] { GR_Draw_LineWidth(0, 0, 10, 0, 4); }, {{6, 16, {{1, 3}, {11, 3}, {11, -1}, {1, -1}}}}},
        {"thick line of length 0", [] { GR_Draw_LineWidth(5, 5, 5, 5, 3); }, {}},
        {"triangle outline", [] { GR_Draw_Triangle(0, 0, 10, 0, 0, 10, true); },
         {{3, 24, {{0, 0}, {10, 0}, {0, 10}, {0, 0}}}}},
        {"filled triangle", [] { GR_Draw_Triangle(0, 0, 10, 0, 0, 10, false); }, {{4, 24, {{0, 0}, {10, 0}, {0, 10}}}}},
        {"filled rectangle 0..9 covers 0..10", [] { GR_Draw_Rectangle(0, 0, 9, 9, false); }, {{4, 24, filledBox}}},
        {"rectangle given backwards", [] { GR_Draw_Rectangle(9, 9, 0, 0, false); }, {{4, 24, filledBox}}},
        {"rectangle outline runs through the moved corners and lights them",
         [] { GR_Draw_Rectangle(0, 0, 9, 9, true); },
         {{3, 24, {{1, 1}, {10, 1}, {10, 10}, {1, 10}, {1, 1}}}, {1, 24, {{1, 1}, {10, 1}, {10, 10}, {1, 10}}}}},
        {"corner-colour rectangle moves whole edges off the pixel boundary",
         [] { GR_Draw_RectangleColour(0, 0, 9, 9, 1, 2, 3, 4, false); },
         {{6, 24, {{0, 0}, {10.01f, 0}, {10.01f, 10.01f}, {0, 10.01f}, {0, 0}}}}},
        {"corner-colour outline off whole numbers",
         [] { GR_Draw_RectangleColour(0.5f, 0.5f, 9.5f, 9.5f, 1, 2, 3, 4, true); },
         {{3, 24, {{0.5f, 0.5f}, {10.5f, 0.5f}, {10.5f, 10.5f}, {0.5f, 10.5f}, {0.5f, 0.5f}}}}},
        {"circle outline", precision4([] { GR_Draw_Circle(10, 10, 5, true); }),
         {{3, 16, {{16, 11}, {11, 16}, {6, 11}, {11, 6}, {16, 11}}}}},
        {"filled ellipse", precision4([] { GR_Draw_Ellipse(0, 0, 10, 4, false); }),
         {{4, 16, {{6, 3}, {11, 3}, {6, 5}, {6, 3}, {6, 5}, {1, 3}, {6, 3}, {1, 3}, {6, 1}, {6, 3}, {6, 1}, {11, 3}}}}},
        {"filled rounded rectangle", precision4([] { GR_Draw_RoundRect(0, 0, 19, 9, 4, 4, false); }),
         {{6, 24, filledRoundRect}}},
        {"rounded rectangle outline", precision4([] { GR_Draw_RoundRect(0, 0, 19, 9, 4, 4, true); }),
         {{3, 24, outlineRoundRect}}},
        {"arrow", [] { GR_Draw_Arrow(0, 0, 10, 0, 4); },
         {{2, 16, {{1, 1}, {11, 1}}}, {4, 24, {{6, 4.0f / 3}, {10, 0}, {6, -4.0f / 3}}}}},
        {"arrow head no longer than the line", [] { GR_Draw_Arrow(0, 0, 3, 0, 10); },
         {{2, 16, {{1, 1}, {4, 1}}}, {4, 24, {{0, 1}, {3, 0}, {0, -1}}}}},
        {"arrow of length 0", [] { GR_Draw_Arrow(4, 4, 4, 4, 10); }, {}},
        {"button", [] { GR_Draw_Button(0, 0, 10, 10, true); },
         {{4, 24, {{0, 0}, {10, 0}, {0, 10}, {0, 10}, {10, 0}, {10, 10}, {2, 2}, {9, 2}, {9, 9}, {9, 9}, {2, 9}, {2, 2}}}}},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.draw();
        // Taking the draws also empties the record for the next case.
        const std::vector<Drawn> drawn = TakeDrawn();
        // Fatal, because the loop below uses the same index into both lists. For a shape that
        // draws nothing this is the whole check.
        ASSERT_EQ(drawn.size(), c.draws.size());
        for (size_t i = 0; i < drawn.size(); ++i) {
            EXPECT_EQ(drawn[i].kind, c.draws[i].kind);
            EXPECT_EQ(drawn[i].stride, c.draws[i].stride);
            rendertest::ExpectPositions(drawn[i].vertices, c.draws[i].at);
            for (const rendertest::DrawnVertex& v : drawn[i].vertices) EXPECT_EQ(v.z, 0.0f);
        }
    }
}

TEST_F(Shapes, CirclePrecisionIsAMultipleOfFourFrom4To64) {
    // Both limits and the rounding: 10 goes down to 8, 24 is already a multiple of four, 2 and -5
    // are raised to 4, and 100 is cut to 64.
    const int32_t cases[][2] = {{10, 8}, {2, 4}, {100, 64}, {24, 24}, {-5, 4}};
    for (const auto& c : cases) {
        GR_Draw_SetCirclePrecision(c[0]);
        EXPECT_EQ(GR_Draw_GetCirclePrecision(), c[1]) << c[0];
        GR_Draw_Circle(0, 0, 10, false);
        const std::vector<Drawn> drawn = TakeDrawn();
        ASSERT_EQ(drawn.size(), 1u);
        // A filled circle is made of separate triangles, one per step round the edge, so precision
        // 8 gives 24 vertices and 64 gives 192.
        EXPECT_EQ(drawn[0].vertices.size(), size_t(3 * c[1]));
    }
}

TEST_F(Shapes, DrawColourAndAlpha) {
    // Alpha is clamped to 0..1 and then truncated to a byte: 0.999 * 255 = 254.7 gives 254, and
    // 0.5 * 255 = 127.5 gives 127. Reading it back yields the byte over 255, so 0.5 returns as
    // about 0.498. The pair with 0.5 must stay last, since the colour checks after the loop expect
    // 0x7F on top.
    const std::pair<float, uint8_t> alphas[] = {{1.5f, 255}, {-1.0f, 0}, {0.999f, 254}, {0.5f, 127}};
    for (const auto& [alpha, byte] : alphas) {
        GR_Draw_SetAlpha(alpha);
        EXPECT_EQ(GR_Draw_GetAlphaByte(), byte) << alpha;
        EXPECT_FLOAT_EQ(GR_Draw_GetAlpha(), float(byte) / 255.0f);
    }
    // Red as a script colour is blue-green-red; the vertex has the draw alpha on top.
    GR_Draw_SetColour(0x0000FF);
    // The stored colour keeps the script's order of channels under the alpha byte; red and blue
    // change places in the vertex colour alone.
    EXPECT_EQ(GR_Draw_GetColour(), 0x7F0000FFu);
    EXPECT_EQ(GR_Draw_GetVertexColour(), 0x7FFF0000u);
    GR_Draw_SetAlpha(1);
    EXPECT_EQ(GR_Draw_GetColour() & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(GR_MakeColour(1, 2, 3), 0x030201);
    // The alpha passed in is clamped and used instead of the draw alpha, which is 1 here: -1 still
    // gives a top byte of 0.
    EXPECT_EQ(GR_ColourAlphaToARGB(0x00FF00, 2.0f), 0xFF00FF00u);
    EXPECT_EQ(GR_ColourAlphaToARGB(0x00FF00, -1.0f), 0x0000FF00u);
    // NaN compares false with everything, so it can slip through a plain clamp, and converting it
    // to an integer is undefined in C++. It has to come out as alpha 0.
    EXPECT_EQ(GR_ColourAlphaToARGB(0x00FF00, std::numeric_limits<float>::quiet_NaN()), 0x0000FF00u);

    // Colours given to a shape take the draw alpha, in the order of the corners.
    GR_Draw_SetAlpha(0.5f);
    GR_Draw_RectangleColour(0, 0, 9, 9, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, false);
    GR_Draw_EllipseColour(0, 0, 9, 9, 0x000001, 0x000002, false);
    // Takes no colour of its own, so it shows that the two shapes before it left the draw colour
    // red.
    GR_Draw_Line(0, 0, 1, 1);
    const std::vector<Drawn> drawn = TakeDrawn();
    ASSERT_EQ(drawn.size(), 3u);
    std::vector<uint32_t> corners;
    for (const rendertest::DrawnVertex& v : drawn[0].vertices) corners.push_back(v.colour);
    // The fan closes on its first corner, hence five colours for four corners. Script blue,
    // 0xFF0000, becomes 0x7F0000FF.
    EXPECT_EQ(corners, (std::vector<uint32_t>{0x7FFF0000, 0x7F00FF00, 0x7F0000FF, 0x7FFFFFFF, 0x7FFF0000}));
    EXPECT_EQ(drawn[1].vertices[0].colour, 0x7F010000u);  // the centre
    EXPECT_EQ(drawn[1].vertices[1].colour, 0x7F020000u);  // the edge
    EXPECT_EQ(drawn[2].vertices[0].colour, 0x7FFF0000u);  // the draw colour
}

TEST_F(Shapes, HealthBar) {
    constexpr int32_t kBack = 0x333333, kMinimum = 0x0000FF, kMiddle = 0x00FF00, kMaximum = 0xFF0000;
    // The first vertex stands for the whole draw, which is enough where a part of the bar has a
    // single colour.
    const auto colours = [](const std::vector<Drawn>& drawn) {
        std::vector<uint32_t> found;
        for (const Drawn& d : drawn) found.push_back(d.vertices.at(0).colour);
        return found;
    };
    // Empty: only the back and its border.
    GR_Draw_Healthbar(0, 0, 99, 9, 0, kBack, kMinimum, kMiddle, kMaximum, 0, true, true);
    std::vector<Drawn> drawn = TakeDrawn();
    // At value 0 the bar itself is left out altogether, and not drawn with no width, so two draws
    // remain.
    EXPECT_EQ(colours(drawn), (std::vector<uint32_t>{0xFF333333, 0xFF000000}));

    // Full from the left: the whole box in the maximum colour.
    GR_Draw_Healthbar(0, 0, 99, 9, 100, kBack, kMinimum, kMiddle, kMaximum, 0, true, true);
    drawn = TakeDrawn();
    ASSERT_EQ(drawn.size(), 4u);
    // In drawing order: back, its border, the bar, the bar's border. The maximum colour, 0xFF0000
    // in script order, is blue in the vertex.
    EXPECT_EQ(colours(drawn), (std::vector<uint32_t>{0xFF333333, 0xFF000000, 0xFF0000FF, 0xFF000000}));
    rendertest::ExpectPositions(drawn[2].vertices, {{0, 0}, {100.01f, 0}, {100.01f, 10.01f}, {0, 10.01f}, {0, 0}});

    // Half from the right, without back: the middle colour over the right half.
    GR_Draw_Healthbar(0, 0, 99, 9, 50, kBack, kMinimum, kMiddle, kMaximum, 1, false, false);
    drawn = TakeDrawn();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].vertices[0].colour, 0xFF00FF00u);
    // Direction 1 keeps the right edge fixed and moves the left one: 99 - 99 * 0.5 = 49.5.
    EXPECT_NEAR(drawn[0].vertices[0].x, 49.5f, 1e-4);

    // A quarter from the bottom blends minimum to middle halfway.
    GR_Draw_Healthbar(0, 0, 99, 99, 25, kBack, kMinimum, kMiddle, kMaximum, 3, false, false);
    drawn = TakeDrawn();
    ASSERT_EQ(drawn.size(), 1u);
    // Below 50 the colour runs from minimum to middle, so 25 is halfway between red and green.
    // Half of 255 is 127.5 and comes out as 0x80, rounded up, unlike the draw alpha.
    EXPECT_EQ(drawn[0].vertices[0].colour, 0xFF808000u);
    // Direction 3 grows upwards from the bottom edge: 99 - 99 * 0.25 = 74.25.
    EXPECT_NEAR(drawn[0].vertices[0].y, 74.25f, 1e-4);
}

// ---- primitives built vertex by vertex ----

TEST_F(Shapes, BuiltPrimitivesKeepAtMost1001VerticesAndKnownKinds) {
    GR_Prim_Begin(1, -1);
    // One vertex more than fits. With kind 1 a vertex is a whole primitive, so no rounding to
    // complete primitives hides the limit.
    for (int32_t i = 0; i < 1002; ++i) GR_Prim_Vertex(float(i), 0);
    GR_Prim_End();
    std::vector<Drawn> drawn = TakeDrawn();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].vertices.size(), 1001u);
    // The last vertex kept is number 1000, counted from 0: the surplus one is dropped and neither
    // overwrites the last place nor starts a second draw.
    EXPECT_EQ(drawn[0].vertices.back().x, 1000.0f);

    // The numbers just outside the kinds 1 to 6. Six vertices would be plenty for a valid kind, so
    // nothing but the kind can be the reason for the empty result.
    for (int32_t kind : {0, 7}) {
        GR_Prim_Begin(kind, -1);
        for (int32_t i = 0; i < 6; ++i) GR_Prim_Vertex(float(i), 0);
        GR_Prim_End();
        EXPECT_TRUE(TakeDrawn().empty()) << kind;
    }
    // Too few vertices for one primitive.
    GR_Prim_Begin(4, -1);
    GR_Prim_Vertex(0, 0);
    GR_Prim_Vertex(1, 0);
    GR_Prim_End();
    EXPECT_TRUE(TakeDrawn().empty());
}

TEST_F(Shapes, BuiltPrimitivesTakeColoursAndMapUVIntoAPageEntry) {
    std::vector<uint32_t> pixels(32 * 32, 0xFFFFFFFF);
    const int32_t slot = GR_Texture_Create(32, 32, pixels.data(), uint32_t(pixels.size() * 4));
    // The crop rectangle is what u and v from 0 to 1 are stretched over: the page's u is (4 + 8u)
    // / 32 and its v is (8 + 4v) / 32. For 0.5, 0.5 that gives 8 / 32 and 10 / 32.
    TexturePageEntry entry;
    entry.x = 4;
    entry.y = 8;
    entry.cropWidth = 8;
    entry.cropHeight = 4;
    entry.page = int16_t(slot);
    const int32_t handle = GR_TPE_Add(entry);
    ASSERT_GE(handle, GR_TPE_HANDLE_MIN);

    GR_Draw_SetAlpha(0.5f);
    GR_Prim_Begin(4, handle);
    // With no coordinates given, u and v count as 0, 0 and so land on the crop's top left corner,
    // 4 / 32 and 8 / 32. Colour and alpha come from the draw state.
    GR_Prim_Vertex(1, 2);
    GR_Prim_VertexTexture(3, 4, 0.5f, 0.5f);
    // Brings its own colour and alpha, so the draw alpha of 0.5 must not show: the result is
    // 0xFFFF0000.
    GR_Prim_VertexTextureColour(5, 6, 1, 1, 0x0000FF, 1.0f);
    GR_Prim_End();
    std::vector<Drawn> drawn = TakeDrawn();
    ASSERT_EQ(drawn.size(), 1u);
    ASSERT_EQ(drawn[0].vertices.size(), 3u);
    const rendertest::DrawnVertex& plain = drawn[0].vertices[0];
    EXPECT_EQ(plain.colour, 0x7F000000u);
    EXPECT_FLOAT_EQ(plain.u, 4.0f / 32);
    EXPECT_FLOAT_EQ(plain.v, 8.0f / 32);
    EXPECT_FLOAT_EQ(drawn[0].vertices[1].u, 8.0f / 32);
    EXPECT_FLOAT_EQ(drawn[0].vertices[1].v, 10.0f / 32);
    EXPECT_EQ(drawn[0].vertices[2].colour, 0xFFFF0000u);
    EXPECT_FLOAT_EQ(drawn[0].vertices[2].u, 12.0f / 32);

    // A slot is drawn with its texture and u, v as given; -1 with none.
    OS_GfxRecord_TakeLog();
    GR_Prim_Begin(3, slot);
    GR_Prim_VertexTexture(0, 0, 0.25f, 0.75f);
    GR_Prim_VertexTexture(1, 1, 1, 1);
    GR_Prim_End();
    drawn = TakeDrawn();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_FLOAT_EQ(drawn[0].vertices[0].u, 0.25f);
    EXPECT_FLOAT_EQ(drawn[0].vertices[0].v, 0.75f);
    GR_Prim_Begin(2, -1);
    GR_Prim_Vertex(0, 0);
    GR_Prim_Vertex(1, 1);
    GR_Prim_End();
    TakeDrawn();
    const std::vector<std::string> bound = rendertest::Lines(OS_GfxRecord_TakeLog(), "SetTexture 0 ");
    // One binding per primitive. The second must be an explicit null, or the lines would be drawn
    // with the slot's texture still bound.
    ASSERT_EQ(bound.size(), 2u);
    EXPECT_NE(bound[0], "SetTexture 0 null");
    EXPECT_EQ(bound[1], "SetTexture 0 null");
}

// Page entries reach scripts as handles, checked at every use: a freed entry's handle, a number
// made up in the handles' range and any other number that is no slot are refused alike.
TEST_F(Shapes, ATextureThatIsNeitherSlotNorLiveEntryIsIllegal) {
    std::vector<uint32_t> pixels(4, 0xFFFFFFFF);
    const int32_t slot = GR_Texture_Create(2, 2, pixels.data(), 16);
    TexturePageEntry entry;
    entry.page = int16_t(slot);
    const int32_t freed = GR_TPE_Add(entry);
    const int32_t live = GR_TPE_Add(entry);
    GR_TPE_Free(freed);
    const int32_t reused = GR_TPE_Add(entry);  // takes the freed place under a new handle
    EXPECT_NE(reused, freed);
    EXPECT_EQ(GR_TPE_Get(freed), nullptr);
    EXPECT_NE(GR_TPE_Get(reused), nullptr);
    // The place now belongs to another entry, so a free that looked at the place and not at the
    // whole handle would release that entry.
    GR_TPE_Free(freed);  // again: nothing
    EXPECT_NE(GR_TPE_Get(reused), nullptr);

    Runtime_Error_SetCapture(true);
    // Besides the freed handle: 5000 is no slot, the next two lie in the handles' range without
    // naming an entry, and -2 shows that -1 alone stands for no texture. The last is 2 to the
    // power 40, whose low 32 bits are 0, so it must be checked before it is narrowed, or it would
    // pass for number 0.
    for (int64_t texture : std::initializer_list<int64_t>{freed, 5000, GR_TPE_HANDLE_MIN, live + 1, -2,
                                                          int64_t(1) << 40}) {
        // Cleared on each pass, since a flag left by the number before would make this check pass
        // by itself.
        Runtime_Error_ClearFlag();
        // No GR_Prim_End follows: the texture is checked as the primitive begins, before there are
        // any vertices.
        GR_Prim_Begin(4, texture);
        EXPECT_TRUE(Runtime_Error_Flag()) << texture;
        EXPECT_EQ(Runtime_Error_Text(), "Illegal texture supplied.");
        EXPECT_TRUE(Runtime_Error_CapturedFatal());
    }
    for (int64_t texture : std::initializer_list<int64_t>{-1, slot, live, reused}) {
        Runtime_Error_ClearFlag();
        GR_Prim_Begin(4, texture);
        EXPECT_FALSE(Runtime_Error_Flag()) << texture;
    }
}

// A place taken again and again never hands a freed entry's handle back out: reuse enough to wrap
// any per-place count, and the old handle still names nothing while another entry is live.
TEST_F(Shapes, AFreedEntrysHandleStaysRefusedHoweverOftenItsPlaceIsReused) {
    std::vector<uint32_t> pixels(4, 0xFFFFFFFF);
    TexturePageEntry entry;
    entry.page = int16_t(GR_Texture_Create(2, 2, pixels.data(), 16));
    const int32_t stale = GR_TPE_Add(entry);
    GR_TPE_Free(stale);
    // Counted and checked once after the loop, so that a failure gives one number and not
    // thousands of messages.
    int32_t aliased = 0;
    for (int32_t cycle = 0; cycle < 5000; ++cycle) {
        const int32_t handle = GR_TPE_Add(entry);
        ASSERT_GE(handle, GR_TPE_HANDLE_MIN) << cycle;
        // Asked while the new entry is live. Once it is freed the place is empty, and a handle
        // that had come round again would go unnoticed.
        if (GR_TPE_Get(stale) != nullptr) ++aliased;
        GR_TPE_Free(handle);
    }
    EXPECT_EQ(aliased, 0);
    // Thousands of rounds of adding and freeing must not leave entries behind in the count.
    EXPECT_EQ(GR_TPE_Count(), 0);

    const int32_t live = GR_TPE_Add(entry);
    EXPECT_NE(GR_TPE_Get(live), nullptr);
    EXPECT_EQ(GR_TPE_Get(stale), nullptr);
    Runtime_Error_SetCapture(true);
    GR_Prim_Begin(4, stale);
    EXPECT_TRUE(Runtime_Error_Flag());
    EXPECT_EQ(Runtime_Error_Text(), "Illegal texture supplied.");
    // Nor does a reset bring the handle back.
    GR_TPE_ResetState();
    // The stale handle was the first one this test received, so numbering that started afresh
    // after the reset would give it out again within the first few entries.
    for (int32_t i = 0; i < 3; ++i) EXPECT_NE(GR_TPE_Add(entry), stale) << i;
    EXPECT_EQ(GR_TPE_Get(stale), nullptr);
}

}  // namespace
