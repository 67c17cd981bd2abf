// The object_* builtins. Argument 0 is the object index; the setters do nothing for an absent
// object and the getters give their default.
#include "instance/Function_Object.h"

#include "core/Code_Args.h"
#include "core/Code_Builtins.h"
#include "core/Console.h"
#include "core/Error_Runtime.h"
#include "image/Image_Data.h"
#include "instance/Object_Resource.h"

namespace {

// Null when the index names no object, so callers test the result before they touch a field.
CObject* ObjectArg(ScriptValue* args) { return Object_FindByIndex(Arg_GetInt32(args, 0)); }

// ---- getters ----

template <int32_t CObject::*Field>
void GetInt(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    // A depth of -1 set by a script reads the same as an absent object; object_exists tells the
    // two apart.
    const CObject* object = ObjectArg(args);
    Result_SetReal(result, object ? object->*Field : -1);
}

// The flag is a template argument, so each flag gets a plain function whose address fits in the
// registration table.
template <uint8_t Flag>
void GetFlag(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    const CObject* object = ObjectArg(args);
    // The null test comes first and short-circuits, so an absent object reads as false without
    // touching m_flags.
    Result_SetBool(result, object && (object->m_flags & Flag));
}

void F_ObjectExists(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Result_SetBool(result, ObjectArg(args) != nullptr);
}

// Serves both object_name and object_get_name. It hands the raw index to Object_GetName instead of
// using ObjectArg, so the result for an absent object is decided there.
void F_ObjectGetName(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    result.SetString(Object_GetName(Arg_GetInt32(args, 0)));
}

// The physics switch is a field of its own and not a bit of m_flags, which is why GetFlag does not
// serve it.
void F_ObjectGetPhysics(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    const CObject* object = ObjectArg(args);
    Result_SetBool(result, object && object->m_usesPhysics);
}

// Only argument 0 is looked up; argument 1 goes to HasAncestor as a bare index.
void F_ObjectIsAncestor(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    const CObject* object = ObjectArg(args);
    Result_SetBool(result, object && object->HasAncestor(Arg_GetInt32(args, 1)));
}

// ---- setters ----

template <int32_t CObject::*Field>
void SetInt(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    // The value is stored as given, with no check that it names a sprite or mask. Live instances
    // took their own copies of these fields in CInstance::TakeObjectFields, so they keep the old
    // values until they take an object's fields again.
    if (CObject* object = ObjectArg(args)) object->*Field = Arg_GetInt32(args, 1);
}

template <uint8_t Flag>
void SetFlag(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    CObject* object = ObjectArg(args);
    if (!object) return;
    // Sets or clears one flag and leaves the others alone: with Flag 4 and m_flags 7, false leaves
    // 3. The cast brings the complement, which is widened to int, back to eight bits.
    if (Arg_GetBool(args, 1)) object->m_flags |= Flag;
    else object->m_flags &= uint8_t(~Flag);
}

// The parent goes through Object_ChangeParent and not through SetInt, so anything that depends on
// the parent link has one place to be updated. Keep new ways of changing it on that route.
void F_ObjectSetParent(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    if (CObject* object = ObjectArg(args)) Object_ChangeParent(*object, Arg_GetInt32(args, 1));
}

// ---- objects and events ----

void F_ObjectAdd(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    Result_SetReal(result, Object_Add());
}

// Returns 1 after a deletion and 0 for an index without an object. Unlike the setters, which pass
// over an absent object silently, this one reports it.
void F_ObjectDelete(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    const int32_t index = Arg_GetInt32(args, 0);
    if (!Object_Exists(index)) {
        Error_ReportRuntime("Trying to delete non-existing object.", false);
        Result_SetReal(result, 0);
        return;
    }
    Object_Delete(index);
    Result_SetReal(result, 1);
}

// Reads no argument and changes no object, but stays registered so that scripts naming it still
// find a builtin.
void F_ObjectEventAdd(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*) {
    dbg_printf("object_event_add :: deprecated function\n");
}

void F_ObjectEventClear(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    if (CObject* object = ObjectArg(args)) Object_ClearEvent(*object, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2));
}

// ---- the table ----

// Flag 1 for the builtins that change something.
const BuiltinRegistration kBeforeDepth[] = {
    {"object_name", F_ObjectGetName, 1, 0},
    {"object_exists", F_ObjectExists, 1, 0},
    {"object_get_name", F_ObjectGetName, 1, 0},
    {"object_get_sprite", GetInt<&CObject::m_spriteIndex>, 1, 0},
    {"object_get_solid", GetFlag<OBJECT_FLAG_SOLID>, 1, 0},
    {"object_get_visible", GetFlag<OBJECT_FLAG_VISIBLE>, 1, 0},
};

// Newer images set depths through layers, so the depth pair exists only for older ones.
const BuiltinRegistration kDepth[] = {
    {"object_get_depth", GetInt<&CObject::m_depth>, 1, 0},
    {"object_set_depth", SetInt<&CObject::m_depth>, 2, 1},
};

// Every set_ entry takes two arguments, the object and the new value, to match the handlers' read
// of argument 1.
const BuiltinRegistration kAfterDepth[] = {
    {"object_get_persistent", GetFlag<OBJECT_FLAG_PERSISTENT>, 1, 0},
    {"object_get_mask", GetInt<&CObject::m_maskIndex>, 1, 0},
    {"object_get_parent", GetInt<&CObject::m_parentIndex>, 1, 0},
    {"object_get_physics", F_ObjectGetPhysics, 1, 0},
    {"object_is_ancestor", F_ObjectIsAncestor, 2, 0},
    {"object_set_sprite", SetInt<&CObject::m_spriteIndex>, 2, 1},
    {"object_set_solid", SetFlag<OBJECT_FLAG_SOLID>, 2, 1},
    {"object_set_visible", SetFlag<OBJECT_FLAG_VISIBLE>, 2, 1},
    {"object_set_persistent", SetFlag<OBJECT_FLAG_PERSISTENT>, 2, 1},
    {"object_set_mask", SetInt<&CObject::m_maskIndex>, 2, 1},
    {"object_set_parent", F_ObjectSetParent, 2, 1},
    {"object_set_collisions", SetFlag<OBJECT_FLAG_COLLISIONS>, 2, 1},
    {"object_add", F_ObjectAdd, 0, 1},
    {"object_delete", F_ObjectDelete, 1, 1},
    {"object_event_clear", F_ObjectEventClear, 3, 1},
    {"object_event_add", F_ObjectEventAdd, 4, 1},
};

}  // namespace

// The order of the calls puts the depth pair between the visible and persistent getters. Older
// images get 6 + 2 + 16 = 24 names; version2 images get 22, with the third table following
// straight on the first.
void Object_RegisterFunctions() {
    Code_Function_AddAll(kBeforeDepth);
    if (!Runner_Image().version2) Code_Function_AddAll(kDepth);
    Code_Function_AddAll(kAfterDepth);
}
