/*
 * Keeps a fixed array of matrices with a moving top, where the base entry is always present and
 * pushing derives the new top from the old. It also tests spheres against the frustum planes held
 * in g_GRTransform, which is independent of the stack.
 */
#include "assets/Matrix_Stack.h"

#include "render/GR_Transform.h"

MatrixStack g_MatrixStack;

bool MatrixStack_Push(const GR_Matrix* multiply) {
    MatrixStack& s = g_MatrixStack;
    // The last usable index is 50, so a push is refused once count is 50.
    if (s.count >= MATRIX_STACK_SIZE - 1) return false;
    const GR_Matrix& previous = s.entry[s.count];
    ++s.count;
    // The product goes into the new slot, so the previous matrix is intact for the pop that
    // returns to it.
    if (multiply)
        GR_Matrix_Multiply(s.entry[s.count], previous, *multiply);
    else
        s.entry[s.count] = previous;
    return true;
}

void MatrixStack_Pop() {
    if (--g_MatrixStack.count < 0) MatrixStack_Clear();
}

void MatrixStack_Set(const GR_Matrix& matrix) { g_MatrixStack.entry[g_MatrixStack.count] = matrix; }

void MatrixStack_Clear() {
    g_MatrixStack.count = 0;
    GR_Matrix_BuildIdentity(g_MatrixStack.entry[0]);
}

const GR_Matrix& MatrixStack_Top() { return g_MatrixStack.entry[g_MatrixStack.count]; }

// Only the base is left, which need not be the identity, since MatrixStack_Set can overwrite it.
bool MatrixStack_IsEmpty() { return g_MatrixStack.count == 0; }

bool Frustum_TestSphere(float x, float y, float z, float radius) {
    for (const float* plane : g_GRTransform.frustum) {
        // Negative means outside. With plane (1, 0, 0, 5), x = -7 and radius 2 the sum is 0, so a
        // sphere just touching the plane passes. The radius is a true distance only for planes of
        // unit normal.
        const float s = plane[0] * x + plane[1] * y + plane[2] * z;
        if (s + plane[3] + radius < 0) return false;
    }
    return true;
}
