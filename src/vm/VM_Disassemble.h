// Listings of bytecode: one line per instruction with its offset, its bytes, the mnemonic with
// its type suffixes, and its operand (a constant, a builtin's name, a variable's name between
// dollar signs, a quoted string, a branch target).
#pragma once
#include <cstdint>

#include "core/Code_Support.h"

class tagIConsole;

// The mnemonic of an opcode byte; a byte outside the opcode table is named after its executor.
const char* VM_OpcodeName(uint8_t opcode);
// The listing suffix of a data type (".d", ".ds", ".e", ...); "" for the types without one.
const char* VM_TypeSuffix(int32_t dataType);

// Lists the instruction at `offset` of `size` bytes of code; the offset of the next instruction.
// An operand that would run past the code is listed as "<truncated>".
int32_t VM_DisassembleInstruction(const char* unit, const uint8_t* code, int32_t size, int32_t offset,
                                  tagIConsole* console);
// Lists the whole block.
void VM_Disassemble(const char* unit, const VMBuffer& block, tagIConsole* console);
