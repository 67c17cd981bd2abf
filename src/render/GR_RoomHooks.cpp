/*
 * Keeps one copy of the installed hooks and sends a view rectangle to applyViewRect only when
 * layers are in use and that hook is set.
 */
#include "render/GR_RoomHooks.h"

#include "render/GR_Transform.h"
#include "render/GR_View.h"

namespace {
GR_RoomHooks g_hooks;
}

void GR_InstallRoomHooks(const GR_RoomHooks& hooks) { g_hooks = hooks; }
const GR_RoomHooks& GR_GetRoomHooks() { return g_hooks; }

void GR_ApplyViewRect(float x, float y, float width, float height, float angle) {
    if (Layers_InUse && g_hooks.applyViewRect)
        g_hooks.applyViewRect(x, y, width, height, angle);
    else
        GR_View_Set(x, y, width, height, angle);
}
