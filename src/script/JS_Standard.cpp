#include "script/JS_Standard.h"

#include "core/Value_ObjectModel.h"
#include "script/JS_Convert.h"
#include "script/JS_Exception.h"
#include "script/JS_Function.h"
#include "script/JS_NumberText.h"
#include "script/JS_Object.h"
#include "script/JS_Scope.h"

namespace {
JS_StandardObjects g_standard;
}  // namespace

JS_StandardObjects& JS_Standard() { return g_standard; }

void JS_StartUp() {
    JS_ResetState();
    ObjectModel_InstallServices({JS_GetPropertyOnChain, JS_IsFunctionObject, JS_CallFunctionValue, F_JS_ToPrimitive,
                                 JS_IsWhiteSpace});
}

void JS_ResetState() {
    g_standard = JS_StandardObjects{};
    JS_ResetExceptionState();
    JS_ScopeChain_Reset();
    ObjectModel_ResetServices();
}
