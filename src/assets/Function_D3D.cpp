/*
 * Gives scripts the d3d_* calls: settings and projections, the world transform, immediate
 * primitives, shapes and stored models. Most builtins unpack their arguments through DrawArgs and
 * make one call into the renderer, which holds the state; few write a result. Immediate calls draw
 * through the GR_3D functions, while the d3d_model_* calls store commands in a model that
 * d3d_model_draw later draws. D3D_RegisterBuiltins picks the name tables by Layers_InUse, and
 * D3D_ResetState puts the matrix stack, lights and models back to their start.
 */
#include "assets/Function_D3D.h"

#include <cmath>

#include "assets/Function_DrawArgs.h"
#include "assets/Function_Gpu.h"
#include "assets/Function_Matrix.h"
#include "assets/Light_Table.h"
#include "assets/Matrix_Stack.h"
#include "core/Console.h"
#include "core/Value_Convert.h"
#include "data/LoadSave_Files.h"
#include "render/GR_Batch.h"
#include "render/GR_Model.h"
#include "render/GR_Prim3D.h"
#include "render/GR_State.h"
#include "render/GR_Texture.h"
#include "render/GR_Transform.h"

namespace {

// Defines a builtin in two parts: a wrapper with the signature the registration tables need, and a
// body that sees the result and a DrawArgs. The body is declared first because the wrapper calls
// it before its definition, which is the braces written after the macro. Both get the unused mark,
// since many bodies need just one of them or neither.
#define D3D_BUILTIN(name)                                                                            \
    void name##_Body(ScriptValue& result, const DrawArgs& a);                                        \
    void name(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {        \
        name##_Body(result, DrawArgs{args, argc});                                                   \
    }                                                                                                \
    void name##_Body([[maybe_unused]] ScriptValue& result, [[maybe_unused]] const DrawArgs& a)

// Reads three arguments in a row from `first`: Vec3Arg(a, 3) takes positions 3, 4 and 5.
GR_Vec3 Vec3Arg(const DrawArgs& a, int32_t first) { return GR_Vec3{a.F(first), a.F(first + 1), a.F(first + 2)}; }

// Reads six arguments in a row from `first`. The shapes below pass 0, so their own settings start
// at position 6.
GR_3D_Box BoxArg(const DrawArgs& a, int32_t first) {
    return GR_3D_Box{a.F(first), a.F(first + 1), a.F(first + 2), a.F(first + 3), a.F(first + 4), a.F(first + 5)};
}

// ---- mode, settings, projections ----
// Both answer 1 whether or not the mode changed.
D3D_BUILTIN(F_D3DStart) {
    GR_3D_SetMode(true);
    Result_SetReal(result, 1);
}
D3D_BUILTIN(F_D3DEnd) {
    GR_3D_SetMode(false);
    Result_SetReal(result, 1);
}
// From here to the flushes the settings write no result; it stays as the caller prepared it.
D3D_BUILTIN(F_D3DSetPerspective) { GR_3D_SetPerspective(a.B(0)); }
D3D_BUILTIN(F_D3DSetHidden) { GR_State_SetHidden(a.B(0)); }
D3D_BUILTIN(F_D3DSetDepth) { GR_3D_SetDepth(a.F(0)); }
D3D_BUILTIN(F_D3DSetShading) { GR_State_SetShading(a.B(0)); }
// Argument 1 is read as a real, rounded to the nearest whole number and then converted, while the
// last two are read as integers directly. With the default rounding mode halves go to the even
// number, so 2.5 becomes 2.
D3D_BUILTIN(F_D3DSetFog) { GR_State_SetFog(a.B(0), Value_RealToInt32(std::nearbyint(a.R(1))), a.I(2), a.I(3)); }
D3D_BUILTIN(F_D3DSetCulling) { GR_State_SetCulling(a.B(0)); }
D3D_BUILTIN(F_D3DSetZWriteEnable) { GR_State_SetZWrite(a.B(0)); }
// Three vectors from positions 0 to 2, 3 to 5 and 6 to 8 make up the nine arguments listed in the
// table.
D3D_BUILTIN(F_D3DSetProjection) { GR_3D_SetProjection(Vec3Arg(a, 0), Vec3Arg(a, 3), Vec3Arg(a, 6)); }
D3D_BUILTIN(F_D3DSetProjectionExt) {
    // The same nine values as the plain form, followed by four floats at positions 9 to 12.
    GR_3D_SetProjectionExt(Vec3Arg(a, 0), Vec3Arg(a, 3), Vec3Arg(a, 6), a.F(9), a.F(10), a.F(11), a.F(12));
}
D3D_BUILTIN(F_D3DSetProjectionOrtho) { GR_3D_SetProjectionOrtho(a.F(0), a.F(1), a.F(2), a.F(3), a.F(4)); }
D3D_BUILTIN(F_D3DSetProjectionPerspective) {
    GR_3D_SetProjectionPerspective(a.F(0), a.F(1), a.F(2), a.F(3), a.F(4));
}
// Writes the render state directly instead of through a GR_State function, and passes the argument
// as an integer, not as a flag.
D3D_BUILTIN(F_DrawEnableAlphaBlend) { g_GPUState.SetRenderState(GPU_RS_ALPHABLENDENABLE, a.I(0)); }
D3D_BUILTIN(F_DrawFlush) {
    GR_Batch_Flush();
    Result_SetReal(result, 0);
}
D3D_BUILTIN(F_DrawTextureFlush) {
    // The batch goes out before the textures are flushed, so that draws already queued do not meet
    // textures that are gone.
    GR_Batch_Flush();
    GR_D3D_FlushAllTextures();
    Result_SetReal(result, 0);
}

// ---- the world transform ----
D3D_BUILTIN(F_TransformSetIdentity) { GR_Transform_SetIdentity(); }
D3D_BUILTIN(F_TransformSetTranslation) { GR_Transform_SetTranslation(a.F(0), a.F(1), a.F(2)); }
D3D_BUILTIN(F_TransformSetScaling) { GR_Transform_SetScaling(a.F(0), a.F(1), a.F(2)); }
D3D_BUILTIN(F_TransformSetRotationX) { GR_Transform_SetRotationX(a.F(0)); }
D3D_BUILTIN(F_TransformSetRotationY) { GR_Transform_SetRotationY(a.F(0)); }
D3D_BUILTIN(F_TransformSetRotationZ) { GR_Transform_SetRotationZ(a.F(0)); }
D3D_BUILTIN(F_TransformSetRotationAxis) { GR_Transform_SetRotationAxis(a.F(0), a.F(1), a.F(2), a.F(3)); }
D3D_BUILTIN(F_TransformAddTranslation) { GR_Transform_AddTranslation(a.F(0), a.F(1), a.F(2)); }
D3D_BUILTIN(F_TransformAddScaling) { GR_Transform_AddScaling(a.F(0), a.F(1), a.F(2)); }
D3D_BUILTIN(F_TransformAddRotationX) { GR_Transform_AddRotationX(a.F(0)); }
D3D_BUILTIN(F_TransformAddRotationY) { GR_Transform_AddRotationY(a.F(0)); }
D3D_BUILTIN(F_TransformAddRotationZ) { GR_Transform_AddRotationZ(a.F(0)); }
D3D_BUILTIN(F_TransformAddRotationAxis) { GR_Transform_AddRotationAxis(a.F(0), a.F(1), a.F(2), a.F(3)); }
D3D_BUILTIN(F_TransformStackClear) { GR_Transform_StackClear(); }
// The stack calls from here to the discard, unlike the transform calls above, answer the script
// with the flag the transform code returns, so a script can see whether a push or pop worked.
D3D_BUILTIN(F_TransformStackEmpty) { Result_SetBool(result, GR_Transform_StackEmpty()); }
D3D_BUILTIN(F_TransformStackPush) { Result_SetBool(result, GR_Transform_StackPush()); }
D3D_BUILTIN(F_TransformStackPop) { Result_SetBool(result, GR_Transform_StackPop()); }
D3D_BUILTIN(F_TransformStackTop) { Result_SetBool(result, GR_Transform_StackTop()); }
D3D_BUILTIN(F_TransformStackDiscard) { Result_SetBool(result, GR_Transform_StackDiscard()); }
D3D_BUILTIN(F_TransformVertex) {
    float x = a.F(0), y = a.F(1), z = a.F(2);
    // Changes the three floats in place, so x, y and z hold the transformed point afterwards. They
    // are widened to doubles because the script receives them as a row of three reals.
    GR_Transform_Vertex(x, y, z);
    const double out[3] = {x, y, z};
    Result_SetRealRow(result, out, 3);
}

// ---- immediate primitives and shapes ----
D3D_BUILTIN(F_PrimitiveBegin) { GR_3D_PrimitiveBegin(a.I(0), -1); }
D3D_BUILTIN(F_PrimitiveBeginTexture) { GR_3D_PrimitiveBegin(a.I(0), a.P(1)); }
D3D_BUILTIN(F_PrimitiveEnd) { GR_3D_PrimitiveEnd(); }
D3D_BUILTIN(F_Vertex) { GR_3D_Vertex(a.F(0), a.F(1), a.F(2)); }
D3D_BUILTIN(F_VertexColour) { GR_3D_VertexColour(a.F(0), a.F(1), a.F(2), a.I(3), a.F(4)); }
D3D_BUILTIN(F_VertexTexture) { GR_3D_VertexTexture(a.F(0), a.F(1), a.F(2), a.F(3), a.F(4)); }
// The vertex calls keep one order: position, normal, texture coordinates, colour, alpha, with the
// absent parts left out. The colour is read as an integer and the rest as floats.
D3D_BUILTIN(F_VertexTextureColour) {
    GR_3D_VertexTextureColour(a.F(0), a.F(1), a.F(2), a.F(3), a.F(4), a.I(5), a.F(6));
}
D3D_BUILTIN(F_VertexNormal) { GR_3D_VertexNormal(a.F(0), a.F(1), a.F(2), a.F(3), a.F(4), a.F(5)); }
D3D_BUILTIN(F_VertexNormalColour) {
    GR_3D_VertexNormalColour(a.F(0), a.F(1), a.F(2), a.F(3), a.F(4), a.F(5), a.I(6), a.F(7));
}
D3D_BUILTIN(F_VertexNormalTexture) {
    GR_3D_VertexNormalTexture(a.F(0), a.F(1), a.F(2), a.F(3), a.F(4), a.F(5), a.F(6), a.F(7));
}
// The longest form shows the full order: position at 0 to 2, normal at 3 to 5, texture coordinates
// at 6 and 7, colour at 8 and alpha at 9.
D3D_BUILTIN(F_VertexNormalTextureColour) {
    GR_3D_VertexNormalTextureColour(a.F(0), a.F(1), a.F(2), a.F(3), a.F(4), a.F(5), a.F(6), a.F(7), a.I(8),
                                    a.F(9));
}
// The shapes share a layout: box at 0 to 5, texture at 6 and two floats at 7 and 8. Those that
// need more add it after position 8.
D3D_BUILTIN(F_DrawBlock) { GR_3D_DrawBlock(BoxArg(a, 0), a.P(6), a.F(7), a.F(8)); }
D3D_BUILTIN(F_DrawCylinder) { GR_3D_DrawCylinder(BoxArg(a, 0), a.P(6), a.F(7), a.F(8), a.B(9), a.I(10)); }
D3D_BUILTIN(F_DrawCone) { GR_3D_DrawCone(BoxArg(a, 0), a.P(6), a.F(7), a.F(8), a.B(9), a.I(10)); }
// There is no flag as there is for the cylinder and cone, so the integer that they read at
// position 10 is at 9 here.
D3D_BUILTIN(F_DrawEllipsoid) { GR_3D_DrawEllipsoid(BoxArg(a, 0), a.P(6), a.F(7), a.F(8), a.I(9)); }
D3D_BUILTIN(F_DrawWall) { GR_3D_DrawWall(BoxArg(a, 0), a.P(6), a.F(7), a.F(8)); }
D3D_BUILTIN(F_DrawFloor) { GR_3D_DrawFloor(BoxArg(a, 0), a.P(6), a.F(7), a.F(8)); }

// ---- models ----
D3D_BUILTIN(F_ModelCreate) { Result_SetReal(result, Model3D_Create()); }
D3D_BUILTIN(F_ModelDestroy) { Model3D_Destroy(a.I(0)); }
D3D_BUILTIN(F_ModelClear) { Model3D_Clear(a.I(0)); }
// The file layer maps the name into the save area and makes its folders; a name that would leave
// the save area is refused there.
D3D_BUILTIN(F_ModelSave) {
    // Without a name nothing is saved, and the script is not told.
    if (const char* name = a.S(1)) Model3D_Save(a.I(0), name);
}
D3D_BUILTIN(F_ModelLoad) {
    const char* name = a.S(1);
    // The save area is asked first, then the bundle. The null test must come first, since both
    // lookups use the name.
    const bool found = name && (LoadSave_SaveFileExists(name) || LoadSave_BundleFileExists(name));
    if (found)
        Model3D_Load(a.I(0), name);
    else
        dbg_printf("d3d_model_load - unable to find file %s\n", name ? name : "");
    // Answers whether the file was found, not whether its contents made a usable model; the
    // outcome of Model3D_Load is not looked at.
    Result_SetBool(result, found);
}
D3D_BUILTIN(F_ModelDraw) { Model3D_Draw(a.I(0), a.F(1), a.F(2), a.F(3), a.P(4)); }

// Appends a command of `kind` from the arguments after the model index.
void AddModelCommand(const DrawArgs& a, int32_t kind) {
    // Starts at zero, so arguments the script leaves out become 0 in the command.
    double values[MODEL_SLOTS] = {};
    // Argument 0 is the model index, so slot i comes from argument i + 1. For d3d_model_vertex
    // with 4 arguments, slots 0 to 2 take arguments 1 to 3 and the rest stay 0. The MODEL_SLOTS
    // bound keeps extra arguments from running past the array.
    for (int32_t i = 0; i < MODEL_SLOTS && a.Has(i + 1); ++i) values[i] = a.R(i + 1);
    Model3D_AddCommand(a.I(0), Model3D_MakeCommand(kind, values));
}

// The command kind is a template argument, so each kind becomes a plain function whose address
// fits the table. A new model command then needs a table row and a kind, not another body.
template <int32_t kind>
void F_ModelCommand(ScriptValue&, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    AddModelCommand(DrawArgs{args, argc}, kind);
}

// The first number is the argument count. Model vertex calls list one more than their immediate
// twins, for the model index: 3 for d3d_vertex, 4 for d3d_model_vertex. Model shapes list the same
// count as the drawn ones, 9 for both blocks, although they too begin with the index; for models
// the texture is an argument of d3d_model_draw.
const BuiltinRegistration kOlderBuiltins[] = {
    {"d3d_start", F_D3DStart, 0, 1},
    {"d3d_end", F_D3DEnd, 0, 1},
    {"d3d_set_perspective", F_D3DSetPerspective, 1, 1},
    {"d3d_set_hidden", F_D3DSetHidden, 1, 1},
    {"d3d_set_depth", F_D3DSetDepth, 1, 1},
    {"d3d_set_shading", F_D3DSetShading, 1, 1},
    {"d3d_set_fog", F_D3DSetFog, 4, 1},
    {"d3d_set_culling", F_D3DSetCulling, 1, 1},
    {"d3d_set_zwriteenable", F_D3DSetZWriteEnable, 1, 1},
    {"d3d_primitive_begin", F_PrimitiveBegin, 1, 1},
    {"d3d_primitive_begin_texture", F_PrimitiveBeginTexture, 2, 1},
    {"d3d_primitive_end", F_PrimitiveEnd, 0, 1},
    {"d3d_vertex", F_Vertex, 3, 1},
    {"d3d_vertex_colour", F_VertexColour, 5, 1},
    {"d3d_vertex_color", F_VertexColour, 5, 1},
    {"d3d_vertex_texture", F_VertexTexture, 5, 1},
    {"d3d_vertex_texture_colour", F_VertexTextureColour, 7, 1},
    {"d3d_vertex_texture_color", F_VertexTextureColour, 7, 1},
    {"d3d_vertex_normal", F_VertexNormal, 6, 1},
    {"d3d_vertex_normal_colour", F_VertexNormalColour, 8, 1},
    {"d3d_vertex_normal_color", F_VertexNormalColour, 8, 1},
    {"d3d_vertex_normal_texture", F_VertexNormalTexture, 8, 1},
    {"d3d_vertex_normal_texture_colour", F_VertexNormalTextureColour, 10, 1},
    {"d3d_vertex_normal_texture_color", F_VertexNormalTextureColour, 10, 1},
    {"d3d_draw_block", F_DrawBlock, 9, 1},
    {"d3d_draw_cylinder", F_DrawCylinder, 11, 1},
    {"d3d_draw_cone", F_DrawCone, 11, 1},
    {"d3d_draw_ellipsoid", F_DrawEllipsoid, 10, 1},
    {"d3d_draw_wall", F_DrawWall, 9, 1},
    {"d3d_draw_floor", F_DrawFloor, 9, 1},
    {"d3d_set_projection", F_D3DSetProjection, 9, 1},
    {"d3d_set_projection_ext", F_D3DSetProjectionExt, 13, 1},
    {"d3d_set_projection_ortho", F_D3DSetProjectionOrtho, 5, 1},
    {"d3d_set_projection_perspective", F_D3DSetProjectionPerspective, 5, 1},
    {"d3d_transform_set_identity", F_TransformSetIdentity, 0, 1},
    {"d3d_transform_set_translation", F_TransformSetTranslation, 3, 1},
    {"d3d_transform_set_scaling", F_TransformSetScaling, 3, 1},
    {"d3d_transform_set_rotation_x", F_TransformSetRotationX, 1, 1},
    {"d3d_transform_set_rotation_y", F_TransformSetRotationY, 1, 1},
    {"d3d_transform_set_rotation_z", F_TransformSetRotationZ, 1, 1},
    {"d3d_transform_set_rotation_axis", F_TransformSetRotationAxis, 4, 1},
    {"d3d_transform_add_translation", F_TransformAddTranslation, 3, 1},
    {"d3d_transform_add_scaling", F_TransformAddScaling, 3, 1},
    {"d3d_transform_add_rotation_x", F_TransformAddRotationX, 1, 1},
    {"d3d_transform_add_rotation_y", F_TransformAddRotationY, 1, 1},
    {"d3d_transform_add_rotation_z", F_TransformAddRotationZ, 1, 1},
    {"d3d_transform_add_rotation_axis", F_TransformAddRotationAxis, 4, 1},
    {"d3d_transform_stack_clear", F_TransformStackClear, 0, 1},
    {"d3d_transform_stack_empty", F_TransformStackEmpty, 0, 1},
    {"d3d_transform_stack_push", F_TransformStackPush, 0, 1},
    {"d3d_transform_stack_pop", F_TransformStackPop, 0, 1},
    {"d3d_transform_stack_top", F_TransformStackTop, 0, 1},
    {"d3d_transform_stack_discard", F_TransformStackDiscard, 0, 1},
    {"d3d_transform_vertex", F_TransformVertex, 3, 1},
    {"d3d_model_create", F_ModelCreate, 0, 1},
    {"d3d_model_destroy", F_ModelDestroy, 1, 1},
    {"d3d_model_clear", F_ModelClear, 1, 1},
    {"d3d_model_save", F_ModelSave, 2, 1},
    {"d3d_model_load", F_ModelLoad, 2, 1},
    {"d3d_model_draw", F_ModelDraw, 5, 1},
    {"d3d_model_primitive_begin", F_ModelCommand<MODEL_BEGIN>, 2, 1},
    {"d3d_model_primitive_end", F_ModelCommand<MODEL_END>, 1, 1},
    {"d3d_model_vertex", F_ModelCommand<MODEL_VERTEX>, 4, 1},
    {"d3d_model_vertex_colour", F_ModelCommand<MODEL_VERTEX_COLOUR>, 6, 1},
    {"d3d_model_vertex_color", F_ModelCommand<MODEL_VERTEX_COLOUR>, 6, 1},
    {"d3d_model_vertex_texture", F_ModelCommand<MODEL_VERTEX_TEXTURE>, 6, 1},
    {"d3d_model_vertex_texture_colour", F_ModelCommand<MODEL_VERTEX_TEXTURE_COLOUR>, 8, 1},
    {"d3d_model_vertex_texture_color", F_ModelCommand<MODEL_VERTEX_TEXTURE_COLOUR>, 8, 1},
    {"d3d_model_vertex_normal", F_ModelCommand<MODEL_VERTEX_NORMAL>, 7, 1},
    {"d3d_model_vertex_normal_colour", F_ModelCommand<MODEL_VERTEX_NORMAL_COLOUR>, 9, 1},
    {"d3d_model_vertex_normal_color", F_ModelCommand<MODEL_VERTEX_NORMAL_COLOUR>, 9, 1},
    {"d3d_model_vertex_normal_texture", F_ModelCommand<MODEL_VERTEX_NORMAL_TEXTURE>, 9, 1},
    {"d3d_model_vertex_normal_texture_colour", F_ModelCommand<MODEL_VERTEX_NORMAL_TEXTURE_COLOUR>, 11, 1},
    {"d3d_model_vertex_normal_texture_color", F_ModelCommand<MODEL_VERTEX_NORMAL_TEXTURE_COLOUR>, 11, 1},
    {"d3d_model_block", F_ModelCommand<MODEL_BLOCK>, 9, 1},
    {"d3d_model_cylinder", F_ModelCommand<MODEL_CYLINDER>, 11, 1},
    {"d3d_model_cone", F_ModelCommand<MODEL_CONE>, 11, 1},
    {"d3d_model_ellipsoid", F_ModelCommand<MODEL_ELLIPSOID>, 10, 1},
    {"d3d_model_wall", F_ModelCommand<MODEL_WALL>, 9, 1},
    {"d3d_model_floor", F_ModelCommand<MODEL_FLOOR>, 9, 1},
};

// After the light names and d3d_set_lighting.
const BuiltinRegistration kOlderAlphaBlend[] = {
    {"Tarrow_EnableAlphaBlend", F_DrawEnableAlphaBlend, 1, 0},
    {"draw_enable_alphablend", F_DrawEnableAlphaBlend, 1, 0},
};

// Kept apart from the larger table because these two names are registered whether or not layers
// are in use.
const BuiltinRegistration kFlushes[] = {
    {"draw_texture_flush", F_DrawTextureFlush, 0, 0},
    {"draw_flush", F_DrawFlush, 0, 0},
};

}  // namespace

void D3D_RegisterBuiltins() {
    // Layers_InUse must have its final value before this runs, since it decides which names exist.
    // The matrix names and flushes between the two tests are added in both cases, which is why the
    // flag is tested twice: the tables keep their order in either case.
    if (!Layers_InUse) {
        Code_Function_AddAll(kOlderBuiltins);
        Code_Function_AddAll(Light_OlderBuiltins());
        Code_Function_AddAll(kOlderAlphaBlend);
    }
    Code_Function_AddAll(Matrix_Builtins());
    Code_Function_AddAll(kFlushes);
    if (Layers_InUse) {
        Code_Function_AddAll(MatrixStack_Builtins());
        Code_Function_AddAll(Gpu_Builtins());
        Code_Function_AddAll(Light_Builtins());
    }
    // Clears the matrix stack on both paths, so scripts start with it cleared even when its
    // builtins were not registered.
    MatrixStack_Clear();
}

// Touches stored state and leaves the registered names alone, so builtins need not be added again
// after a restart.
void D3D_ResetState() {
    MatrixStack_Clear();
    Light_ResetState();
    Model3D_ResetState();
}
