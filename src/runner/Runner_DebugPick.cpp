#include "runner/Runner_DebugPick.h"

#include "input/IO_Main.h"
#include "instance/Instance_Core.h"
#include "instance/Instance_List.h"
#include "render/GR_ViewMapping.h"

bool Runner_DebugFirstButtonDown() { return IO_PointerRecord(0).state != 0; }

int32_t Runner_DebugInstanceUnderMouse() {
    if (!World_Current) return -1;
    const PointerState& mouse = IO_PointerRecord(0);
    // A window without a size maps nothing; the point is then taken as it is.
    int32_t x = mouse.x, y = mouse.y;
    GR_Window_MapMouseToRoom(mouse.x, mouse.y, x, y);
    for (CInstance* instance = World_Current->active.head; instance; instance = instance->m_pNext) {
        if (instance->marked || instance->deactivated) continue;
        if (instance->CollisionPoint(x, y, true)) return instance->id;
    }
    return -1;
}
