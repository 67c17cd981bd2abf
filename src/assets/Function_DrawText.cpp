// The text builtins: the text state, measuring, and the draw_text forms. A drawn text may be any
// value, shown as string() shows it; a measured text must be a string.
#include <string>

#include "assets/Function_DrawArgs.h"
#include "assets/Function_DrawRoutines.h"
#include "core/Value_Ops.h"
#include "render/GR_Text.h"

namespace {

constexpr int32_t kNone = -1;  // separation and width not given

// The text form of argument i; "" when it is missing.
std::string TextOf(const DrawArgs& a, int32_t i) {
    std::string text;
    text.reserve(1024);
    if (const ScriptValue* value = a.Value(i)) ScriptValue_AppendText(text, *value);
    return text;
}

}  // namespace

DRAW_ROUTINE(F_DrawSetFont) { GR_Text_SetFont(a.I(0)); }
DRAW_ROUTINE(F_DrawSetHAlign) { GR_Text_SetHAlign(a.I(0)); }
DRAW_ROUTINE(F_DrawSetVAlign) { GR_Text_SetVAlign(a.I(0)); }

DRAW_ROUTINE(F_StringWidth) { Draw_SetReal(result, GR_Text_Width(a.S(0), kNone, kNone)); }
DRAW_ROUTINE(F_StringHeight) { Draw_SetReal(result, GR_Text_Height(a.S(0), kNone, kNone)); }
DRAW_ROUTINE(F_StringWidthExt) { Draw_SetReal(result, GR_Text_Width(a.S(0), a.I(1), a.I(2))); }
DRAW_ROUTINE(F_StringHeightExt) { Draw_SetReal(result, GR_Text_Height(a.S(0), a.I(1), a.I(2))); }

DRAW_ROUTINE(F_DrawText) { GR_Text_Draw(a.F(0), a.F(1), TextOf(a, 2).c_str(), kNone, kNone); }
DRAW_ROUTINE(F_DrawTextExt) { GR_Text_Draw(a.F(0), a.F(1), TextOf(a, 2).c_str(), a.I(3), a.I(4)); }
DRAW_ROUTINE(F_DrawTextTransformed) {
    GR_Text_DrawTransformed(a.F(0), a.F(1), TextOf(a, 2).c_str(), kNone, kNone, a.F(3), a.F(4), a.F(5));
}
DRAW_ROUTINE(F_DrawTextExtTransformed) {
    GR_Text_DrawTransformed(a.F(0), a.F(1), TextOf(a, 2).c_str(), a.I(3), a.I(4), a.F(5), a.F(6), a.F(7));
}
DRAW_ROUTINE(F_DrawTextColour) {
    GR_Text_DrawColour(a.F(0), a.F(1), TextOf(a, 2).c_str(), kNone, kNone, a.I(3), a.I(4), a.I(5), a.I(6), a.F(7));
}
DRAW_ROUTINE(F_DrawTextTransformedColour) {
    GR_Text_DrawTransformedColour(a.F(0), a.F(1), TextOf(a, 2).c_str(), kNone, kNone, a.F(3), a.F(4), a.F(5), a.I(6),
                                  a.I(7), a.I(8), a.I(9), a.F(10));
}
DRAW_ROUTINE(F_DrawTextExtColour) {
    GR_Text_DrawColour(a.F(0), a.F(1), TextOf(a, 2).c_str(), a.I(3), a.I(4), a.I(5), a.I(6), a.I(7), a.I(8), a.F(9));
}
DRAW_ROUTINE(F_DrawTextExtTransformedColour) {
    GR_Text_DrawTransformedColour(a.F(0), a.F(1), TextOf(a, 2).c_str(), a.I(3), a.I(4), a.F(5), a.F(6), a.F(7),
                                  a.I(8), a.I(9), a.I(10), a.I(11), a.F(12));
}
