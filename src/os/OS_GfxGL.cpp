// The OpenGL 3.3 core back end of the device layer, through libepoxy, in the window of
// OS_Window. Provides every device call; draws the fixed-function stages with the programs of
// OS_GfxGLFixed.cpp.
//
// The back buffer is a framebuffer object of our own (8-bit colour and depth-stencil, multisampled
// when asked); Present copies it to the window, flipped so that its row 0 is the window's top row,
// and stretched to the client area. The picture stays in it between frames.
//
// Cannot: lose the device (it is never "lost"), report the vertical blank (GetRasterStatus answers
// GFXERR_NOTAVAILABLE), lock multisampled or depth surfaces, or offer compressed texture formats.
// Adapters are SDL's displays, all drawn by the one GL context; the adapter description is the GL
// renderer's name. The extended system is the plain one: every pool behaves alike here.
#include "os/OS_GfxGL.h"
#include "os/OS_GfxGLShader.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "os/OS_Display.h"
#include "os/OS_Window.h"

namespace gfxgl {

namespace {

// Size of m_targets and of the draw-buffer list. GetDeviceCaps clamps numSimultaneousRTs to it,
// and SetRenderTarget checks its index against that figure, so raising the one without the other
// must not happen.
constexpr int32_t kMaxTargets = 4;
// The least size in bytes, 1 MiB, that DrawPrimitiveUP gives its stream buffer.
constexpr size_t kStreamStart = 1 << 20;
// Must stay a multiple of 6, so that a run ends between two pairs of triangles, and must not pass
// the 1023 vertices named in Draw.
constexpr uint32_t kRectangleRun = 1020;  // vertices: 170 pairs of triangles

// The values as the game set them, one record per stage. They are kept because GL folds the min
// and mip filters into a single parameter, so a change of either needs the other to be at hand.
struct SamplerValues {
    uint32_t mag = GFX_FILTER_POINT;
    uint32_t min = GFX_FILTER_POINT;
    uint32_t mip = GFX_FILTER_NONE;
    uint32_t addressU = GFX_ADDRESS_WRAP;
    uint32_t addressV = GFX_ADDRESS_WRAP;
};

// The render states a device starts with (and returns to at Reset); depth testing follows the
// automatic depth buffer.
const struct {
    int32_t state;
    uint32_t value;
} kDefaultStates[] = {
    {GFX_RS_FILLMODE, GFX_FILL_SOLID},
    {GFX_RS_SHADEMODE, GFX_SHADE_GOURAUD},
    {GFX_RS_ZWRITEENABLE, 1},
    {GFX_RS_ALPHATESTENABLE, 0},
    {GFX_RS_SRCBLEND, GFX_BLEND_ONE},
    {GFX_RS_DESTBLEND, GFX_BLEND_ZERO},
    {GFX_RS_CULLMODE, GFX_CULL_CCW},
    {GFX_RS_ZFUNC, GFX_CMP_LESSEQUAL},
    {GFX_RS_ALPHAREF, 0},
    {GFX_RS_ALPHAFUNC, GFX_CMP_ALWAYS},
    {GFX_RS_ALPHABLENDENABLE, 0},
    {GFX_RS_FOGENABLE, 0},
    {GFX_RS_STENCILENABLE, 0},
    {GFX_RS_STENCILFAIL, GFX_STENCILOP_KEEP},
    {GFX_RS_STENCILZFAIL, GFX_STENCILOP_KEEP},
    {GFX_RS_STENCILPASS, GFX_STENCILOP_KEEP},
    {GFX_RS_STENCILFUNC, GFX_CMP_ALWAYS},
    {GFX_RS_STENCILREF, 0},
    {GFX_RS_STENCILMASK, 0xFFFFFFFFu},
    {GFX_RS_STENCILWRITEMASK, 0xFFFFFFFFu},
    {GFX_RS_COLORWRITEENABLE, 0xF},
};

// Render state values travel as 32-bit integers, and the fog distances and density are floats
// whose bits are passed unchanged: 0x3F800000 comes out as 1.0. The memcpy reinterprets the bits
// without breaking the aliasing rules.
float FloatFromBits(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Right and bottom are exclusive, so {0, 0, 640, 480} fits a 640 x 480 surface. Empty and mirrored
// rectangles are refused as well as those that reach outside.
bool ValidRect(const GfxRect& r, const GfxSurfaceDesc& d) {
    return r.left >= 0 && r.top >= 0 && r.right <= d.width && r.bottom <= d.height && r.left < r.right &&
           r.top < r.bottom;
}

// The inverse of the upper 3 x 3 of a row-vector matrix, row-major; identity when singular.
void NormalMatrix(const float m[16], float out[9]) {
    // The translation of a row-vector matrix lies in m[12] to m[14] and is left out, since moving
    // an object does not turn its normals.
    const float a = m[0], b = m[1], c = m[2], d = m[4], e = m[5], f = m[6], g = m[8], h = m[9], i = m[10];
    const float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    // A matrix that flattens an axis, such as a scale of 0 along z, has no inverse; the identity
    // keeps the division below from filling the result with infinities.
    if (det == 0.0f) {
        const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        std::copy(identity, identity + 9, out);
        return;
    }
    const float s = 1.0f / det;
    // The adjugate divided by the determinant. For a uniform scale of 2, det is 8 and s is 1/8, so
    // each diagonal element becomes 4 / 8 = 0.5 and the others stay 0.
    const float inverse[9] = {(e * i - f * h) * s, (c * h - b * i) * s, (b * f - c * e) * s,
                              (f * g - d * i) * s, (a * i - c * g) * s, (c * d - a * f) * s,
                              (d * h - e * g) * s, (b * g - a * h) * s, (a * e - b * d) * s};
    // The shader multiplies column vectors, so it takes the inverse itself (transposed upload).
    std::copy(inverse, inverse + 9, out);
}

// Attaching renderbuffer 0 empties the attachment point whether it held a renderbuffer or a
// texture, so callers need not know which kind of surface was there.
void Detach(GLenum target, GLenum attachment) {
    glFramebufferRenderbuffer(target, attachment, GL_RENDERBUFFER, 0);
}

// The device itself. Setters either go straight to GL or are stored in m_fixed for the shaders;
// render targets are only noted, and BindTargets attaches them when a draw or clear needs them.
// Bound objects are held by reference count. The casts from interface to GL class are unchecked,
// so objects passed in must come from this back end.
class DeviceGL final : public IGfxDevice {
public:
    // Makes no GL calls: Create does the work that can fail, and the destructor copes with a
    // device for which it failed half way, because GL ignores the name 0 on deletion and the
    // surface pointers start null.
    DeviceGL(ContextPtr context, SDL_Window* window, const GfxCaps& caps, const GfxDisplayMode& mode)
        : m_context(std::move(context)), m_window(window), m_caps(caps), m_mode(mode) {}

    // Gives back the references first, then the GL names. The back buffer and automatic depth
    // buffer are counted once by the device and again by their bindings, so both ReleaseBindings
    // and DropBuffers are needed.
    ~DeviceGL() override {
        // A reset keeps the game's program: the shader above stays the current one.
        Hold<ProgramGL>(m_program, nullptr);
        ReleaseBindings();
        DropBuffers();
        m_programs.Clear(m_context->Usable());
        // Without a usable context no GL call may be made, so the names are simply left.
        if (!m_context->Usable()) return;
        glDeleteFramebuffers(1, &m_fbo);
        glDeleteVertexArrays(1, &m_vao);
        glDeleteBuffers(1, &m_streamBuffer);
        glDeleteSamplers(GFX_SAMPLER_STAGES, m_samplers);
        glDeleteTextures(1, &m_white);
        // The context outlives the device and must not go on naming a framebuffer that has just
        // been deleted.
        m_context->deviceDraw = 0;
    }

    // Makes the objects that live as long as the device, then the buffers, which Reset can
    // replace. The vertex array stays bound from here on, because a core profile cannot draw
    // without one, and each sampler object stays bound to its unit, so ApplySampler only has to
    // change the object's parameters.
    bool Create(GfxPresentParams& params) {
        glGenFramebuffers(1, &m_fbo);
        m_context->deviceDraw = m_fbo;
        glGenVertexArrays(1, &m_vao);
        glBindVertexArray(m_vao);
        glGenBuffers(1, &m_streamBuffer);
        glGenSamplers(GFX_SAMPLER_STAGES, m_samplers);
        for (int32_t stage = 0; stage < GFX_SAMPLER_STAGES; ++stage) glBindSampler(GLuint(stage), m_samplers[stage]);
        // One opaque white texel, which SetTexture binds to stage 0 when the game has no texture
        // there. Multiplying by it leaves a colour unchanged, whereas an unbound unit would sample
        // as black.
        const uint32_t white = 0xFFFFFFFFu;
        glGenTextures(1, &m_white);
        glActiveTexture(ContextGL::kScratchUnit);
        glBindTexture(GL_TEXTURE_2D, m_white);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, &white);  // as A8R8G8B8
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glBindTexture(GL_TEXTURE_2D, 0);
        // GL by default takes the values of a flat-shaded primitive from its last vertex; this
        // makes it the first.
        glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
        // Dithering is on in a new GL context; turned off, it cannot alter the colours that are
        // written.
        glDisable(GL_DITHER);
        return MakeBuffers(params);
    }

    // ---- life ----
    GfxResult TestCooperativeLevel() override { return GFX_OK; }

    // Bindings and buffers go first, then the window changes mode, and only then are new buffers
    // made, since a width or height of 0 in params is filled in from the window's drawable size.
    // The game's program stays set.
    GfxResult Reset(GfxPresentParams& params) override {
        ReleaseBindings();
        DropBuffers();
        OS_Window_SetFullscreen(!params.windowed);
        return MakeBuffers(params) ? GFX_OK : GFXERR_INVALIDCALL;
    }

    // The flag only enforces that BeginScene and EndScene alternate; draws, clears and Present do
    // not look at it.
    GfxResult BeginScene() override {
        if (m_inScene) return GFXERR_INVALIDCALL;
        m_inScene = true;
        return GFX_OK;
    }

    GfxResult EndScene() override {
        if (!m_inScene) return GFXERR_INVALIDCALL;
        m_inScene = false;
        return GFX_OK;
    }

    GfxResult Present() override {
        int width = 0, height = 0;
        SDL_GL_GetDrawableSize(m_window, &width, &height);
        // A window without drawable area, as when minimised, shows nothing, and the call still
        // succeeds.
        if (width > 0 && height > 0) {
            // GL cannot stretch or flip while it reads multisampled pixels, so the resolved copy
            // is shown. It has to be fetched before BindRead, because resolving uses the scratch
            // framebuffers itself and leaves them detached.
            const SurfaceGL* shown = Resolved(*m_backBuffer);
            const GfxSurfaceDesc& size = shown->desc;
            BindRead(*shown);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            const bool same = size.width == width && size.height == height;
            // The target rectangle runs from height down to 0 because GL counts the window's rows
            // from the bottom: in a window 480 high, picture row 0 lands in GL row 479, the
            // topmost. Linear filtering is used only when the sizes differ, so an unscaled picture
            // stays exact.
            glBlitFramebuffer(0, 0, size.width, size.height, 0, height, width, 0, GL_COLOR_BUFFER_BIT,
                              same ? GL_NEAREST : GL_LINEAR);
            UnbindRead(*shown);
            SDL_GL_SwapWindow(m_window);
            // The window's framebuffer was bound for the copy; later GL work expects the device's
            // own one again.
            m_context->RestoreDraw();
        }
        return GFX_OK;
    }

    GfxResult GetRasterStatus(GfxRasterStatus& status) override {
        // The caller gets a cleared status along with the error, not leftover values.
        status = GfxRasterStatus{};
        return GFXERR_NOTAVAILABLE;
    }

    GfxResult GetDeviceCaps(GfxCaps& caps) override {
        caps = m_caps;
        return GFX_OK;
    }

    GfxResult GetDisplayMode(GfxDisplayMode& mode) override {
        mode = m_mode;
        return GFX_OK;
    }

    // ---- state ----
    GfxResult SetRenderState(int32_t state, uint32_t value) override {
        // States that GL has a switch for are applied at once. The rest, such as alpha test, shade
        // mode, fog and lighting, end in SetFixedState, where they become input for the shaders.
        switch (state) {
            case GFX_RS_ZENABLE:
                // Remembered because Draw attaches the depth-stencil surface only while the depth
                // or stencil test is on.
                m_depthTest = value != 0;
                value ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
                break;
            case GFX_RS_FILLMODE:
                glPolygonMode(GL_FRONT_AND_BACK, PolygonMode(value));
                break;
            case GFX_RS_ZWRITEENABLE:
                // Kept so that Clear and ApplyPendingClear, which must force depth writes on, can
                // put the game's choice back.
                m_depthWrite = value != 0;
                glDepthMask(m_depthWrite);
                break;
            case GFX_RS_SRCBLEND:
                m_sourceBlend = value;
                ApplyBlend();
                break;
            case GFX_RS_DESTBLEND:
                m_destinationBlend = value;
                ApplyBlend();
                break;
            case GFX_RS_CULLMODE:
                ApplyCull(value);
                break;
            case GFX_RS_ZFUNC:
                glDepthFunc(CompareFunction(value));
                break;
            case GFX_RS_ALPHABLENDENABLE:
                value ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
                break;
            case GFX_RS_STENCILENABLE:
                m_stencilTest = value != 0;
                value ? glEnable(GL_STENCIL_TEST) : glDisable(GL_STENCIL_TEST);
                break;
            case GFX_RS_STENCILFAIL:
            case GFX_RS_STENCILZFAIL:
            case GFX_RS_STENCILPASS:
            case GFX_RS_STENCILFUNC:
            case GFX_RS_STENCILREF:
            case GFX_RS_STENCILMASK:
            case GFX_RS_STENCILWRITEMASK:
                SetStencil(state, value);
                break;
            case GFX_RS_COLORWRITEENABLE:
                // Only the low four bits count, one per channel. The value is kept because Clear
                // opens all channels for a moment and then restores this mask.
                m_colourMask = value & 0xF;
                ApplyColourMask(m_colourMask);
                break;
            default:
                return SetFixedState(state, value);
        }
        return GFX_OK;
    }

    // A stage out of range is an error, but an unknown sampler state is accepted and ignored, so a
    // game may set states that have no counterpart here.
    GfxResult SetSamplerState(int32_t stage, int32_t type, uint32_t value) override {
        if (stage < 0 || stage >= GFX_SAMPLER_STAGES) return GFXERR_INVALIDCALL;
        SamplerValues& sampler = m_samplerValues[stage];
        switch (type) {
            case GFX_SAMP_ADDRESSU:
                sampler.addressU = value;
                break;
            case GFX_SAMP_ADDRESSV:
                sampler.addressV = value;
                break;
            case GFX_SAMP_MAGFILTER:
                sampler.mag = value;
                break;
            case GFX_SAMP_MINFILTER:
                sampler.min = value;
                break;
            case GFX_SAMP_MIPFILTER:
                sampler.mip = value;
                break;
            default:
                return GFX_OK;
        }
        ApplySampler(stage);
        return GFX_OK;
    }

    GfxResult SetTextureStageState(int32_t stage, int32_t type, uint32_t value) override {
        // Only stage 0 and its six colour and alpha settings have an effect; other stages and
        // types are accepted without doing anything.
        if (stage != 0 || type < GFX_TSS_COLOROP || type > GFX_TSS_ALPHAARG2) return GFX_OK;
        uint32_t* slots = type <= GFX_TSS_COLORARG2 ? m_fixed.colourOp : m_fixed.alphaOp;
        // Relies on the six types being consecutive numbers, three for colour and then three for
        // alpha. The type at offset 4 from GFX_TSS_COLOROP, for example, goes to alphaOp[4 % 3],
        // that is alphaOp[1].
        slots[(type - GFX_TSS_COLOROP) % 3] = value;
        Changed();
        return GFX_OK;
    }

    GfxResult SetTexture(int32_t stage, GfxTexture* texture) override {
        if (stage < 0 || stage >= GFX_SAMPLER_STAGES) return GFXERR_INVALIDCALL;
        TextureGL* gl = static_cast<TextureGL*>(texture);
        // A texture object without a GL name has nothing to bind; it is refused before any
        // reference count is touched.
        if (gl && !gl->name) return GFXERR_INVALIDCALL;
        // The new texture is counted before the old one is released: when both are the same
        // object, releasing first could destroy it.
        if (gl) gl->AddRef();
        if (m_textures[stage]) m_textures[stage]->Release();
        m_textures[stage] = gl;
        glActiveTexture(GLenum(GL_TEXTURE0 + stage));
        // Stage 0 falls back to the white texel, the other stages to no texture at all.
        glBindTexture(GL_TEXTURE_2D, gl ? gl->name : (stage == 0 ? m_white : 0));
        return GFX_OK;
    }

    GfxResult SetTransform(int32_t type, const float matrix[16]) override {
        float* target = type == GFX_TS_WORLD        ? m_fixed.world
                        : type == GFX_TS_VIEW       ? m_fixed.view
                        : type == GFX_TS_PROJECTION ? m_fixed.projection
                                                    : nullptr;
        // World, view and projection are the only matrices kept; any other type is an error and
        // leaves the state alone.
        if (!target) return GFXERR_INVALIDCALL;
        std::copy(matrix, matrix + 16, target);
        // The normal matrix is derived from the world matrix alone, so it is worked out once here
        // and not at each draw.
        if (type == GFX_TS_WORLD) NormalMatrix(matrix, m_fixed.normalMatrix);
        Changed();
        return GFX_OK;
    }

    // The viewport has three users: GL's transform, the shaders by way of m_fixed and UseProgram,
    // and Clear, which limits itself to this rectangle. The y coordinate needs no flip, because
    // row 0 of a target is the picture's top.
    GfxResult SetViewport(const GfxViewport& viewport) override {
        if (viewport.width <= 0 || viewport.height <= 0) return GFXERR_INVALIDCALL;
        m_fixed.viewport = viewport;
        glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
        glDepthRange(viewport.minZ, viewport.maxZ);
        Changed();
        return GFX_OK;
    }

    GfxResult SetMaterial(const GfxMaterial& material) override {
        m_fixed.material = material;
        Changed();
        return GFX_OK;
    }

    GfxResult SetLight(int32_t index, const GfxLight& light) override {
        if (index < 0 || index >= GFX_MAX_LIGHTS) return GFXERR_INVALIDCALL;
        m_fixed.lights[index] = light;
        Changed();
        return GFX_OK;
    }

    // Switching a light and describing it are independent: SetLight stores values for a light that
    // is off, and LightEnable does not change them, so the two may come in either order.
    GfxResult LightEnable(int32_t index, bool on) override {
        if (index < 0 || index >= GFX_MAX_LIGHTS) return GFXERR_INVALIDCALL;
        m_fixed.lightOn[index] = on;
        Changed();
        return GFX_OK;
    }

    // ---- geometry ----
    GfxResult SetFVF(uint32_t fvf) override {
        // SetFVF and SetVertexDeclaration write the same m_layout, so whichever was called last
        // decides how vertices are read.
        m_layout = LayoutFromFVF(fvf);
        return GFX_OK;
    }

    GfxResult CreateVertexDeclaration(const GfxVertexElement* elements, GfxVertexDeclaration** out) override {
        if (!elements) return GFXERR_INVALIDCALL;
        *out = new DeclarationGL(elements);
        return GFX_OK;
    }

    GfxResult SetVertexDeclaration(GfxVertexDeclaration* declaration) override {
        // The layout is copied, so the declaration need not stay alive while it is in use, and no
        // reference is taken. A null declaration leaves an empty layout.
        m_layout = declaration ? static_cast<DeclarationGL*>(declaration)->layout : VertexLayout{};
        return GFX_OK;
    }

    // Of the usage flags only the dynamic one matters here; the two unnamed arguments are ignored.
    // A buffer of length 0 is refused.
    GfxResult CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t, int32_t, GfxVertexBuffer** out) override {
        if (length == 0) return GFXERR_INVALIDCALL;
        *out = new VertexBufferGL(m_context, length, (usage & GFX_USAGE_DYNAMIC) != 0);
        return glGetError() == GL_NO_ERROR ? GFX_OK : GFX_E_OUTOFMEMORY;
    }

    // There is a single stream, number 0. A stride of 0 is stored as it is and stands for the
    // layout's own stride, which is looked up at draw time, so buffer and layout can be set in
    // either order.
    GfxResult SetStreamSource(int32_t stream, GfxVertexBuffer* buffer, uint32_t offset, uint32_t stride) override {
        if (stream != 0) return GFXERR_INVALIDCALL;
        VertexBufferGL* gl = static_cast<VertexBufferGL*>(buffer);
        if (gl) gl->AddRef();
        if (m_stream) m_stream->Release();
        m_stream = gl;
        m_streamOffset = offset;
        m_streamStride = stride;
        return GFX_OK;
    }

    GfxResult DrawPrimitive(int32_t kind, uint32_t startVertex, uint32_t primitiveCount) override {
        if (!m_stream) return GFXERR_INVALIDCALL;
        const size_t stride = m_streamStride ? m_streamStride : m_layout.stride;
        // Prepare is told the byte range the draw will read, before the draw is issued. With a
        // stride of 32, start vertex 10 and two listed triangles, that is 192 bytes from
        // m_streamOffset + 320.
        m_stream->Prepare(m_streamOffset + stride * startVertex, stride * OS_Gfx_VertexCount(kind, primitiveCount));
        return Draw(kind, primitiveCount, m_stream->name, m_streamOffset, m_streamStride, startVertex);
    }

    // Appends the vertices to a streaming buffer and draws from there. Each call writes behind the
    // data of the calls before it, so GL need not wait for earlier draws that still read the
    // buffer.
    GfxResult DrawPrimitiveUP(int32_t kind, uint32_t primitiveCount, const void* vertices, uint32_t stride) override {
        const size_t bytes = size_t(OS_Gfx_VertexCount(kind, primitiveCount)) * stride;
        // Nothing to draw counts as success, even with a null pointer; a null pointer with
        // vertices to read is an error.
        if (!vertices || bytes == 0) return bytes == 0 ? GFX_OK : GFXERR_INVALIDCALL;
        glBindBuffer(GL_ARRAY_BUFFER, m_streamBuffer);
        if (m_streamUsed + bytes > m_streamCapacity) {
            // The capacity never shrinks: the first small draw gets 1 MiB, a draw of 3 MiB raises
            // it to 6 MiB. Calling glBufferData with no data gives the buffer fresh storage while
            // pending draws keep the old one, so filling can begin again at 0.
            m_streamCapacity = std::max(m_streamCapacity, std::max(kStreamStart, bytes * 2));
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_streamCapacity), nullptr, GL_STREAM_DRAW);
            m_streamUsed = 0;
        }
        const size_t base = m_streamUsed;
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(base), GLsizeiptr(bytes), vertices);
        // The next block starts at a multiple of 16: after 100 bytes at base 0, (100 + 15) & ~15
        // gives 112. This may pass the capacity by a few bytes, which the test above catches on
        // the next call.
        m_streamUsed = (base + bytes + 15) & ~size_t(15);
        return Draw(kind, primitiveCount, m_streamBuffer, base, stride, 0);
    }

    // ---- textures and targets ----
    GfxResult CreateTexture(int32_t width, int32_t height, int32_t levels, uint32_t usage, int32_t format,
                            int32_t pool, GfxTexture** out) override {
        const PixelFormat* pixel = FindPixelFormat(format);
        if (!pixel) return GFXERR_NOTAVAILABLE;
        if (width < 1 || height < 1 || width > m_caps.maxTextureWidth || height > m_caps.maxTextureHeight)
            return GFXERR_INVALIDCALL;
        // Textures that are drawn into are accepted only in the default pool.
        if ((usage & (GFX_USAGE_RENDERTARGET | GFX_USAGE_DEPTHSTENCIL)) && pool != GFX_POOL_DEFAULT)
            return GFXERR_INVALIDCALL;
        TextureGL* texture = new TextureGL(m_context, width, height, levels, usage, pool, pixel);
        if (!texture->Create()) {
            // Releasing drops the creator's reference and with it the object; the out pointer is
            // written only after success.
            texture->Release();
            return GFX_E_OUTOFMEMORY;
        }
        *out = texture;
        return GFX_OK;
    }

    GfxResult UpdateTexture(GfxTexture* source, GfxTexture* destination) override {
        if (!source || !destination) return GFXERR_INVALIDCALL;
        return static_cast<TextureGL*>(source)->CopyTo(*static_cast<TextureGL*>(destination));
    }

    GfxResult CreateRenderTarget(int32_t width, int32_t height, int32_t format, int32_t samples, bool lockable,
                                 GfxSurface** out) override {
        const PixelFormat* pixel = FindPixelFormat(format);
        // A lockable target may not be multisampled; a sample count of 0 or 1 both mean an
        // ordinary one.
        if (!pixel || pixel->depth || (lockable && samples > 1)) return GFXERR_INVALIDCALL;
        return MakeSurface(width, height, pixel, GFX_USAGE_RENDERTARGET, samples, lockable, out);
    }

    // The unnamed flag, in the place where CreateRenderTarget has lockable, is ignored: depth
    // surfaces are always made unlockable.
    GfxResult CreateDepthStencilSurface(int32_t width, int32_t height, int32_t format, int32_t samples, bool,
                                        GfxSurface** out) override {
        const PixelFormat* pixel = FindPixelFormat(format);
        if (!pixel || !pixel->depth) return GFXERR_INVALIDCALL;
        return MakeSurface(width, height, pixel, GFX_USAGE_DEPTHSTENCIL, samples, false, out);
    }

    GfxResult GetRenderTarget(int32_t index, GfxSurface** out) override {
        if (index < 0 || index >= kMaxTargets || !m_targets[index]) return GFXERR_INVALIDCALL;
        // The caller receives a reference of its own and has to release it, as with
        // GetDepthStencilSurface and GetBackBuffer.
        m_targets[index]->AddRef();
        *out = m_targets[index];
        return GFX_OK;
    }

    GfxResult SetRenderTarget(int32_t index, GfxSurface* surface) override {
        // Target 0 can be replaced but not removed, whereas the others may be set to null. The
        // limit is the number of targets reported in the caps, which is at most kMaxTargets.
        if (index < 0 || index >= m_caps.numSimultaneousRTs || (index == 0 && !surface)) return GFXERR_INVALIDCALL;
        SurfaceGL* gl = static_cast<SurfaceGL*>(surface);
        if (gl && (gl->pixel->depth || !(gl->desc.usage & GFX_USAGE_RENDERTARGET))) return GFXERR_INVALIDCALL;
        Hold(m_targets[index], gl);
        m_targetsChanged = true;
        // Changing target 0 resets the viewport to the whole new surface, so a game that wants
        // another viewport has to set it after the target.
        if (index == 0) SetViewport(GfxViewport{0, 0, gl->desc.width, gl->desc.height, 0.0f, 1.0f});
        return GFX_OK;
    }

    GfxResult GetDepthStencilSurface(GfxSurface** out) override {
        if (!m_depth) return GFXERR_INVALIDCALL;
        m_depth->AddRef();
        *out = m_depth;
        return GFX_OK;
    }

    GfxResult SetDepthStencilSurface(GfxSurface* surface) override {
        SurfaceGL* gl = static_cast<SurfaceGL*>(surface);
        // Null is allowed and means drawing without depth and stencil; a colour surface is
        // refused.
        if (gl && !gl->pixel->depth) return GFXERR_INVALIDCALL;
        Hold(m_depth, gl);
        m_targetsChanged = true;
        return GFX_OK;
    }

    GfxResult GetBackBuffer(GfxSurface** out) override {
        m_backBuffer->AddRef();
        *out = m_backBuffer;
        return GFX_OK;
    }

    GfxResult StretchRect(GfxSurface* source, const GfxRect* sourceRect, GfxSurface* destination,
                          const GfxRect* destinationRect, uint32_t filter) override {
        SurfaceGL* from = static_cast<SurfaceGL*>(source);
        SurfaceGL* to = static_cast<SurfaceGL*>(destination);
        // Colour and depth cannot be mixed, and a multisampled surface can be a source but not a
        // destination.
        if (!from || !to || from->pixel->depth != to->pixel->depth || to->desc.multiSampleType > 1)
            return GFXERR_INVALIDCALL;
        GfxRect fr = sourceRect ? *sourceRect : GfxRect{0, 0, from->desc.width, from->desc.height};
        const GfxRect tr = destinationRect ? *destinationRect : GfxRect{0, 0, to->desc.width, to->desc.height};
        if (!ValidRect(fr, from->desc) || !ValidRect(tr, to->desc)) return GFXERR_INVALIDCALL;
        const bool scaled = fr.right - fr.left != tr.right - tr.left || fr.bottom - fr.top != tr.bottom - tr.top;
        // Depth surfaces are copied only whole and at the same size, without rectangles.
        if (from->pixel->depth && (scaled || sourceRect || destinationRect)) return GFXERR_INVALIDCALL;
        // A multisampled picture is resolved at its own size before it is scaled.
        if (scaled && from->desc.multiSampleType > 1) from = Resolved(*from);
        // The source rectangle stays valid after resolving, because the resolved copy has the
        // surface's own size. Depth is copied with nearest filtering whatever was asked, since GL
        // accepts nothing else for it.
        Blit(*from, fr, *to, tr, filter == GFX_TEXF_LINEAR && !from->pixel->depth ? GL_LINEAR : GL_NEAREST);
        return GFX_OK;
    }

    GfxResult Clear(uint32_t flags, uint32_t colour, float z, uint32_t stencil) override {
        const GfxViewport& v = m_fixed.viewport;
        const uint32_t depthFlags = flags & (GFX_CLEAR_ZBUFFER | GFX_CLEAR_STENCIL);
        // When the viewport covers the whole depth surface, its clear is only noted on the surface
        // and carried out when the contents are next needed. A viewport of 640 x 480 at 0, 0
        // covers a 640 x 480 surface; a smaller one leads to the direct clear below, which must
        // keep the rest.
        if (depthFlags && m_depth && v.x <= 0 && v.y <= 0 && v.x + v.width >= m_depth->desc.width &&
            v.y + v.height >= m_depth->desc.height) {
            DeferClear(*m_depth, depthFlags, z, stencil);
            flags &= ~depthFlags;
            if (!flags) return GFX_OK;
        }
        // The depth surface is attached only for a partial clear. BindTargets first carries out
        // any waiting full clear, so the partial one lands on top of it.
        BindTargets((flags & depthFlags) != 0);
        // glClear ignores the viewport but obeys the scissor, which therefore stands in for it. It
        // is switched on only after BindTargets, because a waiting clear done there has to reach
        // the entire surface.
        glEnable(GL_SCISSOR_TEST);
        glScissor(v.x, v.y, v.width, v.height);
        GLbitfield bits = 0;
        if (flags & GFX_CLEAR_TARGET) {
            // Write masks also apply to glClear, so a clear opens those it needs, whatever the
            // game has set.
            ApplyColourMask(0xF);
            // The colour is packed with alpha in the top byte, then red, green and blue:
            // 0xFF336699 gives red 51 / 255 = 0.2, green 0.4, blue 0.6 and alpha 1.
            glClearColor(float((colour >> 16) & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
                         float(colour & 0xFF) / 255.0f, float(colour >> 24) / 255.0f);
            bits |= GL_COLOR_BUFFER_BIT;
        }
        if (flags & GFX_CLEAR_ZBUFFER) {
            glDepthMask(GL_TRUE);
            glClearDepth(z);
            bits |= GL_DEPTH_BUFFER_BIT;
        }
        if (flags & GFX_CLEAR_STENCIL) {
            glStencilMask(0xFF);
            glClearStencil(GLint(stencil & 0xFF));
            bits |= GL_STENCIL_BUFFER_BIT;
        }
        if (bits) glClear(bits);
        // The game's masks are put back from the members, which this method leaves untouched. The
        // scissor goes off as well, since it would also cut later draws and framebuffer copies.
        ApplyColourMask(m_colourMask);
        glDepthMask(m_depthWrite);
        glStencilMask(m_stencil.writeMask);
        glDisable(GL_SCISSOR_TEST);
        return GFX_OK;
    }

    // ---- programs ----
    GfxResult CreateProgram(const GfxProgramSource& source, GfxProgram** out, GfxProgramLog& log) override {
        if (!source.vertex || !source.pixel) return GFXERR_INVALIDCALL;
        ProgramGL* program = new ProgramGL(m_context);
        if (!program->Build(source, log)) {
            // The half-made program is dropped; the log passed to Build is the caller's and
            // outlives it.
            program->Release();
            return GFX_E_FAIL;
        }
        *out = program;
        return GFX_OK;
    }

    // Null returns to the fixed-function programs. The change takes effect at the next draw, when
    // UseProgram binds what is set.
    GfxResult SetProgram(GfxProgram* program) override {
        Hold(m_program, static_cast<ProgramGL*>(program));
        return GFX_OK;
    }

    GfxResult SetProgramUniform(int32_t index, const void* registers, int32_t registerCount) override {
        return m_program ? m_program->SetUniform(index, registers, registerCount) : GFXERR_INVALIDCALL;
    }

private:
    // Marks the fixed state as altered by moving its serial number on. Every setter that writes
    // m_fixed has to call it, or the number would claim that nothing had changed.
    void Changed() { ++m_fixed.serial; }

    // A game's program, else the fixed-function program for the layout and state.
    bool UseProgram() {
        if (!m_program) return m_programs.Use(m_layout, m_fixed);
        // The game's program takes the place of whatever the fixed stages had bound, so their
        // record of the current program is dropped.
        m_programs.Forget();
        m_program->Use(m_fixed.viewport);
        return true;
    }

    // Stores the states that the shaders carry out. Each known state moves the serial number on,
    // even if its value is the same as before; an unknown one returns early and leaves it alone.
    GfxResult SetFixedState(int32_t state, uint32_t value) {
        switch (state) {
            case GFX_RS_SHADEMODE:
                m_fixed.flat = value == GFX_SHADE_FLAT;
                break;
            case GFX_RS_ALPHATESTENABLE:
                m_fixed.alphaTest = value != 0;
                break;
            case GFX_RS_ALPHAREF:
                m_fixed.alphaReference = value;
                break;
            case GFX_RS_ALPHAFUNC:
                m_fixed.alphaFunction = value;
                break;
            case GFX_RS_FOGENABLE:
                m_fixed.fog = value != 0;
                break;
            case GFX_RS_FOGCOLOR:
                m_fixed.fogColour = value;
                break;
            case GFX_RS_FOGTABLEMODE:
                m_fixed.fogTableMode = value;
                break;
            case GFX_RS_FOGVERTEXMODE:
                m_fixed.fogVertexMode = value;
                break;
            case GFX_RS_FOGSTART:
                m_fixed.fogStart = FloatFromBits(value);
                break;
            case GFX_RS_FOGEND:
                m_fixed.fogEnd = FloatFromBits(value);
                break;
            case GFX_RS_FOGDENSITY:
                m_fixed.fogDensity = FloatFromBits(value);
                break;
            case GFX_RS_RANGEFOGENABLE:
                m_fixed.rangeFog = value != 0;
                break;
            case GFX_RS_LIGHTING:
                m_fixed.lighting = value != 0;
                break;
            case GFX_RS_AMBIENT:
                m_fixed.ambient = value;
                break;
            case GFX_RS_NORMALIZENORMALS:
                m_fixed.normalize = value != 0;
                break;
            default:
                return GFX_OK;  // states the fixed stages do not use
        }
        Changed();
        return GFX_OK;
    }

    // GL takes both factors in one call, so each is remembered and either change sends the pair.
    void ApplyBlend() {
        GLenum source, destination;
        BlendFactors(m_sourceBlend, m_destinationBlend, source, destination);
        glBlendFunc(source, destination);
    }

    // Row 0 of every target is the picture's top, as on the screen, so a triangle that is
    // clockwise on the screen is counter-clockwise in GL's window coordinates: GL's front face.
    void ApplyCull(uint32_t mode) {
        if (mode == GFX_CULL_CW || mode == GFX_CULL_CCW) {
            glEnable(GL_CULL_FACE);
            // Depends on GL's default front face, counter-clockwise, staying in force. Any mode
            // other than the two handled here turns culling off.
            glCullFace(mode == GFX_CULL_CW ? GL_FRONT : GL_BACK);
        } else {
            glDisable(GL_CULL_FACE);
        }
    }

    // Bits 0 to 3 stand for red, green, blue and alpha, so 0x7 leaves alpha as it is. m_colourMask
    // is not touched, which lets Clear widen the mask for a moment.
    static void ApplyColourMask(uint32_t mask) {
        glColorMask(mask & 1, (mask >> 1) & 1, (mask >> 2) & 1, (mask >> 3) & 1);
    }

    // GL sets the stencil state in groups, so one changed value goes into the record and all three
    // calls are made from it.
    void SetStencil(int32_t state, uint32_t value) {
        Stencil& s = m_stencil;
        switch (state) {
            case GFX_RS_STENCILFAIL:
                s.fail = value;
                break;
            case GFX_RS_STENCILZFAIL:
                s.depthFail = value;
                break;
            case GFX_RS_STENCILPASS:
                s.pass = value;
                break;
            case GFX_RS_STENCILFUNC:
                s.function = value;
                break;
            case GFX_RS_STENCILREF:
                s.reference = value;
                break;
            case GFX_RS_STENCILMASK:
                s.readMask = value;
                break;
            // Only GFX_RS_STENCILWRITEMASK arrives here, because SetRenderState passes on just the
            // seven stencil states. A new state added there needs its own case, or it would
            // overwrite the write mask.
            default:
                s.writeMask = value;
                break;
        }
        // The reference is cut to 8 bits, the depth of the stencil buffer, as Clear does with its
        // stencil value.
        glStencilFunc(CompareFunction(s.function), GLint(s.reference & 0xFF), s.readMask);
        glStencilOp(StencilOperation(s.fail), StencilOperation(s.depthFail), StencilOperation(s.pass));
        glStencilMask(s.writeMask);
    }

    void ApplySampler(int32_t stage) {
        const SamplerValues& v = m_samplerValues[stage];
        const GLuint sampler = m_samplers[stage];
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, MagFilter(v.mag));
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, MinFilter(v.min, v.mip));
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, AddressMode(v.addressU));
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, AddressMode(v.addressV));
    }

    // Puts a counted reference into a slot. The new object is counted before the old is released,
    // so holding the same object again is harmless even if the slot had the last reference; a null
    // value empties the slot.
    template <class T>
    static void Hold(T*& slot, T* value) {
        if (value) value->AddRef();
        if (slot) slot->Release();
        slot = value;
    }

    // Shared by colour targets, depth surfaces and the device's own buffers. The caller owns the
    // one reference it gets, and the out pointer is written only on success. Sample counts of 0
    // and 1 are both recorded as 0.
    GfxResult MakeSurface(int32_t width, int32_t height, const PixelFormat* pixel, uint32_t usage, int32_t samples,
                          bool lockable, GfxSurface** out) {
        if (width < 1 || height < 1 || width > m_caps.maxTextureWidth || height > m_caps.maxTextureHeight)
            return GFXERR_INVALIDCALL;
        StandaloneSurfaceGL* surface = new StandaloneSurfaceGL(
            m_context, GfxSurfaceDesc{pixel->format, usage, GFX_POOL_DEFAULT, samples > 1 ? samples : 0, width, height},
            pixel);
        surface->lockable = lockable;
        if (!surface->Create()) {
            surface->Release();
            return GFX_E_OUTOFMEMORY;
        }
        *out = surface;
        return GFX_OK;
    }

    // Makes the back buffer and, if asked, a matching depth buffer, then brings the device to its
    // starting state. After a failure, buffers already made stay in their members until
    // DropBuffers releases them.
    bool MakeBuffers(GfxPresentParams& params) {
        if (params.backBufferWidth <= 0 || params.backBufferHeight <= 0) {
            int width = 0, height = 0;
            SDL_GL_GetDrawableSize(m_window, &width, &height);
            // The size chosen is written back to params, so the caller learns it. A window without
            // area gives 1, because a surface needs at least one pixel each way.
            if (params.backBufferWidth <= 0) params.backBufferWidth = std::max(width, 1);
            if (params.backBufferHeight <= 0) params.backBufferHeight = std::max(height, 1);
        }
        const PixelFormat* colour = FindPixelFormat(params.backBufferFormat);
        // An unknown format, or a depth format given for the colour buffer, falls back to A8R8G8B8
        // and is not an error.
        if (!colour || colour->depth) colour = FindPixelFormat(GFX_FMT_A8R8G8B8);
        const int32_t samples = params.multiSampleType > 1 ? params.multiSampleType : 0;
        GfxSurface* surface = nullptr;
        if (Failed(MakeSurface(params.backBufferWidth, params.backBufferHeight, colour, GFX_USAGE_RENDERTARGET,
                               samples, false, &surface)))
            return false;
        m_backBuffer = static_cast<SurfaceGL*>(surface);
        if (params.enableAutoDepthStencil) {
            const PixelFormat* depth = FindPixelFormat(params.autoDepthStencilFormat);
            // The depth buffer gets the back buffer's size and sample count; GL treats a
            // framebuffer whose attachments differ in sample count as incomplete.
            if (!depth || !depth->depth ||
                Failed(MakeSurface(params.backBufferWidth, params.backBufferHeight, depth, GFX_USAGE_DEPTHSTENCIL,
                                   samples, false, &surface)))
                return false;
            m_autoDepth = static_cast<SurfaceGL*>(surface);
        }
        m_params = params;
        // Every interval other than immediate is treated as one swap per vertical blank.
        SDL_GL_SetSwapInterval(params.presentationInterval == GFX_PRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
        // Has to come before the clear below, which works on the targets and the viewport set
        // here.
        ApplyDefaults();
        // A new back buffer starts black, its depth far and its stencil 0.
        return Succeeded(Clear(GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER | (m_autoDepth && m_autoDepth->pixel->stencil
                                                                            ? GFX_CLEAR_STENCIL
                                                                            : 0),
                               0, 1.0f, 0));
    }

    // Gives up only the device's own references; a surface the game still holds lives on. The
    // pointers are nulled, so a second call does nothing.
    void DropBuffers() {
        if (m_backBuffer) m_backBuffer->Release();
        if (m_autoDepth) m_autoDepth->Release();
        if (m_resolve) m_resolve->Release();
        m_backBuffer = m_autoDepth = m_resolve = nullptr;
    }

    // Empties the slots without telling GL. That suffices because either the device is going away
    // or ApplyDefaults follows and binds everything anew.
    void ReleaseBindings() {
        for (SurfaceGL*& target : m_targets) Hold<SurfaceGL>(target, nullptr);
        Hold<SurfaceGL>(m_depth, nullptr);
        for (TextureGL*& texture : m_textures) Hold<TextureGL>(texture, nullptr);
        Hold<VertexBufferGL>(m_stream, nullptr);
    }

    // The order matters: the fixed state is reset first because SetRenderState then writes into
    // it, and target 0 comes last because SetRenderTarget sets the full viewport and marks the
    // targets as changed, which also covers the slots written directly just before.
    void ApplyDefaults() {
        ResetFixedState(m_fixed);
        m_layout = VertexLayout{};
        for (const auto& entry : kDefaultStates) SetRenderState(entry.state, entry.value);
        SetRenderState(GFX_RS_ZENABLE, m_autoDepth ? 1 : 0);
        for (int32_t stage = 0; stage < GFX_SAMPLER_STAGES; ++stage) {
            m_samplerValues[stage] = SamplerValues{};
            ApplySampler(stage);
            SetTexture(stage, nullptr);
        }
        Hold<VertexBufferGL>(m_stream, nullptr);
        Hold<SurfaceGL>(m_depth, m_autoDepth);
        for (int32_t index = 1; index < kMaxTargets; ++index) Hold<SurfaceGL>(m_targets[index], nullptr);
        SetRenderTarget(0, m_backBuffer);
    }

    // The depth-stencil surface is attached only while something tests against it or clears part
    // of it: draws that test neither leave it as it is, and a target without it takes a software
    // renderer's fast paths (and lets it drop what an opaque draw covers).
    void BindTargets(bool withDepth) {
        SurfaceGL* depth = withDepth ? m_depth : nullptr;
        // Must precede binding m_fbo, as the waiting clear goes through another framebuffer.
        if (depth) ApplyPendingClear(*depth);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_fbo);
        if (m_targetsChanged) {
            GLenum buffers[kMaxTargets];
            for (int32_t index = 0; index < kMaxTargets; ++index) {
                const GLenum attachment = GLenum(GL_COLOR_ATTACHMENT0 + index);
                // Every point is emptied first, so a target that has been removed does not stay
                // attached. Gaps in the list are passed to GL as GL_NONE.
                Detach(GL_DRAW_FRAMEBUFFER, attachment);
                if (m_targets[index]) m_targets[index]->Attach(GL_DRAW_FRAMEBUFFER, attachment);
                buffers[index] = m_targets[index] ? attachment : GL_NONE;
            }
            glDrawBuffers(kMaxTargets, buffers);
        }
        // The pointer comparison catches the depth surface coming and going with the tests. The
        // flag is needed too: a new surface may lie at the address of a released one and would
        // look like the same.
        if (m_targetsChanged || depth != m_attachedDepth) {
            // Detaching the combined point frees depth and stencil both, whichever of the points
            // the previous surface used.
            Detach(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT);
            if (depth) depth->Attach(GL_DRAW_FRAMEBUFFER, depth->AttachmentPoint(0));
            m_attachedDepth = depth;
        }
        m_targetsChanged = false;
    }

    // Waiting clears add up: a depth clear followed by a stencil clear becomes one glClear, and a
    // second depth clear replaces the value of the first. Stencil is ignored for a surface that
    // has none.
    static void DeferClear(SurfaceGL& surface, uint32_t flags, float z, uint32_t stencil) {
        if (flags & GFX_CLEAR_ZBUFFER) {
            surface.pendingClear |= GL_DEPTH_BUFFER_BIT;
            surface.pendingDepth = z;
        }
        if ((flags & GFX_CLEAR_STENCIL) && surface.pixel->stencil) {
            surface.pendingClear |= GL_STENCIL_BUFFER_BIT;
            surface.pendingStencil = GLint(stencil & 0xFF);
        }
    }

    // Carries out a depth-stencil surface's waiting clear, through the scratch framebuffer.
    void ApplyPendingClear(SurfaceGL& surface) {
        if (!surface.pendingClear) return;
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_context->scratchDraw);
        surface.Attach(GL_DRAW_FRAMEBUFFER, surface.AttachmentPoint(0));
        // No colour is attached here, so the framebuffer is told that it draws none.
        glDrawBuffer(GL_NONE);
        // The masks are opened for the clear and then restored from the members, as in Clear.
        glDepthMask(GL_TRUE);
        glStencilMask(0xFF);
        glClearDepth(surface.pendingDepth);
        glClearStencil(surface.pendingStencil);
        glClear(surface.pendingClear);
        glDepthMask(m_depthWrite);
        glStencilMask(m_stencil.writeMask);
        Detach(GL_DRAW_FRAMEBUFFER, surface.AttachmentPoint(0));
        // Reset once done; otherwise the same clear would run again at the next use and wipe what
        // had been drawn since.
        surface.pendingClear = 0;
        m_context->RestoreDraw();
    }

    // Attaches a surface to the scratch read framebuffer. Each call is paired with UnbindRead, so
    // that the framebuffer does not go on holding the surface.
    void BindRead(const SurfaceGL& surface) const {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_context->scratchRead);
        surface.Attach(GL_READ_FRAMEBUFFER, surface.AttachmentPoint(0));
        if (!surface.pixel->depth) glReadBuffer(GL_COLOR_ATTACHMENT0);
    }

    void UnbindRead(const SurfaceGL& surface) const {
        Detach(GL_READ_FRAMEBUFFER, surface.AttachmentPoint(0));
    }

    void Blit(SurfaceGL& from, const GfxRect& fr, SurfaceGL& to, const GfxRect& tr, GLenum filter) {
        // Both waiting clears come first. The source needs its real contents, and a clear left
        // waiting on the destination would later wipe the copy. They also use the scratch draw
        // framebuffer, so they cannot run once it is set up below.
        ApplyPendingClear(from);
        ApplyPendingClear(to);
        BindRead(from);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_context->scratchDraw);
        to.Attach(GL_DRAW_FRAMEBUFFER, to.AttachmentPoint(0));
        if (!to.pixel->depth) glDrawBuffer(GL_COLOR_ATTACHMENT0);
        // Stencil is copied along with depth whenever the source has it.
        const GLbitfield bits = from.pixel->depth
                                    ? GL_DEPTH_BUFFER_BIT | (from.pixel->stencil ? GL_STENCIL_BUFFER_BIT : 0)
                                    : GL_COLOR_BUFFER_BIT;
        glBlitFramebuffer(fr.left, fr.top, fr.right, fr.bottom, tr.left, tr.top, tr.right, tr.bottom, bits, filter);
        Detach(GL_DRAW_FRAMEBUFFER, to.AttachmentPoint(0));
        UnbindRead(from);
        m_context->RestoreDraw();
    }

    // The surface itself, or for a multisampled one its resolved copy.
    SurfaceGL* Resolved(SurfaceGL& surface) {
        if (surface.desc.multiSampleType <= 1) return &surface;
        // The resolve surface is kept from call to call and replaced only when the size or format
        // differs. Its contents are overwritten each time, so a returned copy is good only until
        // the next call.
        if (m_resolve && (m_resolve->desc.width != surface.desc.width || m_resolve->desc.height != surface.desc.height ||
                          m_resolve->pixel != surface.pixel)) {
            m_resolve->Release();
            m_resolve = nullptr;
        }
        GfxSurface* made = nullptr;
        if (!m_resolve && Succeeded(MakeSurface(surface.desc.width, surface.desc.height, surface.pixel,
                                                GFX_USAGE_RENDERTARGET, 0, false, &made)))
            m_resolve = static_cast<SurfaceGL*>(made);
        // If no resolve surface can be made, the caller gets the multisampled surface itself and
        // not null.
        if (!m_resolve) return &surface;
        const GfxRect whole{0, 0, surface.desc.width, surface.desc.height};
        Blit(surface, whole, *m_resolve, whole, GL_NEAREST);
        return m_resolve;
    }

    // Every draw passes through here. Arguments are checked before GL is touched, then targets,
    // program, buffer and attributes are set up in turn. The byte offset base and the vertex index
    // first are kept apart: base goes into the attribute pointers, first into glDrawArrays.
    GfxResult Draw(int32_t kind, uint32_t primitiveCount, GLuint buffer, size_t base, uint32_t stride,
                   uint32_t first) {
        GLenum mode;
        if (!PrimitiveMode(kind, mode) || !m_layout.Has(kAttribPosition)) return GFXERR_INVALIDCALL;
        const uint32_t vertices = OS_Gfx_VertexCount(kind, primitiveCount);
        if (vertices == 0) return GFX_OK;
        // With the depth test off GL does not write depth either, so a draw without either test
        // can do without the surface.
        BindTargets(m_depthTest || m_stencilTest);
        if (!UseProgram()) return GFX_E_FAIL;
        if (stride == 0) stride = m_layout.stride;
        // glVertexAttribPointer records the buffer bound at that moment, so this has to come
        // before BindAttributes.
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        BindAttributes(stride, base);
        // Mesa's software renderer draws a pair of triangles that make a screen-aligned rectangle
        // as a rectangle, several times faster, but only within a run it is given whole; it cuts a
        // longer draw into runs of 1023 vertices, which splits the pairs. So triangle lists go in
        // runs of whole pairs that it keeps whole.
        const uint32_t run = mode == GL_TRIANGLES ? kRectangleRun : vertices;
        for (uint32_t done = 0; done < vertices; done += run)
            glDrawArrays(mode, GLint(first + done), GLsizei(std::min(run, vertices - done)));
        return GFX_OK;
    }

    // Points every location of the layout at the bound buffer; the locations the last draw fed
    // and this one does not are switched off.
    void BindAttributes(uint32_t stride, size_t base) {
        // With a buffer bound, the pointer argument is a byte offset into it: where the data
        // begins plus the attribute's place in the vertex.
        for (uint32_t i = 0; i < m_layout.count; ++i) {
            const VertexAttribute& a = m_layout.attributes[i];
            glEnableVertexAttribArray(a.location);
            glVertexAttribPointer(a.location, a.size, a.type, a.normalised, GLsizei(stride),
                                  reinterpret_cast<const void*>(base + a.offset));
        }
        // Visits the set bits from the lowest up, and off &= off - 1 removes one each round. With
        // locations 0, 1 and 3 enabled and 0 and 1 present, only bit 3 is left and location 3 is
        // switched off.
        for (uint32_t off = m_enabledAttributes & ~m_layout.present; off != 0; off &= off - 1)
            glDisableVertexAttribArray(GLuint(__builtin_ctz(off)));
        m_enabledAttributes = m_layout.present;
    }

    static bool Failed(GfxResult result) { return result < 0; }
    static bool Succeeded(GfxResult result) { return result >= 0; }

    // The whole stencil state, since GL wants it in groups. The initial values agree with
    // kDefaultStates.
    struct Stencil {
        uint32_t fail = GFX_STENCILOP_KEEP, depthFail = GFX_STENCILOP_KEEP, pass = GFX_STENCILOP_KEEP;
        uint32_t function = GFX_CMP_ALWAYS, reference = 0, readMask = 0xFFFFFFFFu, writeMask = 0xFFFFFFFFu;
    };

    // Shared with the system and with the GL objects made here, so it can outlast each of them.
    ContextPtr m_context;
    SDL_Window* m_window;
    GfxCaps m_caps;
    GfxDisplayMode m_mode;
    GfxPresentParams m_params;
    bool m_inScene = false;

    // These three own the reference that MakeSurface handed out. m_targets and m_depth add counts
    // of their own, even when they point to the same surfaces.
    SurfaceGL* m_backBuffer = nullptr;
    SurfaceGL* m_autoDepth = nullptr;
    SurfaceGL* m_resolve = nullptr;
    SurfaceGL* m_targets[kMaxTargets] = {};
    SurfaceGL* m_depth = nullptr;
    // Only compared, never followed, and it holds no reference.
    SurfaceGL* m_attachedDepth = nullptr;  // what the framebuffer holds of m_depth, if anything
    bool m_targetsChanged = true;
    bool m_depthTest = false, m_stencilTest = false;

    GLuint m_fbo = 0, m_vao = 0, m_streamBuffer = 0, m_white = 0;
    GLuint m_samplers[GFX_SAMPLER_STAGES] = {};
    SamplerValues m_samplerValues[GFX_SAMPLER_STAGES];
    TextureGL* m_textures[GFX_SAMPLER_STAGES] = {};
    // Both in bytes; m_streamUsed is where the next DrawPrimitiveUP may write.
    size_t m_streamCapacity = 0, m_streamUsed = 0;
    VertexBufferGL* m_stream = nullptr;
    uint32_t m_streamOffset = 0, m_streamStride = 0;

    FixedState m_fixed{};
    FixedPrograms m_programs;
    ProgramGL* m_program = nullptr;  // a game's program, bound instead of the fixed ones
    VertexLayout m_layout;
    uint32_t m_enabledAttributes = 0;  // a bit per location switched on in the vertex array
    uint32_t m_sourceBlend = GFX_BLEND_ONE, m_destinationBlend = GFX_BLEND_ZERO;
    uint32_t m_colourMask = 0xF;
    bool m_depthWrite = true;
    Stencil m_stencil;
};

// ---- the system ----

class SystemGL final : public IGfxSystem {
public:
    ~SystemGL() override {
        // m_gl and m_context are set together in EnsureContext, so without the first there is
        // nothing to tear down.
        if (!m_gl) return;
        if (m_context->Usable()) {
            glDeleteFramebuffers(1, &m_context->scratchRead);
            glDeleteFramebuffers(1, &m_context->scratchDraw);
        }
        // Textures, buffers and devices may still share the ContextGL; the flag tells them that
        // the GL context is gone.
        m_context->alive = false;
        SDL_GL_DeleteContext(m_gl);
    }

    int32_t GetAdapterCount() override { return OS_Display_Count(); }

    GfxResult GetDeviceCaps(int32_t adapter, int32_t deviceType, GfxCaps& caps) override {
        if (!ValidAdapter(adapter)) return GFXERR_INVALIDCALL;
        // The limits come from GL, so asking for the caps already creates the context; without a
        // window the answer is that no device is available.
        if (deviceType != GFX_DEVTYPE_HAL || !EnsureContext()) return GFXERR_NOTAVAILABLE;
        caps = GfxCaps{};
        caps.deviceType = GFX_DEVTYPE_HAL;
        caps.adapterOrdinal = adapter;
        caps.rasterCaps =
            GFX_PRASTERCAPS_FOGVERTEX | GFX_PRASTERCAPS_FOGTABLE | GFX_PRASTERCAPS_FOGRANGE | GFX_PRASTERCAPS_WFOG;
        // Capped at 8192 even when the driver allows more; CreateTexture and MakeSurface check
        // sizes against this figure.
        caps.maxTextureWidth = caps.maxTextureHeight = std::min(m_maxTextureSize, 8192);
        caps.maxActiveLights = GFX_MAX_LIGHTS;
        caps.numSimultaneousRTs = std::clamp(m_maxDrawBuffers, 1, kMaxTargets);
        caps.vertexShaderVersion = 0xFFFE0300u;
        caps.pixelShaderVersion = 0xFFFF0300u;
        caps.masterAdapterOrdinal = adapter;
        caps.numberOfAdaptersInGroup = 1;
        return GFX_OK;
    }

    GfxResult GetAdapterIdentifier(int32_t adapter, GfxAdapterIdentifier& identifier) override {
        if (!ValidAdapter(adapter) || !EnsureContext()) return GFXERR_INVALIDCALL;
        std::snprintf(identifier.description, sizeof identifier.description, "%s", m_renderer.c_str());
        std::snprintf(identifier.deviceName, sizeof identifier.deviceName, "%s", OS_Display_Name(adapter));
        return GFX_OK;
    }

    // One is added so that 0 can mean no monitor: adapter 0 answers 1.
    intptr_t GetAdapterMonitor(int32_t adapter) override { return ValidAdapter(adapter) ? adapter + 1 : 0; }

    GfxResult GetAdapterDisplayMode(int32_t adapter, GfxDisplayMode& mode) override {
        OS_DisplayMode desktop;
        if (!OS_Display_GetDesktopMode(adapter, desktop)) return GFXERR_INVALIDCALL;
        mode = ToGfx(desktop);
        return GFX_OK;
    }

    // Needs both the desktop mode and the bounds; if either query fails, the caller's structure is
    // left as it was.
    bool GetAdapterDesktop(int32_t adapter, GfxDesktop& desktop) override {
        OS_DisplayMode mode;
        int32_t x, y, width, height;
        if (!OS_Display_GetDesktopMode(adapter, mode) || !OS_Display_GetBounds(adapter, x, y, width, height))
            return false;
        desktop = GfxDesktop{x, y, width, height, mode.bitsPerPixel, mode.refreshRate, false};
        return true;
    }

    int32_t GetAdapterModeCount(int32_t adapter) override { return OS_Display_ModeCount(adapter); }

    bool GetAdapterMode(int32_t adapter, int32_t index, GfxDisplayMode& mode) override {
        OS_DisplayMode os;
        if (!OS_Display_GetMode(adapter, index, os)) return false;
        mode = ToGfx(os);
        return true;
    }

    GfxResult CheckDeviceMultiSampleType(int32_t adapter, int32_t, int32_t, bool, int32_t samples) override {
        if (!ValidAdapter(adapter) || !EnsureContext()) return GFXERR_INVALIDCALL;
        // Counts below 2 are answered as not available, which is why CreateDevice asks only when
        // more than one sample is wanted. With a driver limit of 8, a request for 4 passes and one
        // for 16 does not.
        return samples >= 2 && samples <= 16 && samples <= m_maxSamples ? GFX_OK : GFXERR_NOTAVAILABLE;
    }

    GfxResult CreateDevice(int32_t adapter, int32_t deviceType, uint32_t, GfxPresentParams& params,
                           IGfxDevice** device) override {
        GfxCaps caps;
        GfxDisplayMode mode;
        // GetDeviceCaps also checks the adapter and makes sure the context exists, so m_context
        // and the window are there when the device is built below.
        if (GetDeviceCaps(adapter, deviceType, caps) < 0 || GetAdapterDisplayMode(adapter, mode) < 0)
            return GFXERR_NOTAVAILABLE;
        if (params.multiSampleType > 1 && CheckDeviceMultiSampleType(adapter, deviceType, params.backBufferFormat,
                                                                     params.windowed, params.multiSampleType) < 0)
            return GFXERR_INVALIDCALL;
        // Done before Create, because the back buffer may take its size from the window.
        OS_Window_SetFullscreen(!params.windowed);
        DeviceGL* made = new DeviceGL(m_context, OS_Window_Sdl(), caps, mode);
        if (!made->Create(params)) {
            delete made;
            return GFXERR_NOTAVAILABLE;
        }
        *device = made;
        return GFX_OK;
    }

private:
    static bool ValidAdapter(int32_t adapter) { return adapter >= 0 && adapter < OS_Display_Count(); }

    static GfxDisplayMode ToGfx(const OS_DisplayMode& os) {
        // Only two formats are reported: 16 bits per pixel become R5G6B5, any other depth
        // X8R8G8B8.
        return GfxDisplayMode{os.width, os.height, os.refreshRate,
                              os.bitsPerPixel == 16 ? GFX_FMT_R5G6B5 : GFX_FMT_X8R8G8B8};
    }

    // The context lives on the game window; it is made when something first needs it.
    bool EnsureContext() {
        // m_gl is set only while the context is good, so a failed attempt leaves it null and the
        // next caller tries again.
        if (m_gl) return true;
        SDL_Window* window = OS_Window_Sdl();
        if (!window) return false;
        // SDL reads these attributes when it creates the context, so they have to be set before.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        m_gl = SDL_GL_CreateContext(window);
        if (!m_gl) return false;
        // The version can be asked only once the context is current. Anything below 3.3 is given
        // up here, before other members are filled.
        if (SDL_GL_MakeCurrent(window, m_gl) != 0 || epoxy_gl_version() < 33) {
            SDL_GL_DeleteContext(m_gl);
            m_gl = nullptr;
            return false;
        }
        m_context = std::make_shared<ContextGL>();
        m_context->windowId = SDL_GetWindowID(window);
        glGenFramebuffers(1, &m_context->scratchRead);
        glGenFramebuffers(1, &m_context->scratchDraw);
        const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        // glGetString may return null, which a std::string must not be built from.
        m_renderer = renderer ? renderer : "";
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m_maxTextureSize);
        glGetIntegerv(GL_MAX_SAMPLES, &m_maxSamples);
        GLint attachments = 0;
        glGetIntegerv(GL_MAX_DRAW_BUFFERS, &m_maxDrawBuffers);
        glGetIntegerv(GL_MAX_COLOR_ATTACHMENTS, &attachments);
        // A target needs both a draw buffer and an attachment point, so the smaller of the two
        // limits counts.
        m_maxDrawBuffers = std::min(m_maxDrawBuffers, attachments);
        return true;
    }

    SDL_GLContext m_gl = nullptr;
    ContextPtr m_context;
    std::string m_renderer;
    // Zero until EnsureContext has asked the driver.
    GLint m_maxTextureSize = 0, m_maxSamples = 0, m_maxDrawBuffers = 0;
};

}  // namespace

}  // namespace gfxgl

// The flag is ignored. Creating the system touches neither window nor GL, as the context is made
// on first need; the caller owns the object.
IGfxSystem* OS_GfxGL_CreateSystem(bool) { return new gfxgl::SystemGL; }

// Mesa keeps thread-local blocks that the sanitizer's thread-local tracking cannot read at exit,
// and the leak check then crashes the process; every program that can open a GL device needs it
// off, tests and the runners they start alike.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
#endif
