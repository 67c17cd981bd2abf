// The colour and draw-state builtins: making and taking apart colours, the draw colour and alpha,
// blending, colour-write masks, alpha testing, clearing, and the drawing switches.
#include "assets/Function_DrawArgs.h"
#include "assets/Function_DrawRoutines.h"
#include "core/Run_State.h"
#include "render/GR_Colour.h"
#include "render/GR_Primitive.h"
#include "render/GR_Quad.h"
#include "render/GR_State.h"

namespace {

// The top byte of a colour. A script colour carries only the low 24 bits, so F_DrawClear ORs this
// in to clear with full alpha.
constexpr uint32_t kOpaque = 0xFF000000u;

// Held in this file only: the two swf builtins write it, and code elsewhere reads it through the
// two Draw_VectorAntialiasing functions.
struct VectorAntialiasing {
    bool on = false;
    float level = 1;
} g_vectorAA;

GR_HSV HSVOf(const DrawArgs& a) { return GR_ColourGetHSV(uint32_t(a.I(0))); }

}  // namespace

bool Draw_VectorAntialiasing() { return g_vectorAA.on; }
float Draw_VectorAntialiasingLevel() { return g_vectorAA.level; }
// Assigning a fresh value brings back the member initialisers, so a new switch added to the struct
// is reset here too.
void Draw_ResetSwitches() { g_vectorAA = VectorAntialiasing{}; }

DRAW_ROUTINE(F_DrawSetColour) { GR_Draw_SetColour(a.I(0)); }
DRAW_ROUTINE(F_DrawSetAlpha) { GR_Draw_SetAlpha(a.F(0)); }
// The mask drops the top byte, so a script gets a number from 0 to 16777215.
DRAW_ROUTINE(F_DrawGetColour) { Draw_SetReal(result, GR_Draw_GetColour() & 0xFFFFFFu); }
DRAW_ROUTINE(F_DrawGetAlpha) { Draw_SetReal(result, GR_Draw_GetAlpha()); }

// Neither clamped nor masked: a channel above 255 runs into the next one, as int32 arithmetic
// (wrapping) has it.
DRAW_ROUTINE(F_MakeColour) {
    // The sum is unsigned because signed overflow would be undefined. Arguments 255, 128, 0 give
    // 255 + 32768 = 33023; 256, 0, 0 gives 256, the same colour as 0, 1, 0.
    const uint32_t sum = uint32_t(a.I(0)) + uint32_t(a.I(1)) * 256u + uint32_t(a.I(2)) * 65536u;
    Draw_SetReal(result, int32_t(sum));
}
DRAW_ROUTINE(F_MakeColourHSV) { Draw_SetReal(result, GR_MakeColourHSV(GR_HSVToColour(a.I(0), a.I(1), a.I(2)))); }

// Truncating division and remainder on the signed colour: a negative colour gives negative channels.
DRAW_ROUTINE(F_ColourGetRed) { Draw_SetReal(result, a.I(0) % 256); }
// For 33023 this is 33023 / 256 = 128, then 128 % 256 = 128. For -1 the division truncates to 0,
// so green is 0 while red is -1.
DRAW_ROUTINE(F_ColourGetGreen) { Draw_SetReal(result, a.I(0) / 256 % 256); }
DRAW_ROUTINE(F_ColourGetBlue) { Draw_SetReal(result, a.I(0) / 65536 % 256); }
DRAW_ROUTINE(F_ColourGetHue) { Draw_SetReal(result, HSVOf(a).h); }
DRAW_ROUTINE(F_ColourGetSaturation) { Draw_SetReal(result, HSVOf(a).s); }
DRAW_ROUTINE(F_ColourGetValue) { Draw_SetReal(result, HSVOf(a).v); }
DRAW_ROUTINE(F_MergeColour) { Draw_SetReal(result, GR_MergeColour(uint32_t(a.I(0)), uint32_t(a.I(1)), a.F(2))); }

DRAW_ROUTINE(F_DrawSetBlendMode) { GR_State_SetBlendMode(a.I(0)); }
DRAW_ROUTINE(F_DrawSetBlendModeExt) { GR_State_SetBlendModeExt(a.I(0), a.I(1)); }
// A missing argument reads as false, so a call with fewer than four switches off the channels it
// leaves out.
DRAW_ROUTINE(F_DrawSetColourWriteEnable) { GR_State_SetColourWrite(a.B(0), a.B(1), a.B(2), a.B(3)); }
DRAW_ROUTINE(F_DrawSetAlphaTest) { GR_State_SetAlphaTest(a.B(0)); }
DRAW_ROUTINE(F_DrawSetAlphaTestRefValue) { GR_State_SetAlphaTestRef(a.I(0)); }
DRAW_ROUTINE(F_DrawGetAlphaTest) { Draw_SetReal(result, GR_State_GetAlphaTest() ? 1 : 0); }
DRAW_ROUTINE(F_DrawGetAlphaTestRefValue) { Draw_SetReal(result, GR_State_GetAlphaTestRef()); }
DRAW_ROUTINE(F_DrawClear) { GR_Draw_Clear(uint32_t(a.I(0)) | kOpaque); }
DRAW_ROUTINE(F_DrawClearAlpha) { GR_Draw_ClearAlpha(a.I(0), a.F(1)); }

DRAW_ROUTINE(F_ShaderEnableCornerId) { GR_Quad_SetCornerIds(a.B(0)); }
DRAW_ROUTINE(F_DrawEnableDrawEvent) { Run_AutomaticDraw = a.B(0); }
DRAW_ROUTINE(F_DrawEnableSwfAA) { g_vectorAA.on = a.B(0); }
DRAW_ROUTINE(F_DrawSetSwfAALevel) {
    const float level = a.F(0);
    // Held to 0..1: 1.5 is stored as 1 and -2 as 0.
    g_vectorAA.level = level < 0 ? 0 : level > 1 ? 1 : level;
}
DRAW_ROUTINE(F_DrawGetSwfAALevel) { Draw_SetReal(result, g_vectorAA.level); }
