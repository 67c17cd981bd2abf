// The device's numbers as the OpenGL back end translates them, and the shared size tables.
#include <gtest/gtest.h>

#include "os/OS_GfxGL.h"

namespace {

using namespace gfxgl;

// The factors are translated as a pair because the two BOTH values, given as the source, decide
// the destination as well: BOTHSRCALPHA with ZERO gives GL_ONE_MINUS_SRC_ALPHA as the destination,
// not GL_ZERO.
TEST(GfxCodes, BlendFactorsIncludingTheBothAlphaPairs) {
    struct Case {
        uint32_t source, destination;
        GLenum glSource, glDestination;
    };
    // The destinations paired with the BOTH values are deliberately ones that must be overridden.
    // SRCCOLOR2 and INVSRCCOLOR2 land on the same GL factors as the plain colour ones.
    const Case cases[] = {
        {GFX_BLEND_SRCALPHA, GFX_BLEND_INVSRCALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {GFX_BLEND_ZERO, GFX_BLEND_ONE, GL_ZERO, GL_ONE},
        {GFX_BLEND_SRCCOLOR, GFX_BLEND_INVSRCCOLOR, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR},
        {GFX_BLEND_DESTALPHA, GFX_BLEND_INVDESTALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA},
        {GFX_BLEND_DESTCOLOR, GFX_BLEND_INVDESTCOLOR, GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR},
        {GFX_BLEND_SRCALPHASAT, GFX_BLEND_BLENDFACTOR, GL_SRC_ALPHA_SATURATE, GL_CONSTANT_COLOR},
        {GFX_BLEND_INVBLENDFACTOR, GFX_BLEND_SRCCOLOR2, GL_ONE_MINUS_CONSTANT_COLOR, GL_SRC_COLOR},
        {GFX_BLEND_ONE, GFX_BLEND_INVSRCCOLOR2, GL_ONE, GL_ONE_MINUS_SRC_COLOR},
        {GFX_BLEND_BOTHSRCALPHA, GFX_BLEND_ZERO, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {GFX_BLEND_BOTHINVSRCALPHA, GFX_BLEND_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA},
        {0, 99, GL_ONE, GL_ZERO},  // outside the table: the device's own start
    };
    for (const Case& c : cases) {
        GLenum source = 0, destination = 0;
        BlendFactors(c.source, c.destination, source, destination);
        EXPECT_EQ(source, c.glSource) << c.source;
        EXPECT_EQ(destination, c.glDestination) << c.destination;
    }
}

// Each array is indexed by the device's own number, with one slot below and one above the valid
// range to pin what unknown numbers become.
TEST(GfxCodes, ComparisonsStencilOperationsAndPrimitives) {
    const GLenum compares[] = {GL_ALWAYS, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL,
                               GL_ALWAYS, GL_ALWAYS};
    // Values 1 to 8 are the comparisons; 0 and 9 fall back to GL_ALWAYS, so an unknown comparison
    // lets everything pass rather than hiding the drawing.
    for (uint32_t value = 0; value < 10; ++value) EXPECT_EQ(CompareFunction(value), compares[value]) << value;

    const GLenum operations[] = {GL_KEEP, GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP,
                                 GL_DECR_WRAP, GL_KEEP};
    // Unknown operations leave the stencil as it is. GL_INCR and GL_DECR stop at the ends of the
    // range, while the two WRAP forms roll over, so swapping 4 and 5 with 7 and 8 would show only
    // at those ends.
    for (uint32_t value = 0; value < 10; ++value) EXPECT_EQ(StencilOperation(value), operations[value]) << value;

    const GLenum modes[] = {GL_POINTS, GL_LINES, GL_LINE_STRIP, GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN};
    // Primitive kinds start at 1, hence the kind - 1 below.
    for (int32_t kind = 1; kind <= 6; ++kind) {
        GLenum mode = 0;
        ASSERT_TRUE(PrimitiveMode(kind, mode));
        EXPECT_EQ(mode, modes[kind - 1]);
    }
    GLenum mode = 0;
    // Unlike the translations above, an unknown primitive kind has no fallback: the function
    // returns false and the caller has to check it.
    EXPECT_FALSE(PrimitiveMode(0, mode));
    EXPECT_FALSE(PrimitiveMode(7, mode));
    EXPECT_EQ(PolygonMode(GFX_FILL_POINT), GLenum(GL_POINT));
    EXPECT_EQ(PolygonMode(GFX_FILL_WIREFRAME), GLenum(GL_LINE));
    // A fill mode outside the table means solid.
    EXPECT_EQ(PolygonMode(0), GLenum(GL_FILL));
}

TEST(GfxCodes, SamplerFiltersAndAddressing) {
    EXPECT_EQ(MagFilter(GFX_FILTER_POINT), GL_NEAREST);
    EXPECT_EQ(MagFilter(GFX_FILTER_LINEAR), GL_LINEAR);
    struct Case {
        // The device sets the filter within a level and the one between levels separately, but GL
        // takes both in one value: POINT within and LINEAR between give GL_NEAREST_MIPMAP_LINEAR.
        // With NONE between, the plain GL filter is used and no smaller level is sampled.
        uint32_t filter, mip;
        GLint gl;
    };
    for (const Case& c : {Case{GFX_FILTER_POINT, GFX_FILTER_NONE, GL_NEAREST}, Case{GFX_FILTER_LINEAR, GFX_FILTER_NONE, GL_LINEAR},
                          Case{GFX_FILTER_POINT, GFX_FILTER_POINT, GL_NEAREST_MIPMAP_NEAREST},
                          Case{GFX_FILTER_LINEAR, GFX_FILTER_POINT, GL_LINEAR_MIPMAP_NEAREST},
                          Case{GFX_FILTER_POINT, GFX_FILTER_LINEAR, GL_NEAREST_MIPMAP_LINEAR},
                          Case{GFX_FILTER_LINEAR, GFX_FILTER_LINEAR, GL_LINEAR_MIPMAP_LINEAR}})
        EXPECT_EQ(MinFilter(c.filter, c.mip), c.gl) << c.filter << " " << c.mip;
    EXPECT_EQ(AddressMode(GFX_ADDRESS_WRAP), GL_REPEAT);
    EXPECT_EQ(AddressMode(GFX_ADDRESS_MIRROR), GL_MIRRORED_REPEAT);
    EXPECT_EQ(AddressMode(GFX_ADDRESS_CLAMP), GL_CLAMP_TO_EDGE);
}

TEST(GfxCodes, PixelFormatsAndSizes) {
    const PixelFormat* argb = FindPixelFormat(GFX_FMT_A8R8G8B8);
    ASSERT_NE(argb, nullptr);
    EXPECT_EQ(argb->dataFormat, GLenum(GL_BGRA));  // memory bytes blue, green, red, alpha
    const PixelFormat* xrgb = FindPixelFormat(GFX_FMT_X8R8G8B8);
    ASSERT_NE(xrgb, nullptr);
    // The fourth channel has no meaning in this format, so alpha is read as 1 whatever that byte
    // holds.
    EXPECT_EQ(xrgb->swizzle[3], GL_ONE);
    ASSERT_NE(FindPixelFormat(GFX_FMT_D24S8), nullptr);
    EXPECT_TRUE(FindPixelFormat(GFX_FMT_D24S8)->stencil);
    // Compressed formats are not in the table, and the lookup answers with null, which callers
    // must test for.
    EXPECT_EQ(FindPixelFormat(0x31545844 /* DXT1 */), nullptr);

    EXPECT_EQ(OS_Gfx_FormatBytes(GFX_FMT_A8R8G8B8), 4);
    EXPECT_EQ(OS_Gfx_FormatBytes(GFX_FMT_A4R4G4B4), 2);
    EXPECT_EQ(OS_Gfx_FormatBytes(GFX_FMT_A8), 1);
    // Sizes add up by component: a position of 12 bytes and a colour of 4 make 16; one set of
    // texture coordinates adds 8 for 24; a normal adds 12 for 36. A pretransformed position has a
    // fourth float, so with a colour it takes 16 + 4 = 20.
    EXPECT_EQ(OS_Gfx_FVFSize(0x42), 16u);
    EXPECT_EQ(OS_Gfx_FVFSize(0x142), 24u);
    EXPECT_EQ(OS_Gfx_FVFSize(0x152), 36u);
    EXPECT_EQ(OS_Gfx_FVFSize(GFX_FVF_XYZRHW | GFX_FVF_DIFFUSE), 20u);
    // Vertices needed for 5 primitives: 5 points, 10 for separate lines, 6 for a line strip, 15
    // for separate triangles, and 7 for a strip or fan, where each triangle after the first adds
    // one. Kinds 0 and 7 are unknown and need none.
    const uint32_t counts[] = {0, 5, 10, 6, 15, 7, 7, 0};
    for (int32_t kind = 0; kind <= 7; ++kind) EXPECT_EQ(OS_Gfx_VertexCount(kind, 5), counts[kind]) << kind;
}

TEST(GfxCodes, VertexLayoutsOfFormatsAndDeclarations) {
    // The components are packed in a fixed order: position at 0, normal at 12, colour at 24 and
    // texture coordinates at 28, ending at 36.
    const VertexLayout textured = LayoutFromFVF(0x152);
    EXPECT_EQ(textured.stride, 36u);
    EXPECT_EQ(textured.Offset(kAttribPosition), 0);
    EXPECT_EQ(textured.Offset(kAttribNormal), 12);
    EXPECT_EQ(textured.Offset(kAttribColour), 24);
    EXPECT_EQ(textured.Offset(kAttribTexcoord), 28);
    EXPECT_FALSE(textured.pretransformed);
    EXPECT_TRUE(LayoutFromFVF(GFX_FVF_XYZRHW | GFX_FVF_DIFFUSE).pretransformed);

    // position_3d, colour, textcoord: offsets 0, 12, 16, size 24.
    const GfxVertexElement elements[] = {{0, 0, GFX_DECLTYPE_FLOAT3, 0, GFX_DECLUSAGE_POSITION, 0},
                                         {0, 12, GFX_DECLTYPE_COLOR, 0, GFX_DECLUSAGE_COLOR, 0},
                                         {0, 16, GFX_DECLTYPE_FLOAT2, 0, GFX_DECLUSAGE_TEXCOORD, 0},
                                         {0, 24, GFX_DECLTYPE_FLOAT2, 0, GFX_DECLUSAGE_TEXCOORD, 1},
                                         GFX_DECL_END};
    // The stride comes from the furthest end among the elements: the second coordinates start at
    // 24 and take 8 bytes, which gives 32.
    const VertexLayout declared = LayoutFromDeclaration(elements);
    EXPECT_EQ(declared.stride, 32u);
    EXPECT_EQ(declared.Offset(kAttribColour), 12);
    EXPECT_EQ(declared.Offset(kAttribTexcoord), 16);  // the first set of coordinates
    EXPECT_EQ(declared.Offset(kAttribTexcoord + 1), 24);  // the second where shaders read it
    // An offset of -1 marks an attribute the vertices do not have; 0 would be a valid place.
    EXPECT_EQ(declared.Offset(kAttribNormal), -1);
    EXPECT_FALSE(declared.pretransformed);

    // Every usage and index has its location; what GL cannot read, or another stream, feeds none.
    const GfxVertexElement others[] = {{0, 0, GFX_DECLTYPE_FLOAT4, 0, GFX_DECLUSAGE_POSITIONT, 0},
                                       {0, 16, GFX_DECLTYPE_UBYTE4, 0, GFX_DECLUSAGE_BLENDWEIGHT, 0},
                                       {0, 20, GFX_DECLTYPE_COLOR, 0, GFX_DECLUSAGE_COLOR, 1},
                                       {0, 24, GFX_DECLTYPE_FLOAT3, 0, GFX_DECLUSAGE_TANGENT, 0},
                                       {1, 36, GFX_DECLTYPE_FLOAT3, 0, GFX_DECLUSAGE_NORMAL, 0},
                                       {0, 36, GFX_DECLTYPE_UNUSED, 0, GFX_DECLUSAGE_BINORMAL, 0},
                                       GFX_DECL_END};
    const VertexLayout other = LayoutFromDeclaration(others);
    EXPECT_TRUE(other.pretransformed);
    // The tangent ends at 24 + 12 = 36. The normal in stream 1 and the unused binormal, both
    // placed at 36, must not lengthen the vertex.
    EXPECT_EQ(other.stride, 36u);
    // One bit for each attribute location that is fed; the skipped normal and binormal leave
    // theirs clear.
    EXPECT_EQ(other.present, 1u << kAttribPosition | 1u << kAttribBlendWeight | 1u << kAttribColour1 |
                                 1u << kAttribTangent);
    EXPECT_EQ(other.attributes[1].type, GLenum(GL_UNSIGNED_BYTE));
    // UBYTE4 bytes reach the shader as whole numbers, 200 as 200.0, while colour bytes are scaled
    // to the range 0 to 1.
    EXPECT_FALSE(other.attributes[1].normalised);
    EXPECT_TRUE(other.attributes[2].normalised);
}

}  // namespace
