/*
 * Lets a connected debugger stop running bytecode. The debug loop passes each word through
 * VM_DebugWord, which hands it back or answers with the step word; DoBreak then waits for the
 * debugger and runs the instruction found in the code. Requests and hooks live in the shared
 * VM_State, so a break request is met by whichever frame asks next.
 */
#include "vm/VM_Debug.h"

#include "core/Profiler_Core.h"
#include "core/Timing_Clock.h"
#include "vm/VM_Buffer.h"
#include "vm/VM_Cells.h"
#include "vm/VM_Exec.h"
#include "vm/VM_Instruction.h"
#include "vm/VM_Lines.h"
#include "vm/VM_State.h"

namespace {

constexpr int32_t kTickInstructions = 20000;
constexpr int64_t kTickMicros = 500000;

bool NoServer() { return false; }
void Nothing() {}

// Whether a step stops at the running instruction: a line other than the step's, in code with
// source, at the depth the step mode asks for.
bool StepStops(const VMExec* frame, const VMDebugState& debug) {
    const char* source = frame->block->source;
    if (!source) return false;
    const VMLineEntry* entry = VM_FindLineEntry(frame->block->lines, frame->current);
    const int32_t line = VM_GetSourceLineNumber(entry, source, nullptr);
    // Both must match, so the remaining instructions of the starting line pass without a stop.
    if (source == debug.stepSource && line == debug.stepLine) return false;
    switch (debug.stepMode) {
    case VM_STEP_INTO: return true;
    case VM_STEP_OUT: return frame->callDepth <= debug.stepDepth && source != debug.stepSource;
    // A step over lets deeper calls run through: begun at depth 2, it ignores depth 3 and stops at
    // 2, or at 1 after a return.
    default: return frame->callDepth <= debug.stepDepth;
    }
}

}  // namespace

VMDebugState& VM_DebugState() { return VM_State().debug; }

void VM_SetDebugHooks(const VMDebugHooks& hooks) {
    VMDebugHooks& h = VM_State().debugHooks;
    h.serverExists = hooks.serverExists ? hooks.serverExists : NoServer;
    h.tick = hooks.tick ? hooks.tick : Nothing;
    h.removeBreakpoints = hooks.removeBreakpoints ? hooks.removeBreakpoints : Nothing;
    h.insertBreakpoints = hooks.insertBreakpoints ? hooks.insertBreakpoints : Nothing;
    h.waitWhilePaused = hooks.waitWhilePaused ? hooks.waitWhilePaused : Nothing;
}

const VMDebugHooks& VM_DebugHooks() {
    VMDebugHooks& h = VM_State().debugHooks;
    // VM_SetDebugHooks leaves no member null, so this one being null shows that nothing has been
    // installed yet.
    if (!h.serverExists) VM_SetDebugHooks({});
    return h;
}

uint32_t VM_DebugWord(VMExec* frame, uint32_t word) {
    const VMDebugHooks& hooks = VM_DebugHooks();
    if (!hooks.serverExists()) return word;
    VMDebugState& debug = VM_DebugState();
    if (++debug.instructionCounter > kTickInstructions) {
        // The count restarts even when it is too early to tick, which keeps clock reads rare.
        debug.instructionCounter = 0;
        const int64_t now = Timing_Now();
        if (now - debug.lastTick > kTickMicros) {
            debug.lastTick = now;
            hooks.tick();
        }
    }
    const bool stop = debug.breakRequest || (debug.stepMode >= VM_STEP_INTO && StepStops(frame, debug));
    if (!stop) return word;
    debug.breakRequest = false;
    debug.stepMode = VM_STEP_NONE;
    return VM_STEP_WORD;
}

uint8_t* DoBreak(uint32_t, uint8_t* sp, const uint8_t*, VMExec* frame) {
    const VMDebugHooks& hooks = VM_DebugHooks();
    g_Profiler.SetPaused(true);
    // The loop has already moved pc past the break word; the word beneath is read from its start.
    frame->pc = frame->current;
    hooks.removeBreakpoints();
    if (hooks.serverExists()) hooks.waitWhilePaused();
    const uint32_t word = VM_OperandWord(frame->code + frame->pc);
    if (VM_IsStopWord(word)) {
        // The breakpoint went while its word stayed in the code: running it again would loop.
        hooks.insertBreakpoints();
        VM_Fail(frame, "Break word without its instruction at offset %d of %s", frame->pc, frame->name);
        return sp;
    }
    // pc must stand after the instruction before it runs, because a script call saves it as the
    // return address.
    frame->pc += VM_InstructionSize(word);
    sp = VM_ExecutorTable[VM_OpIndex(word)](word, sp, frame->code + frame->current + 4, frame);
    VM_State().current = frame;
    hooks.insertBreakpoints();
    return sp;
}
