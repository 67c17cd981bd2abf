// Matrix constructors and arithmetic, all in single precision as the device takes them.
#include "render/GR_Matrix.h"

#include <cmath>

namespace {

// Builds, multiplies and inverts 4 x 4 matrices for row vectors, with translation in row 3.
// Builders start from Zero or GR_Matrix_BuildIdentity, fill in the entries that differ, and return
// `out` so that calls can be nested. PlaneRotation serves the three single-axis rotations,
// PerspectiveDepth both perspective forms, and Degenerate guards all three projections. The
// rotation builders take degrees, whereas GR_Matrix_Build and GR_Matrix_BuildPerspectiveFov take
// radians.
GR_Matrix& Zero(GR_Matrix& out) {
    for (float& value : out.m) value = 0.0f;
    return out;
}

GR_Vec3 Cross(const GR_Vec3& a, const GR_Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(const GR_Vec3& a, const GR_Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Degenerate projection inputs give the identity rather than a division by zero.
bool Degenerate(float first, float second, float nearPlane, float farPlane) {
    // Only exact matches are caught; planes that differ slightly still go through the division.
    return first == 0.0f || second == 0.0f || nearPlane == farPlane;
}

// Rows 2 and 3 shared by both perspective projections.
GR_Matrix& PerspectiveDepth(GR_Matrix& out, float nearPlane, float farPlane) {
    // Maps the near plane to depth 0 and the far plane to 1 after the divide by w. With planes 1
    // and 101 the two terms are 1.01 and -1.01: z = 1 gives 0, and z = 101 gives 101 / 101 = 1.
    // The caller must have zeroed the other entries.
    out.at(2, 2) = farPlane / (farPlane - nearPlane);
    // Copies view-space z into w, which makes distant points shrink in the divide.
    out.at(2, 3) = 1.0f;
    out.at(3, 2) = -nearPlane * farPlane / (farPlane - nearPlane);
    out.at(3, 3) = 0.0f;
    return out;
}

// A rotation in the plane of axes a and b: (a, a) = (b, b) = c, (a, b) = -s, (b, a) = s.
GR_Matrix& PlaneRotation(GR_Matrix& out, float degrees, int32_t a, int32_t b) {
    // With axes 0 and 1 at 90 degrees, the row vector (1, 0, 0) becomes (0, -1, 0). This is the
    // opposite sense to GR_Matrix_BuildRotationAxis and GR_Matrix_Build for the same positive
    // angle.
    const float radians = degrees * GR_DEGREES_TO_RADIANS, c = std::cos(radians), s = std::sin(radians);
    GR_Matrix_BuildIdentity(out);
    out.at(a, a) = out.at(b, b) = c;
    out.at(a, b) = -s;
    out.at(b, a) = s;
    return out;
}

}  // namespace

GR_Matrix& GR_Matrix_BuildIdentity(GR_Matrix& out) {
    Zero(out);
    out.at(0, 0) = out.at(1, 1) = out.at(2, 2) = out.at(3, 3) = 1.0f;
    return out;
}

// With row vectors `a` acts first: scaling by 2 and then translating by 5 takes x = 1 to 7, while
// the reverse order gives 12. `out` must be a different matrix from `a` and `b`, because entries
// are stored while later ones still read the inputs.
GR_Matrix& GR_Matrix_Multiply(GR_Matrix& out, const GR_Matrix& a, const GR_Matrix& b) {
    for (int32_t i = 0; i < 4; ++i)
        for (int32_t j = 0; j < 4; ++j)
            out.at(i, j) =
                a.at(i, 0) * b.at(0, j) + a.at(i, 1) * b.at(1, j) + a.at(i, 2) * b.at(2, j) + a.at(i, 3) * b.at(3, j);
    return out;
}

bool GR_Matrix_Inverse(GR_Matrix& out, const GR_Matrix& matrix) {
    const float* m = matrix.m;
    // Collected in a local array, so `out` may be the same matrix as the input, and it stays
    // unchanged when the function returns false.
    float inv[16];
    // Each entry is a signed 3 x 3 determinant, stored already transposed: inv[4] is the cofactor
    // of m[1], not of m[4].
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    // Expands along the first four elements, reusing their cofactors. For a diagonal of 2, 2, 2,
    // 1, inv[0] is 4 and the determinant is 2 * 4 = 8, so out.m[0] becomes 4 / 8 = 0.5.
    const float determinant = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    if (determinant == 0.0f) return false;
    const float factor = 1.0f / determinant;
    for (int32_t i = 0; i < 16; ++i) out.m[i] = inv[i] * factor;
    return true;
}

GR_Vec3& GR_Vec3_Normalise(const GR_Vec3& v, GR_Vec3& out) {
    // The vector must have a length other than zero.
    const float factor = 1.0f / std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // All three components are computed before the assignment, so `v` and `out` may be the same
    // vector, as GR_Matrix_BuildRotationAxis relies on.
    out = {v.x * factor, v.y * factor, v.z * factor};
    return out;
}

GR_Matrix& GR_Matrix_BuildTranslation(GR_Matrix& out, float x, float y, float z) {
    GR_Matrix_BuildIdentity(out);
    out.at(3, 0) = x;
    out.at(3, 1) = y;
    out.at(3, 2) = z;
    return out;
}

GR_Matrix& GR_Matrix_BuildScaling(GR_Matrix& out, float x, float y, float z) {
    GR_Matrix_BuildIdentity(out);
    out.at(0, 0) = x;
    out.at(1, 1) = y;
    out.at(2, 2) = z;
    return out;
}

GR_Matrix& GR_Matrix_BuildRotationX(GR_Matrix& out, float degrees) { return PlaneRotation(out, degrees, 1, 2); }
// The axis pair is 2, 0 and not 0, 2, which keeps the cyclic order of the other two; swapping it
// would reverse the turn.
GR_Matrix& GR_Matrix_BuildRotationY(GR_Matrix& out, float degrees) { return PlaneRotation(out, degrees, 2, 0); }
GR_Matrix& GR_Matrix_BuildRotationZ(GR_Matrix& out, float degrees) { return PlaneRotation(out, degrees, 0, 1); }

GR_Matrix& GR_Matrix_BuildRotationAxis(GR_Matrix& out, GR_Vec3& axis, float degrees) {
    // Normalises the caller's own vector, so `axis` is of unit length after the call. The formula
    // below holds only for a unit axis.
    GR_Vec3_Normalise(axis, axis);
    const float a = degrees * GR_DEGREES_TO_RADIANS, c = std::cos(a), s = std::sin(a), t = 1.0f - c;
    const float x = axis.x, y = axis.y, z = axis.z;
    // For the z axis at 90 degrees the first row is (0, 1, 0), so x turns towards y.
    const float rows[3][3] = {{t * x * x + c, t * x * y + s * z, t * x * z - s * y},
                              {t * x * y - s * z, t * y * y + c, t * y * z + s * x},
                              {t * x * z + s * y, t * y * z - s * x, t * z * z + c}};
    GR_Matrix_BuildIdentity(out);
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t col = 0; col < 3; ++col) out.at(r, col) = rows[r][col];
    return out;
}

GR_Matrix& GR_Matrix_BuildLookAt(GR_Matrix& out, const GR_Vec3& eye, const GR_Vec3& target, const GR_Vec3& up) {
    GR_Vec3 zaxis, upUnit, xaxis, yaxis;
    // The z axis points from the eye to the target, so things in front of the viewer get positive
    // z.
    GR_Vec3_Normalise({target.x - eye.x, target.y - eye.y, target.z - eye.z}, zaxis);
    GR_Vec3_Normalise(up, upUnit);
    // `up` must not be parallel to the view direction, since the cross product would then have no
    // length to normalise.
    GR_Vec3_Normalise(Cross(upUnit, zaxis), xaxis);
    // Derived again from the other two axes, so `up` need not be perpendicular to the view
    // direction.
    GR_Vec3_Normalise(Cross(zaxis, xaxis), yaxis);
    // The axes fill the columns, which inverts the camera's rotation, and the last row moves the
    // eye to the origin. With the eye at (0, 0, -10) looking at the origin and y up, the last row
    // is (0, 0, 10), so the origin lands 10 units ahead.
    const float rows[4][3] = {{xaxis.x, yaxis.x, zaxis.x},
                              {xaxis.y, yaxis.y, zaxis.y},
                              {xaxis.z, yaxis.z, zaxis.z},
                              {-Dot(xaxis, eye), -Dot(yaxis, eye), -Dot(zaxis, eye)}};
    GR_Matrix_BuildIdentity(out);
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t col = 0; col < 3; ++col) out.at(r, col) = rows[r][col];
    return out;
}

GR_Matrix& GR_Matrix_BuildOrtho(GR_Matrix& out, float width, float height, float nearPlane, float farPlane) {
    if (Degenerate(width, height, nearPlane, farPlane)) return GR_Matrix_BuildIdentity(out);
    Zero(out);
    // A width of 800 maps x = 400 to 1 and x = -400 to -1.
    out.at(0, 0) = 2.0f / width;
    out.at(1, 1) = 2.0f / height;
    // Depth runs linearly from 0 to 1: planes 1 and 101 give a factor of 0.01 and an offset of
    // -0.01.
    out.at(2, 2) = 1.0f / (farPlane - nearPlane);
    out.at(3, 2) = nearPlane / (nearPlane - farPlane);
    out.at(3, 3) = 1.0f;
    return out;
}

GR_Matrix& GR_Matrix_BuildPerspective(GR_Matrix& out, float width, float height, float nearPlane, float farPlane) {
    if (Degenerate(width, height, nearPlane, farPlane)) return GR_Matrix_BuildIdentity(out);
    Zero(out);
    // Width and height are measured at the near plane: with near 1 and width 2, the point x = 1, z
    // = 1 lands on the right edge at 1.
    out.at(0, 0) = 2.0f * nearPlane / width;
    out.at(1, 1) = 2.0f * nearPlane / height;
    return PerspectiveDepth(out, nearPlane, farPlane);
}

GR_Matrix& GR_Matrix_BuildPerspectiveFov(GR_Matrix& out, float fovRadians, float aspect, float nearPlane,
                                         float farPlane) {
    if (Degenerate(fovRadians, aspect, nearPlane, farPlane)) return GR_Matrix_BuildIdentity(out);
    // The angle spans the vertical view. At 90 degrees the tangent of the half angle is 1, so `ys`
    // is 1, and an aspect of 2 makes the x factor 0.5.
    const float ys = 1.0f / std::tan(fovRadians / 2.0f);
    Zero(out);
    out.at(0, 0) = ys / aspect;
    out.at(1, 1) = ys;
    return PerspectiveDepth(out, nearPlane, farPlane);
}

GR_Matrix& GR_Matrix_Build(GR_Matrix& out, float x, float y, float z, float xAngle, float yAngle, float zAngle,
                           float xScale, float yScale, float zScale) {
    const float sx = std::sin(xAngle), cx = std::cos(xAngle);
    const float sy = std::sin(yAngle), cy = std::cos(yAngle);
    const float sz = std::sin(zAngle), cz = std::cos(zAngle);
    GR_Matrix_BuildIdentity(out);
    // The product applies the y rotation first, then x, then z, and the scale last. Scales
    // multiply whole columns, so they stretch the axes after rotation: with a z angle of 90
    // degrees and xScale 2, the point (0, 1, 0) goes to (-2, 0, 0).
    out.at(0, 0) = (cy * cz - sy * sx * sz) * xScale;
    out.at(1, 0) = -sz * cx * xScale;
    out.at(2, 0) = (sx * sz * cy + cz * sy) * xScale;
    out.at(0, 1) = (sy * sx * cz + sz * cy) * yScale;
    out.at(1, 1) = cz * cx * yScale;
    out.at(2, 1) = (sz * sy - sx * cz * cy) * yScale;
    out.at(0, 2) = -sy * cx * zScale;
    out.at(1, 2) = sx * zScale;
    out.at(2, 2) = cy * cx * zScale;
    // Written without a scale factor, so the position is taken as given.
    out.at(3, 0) = x;
    out.at(3, 1) = y;
    out.at(3, 2) = z;
    return out;
}
