// The shader table, compiling, lookups and the current shader.
#include "render/GR_Shader.h"

#include <cstring>

#include "core/Console.h"
#include "core/Error_Runtime.h"
#include "core/Event_Context.h"
#include "image/Image_Data.h"
#include "image/Image_Reader.h"
#include "render/GR_Batch.h"
#include "render/GR_Device.h"

namespace {

constexpr uint32_t kNewerLayout = 0x80000000u;
// The pairs this back end builds, in the order they are tried: entry words 4/5, 2/3, 8/9 (texts
// 2/3, 0/1, 6/7).
constexpr int32_t kPairs[][2] = {{2, 3}, {0, 1}, {6, 7}};

// The table owns the shaders; pending and active only point into it. Pending is what was asked
// for, active is what Shader_Apply last took over, and dirty says that the two differ. Holding the
// shaders by unique_ptr keeps those pointers valid while the table grows.
struct ShaderState {
    std::vector<std::unique_ptr<Shader>> table;
    Shader* pending = nullptr;
    Shader* active = nullptr;
    bool dirty = false;
    int32_t baseTextureStage = 0;
};
ShaderState g_shaders;

bool Empty(const char* text) { return !text || !*text; }

// Whether the text assigns gl_Position somewhere ("=" after it, "==" not counting).
bool AssignsPosition(const char* text) {
    static constexpr char kName[] = "gl_Position";
    for (const char* at = std::strstr(text, kName); at; at = std::strstr(at + 1, kName)) {
        // sizeof counts the terminating zero, hence the minus one to land just past the name.
        const char* after = at + sizeof kName - 1;
        while (*after == ' ' || *after == '\t' || *after == '\n' || *after == '\r') ++after;
        if (after[0] == '=' && after[1] != '=') return true;
    }
    return false;
}

void ReadEntry(const ImageReader& body, uint32_t offset, Shader& s) {
    // The view runs from the entry to the end of the chunk; an offset at or past the end gives a
    // view of size 0 rather than a wrapped difference.
    ImageReader entry = body.View(offset, body.End() > offset ? body.End() - offset : 0, "shader entry");
    s.name = entry.StringAt(entry.U32());
    const uint32_t typeWord = entry.U32();
    // The top bit marks the layout, not the type, so it is masked off here and tested again after
    // the attributes.
    s.type = int32_t(typeWord & ~kNewerLayout);
    for (const char*& text : s.texts) text = entry.StringAt(entry.U32());
    const uint32_t attributes = entry.U32();
    // Checked before the loop, so that a corrupt count cannot drive it past the data.
    if (!entry.Fits(attributes, 4, "shader attributes")) return;
    for (uint32_t i = 0; i < attributes; ++i) s.attributes.push_back(entry.StringAt(entry.U32()));
    if (!(typeWord & kNewerLayout)) return;
    const uint32_t version = entry.U32();
    // Versions add up: version 1 has four offset and size pairs, and version 2 has those followed
    // by two more offsets, each with a word after it that is skipped.
    if (version >= 1)
        for (int32_t b = 0; b < 4; ++b) {
            s.blockOffsets[b] = entry.U32();
            s.blockSizes[b] = entry.U32();
        }
    if (version >= 2) {
        s.extraOffsets[0] = entry.U32();
        entry.Skip(4);
        s.extraOffsets[1] = entry.U32();
        entry.Skip(4);
    }
}

// Done once per successful compile so that later uploads need no name search. A name the program
// lacks gives -1. The base texture is kept as a sampler register, the others as indices into the
// uniform list.
void LookUpBuiltins(Shader& s) {
    s.baseTexture = GR_Shader_GetSampler(s, "vn_BaseTexture");
    s.matrices = GR_Shader_GetUniform(s, "vn_Matrices");
    s.lightsDirection = GR_Shader_GetUniform(s, "vn_Lights_Direction");
    s.lightsColour = GR_Shader_GetUniform(s, "vn_Lights_Colour");
    s.lightsPosRange = GR_Shader_GetUniform(s, "vn_Lights_PosRange");
    s.ambientColour = GR_Shader_GetUniform(s, "vn_AmbientColour");
    s.lightingEnabled = GR_Shader_GetUniform(s, "vn_LightingEnabled");
}

void Fail(Shader& s, int32_t stage, const std::string& text) {
    s.failed = true;
    s.errorStage = stage;
    s.errorText = text;
}

// The fatal error of setting a shader that did not compile, located at the shader and stage.
void RaiseCompileError(const Shader& s) {
    // The error report reads its location from the global event context, so that is borrowed for
    // the call and put back afterwards.
    const EventContext saved = g_EventContext;
    g_EventContext.type = EVENT_TYPE_SHADER;
    g_EventContext.shaderName = s.name;
    g_EventContext.fragmentShader = s.errorStage == 1;
    Error_ReportRuntime(s.errorText.c_str(), true);
    g_EventContext = saved;
}

void ReadChunk(ImageReader& body) { Shader_LoadChunk(body); }

}  // namespace

ShaderObject::~ShaderObject() {
    if (program) program->Release();
}

// ---- the table ----

void Shader_LoadChunk(ImageReader& body) {
    Shader_FreeAll();
    const uint32_t count = body.U32();
    if (!body.Fits(count, 4, "shader offsets")) return;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = body.U32();
        // An empty slot takes no index: offsets 100, 0, 200 give shaders 0 and 1.
        if (offset == 0) continue;
        auto shader = std::make_unique<Shader>();
        ReadEntry(body, offset, *shader);
        // A broken entry ends the load; the shaders read before it stay in the table.
        if (!body.Ok()) return;
        shader->index = int32_t(g_shaders.table.size());
        Shader& s = *shader;
        g_shaders.table.push_back(std::move(shader));
        // GR_Shader_Compile also returns false without marking a failure, when no text pair fits
        // or there is no device. Only that case gets the general message; a compiler error keeps
        // its own text. Either way the shader stays in the table, so the indices after it do not
        // shift.
        if (GR_Shader_Compile(s) || s.failed) continue;
        dbg_printf("Invalid shader (is it marked as incompatible type for this target?) \"%s\":\n",
                   s.name ? s.name : "");
        Fail(s, 0, "Invalid shader");
    }
}

void Shader_FreeAll() {
    Shader_SetPending(nullptr);
    g_shaders.dirty = false;
    g_shaders.baseTextureStage = 0;
    IGfxDevice* device = GR_Device();
    // The program is taken off the device before the table is cleared, since clearing destroys the
    // shader objects and releases their programs.
    if (device && g_shaders.active) device->SetProgram(nullptr);
    g_shaders.active = nullptr;
    g_shaders.table.clear();
}

int32_t Shader_Count() { return int32_t(g_shaders.table.size()); }

Shader* Shader_Get(int32_t index) {
    return index >= 0 && index < Shader_Count() ? g_shaders.table[size_t(index)].get() : nullptr;
}

bool Shader_Exists(int32_t index) { return Shader_Get(index) != nullptr; }

int32_t Shader_FindByName(const char* name) {
    if (!name) return -1;
    for (const auto& shader : g_shaders.table)
        if (shader->name && std::strcmp(shader->name, name) == 0) return shader->index;
    return -1;
}

void Shader_RegisterChunkReader() { Runner_SetChunkHandler("SHDR", {ReadChunk, Shader_FreeAll}); }

// ---- compiling and lookups ----

bool GR_Shader_Compile(Shader& s) {
    // The first pair with both texts present and a vertex text that assigns gl_Position wins, so a
    // later pair is not tried even if this one then fails to compile.
    const int32_t* pair = nullptr;
    for (const auto& candidate : kPairs)
        if (!Empty(s.texts[candidate[0]]) && !Empty(s.texts[candidate[1]]) && AssignsPosition(s.texts[candidate[0]])) {
            pair = candidate;
            break;
        }
    IGfxDevice* device = GR_Device();
    if (!pair || !device) return false;
    GfxProgramSource source;
    source.vertex = s.texts[pair[0]];
    source.pixel = s.texts[pair[1]];
    source.attributes = s.attributes.data();
    source.attributeCount = int32_t(s.attributes.size());
    GfxProgram* program = nullptr;
    GfxProgramLog log;
    if (device->CreateProgram(source, &program, log) < 0) {
        Fail(s, log.stage, log.text.empty() ? "D3DXCompile failed - result\n" : log.text);
        if (!log.text.empty())
            dbg_printf(log.stage == 0 ? "Error in vertex shader \"%s\":\n\n %s\n" : "Error in fragment shader \"%s\"\n\n %s\n",
                       s.name ? s.name : "", log.text.c_str());
        return false;
    }
    s.object = std::make_unique<ShaderObject>();
    s.object->program = program;
    for (int32_t i = 0; i < program->GetUniformCount(); ++i) {
        const GfxUniformDesc* desc = program->GetUniform(i);
        ShaderUniform uniform{desc->name ? desc->name : "", *desc};
        // The name now lives in the uniform's own string; clearing the pointer keeps the copied
        // description from referring to the program's text.
        uniform.desc.name = nullptr;
        s.object->uniforms.push_back(std::move(uniform));
    }
    LookUpBuiltins(s);
    return true;
}

int32_t GR_Shader_FindUniform(const std::vector<ShaderUniform>& uniforms, const char* name) {
    if (!name) return -1;
    // The whole list is searched for the underscored name before the plain one, so with both "u"
    // and "_u" present, asking for "u" finds "_u".
    for (const std::string& wanted : {std::string("_") + name, std::string(name)})
        for (size_t i = 0; i < uniforms.size(); ++i)
            if (uniforms[i].name == wanted) return int32_t(i);
    return -1;
}

int32_t GR_Shader_GetUniform(const Shader& s, const char* name) {
    return s.object ? GR_Shader_FindUniform(s.object->uniforms, name) : -1;
}

int32_t GR_Shader_GetSampler(const Shader& s, const char* name) {
    const int32_t index = GR_Shader_GetUniform(s, name);
    return index < 0 ? -1 : s.object->uniforms[size_t(index)].desc.registerIndex;
}

// ---- the current shader ----

void Shader_SetPending(Shader* shader) {
    g_shaders.pending = shader;
    // Only the record changes here; the device follows in Shader_Apply. Going back to the active
    // shader before then clears the flag, and no switch takes place.
    g_shaders.dirty = g_shaders.pending != g_shaders.active;
}

bool Shader_Dirty() { return g_shaders.dirty; }

Shader* Shader_Active() { return g_shaders.active; }

void Shader_Apply() {
    // Batched vertices were meant for the previous program, so they are drawn before it is
    // replaced.
    GR_Batch_Flush();
    ShaderState& g = g_shaders;
    g.dirty = false;
    // A failed shader becomes active too, so setting it again does not mark the state dirty and
    // its error is not raised again until another shader, or none, has been applied in between.
    g.active = g.pending;
    IGfxDevice* device = GR_Device();
    Shader* s = g.active;
    if (!s || s->failed) {
        if (device) device->SetProgram(nullptr);
        g.baseTextureStage = 0;
        // Raised last, when the device has no program set and the records already agree with that.
        if (s) RaiseCompileError(*s);
        return;
    }
    if (device && s->object) device->SetProgram(s->object->program);
    // This is -1 when the shader has no vn_BaseTexture sampler, unlike the 0 used when no shader
    // is set.
    g.baseTextureStage = s->baseTexture;
    // Needs the program set above, because the values are meant for the shader that has just
    // become active.
    GR_Shader_UploadBuiltins(*s);
}

void Shader_Prepare() {
    GR_Batch_Flush();
    if (g_shaders.dirty) Shader_Apply();
}

int32_t GR_Shader_BaseTextureStage() { return g_shaders.baseTextureStage; }

void GR_Shader_MatricesChanged() {
    if (g_shaders.active) GR_Shader_UploadMatrices(*g_shaders.active);
}

void GR_Shader_ResetState() {
    Shader_FreeAll();
    g_GRShaderLights = GR_ShaderLightSources{};
}
