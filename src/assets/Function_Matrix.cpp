/*
 * Implements the script calls for matrices, the view frustum, the matrix stack and the lights.
 * Script matrices are arrays of 16 numbers: arguments are checked and turned into a GR_Matrix, the
 * render, stack or light functions do the work, and a matrix result goes back as a new row of 16.
 * The transforms, the stack and the light table live elsewhere and are shared between calls, so
 * the functions here keep no state of their own. Four tables at the end group the names, and two
 * of them share the same light functions.
 */
#include "assets/Function_Matrix.h"

#include "assets/Function_DrawArgs.h"
#include "assets/Light_Table.h"
#include "assets/Matrix_Stack.h"
#include "core/Error_Runtime.h"
#include "render/GR_Transform.h"
#include "render/GR_View.h"

namespace {

#define MATRIX_BUILTIN(name) \
    void name(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args)

constexpr int32_t kMatrixWhichCount = 3;  // view, projection, world

// The pointer is tested along with the kind, so that IsMatrix can go on to read the rows.
bool IsArray(const ScriptValue& v) { return v.Kind() == VALUE_ARRAY && v.arr; }

// An array whose first row holds exactly 16 values.
bool IsMatrix(const ScriptValue& v) { return IsArray(v) && v.arr->rowCount >= 1 && v.arr->rows[0].length == 16; }

// Does no checking: the caller must have had true from IsMatrix, or the loop could read past the
// row. Values are narrowed from double to float, so a matrix read back may differ slightly from
// the numbers the script gave.
GR_Matrix ReadMatrix(const ScriptValue& v) {
    GR_Matrix m;
    for (int32_t i = 0; i < 16; ++i) {
        ScriptValue item = v.arr->rows[0].items[i];
        m.m[i] = float(item.AsReal());
    }
    return m;
}

void SetMatrixResult(ScriptValue& result, const GR_Matrix& m) {
    double values[16];
    for (int32_t i = 0; i < 16; ++i) values[i] = m.m[i];
    Result_SetRealRow(result, values, 16);
}

// The matrix in argument i; false after the fatal report of `notArray` or `notMatrix`.
bool MatrixArg(const DrawArgs& a, int32_t i, const char* notArray, const char* notMatrix, GR_Matrix& out) {
    const ScriptValue* v = a.Value(i);
    // A missing argument comes back as a null pointer and gets the same report as one that is not
    // an array.
    if (!v || !IsArray(*v)) {
        Error_ReportRuntime(notArray, true);
        return false;
    }
    if (!IsMatrix(*v)) {
        Error_ReportRuntime(notMatrix, true);
        return false;
    }
    out = ReadMatrix(*v);
    return true;
}

bool WhichValid(int32_t which) {
    // One unsigned comparison refuses negative numbers as well as those from 3 up, since -1
    // becomes 4294967295.
    if (uint32_t(which) < uint32_t(kMatrixWhichCount)) return true;
    Error_ReportRuntime("Illegal matrix type", true);
    return false;
}

// Reads three arguments in a row starting at first, so look-at's nine arguments are the triples at
// 0, 3 and 6.
GR_Vec3 Vec3Arg(const DrawArgs& a, int32_t first) { return GR_Vec3{a.F(first), a.F(first + 1), a.F(first + 2)}; }

MATRIX_BUILTIN(F_MatrixGet) {
    const DrawArgs a{args, argc};
    // On a bad index the function leaves before touching result, as do the other early returns
    // after a report in these functions.
    if (!WhichValid(a.I(0))) return;
    GR_Matrix m;
    GR_D3D_GetMatrix(a.I(0), m);
    SetMatrixResult(result, m);
}

MATRIX_BUILTIN(F_MatrixSet) {
    const DrawArgs a{args, argc};
    GR_Matrix m;
    // The && keeps the order: the matrix is looked at only when the index is good, so a call that
    // is wrong in both gives one report, and nothing is set unless both pass.
    if (WhichValid(a.I(0)) && MatrixArg(a, 1, "Illegal matrix", "Illegal matrix", m)) GR_D3D_SetMatrix(a.I(0), m);
}

MATRIX_BUILTIN(F_MatrixBuildIdentity) {
    GR_Matrix m;
    SetMatrixResult(result, GR_Matrix_BuildIdentity(m));
}

// Degrees to the negated radians matrix_build's composite takes.
float NegatedRadians(float degrees) { return -(degrees * GR_DEGREES_TO_RADIANS); }

MATRIX_BUILTIN(F_MatrixBuild) {
    if (argc != 9) {
        Error_ReportRuntime("Illegal argument count or type", true);
        return;
    }
    for (int32_t i = 0; i < 9; ++i) {
        // Only plain reals are accepted, with no conversion from other kinds. All nine are tested
        // before any is used.
        if (args[i].Kind() != VALUE_REAL) {
            Error_ReportRuntime("Illegal argument type", true);
            return;
        }
    }
    const DrawArgs a{args, argc};
    GR_Matrix m;
    // Arguments 3 to 5 are angles in degrees and are negated on the way to radians, so 90 is
    // passed as about -1.5708; the other six go through unchanged.
    GR_Matrix_Build(m, a.F(0), a.F(1), a.F(2), NegatedRadians(a.F(3)), NegatedRadians(a.F(4)),
                    NegatedRadians(a.F(5)), a.F(6), a.F(7), a.F(8));
    SetMatrixResult(result, m);
}

MATRIX_BUILTIN(F_MatrixBuildLookAt) {
    const DrawArgs a{args, argc};
    GR_Matrix m;
    SetMatrixResult(result, GR_Matrix_BuildLookAt(m, Vec3Arg(a, 0), Vec3Arg(a, 3), Vec3Arg(a, 6)));
}

MATRIX_BUILTIN(F_MatrixBuildOrtho) {
    const DrawArgs a{args, argc};
    GR_Matrix m;
    SetMatrixResult(result, GR_Matrix_BuildOrtho(m, a.F(0), a.F(1), a.F(2), a.F(3)));
}

MATRIX_BUILTIN(F_MatrixBuildPerspective) {
    const DrawArgs a{args, argc};
    // A perspective projection divides by its width and height, so zero is refused before the
    // matrix is built.
    if (a.F(0) == 0 || a.F(1) == 0) {
        Error_ReportRuntime("matrix_build_projection_perspective() - can't have width or height of zero", true);
        return;
    }
    GR_Matrix m;
    SetMatrixResult(result, GR_Matrix_BuildPerspective(m, a.F(0), a.F(1), a.F(2), a.F(3)));
}

MATRIX_BUILTIN(F_MatrixBuildPerspectiveFov) {
    const DrawArgs a{args, argc};
    if (a.F(0) == 0 || a.F(1) == 0) {
        Error_ReportRuntime("matrix_build_projection_perspective_fov() - can't have fov or aspect of zero", true);
        return;
    }
    GR_Matrix m;
    // Only the field of view is an angle, and here it is converted without the change of sign that
    // matrix_build makes.
    SetMatrixResult(result,
                    GR_Matrix_BuildPerspectiveFov(m, a.F(0) * GR_DEGREES_TO_RADIANS, a.F(1), a.F(2), a.F(3)));
}

MATRIX_BUILTIN(F_MatrixMultiply) {
    if (argc != 2) {
        Error_ReportRuntime("Illegal argument count", true);
        return;
    }
    const DrawArgs a{args, argc};
    GR_Matrix first, second, product;
    // The arguments are checked in order and the first bad one ends the call, so at most one
    // report is given. The product is first times second, and swapping them gives a different
    // matrix.
    if (!MatrixArg(a, 0, "Illegal argument type", "Illegal matrix", first)) return;
    if (!MatrixArg(a, 1, "Illegal argument type", "Illegal matrix", second)) return;
    SetMatrixResult(result, GR_Matrix_Multiply(product, first, second));
}

// A first row of fewer than 16 values is no matrix either: the fatal report its siblings give.
MATRIX_BUILTIN(F_MatrixTransformVertex) {
    const DrawArgs a{args, argc};
    GR_Matrix m;
    if (!MatrixArg(a, 0, "Illegal argument type", "Illegal matrix", m)) return;
    const float x = a.F(1), y = a.F(2), z = a.F(3);
    double out[3];
    // Treats the point as a row (x, y, z, 1) times the matrix, so row 3 is the translation: with
    // an identity whose row 3 starts 10, 0, 0, the point (1, 2, 3) becomes (11, 2, 3). The fourth
    // column is not used, so no perspective divide takes place.
    for (int32_t c = 0; c < 3; ++c) out[c] = x * m.at(0, c) + y * m.at(1, c) + z * m.at(2, c) + m.at(3, c);
    Result_SetRealRow(result, out, 3);
}

MATRIX_BUILTIN(F_FrustumBuild) {
    GR_Matrix view, projection, both;
    // 0 is the view and 1 the projection, as in matrix_get. They are multiplied view first, as row
    // vectors need. The frustum reflects the matrices at this moment, so a script must call
    // frustum_build again after changing either.
    GR_D3D_GetMatrix(0, view);
    GR_D3D_GetMatrix(1, projection);
    GR_Frustum_Build(GR_Matrix_Multiply(both, view, projection));
    Result_SetReal(result, 0);
}

MATRIX_BUILTIN(F_FrustumTestSphere) {
    const DrawArgs a{args, argc};
    Result_SetBool(result, Frustum_TestSphere(a.F(0), a.F(1), a.F(2), a.F(3)));
}

// A non-array argument still pushes (a copy of the previous top), as a game that passed a wrong
// value expects the count to have grown; only the report says what went wrong.
MATRIX_BUILTIN(F_MatrixStackPush) {
    // Refuses the push once count reaches one less than MATRIX_STACK_SIZE, before anything has
    // changed.
    if (g_MatrixStack.count >= MATRIX_STACK_SIZE - 1) {
        Error_ReportRuntime("matrix_stack_push() - stack is full", true);
        return;
    }
    // argc is tested first because with no arguments there is no args[0] to read. In that case the
    // null pointer asks MatrixStack_Push for a copy of the top.
    if (argc == 0 || IsMatrix(args[0])) {
        const GR_Matrix m = argc == 0 ? GR_Matrix{} : ReadMatrix(args[0]);
        MatrixStack_Push(argc == 0 ? nullptr : &m);
        return;
    }
    // Pushed before the report, so that the count has grown whatever the report does. An array of
    // the wrong shape is then fatal, while a value that is no array is not.
    MatrixStack_Push(nullptr);
    if (IsArray(args[0]))
        Error_ReportRuntime("matrix_stack_multiply() - matrix not valid", true);
    else
        Error_ReportRuntime("matrix_stack_push() - argument must be matrix", false);
}

MATRIX_BUILTIN(F_MatrixStackPop) { MatrixStack_Pop(); }

MATRIX_BUILTIN(F_MatrixStackSet) {
    // The same split as in push: no array gives a non-fatal report, an array without 16 values a
    // fatal one. Here, though, the stack is left as it was in both cases.
    if (argc != 1 || !IsArray(args[0])) {
        Error_ReportRuntime("matrix_stack_set() - expects matrix", false);
        return;
    }
    if (!IsMatrix(args[0])) {
        Error_ReportRuntime("matrix_stack_set() - Illegal matrix", true);
        return;
    }
    MatrixStack_Set(ReadMatrix(args[0]));
}

MATRIX_BUILTIN(F_MatrixStackClear) { MatrixStack_Clear(); }

MATRIX_BUILTIN(F_MatrixStackTop) { SetMatrixResult(result, MatrixStack_Top()); }

MATRIX_BUILTIN(F_MatrixStackIsEmpty) { Result_SetBool(result, MatrixStack_IsEmpty()); }

// The light index of argument 0; false after the report of one outside 0..7.
bool LightIndexArg(const DrawArgs& a) {
    // Shared by the three calls that change a light, which do nothing after a false. The report is
    // not fatal, so the script carries on.
    if (Light_IndexValid(a.I(0))) return true;
    Error_ReportRuntime("Light index out of range - must be between 0 and 7 (inclusive)", false);
    return false;
}

MATRIX_BUILTIN(F_LightDefineAmbient) { Light_SetAmbient(uint32_t(DrawArgs{args, argc}.I(0))); }

MATRIX_BUILTIN(F_LightDefineDirection) {
    const DrawArgs a{args, argc};
    // The arguments are the index, three numbers and the colour; the point light below has one
    // more number before its colour, which moves that to argument 5.
    if (LightIndexArg(a)) Light_DefineDirection(a.I(0), a.F(1), a.F(2), a.F(3), uint32_t(a.I(4)));
}

MATRIX_BUILTIN(F_LightDefinePoint) {
    const DrawArgs a{args, argc};
    if (LightIndexArg(a)) Light_DefinePoint(a.I(0), a.F(1), a.F(2), a.F(3), a.F(4), uint32_t(a.I(5)));
}

MATRIX_BUILTIN(F_LightEnable) {
    const DrawArgs a{args, argc};
    if (LightIndexArg(a)) Light_Enable(a.I(0), a.B(1));
}

MATRIX_BUILTIN(F_SetLighting) { Light_SetLighting(DrawArgs{args, argc}.B(0)); }

MATRIX_BUILTIN(F_LightGetAmbient) { Result_SetReal(result, Light_GetAmbient()); }

MATRIX_BUILTIN(F_LightGet) {
    if (argc != 1) {
        Error_ReportRuntime("draw_light_get() - wrong number of arguments - should take light index", false);
        return;
    }
    const int32_t index = Arg_GetInt32(args, 0);
    // Has its own check, not LightIndexArg, because its message names the call.
    if (!Light_IndexValid(index)) {
        Error_ReportRuntime("draw_light_get() - light index out of range", false);
        return;
    }
    // Light_Get is given a bare array without a size, so this length, the count passed below and
    // what Light_Get writes must be changed together.
    double values[7];
    Light_Get(index, values);
    Result_SetRealRow(result, values, 7);
}

MATRIX_BUILTIN(F_GetLighting) { Result_SetBool(result, Light_GetLighting()); }

const BuiltinRegistration kMatrixBuiltins[] = {
    {"matrix_get", F_MatrixGet, 1, 1},
    {"matrix_set", F_MatrixSet, 2, 1},
    {"matrix_build_identity", F_MatrixBuildIdentity, 0, 1},
    {"matrix_build", F_MatrixBuild, 9, 1},
    {"matrix_build_lookat", F_MatrixBuildLookAt, 9, 1},
    {"matrix_build_projection_ortho", F_MatrixBuildOrtho, 4, 1},
    {"matrix_build_projection_perspective", F_MatrixBuildPerspective, 4, 1},
    {"matrix_build_projection_perspective_fov", F_MatrixBuildPerspectiveFov, 4, 1},
    {"matrix_multiply", F_MatrixMultiply, 2, 1},
    {"matrix_transform_vertex", F_MatrixTransformVertex, 4, 1},
    {"frustum_build", F_FrustumBuild, 0, 1},
    {"frustum_test_sphere", F_FrustumTestSphere, 4, 1},
};

// Push is the one row with BUILTIN_ARGS_ANY, since it can be called with or without a matrix.
const BuiltinRegistration kMatrixStackBuiltins[] = {
    {"matrix_stack_push", F_MatrixStackPush, BUILTIN_ARGS_ANY, 1},
    {"matrix_stack_pop", F_MatrixStackPop, 0, 1},
    {"matrix_stack_set", F_MatrixStackSet, 1, 1},
    {"matrix_stack_clear", F_MatrixStackClear, 0, 1},
    {"matrix_stack_top", F_MatrixStackTop, 0, 1},
    {"matrix_stack_is_empty", F_MatrixStackIsEmpty, 0, 1},
};

const BuiltinRegistration kLightBuiltins[] = {
    {"draw_light_define_ambient", F_LightDefineAmbient, 1, 1},
    {"draw_light_define_direction", F_LightDefineDirection, 5, 1},
    {"draw_light_define_point", F_LightDefinePoint, 6, 1},
    {"draw_light_enable", F_LightEnable, 2, 1},
    {"draw_set_lighting", F_SetLighting, 1, 1},
    {"draw_light_get_ambient", F_LightGetAmbient, 0, 1},
    {"draw_light_get", F_LightGet, 1, 1},
    {"draw_get_lighting", F_GetLighting, 0, 1},
};

// Second names for functions already listed in kLightBuiltins, so a change to one of those
// functions alters both sets of calls.
const BuiltinRegistration kLightOlderBuiltins[] = {
    {"d3d_light_define_ambient", F_LightDefineAmbient, 1, 1},
    {"d3d_light_define_direction", F_LightDefineDirection, 5, 1},
    {"d3d_light_define_point", F_LightDefinePoint, 6, 1},
    {"d3d_light_enable", F_LightEnable, 2, 1},
    {"d3d_set_lighting", F_SetLighting, 1, 1},
};

}  // namespace

// Each group has its own accessor, so a caller can register them separately and in the order it
// needs. The spans point into static arrays and stay valid for the whole run.
std::span<const BuiltinRegistration> Matrix_Builtins() { return kMatrixBuiltins; }
std::span<const BuiltinRegistration> MatrixStack_Builtins() { return kMatrixStackBuiltins; }
std::span<const BuiltinRegistration> Light_Builtins() { return kLightBuiltins; }
std::span<const BuiltinRegistration> Light_OlderBuiltins() { return kLightOlderBuiltins; }
