// The state the 3D builtins keep around the device matrices: 3D mode and the drawing depth, the
// four projection setters, the world transform with its stack of saved matrices, and the frustum
// planes. The matrices themselves go to the device through GR_View.h. Main thread only.
#pragma once
#include <cstdint>

#include "render/GR_Matrix.h"

// The data image's layer format (its header's format word is 2 or more). The header scan sets it;
// it is off in this game's image.
extern bool Layers_InUse;

// 1 while a projection of d3d_set_projection_ortho is in force: sprite drawing then skips its
// culling by the visible area. Surfaces save and restore it with each pushed target.
extern bool GR_SkipViewCulling;

inline constexpr int32_t GR_TRANSFORM_STACK_SIZE = 51;
inline constexpr float GR_DEPTH_LIMIT = 16000.0f;

struct GR_TransformState {
    float depth = 0;  // the z of every 2D vertex
    GR_Matrix stack[GR_TRANSFORM_STACK_SIZE];
    int32_t top = -1;  // -1 when empty
    // Left, right, top, bottom, near, far; {a, b, c, d} with a*x + b*y + c*z + d the signed
    // distance of a point, inside when not negative.
    float frustum[6][4] = {};
};
extern GR_TransformState g_GRTransform;

// 3D mode (g_GRProjection.mode3D) with perspective and depth testing following it; true.
bool GR_3D_SetMode(bool on);
// Clamped to +-16000 in the layer format or 3D mode; 0 otherwise.
void GR_3D_SetDepth(float depth);
// The view matrix only.
void GR_3D_SetProjection(const GR_Vec3& from, const GR_Vec3& to, const GR_Vec3& up);
// The view matrix and a perspective by field of view (degrees).
void GR_3D_SetProjectionExt(const GR_Vec3& from, const GR_Vec3& to, const GR_Vec3& up, float angle, float aspect,
                            float nearPlane, float farPlane);
// A room rectangle seen from in front, turned by `angle` degrees.
void GR_3D_SetProjectionOrtho(float x, float y, float width, float height, float angle);
void GR_3D_SetProjectionPerspective(float x, float y, float width, float height, float angle);

// World transforms: Set replaces the world matrix, Add applies the new transform after it.
void GR_Transform_SetIdentity();
void GR_Transform_SetTranslation(float x, float y, float z);
void GR_Transform_SetScaling(float x, float y, float z);
void GR_Transform_SetRotationX(float degrees);
void GR_Transform_SetRotationY(float degrees);
void GR_Transform_SetRotationZ(float degrees);
void GR_Transform_SetRotationAxis(float x, float y, float z, float degrees);
void GR_Transform_AddTranslation(float x, float y, float z);
void GR_Transform_AddScaling(float x, float y, float z);
void GR_Transform_AddRotationX(float degrees);
void GR_Transform_AddRotationY(float degrees);
void GR_Transform_AddRotationZ(float degrees);
void GR_Transform_AddRotationAxis(float x, float y, float z, float degrees);

// The stack of saved world matrices: a full stack refuses a push, an empty one pop, top and
// discard, each answering false.
void GR_Transform_StackClear();
bool GR_Transform_StackEmpty();
bool GR_Transform_StackPush();
bool GR_Transform_StackPop();
bool GR_Transform_StackTop();
bool GR_Transform_StackDiscard();
// (x, y, z, 1) x world, columns 0 to 2; no division by w.
void GR_Transform_Vertex(float& x, float& y, float& z);

// The six planes from m (frustum_build passes view x projection), each normalised.
void GR_Frustum_Build(const GR_Matrix& m);

// Every record of this module back to its start (3D mode and the projection record are kept with
// the render state, g_GRProjection).
void GR_Transform_ResetState();
