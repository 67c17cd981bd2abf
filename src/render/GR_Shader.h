// Games' shaders: the records of the data image's "SHDR" chunk, their programs on the device,
// the current shader, the built-in uniforms and the script uniform setters.
//
// A record keeps every text of its entry; the device builds the first pair, in the order words
// 4/5, 2/3, 8/9, whose vertex text assigns gl_Position (the pair of words 6/7 is for a compiler
// this platform has not). A uniform handle is an index into the record's uniform table, a
// sampler index the sampler's texture stage. Values reach the device as an image of registers of
// four 32-bit values, packed as the uniform's shape asks. Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "os/OS_Gfx.h"

class ImageReader;

struct ShaderUniform {
    std::string name;
    GfxUniformDesc desc;  // desc.name is not kept: `name` is
};

// The program on the device and its uniform table, the vertex program's uniforms first.
struct ShaderObject {
    GfxProgram* program = nullptr;
    std::vector<ShaderUniform> uniforms;
    ~ShaderObject();
};

inline constexpr int32_t GR_SHADER_TEXTS = 8;

struct Shader {
    int32_t index = 0;
    const char* name = nullptr;  // in the data image
    int32_t type = 0;            // bit 31 cleared; type 1 transposes square matrices
    const char* texts[GR_SHADER_TEXTS] = {};  // entry words 2..9, null when absent
    uint32_t blockOffsets[4] = {}, blockSizes[4] = {};
    uint32_t extraOffsets[2] = {};
    std::vector<const char*> attributes;
    bool failed = false;  // the error text below holds why
    std::string errorText;
    int32_t errorStage = 0;  // 0 vertex, 1 fragment
    std::unique_ptr<ShaderObject> object;
    int32_t baseTexture = -1, matrices = -1, lightsDirection = -1, lightsColour = -1, lightsPosRange = -1,
            ambientColour = -1, lightingEnabled = -1;
};

// What the built-in light uniforms read; the light builtins keep it.
struct GR_ShaderLightSources {
    uint32_t ambient = 0xFFFFFFFFu;  // byte 0 red, 1 green, 2 blue, 3 alpha
    float direction[8][4] = {};
    float posRange[8][4] = {};
    float colour[8][4] = {};
    float enabled[8] = {};
};
extern GR_ShaderLightSources g_GRShaderLights;

// ---- the table ----
// Frees every record, then reads the chunk: a record per non-zero entry, each compiled. A record
// whose compile failed without words gets "Invalid shader".
void Shader_LoadChunk(ImageReader& body);
void Shader_FreeAll();
int32_t Shader_Count();
Shader* Shader_Get(int32_t index);
bool Shader_Exists(int32_t index);
// The first index whose name is exactly `name`, of any length; -1 when none.
int32_t Shader_FindByName(const char* name);
// Registers the chunk's reader with the image loader.
void Shader_RegisterChunkReader();

// ---- compiling and lookups ----
bool GR_Shader_Compile(Shader& shader);
// "_" followed by the name first, then the name; -1 when neither is there.
int32_t GR_Shader_GetUniform(const Shader& shader, const char* name);
int32_t GR_Shader_GetSampler(const Shader& shader, const char* name);
// The index of the first uniform named "_" + name, else of the first named `name`; -1.
int32_t GR_Shader_FindUniform(const std::vector<ShaderUniform>& uniforms, const char* name);

// ---- the current shader ----
// Makes `shader` pending (null: none) without applying it.
void Shader_SetPending(Shader* shader);
// True while the pending shader is not the active one.
bool Shader_Dirty();
Shader* Shader_Active();
// Flushes the batch and binds the pending shader: one that failed is a fatal runtime error
// naming it and its stage. Uploads the built-in uniforms.
void Shader_Apply();
// Applies a pending change after flushing the batch, as every uniform set does first.
void Shader_Prepare();
// The sampler stage the batch binds its texture to: 0 without a shader, else the shader's
// vn_BaseTexture stage (-1 when it has none).
int32_t GR_Shader_BaseTextureStage();
// The world, view or projection matrix changed: the active shader's vn_Matrices follow.
void GR_Shader_MatricesChanged();

// The built-in uniforms of a shader just bound, in their order; vn_Matrices alone.
void GR_Shader_UploadBuiltins(const Shader& shader);
void GR_Shader_UploadMatrices(const Shader& shader);

// ---- uniform setters on the active shader; false for a handle that names nothing ----
bool GR_Shader_SetUniformF(int32_t handle, int32_t count, const double values[4]);
bool GR_Shader_SetUniformI(int32_t handle, int32_t count, const double values[4]);
bool GR_Shader_SetUniformB(int32_t handle, int32_t count, const double values[4]);
bool GR_Shader_SetUniformFArray(int32_t handle, int32_t count, const float* values);
bool GR_Shader_SetUniformIArray(int32_t handle, int32_t count, const int32_t* values);
// 4 x 4 row-major float matrices.
bool GR_Shader_SetUniformMatrices(int32_t handle, int32_t count, const float* matrices);

// The registers an array of `count` 32-bit values fills in `uniform`: runs of `columns` values
// per register, the rest of each register 0, square matrices transposed when `transpose`; at
// most the uniform's register count. Answers the number of registers.
int32_t GR_Shader_PackArray(const GfxUniformDesc& uniform, bool transpose, const uint32_t* values, int32_t count,
                            std::vector<uint32_t>& registers);

// ---- fixed-function lights (index taken modulo 8) ----
void GR_Light_SetAmbient(uint32_t colour);
void GR_Light_DefineDirection(int32_t index, float x, float y, float z, uint32_t colour);
void GR_Light_DefinePoint(int32_t index, float x, float y, float z, float range, uint32_t colour);
void GR_Light_Enable(int32_t index, bool on);

// Every record freed, nothing pending or active, the light sources back to their start.
void GR_Shader_ResetState();
