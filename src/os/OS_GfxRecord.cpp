// The recording back end: see OS_GfxRecord.h. Provides every call of the device layer; cannot
// draw, so pixels locked after a draw or a copy are whatever was written into them last.
#include "os/OS_GfxRecord.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Settings not named here keep the defaults of their own type. OS_GfxRecord_Reset comes back to
// this same state.
OS_GfxRecordSettings DefaultSettings() {
    OS_GfxRecordSettings settings;
    settings.adapters = {OS_GfxRecord_DefaultAdapter()};
    return settings;
}

// One set of state for the whole process: systems and devices read these settings at the time of
// the call, so a change shows on the next one. A device's adapter is the exception, being copied
// when the device is made.
OS_GfxRecordSettings g_settings = DefaultSettings();
std::vector<std::string> g_log;
std::vector<OS_GfxRecordDraw> g_draws;
// One counter for all kinds of object, so numbers don't repeat across kinds: a texture made first
// is "tex1" and a buffer made next is "vb2".
int32_t g_nextName = 1;

// Lists need whole sets of vertices, strips share them. The default covers triangle strips and
// fans, where the first triangle takes three vertices and each further one adds one: 2 primitives
// give 4.
uint32_t VerticesOf(int32_t kind, uint32_t primitives) {
    switch (kind) {
        case GFX_PT_POINTLIST: return primitives;
        case GFX_PT_LINELIST: return primitives * 2;
        case GFX_PT_LINESTRIP: return primitives + 1;
        case GFX_PT_TRIANGLELIST: return primitives * 3;
        default: return primitives + 2;
    }
}

// Stores a draw with its own copy of the vertex bytes, so later writes to the buffer don't change
// the record. The copy stops at `available`: 2 list triangles with stride 20 need 6 * 20 = 120
// bytes, but with 100 available only 100 are kept. Null data still records the draw, with no
// vertices.
void RecordDraw(int32_t kind, uint32_t primitives, uint32_t fvf, uint32_t stride, const uint8_t* data,
                size_t available) {
    OS_GfxRecordDraw draw{kind, primitives, fvf, stride, {}};
    const size_t bytes = std::min(available, size_t(VerticesOf(kind, primitives)) * stride);
    if (data) draw.vertices.assign(data, data + bytes);
    g_draws.push_back(std::move(draw));
}

void Log(const std::string& line) { g_log.push_back(line); }

// Upper-case digits without leading zeros, so 26 becomes "0x1A". The longest result is ten
// characters, which fits the buffer.
std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

std::string NewName(const char* kind) { return kind + std::to_string(g_nextName++); }

// A null rectangle means the whole surface and is logged as "all"; otherwise the order is left,
// top, right, bottom.
std::string RectText(const GfxRect* rect) {
    if (!rect) return "all";
    return std::to_string(rect->left) + "," + std::to_string(rect->top) + "," + std::to_string(rect->right) + "," +
           std::to_string(rect->bottom);
}

// The depth format is written as 0 when no automatic depth buffer is asked for, whatever the field
// holds. Callers build this text before MakeBuffers fills in missing sizes, so the log shows what
// was requested, for example "0x0".
std::string ParamsText(const GfxPresentParams& p) {
    return std::to_string(p.backBufferWidth) + "x" + std::to_string(p.backBufferHeight) + " count" +
           std::to_string(p.backBufferCount) + " ms" + std::to_string(p.multiSampleType) + " swap" +
           std::to_string(p.swapEffect) + (p.windowed ? " windowed" : " fullscreen") + " depth" +
           std::to_string(p.enableAutoDepthStencil ? p.autoDepthStencilFormat : 0) + " interval" +
           Hex(p.presentationInterval);
}

// Pixel memory of a surface or texture level; formats without a size in memory get 4 bytes a
// pixel so that a lock still has room.
std::vector<uint8_t> PixelMemory(int32_t width, int32_t height, int32_t format) {
    // The minimum applies to small formats as well: one of 2 bytes also takes 4 here. LockMemory
    // has to use the same figure, or its pitch and offsets would not match the memory allocated.
    const int32_t bytes = std::max(OS_Gfx_FormatBytes(format), 4);
    // Sizes below 1 count as 1, so the memory is never empty. The bytes start as zero.
    return std::vector<uint8_t>(size_t(std::max(width, 1)) * size_t(std::max(height, 1)) * size_t(bytes));
}

// Turns a rectangle into a pitch and a pointer into `memory`. Right and bottom are exclusive, and
// an empty or outlying rectangle is refused with `locked` left untouched. `memory` must have been
// made by PixelMemory for the same size and format.
GfxResult LockMemory(std::vector<uint8_t>& memory, const GfxSurfaceDesc& desc, const GfxRect* rect,
                     GfxLockedRect& locked) {
    const int32_t bytes = std::max(OS_Gfx_FormatBytes(desc.format), 4);
    const GfxRect all{0, 0, desc.width, desc.height};
    const GfxRect& r = rect ? *rect : all;
    if (r.left < 0 || r.top < 0 || r.right > desc.width || r.bottom > desc.height || r.left >= r.right ||
        r.top >= r.bottom)
        return GFXERR_INVALIDCALL;
    locked.pitch = desc.width * bytes;
    // With a width of 64 and 4 bytes a pixel the pitch is 256, so a rectangle starting at left 8,
    // top 2 begins at 2 * 256 + 8 * 4 = byte 544.
    locked.bits = memory.data() + size_t(r.top) * size_t(locked.pitch) + size_t(r.left) * size_t(bytes);
    return GFX_OK;
}

// ---- resources ----

class RecordSurface : public GfxSurface {
public:
    // What standalone surfaces and texture levels share. Reference counting is left to the derived
    // classes because the two do it differently. The name is what the log uses to identify the
    // surface.
    std::string name;
    GfxSurfaceDesc desc;
    bool lockable = false;
    // Stays empty for a standalone surface that can't be locked; the check of `lockable` in
    // LockRect keeps callers from getting a pointer into it.
    std::vector<uint8_t> memory;

    void GetDesc(GfxSurfaceDesc& out) override { out = desc; }
    // The call is logged before it is checked, so a refused lock appears in the log too.
    GfxResult LockRect(GfxLockedRect& locked, const GfxRect* rect, uint32_t flags) override {
        Log("LockRect " + name + " " + RectText(rect) + " " + Hex(flags));
        if (!lockable) return GFXERR_INVALIDCALL;
        return LockMemory(memory, desc, rect, locked);
    }
    // No lock state is kept, so this succeeds even without a lock before it.
    GfxResult UnlockRect() override {
        Log("UnlockRect " + name);
        return GFX_OK;
    }
};

// Counts its own references, unlike a texture level, which passes them on to its texture.
class StandaloneSurface final : public GfxRefCounted<RecordSurface> {};

// Declared early because a level points at its texture while the texture holds its levels by
// value.
class RecordTexture;

// A texture level: its references are the texture's.
class LevelSurface final : public RecordSurface {
public:
    // Set by CreateTexture before the level can be handed out; AddRef and Release go through it
    // without a null check.
    RecordTexture* owner = nullptr;
    uint32_t AddRef() override;
    uint32_t Release() override;
};

class RecordTexture final : public GfxRefCounted<GfxTexture> {
public:
    std::string name;
    GfxSurfaceDesc desc;
    // Callers hold pointers into this vector, so it must not be resized once the texture has been
    // handed out.
    std::vector<LevelSurface> levels;

    ~RecordTexture() override = default;
    int32_t GetLevelCount() override { return int32_t(levels.size()); }
    GfxResult GetLevelDesc(int32_t level, GfxSurfaceDesc& out) override {
        if (level < 0 || level >= GetLevelCount()) return GFXERR_INVALIDCALL;
        out = levels[size_t(level)].desc;
        return GFX_OK;
    }
    // The reference is taken on the texture, which keeps the whole level array alive until the
    // caller releases the surface. On a bad level `*surface` is left as it was.
    GfxResult GetSurfaceLevel(int32_t level, GfxSurface** surface) override {
        Log("GetSurfaceLevel " + name + " " + std::to_string(level));
        if (level < 0 || level >= GetLevelCount()) return GFXERR_INVALIDCALL;
        AddRef();
        *surface = &levels[size_t(level)];
        return GFX_OK;
    }
    // The level writes the log line under its own name, such as "tex1.0". A level out of range is
    // refused before that and leaves no line.
    GfxResult LockRect(int32_t level, GfxLockedRect& locked, const GfxRect* rect, uint32_t flags) override {
        if (level < 0 || level >= GetLevelCount()) return GFXERR_INVALIDCALL;
        return levels[size_t(level)].LockRect(locked, rect, flags);
    }
    GfxResult UnlockRect(int32_t level) override {
        if (level < 0 || level >= GetLevelCount()) return GFXERR_INVALIDCALL;
        return levels[size_t(level)].UnlockRect();
    }
    // Dirty areas aren't tracked: UpdateTexture copies whole levels whatever was marked here.
    GfxResult AddDirtyRect(const GfxRect* rect) override {
        Log("AddDirtyRect " + name + " " + RectText(rect));
        return GFX_OK;
    }
    void PreLoad() override { Log("PreLoad " + name); }
    // Returns the priority that was set before, 0 the first time. Apart from that and the log it
    // has no effect.
    uint32_t SetPriority(uint32_t priority) override {
        Log("SetPriority " + name + " " + std::to_string(priority));
        const uint32_t old = m_priority;
        m_priority = priority;
        return old;
    }

private:
    uint32_t m_priority = 0;
};

// Defined here because RecordTexture has to be complete before its AddRef and Release can be
// called.
uint32_t LevelSurface::AddRef() { return owner->AddRef(); }
uint32_t LevelSurface::Release() { return owner->Release(); }

class RecordVertexBuffer final : public GfxRefCounted<GfxVertexBuffer> {
public:
    std::string name;
    std::vector<uint8_t> memory;
    // The offset is checked first so that the subtraction can't wrap, and subtracting avoids an
    // overflow in offset + size. In a buffer of 100 bytes, offset 80 takes a size up to 20. A size
    // of 0 passes at any offset up to the end.
    GfxResult Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) override {
        Log("Lock " + name + " " + std::to_string(offset) + " " + std::to_string(size) + " " + Hex(flags));
        if (offset > memory.size() || (size && size > memory.size() - offset)) return GFXERR_INVALIDCALL;
        *data = memory.data() + offset;
        return GFX_OK;
    }
    GfxResult Unlock() override {
        Log("Unlock " + name);
        return GFX_OK;
    }
};

// Keeps only the name; the elements are written to the log when the declaration is created.
class RecordDeclaration final : public GfxRefCounted<GfxVertexDeclaration> {
public:
    std::string name;
};

// Programs are built without a compiler, so they have no uniforms.
class RecordProgram final : public GfxRefCounted<GfxProgram> {
public:
    std::string name;
    int32_t GetUniformCount() override { return 0; }
    const GfxUniformDesc* GetUniform(int32_t) override { return nullptr; }
};

// The cast relies on the surface having come from this back end, where both kinds derive from
// RecordSurface. Null is allowed and gives "null".
std::string NameOf(GfxSurface* surface) {
    return surface ? static_cast<RecordSurface*>(surface)->name : std::string("null");
}

// The caller owns the reference the new surface starts with. Pixel memory is allocated only for a
// lockable surface, and the pool is the default one in each case.
StandaloneSurface* NewSurface(const std::string& name, int32_t width, int32_t height, int32_t format, uint32_t usage,
                              int32_t samples, bool lockable) {
    StandaloneSurface* surface = new StandaloneSurface;
    surface->name = name;
    surface->desc = GfxSurfaceDesc{format, usage, GFX_POOL_DEFAULT, samples, width, height};
    surface->lockable = lockable;
    if (lockable) surface->memory = PixelMemory(width, height, format);
    return surface;
}

// ---- the device ----

class RecordDevice final : public IGfxDevice {
public:
    // The adapter is copied, so later changes to the settings don't alter this device's caps or
    // modes. `params` is written back to by MakeBuffers.
    RecordDevice(const OS_GfxRecordAdapter& adapter, GfxPresentParams& params) : m_adapter(adapter) {
        MakeBuffers(params);
    }
    // Each slot owns a reference of its own, so the back buffer is released once as target 0 and
    // once as m_backBuffer. A surface the caller still holds outlives the device.
    ~RecordDevice() override {
        if (m_stream) m_stream->Release();
        for (GfxSurface*& target : m_targets) Drop(target);
        Drop(m_depthBound);
        Drop(m_backBuffer);
        Drop(m_autoDepth);
        Log("ReleaseDevice");
    }

    GfxResult TestCooperativeLevel() override {
        Log("TestCooperativeLevel");
        return g_settings.cooperativeLevel;
    }
    // While resetFailures is above 0, each call uses one up and fails before anything is dropped:
    // with 2, the first two calls fail and the third succeeds. The failed calls leave buffers and
    // bindings as they were.
    GfxResult Reset(GfxPresentParams& params) override {
        Log("Reset " + ParamsText(params));
        if (g_settings.resetFailures > 0) {
            --g_settings.resetFailures;
            return GFXERR_INVALIDCALL;
        }
        // MakeBuffers overwrites the buffer pointers without releasing them, so the old ones have
        // to go first. Targets 1 to 3 end up empty; the vertex stream and FVF are kept.
        for (GfxSurface*& target : m_targets) Drop(target);
        Drop(m_depthBound);
        Drop(m_backBuffer);
        Drop(m_autoDepth);
        MakeBuffers(params);
        return GFX_OK;
    }
    GfxResult BeginScene() override { return Logged("BeginScene"); }
    GfxResult EndScene() override { return Logged("EndScene"); }
    GfxResult Present() override { return Logged("Present"); }
    // Clears the caller's status and reports it as not available, so a caller has to cope without
    // a raster position.
    GfxResult GetRasterStatus(GfxRasterStatus& status) override {
        status = GfxRasterStatus{};
        Log("GetRasterStatus");
        return GFXERR_NOTAVAILABLE;
    }
    GfxResult GetDeviceCaps(GfxCaps& caps) override {
        caps = m_adapter.caps;
        return Logged("GetDeviceCaps");
    }
    // This is the adapter's current mode; the size given in the present parameters doesn't change
    // it.
    GfxResult GetDisplayMode(GfxDisplayMode& mode) override {
        mode = m_adapter.current;
        return Logged("GetDisplayMode");
    }

    GfxResult SetRenderState(int32_t state, uint32_t value) override {
        return Logged("SetRenderState " + std::to_string(state) + " " + std::to_string(value));
    }
    GfxResult SetSamplerState(int32_t stage, int32_t type, uint32_t value) override {
        return Logged("SetSamplerState " + std::to_string(stage) + " " + std::to_string(type) + " " +
                      std::to_string(value));
    }
    GfxResult SetTextureStageState(int32_t stage, int32_t type, uint32_t value) override {
        return Logged("SetTextureStageState " + std::to_string(stage) + " " + std::to_string(type) + " " +
                      std::to_string(value));
    }
    // Only the name is logged and no reference is taken, so setting a texture doesn't keep it
    // alive.
    GfxResult SetTexture(int32_t stage, GfxTexture* texture) override {
        return Logged("SetTexture " + std::to_string(stage) + " " +
                      (texture ? static_cast<RecordTexture*>(texture)->name : std::string("null")));
    }
    GfxResult SetTransform(int32_t type, const float matrix[16]) override {
        std::string line = "SetTransform " + std::to_string(type);
        for (int i = 0; i < 16; ++i) line += " " + FloatText(matrix[i]);
        return Logged(line);
    }
    GfxResult SetViewport(const GfxViewport& v) override {
        return Logged("SetViewport " + std::to_string(v.x) + " " + std::to_string(v.y) + " " + std::to_string(v.width) +
                      " " + std::to_string(v.height) + " " + FloatText(v.minZ) + " " + FloatText(v.maxZ));
    }
    GfxResult SetMaterial(const GfxMaterial& m) override {
        return Logged("SetMaterial " + ColourText(m.diffuse) + " " + ColourText(m.ambient) + " " +
                      ColourText(m.specular) + " " + ColourText(m.emissive) + " " + FloatText(m.power));
    }
    GfxResult SetLight(int32_t index, const GfxLight& l) override {
        return Logged("SetLight " + std::to_string(index) + " type" + std::to_string(l.type) + " " +
                      ColourText(l.diffuse) + " pos" + FloatText(l.position[0]) + "," + FloatText(l.position[1]) +
                      "," + FloatText(l.position[2]) + " dir" + FloatText(l.direction[0]) + "," +
                      FloatText(l.direction[1]) + "," + FloatText(l.direction[2]) + " range" + FloatText(l.range) +
                      " att" + FloatText(l.attenuation0) + "," + FloatText(l.attenuation1) + "," +
                      FloatText(l.attenuation2));
    }
    GfxResult LightEnable(int32_t index, bool on) override {
        return Logged("LightEnable " + std::to_string(index) + " " + std::to_string(on ? 1 : 0));
    }

    // Remembered because each recorded draw carries the FVF in force. SetVertexDeclaration doesn't
    // touch it, so a draw made with a declaration still shows the last FVF set.
    GfxResult SetFVF(uint32_t fvf) override {
        m_fvf = fvf;
        return Logged("SetFVF " + Hex(fvf));
    }
    // Each element is logged as offset:type:usage:index; the stream number isn't written.
    GfxResult CreateVertexDeclaration(const GfxVertexElement* elements, GfxVertexDeclaration** out) override {
        RecordDeclaration* declaration = new RecordDeclaration;
        declaration->name = NewName("decl");
        std::string line = "CreateVertexDeclaration " + declaration->name;
        // The array must end with an element whose stream is 0xFF, as there is no count to stop
        // the loop.
        for (const GfxVertexElement* e = elements; e->stream != 0xFF; ++e)
            line += " " + std::to_string(e->offset) + ":" + std::to_string(e->type) + ":" + std::to_string(e->usage) +
                    ":" + std::to_string(e->usageIndex);
        *out = declaration;
        return Logged(line);
    }
    GfxResult SetVertexDeclaration(GfxVertexDeclaration* declaration) override {
        return Logged("SetVertexDeclaration " +
                      (declaration ? static_cast<RecordDeclaration*>(declaration)->name : std::string("null")));
    }
    // The memory starts as zeros. Usage, FVF and pool are only logged and put no limit on later
    // locks.
    GfxResult CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, int32_t pool,
                                 GfxVertexBuffer** out) override {
        RecordVertexBuffer* buffer = new RecordVertexBuffer;
        buffer->name = NewName("vb");
        buffer->memory.resize(length);
        *out = buffer;
        return Logged("CreateVertexBuffer " + buffer->name + " " + std::to_string(length) + " " + Hex(usage) + " " +
                      Hex(fvf) + " " + std::to_string(pool));
    }
    // Only stream 0 is remembered, since draws are recorded from that one; other streams are just
    // logged. A null buffer unbinds it.
    GfxResult SetStreamSource(int32_t stream, GfxVertexBuffer* buffer, uint32_t offset, uint32_t stride) override {
        if (stream == 0) {
            // The new reference comes before the release of the old one: if the same buffer is set
            // again and the device holds its last reference, the other order would destroy it.
            if (buffer) buffer->AddRef();
            if (m_stream) m_stream->Release();
            m_stream = static_cast<RecordVertexBuffer*>(buffer);
            m_streamOffset = offset;
            m_streamStride = stride;
        }
        return Logged("SetStreamSource " + std::to_string(stream) + " " +
                      (buffer ? static_cast<RecordVertexBuffer*>(buffer)->name : std::string("null")) + " " +
                      std::to_string(offset) + " " + std::to_string(stride));
    }
    // The first byte is the stream offset plus `start` whole vertices: offset 40, start 3 and
    // stride 20 give 100. If that lies past the end of the buffer, or no buffer is set, the draw
    // is recorded without vertices.
    GfxResult DrawPrimitive(int32_t kind, uint32_t start, uint32_t count) override {
        const size_t from = size_t(m_streamOffset) + size_t(start) * m_streamStride;
        const bool held = m_stream && from <= m_stream->memory.size();
        RecordDraw(kind, count, m_fvf, m_streamStride, held ? m_stream->memory.data() + from : nullptr,
                   held ? m_stream->memory.size() - from : 0);
        return Logged("DrawPrimitive " + std::to_string(kind) + " " + std::to_string(start) + " " +
                      std::to_string(count));
    }
    // The length of the caller's memory isn't known, so no limit is passed: `data` must hold all
    // the vertices that kind and count call for, or be null. The stream set by SetStreamSource
    // isn't used or changed.
    GfxResult DrawPrimitiveUP(int32_t kind, uint32_t count, const void* data, uint32_t stride) override {
        RecordDraw(kind, count, m_fvf, stride, static_cast<const uint8_t*>(data), SIZE_MAX);
        return Logged("DrawPrimitiveUP " + std::to_string(kind) + " " + std::to_string(count) + " " +
                      std::to_string(stride));
    }

    // A size outside the adapter's limits is refused before a name is taken, so failed calls leave
    // no gap in the numbering.
    GfxResult CreateTexture(int32_t width, int32_t height, int32_t levels, uint32_t usage, int32_t format, int32_t pool,
                            GfxTexture** out) override {
        const std::string line = "CreateTexture " + std::to_string(width) + "x" + std::to_string(height) + " " +
                                 std::to_string(levels) + " " + Hex(usage) + " " + std::to_string(format) + " " +
                                 std::to_string(pool);
        if (width < 1 || height < 1 || width > m_adapter.caps.maxTextureWidth ||
            height > m_adapter.caps.maxTextureHeight) {
            Log(line + " failed");
            return GFXERR_INVALIDCALL;
        }
        RecordTexture* texture = new RecordTexture;
        texture->name = NewName("tex");
        texture->desc = GfxSurfaceDesc{format, usage, pool, 0, width, height};
        // A level count of 0 or less asks for the full chain down to 1x1. For 256x64 the larger
        // side is halved 8 times, which gives 9 levels. A positive count is used as it is.
        int32_t count = levels > 0 ? levels : 1;
        if (levels <= 0)
            for (int32_t size = std::max(width, height); size > 1; size /= 2) ++count;
        texture->levels.resize(size_t(count));
        for (int32_t level = 0; level < count; ++level) {
            LevelSurface& surface = texture->levels[size_t(level)];
            surface.owner = texture;
            surface.name = texture->name + "." + std::to_string(level);
            surface.desc = texture->desc;
            // The shorter side reaches 1 first and stays there: level 7 of 256x64 is 2x1, as 64 >>
            // 7 would be 0.
            surface.desc.width = std::max(width >> level, 1);
            surface.desc.height = std::max(height >> level, 1);
            // Render targets and depth textures can't be locked, nor can default-pool textures
            // unless they are dynamic.
            surface.lockable = !(usage & (GFX_USAGE_RENDERTARGET | GFX_USAGE_DEPTHSTENCIL)) &&
                               (pool != GFX_POOL_DEFAULT || (usage & GFX_USAGE_DYNAMIC));
            // Allocated even for levels that can't be locked, because UpdateTexture copies into
            // them.
            surface.memory = PixelMemory(surface.desc.width, surface.desc.height, format);
        }
        *out = texture;
        Log(line + " " + texture->name);
        return GFX_OK;
    }
    // Copies level by level up to the shorter chain and skips levels whose memory differs in size;
    // the call succeeds either way. Neither texture may be null.
    GfxResult UpdateTexture(GfxTexture* source, GfxTexture* destination) override {
        RecordTexture* from = static_cast<RecordTexture*>(source);
        RecordTexture* to = static_cast<RecordTexture*>(destination);
        const size_t count = std::min(from->levels.size(), to->levels.size());
        for (size_t level = 0; level < count; ++level)
            if (from->levels[level].memory.size() == to->levels[level].memory.size())
                to->levels[level].memory = from->levels[level].memory;
        return Logged("UpdateTexture " + from->name + " " + to->name);
    }
    // The size isn't checked against the adapter's limits as it is for textures. The caller owns
    // the reference to the new surface.
    GfxResult CreateRenderTarget(int32_t width, int32_t height, int32_t format, int32_t samples, bool lockable,
                                 GfxSurface** out) override {
        *out = NewSurface(NewName("surf"), width, height, format, GFX_USAGE_RENDERTARGET, samples, lockable);
        return Logged("CreateRenderTarget " + NameOf(*out) + " " + std::to_string(width) + "x" +
                      std::to_string(height) + " " + std::to_string(format) + " " + std::to_string(samples) +
                      (lockable ? " lockable" : ""));
    }
    // The unnamed flag is ignored. The surface can't be locked and so has no pixel memory.
    GfxResult CreateDepthStencilSurface(int32_t width, int32_t height, int32_t format, int32_t samples, bool,
                                        GfxSurface** out) override {
        *out = NewSurface(NewName("surf"), width, height, format, GFX_USAGE_DEPTHSTENCIL, samples, false);
        return Logged("CreateDepthStencilSurface " + NameOf(*out) + " " + std::to_string(width) + "x" +
                      std::to_string(height) + " " + std::to_string(format) + " " + std::to_string(samples));
    }
    // The caller gets a reference of its own and must release it. An empty slot is an error, not a
    // null surface.
    GfxResult GetRenderTarget(int32_t index, GfxSurface** out) override {
        Log("GetRenderTarget " + std::to_string(index));
        if (index < 0 || index >= 4 || !m_targets[index]) return GFXERR_INVALIDCALL;
        *out = Keep(m_targets[index]);
        return GFX_OK;
    }
    // Target 0 can't be emptied, only replaced; null clears the others. The slot holds a
    // reference, so the caller may release the surface while it is bound.
    GfxResult SetRenderTarget(int32_t index, GfxSurface* surface) override {
        Log("SetRenderTarget " + std::to_string(index) + " " + NameOf(surface));
        if (index < 0 || index >= 4 || (index == 0 && !surface)) return GFXERR_INVALIDCALL;
        Replace(m_targets[index], surface);
        return GFX_OK;
    }
    // Fails when nothing is bound, which is the state after creation without an automatic depth
    // buffer.
    GfxResult GetDepthStencilSurface(GfxSurface** out) override {
        Log("GetDepthStencilSurface");
        if (!m_depthBound) return GFXERR_INVALIDCALL;
        *out = Keep(m_depthBound);
        return GFX_OK;
    }
    GfxResult SetDepthStencilSurface(GfxSurface* surface) override {
        Log("SetDepthStencilSurface " + NameOf(surface));
        Replace(m_depthBound, surface);
        return GFX_OK;
    }
    GfxResult GetBackBuffer(GfxSurface** out) override {
        Log("GetBackBuffer");
        *out = Keep(m_backBuffer);
        return GFX_OK;
    }
    // No pixels move; names, rectangles and filter are only logged.
    GfxResult StretchRect(GfxSurface* source, const GfxRect* sourceRect, GfxSurface* destination,
                          const GfxRect* destinationRect, uint32_t filter) override {
        return Logged("StretchRect " + NameOf(source) + " " + RectText(sourceRect) + " " + NameOf(destination) + " " +
                      RectText(destinationRect) + " " + std::to_string(filter));
    }
    GfxResult Clear(uint32_t flags, uint32_t colour, float z, uint32_t stencil) override {
        return Logged("Clear " + std::to_string(flags) + " " + Hex(colour) + " " + FloatText(z) + " " +
                      std::to_string(stencil));
    }

    // The source texts aren't looked at and the program log is left alone, so this succeeds for
    // any source. Only the attribute count is logged.
    GfxResult CreateProgram(const GfxProgramSource& source, GfxProgram** out, GfxProgramLog&) override {
        RecordProgram* program = new RecordProgram;
        program->name = NewName("prog");
        *out = program;
        return Logged("CreateProgram " + program->name + " " + std::to_string(source.attributeCount));
    }
    GfxResult SetProgram(GfxProgram* program) override {
        return Logged("SetProgram " + (program ? static_cast<RecordProgram*>(program)->name : std::string("null")));
    }
    // The register values don't reach the log, only how many there were.
    GfxResult SetProgramUniform(int32_t index, const void*, int32_t registerCount) override {
        return Logged("SetProgramUniform " + std::to_string(index) + " " + std::to_string(registerCount));
    }

private:
    static GfxResult Logged(const std::string& line) {
        Log(line);
        return GFX_OK;
    }
    // At most six significant digits and no trailing zeros: 1.0f is "1" and 0.1f is "0.1". Values
    // that differ only beyond that look the same in the log.
    static std::string FloatText(float value) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", double(value));
        return text;
    }
    static std::string ColourText(const GfxColourValue& c) {
        return FloatText(c.r) + "," + FloatText(c.g) + "," + FloatText(c.b) + "," + FloatText(c.a);
    }
    // For handing a surface to a caller; it must not be null.
    static GfxSurface* Keep(GfxSurface* surface) {
        surface->AddRef();
        return surface;
    }
    // Takes the slot by reference and clears it, so dropping it twice releases only once.
    static void Drop(GfxSurface*& surface) {
        if (surface) surface->Release();
        surface = nullptr;
    }
    // Takes the new reference first, so that putting a surface into the slot it already occupies
    // can't destroy it.
    static void Replace(GfxSurface*& slot, GfxSurface* surface) {
        if (surface) surface->AddRef();
        Drop(slot);
        slot = surface;
    }

    // Creates the back buffer and, if asked for, the depth buffer, and binds them. The slots
    // m_backBuffer and m_autoDepth must be empty on entry. A width or height of 0 or less is
    // replaced by the desktop's in the caller's own struct, so the caller can read the real size
    // afterwards.
    void MakeBuffers(GfxPresentParams& params) {
        if (params.backBufferWidth <= 0) params.backBufferWidth = m_adapter.desktop.width;
        if (params.backBufferHeight <= 0) params.backBufferHeight = m_adapter.desktop.height;
        m_backBuffer = NewSurface("backbuffer", params.backBufferWidth, params.backBufferHeight,
                                  params.backBufferFormat, GFX_USAGE_RENDERTARGET, params.multiSampleType, false);
        // Binding adds a second reference, so the back buffer survives when another surface
        // becomes target 0.
        Replace(m_targets[0], m_backBuffer);
        if (params.enableAutoDepthStencil) {
            m_autoDepth = NewSurface("depth", params.backBufferWidth, params.backBufferHeight,
                                     params.autoDepthStencilFormat, GFX_USAGE_DEPTHSTENCIL, params.multiSampleType,
                                     false);
            Replace(m_depthBound, m_autoDepth);
        }
    }

    OS_GfxRecordAdapter m_adapter;
    GfxSurface* m_backBuffer = nullptr;
    GfxSurface* m_autoDepth = nullptr;
    GfxSurface* m_targets[4] = {};
    GfxSurface* m_depthBound = nullptr;
    uint32_t m_fvf = 0;
    // Stream 0's buffer, with a reference held by the device; null when none is set.
    RecordVertexBuffer* m_stream = nullptr;
    uint32_t m_streamOffset = 0, m_streamStride = 0;
};

// ---- the system ----

class RecordSystem final : public IGfxSystem {
public:
    explicit RecordSystem(bool extended) { Log(extended ? "CreateSystem extended" : "CreateSystem"); }
    ~RecordSystem() override { Log("ReleaseSystem"); }

    int32_t GetAdapterCount() override { return int32_t(g_settings.adapters.size()); }
    // The caps are filled in even when the device type doesn't match and the result is an error.
    GfxResult GetDeviceCaps(int32_t adapter, int32_t deviceType, GfxCaps& caps) override {
        if (!Valid(adapter)) return GFXERR_INVALIDCALL;
        caps = Adapter(adapter).caps;
        return caps.deviceType == deviceType ? GFX_OK : GFXERR_NOTAVAILABLE;
    }
    GfxResult GetAdapterIdentifier(int32_t adapter, GfxAdapterIdentifier& identifier) override {
        if (!Valid(adapter)) return GFXERR_INVALIDCALL;
        identifier = Adapter(adapter).identifier;
        return GFX_OK;
    }
    // One more than the index, so that adapter 0 isn't mistaken for 0, the answer for an adapter
    // that doesn't exist.
    intptr_t GetAdapterMonitor(int32_t adapter) override { return Valid(adapter) ? adapter + 1 : 0; }
    GfxResult GetAdapterDisplayMode(int32_t adapter, GfxDisplayMode& mode) override {
        if (!Valid(adapter)) return GFXERR_INVALIDCALL;
        mode = Adapter(adapter).current;
        return GFX_OK;
    }
    // Can be made to fail for a valid adapter by turning desktopReadable off.
    bool GetAdapterDesktop(int32_t adapter, GfxDesktop& desktop) override {
        if (!Valid(adapter) || !Adapter(adapter).desktopReadable) return false;
        desktop = Adapter(adapter).desktop;
        return true;
    }
    int32_t GetAdapterModeCount(int32_t adapter) override {
        return Valid(adapter) ? int32_t(Adapter(adapter).modes.size()) : 0;
    }
    // The index runs over all the adapter's modes, whatever their format.
    bool GetAdapterMode(int32_t adapter, int32_t index, GfxDisplayMode& mode) override {
        if (!Valid(adapter) || index < 0 || index >= GetAdapterModeCount(adapter)) return false;
        mode = Adapter(adapter).modes[size_t(index)];
        return true;
    }
    // sampleCounts has one bit for each sample count: with bits 0, 2 and 4 set, 4 samples are
    // available and 3 are not. The limit of 31 keeps the shift below 32. The other arguments don't
    // affect the answer.
    GfxResult CheckDeviceMultiSampleType(int32_t adapter, int32_t, int32_t, bool, int32_t samples) override {
        if (!Valid(adapter) || samples < 0 || samples > 31) return GFXERR_INVALIDCALL;
        return (Adapter(adapter).sampleCounts >> samples) & 1 ? GFX_OK : GFXERR_NOTAVAILABLE;
    }
    GfxResult CreateDevice(int32_t adapter, int32_t deviceType, uint32_t behaviour, GfxPresentParams& params,
                           IGfxDevice** device) override {
        // Built before the device exists, because its constructor replaces missing sizes in
        // `params`.
        const std::string line = "CreateDevice " + std::to_string(adapter) + " " + std::to_string(deviceType) + " " +
                                 Hex(behaviour) + " " + ParamsText(params);
        // Each failure asked for in the settings is used up by one call, including a call with a
        // bad adapter. On failure neither `*device` nor `params` is changed.
        if (!Valid(adapter) || g_settings.createDeviceFailures > 0) {
            if (g_settings.createDeviceFailures > 0) --g_settings.createDeviceFailures;
            Log(line + " failed");
            return GFXERR_NOTAVAILABLE;
        }
        Log(line);
        *device = new RecordDevice(Adapter(adapter), params);
        return GFX_OK;
    }

private:
    static bool Valid(int32_t adapter) { return adapter >= 0 && adapter < int32_t(g_settings.adapters.size()); }
    // Doesn't check the index, so callers test Valid first. The reference points into the settings
    // and is good only until their adapter list changes.
    static const OS_GfxRecordAdapter& Adapter(int32_t adapter) { return g_settings.adapters[size_t(adapter)]; }
};

}  // namespace

// A fixed adapter, so that logs come out the same on each machine. Fields not set here keep their
// types' defaults.
OS_GfxRecordAdapter OS_GfxRecord_DefaultAdapter() {
    OS_GfxRecordAdapter adapter;
    adapter.caps.deviceType = GFX_DEVTYPE_HAL;
    adapter.caps.rasterCaps =
        GFX_PRASTERCAPS_FOGVERTEX | GFX_PRASTERCAPS_FOGTABLE | GFX_PRASTERCAPS_FOGRANGE | GFX_PRASTERCAPS_WFOG;
    adapter.caps.maxTextureWidth = 8192;
    adapter.caps.maxTextureHeight = 8192;
    adapter.caps.maxActiveLights = GFX_MAX_LIGHTS;
    // Matches the four target slots of RecordDevice; the two need to change together.
    adapter.caps.numSimultaneousRTs = 4;
    adapter.caps.vertexShaderVersion = 0xFFFE0300u;
    adapter.caps.pixelShaderVersion = 0xFFFF0300u;
    adapter.caps.numberOfAdaptersInGroup = 1;
    std::snprintf(adapter.identifier.description, sizeof adapter.identifier.description, "Recording adapter");
    std::snprintf(adapter.identifier.deviceName, sizeof adapter.identifier.deviceName, "display0");
    adapter.desktop = GfxDesktop{0, 0, 1024, 768, 32, 60, false};
    adapter.current = GfxDisplayMode{1024, 768, 60, GFX_FMT_X8R8G8B8};
    // 1024x768 appears twice, once for each format, so code that chooses by size alone finds two
    // matches.
    adapter.modes = {{640, 480, 60, GFX_FMT_X8R8G8B8},
                     {800, 600, 60, GFX_FMT_X8R8G8B8},
                     {1024, 768, 60, GFX_FMT_R5G6B5},
                     {1024, 768, 60, GFX_FMT_X8R8G8B8}};
    return adapter;
}

// Gives the live settings, not a copy: a change applies from the next call that reads them.
OS_GfxRecordSettings& OS_GfxRecord_Settings() { return g_settings; }

// Puts back the settings and empties the records. Systems and devices that still exist aren't
// touched, and their later calls go into the new log. Numbering restarts, so names used before can
// appear again.
void OS_GfxRecord_Reset() {
    g_settings = DefaultSettings();
    g_log.clear();
    g_draws.clear();
    g_nextName = 1;
}

// Refers to the live log, which grows with further calls and is emptied by OS_GfxRecord_TakeLog.
const std::vector<std::string>& OS_GfxRecord_Log() { return g_log; }

// The swap hands over the lines without copying them and leaves the log empty, so the next call
// returns only what came after this one.
std::vector<std::string> OS_GfxRecord_TakeLog() {
    std::vector<std::string> taken;
    taken.swap(g_log);
    return taken;
}

// Separate from the text log: taking one leaves the other as it was.
std::vector<OS_GfxRecordDraw> OS_GfxRecord_TakeDraws() {
    std::vector<OS_GfxRecordDraw> taken;
    taken.swap(g_draws);
    return taken;
}

// systemFails isn't used up like the failure counts: each call returns null until the setting is
// changed or reset.
IGfxSystem* OS_GfxRecord_CreateSystem(bool extended) {
    if (g_settings.systemFails) {
        Log("CreateSystem failed");
        return nullptr;
    }
    return new RecordSystem(extended);
}
