// The 4 x 4 matrices of the rendering core and their constructors.
//
// A GR_Matrix is 16 floats in row-major order, element (row r, column c) at r * 4 + c, the order
// the device and script arrays use too. Points are row vectors multiplied on the left (p' = p x M),
// so a translation lives in row 3 and A x B applies A first, then B. Coordinates are left-handed:
// z grows away from the eye and depth after projection runs from 0 at the near plane to 1 at the
// far plane. Angles in degrees become radians by 0.017453292 (pi / 180 in single precision).
#pragma once
#include <cstdint>

#include "core/Math_Trig.h"

struct GR_Matrix {
    float m[16];
    float& at(int32_t row, int32_t column) { return m[row * 4 + column]; }
    float at(int32_t row, int32_t column) const { return m[row * 4 + column]; }
};

struct GR_Vec3 {
    float x, y, z;
};

inline constexpr float GR_DEGREES_TO_RADIANS = kMathDegToRadFactor;

GR_Matrix& GR_Matrix_BuildIdentity(GR_Matrix& out);
// out := a x b. `out` must be a third matrix: it is written while a and b are read.
GR_Matrix& GR_Matrix_Multiply(GR_Matrix& out, const GR_Matrix& a, const GR_Matrix& b);
// The general inverse; false, leaving `out` as it was, when the determinant is exactly 0. `out`
// may be `m`.
bool GR_Matrix_Inverse(GR_Matrix& out, const GR_Matrix& m);
// out := v / |v| in single precision; `out` may be `v`. A zero vector gives non-finite values.
GR_Vec3& GR_Vec3_Normalise(const GR_Vec3& v, GR_Vec3& out);

GR_Matrix& GR_Matrix_BuildTranslation(GR_Matrix& out, float x, float y, float z);
GR_Matrix& GR_Matrix_BuildScaling(GR_Matrix& out, float x, float y, float z);
GR_Matrix& GR_Matrix_BuildRotationX(GR_Matrix& out, float degrees);
GR_Matrix& GR_Matrix_BuildRotationY(GR_Matrix& out, float degrees);
GR_Matrix& GR_Matrix_BuildRotationZ(GR_Matrix& out, float degrees);
// Normalises `axis` in place first (the caller's vector changes).
GR_Matrix& GR_Matrix_BuildRotationAxis(GR_Matrix& out, GR_Vec3& axis, float degrees);
GR_Matrix& GR_Matrix_BuildLookAt(GR_Matrix& out, const GR_Vec3& eye, const GR_Vec3& target, const GR_Vec3& up);
// The projections answer the identity when their first or second input is 0 or near equals far.
GR_Matrix& GR_Matrix_BuildOrtho(GR_Matrix& out, float width, float height, float nearPlane, float farPlane);
GR_Matrix& GR_Matrix_BuildPerspective(GR_Matrix& out, float width, float height, float nearPlane, float farPlane);
GR_Matrix& GR_Matrix_BuildPerspectiveFov(GR_Matrix& out, float fovRadians, float aspect, float nearPlane,
                                         float farPlane);
// matrix_build's composite: Ry(-ay) x Rx(-ax) x Rz(-az), then scaling, then translation; the angles
// arrive in radians, already negated by the caller.
GR_Matrix& GR_Matrix_Build(GR_Matrix& out, float x, float y, float z, float xAngle, float yAngle, float zAngle,
                           float xScale, float yScale, float zScale);
