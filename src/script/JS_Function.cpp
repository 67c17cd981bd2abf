/*
 * Makes function objects, runs them and builds objects with them. A function is an ordinary object
 * whose hidden properties hold its script, code, scope or native routine, so a call reads those
 * properties and branches on the first non-null pointer: scripts go through RunScript to the
 * interpreter, routines are called directly. Slot 0 holds the prototype that construction gives to
 * new objects and that the instance test searches for. Standard prototypes are read from
 * JS_Standard() at the moment an object is made, so that table has to be filled first.
 */
#include "script/JS_Function.h"

#include "core/Code_Args.h"
#include "core/Code_Support.h"
#include "core/Error_Runtime.h"
#include "core/Object_Base.h"
#include "core/Profiler_Core.h"
#include "core/Script_Table.h"
#include "core/Variable_BuiltIn.h"
#include "script/JS_Arguments.h"
#include "script/JS_Convert.h"
#include "script/JS_Exception.h"
#include "script/JS_Interpreter.h"
#include "script/JS_Object.h"
#include "script/JS_Standard.h"

namespace {

constexpr uint32_t kProfileScript = 1;
constexpr uint32_t kPrototypeFlags = VALUE_FLAG_CONFIGURABLE | VALUE_FLAG_WRITABLE;

// The internal names of functions, looked up on every call, hashed once.
struct FunctionNames {
    JS_Name code{"[[Code]]"};
    JS_Name scope{"[[Scope]]"};
    JS_Name callScript{"[[Call_Script]]"};
    JS_Name callCpp{"[[Call_Cpp]]"};
    JS_Name callBuiltin{"[[Call_Cpp_Builtin]]"};
};

// Built on the first call, so the hashing does not depend on the order in which static objects of
// different files are initialised.
const FunctionNames& Names() {
    static const FunctionNames names;
    return names;
}

// Null covers a missing property, one of another kind and a stored null pointer alike. Script
// functions rely on the last case: their "[[Call_Cpp]]" exists but holds null, so it never counts
// as a routine.
void* OwnPointer(QxObjectBase* object, const JS_Name& name) {
    const ScriptValue* v = JS_OwnNamed(object, name);
    return v && v->Kind() == VALUE_PTR ? v->ptr : nullptr;
}

QxObjectBase* OwnObject(QxObjectBase* object, const JS_Name& name) {
    const ScriptValue* v = JS_OwnNamed(object, name);
    return v && v->Kind() == VALUE_OBJECT ? v->obj : nullptr;
}

CCode* CodeOf(QxObjectBase* function) { return static_cast<CCode*>(OwnPointer(function, Names().code)); }

uint32_t ProfileId(CCode* code) { return code ? uint32_t(code->m_index) : 0; }

// A fresh locals object for a call, linked to the function's defining scope.
QxObjectBase* NewActivation(QxObjectBase* function) {
    QxObjectBase* activation = JS_Interpreter().newScopeObject();
    // Scopes chain through this link: a function created inside another call points at that call's
    // locals. It is null for a function created with no scope.
    activation->m_pPrototype = OwnObject(function, Names().scope);
    return activation;
}

// Runs a script function's code with this = `self`.
void RunScript(QxObjectBase* function, QxObjectBase* self, ScriptValue* result, QxObjectBase* locals, int32_t argc,
               ScriptValue* args) {
    CCode* code = CodeOf(function);
    // JS_CreateScriptFunction may store a null code; such a call runs nothing and leaves the
    // result as the caller set it.
    if (!code) return;
    // Stays in scope across execCode, which is handed only the bare object pointer.
    ScopedValue arguments;
    JS_CreateArgumentsObject(*arguments, function, argc, args, false);
    const ProfileRegion region(kProfileScript, ProfileId(code));
    CInstance* instance = JS_AsInstance(self);
    JS_Interpreter().execCode(code, instance, instance, result, locals, argc, args, JS_ObjectOf(*arguments));
}

// Half 0 is the getter and half 1 the setter. Null means either not a pair or an unset half. The
// test is against VALUE_UNSET because filled halves carry the kind VALUE_ACCESSOR, not
// VALUE_OBJECT.
QxObjectBase* PairHalf(const ScriptValue& pair, int32_t half) {
    if (!JS_IsAccessorPair(pair)) return nullptr;
    const ScriptValue& v = *pair.obj->GetSlot(half);
    return v.Kind() == VALUE_UNSET ? nullptr : JS_ObjectOf(v);
}

// The common part of functions made by the model: class, prototype, extensibility, instances.
void MakeFunction(QxObjectBase* function) {
    JS_SetPrototype(function, JS_Standard().functionPrototype);
    function->AddStringProperty("[[Class]]", "Function", 0);
    function->AddRealProperty("[[Extensible]]", 1, 0);
    function->AddPointerProperty("[[HasInstance]]", reinterpret_cast<void*>(&JS_HasInstance), 0);
}

// `half` serves as both slot index and argument count: the getter sits in slot 0 and takes none,
// the setter in slot 1 and takes one.
void SetAccessorHalf(QxObjectBase* pair, int32_t half, void* routine) {
    if (!routine) return;
    ScriptValue* slot = pair->GetSlot(half);
    *slot = JS_ObjectValue(JS_CreateBuiltinFunction(routine, half));
    // Must follow the assignment, which writes the object kind; the payload is still the function
    // object.
    slot->kind = VALUE_ACCESSOR;
}

}  // namespace

// Tests that the property is present, not that its pointer is set. Accessor functions from
// JS_CreateBuiltinFunction have neither property and so do not count.
bool JS_IsFunctionObject(QxObjectBase* object) {
    return JS_OwnNamed(object, Names().callScript) || JS_OwnNamed(object, Names().callCpp);
}

int32_t JS_Call(QxObjectBase* self, ScriptValue& result, QxObjectBase* function, int32_t argc, ScriptValue* args) {
    if (OwnPointer(function, Names().callScript)) {
        // A new activation for each call keeps the locals of recursive calls apart.
        RunScript(function, self, &result, NewActivation(function), argc, args);
    } else if (void* routine = OwnPointer(function, Names().callCpp)) {
        CInstance* instance = JS_AsInstance(self);
        reinterpret_cast<BuiltinRoutine>(routine)(result, instance, instance, argc, args);
    }
    // Callees return no status, so the shared unwinding flag is the only sign of a throw. An
    // object with no call property also gives 0, with the result untouched.
    return JS_IsUnwinding() ? 2 : 0;
}

// Installed as the core's JS_CallValue.
int32_t JS_CallFunctionValue(QxObjectBase* self, ScriptValue& result, const ScriptValue& function, int32_t argc,
                             ScriptValue* args) {
    // 1 means nothing was called because the value is not an object, as distinct from 2 for an
    // exception.
    if (function.Kind() != VALUE_OBJECT || !function.obj) return 1;
    return JS_Call(self, result, function.obj, argc, args);
}

void JS_CallGetter(QxObjectBase* self, ScriptValue& out, const ScriptValue& pair) {
    if (!JS_IsAccessorPair(pair)) return;
    QxObjectBase* getter = PairHalf(pair, 0);
    // A pair without a getter reads as undefined, while a value that is no pair leaves `out`
    // alone.
    if (!getter) return JS_SetKind(out, VALUE_UNDEFINED);
    CInstance* instance = JS_AsInstance(self);
    if (OwnPointer(getter, Names().callScript)) {
        // The getter runs with its defining scope itself as its locals: no activation object.
        RunScript(getter, self, &out, OwnObject(getter, Names().scope), 0, nullptr);
    } else if (void* routine = OwnPointer(getter, Names().callCpp)) {
        reinterpret_cast<BuiltinRoutine>(routine)(out, instance, instance, 0, nullptr);
    } else if (void* builtin = OwnPointer(getter, Names().callBuiltin)) {
        reinterpret_cast<BuiltinVariableGetter>(builtin)(instance, 0, &out);
    }
}

void JS_CallSetter(QxObjectBase* self, const ScriptValue& value, const ScriptValue& pair) {
    QxObjectBase* setter = PairHalf(pair, 1);
    // Writing to a pair without a setter is silently ignored, as for a builtin variable registered
    // with a null setter.
    if (!setter) return;
    CInstance* instance = JS_AsInstance(self);
    ScriptValue argument = value;  // the callee reads its arguments in place; the caller owns them
    // Receives whatever the setter returns, which is then dropped.
    ScopedValue scratch(ScriptValue::OfKind(VALUE_UNDEFINED));
    if (OwnPointer(setter, Names().callScript)) {
        RunScript(setter, self, &*scratch, NewActivation(setter), 1, &argument);
    } else if (void* routine = OwnPointer(setter, Names().callCpp)) {
        reinterpret_cast<BuiltinRoutine>(routine)(*scratch, instance, instance, 1, &argument);
    } else if (void* builtin = OwnPointer(setter, Names().callBuiltin)) {
        reinterpret_cast<BuiltinVariableSetter>(builtin)(instance, 0, &argument);
    }
}

void JS_MakePrototypeSlot(QxObjectBase* owner) {
    QxObjectBase* prototype = JS_NewBareObject();
    prototype->AddObjectProperty("constructor", owner, kPrototypeFlags);
    JS_SetPrototype(prototype, JS_Standard().objectPrototype);
    ScriptValue* slot = owner->GetSlot(0);
    slot->FreePayload();
    *slot = JS_ObjectValue(prototype);
    // Set after the assignment, since that replaces the slot's whole value.
    slot->flags = kPrototypeFlags;
}

void JS_CreateScriptFunction(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    if (argc < 1) return;
    // Function ids are script indices offset by FUNCTION_ID_SCRIPT: FUNCTION_ID_SCRIPT + 7 selects
    // script 7.
    CScript* script = Script_Get(Arg_GetInt32(args, 0) - FUNCTION_ID_SCRIPT);
    if (!script) return;
    QxObjectBase* function = JS_NewObject();
    MakeFunction(function);
    function->AddPointerProperty("[[Call_Script]]", script, 0);
    function->AddPointerProperty("[[Call_Cpp]]", nullptr, 0);
    const JS_InterpreterHooks& vm = JS_Interpreter();
    JS_Frame* frame = vm.currentFrame();
    QxObjectBase* scope = frame ? vm.locals(frame) : nullptr;
    // The closure captures the locals of the frame running now. The function can outlive that
    // frame, hence the hold on its locals.
    if (scope) {
        function->AddObjectProperty("[[Scope]]", scope, 0);
        vm.holdLocals(frame);
    } else {
        function->AddNullProperty("[[Scope]]", 0);
    }
    function->AddPointerProperty("[[FormalParameters]]", nullptr, 0);
    CCode* code = script->GetCode();
    // RunScript takes the code from this property, not from the script, so the function stays
    // bound to the code found here.
    function->AddPointerProperty("[[Code]]", code, 0);
    function->AddPointerProperty("[[Construct]]", reinterpret_cast<void*>(&JS_ConstructScriptObject), 0);
    function->AddIntProperty("length", code ? code->m_argumentsCount : 0, 0);
    JS_MakePrototypeSlot(function);
    result.FreePayload();
    result = JS_ObjectValue(function);
}

void JS_ConstructScriptObject(ScriptValue& result, CInstance* functionArg, CInstance*, int32_t argc, ScriptValue* args) {
    QxObjectBase* function = JS_Self(functionArg);
    QxObjectBase* object = JS_NewObject();
    result.FreePayload();
    // Stored before the constructor code runs; what that code returns goes to `ignored`, so the
    // result stays this object.
    result = JS_ObjectValue(object);
    QxObjectBase* prototype = JS_ObjectOf(*function->GetSlot(0));
    // Scripts can overwrite the writable slot 0. If it holds a number, say, the new object gets a
    // null prototype.
    JS_SetPrototype(object, prototype && function->GetSlot(0)->Kind() == VALUE_OBJECT ? prototype : nullptr);
    if (!OwnPointer(function, Names().callScript)) return;
    ScopedValue ignored(ScriptValue::OfKind(VALUE_UNDEFINED));
    JS_Call(object, *ignored, function, argc, args);
}

// A primitive value gives JS_INSTANCE_NO before slot 0 is looked at, so the no-prototype answer
// arises only for object values.
int32_t JS_HasInstance(QxObjectBase* function, const ScriptValue& value) {
    if (value.Kind() != VALUE_OBJECT || !value.obj) return JS_INSTANCE_NO;
    const ScriptValue& slot = *function->GetSlot(0);
    if (slot.Kind() != VALUE_OBJECT || !slot.obj) return JS_INSTANCE_NO_PROTOTYPE;
    // Starts at the value's prototype, not the value itself. With value -> B.prototype ->
    // A.prototype, testing A succeeds on the second step. The walk ends at a null link, so the
    // chain must not loop.
    for (QxObjectBase* link = JS_PrototypeOf(value.obj); link; link = JS_PrototypeOf(link))
        if (link == slot.obj) return JS_INSTANCE_YES;
    return JS_INSTANCE_NO;
}

// The routine is stored untyped and cast by JS_CallGetter or JS_CallSetter, so it must go in the
// half that matches its signature. JS_Call does not run these functions.
QxObjectBase* JS_CreateBuiltinFunction(void* routine, int32_t length) {
    QxObjectBase* function = JS_NewBareObject();
    MakeFunction(function);
    function->AddPointerProperty("[[Call_Cpp_Builtin]]", routine, 0);
    function->AddPointerProperty("[[Construct]]", reinterpret_cast<void*>(&JS_CreateObject), 0);
    function->AddIntProperty("length", length, 0);
    return function;
}

QxObjectBase* JS_NewAccessorPair(void* getter, void* setter) {
    QxObjectBase* pair = JS_NewAccessorPairObject();
    SetAccessorHalf(pair, 0, getter);
    SetAccessorHalf(pair, 1, setter);
    return pair;
}

void JS_ReturnUndefined(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) { JS_SetKind(result, VALUE_UNDEFINED); }

// Leaves the result alone, so the caller sees the value it put there beforehand.
void JS_NoOperation(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*) {}

void JS_Boolean_Call(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    JS_SetBool(result, argc > 0 && JS_ToBoolean(args[0]));
}

// Wraps the converted value in an object, storing 1 or 0 under "[[PrimitiveValue]]";
// JS_Boolean_Call returns the bare boolean instead.
void JS_CreateBooleanObject(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    const bool b = argc > 0 && JS_ToBoolean(args[0]);
    QxObjectBase* object = JS_NewObject();
    JS_SetPrototype(object, JS_Standard().booleanPrototype);
    object->AddStringProperty("[[Class]]", "Boolean", 0);
    object->AddRealProperty("[[Extensible]]", 1, 0);
    object->AddRealProperty("[[PrimitiveValue]]", b ? 1 : 0, 0);
    JS_MakePrototypeSlot(object);
    result.FreePayload();
    result = JS_ObjectValue(object);
}
