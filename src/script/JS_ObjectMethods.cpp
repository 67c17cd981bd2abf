/*
 * Implements the built-in methods that scripts call on functions and on the Object constructor,
 * with the two installers that attach them. The statics share one path: StaticTarget checks the
 * first argument, a helper such as Restrict, Restricted or DefineAll does the work where there is
 * more than a step or two, and SetObjectResult hands the object back. A failure is raised as a
 * pending script exception, not a C++ one, so helpers signal it with null or false and their
 * callers return at once. Wherever a method goes through all names of an object, OwnNames takes a
 * copy of the list from PropertyIterator first.
 */
#include "script/JS_ObjectMethods.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/Error_Runtime.h"
#include "core/Object_Base.h"
#include "core/Value_ObjectModel.h"
#include "core/Variable_Names.h"
#include "script/JS_Array.h"
#include "script/JS_Convert.h"
#include "script/JS_Exception.h"
#include "script/JS_Function.h"
#include "script/JS_Global.h"
#include "script/JS_Object.h"
#include "script/JS_PropertyIterator.h"
#include "script/JS_Standard.h"

namespace {

// The enumerable flag is left out, so for-in and Object.keys pass over the installed methods,
// while scripts may still replace or delete them.
constexpr uint32_t kMethod = VALUE_FLAG_CONFIGURABLE | VALUE_FLAG_WRITABLE;
// 16 MiB of argument values.
constexpr uint32_t kMostApplyArguments = 1u << 20;

// One row of an installer's table. The routines that read arguments test argc themselves and do
// not rely on `length`.
struct Method {
    const char* name;
    BuiltinRoutine routine;
    int32_t length;
};

void PutMethods(QxObjectBase* on, const std::vector<Method>& methods) {
    for (const Method& m : methods)
        JS_PutValue(on, m.name, JS_ObjectValue(JS_MakeBuiltinFunction(m.routine, m.length, false)), kMethod);
}

void SetObjectResult(ScriptValue& result, QxObjectBase* object) {
    // Plain assignment overwrites the value without releasing what it held, so the old payload
    // goes first.
    result.FreePayload();
    result = JS_ObjectValue(object);
}

// O of every Object static: the first argument, which must be an object.
QxObjectBase* StaticTarget(int32_t argc, ScriptValue* args) {
    // Primitives are not converted, so Object.keys("ab") throws. A null return means the TypeError
    // is already raised and the caller has only to return.
    QxObjectBase* object = argc > 0 && args[0].Kind() == VALUE_OBJECT ? args[0].obj : nullptr;
    if (!object) JS_ThrowTypeError("NoMessage");
    return object;
}

// The names the iterator lists, copied out first: redefining properties while the iterator's
// cursor points into the table is not safe.
std::vector<std::string> OwnNames(QxObjectBase* object, uint32_t mask) {
    std::vector<std::string> names;
    PropertyIterator it;
    // Init leaves walkPrototypes false, so inherited names stay out of the list.
    it.Init(object, mask);
    // One holder serves the whole loop: Next releases the previous name, so its text has to be
    // copied before the following round.
    ScopedValue name;
    while (it.Next(*name)) names.emplace_back(name->GetText());
    return names;
}

// The this value of apply and call: an object itself, a primitive's object form, else the
// global object.
QxObjectBase* ThisForCall(const ScriptValue& thisArg, ScopedValue& holder) {
    // An object made from a primitive lives in `holder`, which belongs to the caller and must stay
    // in scope until the call is over.
    if (thisArg.Kind() == VALUE_OBJECT && thisArg.obj) return thisArg.obj;
    if (F_JS_ToObject(*holder, thisArg) == 0 && holder->Kind() == VALUE_OBJECT) return holder->obj;
    return JS_Standard().global;
}

// Guards against apply or call being borrowed by something that is not a function; `failure` is
// the text of the TypeError. After null the exception is pending.
QxObjectBase* CallableThis(CInstance* self, const char* failure) {
    QxObjectBase* function = JS_Self(self);
    if (function && JS_IsFunctionObject(function)) return function;
    JS_ThrowTypeError(failure);
    return nullptr;
}

// Extensibility is stored as an own property with an internal name, which PropertyIterator never
// lists. An existing entry is changed in place and a missing one is added, in both cases with
// flags 0.
void MakeNotExtensible(QxObjectBase* object) {
    if (ScriptValue* extensible = JS_OwnNamed(object, "[[Extensible]]")) {
        JS_SetBool(*extensible, false);
        extensible->flags = 0;
    } else {
        object->AddBoolProperty("[[Extensible]]", false, 0);
    }
}

// The own property as stored when it is an accessor pair (reads of the property give its
// getter's value instead); null for anything else.
ScriptValue* StoredPair(QxObjectBase* object, const char* name) {
    // The pointer returned leads into the object's own storage, so callers can change flags
    // through it, but it should not be kept across changes to the object's properties.
    ScriptValue* stored = JS_OwnNamed(object, name);
    if (!stored) {
        // A name that JS_OwnNamed does not find may still be a declared variable, which is kept in
        // a numbered slot. A negative number or one past m_slotCount counts as not found.
        const int32_t slot = Code_Variable_FindSlotFor(object, name);
        stored = slot >= 0 && slot < object->m_slotCount ? object->GetSlot(slot) : nullptr;
    }
    return stored && JS_IsAccessorPair(*stored) ? stored : nullptr;
}

// Seal and freeze keep a pair's getter and setter, so only its flags change, in place: a pair is
// not something [[DefineOwnProperty]] redefines. An Array's "length" stands for a data property,
// and its setter would release sealed elements, so that pair also loses its setter.
void RestrictPair(QxObjectBase* object, const char* name, ScriptValue& pair) {
    // The writable flag stays even when freezing. RestrictableFlags masks it out for pairs, so
    // isFrozen is not misled by it.
    pair.flags &= ~VALUE_FLAG_CONFIGURABLE;
    if (!JS_HasClass(object, "Array") || std::strcmp(name, "length") != 0) return;
    // The old pair object is left as it is, so anything else that refers to it keeps its setter.
    // In a pair, slot 0 is the getter and slot 1 the setter.
    QxObjectBase* readOnly = JS_NewAccessorPairObject();
    *readOnly->GetSlot(0) = *JS_ObjectOf(pair)->GetSlot(0);  // the getter, held by no count
    // Assigning the new pair replaces the whole value, flags included, so the reduced flags are
    // saved and put back.
    const uint32_t flags = pair.flags;
    pair = JS_ObjectValue(readOnly);
    pair.flags = flags;
}

// Clears `clear` from every own property's flags, then makes O not extensible.
void Restrict(ScriptValue& result, int32_t argc, ScriptValue* args, uint32_t clear) {
    QxObjectBase* object = StaticTarget(argc, args);
    if (!object) return;
    // Elements live in a separate storage object, where their flags can be cleared directly.
    // Freezing an element that has all three flags leaves it only the enumerable one.
    if (QxObjectBase* storage = JS_HasClass(object, "Array") ? JS_ElementStorage(object) : nullptr) {
        for (int32_t k = 0; k < storage->m_slotCount; ++k) storage->m_slots[k].flags &= ~clear;
    }
    for (const std::string& name : OwnNames(object, PropertyIterator::MASK_ANY)) {
        // Pairs are caught before the general path below, because reading them there would call
        // the getter and store its value in their place.
        if (ScriptValue* pair = StoredPair(object, name.c_str())) {
            RestrictPair(object, name.c_str(), *pair);
            continue;
        }
        ScopedValue property;
        JS_GetOwnProperty(object, *property, name.c_str());
        if (property->Kind() == VALUE_UNSET) continue;
        // The value goes back exactly as it was read; only the flags differ from what is stored.
        property->flags &= ~clear;
        // A refusal ends the method here. Properties already visited keep their reduced flags, but
        // O has not yet been marked as not extensible, which happens only after the whole list
        // went through.
        if (JS_DefineOwnPropertyDefault(object, name.c_str(), *property, true) != JS_DEFINE_DONE) return;
    }
    MakeNotExtensible(object);
    SetObjectResult(result, object);
}

// The flags of an own property that seal and freeze look at: "writable" counts on data
// properties only.
uint32_t RestrictableFlags(QxObjectBase* object, const char* name) {
    // Matches RestrictPair, which does not touch a pair's writable flag. Without the mask, a
    // frozen object with an accessor could still be reported as not frozen.
    if (const ScriptValue* pair = StoredPair(object, name)) return pair->flags & ~VALUE_FLAG_WRITABLE;
    ScopedValue property;
    JS_GetOwnProperty(object, *property, name);
    return JS_IsDataValue(*property) ? property->flags : property->flags & ~VALUE_FLAG_WRITABLE;
}

// isSealed and isFrozen: no own property has a flag of `forbidden`, and O is not extensible.
void Restricted(ScriptValue& result, int32_t argc, ScriptValue* args, uint32_t forbidden) {
    // The first property with a forbidden flag settles the answer as false, before extensibility
    // is looked at.
    QxObjectBase* object = StaticTarget(argc, args);
    if (!object) return;
    for (const std::string& name : OwnNames(object, PropertyIterator::MASK_ANY))
        if (RestrictableFlags(object, name.c_str()) & forbidden) return JS_SetBool(result, false);
    // With no properties the answer rests on this alone: Object.isFrozen({}) is false, and becomes
    // true for the same object after preventExtensions.
    JS_SetBool(result, !object->IsExtensible());
}

// defineProperties of O from the enumerable own properties of `properties`: every descriptor is
// converted before anything is defined.
bool DefineAll(QxObjectBase* object, const ScriptValue& properties) {
    // False is returned only with an exception pending, so callers add none of their own.
    ScopedValue source;
    if (JS_ToObjectStrict(*source, properties) != 0) {
        JS_ThrowTypeError("NoMessage");
        return false;
    }
    // Two passes keep a bad descriptor from leaving O half changed: if the third of three entries
    // cannot be converted, the first two have not been defined either.
    DefinitionList list;
    for (const std::string& name : OwnNames(source->obj, PropertyIterator::MASK_ENUMERABLE)) {
        ScopedValue value, descriptor;
        JS_GetValue(source->obj, *value, name.c_str());
        if (value->Kind() == VALUE_UNSET) continue;
        if (JS_ToPropertyDescriptor(*descriptor, *value) != 0) {
            JS_ThrowTypeError("NoMessage");
            return false;
        }
        ScopedValue nameValue;
        nameValue->SetString(name.c_str());
        list.Add(*nameValue, *descriptor);
    }
    // The second pass can still fail on a property that refuses the change, and then the
    // definitions made before it stay.
    for (DefinitionNode* node = list.head; node; node = node->next) {
        if (JS_DefineOwnProperty(object, node->name.GetText(), node->descriptor, true) != JS_DEFINE_DONE) {
            // The define call may have thrown already; the general TypeError is raised only when
            // nothing is pending, so the first exception survives.
            if (!JS_ExceptionPending()) JS_ThrowTypeError("NoMessage");
            return false;
        }
    }
    return true;
}

}  // namespace

// The class entry has flags 0, so scripts can neither list nor overwrite it, unlike the methods,
// which get kMethod.
void JS_AddFunctionMethods(QxObjectBase* functionPrototype) {
    // Callable, but not a function to toString.
    functionPrototype->AddStringProperty("[[Class]]", "[[Function]]", 0);
    PutMethods(functionPrototype, {{"toString", JS_Function_ToString, 0},
                                   {"apply", JS_Function_Apply, 1},
                                   {"call", JS_Function_Call, 1},
                                   {"bind", JS_Unimplemented, 0}});
}

// The statics take their object as the first argument and ignore `self`, so they sit on the
// constructor. toLocaleString works on `self` and sits on the prototype.
void JS_AddObjectMethods(QxObjectBase* objectConstructor, QxObjectBase* objectPrototype) {
    PutMethods(objectPrototype, {{"toLocaleString", JS_Object_ToLocaleString, 0}});
    PutMethods(objectConstructor, {{"getPrototypeOf", JS_Object_GetPrototypeOf, 1},
                                   {"getOwnPropertyDescriptor", JS_Object_GetOwnPropertyDescriptor, 2},
                                   {"getOwnPropertyNames", JS_Object_GetOwnPropertyNames, 1},
                                   {"create", JS_Object_Create, 2},
                                   {"defineProperty", JS_Object_DefineProperty, 3},
                                   {"defineProperties", JS_Object_DefineProperties, 2},
                                   {"seal", JS_Object_Seal, 1},
                                   {"freeze", JS_Object_Freeze, 1},
                                   {"preventExtensions", JS_Object_PreventExtensions, 1},
                                   {"isSealed", JS_Object_IsSealed, 1},
                                   {"isFrozen", JS_Object_IsFrozen, 1},
                                   {"isExtensible", JS_Object_IsExtensible, 1},
                                   {"keys", JS_Object_Keys, 1}});
}

// The array is created at its final size and then filled by position, so element k is the k-th
// name the iterator gave.
bool JS_OwnNamesArray(ScriptValue& result, QxObjectBase* object, uint32_t mask) {
    const std::vector<std::string> names = OwnNames(object, mask);
    ScopedValue array;
    if (!JS_NewArrayObject(*array, int32_t(names.size()))) return false;
    QxObjectBase* storage = JS_ElementStorage(array->obj);
    for (size_t k = 0; k < names.size(); ++k) {
        ScopedValue text;
        text->SetString(names[k].c_str());
        JS_ArrayStoreElement(storage, int64_t(k), *text);
        // Set directly on the slot the store has just filled, so each element ends up writable,
        // enumerable and configurable.
        storage->m_slots[k].flags = JS_FLAGS_ALL;
    }
    result.FreePayload();
    // Ownership moves to `result`: the bits are copied and the holder is then set to undefined, or
    // its destructor would release the value just handed out.
    result = *array;
    *array = ScriptValue::OfKind(VALUE_UNDEFINED);
    return true;
}

// The text is the same for every function; neither name nor source appears in it. `self` must have
// the class "Function", so being callable is not enough.
void JS_Function_ToString(ScriptValue& result, CInstance* self, CInstance*, int32_t, ScriptValue*) {
    if (!JS_HasClass(JS_Self(self), "Function")) return JS_ThrowTypeError("NoMessage");
    result.SetString("function () {}");
}

void JS_Function_Apply(ScriptValue& result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    QxObjectBase* function = CallableThis(self, "Using Function.prototype.apply on a non-callable object");
    if (!function) return;
    ScopedValue holder;
    QxObjectBase* thisObject = ThisForCall(argc > 0 ? args[0] : ScriptValue::OfKind(VALUE_UNDEFINED), holder);
    // A missing, undefined or null second argument means a call without arguments; any other
    // primitive is a TypeError.
    const uint32_t kind = argc > 1 ? args[1].Kind() : VALUE_UNDEFINED;
    if (kind == VALUE_UNDEFINED || kind == VALUE_NULL) {
        JS_Call(thisObject, result, function, 0, nullptr);
        return;
    }
    if (kind != VALUE_OBJECT || !args[1].obj)
        return JS_ThrowTypeError("Second argument to Function.prototype.apply is not an object");
    ScopedValue lengthValue;
    // Only "length" and the numbered properties are read, so array-likes work too: {length: 2, 0:
    // "a", 1: "b"} passes "a" and "b". The limit is inclusive: 1048576 arguments are accepted and
    // 1048577 throw a RangeError.
    JS_GetValue(args[1].obj, *lengthValue, "length");
    const uint32_t length = JS_Uint32Of(JS_NumberOf(*lengthValue));
    // The arguments are copied out before the call; a "length" of billions would exhaust memory.
    if (length > kMostApplyArguments) return JS_ThrowRangeError("Too many arguments for Function.prototype.apply");
    std::vector<ScriptValue> callArgs;
    callArgs.reserve(length);
    for (uint32_t i = 0; i < length; ++i) {
        // Deliberately not a ScopedValue: the payload passes to callArgs, and the loop after the
        // call releases each one once.
        ScriptValue element = ScriptValue::OfKind(VALUE_UNDEFINED);
        JS_GetValue(args[1].obj, element, std::to_string(i).c_str());
        callArgs.push_back(element);
    }
    JS_Call(thisObject, result, function, int32_t(callArgs.size()), callArgs.data());
    for (ScriptValue& v : callArgs) v.FreePayload();
}

void JS_Function_Call(ScriptValue& result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    QxObjectBase* function = CallableThis(self, "Using Function.prototype.call on a non-callable object");
    if (!function) return;
    ScopedValue holder;
    QxObjectBase* thisObject = ThisForCall(argc > 0 ? args[0] : ScriptValue::OfKind(VALUE_UNDEFINED), holder);
    // The first argument is the this value, so the rest shift down by one: f.call(o, 1, 2) arrives
    // with argc 3 and passes 2 arguments starting at args + 1.
    JS_Call(thisObject, result, function, argc > 1 ? argc - 1 : 0, argc > 1 ? args + 1 : nullptr);
}

void JS_Object_ToLocaleString(ScriptValue& result, CInstance* self, CInstance*, int32_t, ScriptValue*) {
    QxObjectBase* object = JS_Self(self);
    ScopedValue toString;
    // Looked up as a property of the object, so a toString defined by a script takes effect here,
    // and its result is returned unchanged.
    if (object) JS_GetProperty(object, *toString, "toString");
    if (!object || !JS_IsCallable(*toString) || toString->Kind() != VALUE_OBJECT)
        return JS_ThrowTypeError("NoMessage");
    JS_Call(object, result, toString->obj, 0, nullptr);
}

void JS_Object_GetPrototypeOf(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    QxObjectBase* object = StaticTarget(argc, args);
    if (!object) return;
    const ScriptValue* prototype = JS_OwnNamed(object, "[[Prototype]]");
    if (!prototype) return JS_SetKind(result, VALUE_NULL);
    result.Assign(*prototype);
    // Assign may bring along the flags of the internal entry, which describe that property and not
    // the value returned.
    result.flags = 0;
}

void JS_Object_GetOwnPropertyDescriptor(ScriptValue& result, CInstance*, CInstance*, int32_t argc,
                                        ScriptValue* args) {
    QxObjectBase* object = StaticTarget(argc, args);
    if (!object) return;
    ScopedValue name, property;
    // A missing name is converted like undefined, which asks for the property called "undefined".
    const int32_t rc = JS_ToString(*name, argc > 1 ? args[1] : ScriptValue::OfKind(VALUE_UNDEFINED));
    // The conversion has already thrown; raising the TypeError below would replace that exception.
    if (rc == JS_CONVERT_EXCEPTION) return;
    if (rc != JS_CONVERT_OK || !name->GetText())
        return JS_ThrowTypeError("Could not convert property name to a string");
    JS_GetOwnProperty(object, *property, name->GetText());
    JS_FromPropertyDescriptor(result, *property);
}

// The result of JS_OwnNamesArray needs no check, since false means its exception is already
// pending.
void JS_Object_GetOwnPropertyNames(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    if (QxObjectBase* object = StaticTarget(argc, args)) JS_OwnNamesArray(result, object, PropertyIterator::MASK_ANY);
}

// Differs from getOwnPropertyNames only in the mask: Object.keys(Object) leaves out "create",
// which was installed without the enumerable flag, while getOwnPropertyNames lists it.
void JS_Object_Keys(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    if (QxObjectBase* object = StaticTarget(argc, args))
        JS_OwnNamesArray(result, object, PropertyIterator::MASK_ENUMERABLE);
}

void JS_Object_Create(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    // Null is the one non-object accepted as a prototype. It needs its own flag because a null
    // pointer from StaticTarget means that an exception is pending.
    const bool isNull = argc > 0 && args[0].Kind() == VALUE_NULL;
    QxObjectBase* prototype = isNull ? nullptr : StaticTarget(argc, args);
    if (!isNull && !prototype) return;
    QxObjectBase* object = JS_NewObject();
    JS_SetPrototype(object, prototype);
    if (argc > 1 && !DefineAll(object, args[1])) return;
    SetObjectResult(result, object);
}

void JS_Object_DefineProperty(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    QxObjectBase* object = StaticTarget(argc, args);
    if (!object) return;
    ScopedValue name, descriptor;
    // The tests run left to right, so args is not read past its end and the descriptor is
    // converted only after the name.
    if (argc < 3 || JS_ToString(*name, args[1]) != JS_CONVERT_OK || !name->GetText() ||
        JS_ToPropertyDescriptor(*descriptor, args[2]) != 0)
        return JS_ThrowTypeError("NoMessage");
    if (JS_DefineOwnProperty(object, name->GetText(), *descriptor, true) != JS_DEFINE_DONE) {
        if (!JS_ExceptionPending()) JS_ThrowTypeError("NoMessage");
        return;
    }
    SetObjectResult(result, object);
}

void JS_Object_DefineProperties(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    QxObjectBase* object = StaticTarget(argc, args);
    if (!object) return;
    // A missing second argument is passed on as undefined, leaving DefineAll to accept or refuse
    // it.
    if (!DefineAll(object, argc > 1 ? args[1] : ScriptValue::OfKind(VALUE_UNDEFINED))) return;
    SetObjectResult(result, object);
}

// Writable flags stay, so the values of a sealed object's data properties can still be changed.
void JS_Object_Seal(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    Restrict(result, argc, args, VALUE_FLAG_CONFIGURABLE);
}

void JS_Object_Freeze(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    Restrict(result, argc, args, VALUE_FLAG_CONFIGURABLE | VALUE_FLAG_WRITABLE);
}

// Existing properties keep their flags and can still be changed or deleted.
void JS_Object_PreventExtensions(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    QxObjectBase* object = StaticTarget(argc, args);
    if (!object) return;
    MakeNotExtensible(object);
    SetObjectResult(result, object);
}

void JS_Object_IsSealed(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    Restricted(result, argc, args, VALUE_FLAG_CONFIGURABLE);
}

// Tests for the configurable flag as isSealed does, and for the writable one as well, so whatever
// passes here passes isSealed too.
void JS_Object_IsFrozen(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    Restricted(result, argc, args, VALUE_FLAG_CONFIGURABLE | VALUE_FLAG_WRITABLE);
}

void JS_Object_IsExtensible(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    QxObjectBase* object = StaticTarget(argc, args);
    if (!object) return;
    const ScriptValue* extensible = JS_OwnNamed(object, "[[Extensible]]");
    // A missing entry is reported as an engine error and not as a script TypeError, because an
    // object is expected to carry this entry from its creation.
    if (!extensible) return Runtime_Error("Object is missing [[Extensible]] this should not happen");
    JS_SetBool(result, JS_NumberOf(*extensible) > 0.5);
}
