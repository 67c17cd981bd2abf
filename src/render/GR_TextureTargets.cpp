// The device's render targets: binding a render-target texture, and the stack of saved target
// settings that surfaces push and pop.
#include "render/GR_TextureTargets.h"

#include "render/GR_Device.h"
#include "render/GR_Services.h"
#include "render/GR_Texture.h"

namespace {

// One saved set of bindings. The surfaces and the depth surface are held by reference until
// ReleaseLevel; the texture pointers are borrowed, so they must be cleared before a texture is
// deleted.
struct TargetLevel {
    GfxSurface* surfaces[GR_RENDER_TARGETS] = {};
    GfxSurface* depth = nullptr;
    DeviceTexture* textures[GR_RENDER_TARGETS] = {};
};

struct TargetState {
    TargetLevel levels[GR_RENDER_TARGET_LEVELS];
    // Also the index of the next free level: a push fills levels[depth], a pop takes levels[depth
    // - 1]. At 8 a further push is refused.
    int32_t depth = 0;
    DeviceTexture* current[GR_RENDER_TARGETS] = {};
};
TargetState g_targets;

bool Failed(GfxResult result) { return result < 0; }

void ReleaseLevel(TargetLevel& level) {
    for (GfxSurface*& surface : level.surfaces) {
        if (surface) surface->Release();
        surface = nullptr;
    }
    if (level.depth) level.depth->Release();
    level = TargetLevel{};
}

// Set when a target is bound, not when it is drawn on; GR_D3D_SetTexture reads the flag to decide
// whether a copy is needed.
void MarkRendered(DeviceTexture* texture) {
    if (texture) texture->flags |= GR_TEXFLAG_RENDERED;
}

// Puts a saved level back on the device; false when the device refuses a surface.
bool Restore(IGfxDevice* device, TargetLevel& level) {
    bool restored = true;
    for (int32_t i = 0; i < g_GRDevice.renderTargetCount; ++i) {
        if (i == 0 && !level.surfaces[0]) continue;  // target 0 is never left empty
        // The call stands left of the && so that the remaining targets are still set after one has
        // failed.
        restored = !Failed(device->SetRenderTarget(i, level.surfaces[i])) && restored;
        DeviceTexture* texture = level.textures[i];
        g_targets.current[i] = texture;
        if (texture && GR_D3D_EnsureTexture(texture)) MarkRendered(texture);
    }
    restored = !Failed(device->SetDepthStencilSurface(level.depth)) && restored;
    return restored;
}

// Holds `with` in `slot` instead of what it held.
void Replace(GfxSurface*& slot, GfxSurface* with) {
    // Taking the new reference first keeps the surface alive when slot already holds the same one.
    if (with) with->AddRef();
    if (slot) slot->Release();
    slot = with;
}

// The depth surface that goes with the back buffer: the one saved with the first level whose
// target 0 was the back buffer; null while no level knows it.
GfxSurface* ScreenDepth() {
    for (int32_t l = 0; l < g_targets.depth; ++l)
        if (!g_targets.levels[l].textures[0] && g_targets.levels[l].surfaces[0]) return g_targets.levels[l].depth;
    return nullptr;
}

}  // namespace

bool GR_D3D_SetRenderTargetTexture(int32_t index, DeviceTexture* texture) {
    // Batched draws belong to the old target, so they must go out before the switch.
    GR_Batch_Flush();
    IGfxDevice* device = GR_Device();
    if (!device || !texture || !texture->renderTarget || !GR_D3D_EnsureTexture(texture)) return false;
    if (index < 0 || index >= g_GRDevice.renderTargetCount) return false;
    if (Failed(device->SetRenderTarget(index, texture->surface))) return false;
    if (index == 0 && Failed(device->SetDepthStencilSurface(texture->depth))) return false;
    g_targets.current[index] = texture;
    MarkRendered(texture);
    return true;
}

bool GR_D3D_PushRenderTargets() {
    IGfxDevice* device = GR_Device();
    if (!device || g_targets.depth >= GR_RENDER_TARGET_LEVELS) return false;
    TargetLevel& level = g_targets.levels[g_targets.depth];
    for (int32_t i = 0; i < g_GRDevice.renderTargetCount; ++i) {
        // A failed query is saved as null: on restore, target 0 is then left as it is and a higher
        // target is unbound.
        if (Failed(device->GetRenderTarget(i, &level.surfaces[i]))) level.surfaces[i] = nullptr;
        level.textures[i] = g_targets.current[i];
    }
    if (Failed(device->GetDepthStencilSurface(&level.depth))) level.depth = nullptr;
    ++g_targets.depth;
    return true;
}

bool GR_D3D_PopRenderTargets() {
    IGfxDevice* device = GR_Device();
    if (!device || g_targets.depth == 0) return false;
    GR_Batch_Flush();
    // The level is used up even if Restore fails, so pushes and pops stay paired.
    TargetLevel& level = g_targets.levels[--g_targets.depth];
    const bool restored = Restore(device, level);
    ReleaseLevel(level);
    return restored;
}

// Without a device a pop returns before lowering the depth, so the loop tests for one to be sure
// of ending.
void GR_D3D_PopAllRenderTargets() {
    while (g_targets.depth > 0 && GR_Device()) GR_D3D_PopRenderTargets();
}

void GR_D3D_ReleaseRenderTargetTexture(DeviceTexture* texture) {
    IGfxDevice* device = GR_Device();
    if (!texture || !device) return;
    GR_Batch_Flush();
    // Found before the loop below, which turns this texture's levels into back-buffer levels that
    // ScreenDepth would match. It is borrowed, so only the back buffer is released at the end.
    GfxSurface* screenDepth = ScreenDepth();
    GfxSurface* back = nullptr;
    if (Failed(device->GetBackBuffer(&back))) back = nullptr;
    for (int32_t l = 0; l < g_targets.depth; ++l) {
        TargetLevel& level = g_targets.levels[l];
        for (int32_t i = 0; i < GR_RENDER_TARGETS; ++i) {
            if (level.textures[i] != texture) continue;
            Replace(level.surfaces[i], i == 0 ? back : nullptr);
            level.textures[i] = nullptr;
        }
        // Compared by surface, not by target index: a level that saved the texture only as target
        // 2 keeps target 0's depth surface.
        if (texture->depth && level.depth == texture->depth) Replace(level.depth, screenDepth);
    }
    for (int32_t i = 0; i < GR_RENDER_TARGETS; ++i) {
        if (g_targets.current[i] != texture) continue;
        g_targets.current[i] = nullptr;
        if (i > 0) {
            device->SetRenderTarget(i, nullptr);
        } else if (back) {
            device->SetRenderTarget(0, back);
            device->SetDepthStencilSurface(screenDepth);
        }
    }
    if (back) back->Release();
}

DeviceTexture* GR_D3D_GetRenderTargetTexture(int32_t index) {
    return index >= 0 && index < GR_RENDER_TARGETS ? g_targets.current[index] : nullptr;
}

int32_t GR_D3D_RenderTargetDepth() { return g_targets.depth; }

// Clears only the records. Surfaces bound on the device or saved in a level stay, and a later pop
// can still set them, with no texture recorded.
void GR_D3D_ForgetRenderTargetTexture(const DeviceTexture* texture) {
    for (int32_t l = 0; l < g_targets.depth; ++l)
        for (DeviceTexture*& saved : g_targets.levels[l].textures)
            if (saved == texture) saved = nullptr;
    for (DeviceTexture*& current : g_targets.current)
        if (current == texture) current = nullptr;
}

void GR_D3D_ResetRenderTargets() {
    // Must come before the assignment, which would overwrite the surface pointers without
    // releasing them.
    for (TargetLevel& level : g_targets.levels) ReleaseLevel(level);
    g_targets = TargetState{};
}
