// The operators of the bytecode: arithmetic, bitwise logic and shifts, negation and not,
// conversion and comparison. Each takes its operands from the top of the stack, typed by the
// word's two data types (a variable counting as its kind), and leaves one result cell.
//
// Most operators have a second meaning chosen by the mode bits of the word: the semantics of the
// script object model. Those words, and pushenv's object-model form (bit 23), all go through one
// seam, VM_ModelOperator, which the object model installs; without it they end their frame. The
// installed executor sees the word as the table would: its operands are the cells the verifier
// checked for that word, and it leaves the result cell the verifier expects (a value; a bool for
// set, for not's mode 1 and for conv's bit 8; a with-loop record for pushenv).
#pragma once
#include <cstdint>

#include "core/Value_Script.h"
#include "vm/VM_Exec.h"

// An operand as the typed semantics sees it: d, i, l, b or s (a variable counts as its kind).
struct VMOperand {
    int32_t type = 0;
    union {
        double d = 0;
        int32_t i;
        int64_t l;
        ScriptString* s;  // borrowed from the cell
    };
    static VMOperand Real(double x) {
        VMOperand o;
        o.type = 0;
        o.d = x;
        return o;
    }
    static VMOperand Int(int32_t x) {
        VMOperand o;
        o.type = 2;
        o.i = x;
        return o;
    }
    static VMOperand Long(int64_t x) {
        VMOperand o;
        o.type = 3;
        o.l = x;
        return o;
    }
    static VMOperand String(ScriptString* x) {
        VMOperand o;
        o.type = 6;
        o.s = x;
        return o;
    }
};

// Why a variable's kind cannot be an operand; the order of the texts in the members' tables.
enum VMKindFault : int32_t {
    VM_KIND_TAKEN = -1,
    VM_KIND_ARRAY = 0,
    VM_KIND_POINTER = 1,
    VM_KIND_UNDEFINED = 2,
    VM_KIND_MALFORMED = 3,
};

// Reads the cell of `type` at `cell`: reals and bools in a variable count as d, strings as s,
// int32 as i, int64 as l; other kinds are refused with their reason.
VMKindFault VM_TakeOperand(int32_t type, const uint8_t* cell, VMOperand& out);
// Drops what a cell of `type` holds (a string reference, a value's payload).
void VM_ReleaseCell(int32_t type, uint8_t* cell);
// Writes `result` as a cell of `cellType`: a variable gets the result's own kind; a string result
// hands its reference over.
void VM_PutResult(int32_t cellType, uint8_t* cell, const VMOperand& result);
// A cell of `cellType` that holds nothing (real 0, or an undefined value).
void VM_PutBlank(int32_t cellType, uint8_t* cell);

inline bool VM_IsNumberOperand(const VMOperand& o) { return o.type == 0 || o.type == 2 || o.type == 3; }
// Integer views of numeric operands: int32 sign-extended, reals truncated by the runtime's rule.
int64_t VM_OperandLong(const VMOperand& o);
double VM_OperandReal(const VMOperand& o);

// A binary operator of the typed semantics: its texts and its computation.
struct VMBinaryMember {
    int32_t op;  // executor index
    // Per side (0 the right operand, the top cell; 1 the left): the prefix of the kind texts, the
    // texts of the four refused kinds, and the text for a string (null when strings are taken).
    const char* prefix[2];
    const char* const* kinds[2];
    const char* stringText[2];
    const char* error;  // a pair the member does not take
    // The result of the pair; false for a pair it does not take, or with `fault` set when the
    // operation itself fails (a division by zero).
    bool (*compute)(const VMOperand& left, const VMOperand& right, uint32_t word, VMOperand& result, const char*& fault);
};

// The two top cells as reals when they are numbers with a real among them (d and i cells, values
// holding reals, bools or int32s): the pairs the typed semantics computes in reals, and none of
// them holds anything to release. False for every other pair.
bool VM_RealPair(uint32_t word, const uint8_t* sp, double& left, double& right);

// Runs a binary member on the two top cells.
uint8_t* VM_Binary(const VMBinaryMember& member, uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame);

// The kind texts most members use.
extern const char* const VM_KindTexts[4];

// ---- the object model's seam ----

// Whether the word asks for the object model's semantics (its mode bits, conv's bits 8 and 9,
// the comparison kinds from 7).
bool VM_ModelSemantics(uint32_t word);
// Runs an operator word by the object model's semantics.
uint8_t* VM_ModelOperator(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame);
// The object model installs its operators here; null takes them away.
void VM_SetModelOperator(VMExecutor executor);

// The executors.
uint8_t* DoAdd(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame);
uint8_t* DoSub(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame);
uint8_t* DoMul(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame);
uint8_t* DoDiv(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame);
uint8_t* DoRem(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame);
uint8_t* DoMod(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame);
uint8_t* DoAnd(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame);
uint8_t* DoOr(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame);
uint8_t* DoXor(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame);
uint8_t* DoShl(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame);
uint8_t* DoShr(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame);
uint8_t* DoNeg(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame);
uint8_t* DoNot(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame);
uint8_t* DoConv(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame);
uint8_t* DoSet(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame);
