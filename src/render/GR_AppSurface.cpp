// The application surface's records, its preparation each frame and its copy onto the window.
#include "render/GR_AppSurface.h"

#include <cmath>

#include "render/GR_Batch.h"
#include "render/GR_Device.h"
#include "render/GR_State.h"
#include "render/GR_Surface.h"
#include "render/GR_Texture.h"
#include "render/GR_View.h"
#include "render/GR_ViewMapping.h"
#include "render/GR_Window.h"

namespace {

GR_AppSurfaceState g_app;

// The states the copy is drawn without; the cache keeps its own values and sends them afterwards.
constexpr int32_t kCopyStatesOff[] = {GPU_RS_CULLMODE,         GPU_RS_ZENABLE,         GPU_RS_LIGHTING,
                                      GPU_RS_FOGENABLE,        GPU_RS_ALPHABLENDENABLE, GPU_RS_ALPHATESTENABLE,
                                      GPU_RS_STENCILENABLE};

bool IsIdentity(const GR_Matrix& matrix) {
    for (int32_t i = 0; i < 16; ++i)
        if (matrix.m[i] != (i % 5 == 0 ? 1.0f : 0.0f)) return false;
    return true;
}

// Copies the surface pixel for pixel onto the target at (x, y) when drawing it there would do
// just that: drawn at its own size on whole pixels, through a view that shows the target as it
// is, with every colour channel written and the states that change pixels reset. On a software
// renderer a drawn copy is a pass of its own whose result the present must wait for; a copy of the
// pixels is not. False when the copy is not such a one or the device refuses it.
bool CopyPixels(const SurfaceEntry& entry, float x, float y, float width, float height) {
    const GR_ViewState& v = g_GRView;
    GR_Matrix world;
    GR_D3D_GetMatrix(GR_MATRIX_WORLD, world);
    if (width != float(entry.width) || height != float(entry.height) || x != std::floor(x) || y != std::floor(y) ||
        g_GPUState.GetRenderState(GPU_RS_COLORWRITEENABLE) != 15 || !IsIdentity(world) || v.viewAngle != 0 ||
        v.viewX != 0 || v.viewY != 0 || v.viewportX != 0 || v.viewportY != 0 ||
        v.viewWidth != float(v.viewportWidth) || v.viewHeight != float(v.viewportHeight))
        return false;
    IGfxDevice* device = GR_Device();
    const DeviceTexture* texture = GR_Texture_GetDevice(entry.slot);
    GfxSurface* target = nullptr;
    if (!device || !texture || !texture->surface || device->GetRenderTarget(0, &target) < 0) return false;
    const GfxRect to{int32_t(x), int32_t(y), int32_t(x) + entry.width, int32_t(y) + entry.height};
    const bool copied = device->StretchRect(texture->surface, nullptr, target, &to, GFX_TEXF_NONE) >= 0;
    target->Release();
    return copied;
}

void Make() {
    GR_AppSurfaceState& a = g_app;
    a.id = GR_Surface_Create(a.width, a.height, -1);
    g_GRWindow.baseWidth = a.width;
    g_GRWindow.baseHeight = a.height;
}

}  // namespace

const GR_AppSurfaceState& GR_AppSurface() { return g_app; }
int32_t GR_ApplicationSurfaceId() { return g_app.id; }
void GR_ResetApplicationSurface() { g_app = GR_AppSurfaceState{}; }

void GR_AppSurface_SetSize(int32_t width, int32_t height) {
    g_app.width = width;
    g_app.height = height;
}

void GR_AppSurface_Enable(bool on) {
    if (g_app.enabled) {
        g_app.restoreWidth = g_app.width;
        g_app.restoreHeight = g_app.height;
    }
    g_app.enabled = on;
}

void GR_AppSurface_DrawEnable(bool on) { g_app.drawEnabled = on; }

void GR_AppSurface_RequestResize(int32_t width, int32_t height) {
    g_app.resizePending = true;
    g_app.pendingWidth = width;
    g_app.pendingHeight = height;
}

void GR_AppSurface_Prepare(int32_t windowWidth, int32_t windowHeight) {
    GR_AppSurfaceState& a = g_app;
    if (a.enabled) {
        if (!a.inUse) {
            a.width = a.restoreWidth;
            a.height = a.restoreHeight;
        }
        // A size nobody gave yet is the window's.
        if (a.width <= 0 || a.height <= 0) {
            a.width = windowWidth;
            a.height = windowHeight;
        }
        if (a.id < 0 || !GR_Surface_Exists(a.id)) Make();
        if (a.resizePending) {
            a.resizePending = false;
            GR_Surface_Resize(a.id, a.pendingWidth, a.pendingHeight);
            a.width = a.pendingWidth;
            a.height = a.pendingHeight;
        }
    } else {
        a.width = windowWidth;
        a.height = windowHeight;
        if (GR_Surface_Exists(a.id)) GR_Surface_Free(a.id, true);
        a.id = GR_NO_APPLICATION_SURFACE;
    }
    a.inUse = a.enabled;
    g_GRAppSurfaceLayout.enabled = a.inUse;
    g_GRAppSurfaceLayout.width = a.width;
    g_GRAppSurfaceLayout.height = a.height;
}

void DrawRoom_AppSurfaceToScreen(int32_t id, float x, float y, float width, float height, bool keepAspect,
                                 bool resetStates) {
    GR_Batch_Flush();
    const SurfaceEntry* entry = GR_Surface_Get(id);
    if (!entry || !GR_Texture_GetDevice(entry->slot)) return;
    const float sw = float(GR_Surface_GetWidth(id)), sh = float(GR_Surface_GetHeight(id));
    float drawnWidth = width, drawnHeight = height, left = 0, top = 0;
    if (keepAspect && sw > 0 && sh > 0) {
        const float aspect = sw / sh;
        if (height > width / aspect) {
            drawnHeight = sh / sw * width;
            top = (height - drawnHeight) * 0.5f;
        } else if (width / aspect > height) {
            drawnWidth = height * aspect;
            left = (width - drawnWidth) * 0.5f;
        }
    }
    if (resetStates && CopyPixels(*entry, x + left, y + top, drawnWidth, drawnHeight)) return;
    if (resetStates)
        for (int32_t state : kCopyStatesOff) GR_D3D_SetRenderState(state, 0);
    GR_Surface_DrawStretched(id, x + left, y + top, drawnWidth, drawnHeight, 0xFFFFFF, 1.0f);
    GR_Batch_Flush();
    if (resetStates) g_GPUState.FlushAll();
}

void GR_AppSurface_RecordSize(int32_t id, int32_t width, int32_t height) {
    if (id != g_app.id) return;
    g_app.width = width;
    g_app.height = height;
}

void GR_AppSurface_Forget() { g_app.id = GR_NO_APPLICATION_SURFACE; }
