// The scripts' own stack of matrices, and the sphere test against the frustum planes that
// GR_Frustum_Build keeps. Main thread only.
#pragma once
#include <cstdint>

#include "render/GR_Matrix.h"

inline constexpr int32_t MATRIX_STACK_SIZE = 51;  // the base and 50 pushes

struct MatrixStack {
    GR_Matrix entry[MATRIX_STACK_SIZE];
    int32_t count = 0;  // the top is entry[count]
};
extern MatrixStack g_MatrixStack;

// False, changing nothing, when 50 pushes are already on. The new top is a copy of the previous
// one, or the previous one times `multiply` when given.
bool MatrixStack_Push(const GR_Matrix* multiply);
// Below the base the count stays 0 and the base becomes the identity.
void MatrixStack_Pop();
void MatrixStack_Set(const GR_Matrix& matrix);
// The base made the identity and the count 0: the state after registration.
void MatrixStack_Clear();
const GR_Matrix& MatrixStack_Top();
bool MatrixStack_IsEmpty();

// True when the sphere is inside or touches every plane (left, right, top, bottom, near, far).
bool Frustum_TestSphere(float x, float y, float z, float radius);
