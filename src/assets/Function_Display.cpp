// The display and screen builtins: the display's mode and the desktop mouse, the batch's vertex
// store and the alternate sync, screen saves and single screen pixels.
#include <cmath>

#include "assets/Function_Draw.h"
#include "assets/Function_DrawArgs.h"
#include "assets/Function_DrawRoutines.h"
#include "render/GR_Device.h"
#include "render/GR_Display.h"
#include "render/GR_ScreenRead.h"
#include "render/GR_ViewMapping.h"

namespace {

// A display change answers 1 or 0, and the display is reset whatever the answer.
void AnswerAndReset(ScriptValue& result, bool changed) {
    // The mode change has already run by now, because it is the argument that produced `changed`;
    // the reset therefore follows it.
    Draw_SetReal(result, changed ? 1 : 0);
    GR_Display_Reset();
}

int32_t CurrentView() {
    const DrawHooks& hooks = Draw_Hooks();
    // The hook may be unset, for instance when nothing has installed one; view 0 is used then.
    return hooks.currentView ? hooks.currentView() : 0;
}

// The room point (rounded) as a back-buffer pixel through the view being drawn, read as
// 0xAABBGGRR.
uint32_t PixelAt(float x, float y) {
    int32_t windowX = 0, windowY = 0;
    // Fills windowX and windowY, which the pixel read below takes as back-buffer coordinates.
    GR_Window_RoomToWindow(CurrentView(), x, y, windowX, windowY);
    return GR_ReadScreenPixel(windowX, windowY);
}

}  // namespace

DRAW_ROUTINE(F_DisplayGetWidth) { Draw_SetReal(result, GR_Display_GetWidth()); }
DRAW_ROUTINE(F_DisplayGetHeight) { Draw_SetReal(result, GR_Display_GetHeight()); }
DRAW_ROUTINE(F_DisplayGetColourDepth) { Draw_SetReal(result, GR_Display_GetColourDepth()); }
DRAW_ROUTINE(F_DisplayGetFrequency) { Draw_SetReal(result, GR_Display_GetFrequency()); }
// A fixed answer: the display is not asked.
DRAW_ROUTINE(F_DisplayGetOrientation) { Draw_SetReal(result, 0); }
DRAW_ROUTINE(F_DisplaySetSize) { AnswerAndReset(result, GR_Display_SetSize(a.I(0), a.I(1))); }
DRAW_ROUTINE(F_DisplaySetColourDepth) { AnswerAndReset(result, GR_Display_SetColourDepth(a.I(0))); }
DRAW_ROUTINE(F_DisplaySetFrequency) { AnswerAndReset(result, GR_Display_SetFrequency(a.I(0))); }
DRAW_ROUTINE(F_DisplaySetAll) { AnswerAndReset(result, GR_Display_SetMode(a.I(0), a.I(1), a.I(2), a.I(3))); }
DRAW_ROUTINE(F_DisplayTestAll) {
    // Takes the same four arguments as F_DisplaySetAll but just asks about the mode, so no display
    // reset follows.
    Draw_SetReal(result, GR_Display_TestMode(a.I(0), a.I(1), a.I(2), a.I(3)) ? 1 : 0);
}

DRAW_ROUTINE(F_DisplayReset) {
    GR_Display_SetAA(a.I(0));
    GR_Display_SetVSync(a.B(1));
    // Both settings are stored before the countdown starts, so they are in place when it runs out.
    // The device is not reset within this call.
    GR_DeviceResetCountdown = 1;
}

DRAW_ROUTINE(F_DisplayMouseGetX) { Draw_SetReal(result, GR_Display_GetMouseX()); }
DRAW_ROUTINE(F_DisplayMouseGetY) { Draw_SetReal(result, GR_Display_GetMouseY()); }
DRAW_ROUTINE(F_DisplayMouseSet) { GR_Display_SetMouse(a.I(0), a.I(1)); }

DRAW_ROUTINE(F_DisplayGetVertexBufferMethod) { Draw_SetReal(result, GR_Display_GetVertexBufferMethod()); }
DRAW_ROUTINE(F_DisplaySetVertexBufferMethod) {
    GR_Display_SetVertexBufferMethod(a.I(0));
    Draw_SetReal(result, 0);
}
DRAW_ROUTINE(F_DisplayGetAlternateSync) { Draw_SetReal(result, GR_Display_GetAlternateSync() ? 1 : 0); }
DRAW_ROUTINE(F_DisplaySetAlternateSync) {
    GR_Display_SetAlternateSync(a.B(0));
    Draw_SetReal(result, 0);
}
// Accepts the call but reads no argument and changes nothing; the answer is 0.
DRAW_ROUTINE(F_DisplaySetUIVisibility) { Draw_SetReal(result, 0); }

// The whole-screen form is the part form with its corner at (0, 0) and the device's current size.
DRAW_ROUTINE(F_ScreenSave) { GR_Screen_SavePart(a.S(0), 0, 0, g_GRDevice.width, g_GRDevice.height); }
DRAW_ROUTINE(F_ScreenSavePart) { GR_Screen_SavePart(a.S(0), a.I(1), a.I(2), a.I(3), a.I(4)); }
DRAW_ROUTINE(F_DrawGetPixelExt) { Draw_SetReal(result, PixelAt(a.F(0), a.F(1))); }
// Drops the top byte, which is alpha, and keeps the colour: 0xFF336699 becomes 0x336699, or
// 3368601. The Ext form above answers all four bytes.
DRAW_ROUTINE(F_DrawGetPixel) { Draw_SetReal(result, PixelAt(a.F(0), a.F(1)) & 0xFFFFFFu); }
