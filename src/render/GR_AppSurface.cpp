// The application surface's records, its preparation each frame and its copy onto the window.
#include "render/GR_AppSurface.h"

#include "render/GR_Batch.h"
#include "render/GR_State.h"
#include "render/GR_Surface.h"
#include "render/GR_Texture.h"
#include "render/GR_ViewMapping.h"
#include "render/GR_Window.h"

namespace {

GR_AppSurfaceState g_app;

// The states the copy is drawn without; the cache keeps its own values and sends them afterwards.
constexpr int32_t kCopyStatesOff[] = {GPU_RS_CULLMODE,         GPU_RS_ZENABLE,         GPU_RS_LIGHTING,
                                      GPU_RS_FOGENABLE,        GPU_RS_ALPHABLENDENABLE, GPU_RS_ALPHATESTENABLE,
                                      GPU_RS_STENCILENABLE};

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
    if (resetStates)
        for (int32_t state : kCopyStatesOff) GR_D3D_SetRenderState(state, 0);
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
