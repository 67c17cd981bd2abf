// The table of builtin functions and the gate through which compiled code calls them.
//
// Every builtin family registers its names at start-up; the game's code resolves each name it
// uses to an id once (Code_Function_Find) and afterwards calls by table index. Entries keep the
// order of registration, so an entry's index is its builtin id.
#pragma once
#include <cstdint>
#include <span>

#include <sanitizer/asan_interface.h>

#include "core/Value_Script.h"

class CInstance;

// Arguments arrive as borrowed bit copies: a builtin reads them, copies what it keeps and never
// releases them. The result arrives as undefined.
using BuiltinRoutine = void (*)(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc,
                                ScriptValue* args);

constexpr int32_t BUILTIN_NAME_SIZE = 64;  // names are at most 63 bytes
constexpr int32_t BUILTIN_ARGS_ANY = -1;

// The argument counts a call from bytecode may give a builtin: from `least` to `most` (most
// BUILTIN_ARGS_ANY: no limit). Bytecode comes from outside, so its calls are held to these when it
// loads; native callers pass the counts their code was written with and are not checked.
//
// Usually a builtin takes exactly its registered count. Several are registered with a count their
// routine does not read (kept: the registry's counts are what scripts see), and their rows say what
// the routine takes. Every count a row takes reads only arguments that were passed: the routine
// checks the count, or reads a missing argument as its default.
struct BuiltinTakes {
    int32_t least;
    int32_t most;
};
constexpr BuiltinTakes BUILTIN_TAKES_REGISTERED{-1, -1};  // exactly the registered count
constexpr BuiltinTakes Takes(int32_t count) { return {count, count}; }
constexpr BuiltinTakes Takes(int32_t least, int32_t most) { return {least, most}; }
// What a builtin registered with `argCount` takes when its row says nothing.
constexpr BuiltinTakes Code_TakesOfCount(int32_t argCount) {
    return argCount == BUILTIN_ARGS_ANY ? BuiltinTakes{0, BUILTIN_ARGS_ANY} : Takes(argCount);
}
constexpr bool Code_TakesCount(const BuiltinTakes& takes, int32_t count) {
    return count >= takes.least && (takes.most == BUILTIN_ARGS_ANY || count <= takes.most);
}

struct BuiltinFunction {
    char name[BUILTIN_NAME_SIZE];
    BuiltinRoutine routine;
    int32_t argCount;  // BUILTIN_ARGS_ANY for any number
    uint8_t flag;      // stored and handed out; nothing acts on it
    int32_t reserved;  // always -1
    BuiltinTakes takes;
};

struct BuiltinTable {
    BuiltinFunction* entries;
    int32_t count;
    int32_t capacity;
};

// Ids handed out by Code_Function_Find besides builtin indices.
constexpr int32_t FUNCTION_ID_SCRIPT = 100000;          // + script index
constexpr int32_t FUNCTION_ID_SCRIPT_EXECUTE = 499999;  // "script_execute" when the game runs bytecode
constexpr int32_t FUNCTION_ID_EXTENSION = 500000;       // + extension function index
constexpr int32_t FUNCTION_ID_NONE = -1;

// The entry of the builtin that is running; null outside builtin calls. The argument readers
// name it in their messages.
extern const BuiltinFunction* g_pCurrentBuiltin;
// Its name, or null outside builtin calls: the memory trace names the call's allocations by it.
const char* Code_CurrentBuiltinName();

// Appends an entry and returns the new count. A name that does not fit the entry is refused with
// a console line (a registration mistake of ours), and the count is returned unchanged. The entry
// takes `takes`, or exactly its registered count.
int32_t Code_Function_Add(const char* name, BuiltinRoutine routine, int32_t argCount, uint8_t flag,
                          BuiltinTakes takes = BUILTIN_TAKES_REGISTERED);
// One row of a family's registration table.
struct BuiltinRegistration {
    const char* name;
    BuiltinRoutine routine;
    int32_t argCount;
    uint8_t flag = 0;
    BuiltinTakes takes = BUILTIN_TAKES_REGISTERED;
};
// Adds every row in order.
void Code_Function_AddAll(std::span<const BuiltinRegistration> table);
// Gives the first entry of that name a new routine; a missing name changes nothing.
void Code_Function_Replace(const char* name, BuiltinRoutine routine);
// Scripts first, then extension functions, then (with bytecode) "script_execute", then the
// builtins from index 0; names compare exactly. False and FUNCTION_ID_NONE when nothing matches.
bool Code_Function_Find(const char* name, int32_t& id);
// Fills the outputs for an index in [0, count); leaves them untouched otherwise.
void Code_Function_GetInfo(int32_t index, const char*& name, BuiltinRoutine& routine, int32_t& argCount,
                           uint8_t& flag);
// Frees the table (count and capacity 0) and clears the current builtin: the module's reset.
void Code_Function_Free();

// The table itself: the gate below reads it inline; everything else goes through the functions.
extern BuiltinTable g_BuiltinTable;
inline const BuiltinTable& Code_Function_Table() { return g_BuiltinTable; }

// Arguments are copied into one contiguous stack array: builtins index them, and a call must not
// allocate. Up to this many fit a fixed array in the caller's frame; more go through an out-of-line
// path that sizes the array to the call.
constexpr int32_t CODE_FRAME_ARGUMENTS = 8;

// Copies the arguments, readies the result and runs the builtin with the current builtin set.
// Inline, so that a call site that knows its argument count copies exactly that many.
inline ScriptValue& Code_RunBuiltin(const BuiltinFunction& entry, CInstance* self, CInstance* other,
                                    ScriptValue& result, int32_t argc, ScriptValue** args, ScriptValue* copies) {
    for (int32_t k = 0; k < argc; ++k) copies[k].CopyFields(*args[k]);  // the caller has just written them

    if (result.NeedsRelease()) result.FreePayload();
    result = ScriptValue::OfKind(VALUE_UNDEFINED);

    // Builtins that run script code make nested calls; the outer name must come back afterwards.
    const BuiltinFunction* outer = g_pCurrentBuiltin;
    g_pCurrentBuiltin = &entry;
    entry.routine(result, self, other, argc, copies);
    g_pCurrentBuiltin = outer;
    return result;
}

// The gate's path for more than CODE_FRAME_ARGUMENTS arguments.
ScriptValue& Code_CallBuiltinMany(CInstance* self, CInstance* other, ScriptValue& result, int32_t argc,
                                  int32_t index, ScriptValue** args);

// Calls builtin `index` (trusted: it comes from the lookup) with bit copies of the pointed-to
// arguments in one stack array. The result's old payload is released and it becomes undefined
// before the call; the current builtin is saved and restored around it. Returns `result`.
inline ScriptValue& Code_CallBuiltin(CInstance* self, CInstance* other, ScriptValue& result, int32_t argc,
                                     int32_t index, ScriptValue** args) {
    if (argc > CODE_FRAME_ARGUMENTS) [[unlikely]]
        return Code_CallBuiltinMany(self, other, result, argc, index, args);
    alignas(ScriptValue) unsigned char frame[CODE_FRAME_ARGUMENTS * sizeof(ScriptValue)];
    // Under the address sanitizer the cells past the call's arguments are out of bounds, so that a
    // routine reading an argument it was not given is caught as it is with more arguments.
    ASAN_POISON_MEMORY_REGION(frame + size_t(argc) * sizeof(ScriptValue),
                              size_t(CODE_FRAME_ARGUMENTS - argc) * sizeof(ScriptValue));
    ScriptValue& answer = Code_RunBuiltin(g_BuiltinTable.entries[index], self, other, result, argc, args,
                                          reinterpret_cast<ScriptValue*>(frame));
    ASAN_UNPOISON_MEMORY_REGION(frame, sizeof frame);
    return answer;
}
