#include "vm/VM_Exec.h"

#include <pthread.h>

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/Code_Args.h"
#include "core/Code_Builtins.h"
#include "core/Code_Memory.h"
#include "core/Code_Support.h"
#include "core/Console.h"
#include "core/Error_Runtime.h"
#include "core/Format_Number.h"
#include "core/Object_Base.h"
#include "core/Run_State.h"
#include "core/Script_Table.h"
#include "os/OS_MessageBox.h"
#include "vm/VM_Buffer.h"
#include "vm/VM_Cells.h"
#include "vm/VM_Debug.h"
#include "vm/VM_Disassemble.h"
#include "vm/VM_Instruction.h"
#include "vm/VM_Stack.h"
#include "vm/VM_State.h"
#include "vm/VM_With.h"
#include "script/JS_Convert.h"
#include "script/JS_Exception.h"
#include "script/JS_Function.h"
#include "script/JS_Object.h"

namespace {

constexpr int32_t kStackStep = 16384;
constexpr int32_t kStackMargin = 1024;
// Runaway recursion ends here as a stack overflow instead of growing until memory runs out.
constexpr int64_t kStackCap = 16 * 1024 * 1024;
// Calls out of bytecode stop this far above the end of the thread's own stack: what runs below
// (builtins, nested frames, the sanitizers' frames) must still fit.
constexpr uintptr_t kNativeMargin = 512 * 1024;

constexpr int32_t kRecordSize = int32_t(sizeof(VMCallRecord));

uintptr_t NativeStackLimit() {
    thread_local const uintptr_t limit = [] {
        pthread_attr_t attr;
        void* low = nullptr;
        size_t size = 0;
        if (pthread_getattr_np(pthread_self(), &attr) != 0) return uintptr_t(0);
        pthread_attr_getstack(&attr, &low, &size);
        pthread_attr_destroy(&attr);
        return uintptr_t(low);
    }();
    return limit;
}

bool NativeStackLow() {
    const auto here = uintptr_t(__builtin_frame_address(0));
    const uintptr_t limit = NativeStackLimit();
    return limit != 0 && here < limit + kNativeMargin;
}

void StackOverflow(VMExec* frame) {
    out_printf("Stack overflow in %s\n", frame->name);
    OS_ShowMessageBox("Stack overflow...", frame->name);
    VM_Abandon(frame);
}

int64_t DistanceFromEnd(const VMExec* frame, const void* at) {
    return int64_t((frame->stack + frame->stackSize) - static_cast<const uint8_t*>(at));
}
uint8_t* AtDistance(const VMExec* frame, int64_t distance) { return frame->stack + frame->stackSize - distance; }
bool InsideStack(const VMExec* frame, const void* at) {
    const auto* p = static_cast<const uint8_t*>(at);
    return p >= frame->stack && p < frame->stack + frame->stackSize;
}

void SwitchTo(VMExec* frame, VMBlock* block, int32_t pc) {
    frame->block = block;
    frame->code = block->instructions;
    frame->size = block->size;
    frame->name = block->name;
    frame->pc = pc;
    frame->next = block->offsetMap[size_t(pc / 4)];
}

// The arguments of a call replaced by its result: the result goes where the deepest argument
// was (one new slot without arguments).
uint8_t* ReplaceArguments(uint8_t* sp, int32_t argc, const ScriptValue& result) {
    auto* args = reinterpret_cast<ScriptValue*>(sp);
    for (int32_t k = 0; k < argc; ++k) VM_ReleaseValue(args[k]);
    uint8_t* slot = sp + VM_VALUE_SLOT * (argc - 1);
    std::memcpy(slot, &result, sizeof(ScriptValue));
    return slot;
}

uint8_t* ReplaceWithZero(uint8_t* sp, int32_t argc) { return ReplaceArguments(sp, argc, ScriptValue::FromReal(0)); }

// The node of the cells a caller holds while its call runs: it stands after the call, whose
// result does not exist yet.
int32_t CallerNode(const VMBlock& block, int32_t pc) { return block.verified.nodes[size_t(block.NodeAt(pc))].parent; }

// Pops the call records above call depth `depth`, releasing their cells and closing their
// with-loops; the node of the cells that depth then holds.
int32_t PopDownTo(VMExec* frame, int32_t depth) {
    int32_t node = frame->block->NodeAt(frame->pc);
    while (frame->callDepth > depth) {
        frame->sp = VM_ReleaseCells(frame->sp, frame, node);
        frame->sp = VM_PopFrame(frame->sp, frame);
        node = CallerNode(*frame->block, frame->pc);
    }
    return node;
}

// Releases the cells and call records the frame holds above call depth `depth` and that
// depth's own cells, closing the with-loops on the way; the stack pointer ends at that depth's
// call record.
void ReleaseDownTo(VMExec* frame, int32_t depth) {
    frame->sp = VM_ReleaseCells(frame->sp, frame, PopDownTo(frame, depth));
}

// Releases everything the frame holds, down to its outermost code, and ends that code.
void Unwind(VMExec* frame) {
    ReleaseDownTo(frame, 0);
    frame->pc = frame->size;
}

// Where the frame stands `pops` call records below its current one: the block running there
// and the node of its cells.
struct Standing {
    const VMBlock* block;
    int32_t node;
};
Standing StandingBelow(VMExec* frame, int32_t pops) {
    if (pops == 0) return {frame->block, frame->block->NodeAt(frame->pc)};
    const VMCallRecord* record = VM_RecordAbove(frame, pops - 1);
    return {record->block, CallerNode(*record->block, record->pc)};
}

// The node of the cells a handler resumes with beneath the exception value: those beneath its
// try hook's arguments, as the verifier found them. -1 when no try hook of the block names
// `target` (bytecode that computed the offsets), or when the cells at `node` do not hold them
// (bytecode that left the hook's with-loop or popped its cells without unhooking).
int32_t HandlerBase(const Standing& at, int32_t target) {
    const VMVerified& verified = at.block->verified;
    if (std::find(verified.handlers.begin(), verified.handlers.end(), target) == verified.handlers.end()) return -1;
    const int32_t base = verified.nodes[size_t(at.block->NodeAt(target))].parent;
    int32_t node = at.node;
    while (node > VM_NODE_EMPTY && node != base) node = verified.nodes[size_t(node)].parent;
    return node == base ? base : -1;
}

// A script exception moved control while the instruction ran. The frame the handler lies in
// drops what stands above the handler's call record and the cells pushed there since its try
// hook ran, closing only the with-loops opened since, and resumes at the handler with the
// exception value on top. Any other frame the exception crossed ends without a result. With no
// handler found (the game's error reported) the frame goes on as it was. False when the frame
// ends.
bool TakeException(VMExec* frame) {
    frame->unwinding = false;
    const int32_t pops = std::exchange(frame->unwindPops, 0);
    const int32_t target = std::exchange(frame->handlerPc, -1);
    if (!JS_IsUnwinding()) return true;
    const bool handledHere = JS_HandlingFrame() == reinterpret_cast<JS_Frame*>(frame) && target >= 0;
    const int32_t base = handledHere ? HandlerBase(StandingBelow(frame, pops), target) : -1;
    if (base < 0) {
        if (handledHere) {
            // The exception is dropped with the frame: no handler takes it.
            ScopedValue dropped(ScriptValue::OfKind(VALUE_UNDEFINED));
            JS_TakeUnwinding(*dropped);
            VM_Error(frame, "The exception handler at offset %d does not fit the cells on the stack", target);
        }
        frame->abandoned = true;
        Unwind(frame);
        return false;
    }
    frame->sp = VM_ReleaseCells(frame->sp, frame, PopDownTo(frame, frame->callDepth - pops), base);
    frame->sp -= VM_VALUE_SLOT;
    ScriptValue& cell = VM_ValueCell(frame->sp);
    cell = ScriptValue::OfKind(VALUE_UNDEFINED);
    JS_TakeUnwinding(cell);
    frame->pc = target;
    frame->next = frame->block->offsetMap[size_t(target / 4)];
    return true;
}

// A callee that ran off its end hands back a real 0.
void LeaveRunOff(VMExec* frame) {
    frame->sp = VM_ReleaseCells(frame->sp, frame, frame->block->verified.endState);
    frame->sp = VM_PopFrame(frame->sp, frame) - VM_VALUE_SLOT;
    VM_ValueCell(frame->sp) = ScriptValue::FromReal(0);
}

bool BudgetSpent(VMState& state) {
    if (state.budgetLeft < 0) return false;
    if (state.budgetLeft == 0) return true;
    --state.budgetLeft;
    return false;
}

// The run loop. The fast one runs the prepared handlers; the debug one, which runs while a
// debugger is served, decodes each word, so that break words written into the code take effect,
// and lets the debugger stop the code. In both a break word reaches the break executor.
template <bool Debug>
void RunLoop(VMExec* frame) {
    VMState& state = VM_State();
    for (;;) {
        state.current = frame;
        while (frame->pc < frame->size) {
            if (BudgetSpent(state)) {
                VM_Abandon(frame);
                break;
            }
            const int32_t n = frame->next;
            frame->current = frame->pc;
            uint32_t word = VM_OperandWord(frame->code + frame->pc);
            VMExecutor handler;
            if constexpr (Debug) {
                word = VM_DebugWord(frame, word);
                handler = VM_ExecutorTable[VM_OpIndex(word)];
                frame->pc += VM_InstructionSize(word);
            } else if (word < VM_BREAK_WORDS) {
                handler = frame->block->handlers[size_t(n)];
                frame->pc = frame->block->ends[size_t(n)];
            } else {
                handler = DoPopNull;
                frame->pc += VM_InstructionSize(word);
            }
            frame->next = n + 1;
            frame->sp = handler(word, frame->sp, frame->code + frame->current + 4, frame);
            state.current = frame;
            if (frame->abandoned || frame->unwinding) break;
        }
        if (frame->unwinding && !frame->abandoned) {
            if (!TakeException(frame)) return;
            continue;
        }
        if (frame->abandoned) return Unwind(frame);
        if (frame->callDepth == 0) return;
        LeaveRunOff(frame);
    }
}

// The value the outermost code leaves: what a return at depth 0 handed back, else the top cell
// where the code ended. Every other cell is released.
bool TakeResult(VMExec* frame, ScriptValue& value) {
    if (frame->hasResult) {
        value = frame->returned;
        return true;
    }
    const VMVerified& v = frame->block->verified;
    int32_t node = frame->finishNode >= 0 ? frame->finishNode : v.endState;
    if (node <= VM_NODE_EMPTY) return false;
    if (v.nodes[size_t(node)].type == VM_TYPE_WITH) {
        frame->sp = VM_ReleaseCells(frame->sp, frame, node);
        return false;
    }
    frame->sp = const_cast<uint8_t*>(VM_ReadCell(value, v.nodes[size_t(node)].type, frame->sp));
    frame->sp = VM_ReleaseCells(frame->sp, frame, v.nodes[size_t(node)].parent);
    return true;
}

int32_t StackSizeFor(int32_t need) { return (need + kStackMargin + kStackStep - 1) / kStackStep * kStackStep; }

}  // namespace

uint8_t* VM_ReleaseCells(uint8_t* sp, VMExec* frame, int32_t node, int32_t keep) {
    const VMBlock& block = *frame->block;
    for (; node > VM_NODE_EMPTY && node != keep; node = block.verified.nodes[size_t(node)].parent) {
        const int32_t type = block.verified.nodes[size_t(node)].type;
        if (type == VM_TYPE_VARIABLE) VM_ReleaseValue(VM_ValueCell(sp));
        else if (type == VM_TYPE_STRING) ScriptString_Release(VM_StringCell(sp));
        else if (type == VM_TYPE_WITH) VM_CloseWith(sp, frame);
        sp += VM_SlotSize(type);
    }
    return sp;
}

void VM_Fail(VMExec* frame, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = Format_VPrintf(format, args);
    va_end(args);
    VM_Error(frame, "%s", text.c_str());
    VM_Abandon(frame);
}

void VM_Abandon(VMExec* frame) {
    if (frame) frame->abandoned = true;
}

uint8_t* VM_GrowStack(uint8_t* sp, VMExec* frame, int32_t need) {
    if (sp - frame->stack >= need + kStackMargin) return sp;
    // Half the block at least: growth in fixed steps would copy the whole stack again and again
    // as deep recursion goes on.
    const int32_t least = StackSizeFor(need);
    const int32_t growth = int32_t(std::min<int64_t>(std::max(least, frame->stackSize / 2 / kStackStep * kStackStep),
                                                     kStackCap - frame->stackSize));
    if (growth < least) {
        StackOverflow(frame);
        return sp;
    }
    const int32_t newSize = frame->stackSize + growth;
    auto* block = static_cast<uint8_t*>(Code_Main_Alloc(uint32_t(newSize)));
    std::memcpy(block + growth, frame->stack, size_t(frame->stackSize));
    const ptrdiff_t shift = (block + growth) - frame->stack;
    VMState& state = VM_State();
    if (InsideStack(frame, state.args)) VM_SetArguments(reinterpret_cast<ScriptValue*>(reinterpret_cast<uint8_t*>(state.args) + shift), state.argCount);
    frame->record = reinterpret_cast<VMCallRecord*>(reinterpret_cast<uint8_t*>(frame->record) + shift);
    VM_Free(frame->stack);
    frame->stack = block;
    frame->stackSize = newSize;
    return sp + shift;
}

uint8_t* VM_CallScript(CScript* script, int32_t argc, uint8_t* sp, VMExec* frame) {
    if (!script) {
        VM_Fail(frame, "call to non-existent script\n");
        return ReplaceWithZero(sp, argc);
    }
    CCode* code = script->GetCode();
    auto* block = code ? static_cast<VMBlock*>(code->m_pBytecode) : nullptr;
    if (!block || block->size == 0) return ReplaceWithZero(sp, argc);
    if (!block->Prepare()) {
        VM_Abandon(frame);
        return ReplaceWithZero(sp, argc);
    }
    VMState& state = VM_State();
    if (state.trace) out_printf("script call = %s\n", block->name);
    sp = VM_GrowStack(sp, frame, kRecordSize + block->verified.maxBytes);
    if (frame->abandoned) return ReplaceWithZero(sp, argc);

    auto* record = reinterpret_cast<VMCallRecord*>(sp - kRecordSize);
    *record = VMCallRecord{};
    record->pc = frame->pc;
    record->argCount = state.argCount;
    record->previous = frame->record ? DistanceFromEnd(frame, frame->record) : -1;
    record->arguments = InsideStack(frame, state.args) ? DistanceFromEnd(frame, state.args) : -1;
    record->outsideArguments = InsideStack(frame, state.args) ? nullptr : state.args;
    record->self = frame->self;
    record->other = frame->other;
    record->block = frame->block;
    record->locals = frame->locals;
    record->localsHold = frame->localsHold;

    frame->record = record;
    SwitchTo(frame, block, block->start);
    VM_SetArguments(reinterpret_cast<ScriptValue*>(sp), argc);
    frame->locals = VM_NewScopeObject(state.localCount);
    frame->localsHold = 0;
    ++frame->callDepth;
    return reinterpret_cast<uint8_t*>(record);
}

uint8_t* VM_PopFrame(uint8_t* sp, VMExec* frame) {
    VMCallRecord* record = frame->record;
    --frame->callDepth;
    VM_FreeTryHooks(record);
    if (!record->block) return sp;
    VMState& state = VM_State();
    const VMCallRecord saved = *record;
    const int32_t calleeArgs = state.argCount;
    for (int32_t k = 0; k < calleeArgs; ++k) VM_ReleaseValue(state.args[k]);
    if (frame->localsHold == 0 && frame->locals) QxObjectBase_Release(frame->locals);
    frame->locals = saved.locals;
    frame->localsHold = saved.localsHold;
    frame->self = saved.self;
    frame->other = saved.other;
    SwitchTo(frame, saved.block, saved.pc);
    frame->record = saved.previous >= 0 ? reinterpret_cast<VMCallRecord*>(AtDistance(frame, saved.previous)) : nullptr;
    auto* callerArgs = saved.arguments >= 0 ? reinterpret_cast<ScriptValue*>(AtDistance(frame, saved.arguments))
                                            : saved.outsideArguments;
    VM_SetArguments(callerArgs, saved.argCount);
    return reinterpret_cast<uint8_t*>(record) + kRecordSize + VM_VALUE_SLOT * calleeArgs;
}

void VM_ExecCode(CCode* code, CInstance* self, CInstance* other, ScriptValue* result, QxObjectBase* locals,
                 int32_t argc, ScriptValue* args) {
    VMState& state = VM_State();
    auto* block = static_cast<VMBlock*>(code->m_pBytecode);
    if (!block) return;
    if (state.trace) out_printf("script = %s\n", block->name);
    if (state.disassemble) VM_Disassemble(block->name, *block, g_pOutputConsole);
    ++state.runs;
    VMExec frame;
    frame.name = block->name;
    if (NativeStackLow()) return StackOverflow(&frame);
    if (!block->Prepare()) return;

    frame.stackSize = StackSizeFor(kRecordSize + block->verified.maxBytes);
    frame.stack = static_cast<uint8_t*>(Code_Main_Alloc(uint32_t(frame.stackSize)));
    auto* base = reinterpret_cast<VMCallRecord*>(frame.stack + frame.stackSize - kRecordSize);
    *base = VMCallRecord{};
    base->previous = -1;
    frame.record = base;
    frame.sp = reinterpret_cast<uint8_t*>(base);
    frame.self = self;
    frame.other = other;
    SwitchTo(&frame, block, block->start);
    frame.locals = locals ? locals : VM_NewScopeObject(state.localCount);
    frame.localsHold = locals ? 1 : 0;

    ScriptValue* const callerArgs = state.args;
    const int32_t callerCount = state.argCount;
    VM_SetArguments(args, argc);
    frame.caller = state.current;
    if (frame.caller) frame.caller->callee = &frame;
    else if (state.budget >= 0) state.budgetLeft = state.budget;

    if (VM_DebugHooks().serverExists()) RunLoop<true>(&frame);
    else RunLoop<false>(&frame);

    ScriptValue value;
    if (!frame.abandoned && TakeResult(&frame, value)) {
        if (result) {
            result->FreePayload();
            *result = value;
        } else {
            value.FreePayload();
        }
    }
    // The base record stays at the block's end, wherever growth moved the block.
    VM_FreeTryHooks(reinterpret_cast<VMCallRecord*>(frame.stack + frame.stackSize - kRecordSize));
    VM_Free(frame.stack);
    if (frame.localsHold == 0 && frame.locals) QxObjectBase_Release(frame.locals);
    if (frame.caller) frame.caller->callee = nullptr;
    state.current = frame.caller;
    VM_SetArguments(callerArgs, callerCount);
}

// ---- executors ----

namespace {

void CountBranch() {
    if ((++VM_State().branches & 0xFFF) == 0) Runner_ProcessMessages();
}

}  // namespace

void VM_Jump(VMExec* frame, uint32_t word) {
    frame->pc = frame->current + 4 * VM_BranchWords(word);
    frame->next = frame->block->offsetMap[size_t(frame->pc / 4)];
}

uint8_t* DoBranch(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* frame) {
    CountBranch();
    VM_Jump(frame, word);
    return sp;
}

uint8_t* DoBranchTrue(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* frame) {
    CountBranch();
    if (VM_IntCell(sp) != 0) VM_Jump(frame, word);
    return sp + VM_SLOT;
}

uint8_t* DoBranchFalse(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* frame) {
    CountBranch();
    if (VM_IntCell(sp) == 0) VM_Jump(frame, word);
    return sp + VM_SLOT;
}

uint8_t* DoCallBuiltin(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame) {
    const auto id = int32_t(VM_OperandWord(operand));
    const int32_t argc = int32_t(word & 0xFFFF);
    if (NativeStackLow()) {
        StackOverflow(frame);
        return ReplaceWithZero(sp, argc);
    }
    const BuiltinFunction& entry = Code_Function_Table().entries[id];
    ScriptValue result = ScriptValue::OfKind(VALUE_UNDEFINED);
    const BuiltinFunction* outer = g_pCurrentBuiltin;
    g_pCurrentBuiltin = &entry;
    entry.routine(result, frame->self, frame->other, argc, reinterpret_cast<ScriptValue*>(sp));
    g_pCurrentBuiltin = outer;
    VM_State().current = frame;
    return ReplaceArguments(sp, argc, result);
}

uint8_t* DoCallScript(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame) {
    const auto id = int32_t(VM_OperandWord(operand));
    return VM_CallScript(Script_Get(id - VM_FUNCTION_SCRIPT), int32_t(word & 0xFFFF), sp, frame);
}

namespace {

// The this object of a call through a function value: objects and pointers as they are, other
// values converted into `temporary`. Null when the conversion fails.
QxObjectBase* CallThis(const ScriptValue& value, ScriptValue& temporary) {
    if (value.Kind() == VALUE_OBJECT || value.Kind() == VALUE_PTR) return JS_ObjectOf(value);
    if (F_JS_ToObject(temporary, value) != 0) return nullptr;
    return JS_ObjectOf(temporary);
}

// callv: the function value on top, the this value below it, the arguments below that. A
// function value that cannot be called throws into the script's try hooks; the function and
// this cells are consumed either way and the result takes the deepest argument's slot.
uint8_t* CallValue(uint8_t* sp, int32_t argc, VMExec* frame) {
    ScriptValue& function = VM_ValueCell(sp);
    ScriptValue& thisValue = VM_ValueCell(sp + VM_VALUE_SLOT);
    ScriptValue result = ScriptValue::OfKind(VALUE_UNDEFINED);
    ScriptValue temporary = ScriptValue::OfKind(VALUE_UNDEFINED);
    QxObjectBase* callee = function.Kind() == VALUE_OBJECT ? JS_ObjectOf(function) : nullptr;
    if (!callee) {
        if (function.Kind() == VALUE_UNSET) JS_ThrowReferenceError("Invalid callv target");
        else JS_ThrowTypeError("Invalid callv target #2");
    } else if (!JS_IsFunctionObject(callee)) {
        JS_ThrowTypeError("Invalid callv target #1");
    } else if (QxObjectBase* self = CallThis(thisValue, temporary)) {
        JS_Call(self, result, callee, argc, reinterpret_cast<ScriptValue*>(sp + 2 * VM_VALUE_SLOT));
        VM_State().current = frame;
    } else {
        VM_Fail(frame, "could not convert rvalue of kind=%d to object", int(thisValue.Kind()));
    }
    VM_ReleaseValue(temporary);
    VM_ReleaseValue(function);
    VM_ReleaseValue(thisValue);
    if (argc == 0) {
        std::memcpy(sp + VM_VALUE_SLOT, &result, sizeof(ScriptValue));
        return sp + VM_VALUE_SLOT;
    }
    return ReplaceArguments(sp + 2 * VM_VALUE_SLOT, argc, result);
}

// script_execute: argument 0 names the script by its index, the others are its arguments. With
// the object model on it may be a function object instead, which is called with self as this.
uint8_t* ScriptExecute(uint8_t* sp, int32_t argc, VMExec* frame) {
    auto* args = reinterpret_cast<ScriptValue*>(sp);
    if (ObjectModel_IsOn() && args[0].Kind() == VALUE_OBJECT && args[0].obj && JS_IsFunctionObject(args[0].obj)) {
        ScriptValue result = ScriptValue::OfKind(VALUE_UNDEFINED);
        JS_Call(JS_Self(frame->self), result, args[0].obj, argc - 1, args + 1);
        VM_State().current = frame;
        return ReplaceArguments(sp, argc, result);
    }
    const int32_t index = Arg_GetInt32(args, 0);
    VM_ReleaseValue(args[0]);
    if (frame->abandoned) return ReplaceWithZero(sp, argc);
    return VM_CallScript(Script_Get(index), argc - 1, sp + VM_VALUE_SLOT, frame);
}

}  // namespace

uint8_t* DoCall(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame) {
    const int32_t argc = int32_t(word & 0xFFFF);
    if (VM_Type1(word) == VM_TYPE_VARIABLE && ObjectModel_IsOn()) return CallValue(sp, argc, frame);
    if (VM_Type1(word) != VM_TYPE_INT) {
        VM_Fail(frame, "DoCall :: Execution Engine type error");
        return ReplaceWithZero(sp, argc);
    }
    const auto id = int32_t(VM_OperandWord(operand));
    if (id < VM_FUNCTION_SCRIPT) return DoCallBuiltin(word, sp, operand, frame);
    if (id == VM_FUNCTION_SCRIPT_EXECUTE) return ScriptExecute(sp, argc, frame);
    if (id <= VM_FUNCTION_EXTENSION) return DoCallScript(word, sp, operand, frame);
    if (NativeStackLow()) {
        StackOverflow(frame);
        return ReplaceWithZero(sp, argc);
    }
    ScriptValue result{};
    if (VMExtensionCall call = VM_State().extensionCall)
        call(id - VM_FUNCTION_EXTENSION, argc, reinterpret_cast<ScriptValue*>(sp), result);
    VM_State().current = frame;
    return ReplaceArguments(sp, argc, result);
}

uint8_t* DoRet(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* frame) {
    const int32_t type = VM_Type1(word);
    ScriptValue value = ScriptValue::OfKind(VALUE_UNDEFINED);
    if (type != VM_TYPE_EXTRA) sp = const_cast<uint8_t*>(VM_ReadCell(value, type, sp));
    sp = VM_ReleaseCells(sp, frame, frame->block->verified.aux[size_t(frame->next - 1)]);
    if (frame->callDepth == 0) {
        frame->returned = value;
        frame->hasResult = true;
        frame->pc = frame->size;
        frame->next = frame->block->offsetMap[size_t(frame->size / 4)];
        return sp;
    }
    sp = VM_PopFrame(sp, frame) - VM_VALUE_SLOT;
    VM_ValueCell(sp) = value;
    return sp;
}

uint8_t* DoExit(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* frame) {
    const int32_t node = frame->block->verified.state[size_t(frame->next - 1)];
    if (frame->callDepth == 0) {
        frame->finishNode = node;
        frame->pc = frame->size;
        frame->next = frame->block->offsetMap[size_t(frame->size / 4)];
        return sp;
    }
    sp = VM_ReleaseCells(sp, frame, node);
    sp = VM_PopFrame(sp, frame) - VM_VALUE_SLOT;
    VM_ValueCell(sp) = ScriptValue::FromReal(0);
    return sp;
}

void VM_FailAtInstruction(VMExec* frame, const char* format, ...) {
    // Back to the instruction, whose cells are still on the stack, so that the frame unwinds from there.
    frame->pc = frame->current;
    frame->next -= 1;
    va_list args;
    va_start(args, format);
    const std::string text = Format_VPrintf(format, args);
    va_end(args);
    VM_Fail(frame, "%s", text.c_str());
}

void VM_FreeTryHooks(VMCallRecord* record) {
    while (TryHook* top = record->tryHooks) {
        record->tryHooks = top->previous;
        delete top;
    }
}

VMCallRecord* VM_RecordAbove(VMExec* frame, int32_t pops) {
    VMCallRecord* record = frame->record;
    for (; pops > 0 && record && record->previous >= 0; --pops) record = VM_PreviousRecord(frame, record);
    return record;
}

VMCallRecord* VM_PreviousRecord(const VMExec* frame, const VMCallRecord* record) {
    return record->previous >= 0 ? reinterpret_cast<VMCallRecord*>(AtDistance(frame, record->previous)) : nullptr;
}

int64_t VM_StackPosition(VMExec* frame, const VMCallRecord* record) { return DistanceFromEnd(frame, record); }
