// The graphics recorder against the recording device: how strips, fans and line strips are
// expanded, what a recolour reaches, and what a draw sends and leaves behind.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Test_RenderSupport.h"
#include "render/GR_Recorder.h"
#include "render/GR_View.h"

namespace {

using rendertest::RecordingTest;

// Vertex i at x = i, taking the draw colour when marked so.
std::vector<GR_Vertex3D> Points(int32_t n) {
    std::vector<GR_Vertex3D> v;
    for (int32_t i = 0; i < n; ++i) v.push_back({float(i), 0, 0, 0, 0, 1, 0xFF000000u, 0, 0});
    return v;
}

// Since Points stores each vertex's index in x, the x values name the source vertices in the order
// the recorder wrote them, and casting back to int is exact for such small numbers.
std::vector<int32_t> Xs(const GraphicsRecorder::List& list) {
    std::vector<int32_t> xs;
    for (const GR_Vertex3D& v : list.vertices) xs.push_back(int32_t(v.x));
    return xs;
}

TEST(Recorder, StripsFansAndLineStripsAreExpandedAsTheyAreRecorded) {
    struct Case {
        int32_t kind;
        int32_t count;
        std::vector<int32_t> triangles, lines, points;
    };
    // Five strip vertices make three triangles, and the odd one is written backwards, 3 2 1 rather
    // than 1 2 3, so that all three keep the same winding once they stand alone. A fan repeats its
    // first vertex in each triangle. The last three rows have too few vertices for even one
    // triangle or line and must leave the lists empty.
    const Case cases[] = {
        {GFX_PT_TRIANGLESTRIP, 5, {0, 1, 2, 3, 2, 1, 2, 3, 4}, {}, {}},
        {GFX_PT_TRIANGLEFAN, 4, {0, 1, 2, 0, 2, 3}, {}, {}},
        {GFX_PT_LINESTRIP, 4, {}, {0, 1, 1, 2, 2, 3}, {}},
        {GFX_PT_TRIANGLELIST, 3, {0, 1, 2}, {}, {}},
        {GFX_PT_LINELIST, 4, {}, {0, 1, 2, 3}, {}},
        {GFX_PT_POINTLIST, 2, {}, {}, {0, 1}},
        {9, 2, {}, {}, {0, 1}},  // any other kind counts as points
        {GFX_PT_TRIANGLESTRIP, 2, {}, {}, {}},
        {GFX_PT_TRIANGLEFAN, 2, {}, {}, {}},
        {GFX_PT_LINESTRIP, 1, {}, {}, {}},
    };
    for (const Case& c : cases) {
        // A new recorder for each case keeps one case's vertices out of the next one's lists.
        GraphicsRecorder r;
        const std::vector<GR_Vertex3D> v = Points(c.count);
        // Bytes rather than std::vector<bool>, which packs its elements into bits and has no array
        // of bool to point to.
        const std::vector<uint8_t> flags(size_t(c.count), 0);
        r.Record(c.kind, c.count, v.data(), reinterpret_cast<const bool*>(flags.data()));
        EXPECT_EQ(Xs(r.triangles), c.triangles) << "kind " << c.kind;
        EXPECT_EQ(Xs(r.lines), c.lines) << "kind " << c.kind;
        EXPECT_EQ(Xs(r.points), c.points) << "kind " << c.kind;
    }
}

TEST(Recorder, ARecolourReachesTheDrawColourVerticesOnly) {
    GraphicsRecorder r;
    r.recordedColour = 0xFFFF0000u;
    std::vector<GR_Vertex3D> v = Points(3);
    for (GR_Vertex3D& p : v) p.colour = 0xFFFF0000u;  // an own colour equal to the draw colour
    // Vertex 1 is unmarked yet has the same colour as the others, so a recolour that compared
    // colours instead of using the marks would change it and fail here.
    const bool flags[3] = {true, false, true};
    // A fan of three is the single triangle 0 1 2, so recorded vertex i is still input vertex i
    // when the colours are checked below.
    r.Record(GFX_PT_TRIANGLEFAN, 3, v.data(), flags);
    r.Record(GFX_PT_LINELIST, 2, v.data(), flags);
    r.Recolour(0xFF00FF01u);
    // The lowest bit of the colour passed in is not kept: 0xFF00FF01 is expected back as
    // 0xFF00FF00, here and in the marked vertices.
    EXPECT_EQ(r.recordedColour, 0xFF00FF00u);
    const uint32_t expected[3] = {0xFF00FF00u, 0xFFFF0000u, 0xFF00FF00u};
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(r.triangles.vertices[i].colour, expected[i]) << i;
    EXPECT_EQ(r.lines.vertices[0].colour, 0xFF00FF00u);
    EXPECT_EQ(r.lines.vertices[1].colour, 0xFFFF0000u);
}

TEST(Recorder, WhileCurrentItTakesWhatThe3DListEnds) {
    GraphicsRecorder r;
    GR_Recorder_SetCurrent(&r);
    GR_3D_PrimitiveBegin(GFX_PT_TRIANGLESTRIP, -1);
    for (int32_t i = 0; i < 2500; ++i) GR_3D_Vertex(float(i), 0, 0);
    GR_3D_PrimitiveEnd();
    // The recorder is a local, so it must stop being current before it goes out of scope.
    GR_Recorder_SetCurrent(nullptr);
    // The pieces' triangles are the uncut strip's: 2498 of them.
    EXPECT_EQ(r.triangles.vertices.size(), 3u * 2498u);
    // One mark per recorded vertex: the two arrays have to grow together, also across the pieces
    // of a long strip.
    EXPECT_EQ(r.triangles.drawColour.size(), r.triangles.vertices.size());
    GR_3D_ResetState();
}

class RecorderDrawing : public RecordingTest {
protected:
    void SetUp() override {
        // The base selects and resets the recording back end, so it has to run before the device
        // is made.
        RecordingTest::SetUp();
        StartDevice();
    }
};

TEST_F(RecorderDrawing, AnEmptyRecorderDrawsNothingAndRestoresTheWorldMatrix) {
    GR_Matrix world;
    // A translation, not the identity, so that a draw which merely reset the matrix would be
    // noticed.
    GR_D3D_SetMatrix(GR_MATRIX_WORLD, GR_Matrix_BuildTranslation(world, 3, 4, 5));
    GraphicsRecorder r;
    r.Draw(10, 20, 30);
    EXPECT_TRUE(OS_GfxRecord_TakeDraws().empty());
    GR_Matrix after;
    GR_D3D_GetMatrix(GR_MATRIX_WORLD, after);
    EXPECT_EQ(std::memcmp(after.m, world.m, sizeof world.m), 0);
}

TEST_F(RecorderDrawing, ADrawMovesTheRecordingFirstAndSendsEachListOnceFromAStaticBuffer) {
    GR_Matrix scale;
    GR_D3D_SetMatrix(GR_MATRIX_WORLD, GR_Matrix_BuildScaling(scale, 2, 2, 2));
    GraphicsRecorder r;
    const std::vector<GR_Vertex3D> v = Points(5);
    const bool flags[5] = {};
    // With 36 bytes a vertex, the strip becomes 3 triangles, 9 vertices and 324 bytes; the line
    // strip below becomes 2 lines, 4 vertices and 144 bytes; the point takes 36. These are the
    // buffer sizes looked for in the log.
    r.Record(GFX_PT_TRIANGLESTRIP, 5, v.data(), flags);
    r.Record(GFX_PT_LINESTRIP, 3, v.data(), flags);
    r.Record(GFX_PT_POINTLIST, 1, v.data(), flags);
    // Drops what the set-up logged, so that the lines taken below come from the two draws alone.
    OS_GfxRecord_TakeLog();
    r.Draw(1, 2, 3);
    r.Draw(1, 2, 3);
    const std::vector<std::string> lines = OS_GfxRecord_TakeLog();
    // Joined with line ends so that one ordered search can run across lines, and so that a part
    // ending in \n must match up to the end of its line.
    std::string log;
    for (const std::string& line : lines) log += line + "\n";
    // T(1, 2, 3) then the scaling: the translation row becomes (2, 4, 6); then the scaling again.
    rendertest::ExpectInOrder(log, {"SetTransform 256 2 0 0 0 0 2 0 0 0 0 2 0 2 4 6 1\n", " 324 0x8 0x152 ",
                                    "SetFVF 0x152", "DrawPrimitive 4 0 3", " 144 0x8 0x152 ", "DrawPrimitive 2 0 2",
                                    " 36 0x8 0x152 ", "DrawPrimitive 1 0 1",
                                    "SetTransform 256 2 0 0 0 0 2 0 0 0 0 2 0 0 0 0 1\n", "DrawPrimitive 4 0 3"});
    EXPECT_EQ(rendertest::Lines(lines, "CreateVertexBuffer").size(), 3u);  // made once
    const std::vector<OS_GfxRecordDraw> draws = OS_GfxRecord_TakeDraws();
    // Three lists in each of two draws, although only three buffers were made.
    ASSERT_EQ(draws.size(), 6u);
    EXPECT_EQ(draws[0].stride, 36u);
    EXPECT_EQ(draws[0].vertices.size(), 9u * 36u);
    GR_Matrix after;
    GR_D3D_GetMatrix(GR_MATRIX_WORLD, after);
    EXPECT_EQ(std::memcmp(after.m, scale.m, sizeof scale.m), 0);

    // A recolour makes the buffers again at the next draw.
    r.Recolour(0xFF123456u);
    r.Draw(0, 0, 0);
    // The log was emptied after the first two draws, so these three are new buffers, one for each
    // list.
    EXPECT_EQ(rendertest::Lines(OS_GfxRecord_TakeLog(), "CreateVertexBuffer").size(), 3u);
}

}  // namespace
