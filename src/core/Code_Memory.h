// Memory and text helpers that compiled code and the interpreter call.
#pragma once
#include <cstddef>
#include <cstdint>

class QxObjectBase;

// A new memory-manager block holding the first `length` bytes of the text and a zero byte.
char* Code_CopyText(const char* text, size_t length);
// A new memory-manager copy of the text; null stays null.
char* Code_CopyText(const char* text);
// Code_CopyText, allocated under the name "string copy" on the memory trace's call-name stack.
char* VM_StringCopy(const char* text);
// Memory-manager blocks: allocation without clearing, reallocation, and freeing (null is fine).
void* Code_Main_Alloc(uint32_t size);
void* Code_Main_Realloc(void* block, uint32_t size);
void Code_Main_Free(void* block);
void VM_Free(void* block);
// The text's length up to its NUL, or n when no NUL occurs in its first n bytes.
size_t String_BoundedLength(const char* text, size_t n);
// Operand bytes of an instruction's data type (type AND 15): 8 for 0 and 3, 4 for 1, 2, 4, 5
// and 6, else 0.
int32_t VM_OperandSize(int32_t dataType);
// A new object with `slotCount` unset slots and no prototype: the locals of a call.
QxObjectBase* VM_NewScopeObject(int32_t slotCount);
