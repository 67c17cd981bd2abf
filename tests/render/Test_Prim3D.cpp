// 3D primitives and shapes against the recording device: how long strips and fans are cut, how
// texture coordinates are mapped into page entries, how colours are marked, and what the shapes
// send.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "Test_RenderSupport.h"
#include "render/GR_Prim3D.h"
#include "render/GR_TPage.h"

namespace {

using rendertest::RecordingTest;

// Draws with the 3D primitive calls and reads back what reached the recording device. TakeDrawn3D
// sends off the pending batch, empties the record and turns its bytes back into vertices, so a
// call sees just the draws since the one before. The cutting cases store a vertex's index in x,
// which makes the order and the joins of the pieces readable; Canonical and StripTriangles then
// compare whole strips by their triangles and windings. Other cases check colours, texture
// coordinates and shapes against worked numbers.
struct Drawn3D {
    int32_t kind;
    std::vector<GR_Vertex3D> vertices;
};

// The 36-byte draws since the last call.
std::vector<Drawn3D> TakeDrawn3D() {
    GR_Batch_Flush();
    std::vector<Drawn3D> drawn;
    for (const OS_GfxRecordDraw& draw : OS_GfxRecord_TakeDraws()) {
        EXPECT_EQ(draw.stride, 36u);
        Drawn3D d{draw.kind, std::vector<GR_Vertex3D>(draw.vertices.size() / 36)};
        std::memcpy(d.vertices.data(), draw.vertices.data(), d.vertices.size() * 36);
        drawn.push_back(d);
    }
    return drawn;
}

// Triangles by the x of their vertices, each turned to start at its smallest corner, so that two
// lists of triangles with the same windings compare equal.
using Triangle = std::array<int32_t, 3>;
// Turning keeps the winding: (5, 3, 4) becomes (3, 4, 5), while (5, 4, 3) becomes (3, 5, 4) and
// stays different.
Triangle Canonical(int32_t a, int32_t b, int32_t c) {
    if (b < a && b < c) return {b, c, a};
    if (c < a && c < b) return {c, a, b};
    return {a, b, c};
}
// A strip's triangles alternate in winding, so odd ones swap their first two corners: 0, 1, 2, 3
// gives (0, 1, 2) and (1, 3, 2). Writing k + 2 on the left keeps lists shorter than two from
// wrapping the unsigned size.
std::vector<Triangle> StripTriangles(const std::vector<int32_t>& xs) {
    std::vector<Triangle> out;
    for (size_t k = 0; k + 2 < xs.size(); ++k)
        out.push_back(k % 2 == 0 ? Canonical(xs[k], xs[k + 1], xs[k + 2]) : Canonical(xs[k + 1], xs[k], xs[k + 2]));
    return out;
}

class Prim3D : public RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        StartDevice();
    }
};

TEST_F(Prim3D, ALongStripIsCutIntoPiecesThatShareTheirJoinsAndKeepEveryTriangle) {
    GR_3D_PrimitiveBegin(GFX_PT_TRIANGLESTRIP, -1);
    std::vector<int32_t> all;
    for (int32_t i = 0; i < 2500; ++i) {
        GR_3D_Vertex(float(i), float(i % 2), 0);
        all.push_back(i);
    }
    GR_3D_PrimitiveEnd();
    const std::vector<Drawn3D> drawn = TakeDrawn3D();
    ASSERT_EQ(drawn.size(), 3u);
    // 1000 vertices go out first; each later piece repeats 2, so the second adds 998 and the third
    // the remaining 502, which makes 504.
    const size_t sizes[3] = {1000, 1000, 504};
    std::vector<Triangle> pieces;
    for (size_t p = 0; p < 3; ++p) {
        EXPECT_EQ(drawn[p].kind, GFX_PT_TRIANGLESTRIP);
        ASSERT_EQ(drawn[p].vertices.size(), sizes[p]);
        std::vector<int32_t> xs;
        for (const GR_Vertex3D& v : drawn[p].vertices) xs.push_back(int32_t(v.x));
        if (p > 0) {
            const std::vector<GR_Vertex3D>& before = drawn[p - 1].vertices;
            EXPECT_EQ(xs[0], int32_t(before[before.size() - 2].x));
            EXPECT_EQ(xs[1], int32_t(before.back().x));
        }
        for (const Triangle& t : StripTriangles(xs)) pieces.push_back(t);
    }
    // The second and third pieces start at vertices 998 and 1996, both even, so their windings
    // match the uncut strip; an odd start would turn their triangles over.
    EXPECT_EQ(pieces, StripTriangles(all));
}

TEST_F(Prim3D, ALongFanGoesOnFromItsHubAndLastVertexAndLinesAndListsAreCutPlainly) {
    GR_3D_PrimitiveBegin(GFX_PT_TRIANGLEFAN, -1);
    for (int32_t i = 0; i < 1500; ++i) GR_3D_Vertex(float(i), 0, 0);
    GR_3D_PrimitiveEnd();
    std::vector<Drawn3D> drawn = TakeDrawn3D();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].vertices.size(), 1000u);
    // The second piece is the hub 0, the last vertex 999 and the 500 still to come.
    ASSERT_EQ(drawn[1].vertices.size(), 502u);
    EXPECT_EQ(drawn[1].vertices[0].x, 0);
    EXPECT_EQ(drawn[1].vertices[1].x, 999);
    EXPECT_EQ(drawn[1].vertices[2].x, 1000);

    // A line strip goes on from its last vertex; the pieces of lists go on in one batch.
    GR_3D_PrimitiveBegin(GFX_PT_LINESTRIP, -1);
    for (int32_t i = 0; i < 1500; ++i) GR_3D_Vertex(float(i), 0, 0);
    GR_3D_PrimitiveEnd();
    drawn = TakeDrawn3D();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].vertices.size(), 1000u);
    ASSERT_EQ(drawn[1].vertices.size(), 501u);
    EXPECT_EQ(drawn[1].vertices[0].x, 999);
    // 1500 is a whole number of triangles, lines and points, and the check of every x shows that
    // none is lost or repeated at a cut.
    for (int32_t kind : {GFX_PT_TRIANGLELIST, GFX_PT_LINELIST, GFX_PT_POINTLIST}) {
        GR_3D_PrimitiveBegin(kind, -1);
        for (int32_t i = 0; i < 1500; ++i) GR_3D_Vertex(float(i), 0, 0);
        GR_3D_PrimitiveEnd();
        drawn = TakeDrawn3D();
        ASSERT_EQ(drawn.size(), 1u) << "kind " << kind;
        ASSERT_EQ(drawn[0].vertices.size(), 1500u) << "kind " << kind;
        for (int32_t i = 0; i < 1500; ++i) ASSERT_EQ(drawn[0].vertices[size_t(i)].x, float(i)) << "kind " << kind;
    }
}

TEST_F(Prim3D, KindsOutsideOneToSixHoldNothingAndEndingTwiceDrawsTwice) {
    for (int32_t kind : {0, 7, -1, 1000}) {
        GR_3D_PrimitiveBegin(kind, -1);
        // 2100 vertices are more than two full pieces of a strip, so an unknown kind must also
        // draw nothing on the way, not just at the end.
        for (int32_t i = 0; i < 2100; ++i) GR_3D_Vertex(float(i), 0, 0);
        GR_3D_PrimitiveEnd();
        EXPECT_TRUE(TakeDrawn3D().empty()) << "kind " << kind;
    }
    GR_3D_PrimitiveBegin(GFX_PT_TRIANGLELIST, -1);
    for (int32_t i = 0; i < 3; ++i) GR_3D_Vertex(float(i), 0, 0);
    GR_3D_PrimitiveEnd();
    // Ending does not empty the list: the two ends draw 3 vertices each, and the third draws the
    // old 3 with the new 3, 12 in all.
    GR_3D_PrimitiveEnd();
    GR_3D_Vertex(3, 0, 0);  // appending after an end goes on with the old list
    GR_3D_Vertex(4, 0, 0);
    GR_3D_Vertex(5, 0, 0);
    GR_3D_PrimitiveEnd();
    size_t vertices = 0;
    for (const Drawn3D& d : TakeDrawn3D()) vertices += d.vertices.size();
    EXPECT_EQ(vertices, 3u + 3u + 6u);
}

// An own colour gets its lowest red bit set and the draw colour has its lowest blue bit cleared:
// own black becomes 0xFF010000 and blue 0xFF0000FE. An alpha of 0.5 is 127.5 of 255 and is cut to
// 0x7F.
TEST_F(Prim3D, VertexColoursMarkTheDrawColourAndOwnColoursApart) {
    GR_Draw_SetColour(0xFF0000);  // blue: 0xFF0000FF as vertices carry it
    GR_3D_PrimitiveBegin(GFX_PT_POINTLIST, -1);
    GR_3D_Vertex(0, 0, 0);
    GR_3D_VertexColour(1, 0, 0, 0x0000FF, 1);
    GR_3D_VertexColour(2, 0, 0, 0x000000, 1);
    GR_3D_VertexNormalColour(3, 0, 0, 0, 0, 1, 0x00FF00, 0.5f);
    GR_3D_VertexNormal(4, 0, 0, 0.5f, 0.25f, 1);
    GR_3D_PrimitiveEnd();
    const std::vector<Drawn3D> drawn = TakeDrawn3D();
    ASSERT_EQ(drawn.size(), 1u);
    const std::vector<GR_Vertex3D>& v = drawn[0].vertices;
    ASSERT_EQ(v.size(), 5u);
    EXPECT_EQ(v[0].colour, 0xFF0000FEu);
    EXPECT_EQ(v[1].colour, 0xFFFF0000u);
    EXPECT_EQ(v[2].colour, 0xFF010000u);
    EXPECT_EQ(v[3].colour, 0x7F01FF00u);
    EXPECT_EQ(v[4].nx, 0.5f);
    EXPECT_EQ(v[4].ny, 0.25f);
    EXPECT_EQ(v[4].nz, 1.0f);
    EXPECT_EQ(v[4].colour, 0xFF0000FEu);
}

TEST_F(Prim3D, TextureCoordinatesAreMappedIntoALivePageEntryOnly) {
    std::vector<uint32_t> pixels(256 * 64, 0xFFFFFFFFu);
    const int32_t slot = GR_Texture_Create(256, 64, pixels.data(), uint32_t(pixels.size() * 4));
    ASSERT_GE(slot, 0);
    TexturePageEntry entry;
    entry.x = 64, entry.y = 16, entry.cropWidth = 32, entry.cropHeight = 16, entry.page = int16_t(slot);
    const int32_t handle = GR_TPE_Add(entry);
    // Handles start at GR_TPE_HANDLE_MIN, so that one number can name either a page entry or a
    // plain slot.
    ASSERT_GE(handle, GR_TPE_HANDLE_MIN);

    GR_3D_PrimitiveBegin(GFX_PT_POINTLIST, handle);
    GR_3D_VertexTexture(0, 0, 0, 0.5f, 0.5f);
    GR_3D_Vertex(1, 0, 0);  // no coordinates given: none mapped
    GR_3D_PrimitiveEnd();
    std::vector<Drawn3D> drawn = TakeDrawn3D();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].vertices[0].u, 0.3125f);  // (32 x 0.5 + 64) / 256
    EXPECT_EQ(drawn[0].vertices[0].v, 0.375f);   // (16 x 0.5 + 16) / 64
    EXPECT_EQ(drawn[0].vertices[1].u, 0.0f);
    EXPECT_EQ(GR_3D_ResolveTexture(handle).slot, slot);
    EXPECT_EQ(GR_3D_ResolveTexture(slot).slot, slot);

    // A stale handle, or a number that names nothing, draws untextured and unmapped.
    GR_TPE_Free(handle);
    // 1 << 40 has zeros in its low 32 bits; narrowed to 32 bits it would be 0 and could pass for a
    // slot. u staying at 0.5 and not 0.3125 shows that nothing was mapped.
    for (int64_t texture : {int64_t(handle), int64_t(5000), int64_t(-7), int64_t(1) << 40}) {
        EXPECT_EQ(GR_3D_ResolveTexture(texture).slot, -1) << texture;
        GR_3D_PrimitiveBegin(GFX_PT_POINTLIST, texture);
        GR_3D_VertexTexture(0, 0, 0, 0.5f, 0.5f);
        GR_3D_PrimitiveEnd();
        drawn = TakeDrawn3D();
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].vertices[0].u, 0.5f);
    }
}

TEST_F(Prim3D, RingShapesHoldTheirStepsToThreeThrough128) {
    struct Case {
        int32_t steps;
        size_t ring;
    };
    // Steps of 2 are raised to 3 and 500 lowered to 128. A ring has one point more than its steps
    // because it closes on its start, a fan adds the hub, and the side strip takes two vertices
    // for each point.
    for (const Case& c : {Case{2, 4}, Case{24, 25}, Case{500, 129}}) {
        GR_3D_DrawCylinder({0, 0, 0, 10, 10, 5}, -1, 1, 1, true, c.steps);
        const std::vector<Drawn3D> drawn = TakeDrawn3D();
        ASSERT_EQ(drawn.size(), 3u) << c.steps;
        EXPECT_EQ(drawn[0].kind, GFX_PT_TRIANGLEFAN);
        EXPECT_EQ(drawn[0].vertices.size(), c.ring + 1);
        EXPECT_EQ(drawn[1].kind, GFX_PT_TRIANGLESTRIP);
        EXPECT_EQ(drawn[1].vertices.size(), 2 * c.ring);
        EXPECT_EQ(drawn[2].vertices.size(), c.ring + 1);
        // The top fan at z2 facing up, the bottom one at z1 facing down and running backwards.
        EXPECT_EQ(drawn[0].vertices[1].z, 5.0f);
        EXPECT_EQ(drawn[0].vertices[1].nz, 1.0f);
        EXPECT_EQ(drawn[2].vertices[1].z, 0.0f);
        EXPECT_EQ(drawn[2].vertices[1].nz, -1.0f);
        EXPECT_NEAR(drawn[0].vertices[1].x, 10.0f, 1e-4);  // ring point 0 on the +x side
        EXPECT_NEAR(drawn[0].vertices[2].y, c.steps == 2 ? 10.0f : 5.0f, 5.0f);
    }
    // Open at the base, the cone is one strip: 5 ring points with two vertices each. Vertex 8
    // belongs to ring point 4, so u = 4 / 4 x 2.
    GR_3D_DrawCone({0, 0, 0, 10, 10, 5}, -1, 2, 1, false, 4);
    std::vector<Drawn3D> drawn = TakeDrawn3D();
    ASSERT_EQ(drawn.size(), 1u);
    ASSERT_EQ(drawn[0].vertices.size(), 10u);
    EXPECT_EQ(drawn[0].vertices[0].x, 5.0f);  // the apex
    EXPECT_EQ(drawn[0].vertices[0].z, 5.0f);
    EXPECT_EQ(drawn[0].vertices[8].u, 2.0f);  // i = steps: u = H

    GR_3D_DrawEllipsoid({0, 0, 0, 10, 10, 8}, -1, 1, 1, 4);  // two latitude bands
    drawn = TakeDrawn3D();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].vertices.size(), 10u);
    EXPECT_NEAR(drawn[0].vertices[0].z, 8.0f, 1e-5);    // band 0 starts at z2
    EXPECT_NEAR(drawn[1].vertices.back().z, 0.0f, 1e-5);  // the last band ends at z1
    EXPECT_EQ(drawn[1].vertices.back().v, 1.0f);
}

TEST_F(Prim3D, ABlockIsSixFacesOfTwoTrianglesAndAFlatWallDrawsNothing) {
    GR_Draw_SetColour(0x00FF00);
    GR_3D_DrawBlock({1, 2, 3, 4, 6, 8}, -1, 2, 3);
    std::vector<Drawn3D> drawn = TakeDrawn3D();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].kind, GFX_PT_TRIANGLELIST);
    ASSERT_EQ(drawn[0].vertices.size(), 36u);
    const GR_Vertex3D& third = drawn[0].vertices[2];  // (x2, y2, z1; H, V) of the face towards -z
    EXPECT_EQ(third.x, 4.0f);
    EXPECT_EQ(third.y, 6.0f);
    EXPECT_EQ(third.z, 3.0f);
    EXPECT_EQ(third.u, 2.0f);
    EXPECT_EQ(third.v, 3.0f);
    EXPECT_EQ(third.nz, -1.0f);
    // A face takes 6 vertices, so index 18 begins the fourth.
    EXPECT_EQ(drawn[0].vertices[18].nx, 1.0f);  // the fourth face faces +x
    for (const GR_Vertex3D& v : drawn[0].vertices) EXPECT_EQ(v.colour, 0xFF00FF00u);

    // A wall between equal corners has no length and so no normal. Both repeat settings are tried
    // because the shapes switch repeat on while drawing, and leaving early must not change what
    // was set.
    for (bool repeat : {false, true}) {
        GR_State_SetRepeat(repeat);
        GR_3D_DrawWall({5, 5, 0, 5, 5, 10}, -1, 1, 1);
        GR_3D_DrawFloor({5, 0, 5, 5, 10, 5}, -1, 1, 1);
        EXPECT_TRUE(TakeDrawn3D().empty());
        EXPECT_EQ(GR_State_GetRepeat(), repeat);
    }
    GR_3D_DrawWall({0, 0, 0, 3, 4, 10}, -1, 1, 1);
    drawn = TakeDrawn3D();
    ASSERT_EQ(drawn.size(), 1u);
    ASSERT_EQ(drawn[0].vertices.size(), 4u);
    // Over (3, 4) the wall is 5 long, and its normal is that direction turned a quarter: (4 / 5,
    // -3 / 5).
    EXPECT_FLOAT_EQ(drawn[0].vertices[0].nx, 0.8f);
    EXPECT_FLOAT_EQ(drawn[0].vertices[0].ny, -0.6f);
    EXPECT_EQ(drawn[0].vertices[2].z, 10.0f);
}

TEST_F(Prim3D, ShapesDrawWithTextureRepeatOn) {
    GR_State_SetRepeat(false);
    // Clearing the log after this flush drops the sampler changes made by the setup, so the lines
    // found later come from the floor.
    GR_Batch_Flush();
    OS_GfxRecord_TakeLog();
    GR_3D_DrawFloor({0, 0, 0, 10, 10, 0}, -1, 1, 1);
    GR_Batch_Flush();
    const std::string log = [] {
        std::string text;
        for (const std::string& line : OS_GfxRecord_TakeLog()) text += line + "\n";
        return text;
    }();
    // Addressing of stage 0 becomes wrap (1) before the draw and clamp (3) after it.
    rendertest::ExpectInOrder(log, {"SetSamplerState 0 1 1", "DrawPrimitive", "SetSamplerState 0 1 3"});
    EXPECT_FALSE(GR_State_GetRepeat());
}

}  // namespace
