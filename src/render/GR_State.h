// The render-state cache (GPUState) and the GPU state stack, with the state setters behind the
// draw-state, gpu_*, texture_* and d3d_* builtins.
//
// Drawing code changes only the cached current values; a value that differs from what the device
// last received marks the state dirty. The vertex batch refuses to append while anything is dirty
// (one comparison: GPUState::Dirty), and its flush sends the dirty states after drawing what was
// pending. States have the runner's own ids (GPURenderStateId) and are translated to the device's
// numbers only when sent. Main thread only.
#pragma once
#include <cstdint>

class IBuffer;

// Render-state ids; 0, 14, 19, 22 and 33 are unassigned, 34 and 35 are kept but never sent.
enum GPURenderStateId : int32_t {
    GPU_RS_ZENABLE = 1,
    GPU_RS_FILLMODE = 2,
    GPU_RS_SHADEMODE = 3,
    GPU_RS_ZWRITEENABLE = 4,
    GPU_RS_ALPHATESTENABLE = 5,
    GPU_RS_SRCBLEND = 6,
    GPU_RS_DESTBLEND = 7,
    GPU_RS_CULLMODE = 8,
    GPU_RS_ZFUNC = 9,
    GPU_RS_ALPHAREF = 10,
    GPU_RS_ALPHAFUNC = 11,
    GPU_RS_ALPHABLENDENABLE = 12,
    GPU_RS_FOGENABLE = 13,
    GPU_RS_FOGCOLOR = 15,
    GPU_RS_FOGTABLEMODE = 16,
    GPU_RS_FOGSTART = 17,  // float bits
    GPU_RS_FOGEND = 18,    // float bits
    GPU_RS_RANGEFOGENABLE = 20,
    GPU_RS_LIGHTING = 21,
    GPU_RS_FOGVERTEXMODE = 23,
    GPU_RS_COLORWRITEENABLE = 24,
    GPU_RS_STENCILENABLE = 25,
    GPU_RS_STENCILFAIL = 26,
    GPU_RS_STENCILZFAIL = 27,
    GPU_RS_STENCILPASS = 28,
    GPU_RS_STENCILFUNC = 29,
    GPU_RS_STENCILREF = 30,
    GPU_RS_STENCILMASK = 31,
    GPU_RS_STENCILWRITEMASK = 32,
    GPU_RS_SRCBLENDALPHA = 34,
    GPU_RS_DESTBLENDALPHA = 35,
};
inline constexpr int32_t GPU_RENDER_STATES = 36;
inline constexpr int32_t GPU_SAMPLER_STAGES = 8;
inline constexpr int32_t GPU_SAMPLER_KINDS = 4;
inline constexpr int32_t GPU_SAMPLER_STATES = GPU_SAMPLER_STAGES * GPU_SAMPLER_KINDS;
inline constexpr int32_t GPU_STATE_STACK_DEPTH = 32;
// Sampler kinds: filters are 0 linear, else point; addressing 0 wrap, else clamp.
enum GPUSamplerKind : int32_t {
    GPU_SAMPLER_MAGFILTER = 0,
    GPU_SAMPLER_MINFILTER = 1,
    GPU_SAMPLER_ADDRESSU = 2,
    GPU_SAMPLER_ADDRESSV = 3,
};

class GPUState {
public:
    // The table's defaults; every render state dirty; the stack emptied; the module values of
    // g_GRState back to their start.
    void Reset();
    // Callers keep id within 0..35; others are ignored.
    void SetRenderState(int32_t id, int32_t value);
    void SetSamplerState(int32_t stage, int32_t kind, int32_t value);
    // Current values; 0 outside the tables.
    int32_t GetRenderState(int32_t id) const;
    int32_t GetSamplerState(int32_t stage, int32_t kind) const;
    // Saves the current values; a 33rd level is refused with a console message.
    void Push();
    // Takes back the top level; on an empty stack says so and takes the bottom slot again.
    void Pop();
    // Sends the dirty states to the device and makes them the applied ones.
    void Flush();
    // Sends every state (after a device reset and after the GUI pass).
    void FlushAll();
    // The current values of ids 1..35 as 35 little-endian words; answers 35.
    int32_t WriteRenderStates(IBuffer* buffer) const;

    // Nonzero while a flush has work: the batch's one test.
    bool Dirty() const { return m_dirty != 0; }
    uint64_t RenderDirtyMask() const { return m_renderDirty; }
    uint64_t SamplerDirtyMask() const { return m_samplerDirty; }
    int32_t StackCount() const { return m_stackCount; }

private:
    void SetSamplerIndex(int32_t index, int32_t value);
    void Recombine() { m_dirty = m_renderDirty | m_samplerDirty; }

    uint64_t m_renderDirty = 0;
    uint64_t m_samplerDirty = 0;
    int32_t m_appliedRender[GPU_RENDER_STATES] = {};
    int32_t m_appliedSampler[GPU_SAMPLER_STATES] = {};
    int32_t m_currentRender[GPU_RENDER_STATES] = {};
    int32_t m_currentSampler[GPU_SAMPLER_STATES] = {};
    uint64_t m_dirty = 0;
    int32_t m_stack[GPU_STATE_STACK_DEPTH][GPU_RENDER_STATES + GPU_SAMPLER_STATES] = {};
    int32_t m_stackCount = 0;
};

extern GPUState g_GPUState;

// The values kept beside the cache, reset with it.
struct GR_StateValues {
    bool fogEnabled = false;
    uint32_t fogColour = 0;  // 0xAARRGGBB
    float fogStart = 0.0f;
    float fogEnd = 1.0f;
    bool depthTestRequested = true;  // d3d_set_hidden
    bool perspective = true;
    bool interpolation[GPU_SAMPLER_STAGES] = {true, true, true, true, true, true, true, true};
    bool repeat[GPU_SAMPLER_STAGES] = {};
};
extern GR_StateValues g_GRState;

// Kept by the 3D drawing (3D mode, projections); read here for depth testing and fog ranges.
struct GR_ProjectionRecord {
    bool mode3D = false;
    float nearPlane = 1.0f;
    float farPlane = 32000.0f;
    bool orthographic = true;
};
extern GR_ProjectionRecord g_GRProjection;

// The runner's name for GPUState::Reset (graphics start and game end).
void GPUState_Reset();

// Translations to the device; ids outside 1..32, the unassigned ones and stages above 7 send
// nothing, as does a call without a device.
void GR_D3D_SetRenderState(int32_t id, int32_t value);
void GR_D3D_SetSamplerState(int32_t stage, int32_t kind, int32_t value);

// Stage 0 modulates texture and vertex colour (on) or takes the texture alone (off); sent
// straight to the device after flushing the batch.
void GR_State_SetTextureBlending(bool on);

// ---- setters behind the builtins ----
void GR_State_SetBlendModeExt(int32_t source, int32_t destination);
// 1 add, 2 max, 3 subtract, anything else normal.
void GR_State_SetBlendMode(int32_t mode);
void GR_State_SetColourWrite(bool red, bool green, bool blue, bool alpha);
void GR_State_SetCulling(bool on);
// Depth testing reaches the device only in 3D mode.
void GR_State_SetHidden(bool on);
void GR_State_SetLighting(bool on);
void GR_State_SetShading(bool smooth);
void GR_State_SetZWrite(bool on);
// Only while a device exists.
void GR_State_SetAlphaTest(bool on);
bool GR_State_GetAlphaTest();
void GR_State_SetAlphaTestRef(int32_t value);
int32_t GR_State_GetAlphaTestRef();
void GR_3D_SetPerspective(bool on);
void GR_State_SetInterpolation(bool on);
void GR_State_SetInterpolationExt(int32_t stage, bool on);
void GR_State_SetRepeat(bool on);
void GR_State_SetRepeatExt(int32_t stage, bool on);
bool GR_State_GetInterpolation();
bool GR_State_GetRepeat();
// Colour 0xBBGGRR; start and end count by their low 16 bits, signed. Turned off again when the
// device has neither table nor vertex fog.
void GR_State_SetFog(bool on, int32_t colour, int32_t start, int32_t end);
// Sends the kept fog settings again (device restore).
void GR_State_ApplyFog();
// Fog start and end into the depth range while the projection is orthographic.
void GR_State_UpdateFogRange();
