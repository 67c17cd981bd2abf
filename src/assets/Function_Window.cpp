// The window builtins: thin wrappers over the game window. The style switches (border, icons,
// stay on top, sizeable) and visibility exist for scripts written for other platforms and do
// nothing here.
#include "assets/Function_Draw.h"
#include "assets/Function_DrawArgs.h"
#include "assets/Function_DrawRoutines.h"
#include "os/OS_Window.h"
#include "render/GR_ViewMapping.h"
#include "render/GR_Window.h"

// Leaves the result untouched, for setters that have no effect here.
DRAW_ROUTINE(F_WindowSetNothing) {}
// The fixed answers of this and the next routine don't depend on the window's state.
DRAW_ROUTINE(F_WindowGetZero) { Draw_SetReal(result, 0); }
DRAW_ROUTINE(F_WindowGetVisible) { Draw_SetReal(result, 1); }
DRAW_ROUTINE(F_WindowSetFullscreen) { GR_Window_SetFullscreen(a.B(0)); }
// Scripts have the flag as a real, so true becomes 1 and false 0.
DRAW_ROUTINE(F_WindowGetFullscreen) { Draw_SetReal(result, GR_Window_GetFullscreen() ? 1 : 0); }
DRAW_ROUTINE(F_WindowSetCaption) { GR_Window_SetCaption(a.S(0)); }
DRAW_ROUTINE(F_WindowGetCaption) { result.SetString(GR_Window_Caption()); }
// The four limits are set one by one, and no comparison of a minimum with its maximum is made at
// this level.
DRAW_ROUTINE(F_WindowSetMinWidth) { GR_Window_SetMinWidth(a.I(0)); }
DRAW_ROUTINE(F_WindowSetMaxWidth) { GR_Window_SetMaxWidth(a.I(0)); }
DRAW_ROUTINE(F_WindowSetMinHeight) { GR_Window_SetMinHeight(a.I(0)); }
DRAW_ROUTINE(F_WindowSetMaxHeight) { GR_Window_SetMaxHeight(a.I(0)); }
DRAW_ROUTINE(F_WindowSetCursor) { GR_Window_SetCursor(a.I(0)); }
DRAW_ROUTINE(F_WindowGetCursor) { Draw_SetReal(result, GR_Window_GetCursor()); }
// Keeps the low 24 bits, so an alpha byte in the script's number is dropped: 0xFF112233 becomes
// 0x112233, and -1 becomes 0xFFFFFF.
DRAW_ROUTINE(F_WindowSetColour) { GR_Window_SetColour(uint32_t(a.I(0)) & 0xFFFFFFu); }
DRAW_ROUTINE(F_WindowGetColour) { Draw_SetReal(result, GR_Window_GetColour()); }
DRAW_ROUTINE(F_WindowSetPosition) { GR_Window_SetPosition(a.I(0), a.I(1)); }
DRAW_ROUTINE(F_WindowSetSize) { GR_Window_SetSize(a.I(0), a.I(1)); }
// Passes all four values in one call, where the two routines above set position and size
// separately.
DRAW_ROUTINE(F_WindowSetRectangle) { GR_Window_SetRectangle(a.I(0), a.I(1), a.I(2), a.I(3)); }
// Goes straight to the OS layer, unlike its neighbours, which go through GR_Window.
DRAW_ROUTINE(F_WindowCenter) { OS_Window_Centre(); }
DRAW_ROUTINE(F_WindowGetX) { Draw_SetReal(result, GR_Window_GetX()); }
DRAW_ROUTINE(F_WindowGetY) { Draw_SetReal(result, GR_Window_GetY()); }
DRAW_ROUTINE(F_WindowGetWidth) { Draw_SetReal(result, GR_Window_GetWidth()); }
DRAW_ROUTINE(F_WindowGetHeight) { Draw_SetReal(result, GR_Window_GetHeight()); }

// The four arguments stay reals, not integers as in the setters above, and the answer is an array
// of reals.
DRAW_ROUTINE(F_WindowGetVisibleRects) {
    Graphics_ReturnRealArray(result, GR_Window_GetVisibleRects(a.R(0), a.R(1), a.R(2), a.R(3)));
}

DRAW_ROUTINE(F_WindowMouseGetX) { Draw_SetReal(result, GR_Window_GetMouseX()); }
DRAW_ROUTINE(F_WindowMouseGetY) { Draw_SetReal(result, GR_Window_GetMouseY()); }
DRAW_ROUTINE(F_WindowMouseSet) { GR_Window_SetMousePos(a.I(0), a.I(1)); }
// This pair hands the script's argument on to choose the view; the next pair takes no argument and
// passes a fixed 0.
DRAW_ROUTINE(F_WindowViewMouseGetX) { Draw_SetReal(result, GR_Window_ViewMouseX(a.I(0))); }
DRAW_ROUTINE(F_WindowViewMouseGetY) { Draw_SetReal(result, GR_Window_ViewMouseY(a.I(0))); }
DRAW_ROUTINE(F_WindowViewsMouseGetX) { Draw_SetReal(result, GR_Window_GetMouseRoomX(0)); }
DRAW_ROUTINE(F_WindowViewsMouseGetY) { Draw_SetReal(result, GR_Window_GetMouseRoomY(0)); }
