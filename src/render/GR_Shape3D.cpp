// The six 3D shapes, built on the 3D vertex list.
#include <algorithm>
#include <cmath>

#include "os/OS_Gfx.h"
#include "render/GR_Batch.h"
#include "render/GR_Prim3D.h"
#include "render/GR_State.h"

namespace {

// Draws a block, cylinder, cone, ellipsoid, wall or floor that fills a given box, as lit and
// textured 3D primitives. Each drawing function first opens a RepeatScope, then works out its
// corners and normals and emits them between a primitive's begin and end. The round shapes take
// their outline from a shared Ring, and the caps of cylinder and cone are fans over that same
// ring, so their edges meet the sides. The scope's destructor flushes the shape before repeat goes
// back to what it was, so it must outlive the last primitive.
constexpr float kPi = 3.1415927f;
// Also sizes the ring's arrays, which need one entry more for the closing point.
constexpr int32_t kMaxSteps = 128;

// Every shape draws with texture repeat on, in batches of its own.
class RepeatScope {
public:
    RepeatScope() : m_was(GR_State_GetRepeat()) {
        // Vertices batched earlier must be drawn before repeat changes, or they would be drawn
        // with it.
        GR_Batch_Flush();
        GR_State_SetRepeat(true);
    }
    ~RepeatScope() {
        // Draws the shape while repeat is still on; restoring the flag first would draw it under
        // the caller's setting.
        GR_Batch_Flush();
        GR_State_SetRepeat(m_was);
    }
    // A copy would flush and restore a second time at its own end.
    RepeatScope(const RepeatScope&) = delete;
    RepeatScope& operator=(const RepeatScope&) = delete;

private:
    bool m_was;
};

// The ring of an ellipse around the box's centre in x and y; entry `steps` repeats entry 0, so
// the ring closes on itself.
struct Ring {
    int32_t steps;
    float cosine[kMaxSteps + 1], sine[kMaxSteps + 1];
    float cx, cy, rx, ry;

    // Fewer than 3 steps enclose no area and more than 128 would overrun the arrays, so a request
    // for 2 gives a triangle.
    Ring(const GR_3D_Box& b, int32_t wanted) : steps(std::clamp(wanted, 3, kMaxSteps)) {
        for (int32_t i = 0; i <= steps; ++i) {
            const float angle = float(i) * 2.0f * kPi / float(steps);
            cosine[i] = std::cos(angle);
            sine[i] = std::sin(angle);
        }
        cx = (b.x1 + b.x2) / 2, cy = (b.y1 + b.y2) / 2;
        // Half extents keep their sign: a box with x1 greater than x2 mirrors the ring.
        rx = (b.x2 - b.x1) / 2, ry = (b.y2 - b.y1) / 2;
    }
    float X(int32_t i) const { return cosine[i] * rx + cx; }
    float Y(int32_t i) const { return sine[i] * ry + cy; }
    // Runs from 0 at entry 0 to h at entry `steps`. This is why the closing point is an entry of
    // its own: same place, other texture coordinate.
    float U(int32_t i, float h) const { return float(i) * h / float(steps); }
};

// A fan over the ring at height z: the hub, then the ring points in the given direction, facing
// along z with one texture coordinate.
void RingFan(const Ring& r, float z, float nz, int64_t texture, float v, bool down) {
    GR_3D_PrimitiveBegin(GFX_PT_TRIANGLEFAN, texture);
    GR_3D_VertexNormalTexture(r.cx, r.cy, z, 0, 0, nz, 0, v);
    for (int32_t k = 0; k <= r.steps; ++k) {
        // Walking the ring backwards reverses the winding, so the lower cap faces down while the
        // upper one faces up.
        const int32_t i = down ? r.steps - k : k;
        GR_3D_VertexNormalTexture(r.X(i), r.Y(i), z, 0, 0, nz, 0, v);
    }
    GR_3D_PrimitiveEnd();
}

// A fan of four corners with one normal.
struct Corner {
    float x, y, z, u, v;
};
// Corners must follow the outline, since the fan splits them into the triangles 0-1-2 and 0-2-3.
void Quad(const Corner (&c)[4], float nx, float ny, float nz, int64_t texture) {
    GR_3D_PrimitiveBegin(GFX_PT_TRIANGLEFAN, texture);
    for (const Corner& p : c) GR_3D_VertexNormalTexture(p.x, p.y, p.z, nx, ny, nz, p.u, p.v);
    GR_3D_PrimitiveEnd();
}

}  // namespace

void GR_3D_DrawBlock(const GR_3D_Box& b, int64_t texture, float h, float v) {
    RepeatScope repeat;
    struct Face {
        float nx, ny, nz;
        Corner corners[6];
    };
    const float x1 = b.x1, y1 = b.y1, z1 = b.z1, x2 = b.x2, y2 = b.y2, z2 = b.z2;
    // Six corners a face, as two triangles that repeat the ends of their shared diagonal. Faces
    // share no vertices because each has its own normal and texture coordinates.
    const Face faces[6] = {
        {0, 0, -1, {{x1, y1, z1, 0, 0}, {x1, y2, z1, 0, v}, {x2, y2, z1, h, v}, {x2, y2, z1, h, v},
                    {x2, y1, z1, h, 0}, {x1, y1, z1, 0, 0}}},
        {0, 0, 1, {{x1, y1, z2, 0, 0}, {x2, y1, z2, h, 0}, {x2, y2, z2, h, v}, {x2, y2, z2, h, v},
                   {x1, y2, z2, 0, v}, {x1, y1, z2, 0, 0}}},
        {0, 1, 0, {{x1, y2, z1, 0, 0}, {x1, y2, z2, 0, v}, {x2, y2, z2, h, v}, {x2, y2, z2, h, v},
                   {x2, y2, z1, h, 0}, {x1, y2, z1, 0, 0}}},
        {1, 0, 0, {{x2, y2, z1, 0, 0}, {x2, y2, z2, 0, v}, {x2, y1, z2, h, v}, {x2, y1, z2, h, v},
                   {x2, y1, z1, h, 0}, {x2, y2, z1, 0, 0}}},
        {0, -1, 0, {{x2, y1, z1, 0, 0}, {x2, y1, z2, 0, v}, {x1, y1, z2, h, v}, {x1, y1, z2, h, v},
                    {x1, y1, z1, h, 0}, {x2, y1, z1, 0, 0}}},
        {-1, 0, 0, {{x1, y1, z1, 0, 0}, {x1, y1, z2, 0, v}, {x1, y2, z2, h, v}, {x1, y2, z2, h, v},
                    {x1, y2, z1, h, 0}, {x1, y1, z1, 0, 0}}},
    };
    // One list of 36 vertices carries the six faces; a strip or fan would join faces that must
    // stay apart.
    GR_3D_PrimitiveBegin(GFX_PT_TRIANGLELIST, texture);
    for (const Face& f : faces)
        for (const Corner& c : f.corners) GR_3D_VertexNormalTexture(c.x, c.y, c.z, f.nx, f.ny, f.nz, c.u, c.v);
    GR_3D_PrimitiveEnd();
}

void GR_3D_DrawCylinder(const GR_3D_Box& b, int64_t texture, float h, float v, bool closed, int32_t steps) {
    RepeatScope repeat;
    const Ring r(b, steps);
    if (closed) RingFan(r, b.z2, 1, texture, v, false);
    GR_3D_PrimitiveBegin(GFX_PT_TRIANGLESTRIP, texture);
    // Top and bottom point alternate, so each step adds two triangles. The last pair lies on the
    // first and closes the side.
    for (int32_t i = 0; i <= r.steps; ++i) {
        GR_3D_VertexNormalTexture(r.X(i), r.Y(i), b.z2, r.cosine[i], r.sine[i], 0, r.U(i, h), v);
        GR_3D_VertexNormalTexture(r.X(i), r.Y(i), b.z1, r.cosine[i], r.sine[i], 0, r.U(i, h), 0);
    }
    GR_3D_PrimitiveEnd();
    if (closed) RingFan(r, b.z1, -1, texture, 0, true);
}

void GR_3D_DrawCone(const GR_3D_Box& b, int64_t texture, float h, float v, bool closed, int32_t steps) {
    RepeatScope repeat;
    const Ring r(b, steps);
    GR_3D_PrimitiveBegin(GFX_PT_TRIANGLESTRIP, texture);
    for (int32_t i = 0; i <= r.steps; ++i) {
        // The tip is repeated at each step to carry that step's own u. Of the two triangles a step
        // adds, the one with two tip vertices has no area.
        GR_3D_VertexNormalTexture(r.cx, r.cy, b.z2, 0, 0, 1, r.U(i, h), v);
        GR_3D_VertexNormalTexture(r.X(i), r.Y(i), b.z1, r.cosine[i], r.sine[i], 0, r.U(i, h), 0);
    }
    GR_3D_PrimitiveEnd();
    if (closed) RingFan(r, b.z1, -1, texture, 0, true);
}

void GR_3D_DrawEllipsoid(const GR_3D_Box& b, int64_t texture, float h, float v, int32_t steps) {
    RepeatScope repeat;
    const Ring r(b, steps);
    const float rz = (b.z2 - b.z1) / 2, cz = (b.z1 + b.z2) / 2;
    // Half as many bands as steps, rounded up: 24 steps give 12 bands, 5 give 3.
    const int32_t rings = (r.steps + 1) / 2;
    // One latitude: a point of the ring at polar angle t, with its normal and texture row.
    auto point = [&](int32_t i, int32_t band) {
        // Band 0 is the pole at z2 and band `rings` the pole at z1. The point on the unit sphere
        // serves as the normal and, scaled by the half extents, as the position.
        const float t = float(band) * kPi / float(rings);
        const float nx = r.cosine[i] * std::sin(t), ny = r.sine[i] * std::sin(t), nz = std::cos(t);
        GR_3D_VertexNormalTexture(nx * r.rx + r.cx, ny * r.ry + r.cy, nz * rz + cz, nx, ny, nz, r.U(i, h),
                                  float(band) * v / float(rings));
    };
    // Each band is a strip of its own between two latitudes; the lower edge is computed again,
    // with equal results, as the next band's upper edge.
    for (int32_t band = 0; band < rings; ++band) {
        GR_3D_PrimitiveBegin(GFX_PT_TRIANGLESTRIP, texture);
        for (int32_t i = 0; i <= r.steps; ++i) {
            point(i, band);
            point(i, band + 1);
        }
        GR_3D_PrimitiveEnd();
    }
}

void GR_3D_DrawWall(const GR_3D_Box& b, int64_t texture, float h, float v) {
    RepeatScope repeat;
    const float dx = b.x2 - b.x1, dy = b.y2 - b.y1;
    const float length = std::sqrt(dx * dx + dy * dy);
    // A wall without length has no normal and would divide by zero below, so nothing is drawn.
    // Height is not tested.
    if (length == 0) return;
    // The normal is the base line turned a quarter: dx 3 and dy 4 give length 5 and the normal
    // (0.8, -0.6, 0).
    Quad({{b.x1, b.y1, b.z1, 0, 0}, {b.x2, b.y2, b.z1, h, 0}, {b.x2, b.y2, b.z2, h, v}, {b.x1, b.y1, b.z2, 0, v}},
         dy / length, -dx / length, 0, texture);
}

void GR_3D_DrawFloor(const GR_3D_Box& b, int64_t texture, float h, float v) {
    RepeatScope repeat;
    const float dx = b.x2 - b.x1, dz = b.z2 - b.z1;
    const float length = std::sqrt(dz * dz + dx * dx);
    // Tests the extent in x and z, which the normal is divided by.
    if (length == 0) return;
    // The floor slopes along x, from z1 at x1 to z2 at x2. Level and with x2 above x1, its normal
    // is (0, 0, 1).
    Quad({{b.x1, b.y1, b.z1, 0, 0}, {b.x1, b.y2, b.z1, 0, v}, {b.x2, b.y2, b.z2, h, v}, {b.x2, b.y1, b.z2, h, 0}},
         -dz / length, 0, dx / length, texture);
}
