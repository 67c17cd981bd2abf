// The execution engine: one frame per VM_ExecCode with its own value stack, calls between
// bytecode scripts inside that frame, calls out to builtins and extensions, and the executors of
// branches, calls and returns.
//
// The stack grows down; cells are 8 or 16 bytes (VM_SlotSize). A frame that fails (an error, a
// stack overflow, the instruction budget) is abandoned: every cell, argument and call record it
// holds is released and its outermost code ends.
#pragma once
#include <cstdint>

#include "core/Value_Script.h"

class CCode;
class CInstance;
class QxObjectBase;
class CScript;
struct VMBlock;
struct VMExec;
struct TryHook;

using VMExecutor = uint8_t* (*)(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame);

// What a bytecode-to-bytecode call saves, directly below the callee's arguments. Positions in the
// stack are kept as distances from the block's end, which stay true when the block grows.
struct VMCallRecord {
    int32_t pc;            // the caller's program counter
    int32_t argCount;      // the caller's argument count
    int64_t previous;      // the caller's record, or -1 for none
    int64_t arguments;     // the caller's argument array, or -1 for none outside the stack
    ScriptValue* outsideArguments;  // the caller's argument array when it lies outside the stack
    CInstance* self;
    CInstance* other;
    VMBlock* block;        // null in a base record
    QxObjectBase* locals;
    int32_t localsHold;
    TryHook* tryHooks;     // the script exception handlers in force in this call (owned)
};
static_assert(sizeof(VMCallRecord) % 8 == 0, "records keep the values beside them aligned");

struct VMExec {
    VMExec* callee = nullptr;
    VMExec* caller = nullptr;
    uint8_t* stack = nullptr;  // the value stack's block (owned)
    int32_t stackSize = 0;
    int32_t localsHold = 0;
    QxObjectBase* locals = nullptr;
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    const uint8_t* code = nullptr;
    VMCallRecord* record = nullptr;
    VMBlock* block = nullptr;
    const char* name = "";
    int32_t pc = 0;
    int32_t next = 0;  // instruction number of the instruction after the one running
    int32_t callDepth = 0;
    int32_t size = 0;
    int32_t current = 0;  // byte offset of the instruction running
    uint8_t* sp = nullptr;
    // Set when the frame must end at once; the loop then unwinds it.
    bool abandoned = false;
    // The node of the cells when the outermost code ended by exit; -1 when it ran off its end.
    int32_t finishNode = -1;
    bool hasResult = false;  // set by a return at depth 0, with the value in `returned`
    ScriptValue returned;
    // A script exception's search for a handler passed this frame: the loop takes over after the
    // instruction. The search pops call records only on paper (unwindPops) and names the
    // handler's offset (handlerPc, -1 for none); the loop releases what lies between.
    bool unwinding = false;
    int32_t unwindPops = 0;
    int32_t handlerPc = -1;
};

// Runs the code's bytecode for (self, other) with `argc` arguments at `args` (borrowed: the
// frame reads and writes them, their owner releases them) into `result` when given.
void VM_ExecCode(CCode* code, CInstance* self, CInstance* other, ScriptValue* result, QxObjectBase* locals,
                 int32_t argc, ScriptValue* args);

// Enters a script's bytecode inside `frame`, the arguments at `sp`; the new stack pointer.
uint8_t* VM_CallScript(CScript* script, int32_t argc, uint8_t* sp, VMExec* frame);
// Leaves the running callee; the stack pointer where the caller stood before pushing arguments.
uint8_t* VM_PopFrame(uint8_t* sp, VMExec* frame);
// Makes room for `need` more bytes below `sp`; the stack pointer, moved when the block moved.
// False (the frame abandoned as a stack overflow) when the stack would pass its cap.
uint8_t* VM_GrowStack(uint8_t* sp, VMExec* frame, int32_t need);

// The interpreter's fatal error for the running frame: reported through VM_Error, then the frame
// is abandoned.
void VM_Fail(VMExec* frame, const char* format, ...) __attribute__((format(printf, 2, 3)));
// VM_Fail for an executor that leaves the stack as it found it: the frame unwinds from before
// the instruction.
void VM_FailAtInstruction(VMExec* frame, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Ends the frame at once (the error report's abandonExecution).
void VM_Abandon(VMExec* frame);

// The cells of node `node` of the frame's running block, released from `sp` upwards (with-loops
// closed, self and other restored) down to those of node `keep` (0, the empty stack: all of
// them), which stay; the stack pointer above what stays.
uint8_t* VM_ReleaseCells(uint8_t* sp, VMExec* frame, int32_t node, int32_t keep = 0);
// Releases a value cell's payload and leaves it undefined.
inline void VM_ReleaseValue(ScriptValue& value) {
    value.FreePayload();
    value = ScriptValue::OfKind(VALUE_UNDEFINED);
}

// A branch of the running instruction to its target.
void VM_Jump(VMExec* frame, uint32_t word);

// The executors of this part of the engine.
uint8_t* DoBranch(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame);
uint8_t* DoBranchTrue(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame);
uint8_t* DoBranchFalse(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame);
uint8_t* DoCall(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame);
uint8_t* DoCallBuiltin(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame);
uint8_t* DoCallScript(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame);
uint8_t* DoRet(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame);
uint8_t* DoExit(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame);

// Frees the record's try hooks.
void VM_FreeTryHooks(VMCallRecord* record);
// The call record `pops` records below the frame's current one (the oldest when fewer exist).
VMCallRecord* VM_RecordAbove(VMExec* frame, int32_t pops);
// The record that was current when `record`'s call was made; null for the oldest.
VMCallRecord* VM_PreviousRecord(const VMExec* frame, const VMCallRecord* record);
// A record's position, as a distance from the stack block's end.
int64_t VM_StackPosition(VMExec* frame, const VMCallRecord* record);
