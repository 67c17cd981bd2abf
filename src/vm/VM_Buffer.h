// A prepared block of bytecode: the code of one entry of the "CODE" chunk with the tables that
// preparation builds once, before the block first runs. Preparation verifies the block; a block
// that fails is refused (reported once with its unit and offset) and never runs.
#pragma once
#include <cstdint>
#include <vector>

#include "core/Code_Support.h"
#include "vm/VM_Exec.h"
#include "vm/VM_Verify.h"

struct VMBlock : VMBuffer {
    int32_t start = 0;         // byte offset of the unit's first instruction
    const char* name = "";     // the unit's name, for messages
    VMBuffer* lines = nullptr;     // the debug file's line block, or null
    const char* source = nullptr;  // the debug file's source text, or null
    bool prepared = false;
    bool refused = false;
    // Strings past the image's table that the block may push: a debugger's watch brings its own.
    int32_t extraStrings = 0;
    std::vector<VMExecutor> handlers;  // one per instruction and a trailing null
    std::vector<int32_t> ends;         // per instruction: the byte offset after it
    std::vector<int32_t> offsetMap;    // per word: the instruction number starting there
    VMVerified verified;

    // Builds the tables on the first call; false when the block is refused.
    bool Prepare();

    // The node of the cells at byte offset `pc` (the code's end included).
    int32_t NodeAt(int32_t pc) const {
        return pc >= size ? verified.endState : verified.state[size_t(offsetMap[size_t(pc / 4)])];
    }
};

// The special handlers that preparation picks for the commonest forms.
uint8_t* DoPopLocalFast(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame);
uint8_t* DoConvIntToReal(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame);

// The 32 executors in index order.
extern const VMExecutor VM_ExecutorTable[32];
