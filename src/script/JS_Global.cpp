#include "script/JS_Global.h"

#include "core/Object_Base.h"
#include "script/JS_Function.h"
#include "script/JS_Object.h"
#include "script/JS_Standard.h"

QxObjectBase* JS_MakeBuiltinFunction(BuiltinRoutine routine, int32_t length, bool constructible) {
    QxObjectBase* function = JS_NewBareObject();
    JS_SetPrototype(function, JS_Standard().functionPrototype);
    function->AddStringProperty("[[Class]]", "Function", 0);
    function->AddBoolProperty("[[Extensible]]", true, 0);
    function->AddPointerProperty("[[Call_Cpp]]", reinterpret_cast<void*>(routine), 0);
    function->AddPointerProperty("[[HasInstance]]", reinterpret_cast<void*>(&JS_HasInstance), 0);
    if (constructible) function->AddPointerProperty("[[Construct]]", reinterpret_cast<void*>(&JS_CreateObject), 0);
    function->AddRealProperty("length", length, 0);
    return function;
}
