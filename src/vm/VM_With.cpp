/*
 * Runs a with-block as a loop whose state is a record on the VM stack. The two pushenv forms
 * replace the target cell with a record that holds the old self and other, and popenv steps that
 * record until its targets run out, then restores both and pops it. Popenv reads the record at the
 * stack pointer, so the body has to leave the stack as it found it.
 */
#include "vm/VM_With.h"

#include <new>
#include <utility>

#include "instance/Code_With.h"
#include "script/JS_Object.h"
#include "vm/VM_Cells.h"
#include "vm/VM_Exec.h"
#include "vm/VM_Instruction.h"
#include "vm/VM_Operators.h"

static_assert(sizeof(WithIterator) <= VM_WITH_SLOT, "the record fits its cell");

namespace {

WithIterator& RecordAt(uint8_t* cell) { return *std::launder(reinterpret_cast<WithIterator*>(cell)); }

}  // namespace

uint8_t* DoPushEnv(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame) {
    if (word & VM_WITH_OBJECT) return VM_ModelOperator(word, sp, operand, frame);
    const int32_t target = VM_IntCell(sp);
    // One move pops the integer and makes room for the record, which overlaps the old cell, so the
    // target has to be read first.
    sp += VM_SLOT - VM_WITH_SLOT;
    WithIterator& it = *new (sp) WithIterator{};
    it.savedSelf = frame->self;
    it.savedOther = frame->other;
    // The record already holds the old self and other here, so closing it after this failure
    // restores the right pair.
    if (target == VM_SCOPE_LOCAL || target == VM_SCOPE_GLOBAL) {
        VM_Fail(frame, target == VM_SCOPE_LOCAL ? "Cannot use local in with statement" : "Cannot use global in with statement");
        return sp;
    }
    const int32_t count = it.Begin(frame->self, frame->other, target);
    if (count <= 0) {
        VM_Jump(frame, word);  // on to the popenv, which ends the loop at once
    } else if (count == 2) {
        // Two targets run in the order they were gathered.
        std::swap(frame->self, it.targets[1]);
    }
    return sp;
}

uint8_t* VM_PushEnvObject(uint32_t word, uint8_t* sp, VMExec* frame) {
    ScriptValue target = VM_ValueCell(sp);
    sp += VM_VALUE_SLOT - VM_WITH_SLOT;
    WithIterator& it = *new (sp) WithIterator{};
    it.savedSelf = frame->self;
    it.savedOther = frame->other;
    if (target.Kind() != VALUE_OBJECT || !target.obj) {
        VM_ReleaseValue(target);
        VM_Fail(frame, "FOo");
        return sp;
    }
    // No targets: the popenv restores self and other at once.
    frame->other = frame->self;
    frame->self = JS_AsInstance(target.obj);
    return sp;
}

uint8_t* DoPopEnv(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* frame) {
    WithIterator& it = RecordAt(sp);
    // The break-out form doesn't call Next, so the remaining targets are dropped and control falls
    // through to End.
    if (!VM_IsWithBreakOut(word) && it.Next(frame->self)) {
        VM_Jump(frame, word);
        return sp;
    }
    it.End(frame->self, frame->other);
    return sp + VM_WITH_SLOT;
}

void VM_CloseWith(uint8_t* cell, VMExec* frame) { RecordAt(cell).End(frame->self, frame->other); }
