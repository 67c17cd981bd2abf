// With-loops of bytecode: pushenv gathers the targets and makes the loop's record, a cell of its
// own on the stack; each popenv moves self to the next target and jumps back, or ends the loop,
// freeing the targets and restoring self and other. The targets are gathered as compiled code
// gathers them (WithIterator), and the record frees them on every way out: the loop's end, the
// break-out form, and a frame that ends while the loop runs.
//
// The record is a WithIterator in a cell of VM_WITH_SLOT bytes. pushenv's object-model form goes
// through the object model's seam (VM_Operators.h), which makes the record of one pass itself:
// the saved self and other, no targets, and self set to the object.
#pragma once
#include <cstdint>

struct VMExec;

uint8_t* DoPushEnv(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame);
uint8_t* DoPopEnv(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame);

// pushenv's object-model form, behind the operators' seam: a with-block of one pass over the
// script object on top of the stack, which becomes self (other the old self).
uint8_t* VM_PushEnvObject(uint32_t word, uint8_t* sp, VMExec* frame);

// Ends the loop of the record at `cell` from outside it (a frame or an exception leaving the
// loop): frees its targets and restores the frame's self and other.
void VM_CloseWith(uint8_t* cell, VMExec* frame);
