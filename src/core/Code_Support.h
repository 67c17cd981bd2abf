// The code units that events and scripts run, the one entry that runs them, and the chain of
// stack-trace frames that compiled routines keep for error reports.
//
// A game's code is either compiled into the program (reached through the link record's function
// table) or bytecode in the data image (run by the interpreter). Both kinds live in CCode
// objects, listed in one code table, and both run through Code_Main_Execute.
#pragma once
#include <cstdint>

#include "core/Value_Script.h"

class CInstance;
struct GameCodeLinkInfo;

// ---- compiled code ----

// Each compiled routine keeps one on its own stack while it runs; the chain runs from the
// innermost routine outwards.
struct StackTraceFrame {
    StackTraceFrame* previous;
    const char* name;  // "vsl_Script_" or "vsl_Object_" and the routine's source name
    int32_t line;      // the statement being executed; negative when the routine gives none
};

// Links a frame in front of the chain for the length of a compiled routine's body and restores
// the head on every way out. Compiled routines set the line before each statement.
class StackTraceScope {
public:
    StackTraceScope(StackTraceFrame*& head, const char* name) : head_(head), frame_{head, name, -1} {
        head = &frame_;
    }
    ~StackTraceScope() { head_ = frame_.previous; }
    StackTraceScope(const StackTraceScope&) = delete;
    StackTraceScope& operator=(const StackTraceScope&) = delete;

    void Line(int32_t line) { frame_.line = line; }

private:
    StackTraceFrame*& head_;
    StackTraceFrame frame_;
};

using CompiledEventRoutine = void (*)(CInstance* self, CInstance* other);
// Element k of `args` points at argument k. The routine writes its return value into `result`
// and returns it; a path that returns nothing leaves `result` as the caller passed it.
using CompiledScriptRoutine = ScriptValue& (*)(CInstance* self, CInstance* other, ScriptValue& result, int32_t argc,
                                               ScriptValue** args);

// One entry of the compiled game's function table. Exactly one of the routines is set, so the
// runner never calls a routine through the wrong type.
struct CompiledFunctionEntry {
    const char* name;
    CompiledScriptRoutine script;
    CompiledEventRoutine event;
};

// ---- bytecode ----

// The interpreter's view of one block of bytecode inside the data image (or of a line table in
// the debug-information file). The blocks belong to the image, never to the code object.
struct VMBuffer {
    int32_t size;  // bytes of code
    // The code record's words that describe its code, of the newer layout (both 0 in the older):
    // the locals word (VMBUFFER_LOCALS_WORD) and the offset of the code's entry inside a block of
    // instructions that several records share (VMBUFFER_ENTRY_OFFSET; 0 for the code that starts
    // the block, a script's top-level code).
    uint32_t header[2];
    const uint8_t* instructions;
};
inline constexpr int VMBUFFER_LOCALS_WORD = 0;
inline constexpr int VMBUFFER_ENTRY_OFFSET = 1;

class CCode;

// What the interpreter lends the code objects of a bytecode game. Until it is installed such
// objects get no bytecode and run nothing.
struct CodeInterpreter {
    // Gives a code object of the "CODE" chunk its bytecode, name, source text and line table.
    void (*bind)(CCode& code);
    // Runs the code's bytecode for (self, other) into `result`.
    void (*run)(CCode& code, CInstance* self, CInstance* other, ScriptValue& result, int32_t argument);
};
void Code_SetInterpreter(const CodeInterpreter& interpreter);

// ---- the game's code ----

// The game's link record, which the loader hands over and keeps from the game's load to
// shut-down; null for a game played from its file without one. Either setter below also lets the
// profiler's report name code regions after the listed code objects.
void Code_SetLinkInfo(const GameCodeLinkInfo* link);
const GameCodeLinkInfo* Code_LinkInfo();
// True when the game's code is compiled into the program: its link record has a function table.
// False when it runs as bytecode, or has no code.
bool Runner_IsCompiledMode();
// The function-table entry of a code index; null outside the table or without a link record.
const CompiledFunctionEntry* Code_CompiledEntry(int32_t index);
// The innermost compiled routine's frame; null when none runs.
StackTraceFrame* Code_StackTraceHead();

// Whether the data image has a "CODE" chunk, and its entry count, as the loader found them.
void Code_SetImageCode(bool present, int32_t count);
bool Code_ImageHasCode();
// The "CODE" chunk's entry count when the image has one, else the link record's function count.
int32_t Code_GameCodeCount();
// True when the game's code is compiled in or the image has a "CODE" chunk: resources then name
// their code by index.
bool Code_GameHasCode();

// ---- code objects ----

inline constexpr int32_t CODE_KIND_CONSTANT = 3;

class CCode {
public:
    // A code object for `index` of the game's code: bound to the compiled routine of that index,
    // or (bytecode games) to the chunk's entry. Objects with an index of 0 or more join the
    // global list.
    CCode(int32_t index, int32_t kindFlag);
    // Leaves the global list; the bytecode blocks stay with the image.
    virtual ~CCode();
    CCode(const CCode&) = delete;
    CCode& operator=(const CCode&) = delete;

    bool HasBytecode() const { return m_pBytecode != nullptr; }

    CCode* m_pNext = nullptr;  // the global list, newest first
    CCode* m_pPrev = nullptr;
    int32_t m_kind;  // 1, or 2 when made with the flag 1; CODE_KIND_CONSTANT; <= 0 runs nothing
    // For bytecode the debug file's source text (null when it gives none); empty for compiled
    // code and for an index outside the chunk.
    const char* m_pSource = "";
    ScriptValue m_constant;  // what a constant code object returns; owned
    VMBuffer* m_pBytecode = nullptr;
    VMBuffer* m_pLineTable = nullptr;
    const char* m_pName = nullptr;
    int32_t m_index;  // negative for code that is not listed
    const CompiledFunctionEntry* m_pCompiled = nullptr;
    // From the locals word of a newer-layout code record, else 0: bits 0-15 the count of locals,
    // bits 16-30 the count of arguments, bit 31 the flags.
    int32_t m_localsCount = 0;
    int32_t m_argumentsCount = 0;
    int32_t m_codeFlags = 0;
};

// Appends a table slot for a code index (a code object when the game has code and the index is
// not -1, else null) and returns its position; 0, appending nothing, while the game has no code.
int32_t Code_Main_AddCode(int32_t index, int32_t kindFlag);
// Null outside [0, count).
CCode* Code_Main_GetCode(int32_t position);
int32_t Code_Main_Count();
// The global list of code objects, newest first.
CCode* Code_ListHead();
int32_t Code_ListCount();

// Runs the code for (self, other): its compiled routine, its bytecode (timed as a code region
// while profiling), or its constant into `result`. Clears the runtime error flag first; does nothing while code execution is off
// ("-oldexec"). Always true: errors are reported where they happen.
bool Code_Main_Execute(CInstance* self, CInstance* other, CCode* code, ScriptValue& result, int32_t argument);
bool Code_Main_ExecuteChecked(CInstance* self, CInstance* other, CCode* code, ScriptValue& result, int32_t argument);
bool Code_Main_ExecuteWithResult(CInstance* self, CInstance* other, CCode* code, ScriptValue& result,
                                 int32_t argument);

// Deletes the table's code objects and forgets the link record, the image's code and the
// interpreter. Code objects that scripts and events own stay listed until their owners go.
void Code_ResetState();
