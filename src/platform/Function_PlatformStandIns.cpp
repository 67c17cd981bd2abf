// STAND-INS for the platform builtins whose groups come later; see Function_PlatformRoutines.h.
#include "core/Code_Args.h"
#include "platform/Function_PlatformRoutines.h"
#include "platform/Platform_Layer.h"
#include "render/GR_Services.h"

void F_StandInNoResult(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*) {}

void F_StandInWindowHasFocus(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    Result_SetReal(result, GR_Window_Exists() && GR_Window_IsActive() ? 1 : 0);
}

// No GUI size can be set yet, so the GUI is the display's size.
void F_StandInGuiWidth(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    Result_SetReal(result, Platform_GetDisplayWidth());
}

void F_StandInGuiHeight(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    Result_SetReal(result, Platform_GetDisplayHeight());
}
