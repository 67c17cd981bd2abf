// The interpreter's module state (main thread only) and its reset.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Value_Script.h"
#include "vm/VM_Debug.h"
#include "vm/VM_Lines.h"

struct VMBlock;
struct VMExec;

// Calls of extension ids leave the interpreter through this hook, which the runner installs.
using VMExtensionCall = bool (*)(int32_t index, int32_t argc, ScriptValue* args, ScriptValue& result);

struct VMState {
    VMExec* current = nullptr;  // the innermost running frame
    // The running unit's arguments: a run of values on a frame's stack, or the caller's array.
    ScriptValue* args = nullptr;
    int32_t argCount = 0;
    bool trace = false;
    // Lists each unit's block on the output console before it runs. Off at start; no option
    // turns it on, a test or a tool sets it.
    bool disassemble = false;
    uint32_t branches = 0;  // branch counter: messages are pumped every 4096 branches
    VMExtensionCall extensionCall = nullptr;
    // The debugger's operations, installed by the debugger, and its state.
    VMDebugHooks debugHooks{};
    VMDebugState debug;
    // The object model's semantics of the operators, installed by the object model.
    uint8_t* (*modelOperator)(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame) = nullptr;
    std::vector<const char*> strings;  // the image's string table, checked once
    int32_t localCount = 0;            // locals of each unit, as the image declares them
    // Instructions an outermost frame may run before it is ended; negative: no limit (the fuzz
    // target sets one).
    int64_t budget = -1;
    int64_t budgetLeft = -1;
    // Blocks by code index, made when a code object of that index is first bound.
    std::vector<std::unique_ptr<VMBlock>> blocks;
    // Line blocks made from the debug-information file, and the text of the last line looked up.
    std::vector<std::unique_ptr<VMLineBlock>> lineBlocks;
    char lineText[256] = {};
    bool installed = false;
    // How often the game's code entered the interpreter: code objects bound and units run.
    int64_t binds = 0;
    int64_t runs = 0;
};

VMState& VM_State();
// Sets the running unit's arguments, for the argument builtin variables too.
void VM_SetArguments(ScriptValue* args, int32_t count);
// Frees the blocks and forgets everything: the module's reset.
void VM_ResetState();
