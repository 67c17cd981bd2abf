/*
 * Resolves variable accesses whose scope is one of the object model's: members of an object value,
 * the model's own chain, the interpreter's chain of scope objects and the arguments of enclosing
 * functions. VM_TakeModelCells first moves the object and key from the stack into the access; a
 * read, write or delete then switches on the scope; VM_ReleaseModelAccess finally gives the two
 * values up. The interpreter's chain starts at frame->locals and follows m_pPrototype outwards,
 * with variables held in numbered slots or in a property list. Member accesses report script
 * errors by throwing, and may still return true afterwards.
 */
#include "vm/VM_ModelScopes.h"

#include "core/Format_Number.h"
#include "core/Object_Base.h"
#include "core/Object_VariableList.h"
#include "core/Variable_Names.h"
#include "instance/Variable_Access.h"
#include "script/JS_Array.h"
#include "script/JS_Convert.h"
#include "script/JS_Exception.h"
#include "script/JS_Object.h"
#include "script/JS_Put.h"
#include "vm/VM_Cells.h"
#include "vm/VM_Instruction.h"

namespace {

// Limits how many scope objects ReadChain and the slot searches of WriteChain and DeleteInChain
// visit.
constexpr int32_t kLongestChain = 100000;

const char* NameOf(VMExec* frame, const VMModelAccess& a) { return Code_Variable_GetName(frame->name, a.scope, a.id); }

// The object a member access works on; null after the error (undefined, unset or no object form).
// A pointer is not taken for an object: nothing says what it points at, so it has no object form.
QxObjectBase* TargetObject(VMExec* frame, const VMModelAccess& a, ScopedValue& holder) {
    // The returned pointer is borrowed, either from the access or from `holder`, so both must
    // outlive its use.
    const uint32_t kind = a.object.Kind();
    if (kind == VALUE_OBJECT) return a.object.obj;
    if (kind == VALUE_PTR) {
        JS_ThrowTypeError("unable to convert to object");
        return nullptr;
    }
    if (kind == VALUE_UNDEFINED || kind == VALUE_UNSET) {
        const std::string text = Format_Printf("Variable %s.%s(%d, %d) cannot be resolved.", "<object>",
                                               NameOf(frame, a), a.id, a.index);
        // An unset value was never there, which is a ReferenceError; an undefined one exists but
        // has no members, which is a TypeError.
        if (kind == VALUE_UNSET) JS_ThrowReferenceError(text.c_str());
        else JS_ThrowTypeError(text.c_str());
        return nullptr;
    }
    // A primitive such as a number or a string gets a wrapper object here, owned by `holder`, so
    // its members can be read.
    if (F_JS_ToObject(*holder, a.object) != JS_CONVERT_OK || holder->Kind() != VALUE_OBJECT) {
        JS_ThrowTypeError("unable to convert to object");
        return nullptr;
    }
    return holder->obj;
}

// The scope object `levels` enclosing-scope links out from the frame's locals; null when the
// links run out.
QxObjectBase* EnclosingScope(VMExec* frame, int32_t levels) {
    // Zero levels means the frame's own locals.
    QxObjectBase* scope = frame->locals;
    for (int32_t k = 0; scope && k < levels; ++k) scope = scope->m_pPrototype;
    return scope;
}

// The argument element a -13 access names, or null.
ScriptValue* ArgumentElement(VMExec* frame, const VMModelAccess& a) {
    // The id packs two numbers: bits 8 to 15 count the levels outwards and the low 8 bits are the
    // argument's index. An id of 0x0203 names argument 3 of the function two levels out.
    QxObjectBase* scope = EnclosingScope(frame, (a.id >> 8) & 0xFF);
    if (!scope) return nullptr;
    // Slot 0 of a scope object holds its Arguments object, whose element storage has the arguments
    // themselves.
    QxObjectBase* storage = JS_ElementStorage(JS_ObjectOf(*scope->GetSlot(0)));
    const int32_t index = a.id & 0xFF;
    // An index past the arguments actually stored gives null, which a read answers with undefined
    // and a write reports as a failure.
    return storage && index < storage->m_slotCount ? storage->GetSlot(index) : nullptr;
}

bool SlotOf(QxObjectBase* scope, int32_t id) {
    // Slot ids start at VARIABLE_ID_USER. A scope with 4 slots covers that id and the next three;
    // a scope with no slots keeps its variables in the property list.
    return scope->m_slotCount != 0 && id >= VARIABLE_ID_USER && id - VARIABLE_ID_USER < scope->m_slotCount;
}

bool ReadChain(VMExec* frame, const VMModelAccess& a, ScriptValue& out) {
    QxObjectBase* scope = frame->locals;
    // The walk goes on only while `out` is unset, so the caller must pass it in unset. An unset
    // slot does not end the search, and a name found nowhere leaves `out` unset with true
    // returned.
    for (int32_t k = 0; scope && k < kLongestChain && out.Kind() == VALUE_UNSET; ++k, scope = scope->m_pPrototype) {
        if (SlotOf(scope, a.id)) ScriptValue_GetElement(out, *scope->GetSlot(a.id - VARIABLE_ID_USER), a.index);
        else if (scope->m_pProperties && scope->m_pProperties->HasId(a.id)) scope->m_pProperties->GetById(a.id, a.index, out);
    }
    return true;
}

bool WriteChain(VMExec* frame, const VMModelAccess& a, const ScriptValue& value) {
    QxObjectBase* scope = frame->locals;
    if (!scope) return true;
    for (int32_t k = 0; scope && k < kLongestChain; ++k, scope = scope->m_pPrototype) {
        // An unset slot is not yet a declared variable, so the search passes over it to outer
        // scopes. VM_ModelDeclare is what turns it into undefined and makes it assignable.
        if (SlotOf(scope, a.id) && scope->GetSlot(a.id - VARIABLE_ID_USER)->Kind() != VALUE_UNSET) {
            ScriptValue_SetElement(*scope->GetSlot(a.id - VARIABLE_ID_USER), value, a.index);
            return true;
        }
    }
    // Property lists are tried only after the slots of the whole chain, so a slot in an outer
    // scope wins over a property of the same id further in.
    for (scope = frame->locals; scope; scope = scope->m_pPrototype) {
        if (scope->m_pProperties && scope->m_pProperties->HasId(a.id))
            return scope->m_pProperties->SetById(a.id, a.index, value);
    }
    return false;
}

// The member a -9 or -10 access names: the variable's name, or the key's text (held in `text`);
// null after the TypeError of a key with no text.
const char* MemberName(VMExec* frame, const VMModelAccess& a, ScopedValue& text) {
    // The returned text may belong to `text`, so the caller keeps that alive for as long as it
    // uses the name.
    if (a.scope == VM_SCOPE_MEMBER) return NameOf(frame, a);
    if (JS_ToString(*text, a.key) != JS_CONVERT_OK) {
        JS_ThrowTypeError("could not convert array-style access key to a string");
        return nullptr;
    }
    return text->GetText() ? text->GetText() : "";
}

// A key read: Arrays answer number keys from their storage; everything else reads by the key's text.
void ReadByKey(VMExec* frame, QxObjectBase* object, const VMModelAccess& a, ScriptValue& out) {
    // Returns once the array access has answered. Otherwise the key becomes text, and a key that
    // has none leaves `out` as it was.
    if (JS_ArrayObjectAccess(JS_ObjectValue(object), a.key, out)) return;
    ScopedValue text;
    if (const char* name = MemberName(frame, a, text)) JS_GetValue(object, out, name);
}

// A delete in the interpreter's scope chain: a slot answers whether it could go (and goes, to
// undefined), a named property whether it holds undefined. A name no scope holds is deleted
// already, as in the model's own scope chain.
bool DeleteInChain(VMExec* frame, const VMModelAccess& a) {
    QxObjectBase* scope = frame->locals;
    // Without any locals the answer is false, unlike a name that an existing chain does not hold.
    if (!scope) return false;
    for (int32_t k = 0; scope && k < kLongestChain; ++k, scope = scope->m_pPrototype) {
        if (!SlotOf(scope, a.id)) continue;
        ScriptValue* slot = scope->GetSlot(a.id - VARIABLE_ID_USER);
        if (slot->Kind() == VALUE_UNSET) continue;
        // The innermost slot with a value decides alone. If it is not configurable the delete is
        // refused, and outer scopes are not tried.
        if (!(slot->flags & VALUE_FLAG_CONFIGURABLE)) return false;
        VM_ReleaseValue(*slot);
        return true;
    }
    for (scope = frame->locals; scope; scope = scope->m_pPrototype) {
        if (!scope->m_pProperties) continue;
        if (const VariableListNode* node = scope->m_pProperties->FindById(a.id))
            return node->value.Kind() == VALUE_UNDEFINED;
    }
    return true;
}

}  // namespace

// The scopes are negative numbers from -13, the arguments, up to -9, members by name, so the
// member scope is the upper bound.
bool VM_IsModelScope(int32_t scope) { return scope <= VM_SCOPE_MEMBER && scope >= VM_SCOPE_ARGUMENT; }

uint8_t* VM_TakeModelCells(VMModelAccess& access, uint8_t* sp) {
    if (!VM_TakesObjectCells(access.scope)) return sp;
    // The cell is moved, not copied: sp passes it without a release, and the access now owns the
    // value. The object lies on top, with the key beneath it.
    access.object = VM_ValueCell(sp);
    sp += VM_VALUE_SLOT;
    if (access.scope != VM_SCOPE_MEMBER_KEY) return sp;
    access.key = VM_ValueCell(sp);
    return sp + VM_VALUE_SLOT;
}

// `out` should come in unset, as the interpreter's chain looks nothing up otherwise.
bool VM_ModelRead(VMExec* frame, VMModelAccess& a, ScriptValue& out) {
    switch (a.scope) {
    case VM_SCOPE_ARGUMENT: {
        // Links that run out read as undefined.
        const ScriptValue* element = ArgumentElement(frame, a);
        if (element) out.Assign(*element);
        else out = ScriptValue::OfKind(VALUE_UNDEFINED);
        return true;
    }
    case VM_SCOPE_VM_CHAIN: return ReadChain(frame, a, out);
    case VM_SCOPE_MODEL_CHAIN: return Variable_ScopeGet(a.id, a.index, out);
    default: break;
    }
    // Declared at this level so that a wrapper object made for a primitive lives until the member
    // has been read.
    ScopedValue holder;
    QxObjectBase* object = TargetObject(frame, a, holder);
    if (!object) {
        out = ScriptValue::OfKind(VALUE_UNDEFINED);
        return true;  // the exception is thrown
    }
    if (a.scope == VM_SCOPE_MEMBER_KEY) ReadByKey(frame, object, a, out);
    else JS_GetValue(object, out, NameOf(frame, a));
    // A missing member reads as undefined. The chain scopes return earlier and can leave `out`
    // unset, which tells the caller that the variable itself does not exist.
    if (out.Kind() == VALUE_UNSET) out = ScriptValue::OfKind(VALUE_UNDEFINED);
    return true;
}

// False can come only from the two chain scopes. The argument and member cases return true even
// after an error they have reported themselves.
bool VM_ModelWrite(VMExec* frame, VMModelAccess& a, const ScriptValue& value) {
    switch (a.scope) {
    case VM_SCOPE_ARGUMENT: {
        ScriptValue* element = ArgumentElement(frame, a);
        if (!element) {
            VM_Fail(frame, "Unable to find any instance for argument scope '%d / %d'", a.id & 0xFF, (a.id >> 8) & 0xFF);
            return true;
        }
        element->Assign(value);
        return true;
    }
    case VM_SCOPE_VM_CHAIN: return WriteChain(frame, a, value);
    case VM_SCOPE_MODEL_CHAIN: {
        ScriptValue copy = value;
        return Variable_ScopeSet(a.id, a.index, copy);
    }
    default: break;
    }
    // Unlike a read, a write makes no wrapper for a primitive: assigning a member of a number does
    // nothing and still returns true.
    if (a.object.Kind() != VALUE_OBJECT || !a.object.obj) return true;  // nothing to hold it
    ScopedValue text;
    if (const char* name = MemberName(frame, a, text)) JS_Put(a.object.obj, value, name, false);
    return true;
}

void VM_ModelDelete(VMExec* frame, VMModelAccess& a, ScriptValue& out) {
    switch (a.scope) {
    case VM_SCOPE_ARGUMENT:
        // Arguments stay.
        if (!ArgumentElement(frame, a))
            VM_Fail(frame, "Unable to find any instance for argument scope '%d / %d'", a.id & 0xFF, (a.id >> 8) & 0xFF);
        // The answer is false whether or not the argument exists; a missing one is also reported
        // as a failure.
        out = ScriptValue::FromBool(false);
        return;
    case VM_SCOPE_VM_CHAIN: out = ScriptValue::FromBool(DeleteInChain(frame, a)); return;
    case VM_SCOPE_MODEL_CHAIN: out = ScriptValue::FromBool(Variable_ScopeDelete(a.id, a.index)); return;
    default: break;
    }
    if (a.object.Kind() == VALUE_UNSET) return JS_ThrowReferenceError("Cannot find variable to delete");
    if (a.object.Kind() != VALUE_OBJECT || !a.object.obj) {
        out = ScriptValue::FromReal(0);
        return;
    }
    ScopedValue text;
    // When the key has no text, the TypeError is thrown and `out` keeps the undefined it came in
    // with.
    if (const char* name = MemberName(frame, a, text)) JS_DeleteProperty(a.object.obj, out, name, false);
}

void VM_ModelDeclare(VMExec* frame, const VMModelAccess& a) {
    QxObjectBase* locals = frame->locals;
    // Slot 0 holds the Arguments object.
    if (!locals || a.scope != VM_SCOPE_VM_CHAIN || a.id <= VARIABLE_ID_USER) return;
    const ScriptValue undefined = ScriptValue::OfKind(VALUE_UNDEFINED);
    // Locals without slots keep their variables by id in the property list.
    if (locals->m_slotCount == 0 && locals->m_pProperties) {
        locals->m_pProperties->SetById(a.id, ARRAY_INDEX_NONE, undefined);
        return;
    }
    ScriptValue* slot = locals->GetSlot(a.id - VARIABLE_ID_USER);
    // The old payload is freed before the slot is overwritten. Declaring a variable again
    // therefore drops its value and starts over from undefined.
    slot->FreePayload();
    *slot = undefined;
}

bool VM_TakesObjectCells(int32_t scope) { return scope == VM_SCOPE_MEMBER || scope == VM_SCOPE_MEMBER_KEY; }

void VM_ReleaseModelAccess(VMModelAccess& access) {
    // Scopes that took no cells still hold the undefined values the access starts with, so this
    // call suits any scope.
    VM_ReleaseValue(access.object);
    VM_ReleaseValue(access.key);
}
