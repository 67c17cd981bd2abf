// String methods and date text on arbitrary UTF-8: the input is split at its first 0xFF byte into
// a subject and an argument, and the subject's split, replace (with the argument as search text
// and as template), case mapping and trim run on a String object, none of which may read past
// the text. The whole input also goes through the date text reader, whose result must be a
// number or NaN, never a crash.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/Object_Base.h"
#include "core/Object_VariableList.h"
#include "core/Value_Script.h"
#include "script/JS_DateArith.h"
#include "script/JS_Exception.h"
#include "script/JS_Function.h"
#include "script/JS_Global.h"
#include "script/JS_Object.h"
#include "script/JS_Standard.h"
#include "script/JS_String.h"

namespace {

ScriptValue TextValue(const std::string& text) {
    ScriptValue v = ScriptValue::OfKind(VALUE_UNDEFINED);
    v.InitString(text.c_str());
    return v;
}

void CallMethod(QxObjectBase* object, const char* name, int32_t argc, ScriptValue* args) {
    ScriptValue method = ScriptValue::OfKind(VALUE_UNDEFINED);
    JS_GetValue(object, method, name);
    QxObjectBase* function = JS_ObjectOf(method);
    if (!function) std::abort();
    ScriptValue result = ScriptValue::OfKind(VALUE_UNDEFINED);
    JS_Call(object, result, function, argc, args);
    JS_ResetExceptionState();
    result.FreePayload();
    method.FreePayload();
}

void StartModel() {
    ObjectModel_SetOn(true);
    JS_StartUp();
    GlobalVariableObject = QxObjectBase_Create(4, VALUE_UNSET, true);
    JS_InitBuiltinObjects();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = (StartModel(), true);
    (void)started;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t cut = input.find('\xFF');
    const std::string subject = input.substr(0, cut);
    const std::string argument = cut == std::string::npos ? "" : input.substr(cut + 1);

    ScriptValue text = TextValue(subject);
    ScriptValue object = ScriptValue::OfKind(VALUE_UNDEFINED);
    JS_String_Construct(object, nullptr, nullptr, 1, &text);
    ScriptValue args[2] = {TextValue(argument), ScriptValue::FromReal(double(size % 5))};
    CallMethod(object.obj, "split", 2, args);
    CallMethod(object.obj, "split", 1, args);
    ScriptValue replaceArgs[2] = {TextValue(argument.substr(0, 2)), TextValue(argument)};
    CallMethod(object.obj, "replace", 2, replaceArgs);
    CallMethod(object.obj, "toUpperCase", 0, nullptr);
    CallMethod(object.obj, "toLowerCase", 0, nullptr);
    CallMethod(object.obj, "trim", 0, nullptr);
    (void)JS_Date_ParseISOText(input.c_str());
    for (ScriptValue* v : {&text, &object, &args[0], &replaceArgs[0], &replaceArgs[1]}) v->FreePayload();
    // Script objects are only released by a collection, which the runner does every step.
    QxObjectBase_CollectGarbage();
    return 0;
}
