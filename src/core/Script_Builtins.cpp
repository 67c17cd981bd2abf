#include "core/Script_Builtins.h"

#include "core/Code_Args.h"
#include "core/Code_Builtins.h"
#include "core/Error_Runtime.h"
#include "core/Object_Base.h"
#include "core/Script_Table.h"
#include "core/Value_ObjectModel.h"

namespace {

void F_ScriptExists(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Result_SetBool(result, Script_Exists(Arg_GetInt32(args, 0)));
}

void F_ScriptGetName(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    result.SetString(Script_GetName(Arg_GetInt32(args, 0)));
}

void F_ScriptGetText(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    const CScript* script = Script_Get(Arg_GetInt32(args, 0));
    result.SetString(script ? script->GetText() : "");
}

void F_ScriptExecute(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args) {
    // Without the script index the call has nothing to read: refused like any argument of the
    // wrong kind, and nothing past the argument array is touched.
    if (argc < 1) {
        const ScriptValue missing = ScriptValue::OfKind(VALUE_UNDEFINED);
        Arg_GetInt32(&missing, 0);
        return;
    }
    // With the object model on, a function object is called, with self as this.
    if (ObjectModel_IsOn() && args[0].Kind() == VALUE_OBJECT && JS_IsCallable(args[0])) {
        JS_CallValue(reinterpret_cast<QxObjectBase*>(self), result, args[0], argc - 1, args + 1);
        return;
    }
    const int32_t index = Arg_GetInt32(args, 0);
    if (!Script_Exists(index)) {
        Error_ReportRuntime("Trying to execute non-existing script.", false);
        return;
    }
    // At most 15 arguments, in 16 slots the script may write.
    const int32_t count = (argc < kScriptCopySlots ? argc : kScriptCopySlots) - 1;
    ScopedValue scriptResult(ScriptValue::OfKind(VALUE_UNDEFINED));
    Script_PerformCopies(index, self, other, args + 1, count, kScriptCopySlots, *scriptResult);
    result.Assign(*scriptResult);
}

const BuiltinRegistration kScriptBuiltins[] = {
    {"script_name", F_ScriptGetName, 1, 0},
    {"script_exists", F_ScriptExists, 1, 0},
    {"script_get_name", F_ScriptGetName, 1, 0},
    {"script_get_text", F_ScriptGetText, 1, 0},
    {"script_execute", F_ScriptExecute, BUILTIN_ARGS_ANY, 0},
};
}  // namespace

void Script_RegisterBuiltins() { Code_Function_AddAll(kScriptBuiltins); }
