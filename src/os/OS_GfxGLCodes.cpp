// The device's numbers in GL terms. Values outside a table fall back to what the device starts
// with, the way an invalid state leaves the fixed pipeline in a defined state.
#include "os/OS_GfxGL.h"

namespace gfxgl {

namespace {
GLenum Factor(uint32_t blend, GLenum fallback) {
    switch (blend) {
        case GFX_BLEND_ZERO:
            return GL_ZERO;
        case GFX_BLEND_ONE:
            return GL_ONE;
        case GFX_BLEND_SRCCOLOR:
            return GL_SRC_COLOR;
        case GFX_BLEND_INVSRCCOLOR:
            return GL_ONE_MINUS_SRC_COLOR;
        case GFX_BLEND_SRCALPHA:
            return GL_SRC_ALPHA;
        case GFX_BLEND_INVSRCALPHA:
            return GL_ONE_MINUS_SRC_ALPHA;
        case GFX_BLEND_DESTALPHA:
            return GL_DST_ALPHA;
        case GFX_BLEND_INVDESTALPHA:
            return GL_ONE_MINUS_DST_ALPHA;
        case GFX_BLEND_DESTCOLOR:
            return GL_DST_COLOR;
        case GFX_BLEND_INVDESTCOLOR:
            return GL_ONE_MINUS_DST_COLOR;
        case GFX_BLEND_SRCALPHASAT:
            return GL_SRC_ALPHA_SATURATE;
        case GFX_BLEND_BLENDFACTOR:
            return GL_CONSTANT_COLOR;
        case GFX_BLEND_INVBLENDFACTOR:
            return GL_ONE_MINUS_CONSTANT_COLOR;
        // The fixed stages write one colour, so the second source colour is the first.
        case GFX_BLEND_SRCCOLOR2:
            return GL_SRC_COLOR;
        case GFX_BLEND_INVSRCCOLOR2:
            return GL_ONE_MINUS_SRC_COLOR;
        default:
            return fallback;
    }
}
}  // namespace

// The paired source factors set both outputs and the destination argument is then ignored.
// Otherwise the two sides are looked up separately with different fallbacks: two unknown numbers
// give GL_ONE and GL_ZERO, which writes the source unblended. A paired factor passed as the
// destination is not in Factor's switch, so it becomes GL_ZERO.
void BlendFactors(uint32_t source, uint32_t destination, GLenum& glSource, GLenum& glDestination) {
    if (source == GFX_BLEND_BOTHSRCALPHA) {
        glSource = GL_SRC_ALPHA;
        glDestination = GL_ONE_MINUS_SRC_ALPHA;
    } else if (source == GFX_BLEND_BOTHINVSRCALPHA) {
        glSource = GL_ONE_MINUS_SRC_ALPHA;
        glDestination = GL_SRC_ALPHA;
    } else {
        glSource = Factor(source, GL_ONE);
        glDestination = Factor(destination, GL_ZERO);
    }
}

// The default branch serves the "always" comparison as well as unknown numbers, so a bad value
// lets everything pass rather than hiding it.
GLenum CompareFunction(uint32_t compare) {
    switch (compare) {
        case GFX_CMP_NEVER:
            return GL_NEVER;
        case GFX_CMP_LESS:
            return GL_LESS;
        case GFX_CMP_EQUAL:
            return GL_EQUAL;
        case GFX_CMP_LESSEQUAL:
            return GL_LEQUAL;
        case GFX_CMP_GREATER:
            return GL_GREATER;
        case GFX_CMP_NOTEQUAL:
            return GL_NOTEQUAL;
        case GFX_CMP_GREATEREQUAL:
            return GL_GEQUAL;
        default:
            return GL_ALWAYS;
    }
}

// GL's plain names are the saturating operations: with 8 stencil bits, GL_INCR leaves 255 at 255
// while GL_INCR_WRAP takes it to 0. Mixing up the two pairs would still run, but count wrongly at
// the ends of the range.
GLenum StencilOperation(uint32_t operation) {
    switch (operation) {
        case GFX_STENCILOP_ZERO:
            return GL_ZERO;
        case GFX_STENCILOP_REPLACE:
            return GL_REPLACE;
        case GFX_STENCILOP_INCRSAT:
            return GL_INCR;
        case GFX_STENCILOP_DECRSAT:
            return GL_DECR;
        case GFX_STENCILOP_INVERT:
            return GL_INVERT;
        case GFX_STENCILOP_INCR:
            return GL_INCR_WRAP;
        case GFX_STENCILOP_DECR:
            return GL_DECR_WRAP;
        default:
            return GL_KEEP;
    }
}

// The table is indexed by distance from the point list, so its order must follow the device's
// numbering; kind 5 reads entry 4, the triangle strip.
bool PrimitiveMode(int32_t kind, GLenum& mode) {
    static const GLenum kModes[] = {GL_POINTS, GL_LINES, GL_LINE_STRIP, GL_TRIANGLES, GL_TRIANGLE_STRIP,
                                    GL_TRIANGLE_FAN};
    // The range check has to come before the table is read. On failure the caller's mode is left
    // untouched.
    if (kind < GFX_PT_POINTLIST || kind > GFX_PT_TRIANGLEFAN) return false;
    mode = kModes[kind - GFX_PT_POINTLIST];
    return true;
}

GLenum PolygonMode(uint32_t fill) {
    if (fill == GFX_FILL_POINT) return GL_POINT;
    if (fill == GFX_FILL_WIREFRAME) return GL_LINE;
    return GL_FILL;
}

// Relies on the numeric order of the filters: linear and whatever is numbered above it sample
// linearly, the rest take the nearest texel.
GLint MagFilter(uint32_t filter) { return filter >= GFX_FILTER_LINEAR ? GL_LINEAR : GL_NEAREST; }

GLint MinFilter(uint32_t filter, uint32_t mipFilter) {
    const bool linear = filter >= GFX_FILTER_LINEAR;
    // Without a mip filter the GL value must be one of the two that ignore mipmaps, so that
    // sampling stays on the base level.
    if (mipFilter == GFX_FILTER_NONE) return linear ? GL_LINEAR : GL_NEAREST;
    if (mipFilter == GFX_FILTER_POINT) return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    // A mip filter other than none or point blends two levels. A point filter with a linear mip
    // filter gives GL_NEAREST_MIPMAP_LINEAR: the nearest texel in each level, then a blend.
    return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
}

GLint AddressMode(uint32_t address) {
    if (address == GFX_ADDRESS_MIRROR) return GL_MIRRORED_REPEAT;
    // Modes numbered above clamp also clamp to the edge; numbers below it, apart from mirror,
    // repeat.
    if (address >= GFX_ADDRESS_CLAMP) return GL_CLAMP_TO_EDGE;
    return GL_REPEAT;
}

// The entries are static, so the returned pointer stays valid and resources can keep it. The
// swizzles supply channels the storage lacks: X8R8G8B8 reads alpha as one whatever its fourth byte
// holds, and A8 is stored in red but read back as alpha with black colour.
const PixelFormat* FindPixelFormat(int32_t format) {
    static const PixelFormat kFormats[] = {
        {GFX_FMT_A8R8G8B8, GL_RGBA8, GL_RGBA, GL_BGRA, GL_UNSIGNED_BYTE, 4, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}, false, false},
        {GFX_FMT_X8R8G8B8, GL_RGBA8, GL_RGBA, GL_BGRA, GL_UNSIGNED_BYTE, 4, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}, false, false},
        {GFX_FMT_A4R4G4B4, GL_RGBA4, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA},
         false, false},
        {GFX_FMT_A8, GL_R8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED}, false, false},
        {GFX_FMT_R16F, GL_R16F, GL_R16F, GL_RED, GL_HALF_FLOAT, 2, {GL_RED, GL_ONE, GL_ONE, GL_ONE}, false, false},
        {GFX_FMT_R32F, GL_R32F, GL_R32F, GL_RED, GL_FLOAT, 4, {GL_RED, GL_ONE, GL_ONE, GL_ONE}, false, false},
        {GFX_FMT_D16, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 2, {GL_RED, GL_RED, GL_RED, GL_ONE},
         true, false},
        {GFX_FMT_D24S8, GL_DEPTH24_STENCIL8, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 4,
         {GL_RED, GL_RED, GL_RED, GL_ONE}, true, true},
        {GFX_FMT_D32, GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, 4, {GL_RED, GL_RED, GL_RED, GL_ONE}, true,
         false},
    };
    for (const PixelFormat& entry : kFormats)
        if (entry.format == format) return &entry;
    return nullptr;
}

}  // namespace gfxgl
