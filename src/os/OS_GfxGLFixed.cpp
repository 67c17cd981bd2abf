// The fixed-function stages as one family of GLSL programs. A program is keyed by what changes
// its inputs or its work: which vertex parts are present, pre-transformed positions, lighting,
// fog, the alpha test, flat shading and the texture stage's operations (a software renderer runs
// every branch of a choice made by a uniform, so the stage is compiled in); everything else
// (matrices, lights, fog and alpha-test settings) is uniforms.
//
// Every program ends the vertex stage the same way: half a pixel right and down, so that pixel
// centres lie on whole window coordinates; depth from 0..1 to GL's -1..1; and y negated, so that
// row 0 of the target is the top of the picture.
#include <algorithm>
#include <cstdio>
#include <string>

#include "os/OS_GfxGL.h"

namespace gfxgl {

namespace {

// Builds, caches and feeds the GLSL programs that replace the fixed-function pipeline, and works
// out vertex layouts from format codes and declarations. A draw's layout and state are folded into
// a 32-bit key; the key becomes preprocessor defines, and these cut one pair of shader texts down
// to the variant needed. Finished programs stay in a map, and uniforms are sent again only when
// the state's serial differs from the one a program last received. Whoever changes the state must
// therefore raise the serial. These flags fill bits 0 to 7, and the texture stage's bits start at
// bit 8, so a further flag would need the stage shifts moved.
enum KeyBit : uint32_t {
    KEY_PRETRANSFORMED = 1,
    KEY_NORMAL = 2,
    KEY_COLOUR = 4,
    KEY_TEX = 8,
    KEY_LIGHTING = 16,
    KEY_FOG = 32,
    KEY_ALPHA_TEST = 64,
    KEY_FLAT = 128,
};

// One of the texture stage's operations in four bits: what it gives (0 the diffuse colour, 1 its
// first argument, 2 its second, 3 their product) and whether each argument is the texture.
uint32_t StageBits(const uint32_t op[3]) {
    // Operations other than these three give 0, the plain diffuse colour.
    const uint32_t gives = op[0] == GFX_TOP_SELECTARG1   ? 1
                           : op[0] == GFX_TOP_SELECTARG2 ? 2
                           : op[0] == GFX_TOP_MODULATE   ? 3
                                                         : 0;
    // Arguments other than the texture count as the diffuse colour. Modulate with the texture
    // first and the current colour second gives 3 + 4 = 7.
    return gives | (op[1] == GFX_TA_TEXTURE ? 4 : 0) | (op[2] == GFX_TA_TEXTURE ? 8 : 0);
}
constexpr int kColourStageShift = 8, kAlphaStageShift = 12;

uint32_t KeyOf(const VertexLayout& layout, const FixedState& state) {
    // With the starting state, an untransformed position and one texture coordinate, the colour
    // stage gives 0x700, the alpha stage 0x5000, coordinates 8 and lighting 16: key 0x5718.
    uint32_t key = StageBits(state.colourOp) << kColourStageShift | StageBits(state.alphaOp) << kAlphaStageShift;
    if (layout.pretransformed) key |= KEY_PRETRANSFORMED;
    if (layout.Has(kAttribNormal)) key |= KEY_NORMAL;
    if (layout.Has(kAttribColour)) key |= KEY_COLOUR;
    if (layout.Has(kAttribTexcoord)) key |= KEY_TEX;
    // Pre-transformed vertices must not get lighting: the shader computes the world position in
    // the other branch only, so the two defines together would not compile.
    if (state.lighting && !layout.pretransformed) key |= KEY_LIGHTING;
    if (state.fog) key |= KEY_FOG;
    if (state.alphaTest) key |= KEY_ALPHA_TEST;
    if (state.flat) key |= KEY_FLAT;
    return key;
}

// Goes in front of both stages, after the defines it tests. FogFactor is shared because vertex fog
// is worked out per vertex and table fog per pixel. Linear fog from 10 to 50 gives (50 - 20) / 40
// = 0.75 at depth 20; equal start and end become a hard step instead of a division by zero.
const char* const kCommon = R"(
// Smooth shading is left unqualified: Mesa's software renderer draws nothing on its fast
// rectangle path for an input qualified "smooth", the very same interpolation.
#ifdef FLAT
#define SHADE flat
#else
#define SHADE
#endif
#ifdef FOG
uniform vec4 u_fog;        // start, end, density, mode
uniform ivec3 u_fogFlags;  // table fog, range fog, depth from w
float FogFactor(float d) {
    int mode = int(u_fog.w);
    if (mode == 3) return u_fog.y != u_fog.x ? (u_fog.y - d) / (u_fog.y - u_fog.x) : (d < u_fog.x ? 1.0 : 0.0);
    if (mode == 1) return exp(-u_fog.z * d);
    if (mode == 2) return exp(-(u_fog.z * d) * (u_fog.z * d));
    return 1.0;
}
#endif
)";

// Pre-transformed positions are taken back from pixels to clip space and multiplied by w, so that
// GL's own division restores them and interpolation stays perspective-correct; a reciprocal w of 0
// counts as w = 1. In a 640 wide viewport x = 320 lands on 0, and the closing half pixel is 1/640
// because the whole width spans 2. Attribute locations must match the kAttrib constants. In
// lighting, types other than 3 are treated as positional, and a vertex without a normal gets no
// diffuse light.
const char* const kVertex = R"(
layout(location = 0) in vec4 a_position;
#ifdef HAS_NORMAL
layout(location = 1) in vec3 a_normal;
#endif
#ifdef HAS_COLOUR
layout(location = 2) in vec4 a_colour;
#endif
#ifdef HAS_TEX
layout(location = 3) in vec2 a_texcoord;
#endif
uniform mat4 u_world;
uniform mat4 u_view;
uniform mat4 u_projection;
uniform vec4 u_viewport;  // x, y, width, height
SHADE out vec4 v_colour;
out vec2 v_texcoord;
#ifdef FOG
out float v_fog;  // table fog: the depth; vertex fog: the factor
#endif
#ifdef LIGHTING
uniform mat3 u_normalMatrix;
uniform int u_normalize;
uniform vec4 u_ambient;
uniform vec4 u_materialDiffuse;
uniform vec4 u_materialAmbient;
uniform vec4 u_materialEmissive;
uniform int u_lightOn[8];
uniform int u_lightType[8];
uniform vec4 u_lightDiffuse[8];
uniform vec4 u_lightAmbient[8];
uniform vec3 u_lightPosition[8];
uniform vec3 u_lightDirection[8];
uniform vec4 u_lightAttenuation[8];  // constant, linear, quadratic, range

vec4 Light(vec3 position) {
    vec3 n = vec3(0.0);
#ifdef HAS_NORMAL
    n = u_normalMatrix * a_normal;
    if (u_normalize != 0 && dot(n, n) > 0.0) n = normalize(n);
#endif
#ifdef HAS_COLOUR
    vec4 diffuseSource = a_colour;
#else
    vec4 diffuseSource = u_materialDiffuse;
#endif
    vec3 diffuse = vec3(0.0);
    vec3 ambient = u_ambient.rgb;
    for (int i = 0; i < 8; ++i) {
        if (u_lightOn[i] == 0) continue;
        vec3 l = vec3(0.0);
        float attenuation = 1.0;
        if (u_lightType[i] == 3) {
            if (dot(u_lightDirection[i], u_lightDirection[i]) > 0.0) l = -normalize(u_lightDirection[i]);
        } else {
            vec3 toLight = u_lightPosition[i] - position;
            float distance = length(toLight);
            if (distance > u_lightAttenuation[i].w) continue;
            if (distance > 0.0) l = toLight / distance;
            vec3 a = u_lightAttenuation[i].xyz;
            float denominator = a.x + a.y * distance + a.z * distance * distance;
            if (denominator > 0.0) attenuation = 1.0 / denominator;
        }
        diffuse += u_lightDiffuse[i].rgb * max(dot(n, l), 0.0) * attenuation;
        ambient += u_lightAmbient[i].rgb * attenuation;
    }
    vec3 colour = diffuseSource.rgb * diffuse + u_materialAmbient.rgb * ambient + u_materialEmissive.rgb;
    return clamp(vec4(colour, diffuseSource.a), 0.0, 1.0);
}
#endif

void main() {
#ifdef PRETRANSFORMED
    float w = a_position.w != 0.0 ? 1.0 / a_position.w : 1.0;
    vec4 clip = vec4(((a_position.x - u_viewport.x) / u_viewport.z * 2.0 - 1.0) * w,
                     (1.0 - (a_position.y - u_viewport.y) / u_viewport.w * 2.0) * w, a_position.z * w, w);
#else
    vec4 world = u_world * vec4(a_position.xyz, 1.0);
    vec4 eye = u_view * world;
    vec4 clip = u_projection * eye;
#endif
#if defined(LIGHTING)
    v_colour = Light(world.xyz);
#elif defined(HAS_COLOUR)
    v_colour = a_colour;
#else
    v_colour = vec4(1.0);
#endif
#ifdef HAS_TEX
    v_texcoord = a_texcoord;
#else
    v_texcoord = vec2(0.0);
#endif
#ifdef FOG
#ifdef PRETRANSFORMED
    v_fog = u_fogFlags.x != 0 ? (u_fogFlags.z != 0 ? clip.w : a_position.z) : 1.0;
#else
    if (u_fogFlags.x != 0)
        v_fog = u_fogFlags.z != 0 ? clip.w : clip.z / clip.w;
    else
        v_fog = FogFactor(u_fogFlags.y != 0 ? length(eye.xyz) : eye.z);
#endif
#endif
    clip.x += clip.w / u_viewport.z;
    clip.y -= clip.w / u_viewport.w;
    clip.z = clip.z * 2.0 - clip.w;
    clip.y = -clip.y;
    gl_Position = clip;
}
)";

// The alpha test runs before fog, on alpha rounded to a whole number from 0 to 255, so that
// "equal" can match the integer reference exactly: 0.5 becomes 128. With table fog the
// interpolated value is a depth still to be turned into a factor; with vertex fog it already is
// the factor. Fog changes colour but leaves alpha alone.
const char* const kFragment = R"(
SHADE in vec4 v_colour;
in vec2 v_texcoord;
#ifdef FOG
in float v_fog;
uniform vec4 u_fogColour;
#endif
uniform sampler2D u_texture;
#ifdef ALPHA_TEST
uniform ivec2 u_alphaTest;  // comparison, reference 0..255
#endif
out vec4 o_colour;

// A stage's four key bits, constant in each program, so that only the chosen operation is left.
vec4 Combine(int stage, vec4 texel) {
    vec4 first = (stage & 4) != 0 ? texel : v_colour;
    vec4 second = (stage & 8) != 0 ? texel : v_colour;
    int gives = stage & 3;
    if (gives == 1) return first;
    if (gives == 2) return second;
    if (gives == 3) return first * second;
    return v_colour;
}

bool Passes(int comparison, float value, float reference) {
    if (comparison == 1) return false;
    if (comparison == 2) return value < reference;
    if (comparison == 3) return value == reference;
    if (comparison == 4) return value <= reference;
    if (comparison == 5) return value > reference;
    if (comparison == 6) return value != reference;
    if (comparison == 7) return value >= reference;
    return true;
}

void main() {
    vec4 texel = texture(u_texture, v_texcoord);
    vec4 colour = vec4(Combine(COLOUR_STAGE, texel).rgb, Combine(ALPHA_STAGE, texel).a);
#ifdef ALPHA_TEST
    if (!Passes(u_alphaTest.x, floor(colour.a * 255.0 + 0.5), float(u_alphaTest.y))) discard;
#endif
#ifdef FOG
    float f = u_fogFlags.x != 0 ? FogFactor(v_fog) : v_fog;
    colour.rgb = mix(u_fogColour.rgb, colour.rgb, clamp(f, 0.0, 1.0));
#endif
    o_colour = colour;
}
)";

std::string Defines(uint32_t key) {
    static const struct {
        uint32_t bit;
        const char* name;
    } kNames[] = {{KEY_PRETRANSFORMED, "PRETRANSFORMED"}, {KEY_NORMAL, "HAS_NORMAL"}, {KEY_COLOUR, "HAS_COLOUR"},
                  {KEY_TEX, "HAS_TEX"},       {KEY_LIGHTING, "LIGHTING"}, {KEY_FOG, "FOG"},
                  {KEY_ALPHA_TEST, "ALPHA_TEST"}, {KEY_FLAT, "FLAT"}};
    // GLSL wants the version directive ahead of everything else, so this text has to begin the
    // source.
    std::string text = "#version 330 core\n";
    for (const auto& entry : kNames)
        if (key & entry.bit) text += std::string("#define ") + entry.name + "\n";
    // The four stage bits become a literal number, which lets the compiler fold Combine down to
    // one operation. Key 0x5718 yields 7 here and 5 for alpha.
    text += "#define COLOUR_STAGE " + std::to_string(key >> kColourStageShift & 15) + "\n";
    text += "#define ALPHA_STAGE " + std::to_string(key >> kAlphaStageShift & 15) + "\n";
    return text;
}

// Returns a shader the caller must delete, or 0 after printing the compiler's log and deleting the
// failed one.
GLuint Compile(GLenum kind, const std::string& source) {
    const GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    std::fprintf(stderr, "gfx: fixed-function shader does not compile: %s\n", log);
    glDeleteShader(shader);
    return 0;
}

// Colours as float vectors: 0xAARRGGBB to (r, g, b, a).
void ColourToFloats(uint32_t colour, float out[4]) {
    // 0x80FF0000 becomes (1, 0, 0, 0.502). Alpha needs no mask, as the shift leaves just its eight
    // bits.
    out[0] = float((colour >> 16) & 0xFF) / 255.0f;
    out[1] = float((colour >> 8) & 0xFF) / 255.0f;
    out[2] = float(colour & 0xFF) / 255.0f;
    out[3] = float(colour >> 24) / 255.0f;
}

}  // namespace

// One compiled variant with its uniform locations. It has no destructor that frees the GL program:
// FixedPrograms::Clear does that, since only its caller knows whether the context still exists. A
// name of 0 marks a build that failed.
struct FixedPrograms::Program {
    GLuint name = 0;
    // All ones stands for "nothing sent yet", so the first Use uploads whatever the state's serial
    // is.
    uint64_t uploaded = ~0ull;
    // Locations are -1 for uniforms a variant does not have, and GL ignores writes to -1, so many
    // uploads need no check.
    GLint world, view, projection, viewport, texture, alphaTest;
    GLint fog, fogFlags, fogColour;
    GLint normalMatrix, normalize, ambient, materialDiffuse, materialAmbient, materialEmissive;
    GLint lightOn, lightType, lightDiffuse, lightAmbient, lightPosition, lightDirection, lightAttenuation;

    // Compiles both stages even if the first fails, so that both logs appear, then links. On
    // success the new program is left bound by Locate.
    bool Build(uint32_t key) {
        const std::string head = Defines(key) + kCommon;
        const GLuint vertex = Compile(GL_VERTEX_SHADER, head + kVertex);
        const GLuint fragment = Compile(GL_FRAGMENT_SHADER, head + kFragment);
        if (vertex && fragment) {
            name = glCreateProgram();
            glAttachShader(name, vertex);
            glAttachShader(name, fragment);
            glLinkProgram(name);
            GLint ok = GL_FALSE;
            glGetProgramiv(name, GL_LINK_STATUS, &ok);
            if (!ok) {
                glDeleteProgram(name);
                // Use recognises a failed link by this zero, so the deleted name must not remain.
                name = 0;
            }
        }
        // Shaders attached to a program are only marked for deletion and live as long as it does.
        // This also frees the one that compiled when its partner did not.
        if (vertex) glDeleteShader(vertex);
        if (fragment) glDeleteShader(fragment);
        if (!name) return false;
        Locate();
        return true;
    }

    void Locate() {
        auto at = [this](const char* uniform) { return glGetUniformLocation(name, uniform); };
        world = at("u_world");
        view = at("u_view");
        projection = at("u_projection");
        viewport = at("u_viewport");
        texture = at("u_texture");
        alphaTest = at("u_alphaTest");
        fog = at("u_fog");
        fogFlags = at("u_fogFlags");
        fogColour = at("u_fogColour");
        normalMatrix = at("u_normalMatrix");
        normalize = at("u_normalize");
        ambient = at("u_ambient");
        materialDiffuse = at("u_materialDiffuse");
        materialAmbient = at("u_materialAmbient");
        materialEmissive = at("u_materialEmissive");
        lightOn = at("u_lightOn");
        lightType = at("u_lightType");
        lightDiffuse = at("u_lightDiffuse");
        lightAmbient = at("u_lightAmbient");
        lightPosition = at("u_lightPosition");
        lightDirection = at("u_lightDirection");
        lightAttenuation = at("u_lightAttenuation");
        // glUniform calls act on the bound program, so it is bound before the sampler is pointed
        // at texture unit 0. That setting stays with the program and is never sent again.
        glUseProgram(name);
        glUniform1i(texture, 0);
    }

    // Expects this program to be bound already, which Use sees to.
    void Upload(const FixedState& s) {
        // The matrices are stored for row vectors, with translation in the last four floats. Read
        // untransposed as GL's columns, they become the column-vector matrices the shader
        // multiplies with.
        glUniformMatrix4fv(world, 1, GL_FALSE, s.world);
        glUniformMatrix4fv(view, 1, GL_FALSE, s.view);
        glUniformMatrix4fv(projection, 1, GL_FALSE, s.projection);
        glUniform4f(viewport, float(s.viewport.x), float(s.viewport.y), float(s.viewport.width),
                    float(s.viewport.height));
        // The reference is cut to its low byte to match the shader's 0 to 255 scale: 0x180
        // compares as 128.
        if (alphaTest >= 0) glUniform2i(alphaTest, GLint(s.alphaFunction), GLint(s.alphaReference & 0xFF));
        if (fog >= 0) UploadFog(s);
        if (normalMatrix >= 0 || materialDiffuse >= 0) UploadLighting(s);
        // Recorded last, so that the next Use with the same serial skips the upload.
        uploaded = s.serial;
    }

    void UploadFog(const FixedState& s) {
        // Table fog wins over vertex fog when both are set. Just one mode is sent, and the first
        // flag tells the shaders which stage applies it.
        const bool table = s.fogTableMode != GFX_FOG_NONE;
        glUniform4f(fog, s.fogStart, s.fogEnd, s.fogDensity, float(table ? s.fogTableMode : s.fogVertexMode));
        // Depth from w when the projection is a perspective one.
        glUniform3i(fogFlags, table, s.rangeFog, s.projection[11] != 0.0f);
        float colour[4];
        ColourToFloats(s.fogColour, colour);
        glUniform4fv(fogColour, 1, colour);
    }

    void UploadLighting(const FixedState& s) {
        // Unlike the other matrices this one is transposed on upload: the inverse in row-major
        // order, applied to a column vector, is already the inverse transpose that normals need
        // under uneven scaling.
        glUniformMatrix3fv(normalMatrix, 1, GL_TRUE, s.normalMatrix);
        glUniform1i(normalize, s.normalize);
        float colour[4];
        ColourToFloats(s.ambient, colour);
        glUniform4fv(ambient, 1, colour);
        // Reads four floats from r onwards, so the colour type must keep r, g, b and a adjacent
        // and in that order.
        glUniform4fv(materialDiffuse, 1, &s.material.diffuse.r);
        glUniform4fv(materialAmbient, 1, &s.material.ambient.r);
        glUniform4fv(materialEmissive, 1, &s.material.emissive.r);
        // Each light's fields are gathered into tightly packed arrays, one per uniform, because GL
        // takes a uniform array in one run. The shaders declare 8 lights by number, so
        // GFX_MAX_LIGHTS has to agree with them.
        GLint on[GFX_MAX_LIGHTS], type[GFX_MAX_LIGHTS];
        float diffuse[GFX_MAX_LIGHTS][4], lightAmbientValues[GFX_MAX_LIGHTS][4], position[GFX_MAX_LIGHTS][3],
            direction[GFX_MAX_LIGHTS][3], attenuation[GFX_MAX_LIGHTS][4];
        for (int i = 0; i < GFX_MAX_LIGHTS; ++i) {
            const GfxLight& light = s.lights[i];
            on[i] = s.lightOn[i];
            type[i] = light.type;
            const GfxColourValue* colours[2] = {&light.diffuse, &light.ambient};
            float(*targets[2])[4] = {&diffuse[i], &lightAmbientValues[i]};
            for (int c = 0; c < 2; ++c) {
                (*targets[c])[0] = colours[c]->r;
                (*targets[c])[1] = colours[c]->g;
                (*targets[c])[2] = colours[c]->b;
                (*targets[c])[3] = colours[c]->a;
            }
            for (int k = 0; k < 3; ++k) {
                position[i][k] = light.position[k];
                direction[i][k] = light.direction[k];
            }
            attenuation[i][0] = light.attenuation0;
            attenuation[i][1] = light.attenuation1;
            attenuation[i][2] = light.attenuation2;
            // The range travels as the fourth component; the shader skips a positional light
            // farther away than this.
            attenuation[i][3] = light.range;
        }
        glUniform1iv(lightOn, GFX_MAX_LIGHTS, on);
        glUniform1iv(lightType, GFX_MAX_LIGHTS, type);
        glUniform4fv(lightDiffuse, GFX_MAX_LIGHTS, &diffuse[0][0]);
        glUniform4fv(lightAmbient, GFX_MAX_LIGHTS, &lightAmbientValues[0][0]);
        glUniform3fv(lightPosition, GFX_MAX_LIGHTS, &position[0][0]);
        glUniform3fv(lightDirection, GFX_MAX_LIGHTS, &direction[0][0]);
        glUniform4fv(lightAttenuation, GFX_MAX_LIGHTS, &attenuation[0][0]);
    }
};

// Both are defined here rather than in the header because the map's unique_ptr needs the complete
// Program type to destroy its entries.
FixedPrograms::FixedPrograms() = default;
FixedPrograms::~FixedPrograms() = default;

// Finds or builds the program for the key, binds it if it is not the bound one, and refreshes its
// uniforms if they are out of date. The caller must use Forget after binding a program of its own,
// or the comparison with m_current would skip a needed bind.
bool FixedPrograms::Use(const VertexLayout& layout, const FixedState& state) {
    const uint32_t key = KeyOf(layout, state);
    std::unique_ptr<Program>& slot = m_programs[key];
    if (!slot) {
        slot = std::make_unique<Program>();
        // A successful build has bound the new program while m_current still names the previous
        // one, so the comparison below binds it again and records it.
        if (!slot->Build(key)) m_current = nullptr;
    }
    Program* program = slot.get();
    // A failed program stays in the map, so later draws with the same key return false at once
    // instead of compiling again.
    if (!program->name) return false;
    if (program != m_current) glUseProgram(program->name);
    m_current = program;
    // Uniforms belong to each program. If A was fed at serial 5 and the state moved to 6 while B
    // was drawing, going back to A uploads again.
    if (program->uploaded != state.serial) program->Upload(state);
    return true;
}

// With the context gone the names are simply dropped, as there is nothing left to delete them
// from. The programs are rebuilt on demand afterwards.
void FixedPrograms::Clear(bool contextAlive) {
    if (contextAlive)
        for (auto& entry : m_programs)
            if (entry.second->name) glDeleteProgram(entry.second->name);
    m_programs.clear();
    m_current = nullptr;
}

// ---- layouts ----

int32_t VertexLayout::Offset(GLuint location) const {
    for (uint32_t i = 0; i < count; ++i)
        if (attributes[i].location == location) return int32_t(attributes[i].offset);
    return -1;
}

void VertexLayout::Add(const VertexAttribute& attribute) {
    // Testing the count also keeps the write inside the fixed array.
    if (Has(attribute.location) || count == kAttribLocations) return;
    attributes[count++] = attribute;
    present |= 1u << attribute.location;
}

namespace {
// Location and offset are filled in by the callers. GL accepts GL_BGRA as a size here only with
// normalised values, and it matches the byte order blue, green, red, alpha of a 0xAARRGGBB number
// in little-endian memory.
constexpr VertexAttribute kColourBytes{0, 0, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE};

VertexAttribute Floats(GLuint location, uint32_t offset, GLint size) {
    return {location, offset, size, GL_FLOAT, GL_FALSE};
}

// How GL reads a declaration type; size 0 for a type it cannot read.
VertexAttribute OfDeclarationType(uint8_t type) {
    switch (type) {
        case GFX_DECLTYPE_FLOAT1:
        case GFX_DECLTYPE_FLOAT2:
        case GFX_DECLTYPE_FLOAT3:
        // Relies on the four float types being numbered in a row: FLOAT3 is two past FLOAT1 and
        // gives 3 components.
        case GFX_DECLTYPE_FLOAT4: return Floats(0, 0, GLint(type - GFX_DECLTYPE_FLOAT1 + 1));
        case GFX_DECLTYPE_COLOR: return kColourBytes;
        case GFX_DECLTYPE_UBYTE4: return {0, 0, 4, GL_UNSIGNED_BYTE, GL_FALSE};  // 0..255 each
        default: return {};
    }
}

uint32_t BytesOf(const VertexAttribute& a) {
    // GL_BGRA is an enum value and not a count, so it has to be replaced by 4 before any
    // arithmetic.
    const uint32_t components = a.size == GL_BGRA ? 4 : uint32_t(a.size);
    return a.type == GL_FLOAT ? components * 4 : components;
}
}  // namespace

// The parts follow each other in a fixed order with no gaps, so each offset is the sum of the
// parts before it. Position, normal, diffuse and one coordinate pair lie at 0, 12, 24 and 28, with
// a stride of 36. Parts not tested here add nothing to the stride.
VertexLayout LayoutFromFVF(uint32_t fvf) {
    VertexLayout layout;
    uint32_t offset = 0;
    if (fvf & GFX_FVF_XYZRHW) {
        layout.Add(Floats(kAttribPosition, offset, 4));
        layout.pretransformed = true;
        offset += 16;
    } else if (fvf & GFX_FVF_XYZ) {
        layout.Add(Floats(kAttribPosition, offset, 3));
        offset += 12;
    }
    if (fvf & GFX_FVF_NORMAL) {
        layout.Add(Floats(kAttribNormal, offset, 3));
        offset += 12;
    }
    if (fvf & GFX_FVF_DIFFUSE) {
        VertexAttribute colour = kColourBytes;
        colour.location = kAttribColour;
        colour.offset = offset;
        layout.Add(colour);
        offset += 4;
    }
    if (fvf & GFX_FVF_TEX1) {
        layout.Add(Floats(kAttribTexcoord, offset, 2));
        offset += 8;
    }
    layout.stride = offset;
    return layout;
}

// Every element of stream 0 feeds the location of its usage and index, so that the fixed
// programs find positions, normals, colours and the first coordinates where they read them, and
// games' shaders every element where their attribute names put it.
VertexLayout LayoutFromDeclaration(const GfxVertexElement* elements) {
    VertexLayout layout;
    uint32_t end = 0;
    // The list must end with an element whose stream is 0xFF; nothing else stops the walk.
    for (const GfxVertexElement* e = elements; e->stream != 0xFF; ++e) {
        VertexAttribute attribute = OfDeclarationType(e->type);
        // Elements of other streams and types without a GL reading are left out and do not count
        // towards the stride.
        if (e->stream != 0 || attribute.size == 0) continue;
        attribute.location = GL_AttributeLocation(e->usage, e->usageIndex);
        attribute.offset = e->offset;
        // The stride is the furthest end and not the sum, since elements may leave gaps or come in
        // any order: three floats at 0 and a colour at 16 give 20.
        end = std::max(end, e->offset + BytesOf(attribute));
        // Must come before Add, which marks the location as taken. Only the first position
        // decides, in step with Add keeping the first feeding.
        if (attribute.location == kAttribPosition && !layout.Has(kAttribPosition))
            layout.pretransformed = e->usage == GFX_DECLUSAGE_POSITIONT;
        layout.Add(attribute);
    }
    layout.stride = end;
    return layout;
}

DeclarationGL::DeclarationGL(const GfxVertexElement* list) : layout(LayoutFromDeclaration(list)) {
    // Keeps the whole list, including elements the layout skipped.
    for (const GfxVertexElement* e = list; e->stream != 0xFF; ++e) elements.push_back(*e);
}

// ---- the starting state ----

void ResetFixedState(FixedState& s) {
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    static const float kIdentity3[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // The serial outlives the reset and moves on by one. Starting again from 0 could repeat a
    // number some program has already uploaded, and that program would keep its old uniforms. The
    // caller must have given it a value beforehand.
    const uint64_t serial = s.serial;
    // Clears everything not set below, so the lights, fog and alpha test are off. The viewport is
    // zero too, and the vertex shader divides by its size, so one has to be set before drawing.
    s = FixedState{};
    std::copy(kIdentity, kIdentity + 16, s.world);
    std::copy(kIdentity, kIdentity + 16, s.view);
    std::copy(kIdentity, kIdentity + 16, s.projection);
    std::copy(kIdentity3, kIdentity3 + 9, s.normalMatrix);
    s.lighting = true;
    s.fogTableMode = GFX_FOG_NONE;
    s.fogVertexMode = GFX_FOG_NONE;
    s.fogEnd = 1.0f;
    s.fogDensity = 1.0f;
    s.alphaFunction = GFX_CMP_ALWAYS;
    // Colour starts as texture times diffuse, while alpha is taken from the texture alone.
    s.colourOp[0] = GFX_TOP_MODULATE;
    s.colourOp[1] = GFX_TA_TEXTURE;
    s.colourOp[2] = GFX_TA_CURRENT;
    s.alphaOp[0] = GFX_TOP_SELECTARG1;
    s.alphaOp[1] = GFX_TA_TEXTURE;
    s.alphaOp[2] = GFX_TA_CURRENT;
    s.serial = serial + 1;
}

}  // namespace gfxgl
