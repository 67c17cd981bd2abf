/*
 * Turns script calls into work on the shader, uniform and texture modules. A call arrives as an
 * argument count and an array of script values; small helpers turn these into a shader, an array
 * row or a texture slot, and report an error where a shader or array cannot be used. Templates
 * carry the uniform setters and the texel-size queries, so each of those builtins only picks a
 * function and its limits. The uniform setters read their values first, then call Shader_Prepare,
 * then hand the values on.
 */
#include "render/Function_Shader.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "core/Code_Args.h"
#include "core/Code_Builtins.h"
#include "core/Error_Runtime.h"
#include "render/GR_Batch.h"
#include "render/GR_Display.h"
#include "render/GR_Shader.h"
#include "render/GR_TPage.h"
#include "render/GR_Texture.h"
#include "render/GR_View.h"

namespace {

#define SHADER_BUILTIN(name) \
    void name(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args)

// A missing argument reads as 0, so a builtin called without its handle goes on with handle 0.
int32_t IntArg(int32_t argc, ScriptValue* args, int32_t i) { return i < argc ? Arg_GetInt32(args, i) : 0; }

// The shader argument 0 names; null after reporting "Illegal shader handle".
Shader* ShaderArg(int32_t argc, ScriptValue* args) {
    Shader* shader = Shader_Get(IntArg(argc, args, 0));
    if (!shader) Error_ReportRuntime("Illegal shader handle", false);
    return shader;
}

// The first row of the array in argument 1; null after reporting why there is none to use.
const ScriptArrayRow* ArrayArg(int32_t argc, ScriptValue* args, int32_t atLeast) {
    // The kind is tested before `arr` is read, and a null array counts as a wrong type.
    if (argc < 2 || args[1].Kind() != VALUE_ARRAY || !args[1].arr) {
        Error_ReportRuntime("Illegal argument type", false);
        return nullptr;
    }
    const ScriptArray* array = args[1].arr;
    // Only the first row is looked at, further rows are ignored. The row still belongs to the
    // script array; the caller gets a pointer into it.
    if (array->rowCount < 1 || array->rows[0].length < atLeast || array->rows[0].length < 1) {
        Error_ReportRuntime("Illegal array count", false);
        return nullptr;
    }
    return &array->rows[0];
}

// The slot a texture handle stands for: the slot itself, or a page entry's page; -1 for neither,
// and `pageEntry` tells which it was.
int32_t TextureSlot(int64_t handle, bool& pageEntry) {
    // The page-entry lookup comes first, because a handle may be a pointer. Only what is left is
    // taken as a slot number, and its range is checked before the cast: 4294967296 would otherwise
    // narrow to slot 0.
    const TexturePageEntry* entry = GR_TPE_Get(handle);
    pageEntry = entry != nullptr;
    if (entry) return GR_TPE_PageSlot(*entry);
    return handle >= 0 && handle <= INT32_MAX && GR_Texture_Exists(int32_t(handle)) ? int32_t(handle) : -1;
}

SHADER_BUILTIN(F_ShaderSet) {
    Result_SetReal(result, 0);
    const int32_t index = IntArg(argc, args, 0);
    // -1 is the one index let through without having to exist.
    if (index != -1 && !Shader_Exists(index)) {
        Error_ReportRuntime("Illegal shader handle", false);
        return;
    }
    Shader_SetPending(Shader_Get(index));
    if (Shader_Dirty()) Shader_Apply();
}

SHADER_BUILTIN(F_ShaderReset) {
    Result_SetReal(result, 0);
    if (argc != 0) {
        Error_ReportRuntime("shader_set: Illegal argument count", false);
        return;
    }
    // The flush comes before the change of shader, so that the geometry already batched is not
    // left to be drawn after it.
    GR_Batch_Flush();
    Shader_SetPending(nullptr);
    if (Shader_Dirty()) Shader_Apply();
}

SHADER_BUILTIN(F_ShaderGetUniform) {
    // -1 stays the result when the handle names no shader.
    Result_SetReal(result, -1);
    if (const Shader* shader = ShaderArg(argc, args))
        Result_SetReal(result, GR_Shader_GetUniform(*shader, argc > 1 ? Arg_GetString(args, 1) : nullptr));
}

SHADER_BUILTIN(F_ShaderGetSamplerIndex) {
    Result_SetReal(result, -1);
    if (const Shader* shader = ShaderArg(argc, args))
        Result_SetReal(result, GR_Shader_GetSampler(*shader, argc > 1 ? Arg_GetString(args, 1) : nullptr));
}

// The single-value setters: the handle and up to four values.
template <bool (*Set)(int32_t, int32_t, const double[4])>
void SetSingle(ScriptValue& result, int32_t argc, ScriptValue* args) {
    Result_SetReal(result, 0);
    double values[4];
    // The handle is not counted, and values past the fourth are dropped: with argc 3 the count is
    // 2 and the values are {a, b, 0, 0}; with argc 0 the clamp turns -1 into 0.
    const int32_t count = std::clamp(argc - 1, 0, 4);
    for (int32_t i = 0; i < 4; ++i) values[i] = i < count ? Arg_GetReal(args, i + 1) : 0.0;
    Shader_Prepare();
    Set(IntArg(argc, args, 0), count, values);
}

template <class T, T (*Read)(const ScriptValue*, int32_t)>
std::vector<T> RowValues(const ScriptArrayRow& row) {
    // The length must not be negative, as the cast would make it huge; ArrayArg has already
    // refused rows shorter than 1.
    std::vector<T> values(size_t(row.length));
    for (int32_t i = 0; i < row.length; ++i) values[size_t(i)] = Read(row.items, i);
    return values;
}

// The array setters: the handle and an array whose first row holds at least `atLeast` values,
// handed on as `unit`-value groups.
template <class T, T (*Read)(const ScriptValue*, int32_t), bool (*Set)(int32_t, int32_t, const T*),
          int32_t atLeast = 1, int32_t unit = 1>
void SetArray(ScriptValue& result, int32_t argc, ScriptValue* args) {
    Result_SetReal(result, 0);
    const ScriptArrayRow* row = ArrayArg(argc, args, atLeast);
    if (!row) return;
    const std::vector<T> values = RowValues<T, Read>(*row);
    Shader_Prepare();
    // The division drops an incomplete last group: 40 values in units of 16 are handed on as 2
    // matrices, and the last 8 are not counted.
    Set(IntArg(argc, args, 0), row->length / unit, values.data());
}

// Serves as both the least length and the group size, so a matrix array always holds at least one
// whole matrix.
constexpr int32_t kMatrixValues = 16;

SHADER_BUILTIN(F_ShaderSetUniformI) { SetSingle<GR_Shader_SetUniformI>(result, argc, args); }
SHADER_BUILTIN(F_ShaderSetUniformF) { SetSingle<GR_Shader_SetUniformF>(result, argc, args); }
SHADER_BUILTIN(F_ShaderSetUniformIArray) {
    SetArray<int32_t, Arg_GetInt32, GR_Shader_SetUniformIArray>(result, argc, args);
}
SHADER_BUILTIN(F_ShaderSetUniformFArray) {
    SetArray<float, Arg_GetFloat, GR_Shader_SetUniformFArray>(result, argc, args);
}
SHADER_BUILTIN(F_ShaderSetUniformMatrixArray) {
    SetArray<float, Arg_GetFloat, GR_Shader_SetUniformMatrices, kMatrixValues, kMatrixValues>(result, argc, args);
}

// The handle is the only argument: the matrix sent is the current world matrix, not one from the
// script.
SHADER_BUILTIN(F_ShaderSetUniformMatrix) {
    Result_SetReal(result, 0);
    GR_Matrix world;
    GR_D3D_GetMatrix(GR_MATRIX_WORLD, world);
    Shader_Prepare();
    GR_Shader_SetUniformMatrices(IntArg(argc, args, 0), 1, world.m);
}

SHADER_BUILTIN(F_ShaderIsCompiled) {
    const Shader* shader = ShaderArg(argc, args);
    // An illegal handle gives false, after ShaderArg has reported it.
    Result_SetBool(result, shader && !shader->failed);
}

SHADER_BUILTIN(F_ShadersAreSupported) { Result_SetBool(result, (GR_Display_ShaderSupport() & 1) != 0); }

SHADER_BUILTIN(F_TextureSetStage) {
    Result_SetReal(result, 0);
    const int32_t stage = IntArg(argc, args, 0);
    bool pageEntry = false;
    const int32_t slot = argc > 1 ? TextureSlot(Arg_GetIntOrPointer(args, 1), pageEntry) : -1;
    // A page entry whose page does not exist leaves the stage as it was, whereas a handle that
    // stands for nothing goes on with slot -1 and clears the stage.
    if (pageEntry && !GR_Texture_Exists(slot)) return;
    // Batched geometry goes out before the texture changes under it.
    GR_Batch_Flush();
    GR_D3D_SetTexture(stage, slot < 0 ? nullptr : GR_Texture_GetDevice(slot));
}

// 1 / the size of the device texture a handle stands for; 1 when it stands for none.
template <int32_t (DeviceTexture::*Size)() const>
void TexelSize(ScriptValue& result, int32_t argc, ScriptValue* args) {
    bool pageEntry = false;
    const int32_t slot = argc > 0 ? TextureSlot(Arg_GetIntOrPointer(args, 0), pageEntry) : -1;
    const DeviceTexture* texture = slot < 0 ? nullptr : GR_Texture_GetDevice(slot);
    // For a page entry this is the size of the whole page, not of the entry's part of it: a page
    // 1024 wide gives 1 / 1024 = 0.0009765625.
    Result_SetReal(result, texture ? 1.0 / double((texture->*Size)()) : 1.0);
}

SHADER_BUILTIN(F_TextureGetTexelWidth) { TexelSize<&DeviceTexture::Width>(result, argc, args); }
SHADER_BUILTIN(F_TextureGetTexelHeight) { TexelSize<&DeviceTexture::Height>(result, argc, args); }

// The last number is the argument count; -1 stands at the two setters that take a varying number
// of values and work from argc.
constexpr BuiltinRegistration kShaderBuiltins[] = {
    {"shader_set", F_ShaderSet, 1},
    {"shader_reset", F_ShaderReset, 0},
    {"shader_get_uniform", F_ShaderGetUniform, 2},
    {"shader_get_sampler_index", F_ShaderGetSamplerIndex, 2},
    {"shader_set_uniform_i", F_ShaderSetUniformI, -1},
    {"shader_set_uniform_i_array", F_ShaderSetUniformIArray, 2},
    {"shader_set_uniform_f", F_ShaderSetUniformF, -1},
    {"shader_set_uniform_f_array", F_ShaderSetUniformFArray, 2},
    {"shader_set_uniform_matrix", F_ShaderSetUniformMatrix, 1},
    {"shader_set_uniform_matrix_array", F_ShaderSetUniformMatrixArray, 2},
    {"shader_is_compiled", F_ShaderIsCompiled, 1},
    {"shaders_are_supported", F_ShadersAreSupported, 0},
    {"texture_set_stage", F_TextureSetStage, 2},
    {"texture_get_texel_width", F_TextureGetTexelWidth, 1},
    {"texture_get_texel_height", F_TextureGetTexelHeight, 1},
};

}  // namespace

// The builtins are local to this file, so the table passed on here is how scripts come to reach
// them.
void Shader_RegisterBuiltins() { Code_Function_AddAll(kShaderBuiltins); }
