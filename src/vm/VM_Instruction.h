// The bytecode's instruction word, its data types and opcodes, and the two sizes of a cell.
//
// A cell has two sizes. The bytecode's own size (VM_CellSize) is what its byte counts mean (the
// stack shuffle's distances, dup's run of bytes). The machine's size (VM_SlotSize) is what a cell
// takes on our value stack: every cell is a multiple of 8 bytes, so that the 16-byte values that
// builtins receive as argument arrays stay aligned, and a string cell holds a whole pointer. The
// verifier translates the first into the second once, when a block is prepared.
#pragma once
#include <cstdint>

enum VMDataType : int32_t {
    VM_TYPE_DOUBLE = 0,
    VM_TYPE_FLOAT = 1,
    VM_TYPE_INT = 2,
    VM_TYPE_LONG = 3,
    VM_TYPE_BOOL = 4,
    VM_TYPE_VARIABLE = 5,
    VM_TYPE_STRING = 6,
    VM_TYPE_DEBUG_STRING = 7,
    VM_TYPE_DELETE = 8,   // pop: delete the variable (object model)
    VM_TYPE_DECLARE = 9,  // pop: declare a scope variable (object model)
    VM_TYPE_EXTRA = 15,
    // Not a type of the bytecode: the cell of a running with-loop, which only pushenv makes and
    // popenv takes.
    VM_TYPE_WITH = 16,
};

// Executor indices: bits 24-28 of the word.
enum VMOpIndex : int32_t {
    VM_OP_PUSH = 0,
    VM_OP_PUSH_LOCAL = 1,
    VM_OP_PUSH_GLOBAL = 2,
    VM_OP_PUSH_BUILTIN = 3,
    VM_OP_PUSH_IMMEDIATE = 4,
    VM_OP_POP = 5,
    VM_OP_DUP = 6,
    VM_OP_CONV = 7,
    VM_OP_MUL = 8,
    VM_OP_DIV = 9,
    VM_OP_REM = 10,
    VM_OP_MOD = 11,
    VM_OP_ADD = 12,
    VM_OP_SUB = 13,
    VM_OP_AND = 14,
    VM_OP_OR = 15,
    VM_OP_XOR = 16,
    VM_OP_NEG = 17,
    VM_OP_NOT = 18,
    VM_OP_SHL = 19,
    VM_OP_SHR = 20,
    VM_OP_SET = 21,
    VM_OP_BRANCH = 22,
    VM_OP_BRANCH_TRUE = 23,
    VM_OP_BRANCH_FALSE = 24,
    VM_OP_CALL = 25,
    VM_OP_PUSH_ENV = 26,
    VM_OP_POP_ENV = 27,
    VM_OP_RET = 28,
    VM_OP_EXIT = 29,
    VM_OP_POPZ = 30,
    VM_OP_BREAK = 31,
};

constexpr uint32_t VM_FLAG_OPERAND = 1u << 30;
constexpr uint32_t VM_BREAK_WORDS = 0xFF000000u;      // words from here on are break words
constexpr uint32_t VM_BREAK_INDEX_CHECK = 0xFFFF;     // the break sub-kind of the array index check
constexpr int32_t VM_ARRAY_INDEX_LIMIT = 32000;

// Variable reference bits (operand of push and pop with a variable).
constexpr uint32_t VM_REF_ID_MASK = 0x0FFFFFFF;
constexpr uint32_t VM_REF_NOT_CONFIGURABLE = 1u << 28;
constexpr uint32_t VM_REF_INSTANCE_IN_WORD = 1u << 29;
constexpr uint32_t VM_REF_INSTANCE_ID = 1u << 30;
constexpr uint32_t VM_REF_NO_INDEX = 1u << 31;
// The reference of pushv and popv, which carry none: no id, no array index, the scope in the word.
constexpr uint32_t VM_REF_IDLESS = VM_REF_NO_INDEX | VM_REF_INSTANCE_IN_WORD;

// Scope codes of variable access.
enum VMScope : int32_t {
    VM_SCOPE_SELF = -1,
    VM_SCOPE_OTHER = -2,
    VM_SCOPE_ALL = -3,
    VM_SCOPE_NOONE = -4,
    VM_SCOPE_GLOBAL = -5,
    VM_SCOPE_BUILTIN = -6,
    VM_SCOPE_LOCAL = -7,
    VM_SCOPE_LOCAL_OR_SELF = -8,
    VM_SCOPE_MEMBER = -9,
    VM_SCOPE_MEMBER_KEY = -10,
    VM_SCOPE_MODEL_CHAIN = -11,
    VM_SCOPE_VM_CHAIN = -12,
    VM_SCOPE_ARGUMENT = -13,
    VM_SCOPE_NOTHING = -14,
};

// Function ids of call by id.
constexpr int32_t VM_FUNCTION_SCRIPT = 100000;
constexpr int32_t VM_FUNCTION_SCRIPT_EXECUTE = 499999;
constexpr int32_t VM_FUNCTION_EXTENSION = 500000;

inline int32_t VM_OpIndex(uint32_t word) { return int32_t((word >> 24) & 0x1F); }
inline int32_t VM_Type1(uint32_t word) { return int32_t((word >> 16) & 0xF); }
inline int32_t VM_Type2(uint32_t word) { return int32_t((word >> 20) & 0xF); }
inline bool VM_HasOperand(uint32_t word) { return (word & VM_FLAG_OPERAND) != 0; }
inline int32_t VM_Low16(uint32_t word) { return int32_t(int16_t(word & 0xFFFF)); }
// The signed branch offset in words, bits 0-22.
inline int32_t VM_BranchWords(uint32_t word) { return int32_t(word << 9) >> 9; }

// The bytecode's cell sizes: 8 for d and l, 16 for v, 4 for f, i, b and s, 0 above s.
int32_t VM_CellSize(int32_t dataType);
// Bytes of the instruction word and its operand.
int32_t VM_InstructionSize(uint32_t word);

// The machine's cell size: 16 for a variable, 32 for a with-loop's record, 8 for every other cell.
constexpr int32_t VM_SLOT = 8;
constexpr int32_t VM_VALUE_SLOT = 16;
constexpr int32_t VM_WITH_SLOT = 32;
inline int32_t VM_SlotSize(int32_t dataType) {
    return dataType == VM_TYPE_VARIABLE ? VM_VALUE_SLOT : dataType == VM_TYPE_WITH ? VM_WITH_SLOT : VM_SLOT;
}

// The with-loop forms: pushenv's object-model target, popenv's break-out form (types byte 0xF0).
constexpr uint32_t VM_WITH_OBJECT = 1u << 23;
inline bool VM_IsWithBreakOut(uint32_t word) { return ((word >> 16) & 0xFF) == 0xF0; }
