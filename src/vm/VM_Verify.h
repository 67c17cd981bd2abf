// The verifier: bytecode comes from outside (the data image), so each block is checked once,
// before it first runs, and a block that fails never runs.
//
// It follows every path from the unit's start and tracks the cells on the stack by data type:
// operands lie inside the block, branches land on instruction words of the block or its end,
// data types suit their opcode, string indices lie inside the string table, builtin and variable
// ids exist, every path into an instruction agrees on the cells below it, and nothing pops below
// the unit's own frame. What only the running program knows (a scope code read from the stack, a
// script id) the executors check.
//
// The cells at each instruction are kept as a node of a shared tree: a node is a cell's type and
// the node of the cells beneath it, and equal stacks share one node, so paths agree exactly when
// they bring the same node. The executors use the nodes to release what a frame leaves behind.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/Code_Builtins.h"

// A builtin as the checks see it: a call must give a count it takes, since a builtin reads its
// arguments by position.
struct VMBuiltinArgs {
    const char* name;
    BuiltinTakes takes;
};

// What the running game knows that the checks need.
struct VMVerifyLimits {
    int32_t stringCount = 0;
    std::vector<VMBuiltinArgs> builtins;  // by builtin id
    int32_t builtinVariableCount = 0;
    // The builtin that installs a script exception handler (-1: none). Its two arguments, pushed
    // as integer constants, are the byte offsets of the catch and finally code (-1: none); each
    // handler starts with the cells beneath the hook's arguments and the exception value on them.
    int32_t tryHookId = -1;
};

struct VMCellNode {
    int32_t type;    // data type of the top cell (VMDataType); e cells are recorded as i
    int32_t parent;  // node of the cells beneath; -1 for the empty stack
    int32_t depth;   // cells in the stack, this one included
    int32_t bytes;   // bytes those cells take on our stack
};

constexpr int32_t VM_NODE_EMPTY = 0;        // the empty stack
constexpr int32_t VM_NODE_UNREACHED = -1;

struct VMVerified {
    bool ok = false;
    std::string error;       // what failed, for the report
    int32_t errorOffset = 0;  // byte offset of the failing instruction

    std::vector<int32_t> offsets;  // byte offset of each instruction, in order
    std::vector<int32_t> state;    // per instruction: the node of the cells before it runs
    std::vector<int32_t> aux;      // per instruction: what its executor needs (dup and shuffle counts)
    int32_t endState = VM_NODE_UNREACHED;  // the cells when the code runs off its end
    std::vector<VMCellNode> nodes;         // node 0 is the empty stack
    int32_t maxBytes = 0;                  // the most bytes the unit's cells take at once
    // The byte offsets the unit's try hooks name: the only places an exception resumes at.
    std::vector<int32_t> handlers;
};

// The most cells a unit may keep on its stack at once.
constexpr int32_t VM_MAX_CELLS = 4096;

// The typed result of binary operator `op` (an executor index) on (left, right) cells: v when
// either is a variable, else by the pair; -1 when the operator does not take the pair.
int32_t VM_BinaryResultType(int32_t op, int32_t left, int32_t right);

// Checks `size` bytes of code from byte `start`.
VMVerified VM_Verify(const uint8_t* code, int32_t size, int32_t start, const VMVerifyLimits& limits);

// Packing of the shuffle's aux word: machine bytes moved beneath the top cell, and bytes dropped.
inline int32_t VM_ShuffleAux(int32_t movedBytes, int32_t droppedBytes) { return movedBytes | (droppedBytes << 16); }
inline int32_t VM_ShuffleMoved(int32_t aux) { return aux & 0xFFFF; }
inline int32_t VM_ShuffleDropped(int32_t aux) { return (aux >> 16) & 0xFFFF; }
