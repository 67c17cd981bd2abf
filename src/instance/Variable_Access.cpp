/*
 * Resolves variable ids to their storage, which is a builtin routine, a slot or a property table
 * entry, and reads or writes the value there. The target functions first pick instances by running
 * visitors over object, room and waiting lists, then pass them to the single-instance access or go
 * straight to a slot. Target reads stop at the first live instance, while target writes go through
 * the whole target. The scope functions walk the scope chain instead and act on the first scope
 * that holds the variable. Some misses are reported through the shared g_VariableNotFound, which
 * is cleared only by Variable_GetOnTarget and Variable_ResetAccess.
 */
#include "instance/Variable_Access.h"

#include "core/Code_Builtins.h"
#include "core/Error_Runtime.h"
#include "core/Object_Base.h"
#include "core/Object_VariableList.h"
#include "core/Variable_BuiltIn.h"
#include "core/Variable_Names.h"
#include "instance/Instance_Lookup.h"
#include "script/JS_Scope.h"

uint8_t g_VariableNotFound = 0;

namespace {
constexpr uint32_t kNewSlotFlags = VALUE_FLAG_ENUMERABLE | VALUE_FLAG_CONFIGURABLE | VALUE_FLAG_WRITABLE;
// Names of the scope chain's variables come from the instance-name table.
constexpr int32_t kScopeNameScope = -11;
const char* const kUnknownObject = "<unknown_object>";

bool IsLive(const CInstance* instance) { return !instance->marked && !instance->deactivated; }
bool IsUserId(int32_t id) { return id >= VARIABLE_ID_USER; }
// Id 100007 is slot 7. An id below 100000 gives a negative slot, so callers test IsUserId first
// or, like PeekSlot, check the range.
int32_t SlotOf(int32_t id) { return id - VARIABLE_ID_USER; }
// Object indexes end where instance ids begin: 99999 is still an object index, 100000 is an
// instance id.
bool IsObjectIndex(int32_t target) { return target >= 0 && target < VARIABLE_TARGET_INSTANCE_IDS; }

// Objects with a property table and no slot array keep their variables in the table, by id.
bool KeepsPropertyTable(const QxObjectBase& holder) { return holder.m_pProperties && !holder.m_slots; }

bool ReadUserVariable(QxObjectBase& holder, int32_t id, int32_t arrayIndex, ScriptValue& out) {
    if (KeepsPropertyTable(holder)) return holder.m_pProperties->GetById(id, arrayIndex, out);
    return ScriptValue_GetElement(out, *holder.GetSlot(SlotOf(id)), arrayIndex);
}

// A write that keeps the slot's flags; a slot that was never set becomes enumerable,
// configurable and writable.
void WriteSlotKeepingFlags(ScriptValue& slot, const ScriptValue& value, int32_t arrayIndex) {
    // Chosen before the write, because the write may change both the kind and the flags that this
    // choice depends on.
    const uint32_t flags = slot.Kind() == VALUE_UNSET ? kNewSlotFlags : slot.flags;
    ScriptValue_SetElement(slot, value, arrayIndex);
    slot.flags = flags;
}

bool ReadSlot(CInstance* instance, int32_t slot, int32_t arrayIndex, ScriptValue& out) {
    return ScriptValue_GetElement(out, *instance->GetSlot(slot), arrayIndex);
}

// A builtin function's name reads as a function object carrying the routine. Scripts and
// extension functions have no routine in the table, so their names read as nothing.
bool SetBuiltinFunctionObject(ScriptValue& out, const char* name) {
    int32_t index;
    // The lookup may succeed with an index past the table's entries; the bound keeps such an index
    // from being used on the table below. On false, out is left as it was.
    if (!Code_Function_Find(name, index) || index >= Code_Function_Table().count) return false;
    QxObjectBase* function = QxObjectBase_CreateModelObject();
    function->AddPointerProperty("[[Call_Cpp]]", reinterpret_cast<void*>(Code_Function_Table().entries[index].routine), 0);
    // The old payload is released before out is overwritten, since afterwards nothing here would
    // refer to it.
    out.FreePayload();
    out = ScriptValue::OfKind(VALUE_OBJECT);
    out.obj = function;
    return true;
}

// ---- finding the instances of a target ----

// Whether an instance on a waiting list belongs to object `target`.
using ObjectMatch = bool (*)(const CInstance* instance, int32_t target);

bool OwnObjectIs(const CInstance* instance, int32_t target) { return instance->object_index == target; }

// The direct comparison comes first, so the object lookup and the ancestor walk run only for
// instances of other objects.
bool ObjectIsOrDescends(const CInstance* instance, int32_t target) {
    if (instance->object_index == target) return true;
    const CObject* object = Object_FindByIndex(instance->object_index);
    return object && object->HasAncestor(target);
}

// A visitor that stops at the first live instance and keeps it in `found`.
auto TakeFirstLive(CInstance*& found) {
    // Returning true ends the walk, false moves on to the next instance. The lambda holds a
    // reference to the caller's variable, so it must not outlive it.
    return [&found](CInstance* instance) {
        if (!IsLive(instance)) return false;
        found = instance;
        return true;
    };
}

CInstance* FirstLiveInRoom() {
    CInstance* found = nullptr;
    Room_ForEachActive(TakeFirstLive(found));
    return found;
}

// The first live instance of the object's list, else of the two waiting lists.
CInstance* FirstLiveOfObject(int32_t target, ObjectMatch match) {
    CInstance* found = nullptr;
    auto take = TakeFirstLive(found);
    // The match is tested before take, because take stores the instance in found as soon as it is
    // live.
    auto takeMatching = [&](CInstance* instance) { return match(instance, target) && take(instance); };
    // The object's own list is taken without a match test; only the waiting lists, which mix
    // instances of different objects, need one.
    if (Object_ForEachInstance(Object_FindByIndex(target), take)) return found;
    if (ObjectChangeList_ForEach(takeMatching)) return found;
    ActivationChangeList_ForEach(takeMatching);
    return found;
}

// Naming an instance by id reaches it even while deactivated, so only the destroyed mark is tested
// here and not IsLive.
CInstance* LiveOrDeactivatedById(int32_t instanceId) {
    CInstance* instance = Instance_FindById(instanceId);
    return (instance && !instance->marked) ? instance : nullptr;
}

// Calls `write` on every live instance of the object's list, then of the waiting lists that are
// asked for, when they match. Returns how many were written.
template <typename Write>
int32_t WriteObjectInstances(int32_t target, ObjectMatch match, bool activationList, Write write) {
    // Counts writes, not distinct instances: nothing here checks whether an instance was already
    // met on an earlier list. Both visitors return false so that the walk never stops early.
    int32_t written = 0;
    auto live = [&](CInstance* instance) {
        if (IsLive(instance)) write(instance), ++written;
        return false;
    };
    auto liveMatching = [&](CInstance* instance) {
        if (IsLive(instance) && match(instance, target)) write(instance), ++written;
        return false;
    };
    Object_ForEachInstance(Object_FindByIndex(target), live);
    ObjectChangeList_ForEach(liveMatching);
    if (activationList) ActivationChangeList_ForEach(liveMatching);
    return written;
}

template <typename Write>
int32_t WriteRoomInstances(Write write) {
    int32_t written = 0;
    Room_ForEachActive([&](CInstance* instance) {
        if (IsLive(instance)) write(instance), ++written;
        return false;
    });
    return written;
}

void ReportNoInstance(int32_t target) {
    // The range test keeps -3 and instance ids on the message without a name, whatever the object
    // lookup returns for them.
    if (const CObject* object = Object_FindByIndex(target); object && IsObjectIndex(target)) {
        Runtime_Error("Unable to find any instance for object index '%d' name '%s'", target, object->m_name.c_str());
    } else {
        Runtime_Error("Unable to find any instance for object index '%d'", target);
    }
}

// ---- the scope chain ----

// A slot without creating it: the slot array inside its capacity, else the slot map.
ScriptValue* PeekSlot(QxObjectBase& scope, int32_t slot) {
    // The range test matters for ids below 100000 too: id 99 becomes slot -99901, which must not
    // index the array and is looked up in the map instead.
    if (scope.m_slots && slot >= 0 && slot < scope.m_slotCapacity) return &scope.m_slots[slot];
    if (!scope.m_pSlotMap) return nullptr;
    ScriptValue** cell = scope.m_pSlotMap->FindValue(slot);
    return cell ? *cell : nullptr;
}

struct HeldValue {
    ScriptValue* value = nullptr;     // null when the scope does not hold the variable
    VariableListNode* node = nullptr;  // set when the value is a property
};

// A value written through the id (Variable_ScopeSet's fallback) is keyed by the id rather than
// the name, so both keys are asked: otherwise such a variable could be written but never read.
HeldValue FindHeld(QxObjectBase& scope, int32_t id) {
    // A set slot hides a property of the same variable. An unset slot does not count, and the
    // search goes on to the property table.
    if (scope.m_slots) {
        ScriptValue* slot = PeekSlot(scope, SlotOf(id));
        if (slot && slot->Kind() != VALUE_UNSET) return {slot, nullptr};
    }
    if (CVariableList* properties = scope.m_pProperties) {
        VariableListNode* node = properties->FindByName(Code_Variable_GetName(nullptr, kScopeNameScope, id));
        // The id is tried only when no node carries the name. A named node whose value is unset
        // ends the search in this scope.
        if (!node) node = properties->FindById(id);
        if (node && node->value.Kind() != VALUE_UNSET) return {&node->value, node};
    }
    return {};
}

// A pair comes in two forms: a value of accessor kind, or an ordinary object value whose object is
// marked as an accessor. With a null object either form counts as plain data.
bool IsAccessorPair(const ScriptValue& v) {
    const uint32_t kind = v.Kind();
    if (kind == VALUE_ACCESSOR) return v.obj != nullptr;
    return kind == VALUE_OBJECT && v.obj && v.obj->m_objectKind == OBJECT_KIND_ACCESSOR;
}
}  // namespace

// ---- one instance, the global object ----

bool Variable_Get(CInstance* instance, int32_t id, int32_t arrayIndex, ScriptValue& out) {
    // The builtin branch does not test instance, so a null one is passed on to the getter; only
    // user variables require an instance.
    if (id < VARIABLE_ID_BUILTIN_LIMIT) {
        const BuiltinVariable* entry = Variable_BuiltIn_Entry(id);
        return entry && entry->getter && entry->getter(instance, arrayIndex, &out);
    }
    return IsUserId(id) && instance && ReadUserVariable(*instance, id, arrayIndex, out);
}

bool Variable_Set(CInstance* instance, int32_t id, int32_t arrayIndex, ScriptValue& value) {
    if (id < VARIABLE_ID_BUILTIN_LIMIT) {
        const BuiltinVariable* entry = Variable_BuiltIn_Entry(id);
        return entry && entry->settable && entry->setter(instance, arrayIndex, &value);
    }
    if (!IsUserId(id) || !instance) return false;
    // The property write's own result is dropped here and true is returned, whereas
    // Variable_GlobalSet passes that result on.
    if (KeepsPropertyTable(*instance)) {
        instance->m_pProperties->SetById(id, arrayIndex, value);
    } else {
        // The slot's flags are not restored after this write, unlike in Variable_GlobalSet and the
        // scope writes.
        ScriptValue_SetElement(*instance->GetSlot(SlotOf(id)), value, arrayIndex);
    }
    return true;
}

bool Variable_GlobalGet(int32_t id, int32_t arrayIndex, ScriptValue& out) {
    QxObjectBase* global = GlobalVariableObject;
    if (!global || !IsUserId(id)) return false;
    bool result = ReadUserVariable(*global, id, arrayIndex, out);
    // The fallbacks depend on the kind left in out and not on result, so a read that succeeds but
    // yields an unset value still goes on to the name lookups.
    if (out.Kind() != VALUE_UNSET) return result;
    const char* name = Code_Variable_GetName(nullptr, VARIABLE_SCOPE_GLOBAL, id);
    if (global->m_pProperties) {
        if (VariableListNode* node = global->m_pProperties->FindByName(name)) {
            result = ScriptValue_GetElement(out, node->value, arrayIndex);
            if (out.Kind() != VALUE_UNSET) return result;
        }
    }
    // Keeps the earlier result when the name is no builtin function, so a successful read of an
    // unset value still returns true.
    return SetBuiltinFunctionObject(out, name) || result;
}

bool Variable_GlobalSet(int32_t id, int32_t arrayIndex, ScriptValue& value) {
    QxObjectBase* global = GlobalVariableObject;
    if (!global || !IsUserId(id)) return false;
    if (KeepsPropertyTable(*global)) return global->m_pProperties->SetById(id, arrayIndex, value);
    WriteSlotKeepingFlags(*global->GetSlot(SlotOf(id)), value, arrayIndex);
    return true;
}

// ---- target reads ----

bool Variable_GetOnTarget(int32_t target, int32_t id, int32_t arrayIndex, ScriptValue& out) {
    // A missing instance and a failed read both return false; starting from 0 lets the caller tell
    // them apart, since of these two only the missing instance sets the flag.
    g_VariableNotFound = 0;
    if (IsObjectIndex(target)) return Variable_GetOnObject(target, id, arrayIndex, out);
    if (target >= VARIABLE_TARGET_INSTANCE_IDS) return Variable_GetOnInstanceId(target, id, arrayIndex, out);
    if (target == VARIABLE_TARGET_ALL) {
        if (CInstance* instance = FirstLiveInRoom()) return Variable_Get(instance, id, arrayIndex, out);
    }
    // Reached by -3 when the room has no live instance, and by the other negative targets, such as
    // -1.
    g_VariableNotFound = 1;
    return false;
}

bool Variable_GetOnObject(int32_t object, int32_t id, int32_t arrayIndex, ScriptValue& out) {
    if (CInstance* instance = FirstLiveOfObject(object, ObjectIsOrDescends)) {
        return Variable_Get(instance, id, arrayIndex, out);
    }
    g_VariableNotFound = 1;
    return false;
}

bool Variable_GetOnInstanceId(int32_t instanceId, int32_t id, int32_t arrayIndex, ScriptValue& out) {
    if (CInstance* instance = LiveOrDeactivatedById(instanceId)) return Variable_Get(instance, id, arrayIndex, out);
    g_VariableNotFound = 1;
    return false;
}

bool Variable_GetSlotOnTarget(int32_t target, int32_t slot, int32_t arrayIndex, ScriptValue& out) {
    if (IsObjectIndex(target)) return Variable_GetSlotOnObject(target, slot, arrayIndex, out);
    if (target >= VARIABLE_TARGET_INSTANCE_IDS) return Variable_GetSlotOnInstanceId(target, slot, arrayIndex, out);
    // Other negative targets become a null instance and so return false.
    CInstance* instance = target == VARIABLE_TARGET_ALL ? FirstLiveInRoom() : nullptr;
    return instance && ReadSlot(instance, slot, arrayIndex, out);
}

bool Variable_GetSlotOnObject(int32_t object, int32_t slot, int32_t arrayIndex, ScriptValue& out) {
    // Say object 8 descends from object 5: an instance of 8 on a waiting list is found for target
    // 5 by Variable_GetOnObject, but not here.
    CInstance* instance = FirstLiveOfObject(object, OwnObjectIs);
    return instance && ReadSlot(instance, slot, arrayIndex, out);
}

bool Variable_GetSlotOnInstanceId(int32_t instanceId, int32_t slot, int32_t arrayIndex, ScriptValue& out) {
    CInstance* instance = LiveOrDeactivatedById(instanceId);
    return instance && ReadSlot(instance, slot, arrayIndex, out);
}

// ---- target writes ----

bool Variable_SetOnTarget(int32_t target, int32_t id, int32_t arrayIndex, ScriptValue& value) {
    bool result = false;
    // Each write replaces result. If three instances are written and only the last write fails,
    // the call returns false although two of them changed.
    auto write = [&](CInstance* instance) { result = Variable_Set(instance, id, arrayIndex, value); };
    int32_t written = 0;
    if (target == VARIABLE_TARGET_ALL) {
        written = WriteRoomInstances(write);
    } else if (IsObjectIndex(target)) {
        written = WriteObjectInstances(target, ObjectIsOrDescends, true, write);
    } else if (target >= VARIABLE_TARGET_INSTANCE_IDS) {
        if (CInstance* instance = LiveOrDeactivatedById(target)) write(instance), ++written;
    } else {
        // Leaves before the report below, so an unsupported target stays silent.
        return false;
    }
    if (written == 0) ReportNoInstance(target);
    return written > 0 && result;
}

bool Variable_SetSlotOnTarget(int32_t target, int32_t slot, int32_t arrayIndex, ScriptValue& value) {
    // Writes the slot directly, without asking whether the instance keeps a property table and
    // without restoring the slot's flags.
    auto write = [&](CInstance* instance) { ScriptValue_SetElement(*instance->GetSlot(slot), value, arrayIndex); };
    int32_t written = 0;
    if (target == VARIABLE_TARGET_ALL) {
        written = WriteRoomInstances(write);
    } else if (IsObjectIndex(target)) {
        // False leaves out the activation list, which Variable_SetOnTarget does search.
        written = WriteObjectInstances(target, OwnObjectIs, false, write);
    } else if (target >= VARIABLE_TARGET_INSTANCE_IDS) {
        if (CInstance* instance = LiveOrDeactivatedById(target)) write(instance), ++written;
    }
    return written > 0;
}

const char* Variable_TargetObjectName(int32_t target) {
    if (target == VARIABLE_TARGET_ALL) {
        if (CInstance* instance = FirstLiveInRoom()) return Object_GetName(instance->object_index);
        // The only path here that sets the flag. An instance id that is not found returns the same
        // placeholder name and leaves the flag alone.
        g_VariableNotFound = 1;
        return kUnknownObject;
    }
    if (IsObjectIndex(target)) return Object_GetName(target);
    if (target >= VARIABLE_TARGET_INSTANCE_IDS) {
        if (CInstance* instance = LiveOrDeactivatedById(target)) return Object_GetName(instance->object_index);
    }
    return kUnknownObject;
}

// ---- the scope chain ----

bool Variable_ScopeGet(int32_t id, int32_t arrayIndex, ScriptValue& out) {
    // out must already hold a valid value, since its payload is released first. Clearing it up
    // front means that a miss leaves it unset.
    out.FreePayload();
    out = ScriptValue::OfKind(VALUE_UNSET);
    for (int32_t k = 0; k < JS_ScopeChain_Count(); ++k) {
        QxObjectBase* scope = JS_ScopeChain_At(k);
        HeldValue held = FindHeld(*scope, id);
        if (!held.value) continue;
        if (IsAccessorPair(*held.value)) {
            // The getter receives the scope that holds the pair, not the innermost one, and
            // arrayIndex plays no part.
            JS_CallGetter(scope, out, *held.value);
        } else {
            ScriptValue_GetElement(out, *held.value, arrayIndex);
        }
        return true;
    }
    // Builtin functions come last, so a variable in some scope hides a builtin of the same name.
    return SetBuiltinFunctionObject(out, Code_Variable_GetName(nullptr, kScopeNameScope, id));
}

bool Variable_ScopeSet(int32_t id, int32_t arrayIndex, ScriptValue& value) {
    if (JS_ScopeChain_Count() == 0) return false;
    for (int32_t k = 0; k < JS_ScopeChain_Count(); ++k) {
        QxObjectBase* scope = JS_ScopeChain_At(k);
        HeldValue held = FindHeld(*scope, id);
        if (!held.value) continue;
        // A setter call leaves the pair itself in place; a plain write here would replace it with
        // the value.
        if (IsAccessorPair(*held.value)) {
            JS_CallSetter(scope, value, *held.value);
        } else {
            WriteSlotKeepingFlags(*held.value, value, arrayIndex);
        }
        return true;
    }
    // No scope holds the variable, so it is created in the innermost one, and later lookups find
    // it there before any outer scope.
    QxObjectBase* innermost = JS_ScopeChain_At(0);
    // A scope with neither slots nor properties also takes the slot path; only one with properties
    // and no slot array stores by id.
    if (innermost->m_slots || !innermost->m_pProperties) {
        WriteSlotKeepingFlags(*innermost->GetSlot(SlotOf(id)), value, arrayIndex);
    } else {
        innermost->m_pProperties->SetById(id, arrayIndex, value);
    }
    return true;
}

bool Variable_ScopeDelete(int32_t id, int32_t arrayIndex) {
    for (int32_t k = 0; k < JS_ScopeChain_Count(); ++k) {
        QxObjectBase* scope = JS_ScopeChain_At(k);
        HeldValue held = FindHeld(*scope, id);
        if (!held.value) continue;
        // The first holder decides: a value that is not configurable ends the call, and outer
        // scopes are not tried. Slots first set through the scope or global writes are
        // configurable and can be deleted.
        if (!(held.value->flags & VALUE_FLAG_CONFIGURABLE)) return false;
        if (held.node) {
            scope->m_pProperties->Remove(held.node);
        } else {
            // A slot cannot be unlinked like a property node, so it is emptied in place. FindHeld
            // then passes over it, which can bring an outer variable of the same name into view,
            // and the next flag-keeping write gives it fresh flags.
            held.value->FreePayload();
            *held.value = ScriptValue::OfKind(VALUE_UNSET);
        }
        return true;
    }
    return true;
}

void Variable_ResetAccess() { g_VariableNotFound = 0; }
