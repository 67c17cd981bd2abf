// The matrix, matrix stack, frustum and light builtins; D3D_RegisterBuiltins places their rows.
#pragma once
#include <span>

#include "core/Code_Builtins.h"

// matrix_get .. matrix_transform_vertex, frustum_build, frustum_test_sphere: every image.
std::span<const BuiltinRegistration> Matrix_Builtins();
// The six matrix_stack_* names: images in the layer format.
std::span<const BuiltinRegistration> MatrixStack_Builtins();
// draw_light_* and draw_set_lighting, draw_light_get*, draw_get_lighting: images in the layer format.
std::span<const BuiltinRegistration> Light_Builtins();
// The four d3d_light_* names and d3d_set_lighting: older images.
std::span<const BuiltinRegistration> Light_OlderBuiltins();
