// The device clear and the manual clear by a quad.
#include "render/GR_Clear.h"

#include <vector>

#include "os/OS_Gfx.h"
#include "render/GR_Batch.h"
#include "render/GR_Device.h"
#include "render/GR_State.h"
#include "render/GR_View.h"

namespace {

// 0xAABBGGRR to 0xAARRGGBB.
uint32_t VertexColour(uint32_t colour) {
    return (colour & 0xFF00FF00u) | ((colour & 0xFFu) << 16) | ((colour >> 16) & 0xFFu);
}

struct BoundTarget {
    int32_t index;
    GfxSurface* surface;
};

struct ColourVertex {
    float x, y, z;
    uint32_t colour;
};

// Binding a target makes the viewport its whole surface; the clear keeps to the one in force.
void ApplyKeptViewport() {
    const GR_ViewState& v = g_GRView;
    GR_SetViewport(v.viewportX, v.viewportY, v.viewportWidth, v.viewportHeight);
}

void SetAllMatrices(const GR_Matrix (&matrices)[3]) {
    for (int32_t index : {GR_MATRIX_WORLD, GR_MATRIX_VIEW, GR_MATRIX_PROJECTION})
        GR_D3D_SetMatrix(index, matrices[index]);
}

// A strip over the whole viewport in clip space, drawn at once.
void DrawQuad(float depth, uint32_t colour) {
    static const float kCorners[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    auto* v = static_cast<ColourVertex*>(GR_Batch_AllocVerts(GFX_PT_TRIANGLESTRIP, nullptr, GR_VERTEX_COLOUR, 4));
    for (int32_t i = 0; i < 4; ++i) v[i] = {kCorners[i][0], kCorners[i][1], depth, colour};
    GR_Batch_Flush();
}

// Every render target the device reports bound, in index order.
std::vector<BoundTarget> BoundTargets(IGfxDevice* device) {
    std::vector<BoundTarget> targets;
    for (int32_t index = 0; index < g_GRDevice.renderTargetCount; ++index) {
        GfxSurface* surface = nullptr;
        if (device->GetRenderTarget(index, &surface) >= 0 && surface) targets.push_back({index, surface});
    }
    return targets;
}

// The fixed state of the quad: depth always written where asked, nothing blended, tested, lit,
// fogged or culled, colour written only when asked.
void SetQuadStates(uint32_t flags) {
    static const int32_t kFixed[][2] = {{GPU_RS_ZENABLE, 1},          {GPU_RS_ZFUNC, GFX_CMP_ALWAYS},
                                        {GPU_RS_ALPHABLENDENABLE, 0}, {GPU_RS_ALPHATESTENABLE, 0},
                                        {GPU_RS_LIGHTING, 0},         {GPU_RS_CULLMODE, 0},
                                        {GPU_RS_FOGENABLE, 0}};
    for (const auto& state : kFixed) g_GPUState.SetRenderState(state[0], state[1]);
    g_GPUState.SetRenderState(GPU_RS_COLORWRITEENABLE, flags & GR_CLEAR_COLOUR ? 15 : 0);
    g_GPUState.SetRenderState(GPU_RS_ZWRITEENABLE, flags & GR_CLEAR_DEPTH ? 1 : 0);
}

// The stencil is left as it is on this path.
void ManualClear(IGfxDevice* device, uint32_t colour, float depth, uint32_t flags) {
    std::vector<BoundTarget> targets = BoundTargets(device);
    GfxSurface* depthSurface = nullptr;
    if (device->GetDepthStencilSurface(&depthSurface) < 0) depthSurface = nullptr;
    GR_Matrix saved[3], identity[3];
    for (int32_t index = 0; index < 3; ++index) {
        GR_D3D_GetMatrix(index, saved[index]);
        GR_Matrix_BuildIdentity(identity[index]);
    }
    g_GPUState.Push();
    SetQuadStates(flags);
    g_GRView.halfPixel = false;
    SetAllMatrices(identity);

    const bool several = targets.size() > 1;
    if (several)
        for (const BoundTarget& target : targets)
            if (target.index > 0) device->SetRenderTarget(target.index, nullptr);
    for (const BoundTarget& target : targets) {
        if (several) {
            device->SetRenderTarget(0, target.surface);
            device->SetDepthStencilSurface(&target == &targets.front() ? depthSurface : nullptr);
            ApplyKeptViewport();
        }
        DrawQuad(depth, colour);
    }
    if (several) {
        for (const BoundTarget& target : targets) device->SetRenderTarget(target.index, target.surface);
        device->SetDepthStencilSurface(depthSurface);
        ApplyKeptViewport();
    }
    for (const BoundTarget& target : targets) target.surface->Release();
    if (depthSurface) depthSurface->Release();

    g_GPUState.Pop();
    g_GRView.halfPixel = true;
    SetAllMatrices(saved);
}

}  // namespace

void GR_Clear(uint32_t colour, float depth, uint32_t stencil, uint32_t flags) {
    IGfxDevice* device = GR_Device();
    flags &= GR_CLEAR_COLOUR | GR_CLEAR_DEPTH | GR_CLEAR_STENCIL;
    if (!device || flags == 0 || g_GRDevice.sceneCount != 1) return;
    GR_Batch_Flush();
    if (g_GRDevice.manualClears)
        ManualClear(device, VertexColour(colour), depth, flags);
    else
        device->Clear(flags, VertexColour(colour), depth, stencil);
}
