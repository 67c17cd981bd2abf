/*
 * Moves values between the bytecode's stack, its variables and its constants. The stack grows
 * downwards: a push lowers sp, a pop raises it, and each executor returns the new sp. A general
 * variable access is first decoded from the word, the operand and the cells on the stack, then
 * goes either to the object model's scopes or to the typed route over locals, globals, instances
 * and script objects. Cells own their string and value references, so taking a cell off means
 * releasing or moving what it holds. Failures are reported on the frame, and the stack still gets
 * the shape the word promises. The verifier's per-word tables are read at frame->next - 1, so next
 * must already be past the running word.
 */
#include "vm/VM_Stack.h"

#include <algorithm>
#include <cstring>

#include "core/Code_Memory.h"
#include "core/Error_Runtime.h"
#include "core/Format_Number.h"
#include "core/Object_Base.h"
#include "core/Object_VariableList.h"
#include "core/Variable_BuiltIn.h"
#include "core/Variable_Globals.h"
#include "core/Variable_Names.h"
#include "instance/Instance_Core.h"
#include "instance/Object_Resource.h"
#include "instance/Variable_Access.h"
#include "script/JS_Exception.h"
#include "script/JS_Object.h"
#include "vm/VM_Buffer.h"
#include "vm/VM_Cells.h"
#include "vm/VM_Debug.h"
#include "vm/VM_Instruction.h"
#include "vm/VM_ModelScopes.h"
#include "vm/VM_State.h"

namespace {

// ---- the cells of a variable access ----

struct Access {
    // A scope selector (VM_SCOPE_...) or the number of a target object or instance.
    int32_t scope;
    int32_t id;
    int32_t index;  // ARRAY_INDEX_NONE without one
    // Kept whole, because ModelAccess and the assignments test its flag bits after the cells are
    // gone.
    uint32_t ref;
};

// pushv and popv carry no operand: their access is the id-less one their word's scope names.
uint32_t VariableReference(uint32_t word, const uint8_t* operand) {
    return VM_HasOperand(word) ? VM_OperandWord(operand) : VM_REF_IDLESS;
}

// Pops the array index and the instance the reference asks for.
uint8_t* PopAccess(uint32_t word, uint32_t ref, uint8_t* sp, Access& access) {
    // The index lies above the scope, so it must come off first. A reference with neither flag
    // takes two slots; one with both VM_REF_NO_INDEX and VM_REF_INSTANCE_IN_WORD takes none and
    // leaves sp alone.
    access.ref = ref;
    access.id = int32_t(ref & VM_REF_ID_MASK);
    access.index = ARRAY_INDEX_NONE;
    if (!(ref & VM_REF_NO_INDEX)) {
        access.index = VM_IntCell(sp);
        sp += VM_SLOT;
    }
    if (ref & VM_REF_INSTANCE_IN_WORD) {
        access.scope = VM_Low16(word);
    } else {
        access.scope = VM_IntCell(sp);
        sp += VM_SLOT;
    }
    // Instance ids are encoded less VARIABLE_ID_USER, wherever the scope came from: an encoded 5
    // means instance VARIABLE_ID_USER + 5.
    if (ref & VM_REF_INSTANCE_ID) access.scope += VARIABLE_ID_USER;
    return sp;
}

// The model's scopes need the model. Member scopes find their object beneath the access, so
// they must come with the word: a member scope computed on the stack would name cells that the
// code never put there.
bool ScopeRefused(VMExec* frame, const Access& a) {
    // Callers try ModelAccess first, so with the model on only a member scope taken from the stack
    // gets as far as the second message.
    if (!VM_IsModelScope(a.scope)) return false;
    if (!ObjectModel_IsOn()) VM_Fail(frame, "Variable scope %d needs the script object model", a.scope);
    else VM_Fail(frame, "Member scope %d must be named by the instruction, not taken from the stack", a.scope);
    return true;
}

const char* VariableName(VMExec* frame, const Access& access) {
    return Code_Variable_GetName(frame->name, access.scope, access.id);
}

// The instance a selector names; null for none.
CInstance* SelectorInstance(VMExec* frame, int32_t scope) {
    // Whatever is not VM_SCOPE_OTHER gives self, so callers pass only the self and other
    // selectors.
    return scope == VM_SCOPE_OTHER ? frame->other : frame->self;
}

// Self and other may be script objects (a with-block over one, a method's this), which have no
// instance fields: only the object's base is touched then.
bool IsInstance(CInstance* instance) { return instance && JS_Self(instance)->m_objectKind == OBJECT_KIND_INSTANCE; }

// Most builtin variables read and write fields of their instance: without one only those that
// need none are reached.
bool Reachable(CInstance* instance, int32_t id) { return IsInstance(instance) || !Variable_BuiltIn_NeedsInstance(id); }

// A script object's user variables: by id in its property table when it keeps them there, else
// in its slots.
bool ObjectGet(QxObjectBase* object, const Access& a, ScriptValue& out) {
    // Slots are numbered from 0 at VARIABLE_ID_USER, so the id must not be lower; InstanceGet and
    // InstanceSet check that before coming here.
    if (object->m_pProperties && !object->m_slots) return object->m_pProperties->GetById(a.id, a.index, out);
    return ScriptValue_GetElement(out, *object->GetSlot(a.id - VARIABLE_ID_USER), a.index);
}
bool ObjectSet(QxObjectBase* object, const Access& a, const ScriptValue& value) {
    if (object->m_pProperties && !object->m_slots) return object->m_pProperties->SetById(a.id, a.index, value);
    // The element store gives no answer here, so the slot route reports true; Assign looks at
    // g_ArrayBoundsRecord as well to notice a bad index.
    ScriptValue_SetElement(*object->GetSlot(a.id - VARIABLE_ID_USER), value, a.index);
    return true;
}

bool InstanceGet(CInstance* instance, const Access& a, ScriptValue& out) {
    // Only user variables go to the script object itself. A builtin id on such an object falls
    // through to Reachable, which lets it pass only when the variable needs no instance.
    if (instance && !IsInstance(instance) && a.id >= VARIABLE_ID_USER) return ObjectGet(JS_Self(instance), a, out);
    return Reachable(instance, a.id) && Variable_Get(instance, a.id, a.index, out);
}
bool InstanceSet(CInstance* instance, const Access& a, ScriptValue& value) {
    if (instance && !IsInstance(instance) && a.id >= VARIABLE_ID_USER) return ObjectSet(JS_Self(instance), a, value);
    return Reachable(instance, a.id) && Variable_Set(instance, a.id, a.index, value);
}

bool LocalGet(VMExec* frame, const Access& a, ScriptValue& out) {
    if (!frame->locals || a.id < VARIABLE_ID_USER) return false;
    return ScriptValue_GetElement(out, *frame->locals->GetSlot(a.id - VARIABLE_ID_USER), a.index);
}

bool ReadVariable(VMExec* frame, const Access& a, ScriptValue& out) {
    switch (a.scope) {
    // Leaves `out` as the caller set it. From PushVariable that is unset, which CheckRead reports
    // when the model is off.
    case VM_SCOPE_NOTHING: return true;
    case VM_SCOPE_LOCAL_OR_SELF:
        // A local slot that exists but was never set does not count: the read goes on to self.
        if (LocalGet(frame, a, out) && out.Kind() != VALUE_UNSET) return true;
        return InstanceGet(frame->self, a, out);
    case VM_SCOPE_LOCAL: return LocalGet(frame, a, out);
    case VM_SCOPE_BUILTIN:
        // Flag 1 marks a builtin that is kept with the globals; the others are read from self.
        if (Variable_GetGlobalFlag(a.id) == 1) return Variable_GlobalGet(a.id, a.index, out);
        return InstanceGet(frame->self, a, out);
    case VM_SCOPE_GLOBAL: return Variable_GlobalGet(a.id, a.index, out);
    case VM_SCOPE_SELF:
    case VM_SCOPE_OTHER: return InstanceGet(SelectorInstance(frame, a.scope), a, out);
    // Raises the flag by hand so that CheckRead can tell a missing instance from other failed
    // reads.
    case VM_SCOPE_NOONE: g_VariableNotFound = 1; return false;
    default: return Variable_GetOnTarget(a.scope, a.id, a.index, out);
    }
}

// The object a scope names, for messages: self's and other's instance ids, else the scope.
int32_t MessageTarget(VMExec* frame, int32_t scope) {
    if (scope != VM_SCOPE_SELF && scope != VM_SCOPE_OTHER) return scope;
    CInstance* instance = SelectorInstance(frame, scope);
    return IsInstance(instance) ? instance->id : scope;
}

void ReportBounds(VMExec* frame, const char* what, const Access& a) {
    const ArrayBoundsRecord& b = g_ArrayBoundsRecord;
    VM_Fail(frame, "%s :: Execution Error - Variable Index [%d,%d] out of range [%d,%d] - %d.%s(%d,%d)", what, b.i, b.j,
            b.rowCount, b.rowLength, a.scope, VariableName(frame, a), a.id, a.index);
}

void CheckRead(VMExec* frame, const Access& a, bool found, const ScriptValue& out) {
    // Tested before `found`: with the model off, a cell that is still unset gets this message
    // whatever made the read fail. With the model on, an unset value that was found passes without
    // a message.
    if (out.Kind() == VALUE_UNSET && !ObjectModel_IsOn()) {
        VM_Fail(frame, "Variable %s.%s(%d, %d) not set before reading it.",
                Variable_TargetObjectName(MessageTarget(frame, a.scope)), VariableName(frame, a), a.id, a.index);
        return;
    }
    if (found) return;
    if (g_ArrayBoundsRecord.outOfRange) {
        ReportBounds(frame, "Push", a);
    } else if (g_VariableNotFound) {
        VM_Fail(frame, "Unable to find any instance for object index '%d' name '%s'", a.scope, Object_GetName(a.scope));
    } else {
        VM_Fail(frame, "Push :: Execution Error - Variable Get %d.%s(%d, %d)", MessageTarget(frame, a.scope),
                VariableName(frame, a), a.id, a.index);
    }
}

// With the model on, its scopes are the model's; member scopes only when the word names them
// (the verifier saw their cells).
bool ModelAccess(const Access& a, VMModelAccess& model) {
    // Fills `model` only when it returns true; on false the caller keeps to the typed route and
    // must not use it.
    if (!VM_IsModelScope(a.scope) || !ObjectModel_IsOn()) return false;
    if (!(a.ref & VM_REF_INSTANCE_IN_WORD) && VM_TakesObjectCells(a.scope)) return false;
    model.scope = a.scope;
    model.id = a.id;
    model.index = a.index;
    return true;
}

uint8_t* PushModelVariable(VMModelAccess& model, uint8_t* sp, VMExec* frame) {
    // The object cells are taken into `model` before the result cell is laid out, because the
    // result may cover the same bytes. The access is released only after the read has used it.
    sp = VM_TakeModelCells(model, sp);
    sp -= VM_VALUE_SLOT;
    ScriptValue& cell = VM_ValueCell(sp);
    cell = ScriptValue::OfKind(VALUE_UNSET);
    VM_ModelRead(frame, model, cell);
    VM_ReleaseModelAccess(model);
    return sp;
}

uint8_t* PushVariable(uint32_t word, uint32_t ref, uint8_t* sp, VMExec* frame) {
    Access a{};
    sp = PopAccess(word, ref, sp, a);
    if (VMModelAccess model; ModelAccess(a, model)) return PushModelVariable(model, sp, frame);
    sp -= VM_VALUE_SLOT;
    ScriptValue& cell = VM_ValueCell(sp);
    // Starting as unset lets CheckRead recognise a read that stored nothing, and gives a refused
    // scope a well-formed cell to leave behind.
    cell = ScriptValue::OfKind(VALUE_UNSET);
    if (ScopeRefused(frame, a)) return sp;
    // Both flags are global and outlast an access, so they are cleared here; otherwise CheckRead
    // could blame this read for an earlier failure.
    g_ArrayBoundsRecord.outOfRange = 0;
    g_VariableNotFound = 0;
    const bool found = ReadVariable(frame, a, cell);
    CheckRead(frame, a, found, cell);
    return sp;
}

// ---- assignment ----

void RefuseTarget(VMExec* frame, const Access& a) {
    VM_Fail(frame, "Pop :: Execution Error - Variable references invalid object (%d).%s", a.scope, VariableName(frame, a));
}

bool WriteVariable(VMExec* frame, const Access& a, ScriptValue& value) {
    switch (a.scope) {
    case VM_SCOPE_LOCAL_OR_SELF:
    case VM_SCOPE_BUILTIN:
        // Unlike the read, a local-or-self write does not look at the locals: it goes to the
        // globals or to self.
        if (Variable_GetGlobalFlag(a.id) == 1) return Variable_GlobalSet(a.id, a.index, value);
        return InstanceSet(frame->self, a, value);
    case VM_SCOPE_SELF:
    case VM_SCOPE_OTHER: return InstanceSet(SelectorInstance(frame, a.scope), a, value);
    case VM_SCOPE_LOCAL:
        if (frame->locals && a.id >= VARIABLE_ID_USER)
            ScriptValue_SetElement(*frame->locals->GetSlot(a.id - VARIABLE_ID_USER), value, a.index);
        return true;
    case VM_SCOPE_GLOBAL: return Variable_GlobalSet(a.id, a.index, value);
    default: return Variable_SetOnTarget(a.scope, a.id, a.index, value);
    }
}

void Assign(VMExec* frame, const Access& a, ScriptValue& value) {
    // Must come before the store, which receives the value together with its flags.
    if (a.ref & VM_REF_NOT_CONFIGURABLE) value.flags &= ~VALUE_FLAG_CONFIGURABLE;
    // Accepts targets from 0 up, self, other, and the run of negative selectors from
    // VM_SCOPE_GLOBAL down to VM_SCOPE_LOCAL_OR_SELF. Any other negative scope is refused before
    // something is written.
    const bool valid = a.scope >= 0 || a.scope == VM_SCOPE_SELF || a.scope == VM_SCOPE_OTHER ||
                       (a.scope <= VM_SCOPE_GLOBAL && a.scope >= VM_SCOPE_LOCAL_OR_SELF);
    if (!valid) return RefuseTarget(frame, a);
    g_ArrayBoundsRecord.outOfRange = 0;
    const bool written = WriteVariable(frame, a, value);
    // A write can answer true and still have met a bad index, so both signs are checked, and the
    // bounds message wins over the read-only one.
    if (written && !g_ArrayBoundsRecord.outOfRange) return;
    if (g_ArrayBoundsRecord.outOfRange) ReportBounds(frame, "Pop", a);
    else VM_Fail(frame, "Pop :: Execution Error - Variable set failed %s - read only variable?", VariableName(frame, a));
}

void AssignModel(VMExec* frame, const Access& a, VMModelAccess& model, ScriptValue& value) {
    if (a.ref & VM_REF_NOT_CONFIGURABLE) value.flags &= ~VALUE_FLAG_CONFIGURABLE;
    if (value.Kind() == VALUE_UNSET) {
        JS_ThrowReferenceError(
            Format_Printf("Attempting to set variable %s to an invalid value", VariableName(frame, a)).c_str());
    } else if (!VM_ModelWrite(frame, model, value)) {
        VM_Fail(frame, "Pop :: Execution Error - Variable set failed %s - read only variable?", VariableName(frame, a));
    }
    // Only the access is let go here; the value stays with DoPop, which releases it for both
    // routes.
    VM_ReleaseModelAccess(model);
}

// pop.v.8: the delete, which takes no value and leaves its answer as a new top cell.
uint8_t* DeleteVariable(uint32_t word, uint32_t ref, uint8_t* sp, VMExec* frame) {
    Access a{};
    sp = PopAccess(word, ref, sp, a);
    VMModelAccess model;
    const bool byModel = ModelAccess(a, model);
    if (byModel) sp = VM_TakeModelCells(model, sp);
    sp -= VM_VALUE_SLOT;
    ScriptValue& cell = VM_ValueCell(sp);
    // The answer starts as undefined, so a refused delete also leaves one valid cell on top.
    cell = ScriptValue::OfKind(VALUE_UNDEFINED);
    if (byModel) {
        VM_ModelDelete(frame, model, cell);
        VM_ReleaseModelAccess(model);
    } else if (a.scope == VM_SCOPE_LOCAL) {
        // A local stays; the answer tells whether it held undefined.
        cell = ScriptValue::FromBool(frame->locals && a.id >= VARIABLE_ID_USER &&
                                     frame->locals->GetSlot(a.id - VARIABLE_ID_USER)->Kind() == VALUE_UNDEFINED);
    } else if (!ScopeRefused(frame, a)) {
        RefuseTarget(frame, a);
    }
    return sp;
}

// pop.v.9: the declare, which takes no value and leaves nothing; only the interpreter's scope
// chain declares.
uint8_t* DeclareVariable(uint32_t word, uint32_t ref, uint8_t* sp, VMExec* frame) {
    Access a{};
    sp = PopAccess(word, ref, sp, a);
    VMModelAccess model;
    // Without the model nothing is declared: taking the index and scope cells off is the whole
    // effect.
    if (!ModelAccess(a, model)) return sp;
    sp = VM_TakeModelCells(model, sp);
    VM_ModelDeclare(frame, model);
    VM_ReleaseModelAccess(model);
    return sp;
}

// The value of a pop, taken off the stack: the temporary owns what the cell held.
uint8_t* TakeValue(int32_t dataType, bool int64Kind, uint8_t* sp, ScriptValue& value) {
    // Keeps all 64 bits. VM_ReadCell would go through a double, which turns 9007199254740993 into
    // 9007199254740992.
    if (dataType == VM_TYPE_LONG && int64Kind) {
        value = ScriptValue::FromInt64(VM_LongCell(sp));
        return sp + VM_SLOT;
    }
    return const_cast<uint8_t*>(VM_ReadCell(value, dataType, sp));
}

// pop.e: the top cell goes beneath the next bytes, then raw bytes are dropped.
uint8_t* Shuffle(uint32_t word, uint8_t* sp, VMExec* frame) {
    // `aux` is the verifier's note for this word and packs the two byte counts used below.
    const int32_t aux = frame->block->verified.aux[size_t(frame->next - 1)];
    const int32_t top = VM_SlotSize(VM_Type2(word));
    // With a top cell of 16 bytes, 8 moved and 8 dropped, [A16][B8] becomes [B8][A16], and the
    // returned sp + 8 leaves A on top. Nothing is released, since only bytes move.
    std::rotate(sp, sp + top, sp + top + VM_ShuffleMoved(aux));
    return sp + VM_ShuffleDropped(aux);
}

}  // namespace

// Moves a cell into `out` and returns the address just past it. A variable or string comes over
// without a new reference, so the cell must not be released afterwards. All the number types
// become reals, and a long beyond 2^53 may be rounded.
const uint8_t* VM_ReadCell(ScriptValue& out, int32_t dataType, const uint8_t* cell) {
    switch (dataType) {
    case VM_TYPE_DOUBLE: out = ScriptValue::FromReal(VM_DoubleCell(cell)); break;
    case VM_TYPE_FLOAT: out = ScriptValue::FromReal(double(VM_FloatCell(cell))); break;
    case VM_TYPE_INT: out = ScriptValue::FromReal(double(VM_IntCell(cell))); break;
    case VM_TYPE_LONG: out = ScriptValue::FromReal(double(VM_LongCell(cell))); break;
    case VM_TYPE_BOOL: out = ScriptValue::FromBool(VM_IntCell(cell) != 0); break;
    case VM_TYPE_VARIABLE: std::memcpy(static_cast<void*>(&out), cell, sizeof(ScriptValue)); return cell + VM_VALUE_SLOT;
    case VM_TYPE_STRING:
        out = ScriptValue::OfKind(VALUE_STRING);
        out.str = VM_StringCell(cell);
        break;
    // A declare has no cell on the stack, so the address comes back unchanged.
    case VM_TYPE_DECLARE: out = ScriptValue::OfKind(VALUE_UNDEFINED); return cell;
    default: return cell;
    }
    return cell + VM_SLOT;
}

uint8_t* DoPush(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame) {
    const int32_t type = VM_Type1(word);
    switch (type) {
    case VM_TYPE_VARIABLE: return PushVariable(word, VariableReference(word, operand), sp, frame);
    case VM_TYPE_STRING: {
        sp -= VM_SLOT;
        const uint32_t index = VM_OperandWord(operand);
        const std::vector<const char*>& strings = VM_State().strings;
        // Each push creates a string whose reference the cell then owns. An index past the table
        // gives empty text.
        VM_PutStringCell(sp, ScriptString::Create(index < strings.size() ? strings[index] : ""));
        return sp;
    }
    case VM_TYPE_EXTRA:
        sp -= VM_SLOT;
        VM_PutIntCell(sp, VM_Low16(word));
        return sp;
    default: {
        // Fixed-size copies: the operand is 8 bytes, 4 or none.
        sp -= VM_SLOT;
        const int32_t bytes = VM_OperandSize(type);
        // The whole slot is written, so no old stack bytes remain in it: a 4-byte operand FFFFFFFF
        // is stored as the 64-bit number 00000000FFFFFFFF.
        const uint64_t bits = bytes == 8 ? VM_LoadCell<uint64_t>(operand) : bytes == 4 ? VM_LoadCell<uint32_t>(operand) : 0;
        std::memcpy(sp, &bits, VM_SLOT);
        return sp;
    }
    }
}

// The short form for a whole local: it takes no index or scope cell and never tries self. The id
// is not checked here and must be at least VARIABLE_ID_USER, since the slot number is the
// difference.
uint8_t* DoPushLocal(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame) {
    const int32_t id = int32_t(VM_OperandWord(operand) & VM_REF_ID_MASK);
    sp -= VM_VALUE_SLOT;
    ScriptValue& cell = VM_ValueCell(sp);
    cell = ScriptValue::OfKind(VALUE_UNSET);
    // Assign gives the cell a reference of its own, so the local keeps its value when the cell is
    // popped.
    if (frame->locals) cell.Assign(*frame->locals->GetSlot(id - VARIABLE_ID_USER));
    if (cell.Kind() == VALUE_UNSET)
        VM_Fail(frame, "local variable %s(%d, %d) not set before reading it.",
                Code_Variable_GetName(frame->name, VM_SCOPE_LOCAL, id), id, ARRAY_INDEX_NONE);
    return sp;
}

uint8_t* DoPushGlobal(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame) {
    const int32_t id = int32_t(VM_OperandWord(operand) & VM_REF_ID_MASK);
    sp -= VM_VALUE_SLOT;
    ScriptValue& cell = VM_ValueCell(sp);
    cell = ScriptValue::OfKind(VALUE_UNSET);
    // Works like DoPushLocal over the global object's slots; when there is no such object, the
    // cell stays unset and is reported below.
    if (GlobalVariableObject) cell.Assign(*GlobalVariableObject->GetSlot(id - VARIABLE_ID_USER));
    if (cell.Kind() == VALUE_UNSET)
        VM_Fail(frame, "global variable %s(%d, %d) not set before reading it.",
                Code_Variable_GetName(frame->name, VM_SCOPE_GLOBAL, id), id, ARRAY_INDEX_NONE);
    return sp;
}

// Builtin variables read fields of an instance; the running self stands in for "no instance",
// and without one only the variables that need none are read.
uint8_t* DoPushBuiltin(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame) {
    const int32_t index = int32_t(VM_OperandWord(operand) & VM_REF_ID_MASK);
    sp -= VM_VALUE_SLOT;
    ScriptValue& cell = VM_ValueCell(sp);
    // Both failures below leave this blank value as the result, so the words that follow find a
    // well-formed cell.
    cell = ScriptValue{};
    const BuiltinVariable* entry = Variable_BuiltIn_Entry(index);
    if (!entry) {
        VM_Fail(frame, "DoPushBuiltin :: variable index is out of range %d max is %d", index, Variable_BuiltIn_Count());
    } else if (!Reachable(frame->self, index)) {
        VM_Fail(frame, "DoPushBuiltin :: variable %s read without an instance", entry->name);
    } else {
        // A getter never sees a script object where its instance goes.
        entry->getter(IsInstance(frame->self) ? frame->self : nullptr, ARRAY_INDEX_NONE, &cell);
    }
    return sp;
}

uint8_t* DoPushImmediate(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame) {
    sp -= VM_SLOT;
    VM_PutIntCell(sp, VM_Low16(word));
    return sp;
}

uint8_t* DoPop(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame) {
    const int32_t t1 = VM_Type1(word), t2 = VM_Type2(word);
    if (t1 == VM_TYPE_EXTRA) return Shuffle(word, sp, frame);
    const uint32_t ref = VariableReference(word, operand);
    if (t2 == VM_TYPE_DELETE) return DeleteVariable(word, ref, sp, frame);
    if (t2 == VM_TYPE_DECLARE) return DeclareVariable(word, ref, sp, frame);
    ScriptValue value;
    Access a{};
    VMModelAccess model;
    bool modelScope = false;
    // The first type chooses the stack layout. With an int the value is on top and the access
    // beneath it; otherwise the access is on top and the value beneath.
    if (t1 == VM_TYPE_INT) {
        sp = TakeValue(t2, false, sp, value);
        sp = PopAccess(word, ref, sp, a);
        if ((modelScope = ModelAccess(a, model))) sp = VM_TakeModelCells(model, sp);
    } else {
        sp = PopAccess(word, ref, sp, a);
        // The model's object cells lie directly under the access, so they must come off before sp
        // points at the value.
        if ((modelScope = ModelAccess(a, model))) sp = VM_TakeModelCells(model, sp);
        sp = TakeValue(t2, true, sp, value);
    }
    if (modelScope) AssignModel(frame, a, model, value);
    else if (!ScopeRefused(frame, a)) Assign(frame, a, value);
    // The temporary holds the reference the popped cell had; it is released after a store and
    // after a refusal alike.
    VM_ReleaseValue(value);
    return sp;
}

uint8_t* DoDup(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame) {
    // A nonzero second byte means a swap instead of a copy. The low byte counts whole values: 0x21
    // moves the top 2 beneath the next 1, so [A][B][C] becomes [C][A][B]. References move with
    // their bytes, so no count changes.
    if ((word >> 8) & 0xFF) {
        const int32_t top = int32_t((word >> 4) & 0xF), below = int32_t(word & 0xF);
        std::rotate(sp, sp + VM_VALUE_SLOT * top, sp + VM_VALUE_SLOT * (top + below));
        return sp;
    }
    const VMBlock& block = *frame->block;
    // `aux` holds how many cells to copy, and `state` the verifier's node for the top cell; each
    // node gives a cell's type and, as its parent, the cell beneath.
    const int32_t cells = block.verified.aux[size_t(frame->next - 1)];
    int32_t node = block.verified.state[size_t(frame->next - 1)];
    // The commonest form, one value, copied with its reference.
    if (cells == 1 && block.verified.nodes[size_t(node)].type == VM_TYPE_VARIABLE) {
        ScriptValue& copy = VM_ValueCell(sp - VM_VALUE_SLOT);
        // The new cell is raw stack memory, so it is made a blank value before Assign writes over
        // it.
        copy = ScriptValue{};
        copy.Assign(VM_ValueCell(sp));
        return sp - VM_VALUE_SLOT;
    }
    int32_t bytes = 0;
    for (int32_t i = 0; i < cells; ++i) {
        bytes += VM_SlotSize(block.verified.nodes[size_t(node)].type);
        node = block.verified.nodes[size_t(node)].parent;
    }
    uint8_t* copy = sp - bytes;
    // The copy ends exactly where the source begins, so the two ranges cannot overlap.
    std::memcpy(copy, sp, size_t(bytes));
    // The copies hold references of their own.
    node = block.verified.state[size_t(frame->next - 1)];
    // Walks the copy from its top cell down, with the nodes in step: each type tells how far the
    // next cell is.
    for (uint8_t* at = copy; at < sp; node = block.verified.nodes[size_t(node)].parent) {
        const int32_t type = block.verified.nodes[size_t(node)].type;
        if (type == VM_TYPE_VARIABLE) {
            ScriptValue& value = VM_ValueCell(at);
            const ScriptValue original = value;
            // After the byte copy this cell shares the original's reference without having counted
            // it. Blanking it first means Assign adds a reference instead of giving up one that
            // belongs to the original.
            value = ScriptValue{};
            value.Assign(original);
        } else if (type == VM_TYPE_STRING && VM_StringCell(at)) {
            ++VM_StringCell(at)->refCount;
        }
        at += VM_SlotSize(type);
    }
    return copy;
}

uint8_t* DoPopNull(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame) {
    if (word >= VM_BREAK_WORDS) {
        if (VM_IsStopWord(word)) return DoBreak(word, sp, operand, frame);
        // Break words other than the stops and the index check leave the stack alone.
        if ((word & 0xFFFF) != VM_BREAK_INDEX_CHECK) return sp;
        // The index is only looked at, not popped, because the access that follows still needs it.
        // Valid values run from 0 to VM_ARRAY_INDEX_LIMIT - 1.
        const int32_t index = VM_IntCell(sp);
        if (index < 0) VM_Fail(frame, "Array index must be +'ve");
        else if (index >= VM_ARRAY_INDEX_LIMIT) VM_Fail(frame, "Array index must be < %d", VM_ARRAY_INDEX_LIMIT);
        return sp;
    }
    switch (VM_Type1(word)) {
    case VM_TYPE_STRING: ScriptString_Release(VM_StringCell(sp)); return sp + VM_SLOT;
    case VM_TYPE_VARIABLE: {
        ScriptValue& value = VM_ValueCell(sp);
        if (value.Kind() == VALUE_UNSET) {
            // An unset value holds nothing to release; the cell goes, as on success.
            VM_Fail(frame, "DoPopNull : Could not find variable");
            return sp + VM_VALUE_SLOT;
        }
        VM_ReleaseValue(value);
        return sp + VM_VALUE_SLOT;
    }
    case VM_TYPE_DOUBLE:
    case VM_TYPE_FLOAT:
    case VM_TYPE_INT:
    case VM_TYPE_LONG:
    case VM_TYPE_BOOL: return sp + VM_SLOT;
    default: return sp;
    }
}

uint8_t* DoPopLocalFast(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame) {
    const uint32_t ref = VM_OperandWord(operand);
    int32_t index = ARRAY_INDEX_NONE;
    if (!(ref & VM_REF_NO_INDEX)) {
        index = VM_IntCell(sp);
        sp += VM_SLOT;
    }
    // A scope cell is dropped unread, since the target is always a local; it must still go so that
    // sp reaches the value.
    if (!(ref & VM_REF_INSTANCE_IN_WORD)) sp += VM_SLOT;
    ScriptValue& value = VM_ValueCell(sp);
    const int32_t id = int32_t(ref & VM_REF_ID_MASK);
    // With no locals, or an id below VARIABLE_ID_USER, nothing is stored, but the value is still
    // released and its cell removed.
    if (frame->locals && id >= VARIABLE_ID_USER) {
        ScriptValue& slot = *frame->locals->GetSlot(id - VARIABLE_ID_USER);
        // A plain real over a slot that holds nothing comes to a bit copy; the cell held nothing.
        if (index == ARRAY_INDEX_NONE && value.kind == VALUE_REAL && !slot.NeedsRelease()) {
            slot.CopyFields(value);
            return sp + VM_VALUE_SLOT;
        }
        // The cell keeps its own reference through the store, so it is released below.
        ScriptValue_SetElement(slot, value, index);
    }
    VM_ReleaseValue(value);
    return sp + VM_VALUE_SLOT;
}

uint8_t* DoConvIntToReal(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame) {
    const int32_t n = VM_IntCell(sp);
    // The wider value cell ends where the int cell ended and so covers it; that is why the int is
    // read out first.
    sp -= VM_VALUE_SLOT - VM_SLOT;
    VM_ValueCell(sp) = ScriptValue::FromReal(double(n));
    return sp;
}
