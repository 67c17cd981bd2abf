// The device matrices with the half-pixel correction, the viewport and full-window view, the 2D
// view, its rectangle and the visible area; on the recording device and, for what lands on
// pixels, on OpenGL.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Test_RenderSupport.h"
#include "render/GR_Batch.h"
#include "render/GR_Clear.h"
#include "render/GR_Transform.h"
#include "render/GR_View.h"

namespace {

using rendertest::Lines;
using rendertest::RecordingTest;

// Checks how matrices, the viewport and the 2D view reach the device. The fixture starts a
// recording device before each of its tests, so a test sets a matrix or view through the GR_ calls
// and then reads either the g_GRView state or the text log of what was sent. Taking the log
// empties it, so a second look sees only what was sent since the first. The last test uses an
// OpenGL device instead, where FillRect draws through the batch and the back buffer is read as
// pixels.
class View : public RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        StartDevice();
    }
    // The 16 numbers of the last SetTransform of `type` in the log.
    static std::vector<float> SentMatrix(int32_t type) {
        // This drains the whole log, not just the SetTransform lines, so a test must take anything
        // else it wants from the log first.
        const std::vector<std::string> lines = Lines(OS_GfxRecord_TakeLog(), "SetTransform " + std::to_string(type));
        std::vector<float> values;
        // An empty result fails the caller's size check; calling back() on no lines would be
        // undefined.
        if (lines.empty()) return values;
        // "SetTransform " is 13 characters, so the search starts at the type number and finds the
        // space after it, however many digits the type has.
        std::istringstream in(lines.back().substr(lines.back().find(' ', 13)));
        for (float value; in >> value;) values.push_back(value);
        return values;
    }
};

TEST_F(View, TheDeviceGetsTheProjectionHalfAPixelOffButItReadsBackAsSet) {
    GR_Matrix projection;
    // The negative height turns y over, so that room y grows downwards on the screen.
    GR_Matrix_BuildOrtho(projection, 640, -480, 1, 32000);
    GR_D3D_SetMatrix(GR_MATRIX_PROJECTION, projection);
    const std::vector<float> sent = SentMatrix(GFX_TS_PROJECTION);
    ASSERT_EQ(sent.size(), 16u);
    // Clip space is 2 wide, so one of 640 pixels is 2/640 and half of one is 1/640. Elements 12
    // and 13 are the x and y translation, which moves the picture half a pixel left and up; the
    // scale in element 0 stays as it was.
    EXPECT_NEAR(sent[12], -1.0f / 640, 1e-7);  // the viewport start-up set
    EXPECT_NEAR(sent[13], 1.0f / 480, 1e-7);
    EXPECT_NEAR(sent[0], projection.m[0], 1e-7);

    // A get and set round trip sends the same matrix again rather than a second offset.
    GR_Matrix read;
    GR_D3D_GetMatrix(GR_MATRIX_PROJECTION, read);
    for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(read.m[i], projection.m[i]);
    // If the read returned the shifted matrix, this would send -2/640. The log was emptied above,
    // so a set that sent nothing would fail here too.
    GR_D3D_SetMatrix(GR_MATRIX_PROJECTION, read);
    EXPECT_EQ(SentMatrix(GFX_TS_PROJECTION), sent);

    // The combined matrix is what the device draws with.
    GR_Matrix world;
    GR_Matrix_BuildTranslation(world, 3, 4, 0);
    GR_D3D_SetMatrix(GR_MATRIX_WORLD, world);
    GR_Matrix view, worldView, expected;
    GR_D3D_GetMatrix(GR_MATRIX_VIEW, view);
    GR_Matrix_Multiply(worldView, world, view);
    // Vectors are rows, so the order is world, view, projection. The comparison below is exact,
    // and float products depend on grouping, so world and view have to be multiplied first here.
    GR_Matrix_Multiply(expected, worldView, g_GRView.deviceProjection);
    for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(g_GRView.worldViewProjection.m[i], expected.m[i]) << i;
    EXPECT_EQ(g_GRView.deviceProjection.at(3, 0), sent[12]);
}

TEST_F(View, MatricesWaitForADevice) {
    GR_ResetState();
    GR_Matrix world;
    GR_D3D_SetMatrix(GR_MATRIX_WORLD, GR_Matrix_BuildTranslation(world, 1, 2, 3));
    // The matrix held a translation of 1 before this call, so the 0 below shows both that the set
    // was dropped and that the read wrote its result.
    GR_D3D_GetMatrix(GR_MATRIX_WORLD, world);
    EXPECT_EQ(world.at(3, 0), 0.0f);
    GR_SetViewport(1, 2, 3, 4);
    EXPECT_EQ(g_GRView.viewportWidth, 0);
}

TEST_F(View, TheViewRectangleHasItsMarginsAndTurns) {
    struct Case {
        float x, y, w, h, angle;
        GR_IntRect rect;
    };
    // The cases lie on both sides of the smallest angle that counts as a rotation: 0.0005 does
    // not, 0.001 does. At 90 degrees the 100x50 view turns about its centre (50, 25), giving x 25
    // to 75 and y -25 to 75; a left edge just under 25 truncates to 24.
    const Case cases[] = {
        {0, 0, 640, 480, 0, {0, 0, 640, 480}},        // the margins truncate away
        {10.5f, 20.25f, 100, 50, 0, {9, 19, 111, 71}},  // fractions widen to whole pixels
        {10.5f, 20.25f, 100, 50, 0.0005f, {9, 19, 111, 71}},  // still no rotation
        {10.5f, 20.25f, 100, 50, 0.001f, {10, 20, 110, 70}},  // rotated: no margins
        {0, 0, 100, 50, 90, {24, -25, 75, 75}},  // the float cosine of 90 degrees is not quite 0
    };
    for (const Case& c : cases) {
        GR_View_ComputeVisibleArea(c.x, c.y, c.w, c.h, c.angle);
        const GR_IntRect& r = g_GRView.viewRect;
        EXPECT_EQ((std::vector<int32_t>{r.left, r.top, r.right, r.bottom}),
                  (std::vector<int32_t>{c.rect.left, c.rect.top, c.rect.right, c.rect.bottom}))
            << c.x << "," << c.y << " angle " << c.angle;
    }
}

TEST_F(View, TheVisibleAreaFollowsTheWorldTransform) {
    GR_View_Set(0, 0, 640, 480, 0);
    GR_Transform_SetScaling(2, 2, 1);
    // The translation is applied after the scaling, so a window x is 2 * room x + 100. The
    // transform calls only mark the area stale; the update below recomputes it.
    GR_Transform_AddTranslation(100, 50, 0);
    EXPECT_TRUE(g_GRView.visibleStale);
    GR_View_UpdateVisibleArea();
    const GR_IntRect& a = g_GRView.visibleArea;
    // The window's edges taken back through the transform: (0 - 100) / 2 = -50, (0 - 50) / 2 =
    // -25, (640 - 100) / 2 = 270 and (480 - 50) / 2 = 215.
    EXPECT_EQ((std::vector<int32_t>{a.left, a.top, a.right, a.bottom}), (std::vector<int32_t>{-50, -25, 270, 215}));
    EXPECT_FALSE(g_GRView.visibleStale);
}

TEST_F(View, TheViewShowsItsRectangleFlatOrInPerspective) {
    for (bool mode3D : {false, true}) {
        // The mode has to be set before GR_View_Set, which builds the projection from it.
        g_GRProjection.mode3D = mode3D;
        GR_View_Set(100, 50, 640, 480, 0);
        GR_Matrix view, projection, both;
        GR_D3D_GetMatrix(GR_MATRIX_VIEW, view);
        // This is the projection without the half-pixel shift; with it, x would miss 1 by 1/640,
        // far more than the tolerance below.
        GR_D3D_GetMatrix(GR_MATRIX_PROJECTION, projection);
        GR_Matrix_Multiply(both, view, projection);
        EXPECT_EQ(g_GRProjection.orthographic, !mode3D);
        // Room point (740, 530) is the bottom-right corner: below on the flat view, above in 3D.
        const float x = 740 * both.at(0, 0) + 530 * both.at(1, 0) + both.at(3, 0);
        const float y = 740 * both.at(0, 1) + 530 * both.at(1, 1) + both.at(3, 1);
        // Dividing by w matters in perspective, where it varies with depth.
        const float w = 740 * both.at(0, 3) + 530 * both.at(1, 3) + both.at(3, 3);
        EXPECT_NEAR(x / w, 1, 1e-5) << mode3D;
        EXPECT_NEAR(y / w, mode3D ? 1 : -1, 1e-5) << mode3D;
    }
}

TEST_F(View, TheFullWindowViewChangesOnlyWithTheSize) {
    // Start-up already set 640x480, so the same size sends nothing.
    GR_View_SetFullWindow(640, 480);
    EXPECT_TRUE(OS_GfxRecord_TakeLog().empty());
    GR_View_SetFullWindow(320, 200);
    EXPECT_EQ(Lines(OS_GfxRecord_TakeLog(), "SetViewport"), (std::vector<std::string>{"SetViewport 0 0 320 200 0 1"}));
    int32_t width, height;
    GR_GetBackbufferSize(width, height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 200);
    EXPECT_EQ(g_GRView.viewRect.right, 320);
}

// ---- on pixels ----

using ViewGL = rendertest::OpenGLTest;

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlack = 0xFF000000;

// A filled room rectangle of whole pixels through the batch.
void FillRect(float x1, float y1, float x2, float y2, uint32_t colour) {
    auto* v = static_cast<GR_PrimVertex*>(GR_Batch_AllocVerts(GFX_PT_TRIANGLELIST, nullptr, GR_VERTEX_PRIM, 6));
    // Two triangles that share the diagonal from (x1, y1) to (x2, y2).
    const float corners[6][2] = {{x1, y1}, {x2, y1}, {x2, y2}, {x2, y2}, {x1, y2}, {x1, y1}};
    for (int32_t i = 0; i < 6; ++i) v[i] = {corners[i][0], corners[i][1], 0, colour, 0, 0};
    // Without the flush the vertices could still be waiting in the batch when the pixels are read.
    GR_Batch_Flush();
}

TEST_F(ViewGL, ARectangleLandsOnItsPixelsAlsoAfterTheProjectionIsReadAndSetBack) {
    GR_View_Set(0, 0, kSize, kSize, 0);
    // The second pass draws with the projection that the first one read and set back; its own
    // colour shows that the pixels are from the new draw.
    for (uint32_t colour : {kRed, kGreen}) {
        GR_Clear(0xFF000000, 1.0f, 0, 7);
        FillRect(8, 8, 16, 16, colour);
        int32_t width = 0;
        const std::vector<uint32_t> pixels = rendertest::ReadBackBuffer(GR_Device(), width);
        auto at = [&](int32_t x, int32_t y) { return pixels[size_t(y * width + x)]; };
        // The edges 8 and 16 cover pixels 8 to 15. The top row and right column must be filled and
        // the neighbours at 7 and 16 stay black, so a shift by one pixel in any direction fails.
        for (int32_t i = 8; i < 16; ++i) {
            EXPECT_EQ(at(i, 8), colour) << i;
            EXPECT_EQ(at(15, i), colour) << i;
        }
        EXPECT_EQ(at(7, 8), kBlack);
        EXPECT_EQ(at(16, 8), kBlack);
        EXPECT_EQ(at(8, 7), kBlack);
        EXPECT_EQ(at(8, 16), kBlack);
        GR_Matrix projection;
        GR_D3D_GetMatrix(GR_MATRIX_PROJECTION, projection);
        GR_D3D_SetMatrix(GR_MATRIX_PROJECTION, projection);
    }
}

}  // namespace
