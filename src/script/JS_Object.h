// Script objects and their properties: the property primitives every other part of the object
// model calls ([[GetOwnProperty]], [[Get]], [[CanPut]], [[DefineOwnProperty]], [[Delete]]),
// descriptors, SameValue, and the small routines of Object.prototype.
//
// A script object is a QxObjectBase with a named-property table. Its behaviour comes from
// internal properties whose names are written in double brackets ("[[Prototype]]", "[[Class]]",
// ...), stored with flags 0. A name the game's variable tables declare lives in that slot of the
// object instead of the table. An accessor pair is an object of kind OBJECT_KIND_ACCESSOR whose
// slot 0 holds the getter and slot 1 the setter (kind VALUE_ACCESSOR), a missing half unset.
//
// Reads hand back owned copies: strings and arrays in `out` carry their own reference and `out`'s
// old payload is released first. A getter's result is owned anyway, so one rule serves both.
#pragma once
#include <cstdint>

#include "core/Code_Builtins.h"
#include "core/Value_ObjectModel.h"
#include "core/Value_Script.h"

class CInstance;
class QxObjectBase;

// Internal routines, stored as pointer values.
using JS_GetOwnPropertyRoutine = void (*)(QxObjectBase* object, ScriptValue& out, const char* name);
using JS_DefineOwnPropertyRoutine = int32_t (*)(QxObjectBase* object, const char* name, const ScriptValue& desc,
                                                bool throwFlag);
using JS_DeleteRoutine = void (*)(QxObjectBase* object, ScriptValue& out, const char* name, bool strict);

// Answers of [[DefineOwnProperty]].
enum : int32_t {
    JS_DEFINE_REFUSED = 0,
    JS_DEFINE_DONE = 1,
    JS_DEFINE_THROW = 2,  // refused with the throw flag set
};

constexpr uint32_t JS_FLAGS_ALL = VALUE_FLAG_ENUMERABLE | VALUE_FLAG_CONFIGURABLE | VALUE_FLAG_WRITABLE;

// ---- primitives ----

void JS_GetOwnProperty(QxObjectBase* object, ScriptValue& out, const char* name);
void JS_GetOwnPropertyDefault(QxObjectBase* object, ScriptValue& out, const char* name);
// The core's JS_GetProperty while the model is installed: own property, else along the chain.
void JS_GetPropertyOnChain(QxObjectBase* object, ScriptValue& out, const char* name);
// [[Get]]: the property along the prototype chain, an accessor pair read through its getter with
// this = `object`.
void JS_GetValue(QxObjectBase* object, ScriptValue& out, const char* name);
bool JS_CanPut(QxObjectBase* object, const char* name);
int32_t JS_DefineOwnProperty(QxObjectBase* object, const char* name, const ScriptValue& desc, bool throwFlag);
int32_t JS_DefineOwnPropertyDefault(QxObjectBase* object, const char* name, const ScriptValue& desc, bool throwFlag);
void JS_Delete(QxObjectBase* object, ScriptValue& out, const char* name, bool strict);
// [[Delete]] through the routine the object (or its prototype chain) names; the default one when
// it names none.
void JS_DeleteProperty(QxObjectBase* object, ScriptValue& out, const char* name, bool strict);

// 0 and `out` the property the descriptor object describes (an accessor pair for get and set),
// or 1 for an invalid descriptor.
int32_t JS_ToPropertyDescriptor(ScriptValue& out, const ScriptValue& desc);
// A new descriptor object for a property; undefined for an absent one.
void JS_FromPropertyDescriptor(ScriptValue& out, const ScriptValue& property);

bool JS_SameValue(const ScriptValue& a, const ScriptValue& b);
bool JS_IsDataValue(const ScriptValue& value);
bool JS_IsAccessorPair(const ScriptValue& value);
bool JS_IsGenericValue(const ScriptValue& value);
bool JS_IsPrimitive(const ScriptValue& value);

// Stores a copy of `value` (references taken) as the named property with `flags`; nothing when
// the object is not extensible.
void JS_PutValue(QxObjectBase* object, const char* name, const ScriptValue& value, uint32_t flags);

// Each replaces a value (its old payload released): a real, a bool, or an empty value of a kind.
void JS_SetReal(ScriptValue& out, double d);
void JS_SetBool(ScriptValue& out, bool b);
void JS_SetKind(ScriptValue& out, uint32_t kind);
// Reals, bools, int32 and int64 as a double.
double JS_NumberOf(const ScriptValue& value);

// ---- objects ----

// A plain object with the default internal routines; the result is the object (kind 6).
void JS_CreateObject(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
QxObjectBase* JS_NewObject();
// An object with the instance-variable slot count and a property table, nothing else.
QxObjectBase* JS_NewBareObject();
// An accessor pair with both halves unset.
QxObjectBase* JS_NewAccessorPairObject();

// The object value (kind 6) of an object; null gives kind null.
ScriptValue JS_ObjectValue(QxObjectBase* object);
// Sets "[[Prototype]]" (flags 0): the object, or null when there is none.
void JS_SetPrototype(QxObjectBase* object, QxObjectBase* prototype);
// The object's own "[[Prototype]]" when it holds an object, else null.
QxObjectBase* JS_PrototypeOf(QxObjectBase* object);
// The value of the object's own named property (not a declared slot), or null.
ScriptValue* JS_OwnNamed(QxObjectBase* object, const char* name);
// A name with its property-table hash worked out once: for the internal names that every call
// and property access looks up, and for one name looked up along a whole prototype chain.
struct JS_Name {
    const char* text;
    int32_t hash;
    explicit JS_Name(const char* name);
};
ScriptValue* JS_OwnNamed(QxObjectBase* object, const JS_Name& name);
// The internal routine of that name on the object or along its prototype chain; `found` tells
// whether any object had the name (its pointer may still be null).
void* JS_FindInternal(QxObjectBase* object, const char* name, bool& found);
// Whether the object's own "[[Class]]" is that text.
bool JS_HasClass(QxObjectBase* object, const char* className);
// The object a value holds (kinds object and accessor), or null.
QxObjectBase* JS_ObjectOf(const ScriptValue& value);

// The this-object of a builtin routine: builtins pass script objects where instances go.
inline QxObjectBase* JS_Self(CInstance* self) { return reinterpret_cast<QxObjectBase*>(self); }
inline CInstance* JS_AsInstance(QxObjectBase* object) { return reinterpret_cast<CInstance*>(object); }

// ---- Object.prototype ----

void JS_Object_ToString(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Object_ValueOf(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Object_HasOwnProperty(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Object_IsPrototypeOf(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Object_PropertyIsEnumerable(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc,
                                    ScriptValue* args);

// ---- definition lists ----

// The name and descriptor pairs of a multiple definition, collected before they are applied.
struct DefinitionNode {
    ScriptValue name;
    ScriptValue descriptor;
    DefinitionNode* next;
};

struct DefinitionList {
    enum Disposal : int32_t {
        KEEP_NODES = 0,           // the nodes stay as they are
        RELEASE_AND_DELETE = 1,   // both values released, node deleted
        FREE_NODES = 2,           // node freed, values untouched
        RELEASE_AND_FREE = 3,     // values released, then node freed
    };

    DefinitionNode* head = nullptr;
    DefinitionNode* tail = nullptr;
    int32_t count = 0;
    Disposal disposal = RELEASE_AND_DELETE;

    DefinitionList() = default;
    ~DefinitionList() { Clear(); }
    DefinitionList(const DefinitionList&) = delete;
    DefinitionList& operator=(const DefinitionList&) = delete;

    // Appends copies of both values (references taken).
    void Add(const ScriptValue& name, const ScriptValue& descriptor);
    // Disposes of the nodes by the disposal mode; head, tail and count are reset in every mode.
    void Clear();
};
