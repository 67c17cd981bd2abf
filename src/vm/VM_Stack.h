// The stack and variable executors: pushes and pops of constants, strings and variables of every
// scope, the scope-specific fast pushes, popz, dup and the array index check.
#pragma once
#include <cstdint>

#include "core/Value_Script.h"

struct VMExec;

uint8_t* DoPush(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame);
uint8_t* DoPushLocal(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame);
uint8_t* DoPushGlobal(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame);
uint8_t* DoPushBuiltin(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame);
uint8_t* DoPushImmediate(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame);
uint8_t* DoPop(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame);
uint8_t* DoDup(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame);
uint8_t* DoPopNull(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame);

// Turns the cell of `dataType` at `cell` into a value (reals for numbers, a bool, the value
// itself bit for bit, a string value holding the cell's reference); the address past the cell.
const uint8_t* VM_ReadCell(ScriptValue& out, int32_t dataType, const uint8_t* cell);
