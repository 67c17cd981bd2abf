// 3D mode, depth, projections, world transforms and their stack, frustum planes.
#include "render/GR_Transform.h"

#include <algorithm>
#include <cmath>

#include "render/GR_Batch.h"
#include "render/GR_State.h"
#include "render/GR_View.h"

bool Layers_InUse = false;
bool GR_SkipViewCulling = false;
GR_TransformState g_GRTransform;

namespace {

void SetWorld(const GR_Matrix& world) {
    GR_D3D_SetMatrix(GR_MATRIX_WORLD, world);
    GR_View_MarkDirty();
}

void AddWorld(const GR_Matrix& transform) {
    GR_Matrix world, combined;
    GR_D3D_GetMatrix(GR_MATRIX_WORLD, world);
    SetWorld(GR_Matrix_Multiply(combined, world, transform));
}

GR_Matrix Translation(float x, float y, float z) {
    GR_Matrix m;
    return GR_Matrix_BuildTranslation(m, x, y, z);
}

GR_Matrix Scaling(float x, float y, float z) {
    GR_Matrix m;
    return GR_Matrix_BuildScaling(m, x, y, z);
}

GR_Matrix Rotation(GR_Matrix& (*build)(GR_Matrix&, float), float degrees) {
    GR_Matrix m;
    return build(m, degrees);
}

// The world-transform axis rotation turns the other way round, so that it agrees with the
// rotations about the coordinate axes.
GR_Matrix AxisRotation(float x, float y, float z, float degrees) {
    GR_Vec3 axis{x, y, z};
    GR_Matrix m;
    return GR_Matrix_BuildRotationAxis(m, axis, -degrees);
}

void SetView(const GR_Matrix& view) {
    GR_D3D_SetMatrix(GR_MATRIX_VIEW, view);
    GR_View_MarkDirty();
}

// The projection record first: the fog range that follows the projection reads it.
void SetProjection(const GR_Matrix& projection, float nearPlane, float farPlane, bool orthographic) {
    g_GRProjection.nearPlane = nearPlane;
    g_GRProjection.farPlane = farPlane;
    g_GRProjection.orthographic = orthographic;
    GR_D3D_SetMatrix(GR_MATRIX_PROJECTION, projection);
    GR_View_MarkDirty();
}

// The view of a room rectangle from `distance` in front of its centre, turned by `angle` degrees.
void SetRectangleView(float x, float y, float width, float height, float angle, float distance) {
    const float cx = x + width / 2, cy = y + height / 2;
    const float radians = angle * GR_DEGREES_TO_RADIANS;
    GR_Matrix view;
    SetView(GR_Matrix_BuildLookAt(view, {cx, cy, -distance}, {cx, cy, 0.0f},
                                  {-std::sin(radians), std::cos(radians), 0.0f}));
}

}  // namespace

bool GR_3D_SetMode(bool on) {
    if (on != g_GRProjection.mode3D) {
        GR_Batch_Flush();
        g_GRProjection.mode3D = on;
        GR_3D_SetPerspective(on);
        GR_State_SetHidden(on);
    }
    return true;
}

void GR_3D_SetDepth(float depth) {
    g_GRTransform.depth =
        Layers_InUse || g_GRProjection.mode3D ? std::clamp(depth, -GR_DEPTH_LIMIT, GR_DEPTH_LIMIT) : 0.0f;
}

void GR_3D_SetProjection(const GR_Vec3& from, const GR_Vec3& to, const GR_Vec3& up) {
    GR_Matrix view;
    SetView(GR_Matrix_BuildLookAt(view, from, to, up));
}

void GR_3D_SetProjectionExt(const GR_Vec3& from, const GR_Vec3& to, const GR_Vec3& up, float angle, float aspect,
                            float nearPlane, float farPlane) {
    GR_3D_SetProjection(from, to, up);
    GR_Matrix projection;
    SetProjection(
        GR_Matrix_BuildPerspectiveFov(projection, angle * GR_DEGREES_TO_RADIANS, aspect, nearPlane, farPlane),
        nearPlane, farPlane, false);
    GR_SkipViewCulling = false;
}

void GR_3D_SetProjectionOrtho(float x, float y, float width, float height, float angle) {
    SetRectangleView(x, y, width, height, angle, 16000.0f);
    GR_Matrix projection;
    // The negated height makes room y grow downwards on the screen.
    SetProjection(GR_Matrix_BuildOrtho(projection, width, -height, 1.0f, 32000.0f), 1.0f, 32000.0f, true);
    GR_SkipViewCulling = true;
}

void GR_3D_SetProjectionPerspective(float x, float y, float width, float height, float angle) {
    SetRectangleView(x, y, width, height, angle, width);
    GR_Matrix projection;
    // A view plane 1 wide and height / width high at distance 1 shows width x height at depth 0.
    SetProjection(GR_Matrix_BuildPerspective(projection, 1.0f, height / width, 1.0f, 32000.0f), 1.0f, 32000.0f,
                  false);
    GR_SkipViewCulling = false;
}

// ---- world transforms ----

void GR_Transform_SetIdentity() {
    GR_Matrix m;
    SetWorld(GR_Matrix_BuildIdentity(m));
}

void GR_Transform_SetTranslation(float x, float y, float z) { SetWorld(Translation(x, y, z)); }
void GR_Transform_SetScaling(float x, float y, float z) { SetWorld(Scaling(x, y, z)); }
void GR_Transform_SetRotationX(float degrees) { SetWorld(Rotation(GR_Matrix_BuildRotationX, degrees)); }
void GR_Transform_SetRotationY(float degrees) { SetWorld(Rotation(GR_Matrix_BuildRotationY, degrees)); }
void GR_Transform_SetRotationZ(float degrees) { SetWorld(Rotation(GR_Matrix_BuildRotationZ, degrees)); }
void GR_Transform_SetRotationAxis(float x, float y, float z, float degrees) {
    SetWorld(AxisRotation(x, y, z, degrees));
}
void GR_Transform_AddTranslation(float x, float y, float z) { AddWorld(Translation(x, y, z)); }
void GR_Transform_AddScaling(float x, float y, float z) { AddWorld(Scaling(x, y, z)); }
void GR_Transform_AddRotationX(float degrees) { AddWorld(Rotation(GR_Matrix_BuildRotationX, degrees)); }
void GR_Transform_AddRotationY(float degrees) { AddWorld(Rotation(GR_Matrix_BuildRotationY, degrees)); }
void GR_Transform_AddRotationZ(float degrees) { AddWorld(Rotation(GR_Matrix_BuildRotationZ, degrees)); }
void GR_Transform_AddRotationAxis(float x, float y, float z, float degrees) {
    AddWorld(AxisRotation(x, y, z, degrees));
}

// ---- the stack ----

void GR_Transform_StackClear() { g_GRTransform.top = -1; }
bool GR_Transform_StackEmpty() { return g_GRTransform.top < 0; }

bool GR_Transform_StackPush() {
    GR_TransformState& t = g_GRTransform;
    if (t.top >= GR_TRANSFORM_STACK_SIZE - 1) return false;
    GR_D3D_GetMatrix(GR_MATRIX_WORLD, t.stack[++t.top]);
    return true;
}

bool GR_Transform_StackPop() {
    if (!GR_Transform_StackTop()) return false;
    --g_GRTransform.top;
    return true;
}

bool GR_Transform_StackTop() {
    if (GR_Transform_StackEmpty()) return false;
    SetWorld(g_GRTransform.stack[g_GRTransform.top]);
    return true;
}

bool GR_Transform_StackDiscard() {
    if (GR_Transform_StackEmpty()) return false;
    --g_GRTransform.top;
    return true;
}

void GR_Transform_Vertex(float& x, float& y, float& z) {
    GR_Matrix w;
    GR_D3D_GetMatrix(GR_MATRIX_WORLD, w);
    const float px = x, py = y, pz = z;
    x = px * w.at(0, 0) + py * w.at(1, 0) + pz * w.at(2, 0) + w.at(3, 0);
    y = px * w.at(0, 1) + py * w.at(1, 1) + pz * w.at(2, 1) + w.at(3, 1);
    z = px * w.at(0, 2) + py * w.at(1, 2) + pz * w.at(2, 2) + w.at(3, 2);
}

// ---- frustum ----

void GR_Frustum_Build(const GR_Matrix& m) {
    // Each plane is a sum of columns of m: fourth x column 3 + sign x column `column`.
    static const struct {
        float fourth, sign;
        int32_t column;
    } kPlanes[6] = {{1, 1, 0}, {1, -1, 0}, {1, -1, 1}, {1, 1, 1}, {0, 1, 2}, {1, -1, 2}};
    for (int32_t p = 0; p < 6; ++p) {
        float* plane = g_GRTransform.frustum[p];
        for (int32_t row = 0; row < 4; ++row)
            plane[row] = kPlanes[p].fourth * m.at(row, 3) + kPlanes[p].sign * m.at(row, kPlanes[p].column);
        const float length = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
        for (int32_t i = 0; i < 4; ++i) plane[i] /= length;
    }
}

void GR_Transform_ResetState() {
    g_GRTransform = GR_TransformState{};
    GR_SkipViewCulling = false;
}
