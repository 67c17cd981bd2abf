// The graphics device: the operations the rendering core draws through, with the numbers it
// speaks in (render states, blend factors, comparisons, primitive kinds 1-6, pixel formats, lock
// flags, result codes). Those numbers are the ones scripts and saved state already carry, so they
// stay as they are here; each back end translates them to its own API inside its own file.
//
// Back ends (OS_Gfx_UseBackend):
//   OS_GfxGL.cpp      OpenGL 3.3 core through libepoxy, in the window of OS_Window.
//   OS_GfxRecord.cpp  no GPU: every call is logged as a line of text, for tests of the layers
//                     above the device (OS_GfxRecord.h).
//
// Conventions every back end keeps:
//   - Pixels in memory are rows top to bottom; row 0 of a texture, a lock and a read-back is the
//     top row of the picture.
//   - Pixel centres lie on whole window coordinates, and a projection maps depth to 0..1; a
//     projection that carries the usual half-pixel correction therefore lands exactly on pixels.
//   - Clear covers the current viewport only.
//   - The back buffer keeps its picture from one frame to the next; Reset resizes it.
//   - Resources are reference counted: creators and getters hand out one reference, which the
//     caller gives back with Release.
//
// Main thread only.
#pragma once
#include <cstdint>
#include <string>

// ---- results: negative is failure ----
using GfxResult = int32_t;
inline constexpr GfxResult GFX_OK = 0;
inline constexpr GfxResult GFX_E_FAIL = int32_t(0x80004005u);
inline constexpr GfxResult GFX_E_OUTOFMEMORY = int32_t(0x8007000Eu);
inline constexpr GfxResult GFXERR_DEVICELOST = int32_t(0x88760868u);
inline constexpr GfxResult GFXERR_DEVICENOTRESET = int32_t(0x88760869u);
inline constexpr GfxResult GFXERR_NOTAVAILABLE = int32_t(0x8876086Au);
inline constexpr GfxResult GFXERR_INVALIDCALL = int32_t(0x8876086Cu);

// ---- render states and their values ----
enum GfxRenderState : int32_t {
    GFX_RS_ZENABLE = 7,
    GFX_RS_FILLMODE = 8,
    GFX_RS_SHADEMODE = 9,
    GFX_RS_ZWRITEENABLE = 14,
    GFX_RS_ALPHATESTENABLE = 15,
    GFX_RS_SRCBLEND = 19,
    GFX_RS_DESTBLEND = 20,
    GFX_RS_CULLMODE = 22,
    GFX_RS_ZFUNC = 23,
    GFX_RS_ALPHAREF = 24,
    GFX_RS_ALPHAFUNC = 25,
    GFX_RS_ALPHABLENDENABLE = 27,
    GFX_RS_FOGENABLE = 28,
    GFX_RS_FOGCOLOR = 34,
    GFX_RS_FOGTABLEMODE = 35,
    GFX_RS_FOGSTART = 36,  // float bits
    GFX_RS_FOGEND = 37,    // float bits
    GFX_RS_FOGDENSITY = 38,  // float bits
    GFX_RS_RANGEFOGENABLE = 48,
    GFX_RS_STENCILENABLE = 52,
    GFX_RS_STENCILFAIL = 53,
    GFX_RS_STENCILZFAIL = 54,
    GFX_RS_STENCILPASS = 55,
    GFX_RS_STENCILFUNC = 56,
    GFX_RS_STENCILREF = 57,
    GFX_RS_STENCILMASK = 58,
    GFX_RS_STENCILWRITEMASK = 59,
    GFX_RS_LIGHTING = 137,
    GFX_RS_AMBIENT = 139,  // 0xAARRGGBB
    GFX_RS_FOGVERTEXMODE = 140,
    GFX_RS_NORMALIZENORMALS = 143,
    GFX_RS_COLORWRITEENABLE = 168,  // bit 0 red, 1 green, 2 blue, 3 alpha
};
inline constexpr uint32_t GFX_FILL_POINT = 1, GFX_FILL_WIREFRAME = 2, GFX_FILL_SOLID = 3;
inline constexpr uint32_t GFX_SHADE_FLAT = 1, GFX_SHADE_GOURAUD = 2;
// Culling names the winding, as seen on the screen, of the faces that are dropped.
inline constexpr uint32_t GFX_CULL_NONE = 1, GFX_CULL_CW = 2, GFX_CULL_CCW = 3;
enum GfxBlend : uint32_t {
    GFX_BLEND_ZERO = 1,
    GFX_BLEND_ONE = 2,
    GFX_BLEND_SRCCOLOR = 3,
    GFX_BLEND_INVSRCCOLOR = 4,
    GFX_BLEND_SRCALPHA = 5,
    GFX_BLEND_INVSRCALPHA = 6,
    GFX_BLEND_DESTALPHA = 7,
    GFX_BLEND_INVDESTALPHA = 8,
    GFX_BLEND_DESTCOLOR = 9,
    GFX_BLEND_INVDESTCOLOR = 10,
    GFX_BLEND_SRCALPHASAT = 11,
    GFX_BLEND_BOTHSRCALPHA = 12,     // source: source alpha, and the destination becomes 1 - it
    GFX_BLEND_BOTHINVSRCALPHA = 13,  // source: 1 - source alpha, and the destination becomes it
    GFX_BLEND_BLENDFACTOR = 14,
    GFX_BLEND_INVBLENDFACTOR = 15,
    GFX_BLEND_SRCCOLOR2 = 16,
    GFX_BLEND_INVSRCCOLOR2 = 17,
};
enum GfxCompare : uint32_t {
    GFX_CMP_NEVER = 1,
    GFX_CMP_LESS = 2,
    GFX_CMP_EQUAL = 3,
    GFX_CMP_LESSEQUAL = 4,
    GFX_CMP_GREATER = 5,
    GFX_CMP_NOTEQUAL = 6,
    GFX_CMP_GREATEREQUAL = 7,
    GFX_CMP_ALWAYS = 8,
};
enum GfxStencilOp : uint32_t {
    GFX_STENCILOP_KEEP = 1,
    GFX_STENCILOP_ZERO = 2,
    GFX_STENCILOP_REPLACE = 3,
    GFX_STENCILOP_INCRSAT = 4,
    GFX_STENCILOP_DECRSAT = 5,
    GFX_STENCILOP_INVERT = 6,
    GFX_STENCILOP_INCR = 7,
    GFX_STENCILOP_DECR = 8,
};
inline constexpr uint32_t GFX_FOG_NONE = 0, GFX_FOG_EXP = 1, GFX_FOG_EXP2 = 2, GFX_FOG_LINEAR = 3;

// ---- sampler states ----
enum GfxSamplerState : int32_t {
    GFX_SAMP_ADDRESSU = 1,
    GFX_SAMP_ADDRESSV = 2,
    GFX_SAMP_MAGFILTER = 5,
    GFX_SAMP_MINFILTER = 6,
    GFX_SAMP_MIPFILTER = 7,
};
inline constexpr uint32_t GFX_FILTER_NONE = 0, GFX_FILTER_POINT = 1, GFX_FILTER_LINEAR = 2;
inline constexpr uint32_t GFX_ADDRESS_WRAP = 1, GFX_ADDRESS_MIRROR = 2, GFX_ADDRESS_CLAMP = 3;
inline constexpr int32_t GFX_SAMPLER_STAGES = 16;

// ---- texture stage 0: how the texture and the vertex colour combine ----
enum GfxTextureStageState : int32_t {
    GFX_TSS_COLOROP = 1,
    GFX_TSS_COLORARG1 = 2,
    GFX_TSS_COLORARG2 = 3,
    GFX_TSS_ALPHAOP = 4,
    GFX_TSS_ALPHAARG1 = 5,
    GFX_TSS_ALPHAARG2 = 6,
};
inline constexpr uint32_t GFX_TOP_DISABLE = 1, GFX_TOP_SELECTARG1 = 2, GFX_TOP_SELECTARG2 = 3, GFX_TOP_MODULATE = 4;
inline constexpr uint32_t GFX_TA_DIFFUSE = 0, GFX_TA_CURRENT = 1, GFX_TA_TEXTURE = 2;

// ---- transforms: 4 x 4 floats, points are row vectors (p' = p x M), translation in row 3 ----
inline constexpr int32_t GFX_TS_VIEW = 2, GFX_TS_PROJECTION = 3, GFX_TS_WORLD = 256;

// ---- geometry ----
enum GfxPrimitive : int32_t {
    GFX_PT_POINTLIST = 1,
    GFX_PT_LINELIST = 2,
    GFX_PT_LINESTRIP = 3,
    GFX_PT_TRIANGLELIST = 4,
    GFX_PT_TRIANGLESTRIP = 5,
    GFX_PT_TRIANGLEFAN = 6,
};
// Fixed vertex formats: the parts present, in this order in the vertex.
inline constexpr uint32_t GFX_FVF_XYZ = 0x002;     // 3 floats
inline constexpr uint32_t GFX_FVF_XYZRHW = 0x004;  // 4 floats: window x, y, depth, 1 / w
inline constexpr uint32_t GFX_FVF_NORMAL = 0x010;  // 3 floats
inline constexpr uint32_t GFX_FVF_DIFFUSE = 0x040;  // u32 0xAARRGGBB
inline constexpr uint32_t GFX_FVF_TEX1 = 0x100;    // 2 floats
// Vertex declarations: one element per attribute, closed by GFX_DECL_END.
struct GfxVertexElement {
    uint16_t stream;
    uint16_t offset;
    uint8_t type;
    uint8_t method;
    uint8_t usage;
    uint8_t usageIndex;
};
inline constexpr uint8_t GFX_DECLTYPE_FLOAT1 = 0, GFX_DECLTYPE_FLOAT2 = 1, GFX_DECLTYPE_FLOAT3 = 2,
                         GFX_DECLTYPE_FLOAT4 = 3, GFX_DECLTYPE_COLOR = 4, GFX_DECLTYPE_UBYTE4 = 5,
                         GFX_DECLTYPE_UNUSED = 17;
inline constexpr uint8_t GFX_DECLUSAGE_POSITION = 0, GFX_DECLUSAGE_BLENDWEIGHT = 1, GFX_DECLUSAGE_NORMAL = 3,
                         GFX_DECLUSAGE_TEXCOORD = 5, GFX_DECLUSAGE_TANGENT = 6, GFX_DECLUSAGE_BINORMAL = 7,
                         GFX_DECLUSAGE_POSITIONT = 9, GFX_DECLUSAGE_COLOR = 10;
inline constexpr uint8_t GFX_DECLUSAGE_TESSFACTOR = 8, GFX_DECLUSAGE_FOG = 11, GFX_DECLUSAGE_DEPTH = 12,
                         GFX_DECLUSAGE_SAMPLE = 13;
inline constexpr GfxVertexElement GFX_DECL_END = {0xFF, 0, GFX_DECLTYPE_UNUSED, 0, 0, 0};

// ---- pixel formats ----
enum GfxFormat : int32_t {
    GFX_FMT_UNKNOWN = 0,
    GFX_FMT_A8R8G8B8 = 21,  // bytes blue, green, red, alpha
    GFX_FMT_X8R8G8B8 = 22,  // as A8R8G8B8, alpha read as opaque
    GFX_FMT_R5G6B5 = 23,    // desktop modes only
    GFX_FMT_A4R4G4B4 = 26,
    GFX_FMT_A8 = 28,
    GFX_FMT_D32 = 71,
    GFX_FMT_D24S8 = 75,
    GFX_FMT_D16 = 80,
    GFX_FMT_R16F = 111,
    GFX_FMT_R32F = 114,
};
// Usage, pools, locks.
inline constexpr uint32_t GFX_USAGE_RENDERTARGET = 0x1, GFX_USAGE_DEPTHSTENCIL = 0x2, GFX_USAGE_WRITEONLY = 0x8,
                          GFX_USAGE_DYNAMIC = 0x200;
inline constexpr int32_t GFX_POOL_DEFAULT = 0, GFX_POOL_MANAGED = 1, GFX_POOL_SYSTEMMEM = 2;
inline constexpr uint32_t GFX_LOCK_READONLY = 0x10, GFX_LOCK_NOOVERWRITE = 0x1000, GFX_LOCK_DISCARD = 0x2000,
                          GFX_LOCK_NO_DIRTY_UPDATE = 0x8000;
inline constexpr uint32_t GFX_CLEAR_TARGET = 0x1, GFX_CLEAR_ZBUFFER = 0x2, GFX_CLEAR_STENCIL = 0x4;
inline constexpr uint32_t GFX_TEXF_NONE = 0, GFX_TEXF_POINT = 1, GFX_TEXF_LINEAR = 2;  // StretchRect

// ---- device creation and presentation ----
inline constexpr int32_t GFX_DEVTYPE_HAL = 1;
inline constexpr uint32_t GFX_CREATE_FPU_PRESERVE = 0x02, GFX_CREATE_SOFTWARE_VERTEXPROCESSING = 0x20,
                          GFX_CREATE_HARDWARE_VERTEXPROCESSING = 0x40;
inline constexpr int32_t GFX_SWAPEFFECT_DISCARD = 1, GFX_SWAPEFFECT_FLIP = 2, GFX_SWAPEFFECT_COPY = 3,
                         GFX_SWAPEFFECT_FLIPEX = 5;
inline constexpr uint32_t GFX_PRESENT_INTERVAL_DEFAULT = 0, GFX_PRESENT_INTERVAL_ONE = 1,
                          GFX_PRESENT_INTERVAL_IMMEDIATE = 0x80000000u;
// Raster capability bits of GfxCaps.
inline constexpr uint32_t GFX_PRASTERCAPS_FOGVERTEX = 0x80, GFX_PRASTERCAPS_FOGTABLE = 0x100,
                          GFX_PRASTERCAPS_FOGRANGE = 0x10000, GFX_PRASTERCAPS_WFOG = 0x100000;

struct GfxCaps {
    int32_t deviceType = 0;
    int32_t adapterOrdinal = 0;
    uint32_t rasterCaps = 0;
    int32_t maxTextureWidth = 0;
    int32_t maxTextureHeight = 0;
    int32_t maxActiveLights = 0;
    int32_t numSimultaneousRTs = 0;
    uint32_t vertexShaderVersion = 0;  // 0xFFFE0000 | major << 8 | minor
    uint32_t pixelShaderVersion = 0;   // 0xFFFF0000 | major << 8 | minor
    int32_t masterAdapterOrdinal = 0;
    int32_t adapterOrdinalInGroup = 0;
    int32_t numberOfAdaptersInGroup = 0;  // 0 for a member that is not its group's master
};

struct GfxAdapterIdentifier {
    char description[512];
    char deviceName[32];
};

struct GfxDisplayMode {
    int32_t width = 0;
    int32_t height = 0;
    int32_t refreshRate = 0;
    int32_t format = GFX_FMT_UNKNOWN;
};

// The adapter's desktop as the window system reports it.
struct GfxDesktop {
    int32_t left = 0, top = 0, width = 0, height = 0;
    int32_t bitsPerPixel = 0;
    int32_t refreshRate = 0;
    bool interlaced = false;
};

struct GfxPresentParams {
    int32_t backBufferWidth = 0;  // 0: the window's client size
    int32_t backBufferHeight = 0;
    int32_t backBufferFormat = GFX_FMT_A8R8G8B8;
    int32_t backBufferCount = 1;
    int32_t multiSampleType = 0;  // 0 none, else the sample count
    int32_t swapEffect = GFX_SWAPEFFECT_COPY;
    bool windowed = true;
    bool enableAutoDepthStencil = true;
    int32_t autoDepthStencilFormat = GFX_FMT_D24S8;
    uint32_t presentationInterval = GFX_PRESENT_INTERVAL_IMMEDIATE;
};

struct GfxViewport {
    int32_t x = 0, y = 0, width = 0, height = 0;
    float minZ = 0, maxZ = 1;
};

struct GfxRect {
    int32_t left, top, right, bottom;
};

struct GfxLockedRect {
    int32_t pitch = 0;
    void* bits = nullptr;
};

struct GfxRasterStatus {
    bool inVBlank = false;
    uint32_t scanLine = 0;
};

struct GfxColourValue {
    float r = 0, g = 0, b = 0, a = 0;
};

struct GfxMaterial {
    GfxColourValue diffuse, ambient, specular, emissive;
    float power = 0;
};

inline constexpr int32_t GFX_LIGHT_POINT = 1, GFX_LIGHT_SPOT = 2, GFX_LIGHT_DIRECTIONAL = 3;
inline constexpr int32_t GFX_MAX_LIGHTS = 8;
struct GfxLight {
    int32_t type = GFX_LIGHT_DIRECTIONAL;
    GfxColourValue diffuse, specular, ambient;
    float position[3] = {0, 0, 0};
    float direction[3] = {0, 0, 1};
    float range = 0;
    float falloff = 0;
    float attenuation0 = 0, attenuation1 = 0, attenuation2 = 0;
    float theta = 0, phi = 0;
};

struct GfxSurfaceDesc {
    int32_t format = GFX_FMT_UNKNOWN;
    uint32_t usage = 0;
    int32_t pool = GFX_POOL_DEFAULT;
    int32_t multiSampleType = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// ---- resources ----
class GfxResource {
public:
    virtual uint32_t AddRef() = 0;
    // Gives back one reference; the resource goes when the last one does. Answers what is left.
    virtual uint32_t Release() = 0;

protected:
    virtual ~GfxResource() = default;
};

// A rectangle of pixels: a texture level, a render target, a depth-stencil buffer or the back
// buffer. A texture level's references are its texture's.
class GfxSurface : public GfxResource {
public:
    virtual void GetDesc(GfxSurfaceDesc& desc) = 0;
    // Lockable surfaces only (system memory, managed or dynamic texture levels, render targets
    // made lockable); `rect` null locks the whole surface.
    virtual GfxResult LockRect(GfxLockedRect& locked, const GfxRect* rect, uint32_t flags) = 0;
    virtual GfxResult UnlockRect() = 0;
};

class GfxTexture : public GfxResource {
public:
    virtual int32_t GetLevelCount() = 0;
    virtual GfxResult GetLevelDesc(int32_t level, GfxSurfaceDesc& desc) = 0;
    virtual GfxResult GetSurfaceLevel(int32_t level, GfxSurface** surface) = 0;
    virtual GfxResult LockRect(int32_t level, GfxLockedRect& locked, const GfxRect* rect, uint32_t flags) = 0;
    virtual GfxResult UnlockRect(int32_t level) = 0;
    // Marks a region for the next UpdateTexture; null marks all of it.
    virtual GfxResult AddDirtyRect(const GfxRect* rect) = 0;
    virtual void PreLoad() = 0;
    // Answers the previous priority.
    virtual uint32_t SetPriority(uint32_t priority) = 0;
};

class GfxVertexBuffer : public GfxResource {
public:
    // `size` 0 locks from `offset` to the end.
    virtual GfxResult Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) = 0;
    virtual GfxResult Unlock() = 0;
};

class GfxVertexDeclaration : public GfxResource {};

// ---- programs: a game's vertex and pixel program pair, built and linked together ----
// A uniform in the terms its values are packed by: `registerCount` registers of four 32-bit
// values from `registerIndex` (a sampler's register is its texture stage); each element takes
// `rows` registers of `columns` values. Booleans take one register per value.
inline constexpr int32_t GFX_UNIFORM_SCALAR = 0, GFX_UNIFORM_VECTOR = 1, GFX_UNIFORM_MATRIX = 3,
                         GFX_UNIFORM_OBJECT = 4;  // classes
inline constexpr int32_t GFX_UNIFORM_BOOL = 1, GFX_UNIFORM_INT = 2, GFX_UNIFORM_FLOAT = 3,
                         GFX_UNIFORM_SAMPLER = 10;  // types
struct GfxUniformDesc {
    const char* name = nullptr;  // lives as long as its program
    bool vertexStage = false;    // used by the vertex program (the pixel program may use it too)
    int32_t registerIndex = 0, registerCount = 0;
    int32_t uniformClass = GFX_UNIFORM_SCALAR, type = GFX_UNIFORM_FLOAT;
    int32_t bytes = 0, columns = 1, rows = 1, elements = 1;
};
struct GfxProgramSource {
    const char* vertex = nullptr;
    const char* pixel = nullptr;
    const char* const* attributes = nullptr;  // vertex inputs, bound by the usage their name ends in
    int32_t attributeCount = 0;
};
// Why a program was not built: the stage (0 vertex, 1 pixel or the link) and the compiler's words.
struct GfxProgramLog {
    int32_t stage = 0;
    std::string text;
};
class GfxProgram : public GfxResource {
public:
    virtual int32_t GetUniformCount() = 0;
    // Null out of range.
    virtual const GfxUniformDesc* GetUniform(int32_t index) = 0;
};

// The reference count every back end's resources share.
template <class Interface>
class GfxRefCounted : public Interface {
public:
    using Interface::Interface;
    uint32_t AddRef() override { return ++m_refs; }
    uint32_t Release() override {
        const uint32_t left = --m_refs;
        if (left == 0) delete this;
        return left;
    }

private:
    uint32_t m_refs = 1;
};

// ---- the device ----
class IGfxDevice {
public:
    virtual ~IGfxDevice() = default;

    // Life: a device that cannot draw answers GFXERR_DEVICELOST, then GFXERR_DEVICENOTRESET
    // until Reset succeeds.
    virtual GfxResult TestCooperativeLevel() = 0;
    // New presentation parameters; zero sizes are filled in with the sizes taken.
    virtual GfxResult Reset(GfxPresentParams& params) = 0;
    virtual GfxResult BeginScene() = 0;
    virtual GfxResult EndScene() = 0;
    // Shows the back buffer in the window, stretched to the client area.
    virtual GfxResult Present() = 0;
    virtual GfxResult GetRasterStatus(GfxRasterStatus& status) = 0;
    virtual GfxResult GetDeviceCaps(GfxCaps& caps) = 0;
    virtual GfxResult GetDisplayMode(GfxDisplayMode& mode) = 0;

    // State. Unknown states are accepted and ignored.
    virtual GfxResult SetRenderState(int32_t state, uint32_t value) = 0;
    virtual GfxResult SetSamplerState(int32_t stage, int32_t type, uint32_t value) = 0;
    virtual GfxResult SetTextureStageState(int32_t stage, int32_t type, uint32_t value) = 0;
    // Null unbinds the stage.
    virtual GfxResult SetTexture(int32_t stage, GfxTexture* texture) = 0;
    virtual GfxResult SetTransform(int32_t type, const float matrix[16]) = 0;
    virtual GfxResult SetViewport(const GfxViewport& viewport) = 0;
    virtual GfxResult SetMaterial(const GfxMaterial& material) = 0;
    virtual GfxResult SetLight(int32_t index, const GfxLight& light) = 0;
    virtual GfxResult LightEnable(int32_t index, bool on) = 0;

    // Geometry. A vertex format and a declaration replace each other.
    virtual GfxResult SetFVF(uint32_t fvf) = 0;
    // `elements` ends with GFX_DECL_END.
    virtual GfxResult CreateVertexDeclaration(const GfxVertexElement* elements, GfxVertexDeclaration** declaration) = 0;
    virtual GfxResult SetVertexDeclaration(GfxVertexDeclaration* declaration) = 0;
    virtual GfxResult CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, int32_t pool,
                                         GfxVertexBuffer** buffer) = 0;
    virtual GfxResult SetStreamSource(int32_t stream, GfxVertexBuffer* buffer, uint32_t offset, uint32_t stride) = 0;
    virtual GfxResult DrawPrimitive(int32_t kind, uint32_t startVertex, uint32_t primitiveCount) = 0;
    virtual GfxResult DrawPrimitiveUP(int32_t kind, uint32_t primitiveCount, const void* vertices, uint32_t stride) = 0;

    // Textures and render targets. `levels` 0 makes the whole chain down to 1 x 1.
    virtual GfxResult CreateTexture(int32_t width, int32_t height, int32_t levels, uint32_t usage, int32_t format,
                                    int32_t pool, GfxTexture** texture) = 0;
    // Copies a system-memory texture into a default-pool texture of the same size and format.
    virtual GfxResult UpdateTexture(GfxTexture* source, GfxTexture* destination) = 0;
    virtual GfxResult CreateRenderTarget(int32_t width, int32_t height, int32_t format, int32_t multiSampleType,
                                         bool lockable, GfxSurface** surface) = 0;
    virtual GfxResult CreateDepthStencilSurface(int32_t width, int32_t height, int32_t format,
                                                int32_t multiSampleType, bool discard, GfxSurface** surface) = 0;
    // GFXERR_INVALIDCALL when nothing is bound at `index`.
    virtual GfxResult GetRenderTarget(int32_t index, GfxSurface** surface) = 0;
    // Index 0 cannot be unbound; binding index 0 makes the viewport the whole target.
    virtual GfxResult SetRenderTarget(int32_t index, GfxSurface* surface) = 0;
    virtual GfxResult GetDepthStencilSurface(GfxSurface** surface) = 0;
    virtual GfxResult SetDepthStencilSurface(GfxSurface* surface) = 0;
    virtual GfxResult GetBackBuffer(GfxSurface** surface) = 0;
    // Copies a rectangle between colour surfaces, scaling with `filter`; null rects mean whole.
    virtual GfxResult StretchRect(GfxSurface* source, const GfxRect* sourceRect, GfxSurface* destination,
                                  const GfxRect* destinationRect, uint32_t filter) = 0;
    // Clears the current viewport of the bound targets; colour is 0xAARRGGBB.
    virtual GfxResult Clear(uint32_t flags, uint32_t colour, float z, uint32_t stencil) = 0;

    // Programs. A failed build answers GFX_E_FAIL with `log` filled in.
    virtual GfxResult CreateProgram(const GfxProgramSource& source, GfxProgram** program, GfxProgramLog& log) = 0;
    // Null returns to the fixed-function stages.
    virtual GfxResult SetProgram(GfxProgram* program) = 0;
    // `registerCount` registers of four 32-bit values (floats; int32 for integer and boolean
    // uniforms) into uniform `index` of the bound program, from its first element; the rest of a
    // last element given only in part reads as zeros.
    virtual GfxResult SetProgramUniform(int32_t index, const void* registers, int32_t registerCount) = 0;
};

// The adapters and the device factory. The OpenGL system opens its context on the window of
// OS_Window on first need, so queries that need it fail without that window.
class IGfxSystem {
public:
    virtual ~IGfxSystem() = default;
    virtual int32_t GetAdapterCount() = 0;
    virtual GfxResult GetDeviceCaps(int32_t adapter, int32_t deviceType, GfxCaps& caps) = 0;
    virtual GfxResult GetAdapterIdentifier(int32_t adapter, GfxAdapterIdentifier& identifier) = 0;
    virtual intptr_t GetAdapterMonitor(int32_t adapter) = 0;
    virtual GfxResult GetAdapterDisplayMode(int32_t adapter, GfxDisplayMode& mode) = 0;
    // The adapter's current desktop; false when it cannot be read.
    virtual bool GetAdapterDesktop(int32_t adapter, GfxDesktop& desktop) = 0;
    // Every display mode the adapter offers, in the window system's order.
    virtual int32_t GetAdapterModeCount(int32_t adapter) = 0;
    virtual bool GetAdapterMode(int32_t adapter, int32_t index, GfxDisplayMode& mode) = 0;
    // GFX_OK when `samples` (2..16) is supported for that format.
    virtual GfxResult CheckDeviceMultiSampleType(int32_t adapter, int32_t deviceType, int32_t format, bool windowed,
                                                 int32_t samples) = 0;
    virtual GfxResult CreateDevice(int32_t adapter, int32_t deviceType, uint32_t behaviourFlags,
                                   GfxPresentParams& params, IGfxDevice** device) = 0;
};

enum class OS_GfxBackend { OpenGL, Record };
// Which back end the next OS_Gfx_CreateSystem makes (OpenGL until told otherwise).
void OS_Gfx_UseBackend(OS_GfxBackend backend);
OS_GfxBackend OS_Gfx_Backend();
// Whether the desktop is composited, so that presentation can be paced against its refresh and
// the extended system is offered.
bool OS_Gfx_DesktopComposited();
// A new system (`extended`: the composited kind whose ordinary textures live in the default
// pool), or null when none can be made.
IGfxSystem* OS_Gfx_CreateSystem(bool extended);

// A pixel format's bytes per pixel; 0 for formats that are not pixels in memory.
int32_t OS_Gfx_FormatBytes(int32_t format);
// Primitive kind and count to the vertices they take; 0 for an unknown kind.
uint32_t OS_Gfx_VertexCount(int32_t kind, uint32_t primitiveCount);
// Bytes of one vertex of a fixed format.
uint32_t OS_Gfx_FVFSize(uint32_t fvf);
