// The interpreter's side of the remote debugger: the step and break requests, the debug loop's
// checks before each instruction, and the break word's executor.
//
// The debugger itself lives beside this layer and keeps the breakpoint table; it reaches the
// interpreter through VM_DebugState and installs its operations as hooks. Until it does, the
// hooks answer as with no debugger connected: no server, nothing to tick, remove, insert or wait
// for.
#pragma once
#include <cstdint>

struct VMExec;

constexpr uint32_t VM_BREAKPOINT_WORD = 0xFFFF0000u;  // written over a breakpoint's instruction
constexpr uint32_t VM_STEP_WORD = 0xFF0F0000u;        // stands for the instruction where a step stops

// A break word of sub-kind 0: one of the two above, or any other the debugger may write.
inline bool VM_IsStopWord(uint32_t word) { return word >= 0xFF000000u && (word & 0xFFFF) == 0; }

enum VMStepMode : int32_t { VM_STEP_NONE = -1, VM_STEP_INTO = 0, VM_STEP_OVER = 1, VM_STEP_OUT = 2 };

// The debugger's state that the interpreter reads and VM_Init clears.
struct VMDebugState {
    int32_t stepMode = VM_STEP_NONE;
    const char* stepSource = nullptr;  // the source text the step started in
    int32_t stepLine = -1;
    int32_t stepDepth = 0;
    bool breakRequest = false;
    int64_t lastTick = 0;            // microseconds of the last debugger tick
    int32_t instructionCounter = 0;  // the debug loop's count towards the next tick
};
VMDebugState& VM_DebugState();

struct VMDebugHooks {
    bool (*serverExists)();       // a debug server is up: code runs in the debug loop
    void (*tick)();               // serves the debugger now and then while code runs
    void (*removeBreakpoints)();  // puts the saved words back
    void (*insertBreakpoints)();  // writes the break words again
    void (*waitWhilePaused)();
};
// Installs the debugger's operations; null members answer as with no debugger connected.
void VM_SetDebugHooks(const VMDebugHooks& hooks);
const VMDebugHooks& VM_DebugHooks();

// The debug loop's look at the instruction word it is about to run: every 20,001st instruction
// it may tick the debugger; a step that reaches its stop, or a break request, turns the word into
// the step word. The word to run.
uint32_t VM_DebugWord(VMExec* frame, uint32_t word);

// The break word's executor (reached through popz): the game pauses for the debugger, then the
// instruction the word stands for runs. A break word found there again ends the frame.
uint8_t* DoBreak(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame);
