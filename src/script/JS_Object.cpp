/*
 * Implements property lookup, definition and deletion on script objects, along with the conversion
 * between properties and descriptor objects. Reads climb the prototype chain, and at each link run
 * the nearest [[GetOwnProperty]] routine, which looks in the named table and then in the declared
 * slot. Definitions and deletions are dispatched the same way through pointers stored under
 * internal names, with the default routines as fallback. Outputs are value slots that must already
 * hold a valid value, because their old payload is released before they are overwritten. Kind
 * unset means "no such property" throughout, and differs from a property that holds undefined.
 */
#include "script/JS_Object.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/Crc32.h"
#include "core/Error_Runtime.h"
#include "core/Object_Base.h"
#include "core/Object_VariableList.h"
#include "core/Variable_Names.h"
#include "script/JS_Arguments.h"
#include "script/JS_Convert.h"
#include "script/JS_Exception.h"
#include "script/JS_Function.h"
#include "script/JS_Standard.h"

namespace {

// A prototype chain that loops back would never end; no chain the model builds is this long.
constexpr int32_t kLongestChain = 100000;

// Folds unset and undefined together. Code that must tell a missing property from one holding
// undefined compares with VALUE_UNSET instead.
bool Absent(const ScriptValue& v) { return v.Kind() == VALUE_UNSET || v.Kind() == VALUE_UNDEFINED; }

// The declared slot that holds the name on this object, or null.
ScriptValue* DeclaredSlot(QxObjectBase* object, const char* name) {
    // The slot is checked against this object's own count, because an object can have fewer slots
    // than there are declared names; an accessor pair has just 2.
    const int32_t slot = Code_Variable_FindSlotFor(object, name);
    return slot >= 0 && slot < object->m_slotCount ? object->GetSlot(slot) : nullptr;
}

// The half of an accessor pair: slot 0 the getter, slot 1 the setter.
bool HalfPresent(const ScriptValue& pair, int32_t half) {
    // A value that holds no object counts as having neither half, so callers need not test for a
    // pair first.
    QxObjectBase* object = JS_ObjectOf(pair);
    return object && !Absent(*object->GetSlot(half));
}

// Both answers mean that nothing was stored; the throw flag only selects which refusal the caller
// sees.
int32_t Refuse(bool throwFlag) { return throwFlag ? JS_DEFINE_THROW : JS_DEFINE_REFUSED; }

// Strings compare by bytes; a string without text reads as the empty text.
bool SameText(const ScriptValue& a, const ScriptValue& b) {
    // GetText may give null, which strcmp must not receive, hence the empty text in its place.
    const char* x = a.GetText();
    const char* y = b.GetText();
    return std::strcmp(x ? x : "", y ? y : "") == 0;
}

// Handles index names on arrays and arguments objects. The return value says whether the name was
// dealt with here, while `out` carries the answer of the deletion itself; on false, `out` is
// untouched and the caller goes on with named properties.
bool DeleteElement(QxObjectBase* object, const char* name, ScriptValue& out) {
    const int64_t index = JS_ElementIndex(name);
    if (index < 0 || !(JS_HasClass(object, "Array") || JS_HasClass(object, "Arguments"))) return false;
    // Elements live in a separate storage object held in slot 1, not in the object's own table.
    QxObjectBase* storage = JS_ObjectOf(*object->GetSlot(1));
    const bool inside = storage && index < storage->m_slotCount;
    if (inside) {
        // The slot is emptied to undefined and not removed, so the later elements keep their
        // indexes. With 3 slots in storage, index 1 becomes undefined and answers true, while
        // index 5 touches nothing and answers false.
        ScriptValue* element = storage->GetSlot(int32_t(index));
        element->FreePayload();
        *element = ScriptValue::OfKind(VALUE_UNDEFINED);
    }
    JS_SetBool(out, inside);
    return true;
}

void DefineField(QxObjectBase* object, const char* name, const ScriptValue& value) {
    // A struct copy that takes no reference of its own: it exists so that the flags can be changed
    // without touching the caller's value, and is therefore not released here.
    ScriptValue field = value;
    field.flags = JS_FLAGS_ALL;
    JS_DefineOwnProperty(object, name, field, false);
}

ScriptValue HalfAsObject(QxObjectBase* pair, int32_t half) {
    // A stored half has kind VALUE_ACCESSOR, which scripts should not meet in a descriptor object,
    // so it is rewrapped as an ordinary object value. A missing half becomes undefined.
    const ScriptValue& v = *pair->GetSlot(half);
    return v.obj && (v.Kind() == VALUE_OBJECT || v.Kind() == VALUE_ACCESSOR) ? JS_ObjectValue(v.obj)
                                                                             : ScriptValue::OfKind(VALUE_UNDEFINED);
}

// "get" or "set" of a descriptor: absent (nothing to do), or callable or undefined; anything
// else, or a data field beside it, makes the descriptor invalid.
bool TakeAccessorHalf(QxObjectBase* desc, const char* field, int32_t half, bool data, ScriptValue& out) {
    ScopedValue v;
    JS_GetProperty(desc, *v, field);
    // An absent field is no error and leaves `out` as it was, whether that is a data value or the
    // pair made by the other half.
    if (v->Kind() == VALUE_UNSET) return true;
    if (data || !(v->Kind() == VALUE_UNDEFINED || JS_IsCallable(*v))) return false;
    // The first half found replaces `out` with a new pair; the second finds that pair and fills
    // its other slot. Making a new one each time would lose the getter when the setter arrives.
    if (!JS_IsAccessorPair(out)) {
        out.FreePayload();
        out = JS_ObjectValue(JS_NewAccessorPairObject());
        out.flags = 0;
    }
    // A half given as undefined leaves its slot unset, so the pair exists but HalfPresent reports
    // that half as missing.
    if (v->Kind() == VALUE_OBJECT) {
        ScriptValue* slot = out.obj->GetSlot(half);
        *slot = JS_ObjectValue(v->obj);
        // Marks the function as a pair's half; HalfAsObject accepts this kind and turns it back.
        slot->kind = VALUE_ACCESSOR;
    }
    return true;
}

// The value of the current "this" in Object.prototype's routines, as text of argument 0.
bool NameOfArgument(int32_t argc, ScriptValue* args, ScopedValue& name) {
    // A missing argument is treated as undefined and converted to text like any other value.
    const ScriptValue arg = argc > 0 ? args[0] : ScriptValue::OfKind(VALUE_UNDEFINED);
    return JS_ToString(*name, arg) == 0 && name->GetText();
}

void OwnPropertyOfArgument(CInstance* self, int32_t argc, ScriptValue* args, ScopedValue& property) {
    ScopedValue name;
    *property = ScriptValue::OfKind(VALUE_UNSET);
    // When the name cannot be made or there is no object, `property` stays unset, so the callers
    // answer as for a property that does not exist.
    if (!NameOfArgument(argc, args, name) || !self) return;
    JS_GetOwnProperty(JS_Self(self), *property, name->GetText());
}

}  // namespace

// ---- helpers ----

void JS_SetReal(ScriptValue& out, double d) {
    // The payload goes first, since plain assignment would overwrite the old value without giving
    // up its reference. The setters below follow the same order.
    out.FreePayload();
    out = ScriptValue::FromReal(d);
}

void JS_SetBool(ScriptValue& out, bool b) {
    out.FreePayload();
    out = ScriptValue::FromBool(b);
}

void JS_SetKind(ScriptValue& out, uint32_t kind) {
    out.FreePayload();
    out = ScriptValue::OfKind(kind);
}

// The kind is not verified: whatever is not int32 or int64 is read from the `real` member, bools
// included. The caller must know that the value is numeric.
double JS_NumberOf(const ScriptValue& v) {
    switch (v.Kind()) {
        case VALUE_INT32:
            return v.i32;
        case VALUE_INT64:
            return double(v.i64);
        default:
            return v.real;
    }
}

QxObjectBase* JS_ObjectOf(const ScriptValue& value) {
    const uint32_t kind = value.Kind();
    return kind == VALUE_OBJECT || kind == VALUE_ACCESSOR ? value.obj : nullptr;
}

ScriptValue JS_ObjectValue(QxObjectBase* object) {
    // Null becomes kind VALUE_NULL, which is how JS_SetPrototype marks the end of a chain.
    ScriptValue v = ScriptValue::OfKind(object ? VALUE_OBJECT : VALUE_NULL);
    v.obj = object;
    return v;
}

// Keeps the pointer and not a copy, so the text must outlive the JS_Name. The static ones are
// built from literals; the others last for one lookup.
JS_Name::JS_Name(const char* name) : text(name), hash(int32_t(Crc32_String(name))) {}

// The result points into the object's table and is valid only while that entry exists. An object
// without a table simply has no named properties.
ScriptValue* JS_OwnNamed(QxObjectBase* object, const JS_Name& name) {
    if (!object || !object->m_pProperties) return nullptr;
    VariableListNode* node = object->m_pProperties->FindByName(name.text, name.hash);
    return node ? &node->value : nullptr;
}

ScriptValue* JS_OwnNamed(QxObjectBase* object, const char* name) { return JS_OwnNamed(object, JS_Name(name)); }

QxObjectBase* JS_PrototypeOf(QxObjectBase* object) {
    // Static, so the hash is computed on the first call only; this lookup runs for every link of
    // every chain walk.
    static const JS_Name kPrototype("[[Prototype]]");
    const ScriptValue* link = JS_OwnNamed(object, kPrototype);
    return link && link->Kind() == VALUE_OBJECT ? link->obj : nullptr;
}

void JS_SetPrototype(QxObjectBase* object, QxObjectBase* prototype) {
    ScriptValue* link = object->FindOrCreateProperty("[[Prototype]]");
    if (!link) return;
    // The link may already exist with an older prototype, whose payload is released before the new
    // one is written.
    link->FreePayload();
    *link = JS_ObjectValue(prototype);
    link->flags = 0;
}

namespace {

// The nearest object that has the name decides. If its value is not a pointer, the search still
// stops with `found` true and a null result, so an entry can hide a routine further up the chain.
void* FindInternalHashed(QxObjectBase* object, const JS_Name& name, bool& found) {
    for (int32_t k = 0; object && k < kLongestChain; ++k, object = JS_PrototypeOf(object)) {
        if (const ScriptValue* routine = JS_OwnNamed(object, name)) {
            found = true;
            return routine->Kind() == VALUE_PTR ? routine->ptr : nullptr;
        }
    }
    found = false;
    return nullptr;
}

}  // namespace

void* JS_FindInternal(QxObjectBase* object, const char* name, bool& found) {
    return FindInternalHashed(object, JS_Name(name), found);
}

// Looks at the object's own entry only: an object that merely inherits from an array does not
// count as one.
bool JS_HasClass(QxObjectBase* object, const char* className) {
    static const JS_Name kClass("[[Class]]");
    const ScriptValue* value = JS_OwnNamed(object, kClass);
    const char* text = value ? value->GetText() : nullptr;
    return text && std::strcmp(text, className) == 0;
}

QxObjectBase* JS_NewBareObject() {
    // At least 2 slots even when no instance names are declared, because slot 1 is where element
    // storage is looked up.
    QxObjectBase* object = QxObjectBase_Create(std::max(2, Code_Variable_InstanceNameCount()), VALUE_UNSET, false);
    if (!object->m_pProperties) object->m_pProperties = new CVariableList;
    return object;
}

QxObjectBase* JS_NewAccessorPairObject() {
    QxObjectBase* pair = QxObjectBase_Create(2, VALUE_UNSET, true);
    // This mark is what JS_IsAccessorPair tests; without it the pair would be handled as an
    // ordinary object.
    pair->m_objectKind = OBJECT_KIND_ACCESSOR;
    return pair;
}

QxObjectBase* JS_NewObject() {
    QxObjectBase* object = JS_NewBareObject();
    // The internal entries get flags 0, so they are neither enumerable, writable nor configurable,
    // and JS_Delete refuses to remove them.
    JS_SetPrototype(object, JS_Standard().objectPrototype);
    object->AddStringProperty("[[Class]]", "Object", 0);
    object->AddRealProperty("[[Extensible]]", 1, 0);
    object->AddPointerProperty("[[GetOwnProperty]]", reinterpret_cast<void*>(&JS_GetOwnPropertyDefault), 0);
    object->AddPointerProperty("[[Delete]]", reinterpret_cast<void*>(&JS_Delete), 0);
    object->AddPointerProperty("[[DefineOwnProperty]]", reinterpret_cast<void*>(&JS_DefineOwnPropertyDefault), 0);
    return object;
}

void JS_CreateObject(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    result.FreePayload();
    result = JS_ObjectValue(JS_NewObject());
}

// ---- primitives ----

void JS_GetOwnProperty(QxObjectBase* object, ScriptValue& out, const char* name) {
    bool found = false;
    static const JS_Name kGetOwnProperty("[[GetOwnProperty]]");
    void* routine = FindInternalHashed(object, kGetOwnProperty, found);
    // With no routine anywhere on the chain the property reads as missing. A bare object therefore
    // answers nothing here until it gets the routine itself or through a prototype.
    if (!found) return JS_SetKind(out, VALUE_UNSET);
    if (routine) reinterpret_cast<JS_GetOwnPropertyRoutine>(routine)(object, out, name);
}

void JS_GetOwnPropertyDefault(QxObjectBase* object, ScriptValue& out, const char* name) {
    JS_SetKind(out, VALUE_UNSET);
    const ScriptValue* stored = JS_OwnNamed(object, name);
    // The table takes precedence; the declared slot is consulted only when the table lacks the
    // name.
    if (!stored) stored = DeclaredSlot(object, name);
    if (!stored) return;
    if (!JS_IsAccessorPair(*stored)) {
        out.Assign(*stored);
        return;
    }
    const ScriptValue pair = *stored;  // the call may change the table the view points into
    JS_CallGetter(object, out, pair);
}

// Installed as the core's JS_GetProperty.
void JS_GetPropertyOnChain(QxObjectBase* object, ScriptValue& out, const char* name) {
    JS_SetKind(out, VALUE_UNSET);
    // Stops at the first link that yields something other than unset. A property holding undefined
    // therefore ends the walk and hides an inherited one of the same name.
    for (int32_t k = 0; object && k < kLongestChain; ++k, object = JS_PrototypeOf(object)) {
        JS_GetOwnProperty(object, out, name);
        if (out.Kind() != VALUE_UNSET) return;
    }
}

void JS_GetValue(QxObjectBase* object, ScriptValue& out, const char* name) {
    JS_GetProperty(object, out, name);
    if (!JS_IsAccessorPair(out)) return;
    // The pair is copied aside because `out` is about to be overwritten. Setting undefined first
    // gives the result for a pair without a getter.
    const ScriptValue pair = out;
    out = ScriptValue::OfKind(VALUE_UNDEFINED);
    if (HalfPresent(pair, 0)) JS_CallGetter(object, out, pair);
}

bool JS_CanPut(QxObjectBase* object, const char* name) {
    ScopedValue own;
    JS_GetOwnProperty(object, *own, name);
    // With no own value, an inherited data property decides by its writable flag: a read-only one
    // up the chain blocks assignment on this object too. Otherwise the object must be extensible
    // to take a new property.
    if (Absent(*own)) {
        if (JS_PrototypeOf(object)) {
            ScopedValue inherited;
            JS_GetProperty(object, *inherited, name);
            if (!Absent(*inherited) && !JS_IsAccessorPair(*inherited))
                return (inherited->flags & VALUE_FLAG_WRITABLE) != 0;
        }
        return object->IsExtensible();
    }
    // For a pair the flags play no part; assignment is possible exactly when there is a setter to
    // call.
    if (JS_IsAccessorPair(*own)) return HalfPresent(*own, 1);
    return (own->flags & VALUE_FLAG_WRITABLE) != 0;
}

int32_t JS_DefineOwnPropertyDefault(QxObjectBase* object, const char* name, const ScriptValue& desc, bool throwFlag) {
    ScopedValue current;
    JS_GetOwnProperty(object, *current, name);
    ScopedValue extensibleValue;
    JS_GetProperty(object, *extensibleValue, "[[Extensible]]");
    // An object with no [[Extensible]] entry on itself or its chain counts as not extensible. The
    // entry is a number, 1 on new objects, hence the comparison with 0.5.
    const bool extensible = extensibleValue->Kind() != VALUE_UNSET && JS_NumberOf(*extensibleValue) > 0.5;
    if (Absent(*current)) {
        if (!extensible) return Refuse(throwFlag);
    } else {
        if (desc.Kind() == VALUE_UNSET) return JS_DEFINE_DONE;
        // An identical redefinition succeeds before the checks below, so repeating the definition
        // of a fixed property is not refused.
        if (JS_SameValue(*current, desc) && current->flags == desc.flags) return JS_DEFINE_DONE;
        const bool configurable = (current->flags & VALUE_FLAG_CONFIGURABLE) != 0;
        // A non-configurable property may gain neither the configurable nor the enumerable flag.
        if (!configurable) {
            if (desc.flags & VALUE_FLAG_CONFIGURABLE) return Refuse(throwFlag);
            if ((desc.flags & VALUE_FLAG_ENUMERABLE) && !(current->flags & VALUE_FLAG_ENUMERABLE))
                return Refuse(throwFlag);
        }
        const bool currentPair = JS_IsAccessorPair(*current);
        const bool descPair = JS_IsAccessorPair(desc);
        if (currentPair != descPair) {
            Runtime_Error("one of these is an accessor i guess??");
            if (!configurable) return Refuse(throwFlag);
        } else if (currentPair) {
            Runtime_Error("these are both accessors i guess??");
        } else if (!configurable && !(current->flags & VALUE_FLAG_WRITABLE)) {
            // A property that is neither configurable nor writable keeps its value and cannot
            // become writable again. If it holds 5 with flags 0, defining 6 with flags 0 is
            // refused; were it writable, the 6 would be stored.
            if ((desc.flags & VALUE_FLAG_WRITABLE) || !JS_SameValue(*current, desc)) return Refuse(throwFlag);
        }
    }
    if (ScriptValue* slot = DeclaredSlot(object, name)) {
        slot->Assign(desc);
        // Flags are set explicitly after the copy, so the stored ones are those of the descriptor.
        slot->flags = desc.flags;
    } else {
        JS_PutValue(object, name, desc, desc.flags);
    }
    return JS_DEFINE_DONE;
}

int32_t JS_DefineOwnProperty(QxObjectBase* object, const char* name, const ScriptValue& desc, bool throwFlag) {
    bool found = false;
    static const JS_Name kDefineOwnProperty("[[DefineOwnProperty]]");
    void* routine = FindInternalHashed(object, kDefineOwnProperty, found);
    // `found` is not consulted: a name that is missing and one whose pointer is null both lead to
    // the default routine.
    if (routine) return reinterpret_cast<JS_DefineOwnPropertyRoutine>(routine)(object, name, desc, throwFlag);
    return JS_DefineOwnPropertyDefault(object, name, desc, throwFlag);
}

void JS_DeleteProperty(QxObjectBase* object, ScriptValue& out, const char* name, bool strict) {
    bool found = false;
    void* routine = JS_FindInternal(object, "[[Delete]]", found);
    if (routine) return reinterpret_cast<JS_DeleteRoutine>(routine)(object, out, name, strict);
    JS_Delete(object, out, name, strict);
}

void JS_Delete(QxObjectBase* object, ScriptValue& out, const char* name, bool strict) {
    // Elements come first, since they are in neither the table nor a declared slot.
    if (DeleteElement(object, name, out)) return;
    VariableListNode* node = object->m_pProperties ? object->m_pProperties->FindByName(name) : nullptr;
    // The slot is searched only when the table has no such name, so at most one of `node` and
    // `slot` is set and tells below where the value lives.
    ScriptValue* slot = node ? nullptr : DeclaredSlot(object, name);
    const ScriptValue* held = node ? &node->value : slot;
    // Deleting something that does not exist counts as success.
    if (!held || held->Kind() == VALUE_UNSET) return JS_SetBool(out, true);
    if (!(held->flags & VALUE_FLAG_CONFIGURABLE)) {
        if (strict) JS_ThrowTypeError("Trying to delete a non-configurable variable in a strict mode script.");
        return JS_SetBool(out, false);
    }
    if (node) {
        // A table entry can be taken out entirely. A declared slot is part of the object, so it is
        // emptied to unset instead, which lookups treat as missing.
        object->m_pProperties->Remove(node);
    } else {
        slot->FreePayload();
        *slot = ScriptValue::OfKind(VALUE_UNSET);
    }
    JS_SetBool(out, true);
}

int32_t JS_ToPropertyDescriptor(ScriptValue& out, const ScriptValue& descValue) {
    if (descValue.Kind() != VALUE_OBJECT || !descValue.obj) return 1;
    QxObjectBase* desc = descValue.obj;
    // Undefined is the starting value, so a descriptor with flags alone describes a property
    // holding undefined.
    JS_SetKind(out, VALUE_UNDEFINED);
    bool data = false;
    ScopedValue field;
    JS_GetProperty(desc, *field, "value");
    if (field->Kind() != VALUE_UNSET) {
        out.Assign(*field);
        out.flags = 0;
        data = true;
    }
    static constexpr struct {
        const char* name;
        uint32_t flag;
    } kFlags[] = {{"enumerable", VALUE_FLAG_ENUMERABLE},
                  {"configurable", VALUE_FLAG_CONFIGURABLE},
                  {"writable", VALUE_FLAG_WRITABLE}};
    uint32_t flags = 0;
    for (const auto& f : kFlags) {
        JS_GetProperty(desc, *field, f.name);
        // A flag that the descriptor does not mention stays off. {value: 5, enumerable: true}
        // gives 5 with only the enumerable flag.
        if (field->Kind() == VALUE_UNSET) continue;
        if (JS_ToBoolean(*field)) flags |= f.flag;
        // Mentioning "writable" at all, even as false, makes this a data descriptor, so a "get" or
        // "set" beside it is rejected.
        if (f.flag == VALUE_FLAG_WRITABLE) data = true;
    }
    // On failure `out` may already hold a value or a half-filled pair, so callers must heed the
    // return value before using it.
    if (!TakeAccessorHalf(desc, "get", 0, data, out) || !TakeAccessorHalf(desc, "set", 1, data, out)) return 1;
    // Flags come last because TakeAccessorHalf may have replaced `out` and cleared them.
    out.flags = flags;
    return 0;
}

void JS_FromPropertyDescriptor(ScriptValue& out, const ScriptValue& property) {
    if (Absent(property)) return JS_SetKind(out, VALUE_UNDEFINED);
    QxObjectBase* desc = JS_NewObject();
    if (JS_IsAccessorPair(property)) {
        DefineField(desc, "get", HalfAsObject(property.obj, 0));
        DefineField(desc, "set", HalfAsObject(property.obj, 1));
    } else {
        // DefineField gives the new field all flags, so the property's own flags show up only in
        // the boolean fields and do not restrict the descriptor object.
        DefineField(desc, "value", property);
        DefineField(desc, "writable", ScriptValue::FromBool(property.flags & VALUE_FLAG_WRITABLE));
    }
    DefineField(desc, "enumerable", ScriptValue::FromBool(property.flags & VALUE_FLAG_ENUMERABLE));
    DefineField(desc, "configurable", ScriptValue::FromBool(property.flags & VALUE_FLAG_CONFIGURABLE));
    out.FreePayload();
    out = JS_ObjectValue(desc);
}

bool JS_SameValue(const ScriptValue& a, const ScriptValue& b) {
    // From here on both kinds are equal, so each case needs to consider one representation only.
    if (a.Kind() != b.Kind()) return false;
    switch (a.Kind()) {
        case VALUE_REAL:
        case VALUE_INT32:
        case VALUE_INT64:
            return JS_NumberOf(a) == JS_NumberOf(b);
        case VALUE_STRING:
            return SameText(a, b);
        case VALUE_UNDEFINED:
        case VALUE_NULL:
            return true;
        case VALUE_OBJECT:
            // Objects compare by identity: two objects with equal contents are different values.
            return a.obj == b.obj;
        case VALUE_BOOL:
            // Bools are kept in `real`, where any non-zero number means true, so their truth is
            // compared and not the stored number.
            return (a.real != 0) == (b.real != 0);
        default:
            return false;
    }
}

bool JS_IsAccessorPair(const ScriptValue& value) {
    QxObjectBase* object = JS_ObjectOf(value);
    // The object's kind is tested, not the value's: a stored getter or setter also has kind
    // VALUE_ACCESSOR without being a pair.
    return object && object->m_objectKind == OBJECT_KIND_ACCESSOR;
}

bool JS_IsDataValue(const ScriptValue& value) { return !Absent(value) && !JS_IsAccessorPair(value); }

bool JS_IsGenericValue(const ScriptValue& value) { return value.Kind() == VALUE_UNSET; }

bool JS_IsPrimitive(const ScriptValue& value) {
    switch (value.Kind()) {
        case VALUE_REAL:
        case VALUE_STRING:
        case VALUE_UNDEFINED:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_NULL:
        case VALUE_BOOL:
            return true;
        default:
            return false;
    }
}

void JS_PutValue(QxObjectBase* object, const char* name, const ScriptValue& value, uint32_t flags) {
    // Only extensibility is checked. The writable flag of an existing property is ignored, so
    // callers that must respect it ask JS_CanPut beforehand.
    if (!object->IsExtensible()) return;
    ScriptValue* property = object->FindOrCreateProperty(name);
    if (!property) return;
    property->Assign(value);  // kinds without a copied payload keep only their kind
    property->flags = flags;
}

// ---- Object.prototype ----

void JS_Object_ToString(ScriptValue& result, CInstance* self, CInstance*, int32_t, ScriptValue*) {
    const ScriptValue* cls = JS_OwnNamed(JS_Self(self), "[[Class]]");
    const char* text = cls ? cls->GetText() : nullptr;
    // Class text "Array" gives "[object Array]"; without a class the result is "[object ]". The
    // temporary string dies at the end of this statement, so SetString has to take its own copy.
    result.SetString((std::string("[object ") + (text ? text : "") + "]").c_str());
}

void JS_Object_ValueOf(ScriptValue& result, CInstance* self, CInstance*, int32_t, ScriptValue*) {
    result.FreePayload();
    result = JS_ObjectValue(JS_Self(self));
}

void JS_Object_HasOwnProperty(ScriptValue& result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    ScopedValue property;
    OwnPropertyOfArgument(self, argc, args, property);
    // Compared with unset alone, so a property that exists but holds undefined still counts as
    // owned.
    JS_SetBool(result, property->Kind() != VALUE_UNSET);
}

void JS_Object_IsPrototypeOf(ScriptValue& result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    if (argc < 1 || args[0].kind != VALUE_OBJECT) return JS_SetReal(result, 0);
    QxObjectBase* object = args[0].obj;
    bool found = false;
    // Starts at the argument's prototype and not at the argument, so an object is not reported as
    // its own prototype.
    for (QxObjectBase* link = JS_PrototypeOf(object); link && !found; link = JS_PrototypeOf(link))
        found = link == JS_Self(self);
    JS_SetBool(result, found);
}

void JS_Object_PropertyIsEnumerable(ScriptValue& result, CInstance* self, CInstance*, int32_t argc,
                                    ScriptValue* args) {
    ScopedValue property;
    OwnPropertyOfArgument(self, argc, args, property);
    // Answers with a real 1 or 0, not a bool.
    JS_SetReal(result, !Absent(*property) && (property->flags & VALUE_FLAG_ENUMERABLE) ? 1 : 0);
}

// ---- definition lists ----

void DefinitionList::Add(const ScriptValue& name, const ScriptValue& descriptor) {
    // Both values start as undefined because Assign needs a valid old value to replace. A null
    // `tail` means an empty list, in which case the node becomes the head; otherwise it is linked
    // behind the last one, which keeps the order of the additions.
    auto* node = new DefinitionNode{ScriptValue::OfKind(VALUE_UNDEFINED), ScriptValue::OfKind(VALUE_UNDEFINED), nullptr};
    node->name.Assign(name);
    node->descriptor.Assign(descriptor);
    (tail ? tail->next : head) = node;
    tail = node;
    ++count;
}

void DefinitionList::Clear() {
    // KEEP_NODES skips the loop, so the list merely forgets its nodes and someone else must still
    // hold them.
    for (DefinitionNode* node = head; node && disposal != KEEP_NODES;) {
        // The successor is read before the node is deleted.
        DefinitionNode* next = node->next;
        // FREE_NODES does not enter here: the nodes go but the references in their values are not
        // given up, so that mode fits only when the values are owned elsewhere.
        if (disposal == RELEASE_AND_DELETE || disposal == RELEASE_AND_FREE) {
            node->name.FreePayload();
            node->descriptor.FreePayload();
        }
        delete node;
        node = next;
    }
    // Resetting the pointers lets Clear run again, as the destructor does after an explicit call,
    // without touching deleted nodes.
    head = tail = nullptr;
    count = 0;
}
