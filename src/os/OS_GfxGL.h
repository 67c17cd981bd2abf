// The OpenGL back end's pieces, shared by its files: the translations of the device's numbers to
// GL, the resources, and the family of programs that stand in for the fixed-function stages.
// Only the back end and its tests include this.
#pragma once
#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "os/OS_Gfx.h"

IGfxSystem* OS_GfxGL_CreateSystem(bool extended);

namespace gfxgl {

// ---- translations (OS_GfxGLCodes.cpp); unknown values fall back to the device's default ----
// Source and destination factors together: the "both" factors decide the destination too.
void BlendFactors(uint32_t source, uint32_t destination, GLenum& glSource, GLenum& glDestination);
GLenum CompareFunction(uint32_t compare);
GLenum StencilOperation(uint32_t operation);
// False for a kind that is not 1..6.
bool PrimitiveMode(int32_t kind, GLenum& mode);
GLenum PolygonMode(uint32_t fill);
GLint MagFilter(uint32_t filter);
GLint MinFilter(uint32_t filter, uint32_t mipFilter);
GLint AddressMode(uint32_t address);

// How a pixel format lives in GL; swizzle reads the stored channels into red, green, blue, alpha.
// Renderbuffers take the sized internal format. Textures take `textureFormat`: for the 8-bit colour
// formats the unsized one, which lets the driver store the pixels in the blue-first order they
// arrive in; a software renderer copies, samples and blends that order on its fastest paths.
struct PixelFormat {
    int32_t format;
    GLenum internalFormat;
    GLenum textureFormat;
    GLenum dataFormat;
    GLenum dataType;
    int32_t bytes;
    GLint swizzle[4];
    bool depth;
    bool stencil;
};
// Null for a format the back end does not offer.
const PixelFormat* FindPixelFormat(int32_t format);

// ---- the context every resource of a system lives in ----
// GL calls need the context and its window: once either is gone, resources only forget their
// names (the driver took them with the context).
struct ContextGL {
    bool alive = true;
    uint32_t windowId = 0;
    GLuint scratchRead = 0;  // framebuffers for copies and read-backs
    GLuint scratchDraw = 0;
    GLuint deviceDraw = 0;   // the framebuffer the device draws through
    // Scratch work binds on this texture unit, which drawing never uses.
    static constexpr GLenum kScratchUnit = GL_TEXTURE0 + GFX_SAMPLER_STAGES;
    void RestoreDraw() const { glBindFramebuffer(GL_DRAW_FRAMEBUFFER, deviceDraw); }
    bool Usable() const { return alive && SDL_GetWindowFromID(windowId) != nullptr; }
};
using ContextPtr = std::shared_ptr<ContextGL>;

// Forgets errors left by earlier calls, so that the next check sees only its own.
inline void ClearErrors() {
    while (glGetError() != GL_NO_ERROR) {
    }
}

// ---- surfaces ----
// Pixels that can be bound as a render target, copied and read: a texture level or a renderbuffer.
class SurfaceGL : public GfxSurface {
public:
    SurfaceGL(ContextPtr context, const GfxSurfaceDesc& desc, const PixelFormat* pixel)
        : context(std::move(context)), desc(desc), pixel(pixel) {}

    void GetDesc(GfxSurfaceDesc& out) override { out = desc; }
    // Locks of a render target made lockable: the rectangle is read back unless discarded, and
    // written back at unlock unless read-only.
    GfxResult LockRect(GfxLockedRect& locked, const GfxRect* rect, uint32_t flags) override;
    GfxResult UnlockRect() override;

    void Attach(GLenum target, GLenum attachment) const;
    GLenum AttachmentPoint(int32_t index) const;
    // Reads a rectangle (rows top first) into memory laid out `pitch` bytes apart.
    void ReadPixels(const GfxRect& rect, void* data, int32_t pitch) const;
    // Writes a rectangle from memory laid out `pitch` bytes apart; texture-backed surfaces only.
    void WritePixels(const GfxRect& rect, const void* data, int32_t pitch) const;

    ContextPtr context;
    GfxSurfaceDesc desc;
    const PixelFormat* pixel;
    GLuint texture = 0;  // a texture level ...
    GLint level = 0;
    GLuint renderbuffer = 0;  // ... or a renderbuffer (multisampled or depth)
    bool lockable = false;
    // A depth-stencil surface's clear of its whole area that has not reached it yet: the device
    // leaves the surface out of its framebuffer while no draw tests against it, and the clear
    // waits for the next use that does.
    GLbitfield pendingClear = 0;
    float pendingDepth = 1.0f;
    GLint pendingStencil = 0;

protected:
    ~SurfaceGL() override = default;

private:
    std::vector<uint8_t> m_staging;
    GfxRect m_lockRect{};
    uint32_t m_lockFlags = 0;
    bool m_locked = false;
};

// A surface that owns its storage.
class StandaloneSurfaceGL final : public GfxRefCounted<SurfaceGL> {
public:
    using GfxRefCounted<SurfaceGL>::GfxRefCounted;
    // Makes the storage; false when GL refuses.
    bool Create();

private:
    ~StandaloneSurfaceGL() override;
};

class TextureGL;

class LevelSurfaceGL final : public SurfaceGL {
public:
    LevelSurfaceGL(TextureGL* owner, int32_t level);
    uint32_t AddRef() override;
    uint32_t Release() override;
    GfxResult LockRect(GfxLockedRect& locked, const GfxRect* rect, uint32_t flags) override;
    GfxResult UnlockRect() override;

private:
    friend class TextureGL;
    ~LevelSurfaceGL() override = default;
    TextureGL* m_owner;
};

class TextureGL final : public GfxRefCounted<GfxTexture> {
public:
    TextureGL(ContextPtr context, int32_t width, int32_t height, int32_t levels, uint32_t usage, int32_t pool,
              const PixelFormat* pixel);
    // Makes the GL texture and the level records; false when GL refuses.
    bool Create();

    int32_t GetLevelCount() override { return int32_t(m_levels.size()); }
    GfxResult GetLevelDesc(int32_t level, GfxSurfaceDesc& desc) override;
    GfxResult GetSurfaceLevel(int32_t level, GfxSurface** surface) override;
    GfxResult LockRect(int32_t level, GfxLockedRect& locked, const GfxRect* rect, uint32_t flags) override;
    GfxResult UnlockRect(int32_t level) override;
    GfxResult AddDirtyRect(const GfxRect*) override { return GFX_OK; }
    void PreLoad() override {}
    uint32_t SetPriority(uint32_t priority) override;

    // A texture of the same shape takes this one's system-memory pixels.
    GfxResult CopyTo(TextureGL& destination);

    ContextPtr context;
    GfxSurfaceDesc desc;
    const PixelFormat* pixel;
    GLuint name = 0;  // 0 for system-memory textures, which only hold pixels

private:
    ~TextureGL() override;
    bool KeepsPixels() const;
    void Upload(int32_t level, const GfxRect& rect);

    struct Level {
        LevelSurfaceGL* surface = nullptr;
        std::vector<uint8_t> pixels;  // system-memory, managed and dynamic textures
        bool locked = false;
        GfxRect lockRect{};
        uint32_t lockFlags = 0;
    };
    std::vector<Level> m_levels;
    uint32_t m_priority = 0;
};

// A buffer object with a copy in memory that locks hand out. What an unlock gives back reaches the
// buffer object only when a draw reads it, so a lock of the whole rest of a buffer costs no more
// than the vertices drawn from it. A discarding lock orphans the storage (streaming buffers: the
// driver hands over fresh storage rather than wait for the draws), other locks append.
class VertexBufferGL final : public GfxRefCounted<GfxVertexBuffer> {
public:
    VertexBufferGL(ContextPtr context, uint32_t length, bool streaming);
    GfxResult Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) override;
    GfxResult Unlock() override;
    // Sends what was written in bytes [offset, offset + size) and not yet sent.
    void Prepare(size_t offset, size_t size);

    ContextPtr context;
    GLuint name = 0;

private:
    ~VertexBufferGL() override;
    std::vector<uint8_t> m_memory;
    GLenum m_usage;
    uint32_t m_lockOffset = 0, m_lockSize = 0, m_lockFlags = 0;
    bool m_locked = false;
    size_t m_pendingStart = 0, m_pendingEnd = 0;  // written, not yet sent
};

// ---- attribute locations ----
// One location per declaration usage and index, shared by the fixed-function programs, which
// read 0-3, and by games' own shaders, whose attribute names are bound here by the usage their
// name ends in. A 3.3 context promises 16 locations, so the rarer usages share the last one.
inline constexpr GLuint kAttribPosition = 0, kAttribNormal = 1, kAttribColour = 2, kAttribTexcoord = 3,
                        kAttribTexcoordLast = 10, kAttribColour1 = 11, kAttribBlendWeight = 12,
                        kAttribTangent = 13, kAttribBinormal = 14, kAttribOther = 15;
inline GLuint GL_AttributeLocation(uint8_t usage, uint8_t usageIndex) {
    switch (usage) {
    case GFX_DECLUSAGE_POSITION:
    case GFX_DECLUSAGE_POSITIONT: return kAttribPosition;
    case GFX_DECLUSAGE_NORMAL: return kAttribNormal;
    case GFX_DECLUSAGE_COLOR: return usageIndex == 0 ? kAttribColour : kAttribColour1;
    case GFX_DECLUSAGE_TEXCOORD:
        return usageIndex <= kAttribTexcoordLast - kAttribTexcoord ? kAttribTexcoord + usageIndex : kAttribOther;
    case GFX_DECLUSAGE_BLENDWEIGHT: return kAttribBlendWeight;
    case GFX_DECLUSAGE_TANGENT: return kAttribTangent;
    case GFX_DECLUSAGE_BINORMAL: return kAttribBinormal;
    default: return kAttribOther;
    }
}

// ---- vertex layouts and the fixed-function programs (OS_GfxGLFixed.cpp) ----
// One attribute array: where it is in the vertex and how GL reads it.
struct VertexAttribute {
    GLuint location = 0;
    uint32_t offset = 0;
    GLint size = 0;  // components, or GL_BGRA for colours
    GLenum type = GL_FLOAT;
    GLboolean normalised = GL_FALSE;
};
inline constexpr GLuint kAttribLocations = 16;
struct VertexLayout {
    uint32_t stride = 0;  // the format's own size; a stream's stride replaces it
    bool pretransformed = false;
    uint32_t present = 0;  // a bit per location fed
    uint32_t count = 0;
    VertexAttribute attributes[kAttribLocations];
    bool Has(GLuint location) const { return (present >> location & 1) != 0; }
    // The attribute's byte offset, -1 when absent.
    int32_t Offset(GLuint location) const;
    // The first feeding of a location wins.
    void Add(const VertexAttribute& attribute);
};
VertexLayout LayoutFromFVF(uint32_t fvf);
VertexLayout LayoutFromDeclaration(const GfxVertexElement* elements);

class DeclarationGL final : public GfxRefCounted<GfxVertexDeclaration> {
public:
    explicit DeclarationGL(const GfxVertexElement* elements);
    VertexLayout layout;
    std::vector<GfxVertexElement> elements;  // without the end marker
};

// What the fixed-function stages read; every change raises the serial.
struct FixedState {
    float world[16], view[16], projection[16];
    float normalMatrix[9];  // inverse of the world's upper 3 x 3, row-major
    GfxViewport viewport;
    GfxMaterial material;
    GfxLight lights[GFX_MAX_LIGHTS];
    bool lightOn[GFX_MAX_LIGHTS];
    uint32_t ambient;
    bool lighting, normalize, flat;
    bool fog, rangeFog;
    uint32_t fogColour, fogTableMode, fogVertexMode;
    float fogStart, fogEnd, fogDensity;
    bool alphaTest;
    uint32_t alphaFunction, alphaReference;
    uint32_t colourOp[3], alphaOp[3];  // operation, first and second argument
    uint64_t serial;
};
// The device's starting values.
void ResetFixedState(FixedState& state);

// Programs keyed by what is switched on, compiled on first use.
class FixedPrograms {
public:
    FixedPrograms();
    ~FixedPrograms();
    // The program for this layout and state, bound and with the state's uniforms; false when it
    // cannot be built.
    bool Use(const VertexLayout& layout, const FixedState& state);
    // Another program was bound: the next Use binds its own again.
    void Forget() { m_current = nullptr; }
    // Forgets every program (the context is going or gone).
    void Clear(bool contextAlive);

private:
    struct Program;
    std::unordered_map<uint32_t, std::unique_ptr<Program>> m_programs;
    Program* m_current = nullptr;
};

}  // namespace gfxgl
