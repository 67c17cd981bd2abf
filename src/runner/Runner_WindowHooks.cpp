/*
 * Hands the window, input and GUI layers the functions they call back into. The room helpers look
 * up the current room on each call and the GUI helpers read the GUI state afresh, so a room change
 * needs no second installation.
 */
#include "runner/Runner_WindowHooks.h"

#include "core/Run_State.h"
#include "input/IO_Main.h"
#include "input/IO_VirtualButtons.h"
#include "net/DebugOverlay_Primitives.h"
#include "platform/Platform_Gui.h"
#include "platform/Platform_Hooks.h"
#include "render/GR_ViewMapping.h"
#include "render/GR_Window.h"
#include "room/Room_Draw.h"
#include "room/Room_Run.h"
#include "room/Room_Services.h"

namespace {

// Without a current room the outputs stay untouched, so a caller must test the result before using
// them.
bool CurrentRoom(int32_t& width, int32_t& height) {
    const CRoom* room = Room_Current();
    if (!room) return false;
    width = room->width;
    height = room->height;
    return true;
}

// The range test must come before the array access.
bool ViewVisible(int32_t view) {
    const CRoom* room = Room_Current();
    return room && view >= 0 && view < ROOM_SLOT_COUNT && room->views[view].visible;
}

// The caller gets the second matrix alone; the view, offsets and scales only complete the call.
void WindowToGui(GR_Matrix& matrix) {
    GR_Matrix view;
    float tx = 0, ty = 0, sx = 0, sy = 0;
    GUI_BuildMatrices(view, matrix, tx, ty, sx, sy);
}

void GuiSize(int32_t& width, int32_t& height) {
    width = GUI_State().width;
    height = GUI_State().height;
}

}  // namespace

void Runner_InstallWindowHooks() {
    Runner_SetMessageHandler(GR_Window_Proc);
    Input_InstallWindowHandlers();
    GR_Window_SetFocusLostHandler(Platform_RegisterPauseEvent);
    GR_MappingRoom room;
    room.room = CurrentRoom;
    room.viewVisible = ViewVisible;
    room.viewProjection = Camera_GetViewProjMat;
    room.inverseViewProjection = Camera_GetInvViewProjMat;
    GR_Window_InstallMappingRoom(room);
    IO_InstallVirtualButtonServices({WindowToGui, GuiSize, DebugOverlay_BeginDraw, DebugOverlay_EndDraw});
    Platform_InstallGuiServices({GUI_SetSize, GUI_SetMaximise, GuiSize});
}
