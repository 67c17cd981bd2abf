// The variable scopes of the script object model: members of an object value by name (-9) and by
// key (-10), the model's scope chain (-11), the interpreter's chain of scope objects (-12) and the
// arguments of enclosing functions (-13). The access's object and key values travel on the stack
// beneath its other operands.
#pragma once
#include <cstdint>

#include "core/Value_Script.h"
#include "vm/VM_Exec.h"

// One access to a model scope: the object and key values are owned by it once taken.
struct VMModelAccess {
    int32_t scope = 0;
    int32_t id = 0;
    int32_t index = 0;
    ScriptValue object = ScriptValue::OfKind(VALUE_UNDEFINED);
    ScriptValue key = ScriptValue::OfKind(VALUE_UNDEFINED);
};

bool VM_IsModelScope(int32_t scope);
// Takes the object (and for -10 the key) cells off the stack.
uint8_t* VM_TakeModelCells(VMModelAccess& access, uint8_t* sp);
// Reads into `out`; false when the read failed (an exception may have been thrown).
bool VM_ModelRead(VMExec* frame, VMModelAccess& access, ScriptValue& out);
// Assigns `value`; false when nothing could hold it.
bool VM_ModelWrite(VMExec* frame, VMModelAccess& access, const ScriptValue& value);
// Deletes the variable; `out` (undefined on entry) gets the answer, which becomes the top cell.
void VM_ModelDelete(VMExec* frame, VMModelAccess& access, ScriptValue& out);
// Declares a variable of the interpreter's scope chain in the innermost scope object: undefined.
void VM_ModelDeclare(VMExec* frame, const VMModelAccess& access);
// Member scopes find their object (and key) beneath the access's other cells.
bool VM_TakesObjectCells(int32_t scope);
// Releases the object and key values.
void VM_ReleaseModelAccess(VMModelAccess& access);
