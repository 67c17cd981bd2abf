// Games' shaders: the chunk, the programs on OpenGL, the uniform tables and setters, and the
// builtins, with pixels read back.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Test_RenderSupport.h"
#include "assets/Function_Vertex.h"
#include "common/Test_BuiltinCall.h"
#include "common/Test_DataImageSupport.h"
#include "common/Test_Screenshot.h"
#include "core/Code_Builtins.h"
#include "core/Error_Runtime.h"
#include "image/Image_Reader.h"
#include "os/OS_GfxGLShader.h"
#include "render/Function_Shader.h"
#include "render/GR_Shader.h"
#include "render/GR_TPage.h"
#include "render/GR_Texture.h"
#include "render/GR_View.h"
#include "writer/Writer_Shaders.h"

namespace {

using calltest::Call;
using calltest::Num;
using calltest::Str;

// ---- the parts that need no device ----

GfxUniformDesc Shape(int32_t columns, int32_t rows, int32_t elements) {
    // A shape counts registers by rows across the elements, whatever the columns: a float3[2] has
    // one row and two elements and so two registers, and a single float2x2 has two as well.
    GfxUniformDesc d;
    d.columns = columns;
    d.rows = rows;
    d.elements = elements;
    d.registerCount = rows * elements;
    return d;
}

// Gives the bit patterns of the floats. The packer moves 32-bit words without knowing their type,
// so the tests compare bits and not rounded values.
std::vector<uint32_t> Words(std::initializer_list<float> values) {
    std::vector<uint32_t> words;
    for (float v : values) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        words.push_back(bits);
    }
    return words;
}

TEST(ShaderPacking, ArraysFillRegistersInRunsOfTheirColumns) {
    // A register is four words. Each run of `columns` values starts a new register and zeros fill
    // the rest, so 1 to 6 in a float3[2] become 1 2 3 0 and 4 5 6 0. Values that run short leave
    // zeros, as in the second case, and values beyond the uniform's registers are dropped, as in
    // the fourth and fifth. Transposing turns the rows 1 2 and 3 4 into 1 3 and 2 4 before the
    // padding.
    const struct {
        const char* what;
        GfxUniformDesc shape;
        bool transpose;
        std::vector<uint32_t> values;
        std::vector<uint32_t> registers;
    } cases[] = {
        {"float3[2] from 6 values", Shape(3, 1, 2), false, Words({1, 2, 3, 4, 5, 6}),
         Words({1, 2, 3, 0, 4, 5, 6, 0})},
        {"float3[2] from 4 values: a short run", Shape(3, 1, 2), false, Words({1, 2, 3, 4}),
         Words({1, 2, 3, 0, 4, 0, 0, 0})},
        {"float4[2] from 8 values, as they are", Shape(4, 1, 2), false, Words({1, 2, 3, 4, 5, 6, 7, 8}),
         Words({1, 2, 3, 4, 5, 6, 7, 8})},
        {"float4[1] from 8 values: one register", Shape(4, 1, 1), false, Words({1, 2, 3, 4, 5, 6, 7, 8}),
         Words({1, 2, 3, 4})},
        {"float[3] from 5 values: at most its registers", Shape(1, 1, 3), false, Words({1, 2, 3, 4, 5}),
         Words({1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0})},
        {"float2x2 transposed", Shape(2, 2, 1), true, Words({1, 2, 3, 4}), Words({1, 3, 0, 0, 2, 4, 0, 0})},
        {"float2x2 kept", Shape(2, 2, 1), false, Words({1, 2, 3, 4}), Words({1, 2, 0, 0, 3, 4, 0, 0})},
    };
    for (const auto& c : cases) {
        std::vector<uint32_t> registers;
        const int32_t count = GR_Shader_PackArray(c.shape, c.transpose, c.values.data(), int32_t(c.values.size()),
                                                  registers);
        EXPECT_EQ(registers, c.registers) << c.what;
        // The result counts registers while the vector holds words: three registers for float[3]
        // stand for twelve words.
        EXPECT_EQ(count * 4, int32_t(c.registers.size())) << c.what;
    }
}

TEST(ShaderPacking, AHugeCountPacksNoMoreThanTheUniformHolds) {
    // A million values would need some 350,000 registers in runs of three. The uniform's own two
    // registers set the limit, which leaves eight words.
    std::vector<uint32_t> values(1 << 20, 7), registers;
    EXPECT_EQ(GR_Shader_PackArray(Shape(3, 1, 2), false, values.data(), int32_t(values.size()), registers), 2);
    EXPECT_EQ(registers.size(), 8u);
}

TEST(ShaderLookup, AnUnderscoredNameIsFoundFirstAndNamesOfAnyLength) {
    const std::string longName(5000, 'u');
    std::vector<ShaderUniform> table;
    for (const std::string& name : {std::string("colour"), std::string("_tint"), std::string("tint"),
                                    std::string("_colour"), longName})
        table.push_back(ShaderUniform{name, GfxUniformDesc{}});
    // The underscored form wins even when it stands later in the table: "colour" gives 3, the
    // place of "_colour", and not 0. A name that already has its underscore is found as it is, so
    // "tint" and "_tint" both give 1. An empty name finds nothing.
    const struct {
        std::string name;
        int32_t found;
    } cases[] = {{"colour", 3}, {"tint", 1}, {"_tint", 1}, {"missing", -1}, {longName, 4}, {"", -1}};
    // The message shows the length of the name, since one of the names has 5000 characters.
    for (const auto& c : cases) EXPECT_EQ(GR_Shader_FindUniform(table, c.name.c_str()), c.found) << c.name.size();
}

TEST(ShaderWrapping, AttributesBindByTheUsageTheirNameEndsIn) {
    // The prefix before the underscore doesn't matter, as a_BlendWeight shows. Digits at the end
    // are the usage index, and without digits it is 0. A name with no known usage, or with nothing
    // but a digit, is not bound.
    const struct {
        const char* name;
        bool bound;
        uint8_t usage, index;
    } cases[] = {
        {"in_Position", true, GFX_DECLUSAGE_POSITION, 0}, {"in_Colour", true, GFX_DECLUSAGE_COLOR, 0},
        {"in_Colour1", true, GFX_DECLUSAGE_COLOR, 1},     {"in_TextureCoord", true, GFX_DECLUSAGE_TEXCOORD, 0},
        {"in_TextureCoord3", true, GFX_DECLUSAGE_TEXCOORD, 3}, {"in_Normal", true, GFX_DECLUSAGE_NORMAL, 0},
        {"a_BlendWeight", true, GFX_DECLUSAGE_BLENDWEIGHT, 0}, {"in_Whatever", false, 0, 0}, {"7", false, 0, 0},
    };
    for (const auto& c : cases) {
        // No case expects 99, so an output that was left unwritten fails the comparison.
        uint8_t usage = 99, index = 99;
        EXPECT_EQ(gfxgl::AttributeUsage(c.name, usage, index), c.bound) << c.name;
        // For a name that isn't bound only the result counts, and the two outputs are not looked
        // at.
        if (!c.bound) continue;
        EXPECT_EQ(usage, c.usage) << c.name;
        EXPECT_EQ(index, c.index) << c.name;
    }
}

TEST(ShaderWrapping, TheTextsOwnVersionLineGoesAndItsLinesKeepTheirNumbers) {
    const std::string vertex = gfxgl::WrapVertexText("#version 120\nvoid main() { gl_Position = vec4(0.0); }\n");
    EXPECT_EQ(vertex.find("#version 120"), std::string::npos);
    // A search from the back that may only start at position 0 asks whether the text begins with
    // this line, which GLSL needs before any other statement.
    EXPECT_EQ(vertex.rfind("#version 330 core\n", 0), 0u);
    EXPECT_NE(vertex.find("#line 1\n\nvoid main()"), std::string::npos);
    const std::string fragment = gfxgl::WrapFragmentText("void main() { gl_FragColor = vec4(1.0); }");
    // Core profile GLSL has no gl_FragColor, so a text that writes it gets an output declared for
    // it. A text with an output of its own, as in the next check, gets none.
    EXPECT_NE(fragment.find("out vec4 gfxwrap_FragColor;"), std::string::npos);
    EXPECT_EQ(gfxgl::WrapFragmentText("out vec4 c; void main() { c = vec4(1.0); }").find("gfxwrap_FragColor"),
              std::string::npos);
}

// ---- on OpenGL ----

const char* const kVertex = R"(#version 120
attribute vec3 in_Position;
attribute vec4 in_Colour;
varying vec4 v_colour;
uniform mat4 vn_Matrices[5];
void main() {
    gl_Position = vn_Matrices[4] * vec4(in_Position, 1.0);
    v_colour = in_Colour;
}
)";

// With u_invert at 0 the mix keeps the vertex colour and at 1 it gives one minus each channel,
// while alpha passes through unchanged. The vertex colour alone decides the picture, so no texture
// has to be bound for the pixel checks. The uniforms cover the shapes the table has to describe: a
// scalar, arrays of vectors and matrices, two samplers and the built-in ones.
const char* const kInvert = R"(#version 100
precision mediump float;
varying vec4 v_colour;
uniform float u_invert;
uniform vec3 u_pair[2];
uniform mat4 u_bones[2];
uniform sampler2D vn_BaseTexture;
uniform sampler2D s_extra;
uniform vec4 vn_AmbientColour;
uniform bool vn_LightingEnabled;
void main() {
    vec3 colour = mix(v_colour.rgb, vec3(1.0) - v_colour.rgb, u_invert);
    // Never taken here: it keeps the other uniforms in the program.
    if (u_invert > 1.5)
        colour = texture2D(s_extra, vec2(0.5)).rgb + texture2D(vn_BaseTexture, vec2(0.5)).rgb + u_pair[0] +
                 u_pair[1] + u_bones[0][3].xyz + u_bones[1][0].xyz + vn_AmbientColour.rgb;
    if (vn_LightingEnabled) colour = vec3(0.5);
    gl_FragColor = vec4(colour, v_colour.a);
}
)";

// The operand missing after the plus sign is on the third line of the text, the line that the test
// of the broken shader looks for in the log.
const char* const kBroken = "varying vec4 v_colour;\nvoid main() {\n    gl_FragColor = v_colour +;\n}\n";

// Describes one shader of the chunk. Only the OpenGL pair of texts is filled in here. A test that
// needs the other language sets texts 4 and 5 itself.
qxwriter::ShaderInfo Entry(const char* name, const char* vertex, const char* fragment, uint32_t type = 2) {
    qxwriter::ShaderInfo info;
    info.name = name;
    info.type = type;
    info.texts[2] = vertex;  // entry words 4 and 5
    info.texts[3] = fragment;
    // These are the inputs of kVertex. A vertex program with other inputs needs this list
    // replaced, as the test with the extra texture coordinate does.
    info.attributes = {"in_Position", "in_Colour"};
    return info;
}

// Loads the entries as the image loader hands the chunk over; the image holds the texts.
void LoadShaders(std::vector<uint8_t>& image, ImageFault& fault,
                 const std::vector<std::optional<qxwriter::ShaderInfo>>& shaders) {
    qxwriter::ImageWriter w;
    qxwriter::AddShaderChunk(w, shaders);
    w.AddStringChunk();
    // The bytes go into the caller's vector, which outlives this function, so whatever the loaded
    // table still refers to in the image stays valid for the test.
    image = w.Build();
    const uint32_t body = qxtest::ChunkBodyAt(image, "SHDR");
    ImageReader whole(image.data(), uint32_t(image.size()), fault);
    // The four bytes before a chunk's body hold its length. The view is cut to that length, so a
    // read past the chunk's end becomes a fault of the view.
    ImageReader chunk = whole.View(body, qxtest::U32At(image, body - 4), "SHDR");
    Shader_LoadChunk(chunk);
    // A fatal assertion in a helper leaves only the helper. The test that called it records the
    // failure and runs on.
    ASSERT_TRUE(chunk.Ok()) << chunk.FaultText();
}

// Runs the shader builtins against a real OpenGL context. Tests load a chunk with Load, call the
// builtins as a script would, draw with DrawQuads and read the pixels back. Runtime errors are
// captured for the whole test and are fetched with TakeError.
class ShaderGL : public rendertest::OpenGLTest {
protected:
    void SetUp() override {
        OpenGLTest::SetUp();
        // The function table is global, so it is emptied first. The builtins are then found under
        // their names whatever an earlier test registered.
        Code_Function_Free();
        Shader_RegisterBuiltins();
        // With capture on, an error is kept as a flag and a text. TakeError depends on this.
        Runtime_Error_SetCapture(true);
        Runtime_Error_ClearFlag();
        // The view spans the whole target at one unit to a pixel, so the quads' coordinates are
        // also pixel positions.
        GR_View_Set(0, 0, float(kSize), float(kSize), 0);
    }
    void TearDown() override {
        // Undoes SetUp from the end: the shader state goes first and the base fixture last.
        // Capture and the function table are global and would otherwise reach into the next test.
        GR_Shader_ResetState();
        Runtime_Error_ClearFlag();
        Runtime_Error_SetCapture(false);
        Code_Function_Free();
        OpenGLTest::TearDown();
    }

    void Load(const std::vector<std::optional<qxwriter::ShaderInfo>>& shaders) { LoadShaders(image_, fault_, shaders); }

    // A quad over the left half in red and one over the right half in green, batched.
    static void DrawQuads() {
        struct Vertex {
            float x, y, z;
            uint32_t colour;
        };
        // The colours are written as alpha, red, green, blue, the same order in which the tests
        // compare the words that Screen returns.
        for (const auto& [left, colour] : {std::pair{0.0f, 0xFFFF0000u}, std::pair{32.0f, 0xFF00FF00u}}) {
            // The memory belongs to the batch and has room for six vertices. The local struct has
            // to match the GR_VERTEX_COLOUR layout, three floats and a colour word, because the
            // vertices are copied in as plain bytes.
            auto* v = static_cast<Vertex*>(GR_Batch_AllocVerts(GFX_PT_TRIANGLELIST, nullptr, GR_VERTEX_COLOUR, 6));
            const float right = left + 32, bottom = float(kSize);
            // Two triangles share the diagonal from the top right to the bottom left corner. That
            // takes six vertices, with two corners given twice.
            const Vertex quad[6] = {{left, 0, 0, colour},     {right, 0, 0, colour}, {left, bottom, 0, colour},
                                    {right, 0, 0, colour},    {right, bottom, 0, colour},
                                    {left, bottom, 0, colour}};
            std::memcpy(v, quad, sizeof quad);
        }
        // Flushing here draws the quads with the shader and uniforms of this moment, before the
        // caller changes them or reads the screen.
        GR_Batch_Flush();
    }

    // Asks shader 0 only, so a test that uses it has to load its shader first in the table. The
    // handle stays a double, as a script would hold it.
    static double Uniform(const char* name) { return Call("shader_get_uniform", {Num(0), Str(name)}).Real(); }

    // Returns the text of the captured error and clears the flag, so a second call reports only
    // what was raised since. An empty string means that there was no error.
    static std::string TakeError() {
        std::string text = Runtime_Error_Flag() ? Runtime_Error_Text() : "";
        Runtime_Error_ClearFlag();
        return text;
    }

    std::vector<uint8_t> image_;
    ImageFault fault_;
};

TEST_F(ShaderGL, AShaderInvertsAQuadsColoursThroughAUniform) {
    Load({Entry("sh_invert", kVertex, kInvert)});
    EXPECT_EQ(Call("shader_is_compiled", {Num(0)}).Real(), 1);
    EXPECT_EQ(Call("shaders_are_supported", {}).Real(), 1);
    Call("shader_set", {Num(0)});
    Call("shader_set_uniform_f", {Num(Uniform("u_invert")), Num(0)});
    DrawQuads();
    // Kept as a whole picture, because the end of the test compares the unshaded result with it.
    std::vector<uint32_t> plain = Screen();
    // Pixels are stored row by row, so this one is x 5, y 10 in the red half, and the next is x
    // 60, y 50 in the green half.
    EXPECT_EQ(plain[size_t(10 * kSize + 5)], 0xFFFF0000u);
    EXPECT_EQ(plain[size_t(50 * kSize + 60)], 0xFF00FF00u);

    Call("shader_set_uniform_f", {Num(Uniform("u_invert")), Num(1)});
    DrawQuads();
    const std::vector<uint32_t> inverted = Screen();
    qxtest::KeepScreenshot("shader_inverts_quads", inverted, kSize, kSize);
    // One minus red is cyan and one minus green is magenta, with alpha still full. Every pixel is
    // checked, so a gap or an overlap at x 32 would show as well.
    for (int32_t y = 0; y < kSize; ++y)
        for (int32_t x = 0; x < kSize; ++x)
            ASSERT_EQ(inverted[size_t(y * kSize + x)], x < 32 ? 0xFF00FFFFu : 0xFFFF00FFu) << x << "," << y;

    // Without the shader the same quads keep their colours.
    Call("shader_reset", {});
    DrawQuads();
    EXPECT_EQ(Screen(), plain);
}

TEST_F(ShaderGL, UniformsSamplersAndTheirValuesReachTheProgram) {
    Load({Entry("sh_invert", kVertex, kInvert)});
    Shader* shader = Shader_Get(0);
    ASSERT_TRUE(shader && shader->object);
    // The vertex program's uniform first; the wrapper's own are not in the table.
    EXPECT_EQ(shader->object->uniforms.front().name, "vn_Matrices");
    for (const ShaderUniform& u : shader->object->uniforms) EXPECT_EQ(u.name.find("gfxwrap_"), std::string::npos);
    const double base = Call("shader_get_sampler_index", {Num(0), Str("vn_BaseTexture")}).Real();
    const double extra = Call("shader_get_sampler_index", {Num(0), Str("s_extra")}).Real();
    // The driver chooses the order in which it lists the uniforms, so the test leaves open which
    // sampler gets which stage and checks the sum.
    EXPECT_EQ(base + extra, 1);  // stages 0 and 1
    EXPECT_EQ(Call("shader_get_sampler_index", {Num(0), Str("nothing")}).Real(), -1);
    // With no shader set the base texture is on stage 0. Setting the shader moves it to the stage
    // of that shader's vn_BaseTexture.
    EXPECT_EQ(GR_Shader_BaseTextureStage(), 0);
    Call("shader_set", {Num(0)});
    EXPECT_EQ(GR_Shader_BaseTextureStage(), int32_t(base));

    // Six values fill both float3 elements; a matrix array of 20 values sets one matrix.
    const double pair = Uniform("u_pair"), bones = Uniform("u_bones");
    // Setting elements turns the undefined values into arrays: one holds 1 to 6, the other 10 to
    // 29.
    ScriptValue six = ScriptValue::OfKind(VALUE_UNDEFINED), twenty = ScriptValue::OfKind(VALUE_UNDEFINED);
    for (int32_t i = 0; i < 6; ++i) ScriptValue_SetElement(six, Num(i + 1), i);
    for (int32_t i = 0; i < 20; ++i) ScriptValue_SetElement(twenty, Num(i + 10), i);
    Call("shader_set_uniform_f_array", {Num(pair), six});
    Call("shader_set_uniform_matrix_array", {Num(bones), twenty});
    DrawQuads();  // binds the program
    GLint program = 0;
    // The values are read back from the program that OpenGL itself reports as current, not from
    // the engine's copy of them.
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    float values[16] = {};
    glGetUniformfv(GLuint(program), glGetUniformLocation(GLuint(program), "u_pair[1]"), values);
    // The second element takes the second run of three, 4 to 6. The extra parentheses keep the
    // commas in the braces from splitting the macro's arguments.
    EXPECT_EQ((std::vector<float>(values, values + 3)), (std::vector<float>{4, 5, 6}));
    glGetUniformfv(GLuint(program), glGetUniformLocation(GLuint(program), "u_bones[0]"), values);
    // The first sixteen values, 10 to 25, make the matrix, and the four left over are dropped.
    // Entries 0 and 15 lie on the diagonal, so they are the same whether or not the matrix is
    // transposed.
    EXPECT_EQ(values[0], 10);
    EXPECT_EQ(values[15], 25);
    glGetUniformfv(GLuint(program), glGetUniformLocation(GLuint(program), "u_bones[1]"), values);
    // Linking sets uniforms to zero. A zero here shows that the four spare values did not spill
    // into the second matrix.
    EXPECT_EQ(values[0], 0);  // never set

    // The built-ins were set with the shader: the ambient colour from its bytes, lighting off.
    glGetUniformfv(GLuint(program), glGetUniformLocation(GLuint(program), "vn_AmbientColour"), values);
    EXPECT_EQ((std::vector<float>(values, values + 4)), (std::vector<float>{1, 1, 1, 1}));
    // Starts at -1, so that a query which writes nothing can't pass for lighting being off.
    GLint lighting = -1;
    glGetUniformiv(GLuint(program), glGetUniformLocation(GLuint(program), "vn_LightingEnabled"), &lighting);
    EXPECT_EQ(lighting, 0);

    // A new world matrix reaches vn_Matrices[2] of the active shader as it is.
    GR_Matrix world;
    // A translation is not symmetric, so the comparison of all sixteen entries below would notice
    // a transposed copy.
    GR_D3D_SetMatrix(GR_MATRIX_WORLD, GR_Matrix_BuildTranslation(world, 3, 4, 5));
    glGetUniformfv(GLuint(program), glGetUniformLocation(GLuint(program), "vn_Matrices[2]"), values);
    EXPECT_EQ((std::vector<float>(values, values + 16)), (std::vector<float>(world.m, world.m + 16)));

    // Fifteen values are not a matrix.
    ScriptValue fifteen = ScriptValue::OfKind(VALUE_UNDEFINED);
    // Twenty values were accepted above and fifteen are not: the count has to reach sixteen but
    // need not be a multiple of it.
    for (int32_t i = 0; i < 15; ++i) ScriptValue_SetElement(fifteen, Num(i), i);
    Call("shader_set_uniform_matrix_array", {Num(bones), fifteen});
    EXPECT_EQ(TakeError(), "Illegal array count");
    // The array setter takes no bare number in place of an array, and it reports the type rather
    // than the count.
    Call("shader_set_uniform_f_array", {Num(pair), Num(3)});
    EXPECT_EQ(TakeError(), "Illegal argument type");
}

TEST_F(ShaderGL, TheTableSkipsEmptySlotsAndBadHandlesAreReported) {
    // An entry with no text at all still takes a place in the table. Only the missing entry, the
    // std::nullopt below, takes none.
    qxwriter::ShaderInfo none = Entry("sh_none", "", "");
    qxwriter::ShaderInfo hlslOnly = Entry("sh_hlsl", "", "");
    hlslOnly.texts[4] = "float4 main() : POSITION { return 0; }";
    hlslOnly.texts[5] = "float4 main() : COLOR { return 1; }";
    // The high bit of the type word is a mark and not part of the type, which comes out as 1
    // below. The block and extra offsets set here are checked after loading.
    qxwriter::ShaderInfo newer = Entry("sh_newer", kVertex, kInvert, 0x80000001u);
    newer.blocks[2] = {12, 34};
    newer.extraOffsets = {56, 78};
    // Has to exist before Load, because the messages about the shaders are printed while the chunk
    // is loaded.
    calltest::ConsoleText console;
    Load({none, std::nullopt, hlslOnly, newer});
    // Four slots with one empty give three shaders, and the later ones move up: sh_none is 0,
    // sh_hlsl is 1 and sh_newer is 2.
    ASSERT_EQ(Shader_Count(), 3);
    EXPECT_EQ(Shader_FindByName("sh_newer"), 2);
    // The whole name has to match; the beginning of one is not enough.
    EXPECT_EQ(Shader_FindByName("sh_new"), -1);
    EXPECT_EQ(Shader_Get(2)->type, 1);
    EXPECT_EQ(Shader_Get(2)->blockOffsets[2], 12u);
    EXPECT_EQ(Shader_Get(2)->blockSizes[2], 34u);
    EXPECT_EQ(Shader_Get(2)->extraOffsets[1], 78u);
    // Neither shader has a text for OpenGL, so both stay in the table with an error and count as
    // not compiled.
    for (int32_t index : {0, 1}) {
        EXPECT_EQ(Shader_Get(index)->errorText, "Invalid shader");
        EXPECT_EQ(Call("shader_is_compiled", {Num(index)}).Real(), 0);
    }
    EXPECT_NE(console.Text().find("Invalid shader (is it marked as incompatible type for this target?) \"sh_hlsl\":\n"),
              std::string::npos);
    EXPECT_EQ(Call("shader_is_compiled", {Num(2)}).Real(), 1);

    // Three is the first handle past the end of the table.
    for (const char* name : {"shader_is_compiled", "shader_set"}) {
        Call(name, {Num(3)});
        EXPECT_EQ(TakeError(), "Illegal shader handle") << name;
    }
    EXPECT_EQ(Call("shader_get_uniform", {Num(-1), Str("u_invert")}).Real(), -1);
    EXPECT_EQ(TakeError(), "Illegal shader handle");
    // shader_reset takes no arguments, and the message for a surplus one begins with shader_set.
    Call("shader_reset", {Num(1)});
    EXPECT_EQ(TakeError(), "shader_set: Illegal argument count");
    // A handle that names nothing is ignored.
    Call("shader_set_uniform_f", {Num(99), Num(1)});
    EXPECT_EQ(TakeError(), "");
}

TEST_F(ShaderGL, ABrokenShaderPrintsItsLogAndIsFatalWhenSet) {
    calltest::ConsoleText console;
    // Loading a shader that doesn't compile raises no fatal error. It keeps its message, and only
    // shader_set below turns that into one.
    Load({Entry("sh_broken", kVertex, kBroken)});
    EXPECT_EQ(Call("shader_is_compiled", {Num(0)}).Real(), 0);
    const Shader* shader = Shader_Get(0);
    // Stage 1 is the fragment text, which the console message names in words.
    EXPECT_EQ(shader->errorStage, 1);
    EXPECT_FALSE(shader->errorText.empty());
    // The compiler's line numbers are the text's own: the error is on line 3.
    EXPECT_NE(shader->errorText.find(":3("), std::string::npos) << shader->errorText;
    const std::string text = console.Text();
    EXPECT_NE(text.find("Error in fragment shader \"sh_broken\"\n\n " + shader->errorText), std::string::npos) << text;

    Call("shader_set", {Num(0)});
    // Asked before TakeError, which clears the captured error.
    EXPECT_TRUE(Runtime_Error_CapturedFatal());
    EXPECT_EQ(TakeError(), shader->errorText);
}

// The format's extra element is a second texture coordinate made with vertex_format_add_custom,
// after the ordinary one: it binds as in_TextureCoord1 only if the format and the program agree
// on the usage and its index. The shader paints it into red and green, over the colour's blue.
const char* const kExtraVertex = R"(#version 120
attribute vec3 in_Position;
attribute vec4 in_Colour;
attribute vec2 in_TextureCoord;
attribute vec2 in_TextureCoord1;
varying vec4 v_colour;
varying vec2 v_extra;
uniform mat4 vn_Matrices[5];
void main() {
    gl_Position = vn_Matrices[4] * vec4(in_Position, 1.0);
    v_colour = in_Colour;
    v_extra = in_TextureCoord1;
}
)";

const char* const kExtraFragment = R"(varying vec4 v_colour;
varying vec2 v_extra;
void main() {
    gl_FragColor = vec4(v_extra, v_colour.b, 1.0);
}
)";

TEST_F(ShaderGL, ABufferInAScriptsFormatDrawsThroughAShaderThatReadsItsExtraElement) {
    // The fixture registers only the shader family. This test also needs the builtins for vertex
    // formats and buffers.
    VertexFormat_RegisterBuiltins();
    VertexBuffer_RegisterBuiltins();
    qxwriter::ShaderInfo entry = Entry("sh_extra", kExtraVertex, kExtraFragment);
    // Replaces the default pair with the four inputs of kExtraVertex.
    entry.attributes = {"in_Position", "in_Colour", "in_TextureCoord", "in_TextureCoord1"};
    Load({entry});
    ASSERT_EQ(Call("shader_is_compiled", {Num(0)}).Real(), 1) << Shader_Get(0)->errorText;

    // The order of these calls is the order of the elements in a vertex. Two elements with the
    // same usage are told apart by it: the ordinary texture coordinate comes first and gets index
    // 0, the custom one gets index 1.
    Call("vertex_format_begin", {});
    Call("vertex_format_add_position", {});
    Call("vertex_format_add_colour", {});
    Call("vertex_format_add_texcoord", {});
    Call("vertex_format_add_custom", {Num(2), Num(4)});  // float2, texture coordinate
    const double format = Call("vertex_format_end", {}).Real();
    // A blue quad from `left` to `left` + 32 over the whole height, its extra pair (`r`, `g`).
    const auto quad = [&](float left, double r, double g) {
        const double buffer = Call("vertex_create_buffer", {}).Real();
        Call("vertex_begin", {Num(buffer), Num(format)});
        const float right = left + 32, bottom = float(kSize);
        const float corners[6][2] = {{left, 0},  {right, 0},      {left, bottom},
                                     {right, 0}, {right, bottom}, {left, bottom}};
        for (const auto& corner : corners) {
            Call("vertex_position", {Num(buffer), Num(corner[0]), Num(corner[1])});
            // A script's colour has blue in its high byte, so 0xFF0000 is blue and reads back from
            // the screen as 0xFF0000FF.
            Call("vertex_colour", {Num(buffer), Num(0xFF0000), Num(1)});
            // Has to come before vertex_float2. That call fills the first pair still open, which
            // would otherwise be the ordinary coordinate.
            Call("vertex_texcoord", {Num(buffer), Num(0.5), Num(0.5)});
            Call("vertex_float2", {Num(buffer), Num(r), Num(g)});  // the first float pair not yet written
        }
        Call("vertex_end", {Num(buffer)});
        return buffer;
    };
    const double left = quad(0, 1, 0), right = quad(32, 0, 1);
    // Only the right buffer is frozen, so each draw covers a frozen and an unfrozen buffer.
    Call("vertex_freeze", {Num(right)});
    // An error in any of the building calls ends the test here, before something is drawn from a
    // buffer that is not complete.
    ASSERT_EQ(TakeError(), "");
    const auto draw = [&] {
        Call("vertex_submit", {Num(left), Num(GFX_PT_TRIANGLELIST), Num(-1)});
        Call("vertex_submit", {Num(right), Num(GFX_PT_TRIANGLELIST), Num(-1)});
        GR_Batch_Flush();
        return Screen();
    };

    Call("shader_set", {Num(0)});
    const std::vector<uint32_t> shaded = draw();
    EXPECT_EQ(TakeError(), "");
    qxtest::KeepScreenshot("shader_reads_custom_format", shaded, kSize, kSize);
    // The left quad's pair (1, 0) gives full red beside the colour's blue, which is magenta. The
    // right quad's pair (0, 1) gives green and blue, which is cyan. Had the ordinary coordinate
    // been bound instead, both halves would show 0.5 in red and green.
    for (int32_t y = 0; y < kSize; ++y)
        for (int32_t x = 0; x < kSize; ++x)
            ASSERT_EQ(shaded[size_t(y * kSize + x)], x < 32 ? 0xFFFF00FFu : 0xFF00FFFFu) << x << "," << y;

    // Without the shader the same buffers are plain blue.
    Call("shader_reset", {});
    const std::vector<uint32_t> plain = draw();
    EXPECT_EQ(plain[size_t(10 * kSize + 5)], 0xFF0000FFu);
    EXPECT_EQ(plain[size_t(50 * kSize + 60)], 0xFF0000FFu);
}

// Runs the builtins against the recording device, which logs the calls it receives, so these tests
// look at calls and not at pixels. Each test starts the device itself.
class ShaderRecording : public rendertest::RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        Code_Function_Free();
        Shader_RegisterBuiltins();
    }
    void TearDown() override {
        GR_Shader_ResetState();
        Code_Function_Free();
        RecordingTest::TearDown();
    }
    std::vector<uint8_t> image_;
    ImageFault fault_;
};

TEST_F(ShaderRecording, OnlyAChangeOfShaderBindsAndTheSameShaderIsNotBoundAgain) {
    StartDevice();
    LoadShaders(image_, fault_, {Entry("sh_a", kVertex, kInvert), Entry("sh_b", kVertex, kInvert)});
    const std::vector<std::string> made = OS_GfxRecord_TakeLog();
    // The two shaders have the same texts and still get a program each, so switching between them
    // is a real change.
    EXPECT_EQ(rendertest::Lines(made, "CreateProgram").size(), 2u);
    // The steps build on each other. Setting -1 first binds nothing because no shader is active.
    // Later the same -1 takes shader 1 off and counts as one call, and a repeat of the current
    // shader makes no call.
    const struct {
        double index;
        bool binds;
    } steps[] = {{-1, false}, {0, true}, {0, false}, {1, true}, {-1, true}, {-1, false}};
    for (const auto& step : steps) {
        Call("shader_set", {Num(step.index)});
        EXPECT_EQ(rendertest::Lines(OS_GfxRecord_TakeLog(), "SetProgram").size(), step.binds ? 1u : 0u) << step.index;
    }
    Call("shader_set", {Num(1)});
    // Taking the log also empties it, so only the call made by shader_reset is counted below.
    OS_GfxRecord_TakeLog();
    Call("shader_reset", {});
    EXPECT_EQ(rendertest::Lines(OS_GfxRecord_TakeLog(), "SetProgram null").size(), 1u);
}

TEST_F(ShaderRecording, TextureStagesTakeSlotsAndPageEntries) {
    StartDevice();
    const std::vector<uint32_t> pixels(20 * 10, 0xFFFFFFFFu);
    // The size is given in bytes: 200 pixels of 4 bytes are 800.
    const int32_t slot = GR_Texture_Create(20, 10, pixels.data(), uint32_t(pixels.size() * 4));
    TexturePageEntry entry;
    entry.page = int16_t(slot);
    const int32_t onPage = GR_TPE_Add(entry);
    // The same entry is added again with a page that has no texture behind it, which gives a valid
    // entry handle that leads nowhere.
    entry.page = 999;
    const int32_t onNoPage = GR_TPE_Add(entry);
    // The device texture is 32 x 16, a power of two each way.
    for (int32_t handle : {slot, onPage}) {
        EXPECT_EQ(Call("texture_get_texel_width", {Num(handle)}).Real(), 1.0 / 32) << handle;
        EXPECT_EQ(Call("texture_get_texel_height", {Num(handle)}).Real(), 1.0 / 16) << handle;
    }
    // A handle that leads to no texture gives a texel size of 1.
    for (int32_t handle : {-1, 777, onNoPage}) EXPECT_EQ(Call("texture_get_texel_width", {Num(handle)}).Real(), 1);

    OS_GfxRecord_TakeLog();
    // A slot and a page entry that leads to it both bind a texture. A handle that names nothing
    // binds null. An entry whose page has no texture makes no call, so the stage keeps what it
    // had.
    const struct {
        int32_t handle;
        const char* bound;  // the SetTexture line, or none
    } cases[] = {{slot, "SetTexture 2 tex"}, {onPage, "SetTexture 2 tex"}, {-1, "SetTexture 2 null"},
                 {777, "SetTexture 2 null"}, {onNoPage, nullptr}};
    for (const auto& c : cases) {
        Call("texture_set_stage", {Num(2), Num(c.handle)});
        const std::vector<std::string> set = rendertest::Lines(OS_GfxRecord_TakeLog(), "SetTexture 2 ");
        // Fatal on purpose: set[0] is read below and has to exist.
        ASSERT_EQ(set.size(), c.bound ? 1u : 0u) << c.handle;
        if (c.bound) {
            EXPECT_EQ(set[0].rfind(c.bound, 0), 0u) << set[0];
        }
    }
}

// An id is the place in the order of registration, counted from 0 in an emptied table. A builtin
// put in the middle would move the ids of those after it.
TEST(ShaderBuiltins, TheFamilyRegistersItsNamesInOrder) {
    Code_Function_Free();
    Shader_RegisterBuiltins();
    const char* const names[] = {"shader_set",
                                 "shader_reset",
                                 "shader_get_uniform",
                                 "shader_get_sampler_index",
                                 "shader_set_uniform_i",
                                 "shader_set_uniform_i_array",
                                 "shader_set_uniform_f",
                                 "shader_set_uniform_f_array",
                                 "shader_set_uniform_matrix",
                                 "shader_set_uniform_matrix_array",
                                 "shader_is_compiled",
                                 "shaders_are_supported",
                                 "texture_set_stage",
                                 "texture_get_texel_width",
                                 "texture_get_texel_height"};
    // Goes by position with the names above, so both lists have to change together. The counts are
    // fixed except for shader_set_uniform_i and shader_set_uniform_f, which are registered with
    // -1.
    const int32_t counts[] = {1, 0, 2, 2, -1, 2, -1, 2, 1, 2, 1, 0, 2, 1, 1};
    for (int32_t i = 0; i < int32_t(std::size(names)); ++i) {
        int32_t id = -1;
        ASSERT_TRUE(Code_Function_Find(names[i], id)) << names[i];
        EXPECT_EQ(id, i) << names[i];
        const char* name = nullptr;
        BuiltinRoutine routine = nullptr;
        // Starts at -2, because -1 is a count that does occur.
        int32_t argCount = -2;
        uint8_t flag = 9;
        Code_Function_GetInfo(id, name, routine, argCount, flag);
        EXPECT_EQ(argCount, counts[i]) << names[i];
    }
    Code_Function_Free();
}

}  // namespace
