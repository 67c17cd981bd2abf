// Reading and writing variables by id: on one instance, on the global object, on every instance
// of a target, and through the object model's scope chain.
//
// Ids below 10000 go to the builtin-variable routines; ids from 100000 are slots (id - 100000)
// of the object that holds them, or entries of its property table when it keeps its variables
// there. Targets: -3 all instances, 0..99999 an object index (the object and its descendants),
// 100000 and up an instance id; compiled code resolves self and other before it gets here.
//
// The target operations differ from each other on purpose (which waiting lists they search,
// whether an ancestor's instances count, who sets the not-found flag, whether deactivated
// instances are reached, what a miss reports): each says so below.
#pragma once
#include <cstdint>

#include "core/Value_Script.h"

class CInstance;

constexpr int32_t VARIABLE_TARGET_ALL = -3;
constexpr int32_t VARIABLE_TARGET_INSTANCE_IDS = 100000;

// Set to 1 by the target reads that find no instance; the interpreter and the property table
// read it. Variable_GetOnTarget clears it first.
extern uint8_t g_VariableNotFound;

// One instance. A builtin id at or beyond the table, an id from 10000 to 99999 and a builtin
// without a setter (for writes) give false and change nothing.
bool Variable_Get(CInstance* instance, int32_t id, int32_t arrayIndex, ScriptValue& out);
bool Variable_Set(CInstance* instance, int32_t id, int32_t arrayIndex, ScriptValue& value);

// The global object. A read that leaves `out` unset looks the id's name up in the property table
// and then among the builtin functions, whose names read as a function object carrying the
// routine in "[[Call_Cpp]]". A slot write keeps the slot's flags; a slot that was unset gets
// enumerable, configurable and writable.
bool Variable_GlobalGet(int32_t id, int32_t arrayIndex, ScriptValue& out);
bool Variable_GlobalSet(int32_t id, int32_t arrayIndex, ScriptValue& value);

// Reads from the first live instance (neither destroyed nor deactivated) of the target: -3 the
// room's active list; an object index its instance list, then the instances waiting to change
// object and those waiting to change activation whose object is the target or descends from it;
// an instance id that instance unless destroyed (deactivated ones are read). Clears the
// not-found flag, and sets it when no instance was found: false, `out` untouched.
bool Variable_GetOnTarget(int32_t target, int32_t id, int32_t arrayIndex, ScriptValue& out);
// The object-index and instance-id halves of Variable_GetOnTarget; each sets the not-found flag
// on a miss and leaves clearing it to the caller.
bool Variable_GetOnObject(int32_t object, int32_t id, int32_t arrayIndex, ScriptValue& out);
bool Variable_GetOnInstanceId(int32_t instanceId, int32_t id, int32_t arrayIndex, ScriptValue& out);
// By slot number, straight to the slot (no builtin path). The waiting lists match the instance's
// own object only, and the not-found flag is left alone.
bool Variable_GetSlotOnTarget(int32_t target, int32_t slot, int32_t arrayIndex, ScriptValue& out);
bool Variable_GetSlotOnObject(int32_t object, int32_t slot, int32_t arrayIndex, ScriptValue& out);
bool Variable_GetSlotOnInstanceId(int32_t instanceId, int32_t slot, int32_t arrayIndex, ScriptValue& out);

// Writes every live instance of the target (an instance id: that instance unless destroyed), in
// list order; the result is the last write's. No instance written reports "Unable to find any
// instance for object index '%d' name '%s'" (or without the name when no object has the index)
// and gives false; other negative targets give false without a message.
bool Variable_SetOnTarget(int32_t target, int32_t id, int32_t arrayIndex, ScriptValue& value);
// By slot number; only the instances waiting to change object are searched besides the lists,
// by own object only, and a miss reports nothing. True when an instance was written.
bool Variable_SetSlotOnTarget(int32_t target, int32_t slot, int32_t arrayIndex, ScriptValue& value);

// -3: the object name of the first live room instance (setting the not-found flag when there is
// none); an object index: its name; an instance id: its object's name unless destroyed; anything
// else "<unknown_object>".
const char* Variable_TargetObjectName(int32_t target);

// Name resolution through the object model's scope chain, innermost scope first. A scope holds a
// variable in its slot (with a slot array) or in its property of the id's name (or keyed by the
// id); unset values do not count. Accessor pairs are called instead of read or overwritten.
bool Variable_ScopeGet(int32_t id, int32_t arrayIndex, ScriptValue& out);
bool Variable_ScopeSet(int32_t id, int32_t arrayIndex, ScriptValue& value);
// False when the holding value is not configurable; true otherwise, also when no scope holds it.
bool Variable_ScopeDelete(int32_t id, int32_t arrayIndex);

// Clears the not-found flag: the module's reset.
void Variable_ResetAccess();
