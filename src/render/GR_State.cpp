// The render-state cache, its translations to the device and the state setters.
#include "render/GR_State.h"

#include <cstring>

#include "core/Console.h"
#include "data/Buffer_Core.h"
#include "os/OS_Gfx.h"
#include "render/GR_Device.h"
#include "render/GR_Services.h"

// Caches render and sampler states so that the device hears just of those that changed. The
// setters write the current values and mark a dirty bit where these differ from what was last
// applied; Flush sends the marked ones through translation functions that turn cached numbers into
// device values. Beside the cache, g_GRState keeps what was asked for, such as fog and the stage
// flags, and g_GRProjection supplies the projection facts that depth test and fog range depend on.
// Texture blending is the exception: it flushes the batch and sets the device directly.
GPUState g_GPUState;
GR_StateValues g_GRState;
GR_ProjectionRecord g_GRProjection;

namespace {

// Render states travel as integers, so a fog distance goes as the bits of its float: 1.0f is
// 0x3F800000.
int32_t FloatBits(float value) {
    int32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Defaults of the render states, by id (id 0 keeps whatever it holds).
const int32_t kRenderDefaults[GPU_RENDER_STATES] = {
    0, 0, 3, 2, 1, 0, 5, 6, 0, 4, 0, 5, 1, 0, 0, 0, 1, 0, 0x3F800000, 0, 0, 0, 0, 3, 15, 0, 1, 1, 1, 8, 0, -1, -1, 0, 5, 6,
};

// How a cached value becomes a device value.
enum class Translate {
    None,      // never sent
    AsStored,
    Fill,      // 1 point, 2 wireframe, else solid
    Shade,     // 1 flat, else Gouraud
    Blend,     // 2..17 as stored, else zero
    Cull,      // 1 clockwise, 2 counter-clockwise, else none
    Compare,   // 1..7 as stored, else always
    FogMode,   // 0..2 as stored, else linear
    Mask4,     // the low four bits
    StencilOp, // 2..8 as stored, else keep
};

// For the rule None the device state is a mere filler and is not read.
struct RenderTranslation {
    int32_t deviceState;
    Translate rule;
};

// Indexed by render-state id, so the rows must stay in id order. Ids above 32 have no row: they
// are cached, saved and restored, but not sent to the device.
const RenderTranslation kTranslations[33] = {
    {0, Translate::None},
    {GFX_RS_ZENABLE, Translate::AsStored},
    {GFX_RS_FILLMODE, Translate::Fill},
    {GFX_RS_SHADEMODE, Translate::Shade},
    {GFX_RS_ZWRITEENABLE, Translate::AsStored},
    {GFX_RS_ALPHATESTENABLE, Translate::AsStored},
    {GFX_RS_SRCBLEND, Translate::Blend},
    {GFX_RS_DESTBLEND, Translate::Blend},
    {GFX_RS_CULLMODE, Translate::Cull},
    {GFX_RS_ZFUNC, Translate::Compare},
    {GFX_RS_ALPHAREF, Translate::AsStored},
    {GFX_RS_ALPHAFUNC, Translate::Compare},
    {GFX_RS_ALPHABLENDENABLE, Translate::AsStored},
    {GFX_RS_FOGENABLE, Translate::AsStored},
    {0, Translate::None},
    {GFX_RS_FOGCOLOR, Translate::AsStored},
    {GFX_RS_FOGTABLEMODE, Translate::FogMode},
    {GFX_RS_FOGSTART, Translate::AsStored},
    {GFX_RS_FOGEND, Translate::AsStored},
    {0, Translate::None},
    {GFX_RS_RANGEFOGENABLE, Translate::AsStored},
    {GFX_RS_LIGHTING, Translate::AsStored},
    {0, Translate::None},
    {GFX_RS_FOGVERTEXMODE, Translate::FogMode},
    {GFX_RS_COLORWRITEENABLE, Translate::Mask4},
    {GFX_RS_STENCILENABLE, Translate::AsStored},
    {GFX_RS_STENCILFAIL, Translate::StencilOp},
    {GFX_RS_STENCILZFAIL, Translate::StencilOp},
    {GFX_RS_STENCILPASS, Translate::StencilOp},
    {GFX_RS_STENCILFUNC, Translate::Compare},
    {GFX_RS_STENCILREF, Translate::AsStored},
    {GFX_RS_STENCILMASK, Translate::AsStored},
    {GFX_RS_STENCILWRITEMASK, Translate::AsStored},
};

// Both ends belong to the range. A negative value fails the test before the cast could turn it
// into a huge unsigned one.
uint32_t InRangeOr(int32_t value, int32_t low, int32_t high, uint32_t otherwise) {
    return value >= low && value <= high ? uint32_t(value) : otherwise;
}

// Values outside a rule's range get a fixed fallback instead of reaching the device: a blend
// factor of 0 becomes zero blending, a comparison of 8 becomes always. AsStored lands in the
// default, where a mask of -1 becomes 0xFFFFFFFF.
uint32_t DeviceValue(Translate rule, int32_t value) {
    switch (rule) {
        case Translate::Fill:
            return value == 1 ? GFX_FILL_POINT : value == 2 ? GFX_FILL_WIREFRAME : GFX_FILL_SOLID;
        case Translate::Shade:
            return value == 1 ? GFX_SHADE_FLAT : GFX_SHADE_GOURAUD;
        case Translate::Blend:
            return InRangeOr(value, 2, 17, GFX_BLEND_ZERO);
        case Translate::Cull:
            return value == 1 ? GFX_CULL_CW : value == 2 ? GFX_CULL_CCW : GFX_CULL_NONE;
        case Translate::Compare:
            return InRangeOr(value, 1, 7, GFX_CMP_ALWAYS);
        case Translate::FogMode:
            return InRangeOr(value, 0, 2, GFX_FOG_LINEAR);
        case Translate::Mask4:
            return uint32_t(value) & 15;
        case Translate::StencilOp:
            return InRangeOr(value, 2, 8, GFX_STENCILOP_KEEP);
        default:
            return uint32_t(value);
    }
}

bool ValidStage(int32_t stage) { return stage >= 0 && stage < GPU_SAMPLER_STAGES; }

// 0xBBGGRR to an opaque 0xFFRRGGBB.
uint32_t OpaqueVertexColour(int32_t colour) {
    // Unsigned, so the shifts bring in no sign bits. Pure red, 0x0000FF, becomes 0xFFFF0000, and
    // the input's top byte is dropped.
    const uint32_t c = uint32_t(colour);
    return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// Filters and addressing of one stage, on or off, with the flag kept beside the cache.
void SetStageKinds(int32_t stage, bool on, int32_t firstKind, bool* flags) {
    flags[stage] = on;
    // Sets a kind and the one after it, so the two filters, and the two addressing modes, must
    // keep neighbouring ids. Zero means on: it becomes linear filtering or wrapping on the device.
    g_GPUState.SetSamplerState(stage, firstKind, on ? 0 : 1);
    g_GPUState.SetSamplerState(stage, firstKind + 1, on ? 0 : 1);
}

}  // namespace

// ---- the cache ----

void GPUState::Reset() {
    for (int32_t id = 1; id < GPU_RENDER_STATES; ++id) m_appliedRender[id] = kRenderDefaults[id];
    std::memcpy(m_currentRender, m_appliedRender, sizeof m_currentRender);
    std::memset(m_appliedSampler, 0, sizeof m_appliedSampler);
    for (int32_t kind = 0; kind < GPU_SAMPLER_KINDS; ++kind) m_currentSampler[kind] = 0;
    // Applied and current values are equal at this point, so comparing them would mark nothing.
    // The full mask marks the render states for the next Flush regardless.
    m_renderDirty = ~0ull;
    Recombine();
    m_stackCount = 0;
    // The requested settings return to their defaults together with the cache, so the two start
    // out in step.
    g_GRState = GR_StateValues{};
}

void GPUState::SetRenderState(int32_t id, int32_t value) {
    if (id < 0 || id >= GPU_RENDER_STATES || m_currentRender[id] == value) return;
    const uint64_t bit = 1ull << id;
    // Going back to the applied value clears the bit: with 1 applied, setting 0 and then 1 before
    // a flush sends nothing.
    m_renderDirty = value != m_appliedRender[id] ? m_renderDirty | bit : m_renderDirty & ~bit;
    m_currentRender[id] = value;
    Recombine();
}

void GPUState::SetSamplerState(int32_t stage, int32_t kind, int32_t value) {
    if (!ValidStage(stage) || kind < 0 || kind >= GPU_SAMPLER_KINDS) return;
    // The kinds of a stage lie side by side, which gives one bit per stage and kind in the dirty
    // mask.
    SetSamplerIndex(stage * GPU_SAMPLER_KINDS + kind, value);
}

void GPUState::SetSamplerIndex(int32_t index, int32_t value) {
    // No range check here: SetSamplerState has checked its arguments, and Pop counts within the
    // array.
    if (m_currentSampler[index] == value) return;
    const uint64_t bit = 1ull << index;
    m_samplerDirty = value != m_appliedSampler[index] ? m_samplerDirty | bit : m_samplerDirty & ~bit;
    m_currentSampler[index] = value;
    Recombine();
}

int32_t GPUState::GetRenderState(int32_t id) const {
    // Answers the value last set, whether or not it has been flushed; an unknown id reads as 0.
    return id >= 0 && id < GPU_RENDER_STATES ? m_currentRender[id] : 0;
}

int32_t GPUState::GetSamplerState(int32_t stage, int32_t kind) const {
    if (!ValidStage(stage) || kind < 0 || kind >= GPU_SAMPLER_KINDS) return 0;
    return m_currentSampler[stage * GPU_SAMPLER_KINDS + kind];
}

void GPUState::Push() {
    // A full stack saves nothing and says so on the console; the levels already saved stay
    // untouched.
    if (m_stackCount == GPU_STATE_STACK_DEPTH) {
        dbg_printf("GPU state stack has run out of space\n");
        return;
    }
    int32_t* slot = m_stack[m_stackCount++];
    // Render states come first in a slot and sampler states right after them, the layout Pop reads
    // back. The flags in g_GRState are not saved.
    std::memcpy(slot, m_currentRender, sizeof m_currentRender);
    std::memcpy(slot + GPU_RENDER_STATES, m_currentSampler, sizeof m_currentSampler);
}

void GPUState::Pop() {
    if (m_stackCount == 0)
        dbg_printf("Attempting to drop below bottom of GPU state stack\n");
    else
        --m_stackCount;
    const int32_t* slot = m_stack[m_stackCount];
    // Restores through the setters, which work out the dirty bits. States that did not change cost
    // nothing, and the device sees the rest at the next Flush.
    for (int32_t id = 0; id < GPU_RENDER_STATES; ++id) SetRenderState(id, slot[id]);
    for (int32_t index = 0; index < GPU_SAMPLER_STATES; ++index)
        SetSamplerIndex(index, slot[GPU_RENDER_STATES + index]);
}

void GPUState::Flush() {
    for (int32_t id = 0; id < GPU_RENDER_STATES; ++id) {
        if (!((m_renderDirty >> id) & 1)) continue;
        GR_D3D_SetRenderState(id, m_currentRender[id]);
        // Recorded as applied even for an id the translation skips, so that id is not taken up
        // again until its value changes.
        m_appliedRender[id] = m_currentRender[id];
    }
    m_renderDirty = 0;
    for (int32_t index = 0; index < GPU_SAMPLER_STATES; ++index) {
        if (!((m_samplerDirty >> index) & 1)) continue;
        // Splits the flat index back into stage and kind, the reverse of what SetSamplerState
        // does.
        GR_D3D_SetSamplerState(index / GPU_SAMPLER_KINDS, index % GPU_SAMPLER_KINDS, m_currentSampler[index]);
        m_appliedSampler[index] = m_currentSampler[index];
    }
    m_samplerDirty = 0;
    m_dirty = 0;
}

void GPUState::FlushAll() {
    // Marks each state whether it changed or not, so the device receives the cache's full contents
    // even where it was believed to be up to date.
    m_renderDirty = (1ull << GPU_RENDER_STATES) - 1;
    m_samplerDirty = (1ull << GPU_SAMPLER_STATES) - 1;
    Flush();
}

int32_t GPUState::WriteRenderStates(IBuffer* buffer) const {
    const int32_t count = GPU_RENDER_STATES - 1;
    // Starts at id 1, since id 0 is not a real state. With a null buffer nothing is written and
    // the caller just learns the count.
    if (buffer) buffer->WriteData(&m_currentRender[1], 4, count);
    return count;
}

void GPUState_Reset() { g_GPUState.Reset(); }

// ---- translations ----

void GR_D3D_SetRenderState(int32_t id, int32_t value) {
    IGfxDevice* device = GR_Device();
    // The limits are those of the translation table; other ids, which Flush may also pass, are
    // ignored here.
    if (!device || id < 1 || id > 32) return;
    const RenderTranslation& t = kTranslations[id];
    if (t.rule != Translate::None) device->SetRenderState(t.deviceState, DeviceValue(t.rule, value));
}

void GR_D3D_SetSamplerState(int32_t stage, int32_t kind, int32_t value) {
    IGfxDevice* device = GR_Device();
    if (!device || !ValidStage(stage)) return;
    // Listed in the order of the sampler kinds, which index this table.
    static const int32_t kDeviceStates[GPU_SAMPLER_KINDS] = {GFX_SAMP_MAGFILTER, GFX_SAMP_MINFILTER, GFX_SAMP_ADDRESSU,
                                                             GFX_SAMP_ADDRESSV};
    if (kind < 0 || kind >= GPU_SAMPLER_KINDS) return;
    // The two filter kinds come before the two addressing kinds, so one comparison tells them
    // apart. Zero picks linear or wrap, anything else point or clamp.
    const bool filter = kind <= GPU_SAMPLER_MINFILTER;
    const uint32_t deviceValue = filter ? (value == 0 ? GFX_FILTER_LINEAR : GFX_FILTER_POINT)
                                        : (value == 0 ? GFX_ADDRESS_WRAP : GFX_ADDRESS_CLAMP);
    device->SetSamplerState(stage, kDeviceStates[kind], deviceValue);
}

void GR_State_SetTextureBlending(bool on) {
    // Vertices already batched must be drawn under the old stage setup. These settings bypass the
    // cache, so Push and Pop do not cover them.
    GR_Batch_Flush();
    IGfxDevice* device = GR_Device();
    if (!device) return;
    if (on) {
        // Multiplies texture and vertex colour, and likewise their alphas.
        device->SetTextureStageState(0, GFX_TSS_COLOROP, GFX_TOP_MODULATE);
        device->SetTextureStageState(0, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
        device->SetTextureStageState(0, GFX_TSS_COLORARG2, GFX_TA_DIFFUSE);
        device->SetTextureStageState(0, GFX_TSS_ALPHAOP, GFX_TOP_MODULATE);
        device->SetTextureStageState(0, GFX_TSS_ALPHAARG1, GFX_TA_TEXTURE);
        device->SetTextureStageState(0, GFX_TSS_ALPHAARG2, GFX_TA_DIFFUSE);
    } else {
        // Takes the first argument alone, so the second no longer counts. The arguments themselves
        // are left as they were last set.
        device->SetTextureStageState(0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
        device->SetTextureStageState(0, GFX_TSS_ALPHAOP, GFX_TOP_SELECTARG1);
    }
}

// ---- setters ----

void GR_State_SetBlendModeExt(int32_t source, int32_t destination) {
    g_GPUState.SetRenderState(GPU_RS_SRCBLEND, source);
    g_GPUState.SetRenderState(GPU_RS_DESTBLEND, destination);
    // The alpha channel gets the same factors as the colour channels.
    g_GPUState.SetRenderState(GPU_RS_SRCBLENDALPHA, source);
    g_GPUState.SetRenderState(GPU_RS_DESTBLENDALPHA, destination);
}

// Any number other than 1, 2 or 3, 0 included, gives normal blending.
void GR_State_SetBlendMode(int32_t mode) {
    switch (mode) {
        case 1:  // add
            GR_State_SetBlendModeExt(GFX_BLEND_SRCALPHA, GFX_BLEND_ONE);
            break;
        case 2:  // max
            // The destination is weighted by one minus the source colour, so bright parts add less
            // and the sum does not run away as with plain adding.
            GR_State_SetBlendModeExt(GFX_BLEND_SRCALPHA, GFX_BLEND_INVSRCCOLOR);
            break;
        case 3:  // subtract
            // The source itself adds nothing and just darkens: a source channel of 0.25 leaves
            // three quarters of the destination.
            GR_State_SetBlendModeExt(GFX_BLEND_ZERO, GFX_BLEND_INVSRCCOLOR);
            break;
        default:  // normal
            GR_State_SetBlendModeExt(GFX_BLEND_SRCALPHA, GFX_BLEND_INVSRCALPHA);
            break;
    }
}

void GR_State_SetColourWrite(bool red, bool green, bool blue, bool alpha) {
    // Bit 0 is red, 1 green, 2 blue, 3 alpha: red and alpha together give 9, the four of them 15.
    g_GPUState.SetRenderState(GPU_RS_COLORWRITEENABLE, int32_t(red) | int32_t(green) << 1 | int32_t(blue) << 2 |
                                                           int32_t(alpha) << 3);
}

// 2 becomes counter-clockwise culling on the device, 0 none.
void GR_State_SetCulling(bool on) { g_GPUState.SetRenderState(GPU_RS_CULLMODE, on ? 2 : 0); }

void GR_State_SetHidden(bool on) {
    // The request is kept even where the projection is not 3D and the depth test therefore stays
    // off, so it is not lost meanwhile.
    g_GRState.depthTestRequested = on;
    g_GPUState.SetRenderState(GPU_RS_ZENABLE, g_GRProjection.mode3D && on ? 1 : 0);
}

void GR_State_SetLighting(bool on) { g_GPUState.SetRenderState(GPU_RS_LIGHTING, on); }
// 1 is flat; 2 falls to the translation's other case, Gouraud.
void GR_State_SetShading(bool smooth) { g_GPUState.SetRenderState(GPU_RS_SHADEMODE, smooth ? 2 : 1); }
void GR_State_SetZWrite(bool on) { g_GPUState.SetRenderState(GPU_RS_ZWRITEENABLE, on); }

void GR_State_SetAlphaTest(bool on) {
    // Without a device the request is dropped, not cached, unlike in the setters around it.
    if (GR_Device()) g_GPUState.SetRenderState(GPU_RS_ALPHATESTENABLE, on);
}

bool GR_State_GetAlphaTest() { return g_GPUState.GetRenderState(GPU_RS_ALPHATESTENABLE) != 0; }
void GR_State_SetAlphaTestRef(int32_t value) { g_GPUState.SetRenderState(GPU_RS_ALPHAREF, value); }
int32_t GR_State_GetAlphaTestRef() { return g_GPUState.GetRenderState(GPU_RS_ALPHAREF); }
// Changes no device or cached state; just the flag is recorded.
void GR_3D_SetPerspective(bool on) { g_GRState.perspective = on; }

void GR_State_SetInterpolationExt(int32_t stage, bool on) {
    // The check also protects the flag array, which SetStageKinds writes before the cache does any
    // checking of its own.
    if (ValidStage(stage)) SetStageKinds(stage, on, GPU_SAMPLER_MAGFILTER, g_GRState.interpolation);
}

void GR_State_SetInterpolation(bool on) {
    for (int32_t stage = 0; stage < GPU_SAMPLER_STAGES; ++stage) GR_State_SetInterpolationExt(stage, on);
}

void GR_State_SetRepeatExt(int32_t stage, bool on) {
    if (ValidStage(stage)) SetStageKinds(stage, on, GPU_SAMPLER_ADDRESSU, g_GRState.repeat);
}

void GR_State_SetRepeat(bool on) {
    for (int32_t stage = 0; stage < GPU_SAMPLER_STAGES; ++stage) GR_State_SetRepeatExt(stage, on);
}

// Speaks for stage 0, even when the stages were set one by one.
bool GR_State_GetInterpolation() { return g_GRState.interpolation[0]; }
bool GR_State_GetRepeat() { return g_GRState.repeat[0]; }

void GR_State_SetFog(bool on, int32_t colour, int32_t start, int32_t end) {
    g_GRState.fogEnabled = on;
    // Converted once here, so ApplyFog can pass the colour on as it is.
    g_GRState.fogColour = OpaqueVertexColour(colour);
    // Just the low 16 bits count, read as signed: 32000 stays as it is, 40000 becomes -25536.
    g_GRState.fogStart = float(int16_t(start));
    g_GRState.fogEnd = float(int16_t(end));
    GR_State_ApplyFog();
}

void GR_State_ApplyFog() {
    const int32_t caps = GR_D3D_FogCaps();
    if (!g_GRState.fogEnabled || caps == 0) {
        // Without fog support the request itself is cleared too, so fog stays off until SetFog
        // asks again.
        g_GRState.fogEnabled = false;
        g_GPUState.SetRenderState(GPU_RS_FOGENABLE, 0);
        return;
    }
    g_GPUState.SetRenderState(GPU_RS_FOGENABLE, 1);
    // Table fog is used when the caps are exactly 1; for other non-zero caps vertex fog is,
    // measured by range.
    if (caps == 1) {
        g_GPUState.SetRenderState(GPU_RS_FOGTABLEMODE, GFX_FOG_LINEAR);
    } else {
        g_GPUState.SetRenderState(GPU_RS_FOGVERTEXMODE, GFX_FOG_LINEAR);
        g_GPUState.SetRenderState(GPU_RS_RANGEFOGENABLE, 1);
    }
    g_GPUState.SetRenderState(GPU_RS_FOGCOLOR, int32_t(g_GRState.fogColour));
    GR_State_UpdateFogRange();
}

void GR_State_UpdateFogRange() {
    float start = g_GRState.fogStart, end = g_GRState.fogEnd;
    // An orthographic projection wants the distances as fractions of the depth range: with near
    // 100 and far 1100, a start of 350 becomes 0.25 and an end of 600 becomes 0.5. The result
    // depends on the projection of the moment, so a change of planes or kind calls for another
    // run. The two planes must differ.
    if (g_GRProjection.orthographic) {
        const float range = g_GRProjection.farPlane - g_GRProjection.nearPlane;
        start = (start - g_GRProjection.nearPlane) / range;
        end = (end - g_GRProjection.nearPlane) / range;
    }
    // The stored fogStart and fogEnd stay in world units; the scaled copies alone go into the
    // cache, so repeated calls do not scale twice.
    g_GPUState.SetRenderState(GPU_RS_FOGSTART, FloatBits(start));
    g_GPUState.SetRenderState(GPU_RS_FOGEND, FloatBits(end));
}
