// Drawing vector sprites: a frame's display objects in order, their meshes transformed on the
// processor and written into the vertex batch as triangle lists, with clipping masks counted into
// the stencil buffer and an optional fading fringe along the edges.
#include <algorithm>
#include <cmath>
#include <vector>

#include "assets/Function_Draw.h"
#include "assets/Sprite_Resource.h"
#include "assets/Sprite_Vector.h"
#include "core/Math_Trig.h"
#include "os/OS_Gfx.h"
#include "render/GR_Batch.h"
#include "render/GR_Device.h"
#include "render/GR_Primitive.h"
#include "render/GR_State.h"
#include "render/GR_Texture.h"
#include "render/GR_Transform.h"
#include "render/GR_View.h"

namespace {

constexpr size_t kMostPoints = 65536;
constexpr float kGradientScale = 1.0f / 32768.0f;
constexpr uint32_t kAllChannels = 0xF;

// Channels blue, green, red, alpha.
struct VectorColour {
    int32_t c[4];
};

VectorColour Split(uint32_t argb) {
    return {{int32_t(argb & 0xFF), int32_t(argb >> 8 & 0xFF), int32_t(argb >> 16 & 0xFF), int32_t(argb >> 24)}};
}

// Channels worked out in 64 bits, since the data's multipliers and adds may be any int32.
uint32_t Join(const int64_t (&c)[4]) {
    uint32_t argb = 0;
    for (int i = 0; i < 4; ++i) argb |= uint32_t(std::clamp<int64_t>(c[i], 0, 255)) << (8 * i);
    return argb;
}

// A solid colour through the object's colour transform: f the fill's channels, d the draw colour.
uint32_t SolidColour(const VectorColour& f, const VectorColour& d, const int32_t (&m)[4], const int32_t (&a)[4]) {
    int64_t c[4];
    for (int i = 0; i < 4; ++i) c[i] = ((m[i] * int64_t((f.c[i] * d.c[i]) / 256)) >> 8) + a[i];
    return Join(c);
}

// The vertex colour of a textured fill: the draw colour through the colour transform.
uint32_t TintColour(const VectorColour& d, const int32_t (&m)[4], const int32_t (&a)[4]) {
    int64_t c[4];
    for (int i = 0; i < 4; ++i) c[i] = (d.c[i] * int64_t(m[i])) / 256 + a[i];
    return Join(c);
}

VectorMatrix Scale(float x, float y) {
    VectorMatrix m;
    m.m00 = x;
    m.m11 = y;
    return m;
}

VectorMatrix Translate(float x, float y) {
    VectorMatrix m;
    m.m30 = x;
    m.m31 = y;
    return m;
}

// Counter-clockwise on the screen, whose y grows downwards.
VectorMatrix Rotate(float degrees) {
    const float r = Math_DegToRadFloat(degrees);
    VectorMatrix m;
    m.m00 = m.m11 = std::cos(r);
    m.m01 = -std::sin(r);
    m.m10 = std::sin(r);
    return m;
}

// What one draw of a frame shares between its objects.
struct VectorDrawContext {
    const VectorSprite* sprite;
    VectorMatrix matrix;
    VectorMatrix gradient;
    VectorColour draw;  // the draw colour and alpha
    VectorColour edge;  // the draw colour with alpha 0
    bool antialias;
    float level;
};

// Where a mesh's triangles come from: its points, the fringe's offsets (scaled by the fringe's
// width), and how each vertex gets its colour and texture coordinates.
struct MeshPass {
    const std::vector<VectorPoint>* points;
    const std::vector<VectorTriangle>* triangles;
    const std::vector<VectorEdge>* edges;
    const std::vector<VectorPoint>* offsets;
    uint32_t inner, outer;  // vertex colours
    DeviceTexture* texture;
    bool textured;
    VectorMatrix uv;  // untransformed point to texture coordinates
};

// Points in screen space, and their outer points with the fringe.
struct Transformed {
    std::vector<VectorPoint> inner, outer;
};

void Transform(const MeshPass& pass, const VectorMatrix& t, float width, bool fringe, Transformed& out) {
    const size_t count = std::min(pass.points->size(), kMostPoints);
    out.inner.resize(count);
    out.outer.resize(fringe ? count : 0);
    for (size_t k = 0; k < count; ++k) {
        const VectorPoint& p = (*pass.points)[k];
        out.inner[k] = {t.X(p.x, p.y), t.Y(p.x, p.y)};
        if (!fringe) continue;
        const VectorPoint& o = (*pass.offsets)[k];
        const float ox = o.x * width, oy = o.y * width;
        out.outer[k] = {out.inner[k].x + ox * t.m00 + oy * t.m10, out.inner[k].y + ox * t.m01 + oy * t.m11};
    }
}

void Put(GR_PrimVertex& v, const VectorPoint& at, const VectorPoint& source, uint32_t colour, const MeshPass& pass) {
    v = {at.x, at.y, g_GRTransform.depth, colour, 0, 0};
    if (!pass.textured) return;
    v.u = pass.uv.X(source.x, source.y);
    v.v = pass.uv.Y(source.x, source.y);
}

// The source point of an outer vertex: the point moved by its offset.
VectorPoint OuterSource(const MeshPass& pass, uint16_t k, float width) {
    const VectorPoint& p = (*pass.points)[k];
    const VectorPoint& o = (*pass.offsets)[k];
    return {p.x + o.x * width, p.y + o.y * width};
}

int32_t EmitPass(const MeshPass& pass, const VectorMatrix& t, float width, bool antialias, Transformed& scratch) {
    const bool fringe = antialias && !pass.edges->empty() && pass.offsets->size() == pass.points->size();
    Transform(pass, t, width, fringe, scratch);
    const size_t count = scratch.inner.size();
    int32_t triangles = 0;
    const auto emit = [&](uint32_t vertices) {
        return static_cast<GR_PrimVertex*>(GR_Batch_AllocVerts(GFX_PT_TRIANGLELIST, pass.texture, GR_VERTEX_PRIM, vertices));
    };
    if (fringe) {
        for (const VectorEdge& e : *pass.edges) {
            if (e.a >= count || e.b >= count) continue;
            GR_PrimVertex* v = emit(6);
            if (!v) return triangles;
            const VectorPoint& p0 = (*pass.points)[e.a];
            const VectorPoint& p1 = (*pass.points)[e.b];
            const VectorPoint s0 = OuterSource(pass, e.a, width), s1 = OuterSource(pass, e.b, width);
            Put(v[0], scratch.inner[e.a], p0, pass.inner, pass);
            Put(v[1], scratch.inner[e.b], p1, pass.inner, pass);
            Put(v[2], scratch.outer[e.b], s1, pass.outer, pass);
            Put(v[3], scratch.inner[e.a], p0, pass.inner, pass);
            Put(v[4], scratch.outer[e.b], s1, pass.outer, pass);
            Put(v[5], scratch.outer[e.a], s0, pass.outer, pass);
            triangles += 2;
        }
    }
    for (const VectorTriangle& tri : *pass.triangles) {
        if (tri.a >= count || tri.b >= count || tri.c >= count) continue;
        GR_PrimVertex* v = emit(3);
        if (!v) return triangles;
        const uint16_t corners[3] = {tri.a, tri.b, tri.c};
        for (int i = 0; i < 3; ++i)
            Put(v[i], scratch.inner[corners[i]], (*pass.points)[corners[i]], pass.inner, pass);
        ++triangles;
    }
    return triangles;
}

void SetAddressMode(uint32_t mode) {
    g_GPUState.SetSamplerState(0, GPU_SAMPLER_ADDRESSU, int32_t(mode));
    g_GPUState.SetSamplerState(0, GPU_SAMPLER_ADDRESSV, int32_t(mode));
}

DeviceTexture* WhiteTexture() { return GR_Texture_GetDevice(g_GRDevice.defaultTextureSlot); }

// The fill pass of a mesh: its texture, coordinates and colours from the fill style. False when
// the fill has nothing to draw with.
bool FillPass(const VectorDrawContext& context, const VectorObject& object, const VectorFill& fill,
              const VectorMesh& mesh, MeshPass& pass) {
    pass = {&mesh.fillPoints, &mesh.fillTriangles, &mesh.fillEdges, &mesh.fillOffsets, 0, 0, WhiteTexture(), false, {}};
    if (fill.kind == VECTOR_FILL_SOLID) {
        const VectorColour f = Split(fill.colour);
        pass.inner = SolidColour(f, context.draw, object.multiply, object.add);
        pass.outer = SolidColour(f, context.edge, object.multiply, object.edgeAdd);
        return true;
    }
    pass.inner = TintColour(context.draw, object.multiply, object.add);
    pass.outer = TintColour(context.edge, object.multiply, object.edgeAdd);
    pass.textured = true;
    if (fill.kind == VECTOR_FILL_GRADIENT) {
        pass.texture = GR_Texture_GetDevice(fill.texture);
        pass.uv = fill.matrix.Then(context.gradient);
        SetAddressMode(GFX_ADDRESS_CLAMP);
        return pass.texture != nullptr;
    }
    if (fill.kind != VECTOR_FILL_BITMAP || fill.bitmapItem < 0) return false;
    const VectorItem& bitmap = context.sprite->items[size_t(fill.bitmapItem)];
    pass.texture = GR_Texture_GetDevice(bitmap.texture);
    if (!pass.texture) return false;
    pass.uv = fill.matrix.Then(Scale(1.0f / float(bitmap.width), 1.0f / float(bitmap.height)));
    SetAddressMode(fill.bitmapKind == 0 || fill.bitmapKind == 2 ? GFX_ADDRESS_WRAP : GFX_ADDRESS_CLAMP);
    return true;
}

// Projected length of one unit of the transform's axes, in viewport pixels times two.
float FringeWidth(const VectorMatrix& t, float level) {
    const GR_Matrix& m = g_GRView.worldViewProjection;
    const auto project = [&](float x, float y) {
        const float w = x * m.m[3] + y * m.m[7] + m.m[15];
        const float d = w != 0 ? w : 1;
        return VectorPoint{(x * m.m[0] + y * m.m[4] + m.m[12]) / d * float(g_GRView.viewportWidth),
                           (x * m.m[1] + y * m.m[5] + m.m[13]) / d * float(g_GRView.viewportHeight)};
    };
    const VectorPoint o = project(t.m30, t.m31);
    const VectorPoint ux = project(t.m30 + t.m00, t.m31 + t.m01), uy = project(t.m30 + t.m10, t.m31 + t.m11);
    const float lx = std::hypot(ux.x - o.x, ux.y - o.y), ly = std::hypot(uy.x - o.x, uy.y - o.y);
    const float longest = std::max(lx, ly);
    return longest > 0 ? level * 2.0f / longest : level;
}

int32_t RenderVectorObject(const VectorDrawContext& context, const VectorObject& object, bool antialias) {
    const VectorItem& item = context.sprite->items[size_t(object.item)];
    if (!object.visible || item.kind != VECTOR_ITEM_SHAPE) return 0;
    const VectorMatrix t = object.matrix.Then(context.matrix);
    const float width = antialias ? FringeWidth(t, context.level) : 0;
    static Transformed scratch;  // kept between draws: the scratch tables of the renderer
    int32_t triangles = 0;
    for (const VectorSubshape& sub : item.subshapes)
        for (const VectorMesh& mesh : sub.meshes) {
            MeshPass pass;
            if (mesh.fillStyle >= 0 && size_t(mesh.fillStyle) < sub.fills.size() && !mesh.fillTriangles.empty() &&
                FillPass(context, object, sub.fills[size_t(mesh.fillStyle)], mesh, pass))
                triangles += EmitPass(pass, t, width, antialias, scratch);
            if (mesh.lineStyle >= 0 && size_t(mesh.lineStyle) < sub.lineColours.size() &&
                !mesh.lineTriangles.empty()) {
                const VectorColour f = Split(sub.lineColours[size_t(mesh.lineStyle)]);
                pass = {&mesh.linePoints, &mesh.lineTriangles, &mesh.lineEdges, &mesh.lineOffsets,
                        SolidColour(f, context.draw, object.multiply, object.add),
                        SolidColour(f, context.edge, object.multiply, object.edgeAdd), WhiteTexture(), false, {}};
                triangles += EmitPass(pass, t, width, antialias, scratch);
            }
        }
    return triangles;
}

// The render states a frame's drawing changes, saved before and put back after.
class SavedStencilStates {
public:
    SavedStencilStates() {
        for (size_t i = 0; i < std::size(kStates); ++i) m_render[i] = g_GPUState.GetRenderState(kStates[i]);
        m_addressU = g_GPUState.GetSamplerState(0, GPU_SAMPLER_ADDRESSU);
        m_addressV = g_GPUState.GetSamplerState(0, GPU_SAMPLER_ADDRESSV);
    }
    ~SavedStencilStates() {
        for (size_t i = 0; i < std::size(kStates); ++i) g_GPUState.SetRenderState(kStates[i], m_render[i]);
        g_GPUState.SetSamplerState(0, GPU_SAMPLER_ADDRESSU, m_addressU);
        g_GPUState.SetSamplerState(0, GPU_SAMPLER_ADDRESSV, m_addressV);
    }
    SavedStencilStates(const SavedStencilStates&) = delete;
    SavedStencilStates& operator=(const SavedStencilStates&) = delete;

    // Masks count into the stencil with colour and depth writes off; the objects they clip are
    // drawn where the count equals the masks in force, with the writes as they were.
    void CountMask(int32_t operation) const {
        g_GPUState.SetRenderState(GPU_RS_STENCILFUNC, GFX_CMP_ALWAYS);
        g_GPUState.SetRenderState(GPU_RS_STENCILPASS, operation);
        g_GPUState.SetRenderState(GPU_RS_COLORWRITEENABLE, 0);
        g_GPUState.SetRenderState(GPU_RS_ZWRITEENABLE, 0);
    }
    void ClipTo(size_t masks) const {
        g_GPUState.SetRenderState(GPU_RS_STENCILREF, int32_t(masks));
        g_GPUState.SetRenderState(GPU_RS_STENCILFUNC, GFX_CMP_EQUAL);
        g_GPUState.SetRenderState(GPU_RS_STENCILPASS, GFX_STENCILOP_KEEP);
        g_GPUState.SetRenderState(GPU_RS_COLORWRITEENABLE, m_render[4]);
        g_GPUState.SetRenderState(GPU_RS_ZWRITEENABLE, m_render[5]);
    }

private:
    static constexpr int32_t kStates[] = {GPU_RS_STENCILREF,  GPU_RS_STENCILENABLE,     GPU_RS_STENCILFUNC,
                                          GPU_RS_STENCILPASS, GPU_RS_COLORWRITEENABLE, GPU_RS_ZWRITEENABLE};
    int32_t m_render[std::size(kStates)] = {};
    int32_t m_addressU = 0, m_addressV = 0;
};

void DrawFrame(const VectorDrawContext& context, const VectorFrame& frame) {
    const SavedStencilStates states;
    std::vector<const VectorObject*> masks;
    for (const VectorObject& object : frame.objects) {
        // Masks that stop before this object's depth take their count back out of the stencil.
        for (size_t i = 0; i < masks.size();) {
            if (masks[i]->clipDepth >= object.depth) {
                ++i;
                continue;
            }
            states.CountMask(GFX_STENCILOP_DECR);
            RenderVectorObject(context, *masks[i], false);
            masks.erase(masks.begin() + ptrdiff_t(i));
            states.ClipTo(masks.size());
        }
        const bool mask = object.clipDepth >= 1;
        if (mask) {
            masks.push_back(&object);
            g_GPUState.SetRenderState(GPU_RS_STENCILENABLE, 1);
            states.CountMask(GFX_STENCILOP_INCR);
        }
        if (masks.empty()) g_GPUState.SetRenderState(GPU_RS_STENCILENABLE, 0);
        RenderVectorObject(context, object, context.antialias && !mask);
        if (mask) states.ClipTo(masks.size());
    }
    for (const VectorObject* m : masks) {
        states.CountMask(GFX_STENCILOP_DECR);
        RenderVectorObject(context, *m, false);
    }
}

}  // namespace

float Sprite_FMod(float a, float b) {
    if (b <= 0) return a;
    return a - std::floor(a / b) * b;
}

void CSprite::DrawVector(int32_t frame, float xOrigin, float yOrigin, float x, float y, float xscale, float yscale,
                         float angle, uint32_t colour, float alpha) {
    if (!m_vector || m_vector->items.empty() || m_vector->frames.empty()) return;
    const auto count = int64_t(m_vector->frames.size());
    int64_t index = int64_t(frame) % count;
    if (index < 0) index += count;

    VectorDrawContext context{m_vector.get(), {}, {}, {}, {}, Draw_VectorAntialiasing(),
                              Draw_VectorAntialiasingLevel()};
    context.draw = Split(GR_ColourAlphaToARGB(int32_t(colour), alpha));
    context.edge = Split(GR_ColourAlphaToARGB(int32_t(colour), 0));
    context.edge.c[3] = 0;
    context.matrix = Translate(-xOrigin / VECTOR_UNIT, -yOrigin / VECTOR_UNIT)
                         .Then(Scale(VECTOR_UNIT * xscale, VECTOR_UNIT * yscale))
                         .Then(Rotate(angle))
                         .Then(Translate(x, y));
    context.gradient = Scale(kGradientScale, kGradientScale).Then(Translate(0.5f, 0.5f));
    DrawFrame(context, m_vector->frames[size_t(index)]);
}

void CSprite::DrawVectorTiled(int32_t frame, float x, float y, float xscale, float yscale, bool htiled, bool vtiled,
                              float areaLeft, float areaTop, float areaWidth, float areaHeight, uint32_t colour,
                              float alpha) {
    if (xscale == 0 || yscale == 0) return;
    // Where the first tile starts on one axis, and how many tiles cover the area.
    const auto axis = [](float at, float origin, float scale, float size, bool tiled, float areaStart,
                         float areaSize, float& start, int64_t& tiles) {
        const float tile = std::fabs(scale) * size;
        const float o = origin * scale + (scale < 0 ? tile : 0);
        start = at;
        tiles = 1;
        if (!tiled || tile <= 0) return;
        const float s = Sprite_FMod(at - areaStart - o, tile);
        start = areaStart + o + s - (s > 0 ? tile : 0);
        // ceil(area / tile) + 1 tiles, held to what a frame could ever show.
        const float n = std::ceil(areaSize / tile);
        tiles = n > 65536.0f ? 65537 : n >= -1.0f ? int64_t(n) + 1 : 0;
    };
    float startX, startY;
    int64_t columns, rows;
    axis(x, float(m_xOrigin), xscale, float(m_width), htiled, areaLeft, areaWidth, startX, columns);
    axis(y, float(m_yOrigin), yscale, float(m_height), vtiled, areaTop, areaHeight, startY, rows);
    const float tw = std::fabs(xscale) * float(m_width), th = std::fabs(yscale) * float(m_height);
    for (int64_t row = 0; row < rows; ++row)
        for (int64_t column = 0; column < columns; ++column)
            DrawVector(frame, float(m_xOrigin), float(m_yOrigin), startX + float(column) * tw,
                       startY + float(row) * th, xscale, yscale, 0, colour, alpha);
}
