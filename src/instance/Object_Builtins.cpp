// The object_* builtins. Argument 0 is the object index; the setters do nothing for an absent
// object and the getters give their default.
#include "core/Code_Args.h"
#include "core/Code_Builtins.h"
#include "core/Console.h"
#include "core/Error_Runtime.h"
#include "image/Image_Data.h"
#include "instance/Object_Resource.h"

namespace {

using Routine = BuiltinRoutine;

// Accepts any integer: the table look-up checks the range and gives null for negative, too large
// or empty indices. Callers therefore test only for null.
CObject* ObjectArg(ScriptValue* args) { return Object_FindByIndex(Arg_GetInt32(args, 0)); }

void Real(ScriptValue& result, double value) { result = ScriptValue::FromReal(value); }

// ---- getters ----

template <int32_t CObject::*Field>
void GetInt(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    const CObject* object = ObjectArg(args);
    // The member pointer is a template argument, so one body serves sprite, depth, mask and
    // parent. A depth can really be -1, so for that field the result alone does not show that the
    // object is absent.
    Real(result, object ? object->*Field : -1);
}

// The flag is eight bits wide like m_flags, so a flag value above 0xFF would not compile as an
// argument here.
template <uint8_t Flag>
void GetFlag(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    const CObject* object = ObjectArg(args);
    Real(result, object && (object->m_flags & Flag) ? 1 : 0);
}

void F_ObjectExists(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Real(result, ObjectArg(args) ? 1 : 0);
}

void F_ObjectGetName(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    result.SetString(Object_GetName(Arg_GetInt32(args, 0)));
}

void F_ObjectGetPhysics(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    const CObject* object = ObjectArg(args);
    // No builtin in the table below changes this setting; it comes from the object's record in the
    // data image.
    Real(result, object && object->m_usesPhysics ? 1 : 0);
}

void F_ObjectIsAncestor(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    const CObject* object = ObjectArg(args);
    // Argument 1 is only compared with the indices up the chain, so an index that names no object
    // simply gives 0.
    Real(result, object && object->HasAncestor(Arg_GetInt32(args, 1)) ? 1 : 0);
}

// ---- setters ----

template <int32_t CObject::*Field>
void SetInt(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    // Argument 1 is read only when the object exists. The write changes the object's own field and
    // visits none of its instances.
    if (CObject* object = ObjectArg(args)) object->*Field = Arg_GetInt32(args, 1);
}

template <uint8_t Flag>
void SetFlag(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    CObject* object = ObjectArg(args);
    if (!object) return;
    // Only the one bit changes. From the default 0x12, setting solid (0x1) gives 0x13, and
    // clearing visible (0x2) masks with 0xFD and gives 0x10. The cast trims the int that ~
    // produces back to eight bits.
    if (Arg_GetBool(args, 1)) object->m_flags |= Flag;
    else object->m_flags &= uint8_t(~Flag);
}

// Follows the same steps as Object_ChangeParent, so a change to the rules in one belongs in the
// other too.
void F_ObjectSetParent(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    CObject* object = ObjectArg(args);
    const int32_t parent = Arg_GetInt32(args, 1);
    // The object as its own parent must be caught here: the cycle test below starts at the new
    // parent's own parent and would not see it.
    if (!object || parent == object->m_index) return;
    if (parent < 0) {
        object->m_parentIndex = -1;
        return;
    }
    const CObject* parentObject = Object_FindByIndex(parent);
    if (!parentObject) {
        Error_ReportRuntime("Setting a non-existing parent.", false);
        return;
    }
    // Asks the new parent, not the object. If 5 already has parent 3, giving 3 the parent 5 finds
    // 3 above 5 and is refused.
    if (parentObject->HasAncestor(object->m_index)) {
        Error_ReportRuntime("Creating a cycle in the parent relation.", false);
        return;
    }
    object->SetParent(parent);
    // The lists include objects that inherit an event, so a new parent can change which lists this
    // object belongs in.
    Object_BuildEventLists();
}

// ---- the table ----

void F_ObjectAdd(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) { Real(result, Object_Add()); }

void F_ObjectDelete(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    const int32_t index = Arg_GetInt32(args, 0);
    // Object_Delete returns silently for an absent object, so the test is made here to report the
    // error and give the script 0.
    if (!Object_Exists(index)) {
        Error_ReportRuntime("Trying to delete non-existing object.", false);
        Real(result, 0);
        return;
    }
    Object_Delete(index);
    Real(result, 1);
}

void F_ObjectEventAdd(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*) {
    // The name stays callable with its four arguments, but the call only prints this line and
    // leaves the result untouched.
    dbg_printf("object_event_add :: deprecated function\n");
}

// The event itself stays; only the lists that name it are built again.
void F_ObjectEventClear(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    CObject* object = ObjectArg(args);
    if (!object) return;
    // GetEvent looks only in the object's own rows, so an event inherited from a parent is not
    // matched.
    if (CEvent* event = object->GetEvent(Arg_GetInt32(args, 1), Arg_GetInt32(args, 2))) {
        event->Clear();
        Object_BuildEventLists();
    }
}

struct Entry {
    const char* name;
    Routine routine;
    int32_t args;
    uint8_t flag;  // 1 for the builtins that change something
    bool depth;    // object_get_depth and object_set_depth: older images only
};

// The routines ignore the argument count they are handed and read by position, so the third column
// must cover the highest position used: object_event_clear reads 0 to 2 and has 3.
constexpr Entry kBuiltins[] = {
    {"object_name", F_ObjectGetName, 1, 0, false},
    {"object_exists", F_ObjectExists, 1, 0, false},
    {"object_get_name", F_ObjectGetName, 1, 0, false},
    {"object_get_sprite", GetInt<&CObject::m_spriteIndex>, 1, 0, false},
    {"object_get_solid", GetFlag<OBJECT_FLAG_SOLID>, 1, 0, false},
    {"object_get_visible", GetFlag<OBJECT_FLAG_VISIBLE>, 1, 0, false},
    {"object_get_depth", GetInt<&CObject::m_depth>, 1, 0, true},
    {"object_set_depth", SetInt<&CObject::m_depth>, 2, 1, true},
    {"object_get_persistent", GetFlag<OBJECT_FLAG_PERSISTENT>, 1, 0, false},
    {"object_get_mask", GetInt<&CObject::m_maskIndex>, 1, 0, false},
    {"object_get_parent", GetInt<&CObject::m_parentIndex>, 1, 0, false},
    {"object_get_physics", F_ObjectGetPhysics, 1, 0, false},
    {"object_is_ancestor", F_ObjectIsAncestor, 2, 0, false},
    {"object_set_sprite", SetInt<&CObject::m_spriteIndex>, 2, 1, false},
    {"object_set_solid", SetFlag<OBJECT_FLAG_SOLID>, 2, 1, false},
    {"object_set_visible", SetFlag<OBJECT_FLAG_VISIBLE>, 2, 1, false},
    {"object_set_persistent", SetFlag<OBJECT_FLAG_PERSISTENT>, 2, 1, false},
    {"object_set_mask", SetInt<&CObject::m_maskIndex>, 2, 1, false},
    {"object_set_parent", F_ObjectSetParent, 2, 1, false},
    {"object_set_collisions", SetFlag<OBJECT_FLAG_COLLISIONS>, 2, 1, false},
    {"object_add", F_ObjectAdd, 0, 1, false},
    {"object_delete", F_ObjectDelete, 1, 1, false},
    {"object_event_clear", F_ObjectEventClear, 3, 1, false},
    {"object_event_add", F_ObjectEventAdd, 4, 1, false},
};

}  // namespace

void Object_RegisterFunctions() {
    // Newer images set depths through layers, so the depth pair exists only for older ones.
    const bool newerFormat = Runner_Image().version2;
    // Older images get all 24 entries, newer ones the 22 without the depth mark. The image's
    // version must be known before this runs.
    for (const Entry& entry : kBuiltins)
        if (!entry.depth || !newerFormat) Code_Function_Add(entry.name, entry.routine, entry.args, entry.flag);
}
