// Scripts: the game's named routines, a resource kind like sprites or rooms, called by index
// with up to 15 arguments. In a compiled game each script is bound to a routine of the link
// record's function table; in a bytecode game to a code object of the image's "CODE" chunk.
//
// Script_Perform is the one way the runner calls a script. It sets the current arguments (which
// the argument builtin variables read and write) for the length of the call and restores the
// caller's afterwards, so nested calls see their own.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "core/Value_Script.h"

class CCode;
class CInstance;
struct CompiledFunctionEntry;

// One record of the "SCPT" chunk, read: the script's name and, as the game holds scripts, its
// code index (the game has code) or its source text.
struct ScriptRecord {
    bool present = false;  // false: an empty slot
    const char* name = nullptr;
    int32_t codeIndex = -1;
    const char* text = nullptr;
};

class CScript {
public:
    CScript() = default;
    virtual ~CScript();
    CScript(const CScript&) = delete;
    CScript& operator=(const CScript&) = delete;

    // Takes the record's name and its code index or a copy of its text; drops earlier code.
    void LoadFromChunk(const ScriptRecord& record);
    // Binds the script to its compiled routine or a new code object; false when neither exists.
    bool PrepareCode();
    CCode* GetCode() const { return m_pCode; }
    // The script's own text; empty for a script held as a code index.
    const char* GetText() const { return m_pText ? m_pText : ""; }

    CCode* m_pCode = nullptr;  // owned
    const CompiledFunctionEntry* m_pCompiled = nullptr;
    // One of the two: the code index when the game has code, else the script's source text.
    int32_t m_codeIndex = -1;
    char* m_pText = nullptr;  // memory-manager copy
    char* m_pName = nullptr;  // memory-manager copy
};

// Fills the table with one slot per record, replacing the scripts it held.
void Script_LoadRecords(std::span<const ScriptRecord> records);
// The code indices of the global-initialisation code that Script_Prepare runs.
void Script_SetGlobalInit(std::vector<int32_t> codeIndices);

// Deletes every script and name; the table, the global-initialisation list and the current
// arguments become empty. The module's reset.
void Script_Free();
int32_t Script_Count();
bool Script_Exists(int32_t index);
// "<undefined>" for an index without a script.
const char* Script_GetName(int32_t index);
// The last slot of exactly that name; -1 when none.
int32_t Script_Find(const char* name);
// Null outside the table.
CScript* Script_Get(int32_t index);

// Binds every script, then runs the global-initialisation code once and, with the object model
// on, each script's top-level code (bytecode that starts its block) once, all with the global
// object as self and other and no event running. A script that cannot be bound is a fatal
// "COMPILATION ERROR in Script: ..." and gives false.
bool Script_Prepare();

// A run of script arguments: `count` arguments in an array of `slots` values (at least count)
// that the script may read and write.
struct ScriptArguments {
    ScriptValue* values = nullptr;
    int32_t count = 0;
    int32_t slots = 0;
};

// The arguments of the script now running; none outside scripts.
const ScriptArguments& Script_CurrentArguments();
// Makes `arguments` the running script's: the interpreter's calls between bytecode scripts keep
// their arguments on its own stack.
void Script_SetCurrentArguments(const ScriptArguments& arguments);
// Argument slot `slot` of the running script for writing; a slot the caller did not provide (or
// no running script) is refused with the fatal "illegal access of argument, argument is not
// provided to script", and the result is null.
ScriptValue* Script_ArgumentSlotForWrite(int32_t slot);

// Runs script `index` for (self, other) with the first `count` arguments of `holder` (none when
// null; never more than it holds) into `result`. The arguments are consumed: every slot of the
// holder is released and left undefined. False, running nothing, for an index without a script;
// false too when the run left an error captured (errors captured, not reported), whose text
// then reads "In script <name>:" and the error's own text on the next line.
bool Script_Perform(int32_t index, CInstance* self, CInstance* other, int32_t count, ScriptValue& result,
                    ScriptArguments* holder);

// The largest block of arguments Script_PerformCopies hands a script: script_execute's.
inline constexpr int32_t kScriptCopySlots = 16;
// Runs script `index` as the builtins that call scripts do: with copies of `count` values in a
// block of `slots` (count <= slots <= kScriptCopySlots), and an error the run left captured is
// reported again as a non-fatal runtime error. The copies are released whether the script ran or
// not. False, running nothing, for an index without a script.
bool Script_PerformCopies(int32_t index, CInstance* self, CInstance* other, const ScriptValue* values, int32_t count,
                          int32_t slots, ScriptValue& result);
