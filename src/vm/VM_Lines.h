// Source lines of bytecode: the debug-information file gives each code unit a line block (pairs
// of a code offset and a position in the unit's source text, in ascending code offset) and the
// source text. These lookups turn a program counter into a line number and the line's text, for
// single steps, error reports and the debugger.
#pragma once
#include <cstdint>

#include <string>
#include <vector>

#include "core/Code_Support.h"

// One pair of a line block.
struct VMLineEntry {
    uint32_t codeOffset;      // byte offset of an instruction word in the unit's block
    uint32_t sourcePosition;  // position in the unit's source text
};

// The last entry whose code offset is at most `offset`; null for a null block or when the first
// entry already lies beyond it. The block's size is 8 bytes per entry.
const VMLineEntry* VM_FindLineEntry(const VMBuffer* lines, int32_t offset);

// The line number of the entry's position in `text`, counting from 1, or from the number of the
// last "#line " directive before it; -1 without an entry or text. When `name` is given and a
// directive counts, it receives a new copy of the directive's name (the caller frees it with
// MemoryManager_Free).
int32_t VM_GetSourceLineNumber(const VMLineEntry* entry, const char* text, char** name);

// The text of the entry's line (at most 255 bytes, whole characters) in a buffer that the next
// call overwrites; "<unknown source line>" without an entry or text.
const char* VM_GetSourceLineText(const VMLineEntry* entry, const char* text);

// The debug-information file's line block and source text of code unit `index`; null for each
// that the file does not give, or gives damaged. The block's entries stay inside the file.
struct VMUnitDebugInfo {
    VMBuffer* lines = nullptr;
    const char* source = nullptr;
};
VMUnitDebugInfo VM_UnitDebugInfo(int32_t index);
// The debug-information file's name of instance creation code `number` (numbered across every
// room's instances), or null when the file gives none. "INST" is laid out as "SCPT" is: a table
// of records, each naming its text.
const char* VM_InstanceCodeName(int32_t number);

// The error report's view of the running bytecode (ErrorServices::interpreterLocation): a line
// for each place it stands, innermost first (the instruction each frame runs, then the call of
// each caller in that frame), " at %s (line %d) - %s" with the unit's name (or the "#line" name
// that counts there), its line number and the line's text, or "at %s" with the unit's name when
// the unit has no line block. When the innermost place's "#line" name starts with "vsl_Object"
// the number its name ends in becomes `action`. False while no bytecode runs.
bool VM_ErrorLocation(std::string& lines, int32_t& action);

struct MemLogFrame;
// The allocation log's view of the running bytecode: per running frame, innermost first, its
// unit's name and the source line of its instruction (-1 without debug information); at most
// `max` are filled. The number of frames.
uint32_t VM_MemLogFrames(MemLogFrame* frames, uint32_t max);

// A line block as the interpreter keeps it: the entries copied out of the file.
struct VMLineBlock : VMBuffer {
    std::vector<VMLineEntry> entries;
};
