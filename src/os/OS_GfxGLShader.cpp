/*
 * Turns a pair of GLSL texts into a linked GL program and lets callers set its uniforms as
 * registers of four 32-bit values. Build wraps and compiles both texts, ties attributes to fixed
 * locations by the ending of their names, links, and then reads the active uniforms into a table,
 * those of the vertex text first. SetUniform takes an index into that table and repacks the
 * registers into the tight layout GL wants. Use makes the program current and passes the viewport
 * that the wrapped vertex text needs, so Build must have succeeded before it. Building the table
 * and setting a uniform both put the previously current program back.
 */
#include "os/OS_GfxGLShader.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace gfxgl {

namespace {

// Names of the wrapper's own: the uniform table leaves them out.
constexpr const char* kWrapPrefix = "gfxwrap_";

// Endings of attribute names and the usage each stands for. No entry is the ending of another, so
// their order does not matter; the match is case-sensitive, which keeps "Binormal" from matching
// "Normal".
const struct {
    const char* suffix;
    uint8_t usage;
} kUsageSuffixes[] = {
    {"Position", GFX_DECLUSAGE_POSITION}, {"Colour", GFX_DECLUSAGE_COLOR},
    {"Color", GFX_DECLUSAGE_COLOR},       {"Normal", GFX_DECLUSAGE_NORMAL},
    {"TextureCoord", GFX_DECLUSAGE_TEXCOORD}, {"TexCoord", GFX_DECLUSAGE_TEXCOORD},
    {"BlendWeight", GFX_DECLUSAGE_BLENDWEIGHT}, {"Tangent", GFX_DECLUSAGE_TANGENT},
    {"Binormal", GFX_DECLUSAGE_BINORMAL},
};

// How a GL uniform type packs: values per register, registers per element.
struct Shape {
    GLenum glType;
    // For matrices these are not the GLSL terms: GL_FLOAT_MAT2x3 has two columns of three floats,
    // so it is listed with 3 columns (values per register) and 2 rows (registers).
    int32_t uniformClass, type, columns, rows;
};
const Shape kShapes[] = {
    {GL_FLOAT, GFX_UNIFORM_SCALAR, GFX_UNIFORM_FLOAT, 1, 1},
    {GL_FLOAT_VEC2, GFX_UNIFORM_VECTOR, GFX_UNIFORM_FLOAT, 2, 1},
    {GL_FLOAT_VEC3, GFX_UNIFORM_VECTOR, GFX_UNIFORM_FLOAT, 3, 1},
    {GL_FLOAT_VEC4, GFX_UNIFORM_VECTOR, GFX_UNIFORM_FLOAT, 4, 1},
    {GL_INT, GFX_UNIFORM_SCALAR, GFX_UNIFORM_INT, 1, 1},
    {GL_INT_VEC2, GFX_UNIFORM_VECTOR, GFX_UNIFORM_INT, 2, 1},
    {GL_INT_VEC3, GFX_UNIFORM_VECTOR, GFX_UNIFORM_INT, 3, 1},
    {GL_INT_VEC4, GFX_UNIFORM_VECTOR, GFX_UNIFORM_INT, 4, 1},
    {GL_UNSIGNED_INT, GFX_UNIFORM_SCALAR, GFX_UNIFORM_INT, 1, 1},
    {GL_UNSIGNED_INT_VEC2, GFX_UNIFORM_VECTOR, GFX_UNIFORM_INT, 2, 1},
    {GL_UNSIGNED_INT_VEC3, GFX_UNIFORM_VECTOR, GFX_UNIFORM_INT, 3, 1},
    {GL_UNSIGNED_INT_VEC4, GFX_UNIFORM_VECTOR, GFX_UNIFORM_INT, 4, 1},
    {GL_BOOL, GFX_UNIFORM_SCALAR, GFX_UNIFORM_BOOL, 1, 1},
    {GL_BOOL_VEC2, GFX_UNIFORM_VECTOR, GFX_UNIFORM_BOOL, 2, 1},
    {GL_BOOL_VEC3, GFX_UNIFORM_VECTOR, GFX_UNIFORM_BOOL, 3, 1},
    {GL_BOOL_VEC4, GFX_UNIFORM_VECTOR, GFX_UNIFORM_BOOL, 4, 1},
    // A register holds one column of a GLSL matrix.
    {GL_FLOAT_MAT2, GFX_UNIFORM_MATRIX, GFX_UNIFORM_FLOAT, 2, 2},
    {GL_FLOAT_MAT3, GFX_UNIFORM_MATRIX, GFX_UNIFORM_FLOAT, 3, 3},
    {GL_FLOAT_MAT4, GFX_UNIFORM_MATRIX, GFX_UNIFORM_FLOAT, 4, 4},
    {GL_FLOAT_MAT2x3, GFX_UNIFORM_MATRIX, GFX_UNIFORM_FLOAT, 3, 2},
    {GL_FLOAT_MAT2x4, GFX_UNIFORM_MATRIX, GFX_UNIFORM_FLOAT, 4, 2},
    {GL_FLOAT_MAT3x2, GFX_UNIFORM_MATRIX, GFX_UNIFORM_FLOAT, 2, 3},
    {GL_FLOAT_MAT3x4, GFX_UNIFORM_MATRIX, GFX_UNIFORM_FLOAT, 4, 3},
    {GL_FLOAT_MAT4x2, GFX_UNIFORM_MATRIX, GFX_UNIFORM_FLOAT, 2, 4},
    {GL_FLOAT_MAT4x3, GFX_UNIFORM_MATRIX, GFX_UNIFORM_FLOAT, 3, 4},
    {GL_SAMPLER_1D, GFX_UNIFORM_OBJECT, GFX_UNIFORM_SAMPLER, 1, 1},
    {GL_SAMPLER_2D, GFX_UNIFORM_OBJECT, GFX_UNIFORM_SAMPLER, 1, 1},
    {GL_SAMPLER_3D, GFX_UNIFORM_OBJECT, GFX_UNIFORM_SAMPLER, 1, 1},
    {GL_SAMPLER_CUBE, GFX_UNIFORM_OBJECT, GFX_UNIFORM_SAMPLER, 1, 1},
    {GL_SAMPLER_2D_SHADOW, GFX_UNIFORM_OBJECT, GFX_UNIFORM_SAMPLER, 1, 1},
};

// Gives null for a type outside the table, and ReadUniforms then leaves that uniform out.
const Shape* FindShape(GLenum glType) {
    for (const Shape& shape : kShapes)
        if (shape.glType == glType) return &shape;
    return nullptr;
}

// Searching backwards from position 0 can match only at the start, so the rest of the text is not
// scanned.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The cast matters because isalnum is undefined for negative values, which a plain char may hold.
bool IsWordCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Whether `word` stands in `text` as a whole identifier.
bool MentionsWord(const char* text, const std::string& word) {
    if (!text || word.empty()) return false;
    // A hit inside a longer identifier is passed over and the search goes on one character later:
    // "tint" is not found in "tint2" or "mytint". Comments in the text are searched like code.
    // Reading just past the word is fine, as at worst it meets the terminator.
    for (const char* at = std::strstr(text, word.c_str()); at; at = std::strstr(at + 1, word.c_str())) {
        const bool before = at > text && IsWordCharacter(at[-1]);
        if (!before && !IsWordCharacter(at[word.size()])) return true;
    }
    return false;
}

// The text with every #version line left empty, so that the line count stays.
std::string WithoutVersion(const char* text) {
    // A null text counts as empty. The lines have to go because the wrappers put their own
    // #version first, and GLSL accepts that directive only at the start.
    std::string out = text ? text : "";
    for (size_t line = 0; line < out.size();) {
        size_t end = out.find('\n', line);
        if (end == std::string::npos) end = out.size();
        size_t at = out.find_first_not_of(" \t", line);
        if (at < end && out[at] == '#') {
            // GLSL allows blanks around the hash sign, so "  #  version 120" is caught too.
            at = out.find_first_not_of(" \t", at + 1);
            if (at < end && out.compare(at, 7, "version") == 0) out.replace(line, end - line, "");
        }
        // Emptying a line moves its newline, so the end is searched again from the line's start,
        // which has not moved.
        line = out.find('\n', line);
        if (line == std::string::npos) break;
        ++line;
    }
    return out;
}

// What the compiler or the linker said about a shader or a program.
std::string InfoLog(GLuint name, void (*getValue)(GLuint, GLenum, GLint*),
                    void (*getLog)(GLuint, GLsizei, GLsizei*, GLchar*)) {
    // The length GL reports includes the terminator and is 0 when there is no log, hence the
    // minimum of one character.
    GLint length = 0;
    getValue(name, GL_INFO_LOG_LENGTH, &length);
    std::string words(size_t(std::max(length, 1)), '\0');
    getLog(name, GLsizei(words.size()), nullptr, words.data());
    // Going through c_str cuts the string at the terminator, so no trailing zeros are returned.
    return words.c_str();
}

// Returns a shader that the caller must delete, or 0 after storing the stage and the compiler's
// words in the log. The log is left alone on success.
GLuint Compile(GLenum kind, const std::string& text, int32_t stage, GfxProgramLog& log) {
    const GLuint shader = glCreateShader(kind);
    const char* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    log.stage = stage;
    log.text = InfoLog(shader, glGetShaderiv, glGetShaderInfoLog);
    glDeleteShader(shader);
    return 0;
}

}  // namespace

// Splits off trailing digits as the index and compares the end of what remains with the table:
// "inTexCoord1" gives the texture coordinate usage with index 1, and a name without digits gets
// index 0. When nothing matches, the outputs are left untouched.
bool AttributeUsage(const char* name, uint8_t& usage, uint8_t& usageIndex) {
    if (!name) return false;
    size_t end = std::strlen(name);
    while (end > 0 && std::isdigit(static_cast<unsigned char>(name[end - 1]))) --end;
    const std::string stem(name, end);
    // The cap keeps the index within its 8 bits: "Color300" gives 255, where a plain cast would
    // give 44. Numbers too long for strtol come back as its maximum and are capped as well.
    const long index = name[end] ? std::min(std::strtol(name + end, nullptr, 10), 255L) : 0;
    for (const auto& entry : kUsageSuffixes) {
        const size_t length = std::strlen(entry.suffix);
        if (stem.size() >= length && stem.compare(stem.size() - length, length, entry.suffix) == 0) {
            usage = entry.usage;
            usageIndex = uint8_t(index);
            return true;
        }
    }
    return false;
}

// The defines let text written with the older keywords compile as version 330. The text's own main
// is renamed so that the wrapper's main can run it and then adjust the position, which is why the
// define is undone before the wrapper's code. The #line directive keeps line numbers in compiler
// messages in step with the source.
std::string WrapVertexText(const char* text) {
    // Dividing w by the width moves the point half a pixel: after the perspective divide 800
    // pixels span 2 units, so 1/800 is half of one pixel's 2/800. The depth line maps the range 0
    // to w onto GL's -w to w. Negating y comes after the shift and puts the picture's top in row
    // 0.
    return std::string("#version 330 core\n#define attribute in\n#define varying out\n#define texture2D texture\n") +
           "#define main gfxwrap_main\n#line 1\n" + WithoutVersion(text) +
           "\n#undef main\n"
           "uniform vec4 gfxwrap_Viewport;  // x, y, width, height\n"
           "void main() {\n"
           "    gfxwrap_main();\n"
           "    vec4 clip = gl_Position;\n"
           "    clip.x += clip.w / gfxwrap_Viewport.z;\n"
           "    clip.y -= clip.w / gfxwrap_Viewport.w;\n"
           "    clip.z = clip.z * 2.0 - clip.w;\n"
           "    clip.y = -clip.y;\n"
           "    gl_Position = clip;\n"
           "}\n";
}

std::string WrapFragmentText(const char* text) {
    std::string head = "#version 330 core\n#define varying in\n#define texture2D texture\n";
    // The core profile has no gl_FragColor, so an output of the wrapper's own takes its place. It
    // is declared only when the text uses that name; a text with its own output stays as it is.
    if (MentionsWord(text, "gl_FragColor"))
        head += "#define gl_FragColor gfxwrap_FragColor\nout vec4 gfxwrap_FragColor;\n";
    return head + "#line 1\n" + WithoutVersion(text);
}

ProgramGL::~ProgramGL() {
    if (m_name && m_context->Usable()) glDeleteProgram(m_name);
}

// Either both stages compile and link, or the result is false and the log tells which step failed.
// The uniforms are read last because their locations exist only in a linked program.
bool ProgramGL::Build(const GfxProgramSource& source, GfxProgramLog& log) {
    const GLuint vertex = Compile(GL_VERTEX_SHADER, WrapVertexText(source.vertex), 0, log);
    if (!vertex) return false;
    const GLuint fragment = Compile(GL_FRAGMENT_SHADER, WrapFragmentText(source.pixel), 1, log);
    const bool linked = fragment && Link(vertex, fragment, source, log);
    // The shaders are no longer needed once linking has been tried. GL keeps a deleted shader
    // alive while it is attached to a program, so this does not harm the linked one.
    glDeleteShader(vertex);
    if (fragment) glDeleteShader(fragment);
    if (linked) ReadUniforms(source);
    return linked;
}

bool ProgramGL::Link(GLuint vertex, GLuint fragment, const GfxProgramSource& source, GfxProgramLog& log) {
    m_name = glCreateProgram();
    glAttachShader(m_name, vertex);
    glAttachShader(m_name, fragment);
    // Locations bound here take effect only at the next link, so this must come before
    // glLinkProgram. Attributes with an unknown ending are left for the linker to place.
    for (int32_t i = 0; i < source.attributeCount; ++i) {
        uint8_t usage = 0, usageIndex = 0;
        if (source.attributes[i] && AttributeUsage(source.attributes[i], usage, usageIndex))
            glBindAttribLocation(m_name, GL_AttributeLocation(usage, usageIndex), source.attributes[i]);
    }
    // Naming an output the program does not have is no error, so this needs no check for which
    // kind of fragment text was wrapped.
    glBindFragDataLocation(m_name, 0, "gfxwrap_FragColor");
    glLinkProgram(m_name);
    GLint ok = GL_FALSE;
    glGetProgramiv(m_name, GL_LINK_STATUS, &ok);
    if (ok) return true;
    // A link failure is reported under the same stage number as a fragment compile failure.
    log.stage = 1;
    log.text = InfoLog(m_name, glGetProgramiv, glGetProgramInfoLog);
    glDeleteProgram(m_name);
    // Zero tells the destructor that there is nothing left to delete.
    m_name = 0;
    return false;
}

void ProgramGL::ReadUniforms(const GfxProgramSource& source) {
    // The wrapper's uniform is looked up separately because the loop below keeps it out of the
    // table.
    m_viewport = glGetUniformLocation(m_name, "gfxwrap_Viewport");
    GLint count = 0, longest = 0;
    glGetProgramiv(m_name, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(m_name, GL_ACTIVE_UNIFORM_MAX_LENGTH, &longest);
    std::vector<char> buffer(size_t(std::max(longest, 1)) + 1);
    for (GLint i = 0; i < count; ++i) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum glType = 0;
        glGetActiveUniform(m_name, GLuint(i), GLsizei(buffer.size()), &length, &size, &glType, buffer.data());
        std::string name(buffer.data(), size_t(length));
        const Shape* shape = FindShape(glType);
        if (!shape || StartsWith(name, "gl_") || StartsWith(name, kWrapPrefix)) continue;
        Uniform u;
        // The location is asked for under the name GL reported, before the array ending is cut
        // off.
        u.location = glGetUniformLocation(m_name, name.c_str());
        // GL reports an array by its first element, so "bones[0]" is stored as "bones".
        if (name.size() > 3 && name.compare(name.size() - 3, 3, "[0]") == 0) name.resize(name.size() - 3);
        u.name = name;
        u.glType = glType;
        GfxUniformDesc& d = u.desc;
        // Only the part before the first bracket or dot is looked for: "lights[0].color" is
        // searched as "lights". A uniform found in both texts counts as belonging to the vertex
        // stage.
        d.vertexStage = MentionsWord(source.vertex, name.substr(0, name.find_first_of("[.")));
        d.uniformClass = shape->uniformClass;
        d.type = shape->type;
        d.columns = shape->columns;
        d.rows = shape->rows;
        d.elements = std::max(size, 1);
        d.bytes = 4 * d.columns * d.rows * d.elements;
        // A boolean takes a whole register for each component, other types one for each row. A
        // bvec3 needs 3 registers, and an array of ten mat4 needs 4 * 10 = 40 and 640 bytes.
        d.registerCount = (d.type == GFX_UNIFORM_BOOL ? d.columns : d.rows) * d.elements;
        m_uniforms.push_back(std::move(u));
    }
    // The vertex program's uniforms come first, as lookups by name expect.
    std::stable_partition(m_uniforms.begin(), m_uniforms.end(), [](const Uniform& u) { return u.desc.vertexStage; });
    // glUniform calls act on the current program, so this one is made current to assign the
    // sampler units, and the earlier one is restored at the end.
    GLint previous = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    glUseProgram(m_name);
    int32_t unit = 0, registers = 0;
    for (Uniform& u : m_uniforms) {
        // The pointer may be taken only now. Adding to the table and reordering it move the
        // strings, and a short string's characters move with it, so an earlier pointer could
        // dangle.
        u.desc.name = u.name.c_str();
        if (u.desc.type != GFX_UNIFORM_SAMPLER) {
            u.desc.registerIndex = registers;
            registers += u.desc.registerCount;
            continue;
        }
        // Samplers are numbered apart from the other uniforms: their register index is their first
        // texture unit. An array of three starting at unit 2 takes 2, 3 and 4 if
        // GFX_SAMPLER_STAGES leaves room.
        u.desc.registerIndex = unit;
        u.desc.registerCount = u.desc.elements;
        std::vector<GLint> units;
        while (int32_t(units.size()) < u.desc.elements && unit < GFX_SAMPLER_STAGES) units.push_back(unit++);
        if (!units.empty()) glUniform1iv(u.location, GLsizei(units.size()), units.data());
    }
    glUseProgram(GLuint(previous));
}

// Gives null outside the table. The pointer refers to the program's own entry, so it must not
// outlive the program.
const GfxUniformDesc* ProgramGL::GetUniform(int32_t index) {
    return index >= 0 && index < GetUniformCount() ? &m_uniforms[size_t(index)].desc : nullptr;
}

// Must be called again when the viewport changes, as the wrapped vertex text divides by its width
// and height; neither may be zero.
void ProgramGL::Use(const GfxViewport& viewport) {
    glUseProgram(m_name);
    glUniform4f(m_viewport, float(viewport.x), float(viewport.y), float(viewport.width), float(viewport.height));
}

namespace {

// Matrices go without transposing, since each register holds one GLSL column and the packed values
// already run column by column. The default case serves GL_FLOAT_MAT4x3, the one float type of
// kShapes not named above it.
void SendFloats(GLenum glType, GLint location, GLsizei elements, const float* values) {
    switch (glType) {
        case GL_FLOAT: glUniform1fv(location, elements, values); break;
        case GL_FLOAT_VEC2: glUniform2fv(location, elements, values); break;
        case GL_FLOAT_VEC3: glUniform3fv(location, elements, values); break;
        case GL_FLOAT_VEC4: glUniform4fv(location, elements, values); break;
        case GL_FLOAT_MAT2: glUniformMatrix2fv(location, elements, GL_FALSE, values); break;
        case GL_FLOAT_MAT3: glUniformMatrix3fv(location, elements, GL_FALSE, values); break;
        case GL_FLOAT_MAT4: glUniformMatrix4fv(location, elements, GL_FALSE, values); break;
        case GL_FLOAT_MAT2x3: glUniformMatrix2x3fv(location, elements, GL_FALSE, values); break;
        case GL_FLOAT_MAT2x4: glUniformMatrix2x4fv(location, elements, GL_FALSE, values); break;
        case GL_FLOAT_MAT3x2: glUniformMatrix3x2fv(location, elements, GL_FALSE, values); break;
        case GL_FLOAT_MAT3x4: glUniformMatrix3x4fv(location, elements, GL_FALSE, values); break;
        case GL_FLOAT_MAT4x2: glUniformMatrix4x2fv(location, elements, GL_FALSE, values); break;
        default: glUniformMatrix4x3fv(location, elements, GL_FALSE, values); break;
    }
}

// Signed integers and booleans share the signed calls. Unsigned uniforms need their own, because
// GL rejects the signed calls for them; the bits are passed on unchanged.
void SendIntegers(GLenum glType, int32_t columns, GLint location, GLsizei elements, const GLint* values) {
    const bool unsignedType = glType == GL_UNSIGNED_INT || glType == GL_UNSIGNED_INT_VEC2 ||
                              glType == GL_UNSIGNED_INT_VEC3 || glType == GL_UNSIGNED_INT_VEC4;
    const GLuint* bits = reinterpret_cast<const GLuint*>(values);
    switch (columns) {
        case 1: unsignedType ? glUniform1uiv(location, elements, bits) : glUniform1iv(location, elements, values); break;
        case 2: unsignedType ? glUniform2uiv(location, elements, bits) : glUniform2iv(location, elements, values); break;
        case 3: unsignedType ? glUniform3uiv(location, elements, bits) : glUniform3iv(location, elements, values); break;
        default: unsignedType ? glUniform4uiv(location, elements, bits) : glUniform4iv(location, elements, values); break;
    }
}

}  // namespace

// Takes registers of four 32-bit values each and sends them from the uniform's first element on.
// The values are reinterpreted and not converted, so a float uniform must be given floats and an
// integer one integers.
GfxResult ProgramGL::SetUniform(int32_t index, const void* registers, int32_t registerCount) {
    if (index < 0 || index >= GetUniformCount() || !registers || registerCount < 0) return GFXERR_INVALIDCALL;
    if (!m_context->Usable()) return GFX_E_FAIL;
    const Uniform& u = m_uniforms[size_t(index)];
    const GfxUniformDesc& d = u.desc;
    // Samplers keep the units they were given.
    if (d.type == GFX_UNIFORM_SAMPLER || registerCount == 0) return GFX_OK;
    const bool boolean = d.type == GFX_UNIFORM_BOOL;
    const int32_t perElement = boolean ? d.columns : d.rows;
    // A partly given element counts as a whole one: 6 registers for an array of mat4 make (6 + 3)
    // / 4 = 2 elements, and the two missing columns are sent as zeros. Registers beyond the
    // array's end are ignored.
    const int32_t elements = std::min((registerCount + perElement - 1) / perElement, d.elements);
    std::vector<uint32_t> packed(size_t(elements * d.columns * d.rows), 0);
    const uint32_t* in = static_cast<const uint32_t*>(registers);
    const int32_t used = std::min(registerCount, elements * perElement);
    for (int32_t r = 0; r < used; ++r) {
        // A boolean component is the first value of its register, with nonzero bits counting as
        // true. Other types drop the unused tail of each register: for a vec3 array, a b c d and e
        // f g h become a b c e f g.
        if (boolean) packed[size_t(r)] = in[4 * r] != 0;
        else std::copy(in + 4 * r, in + 4 * r + d.columns, packed.begin() + r * d.columns);
    }
    GLint previous = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    // The uniform calls reach only the current program, so another one is swapped out here and put
    // back after the values are sent.
    if (GLuint(previous) != m_name) glUseProgram(m_name);
    if (d.type == GFX_UNIFORM_FLOAT)
        SendFloats(u.glType, u.location, elements, reinterpret_cast<const float*>(packed.data()));
    else
        SendIntegers(u.glType, d.columns, u.location, elements, reinterpret_cast<const GLint*>(packed.data()));
    if (GLuint(previous) != m_name) glUseProgram(GLuint(previous));
    return GFX_OK;
}

}  // namespace gfxgl
