// Runs of filled circles of one opaque colour: a circle the run already covers is left out, and
// one that covers circles still waiting in the batch takes their place. On OpenGL the pixels are
// those of drawing every circle; on the recording device the vertices show what was left out;
// and whatever can make a second coat differ (another colour between, see-through colours, an
// adding blend) draws every circle.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "Test_DrawnVertices.h"
#include "Test_RenderSupport.h"
#include "render/GR_Batch.h"
#include "render/GR_Primitive.h"
#include "render/GR_State.h"

namespace {

struct Circle {
    float x, y, r;
};

// Circles in and around a 64 x 64 window; each followed by one half its size whose edge lies
// within two pixels of the first one's, inside or out, where the first one's polygon (a circle is
// drawn with 24 sides) reaches least.
std::vector<Circle> Spray(uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> place(0, 64), size(8, 40), edge(-2, 2);
    std::uniform_int_distribution<int32_t> side(0, 23);
    const float pi = 3.14159265f, inscribed = std::cos(pi / 24);
    std::vector<Circle> circles;
    for (int32_t i = 0; i < 3; ++i) {
        const Circle outer{place(random), place(random), size(random)};
        const float reach = outer.r / 2 * inscribed + edge(random), angle = (float(side(random)) + 0.5f) * pi / 12;
        circles.push_back(outer);
        circles.push_back({outer.x + reach * std::cos(angle), outer.y + reach * std::sin(angle), outer.r / 2});
    }
    return circles;
}

// Every circle drawn on its own: a flush between two ends any run.
void DrawEach(const std::vector<Circle>& circles) {
    for (const Circle& c : circles) {
        GR_Draw_Circle(c.x, c.y, c.r, false);
        GR_Batch_Flush();
    }
}

void DrawRun(const std::vector<Circle>& circles) {
    for (const Circle& c : circles) GR_Draw_Circle(c.x, c.y, c.r, false);
    GR_Batch_Flush();
}

// Many circles about the window's size, over and around it: later ones often lie in what earlier
// ones cover together.
std::vector<Circle> Crowd(uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> place(-16, 80), size(6, 30);
    std::vector<Circle> circles;
    for (int32_t i = 0; i < 40; ++i) circles.push_back({place(random), place(random), size(random)});
    return circles;
}

class CircleRunsOnOpenGL : public rendertest::OpenGLTest {
protected:
    // The window after a clear to dark blue and the circles in dark red over a grey one.
    std::vector<uint32_t> Picture(const std::vector<Circle>& circles, void (*draw)(const std::vector<Circle>&)) {
        GR_Draw_Clear(0xFF400000);
        GR_Draw_SetColour(0x808080);
        GR_Draw_Circle(32, 32, 20, false);
        GR_Draw_SetColour(0x000080);
        draw(circles);
        return Screen();
    }
};

TEST_F(CircleRunsOnOpenGL, ARunLightsThePixelsOfEveryCircle) {
    for (uint32_t seed = 1; seed <= 24; ++seed) {
        std::vector<Circle> circles = seed % 2 ? Spray(seed) : Crowd(seed);
        // One of them takes in the whole window: what was before it is hidden, what comes after
        // it is left out.
        if (seed % 3 == 0) circles.insert(circles.begin() + 2, Circle{32, 32, 60});
        EXPECT_EQ(Picture(circles, DrawRun), Picture(circles, DrawEach)) << "seed " << seed;
    }
}

// The second coat shows: a grey circle inside a dark red one after a red one between them; half
// see-through circles, and an adding blend, over themselves.
TEST_F(CircleRunsOnOpenGL, WhatASecondCoatChangesIsDrawn) {
    GR_Draw_Clear(0xFF000000);
    GR_Draw_SetColour(0x808080);
    GR_Draw_Circle(32, 32, 30, false);
    GR_Draw_SetColour(0x0000FF);
    GR_Draw_Circle(32, 32, 10, false);
    GR_Draw_SetColour(0x808080);
    GR_Draw_Circle(32, 32, 5, false);
    GR_Batch_Flush();
    EXPECT_EQ(Screen()[32 * kSize + 32] & 0xFFFFFF, 0x808080u);
    EXPECT_EQ(Screen()[32 * kSize + 40] & 0xFFFFFF, 0xFF0000u);

    GR_Draw_Clear(0xFF000000);
    GR_Draw_SetColour(0xFFFFFF);
    GR_Draw_SetAlpha(0.5f);
    GR_Draw_Circle(32, 32, 30, false);
    GR_Draw_Circle(32, 32, 10, false);
    GR_Batch_Flush();
    GR_Draw_SetAlpha(1);
    const uint32_t once = Screen()[32 * kSize + 50] & 0xFF, twice = Screen()[32 * kSize + 32] & 0xFF;
    EXPECT_NEAR(once, 0x80, 2);
    EXPECT_NEAR(twice, 0xC0, 2);

    GR_Draw_Clear(0xFF000000);
    GR_State_SetBlendMode(1);  // add
    GR_Draw_SetColour(0x404040);
    GR_Draw_Circle(32, 32, 30, false);
    GR_Draw_Circle(32, 32, 10, false);
    GR_Batch_Flush();
    GR_State_SetBlendMode(0);
    EXPECT_NEAR(Screen()[32 * kSize + 32] & 0xFF, 0x80, 2);
}

class CircleRunsRecorded : public rendertest::RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        StartDevice();
        GR_Draw_SetCirclePrecision(24);
        rendertest::TakeDrawn();
    }
    // The triangles drawn that light anything: every other one was shrunk to a point.
    static int32_t LitTriangles() {
        int32_t lit = 0;
        for (const rendertest::Drawn& draw : rendertest::TakeDrawn())
            for (size_t i = 0; i + 2 < draw.vertices.size(); i += 3) {
                const rendertest::DrawnVertex& a = draw.vertices[i];
                lit += !(a.x == draw.vertices[i + 1].x && a.x == draw.vertices[i + 2].x &&
                         a.y == draw.vertices[i + 1].y && a.y == draw.vertices[i + 2].y);
            }
        return lit;
    }
};

TEST_F(CircleRunsRecorded, OnlyTheCirclesThatShowAreDrawn) {
    struct Case {
        const char* name;
        std::vector<Circle> circles;
        int32_t shown;
    };
    const Case cases[] = {
        {"smaller and smaller inside the first", {{100, 100, 50}, {105, 100, 40}, {100, 90, 10}, {100, 100, 1}}, 1},
        {"larger and larger around the ones before", {{100, 100, 1}, {100, 100, 10}, {95, 100, 30}, {100, 100, 50}}, 1},
        {"apart", {{100, 100, 10}, {130, 100, 10}, {160, 100, 10}}, 3},
        {"overlapping but neither inside the other", {{100, 100, 20}, {110, 100, 20}}, 2},
        {"touching the edge from inside", {{100, 100, 20}, {119.5f, 100, 1}}, 2},
        {"one taking in the window, then any", {{100, 100, 10}, {320, 240, 500}, {600, 400, 5}, {10, 10, 200}}, 1},
        {"inside two earlier ones together, neither alone", {{200, 240, 250}, {440, 240, 250}, {320, 240, 150}}, 2},
        {"outside the window", {{-100, 100, 40}, {100, 700, 40}}, 0},
    };
    for (const Case& c : cases) {
        for (const Circle& circle : c.circles) GR_Draw_Circle(circle.x, circle.y, circle.r, false);
        EXPECT_EQ(LitTriangles(), 24 * c.shown) << c.name;
    }
}

// Anything drawn between two circles, a new colour or render state, or a drawn batch before a circle
// that would cover a waiting one, ends the run: each circle is then drawn.
TEST_F(CircleRunsRecorded, ARunEndsWithAnythingBetween) {
    GR_Draw_Circle(100, 100, 50, false);
    GR_Draw_Point(300, 300);
    GR_Draw_Circle(100, 100, 10, false);
    EXPECT_EQ(LitTriangles(), 48);

    GR_Draw_Circle(100, 100, 50, false);
    GR_Draw_SetColour(0x00FF00);
    GR_Draw_Circle(100, 100, 10, false);
    EXPECT_EQ(LitTriangles(), 48);

    // A render state that changes what a circle comes out as.
    GR_Draw_Circle(100, 100, 50, false);
    g_GPUState.SetRenderState(GPU_RS_FOGENABLE, 1);
    GR_Draw_Circle(100, 100, 10, false);
    g_GPUState.SetRenderState(GPU_RS_FOGENABLE, 0);
    EXPECT_EQ(LitTriangles(), 48);

    // Flushed, the small circle is drawn already; the large one is drawn over it.
    GR_Draw_Circle(100, 100, 10, false);
    GR_Batch_Flush();
    GR_Draw_Circle(100, 100, 50, false);
    EXPECT_EQ(LitTriangles(), 48);
}

}  // namespace
