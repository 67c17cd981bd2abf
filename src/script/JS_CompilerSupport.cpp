/*
 * Carries out the operations that compiled script code reaches by builtin name, such as typeof,
 * new, instanceof, literals and for-in steps. A routine here takes its operands from args and
 * writes its answer to result; an operand of the wrong kind makes it throw or raise a runtime
 * error and return at once. Registration puts the table in place, sets the model's switch from the
 * data image and then starts the model. The resource object stands apart: its family list must be
 * set before the object is built, because building walks whatever list is stored at that moment.
 */
#include "script/JS_CompilerSupport.h"

#include <cstring>
#include <vector>

#include "core/Code_Args.h"
#include "core/Error_Runtime.h"
#include "core/Object_Base.h"
#include "core/Object_VariableList.h"
#include "core/Variable_Names.h"
#include "image/Image_Data.h"
#include "script/JS_Convert.h"
#include "script/JS_Exception.h"
#include "script/JS_Function.h"
#include "script/JS_Global.h"
#include "script/JS_Object.h"
#include "script/JS_PropertyIterator.h"
#include "script/JS_Standard.h"

namespace {

constexpr uint8_t kFlag = 1;
// Builtins that read their arguments as the compiled code passes them, whatever count they are
// registered with.
constexpr BuiltinTakes kAsPassed = Takes(0, BUILTIN_ARGS_ANY);

// Own copy of the list given to JS_SetResourceFamilies. While it is empty, JS_CreateResourceObject
// still makes the object, but without properties.
std::vector<JS_ResourceFamily> g_families;

// Searched from the front with an exact, case-sensitive compare, so the order carries no meaning
// and the list need not be sorted: view_camera stands after view_surface_id. The numbered
// arguments end at argument15, so argument16 is not found.
constexpr const char* kBuiltinGlobalNames[] = {
    "application_surface", "argument", "argument0", "argument1", "argument2", "argument3", "argument4", "argument5",
    "argument6", "argument7", "argument8", "argument9", "argument10", "argument11", "argument12", "argument13",
    "argument14", "argument15", "argument_count", "argument_relative", "async_load", "background_alpha",
    "background_blend", "background_color", "background_colour", "background_foreground", "background_height",
    "background_hspeed", "background_htiled", "background_index", "background_showcolor", "background_showcolour",
    "background_visible", "background_vspeed", "background_vtiled", "background_width", "background_x",
    "background_xscale", "background_y", "background_yscale", "browser_height", "browser_width", "caption_health",
    "caption_lives", "caption_score", "current_day", "current_hour", "current_minute", "current_month",
    "current_second", "current_time", "current_weekday", "current_year", "cursor_sprite", "debug_mode", "delta_time",
    "display_aa", "error_last", "error_occurred", "event_action", "event_number", "event_object", "event_type", "fps",
    "fps_real", "game_display_name", "game_id", "game_project_name", "game_save_id", "health", "instance_count",
    "instance_id", "keyboard_key", "keyboard_lastchar", "keyboard_lastkey", "keyboard_string", "lives",
    "mouse_button", "mouse_lastbutton", "mouse_x", "mouse_y", "os_browser", "os_device", "os_type", "os_version",
    "pointer_invalid", "pointer_null", "program_directory", "room", "room_caption", "room_first", "room_height",
    "room_last", "room_persistent", "room_speed", "room_width", "score", "secure_mode", "show_health", "show_lives",
    "show_score", "temp_directory", "transition_color", "transition_kind", "transition_steps", "undefined",
    "view_angle", "view_current", "view_enabled", "view_hborder", "view_hport", "view_hspeed", "view_hview",
    "view_object", "view_surface_id", "view_camera", "view_vborder", "view_visible", "view_vspeed", "view_wport",
    "view_wview", "view_xport", "view_xview", "view_yport", "view_yview",
};

// Releases what result held before overwriting it, so a routine may be handed a result that
// already owns a payload.
void SetObject(ScriptValue& result, QxObjectBase* object) {
    result.FreePayload();
    result = JS_ObjectValue(object);
}

// The text typeof answers. The kind alone decides, except for objects, where a callable one is
// told apart from the rest.
const char* TypeName(const ScriptValue& v) {
    switch (v.Kind()) {
        case VALUE_REAL:
        case VALUE_INT32:
        case VALUE_INT64:
            return "number";
        case VALUE_STRING:
            return "string";
        case VALUE_UNDEFINED:
        // An unset value reads as "undefined" here and raises nothing, whereas JS_New and
        // JS_InstanceOf throw a ReferenceError for the same kind.
        case VALUE_UNSET:
            return "undefined";
        case VALUE_OBJECT:
            // The pointer is tested first, so an object value holding null answers "object" and
            // never reaches JS_IsFunctionObject.
            return v.obj && JS_IsFunctionObject(v.obj) ? "function" : "object";
        case VALUE_NULL:
            return "object";
        case VALUE_BOOL:
            return "boolean";
        // Kinds without a case above end here, VALUE_ARRAY, VALUE_PTR and VALUE_ITERATOR among
        // them.
        default:
            return "[[unknown]]";
    }
}

void ScriptError(ScriptValue&, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    // The script's text is passed as an argument to "%s" and not as the format, so a percent sign
    // in it is printed literally. A missing or null text becomes an empty message.
    const char* text = argc > 0 ? Arg_GetString(args, 0) : nullptr;
    Runtime_Error("%s", text ? text : "");
}

void This(ScriptValue& result, CInstance* self, CInstance*, int32_t, ScriptValue*) { SetObject(result, JS_Self(self)); }
void Other(ScriptValue& result, CInstance*, CInstance* other, int32_t, ScriptValue*) { SetObject(result, JS_Self(other)); }
void GlobalScope(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    // Falls back to GlobalVariableObject while the standard objects hold no global;
    // JS_CreateResourceObject makes the same choice, so both reach the same object.
    QxObjectBase* global = JS_Standard().global;
    SetObject(result, global ? global : GlobalVariableObject);
}

constexpr const char* kForInImbalance =
    "For-in loop stack inbalance - expecting the iterator to be on top of the stack at this point";

void ForInGetNext(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    // The iterator has to arrive as the first argument. Any other kind means the loop's stack is
    // out of step, and nothing is read from it.
    if (argc < 1 || args[0].Kind() != VALUE_ITERATOR) return Runtime_Error("%s", kForInImbalance);
    JS_ForInNext(result, args[0]);
}

void ForInDelete(ScriptValue&, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    // Unlike ForInGetNext, this accepts undefined: there is no iterator to release, so the call
    // does nothing.
    if (argc > 0 && args[0].Kind() == VALUE_UNDEFINED) return;
    if (argc < 1 || args[0].Kind() != VALUE_ITERATOR) return Runtime_Error("%s", kForInImbalance);
    JS_DeleteForInIterator(args[0]);
}

// A pair member of an object literal: the declared slot when the name has one, else a new
// named node (an earlier node of the same name stays, shadowed).
void AddLiteralMember(QxObjectBase* object, const ScriptValue& nameValue, const ScriptValue& value) {
    ScopedValue name;
    // Converting a name that is an object can run script code and fail. The member is then left
    // out, and the caller goes on with the next pair.
    if (JS_ToString(*name, nameValue) != JS_CONVERT_OK || !name->GetText()) return;
    const int32_t slot = Code_Variable_FindSlotFor(object, name->GetText());
    ScriptValue* target = nullptr;
    // A repeated name that has a declared slot overwrites the earlier value in place, since both
    // pairs find the same slot. The upper bound keeps a slot number beyond this object's own
    // storage from being used.
    if (slot >= 0 && slot < object->m_slotCount) {
        target = object->GetSlot(slot);
    } else {
        VariableListNode* node = VariableList_NewNameNode(name->GetText());
        object->m_pProperties->Link(node);
        target = &node->value;
    }
    target->Assign(value);
    target->flags = JS_FLAGS_ALL;
}

// Fills one slot of an accessor pair. Anything but a non-null object leaves that slot as
// JS_NewAccessorPairObject made it.
void SetPairHalf(QxObjectBase* pair, int32_t half, const ScriptValue& function) {
    if (function.Kind() != VALUE_OBJECT || !function.obj) return;
    ScriptValue* slot = pair->GetSlot(half);
    *slot = JS_ObjectValue(function.obj);
    // Has to follow the assignment, which writes the whole value and would put the kind back to
    // that of an object.
    slot->kind = VALUE_ACCESSOR;
}

// The [[HasInstance]] handler along the right-hand object's chain; null after a thrown TypeError.
using HasInstanceRoutine = int32_t (*)(QxObjectBase*, const ScriptValue&);
HasInstanceRoutine HasInstanceOf(QxObjectBase* rhs) {
    const ScriptValue* stored = nullptr;
    // Stops at the nearest object that has the entry, even if its value is not a pointer; objects
    // further up the chain are then not consulted.
    for (QxObjectBase* o = rhs; o && !stored; o = JS_PrototypeOf(o)) stored = JS_OwnNamed(o, "[[HasInstance]]");
    if (!stored || stored->Kind() != VALUE_PTR) {
        JS_ThrowTypeError("Trying to find instances of something which isn't a function (2)");
        return nullptr;
    }
    // Throwing does not leave the function. The null pointer is returned below, so the caller sees
    // the same null as after the other TypeError.
    if (!stored->ptr) JS_ThrowTypeError("Trying to find instances of something which isn't a function (1)");
    return reinterpret_cast<HasInstanceRoutine>(stored->ptr);
}

// Compiled code holds indices into this order, so inserting, removing or moving a row would shift
// the ones after it. A row with kAsPassed takes whatever count the call has: JS_New is listed with
// 1 but also needs the arguments meant for the constructor.
const BuiltinRegistration kTable[] = {
    {"$ERROR", ScriptError, 1, kFlag},
    {"ERROR", ScriptError, 1, kFlag},
    {"testFailed", ScriptError, 1, kFlag},
    {"@@typeof@@", JS_TypeOf, 1, kFlag},
    {"@@new@@", JS_New, 1, kFlag, kAsPassed},
    {"@@delete@@", JS_DeleteValue, 1, kFlag},
    {"@@try_hook@@", JS_TryHook, 2, kFlag},
    {"@@try_unhook@@", JS_TryUnhook, 0, kFlag},
    {"@@throw@@", JS_Throw, 1, kFlag},
    {"@@finish_catch@@", JS_FinishCatch, 0, kFlag},
    {"@@finish_finally@@", JS_FinishFinally, 0, kFlag},
    {"@@script_ref@@", JS_CreateScriptFunction, 0, kFlag, kAsPassed},
    {"@@instanceof@@", JS_InstanceOf, 2, kFlag},
    {"@@This@@", This, 0, kFlag},
    {"@@Other@@", Other, 0, kFlag},
    {"@@GlobalScope@@", GlobalScope, 0, kFlag},
    {"@@NewVSLArray@@", JS_NewVSLArray, 0, kFlag, kAsPassed},
    {"@@NewArray@@", JS_NewArrayLiteral, 0, kFlag, kAsPassed},
    {"@@NewObject@@", JS_NewObjectLiteral, 0, kFlag, kAsPassed},
    {"@@NewProperty@@", JS_NewProperty, 0, kFlag, kAsPassed},
    {"@@ForInIterator@@", JS_ForInIterator, 0, kFlag, kAsPassed},
    {"@@ForInIteratorGetNext@@", ForInGetNext, 0, kFlag, kAsPassed},
    {"@@ForInIteratorDelete@@", ForInDelete, 0, kFlag, kAsPassed},
};

}  // namespace

void JS_RegisterCompilerSupport() {
    Code_Function_AddAll(kTable);
    // The header was read just before the families register: its bit 15 is the model's switch.
    ObjectModel_SetOn(Runner_Image().objectModel);
    JS_StartUp();
}

// The name must not be null, as strcmp reads it directly.
bool Variable_IsBuiltinGlobalName(const char* name) {
    for (const char* candidate : kBuiltinGlobalNames)
        if (std::strcmp(candidate, name) == 0) return true;
    return false;
}

// Called without an argument it answers "undefined".
void JS_TypeOf(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    result.SetString(TypeName(argc > 0 ? args[0] : ScriptValue::OfKind(VALUE_UNDEFINED)));
}

void JS_DeleteValue(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    if (argc > 0) {
        // The argument slot itself is emptied: its payload is released and the slot set to
        // undefined, so it no longer refers to what was freed. The result is undefined with or
        // without an argument.
        args[0].FreePayload();
        args[0] = ScriptValue::OfKind(VALUE_UNDEFINED);
    }
    JS_SetKind(result, VALUE_UNDEFINED);
}

void JS_NewVSLArray(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    result.FreePayload();
    // The kind is set before the storage is created, because ScriptArray_Create is handed this
    // very value. Elements then go to indices 0 to argc - 1, and no arguments leave an array to
    // which nothing was added.
    result = ScriptValue::OfKind(VALUE_ARRAY);
    result.arr = ScriptArray_Create(&result);
    for (int32_t k = 0; k < argc; ++k) result.arr->SetElement(args[k], k);
}

// Arguments alternate name and value: ("a", 1, "b") gives a = 1 and b = undefined.
void JS_NewObjectLiteral(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    QxObjectBase* object = JS_NewObject();
    // ceil(n/2) pairs: an odd count's last name gets undefined
    for (int32_t k = 0; k < argc; k += 2)
        AddLiteralMember(object, args[k], k + 1 < argc ? args[k + 1] : ScriptValue::OfKind(VALUE_UNDEFINED));
    SetObject(result, object);
}

void JS_NewProperty(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    QxObjectBase* pair = JS_NewAccessorPairObject();
    // The order is crossed: the second argument goes to slot 0 and the first to slot 1. Code that
    // reads the pair by slot number depends on this.
    if (argc > 1) SetPairHalf(pair, 0, args[1]);
    if (argc > 0) SetPairHalf(pair, 1, args[0]);
    SetObject(result, pair);
}

void JS_New(ScriptValue& result, CInstance*, CInstance* other, int32_t argc, ScriptValue* args) {
    const ScriptValue constructor = argc > 0 ? args[0] : ScriptValue::OfKind(VALUE_UNSET);
    if (constructor.Kind() == VALUE_UNSET)
        return JS_ThrowReferenceError("Trying to find a constructor which does not exist");
    if (constructor.Kind() != VALUE_OBJECT || !constructor.obj)
        return JS_ThrowTypeError("Trying to construct something which isn't an object");
    // Looked up on the object itself and not along its prototype chain, so an object that merely
    // inherits from a function cannot be constructed.
    const ScriptValue* construct = JS_OwnNamed(constructor.obj, "[[Construct]]");
    if (!construct || construct->Kind() != VALUE_PTR || !construct->ptr)
        return JS_ThrowTypeError("Trying to construct something that isn't a function");
    // The constructor is dropped from the list: new F(1, 2) arrives with argc 3 and calls on with
    // 2 arguments starting at args[1]. With argc 0 the unset check above has already returned, so
    // the count cannot go negative. The constructor object itself is passed as self.
    reinterpret_cast<BuiltinRoutine>(construct->ptr)(result, JS_AsInstance(constructor.obj), other, argc - 1, args + 1);
}

void JS_InstanceOf(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    // The right-hand operand comes first in args and the left-hand one second. A missing left side
    // is still reported before a missing right side.
    const ScriptValue rhs = argc > 0 ? args[0] : ScriptValue::OfKind(VALUE_UNSET);
    const ScriptValue lhs = argc > 1 ? args[1] : ScriptValue::OfKind(VALUE_UNSET);
    if (lhs.Kind() == VALUE_UNSET) return JS_ThrowReferenceError("lhs of instanceof does not exist");
    if (rhs.Kind() == VALUE_UNSET) return JS_ThrowReferenceError("rhs of instanceof does not exist");
    if (rhs.Kind() != VALUE_OBJECT || !rhs.obj)
        return JS_ThrowTypeError("Trying to look for instances of something which isn't an object");
    HasInstanceRoutine handler = HasInstanceOf(rhs.obj);
    // Null means HasInstanceOf has already thrown, so result is left alone.
    if (!handler) return;
    const int32_t answer = handler(rhs.obj, lhs);
    if (answer == JS_INSTANCE_NO_PROTOTYPE) return JS_ThrowTypeError("Left-hand side of instanceof is not an object");
    // Any answer other than yes or the no-prototype code counts as false.
    JS_SetBool(result, answer == JS_INSTANCE_YES);
}

void JS_SetResourceFamilies(std::span<const JS_ResourceFamily> families) {
    // Replaces the previous list with a copy, so the caller's array may go away afterwards; the
    // functions it points to must stay callable.
    g_families.assign(families.begin(), families.end());
}

void JS_CreateResourceObject() {
    QxObjectBase* resources = JS_NewObject();
    for (const JS_ResourceFamily& family : g_families) {
        const int32_t count = family.count();
        for (int32_t index = 0; index < count; ++index) {
            // A family's indices may have gaps. The name is asked for only when the index exists,
            // and a null name is passed over as well.
            const char* name = family.exists(index) ? family.name(index) : nullptr;
            if (name) JS_PutValue(resources, name, ScriptValue::FromReal(index), VALUE_FLAG_ENUMERABLE);
        }
    }
    QxObjectBase* global = JS_Standard().global ? JS_Standard().global : GlobalVariableObject;
    if (global) global->AddObjectProperty("resource", resources, VALUE_FLAG_ENUMERABLE);
}
