// Games' own programs on the OpenGL back end. A game's vertex and fragment texts are written for
// an older GLSL; they are wrapped, not rewritten: a 3.3 core header, a prelude that maps the
// older names (attribute, varying, texture2D, gl_FragColor) onto the current ones, the text's own
// #version line blanked, "#line 1" so that the compiler's line numbers are the text's, and the
// vertex text's main renamed and called from ours, which places gl_Position the way every
// fixed-function program does (half a pixel right and down, depth 0..1 to -1..1, y negated).
//
// Attributes named by the game are bound to the device's locations by the usage their name ends
// in. The uniform table is the program's active uniforms less the wrapper's own; samplers get the
// texture units 0, 1, ... in table order.
#pragma once
#include <string>
#include <vector>

#include "os/OS_GfxGL.h"

namespace gfxgl {

// The usage and index an attribute name ends in ("in_TextureCoord1": texture coordinates, 1);
// false when it ends in none.
bool AttributeUsage(const char* name, uint8_t& usage, uint8_t& usageIndex);

// The texts the compiler gets for a game's vertex and fragment text.
std::string WrapVertexText(const char* text);
std::string WrapFragmentText(const char* text);

class ProgramGL final : public GfxRefCounted<GfxProgram> {
public:
    explicit ProgramGL(ContextPtr context) : m_context(std::move(context)) {}
    // Compiles, binds the attributes, links and reads the uniforms; false with `log` filled in.
    bool Build(const GfxProgramSource& source, GfxProgramLog& log);

    int32_t GetUniformCount() override { return int32_t(m_uniforms.size()); }
    const GfxUniformDesc* GetUniform(int32_t index) override;

    // Binds the program for a draw into `viewport`.
    void Use(const GfxViewport& viewport);
    GfxResult SetUniform(int32_t index, const void* registers, int32_t registerCount);

private:
    struct Uniform {
        GfxUniformDesc desc;
        std::string name;
        GLint location = -1;
        GLenum glType = 0;
    };
    ~ProgramGL() override;
    bool Link(GLuint vertex, GLuint fragment, const GfxProgramSource& source, GfxProgramLog& log);
    void ReadUniforms(const GfxProgramSource& source);

    ContextPtr m_context;
    GLuint m_name = 0;
    GLint m_viewport = -1;
    std::vector<Uniform> m_uniforms;
};

}  // namespace gfxgl
