// A small compiled game for the runner's tests, written by hand the way the game's compiler
// writes routines: each routine links a stack-trace frame onto the game's chain and sets its line
// before each statement, calls builtins through the call gate by the ids of its builtin
// reference table, calls scripts directly, and runs with-statements through WithIterator. Its
// link record stands in for the real game's.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "core/Value_Script.h"

class CInstance;
struct GameCodeLinkInfo;
struct StackTraceFrame;

namespace testgame {

// Code indices, scripts first: script i of the test game names code index i.
enum Code : int32_t {
    kScrRaise = 0,   // scr_raise(message, mode): line 3 calls test_raise(message, mode)
    kScrSum = 1,     // scr_sum(...): the sum of its arguments (line 1 logs argument_count)
    kScrNoLine = 2,  // scr_noline(message, mode): gives no line; calls scr_raise(message, mode)
    kScrNested = 3,  // scr_nested(a, b): line 1 script_execute(scr_sum, 1, 2, 3); line 2 logs its own
                     // argument count and argument0, and returns the sum plus argument0
    kScrWrite = 4,   // scr_write(slot): argument[slot] = "kept", as the argument variable's setter does;
                     // logs whether the slot could be written
    kScriptCount = 5,
    kObjStep = 5,    // obj_test step: line 2 calls scr_raise("boom", RaiseMode())
    kObjNoLine = 6,  // obj_test user event 1: line 7 calls scr_noline("boom", RaiseMode())
    kObjWith = 7,    // obj_test user event 0: with (WithTarget()) logs (self, other)
    kObjInit = 8,    // global-initialisation code: logs one run
    kCodeCount = 9,
};

// How test_raise(message, mode) reports: a non-fatal report, a fatal report, or Runtime_Error.
enum RaiseMode : int32_t { kReport = 0, kReportFatal = 1, kRuntimeError = 2 };

// What the routines did, for the tests to read.
struct Log {
    std::vector<std::pair<CInstance*, CInstance*>> withVisits;  // (self, other) per with pass
    std::pair<CInstance*, CInstance*> afterWith{};              // self and other after End
    int32_t withCount = 0;                                      // what Begin returned
    std::vector<int32_t> argumentCounts;                        // scr_sum's argument_count
    std::vector<ScriptValue> nestedAfter;  // scr_nested: argument_count and argument0 after the call
    int32_t initRuns = 0;
    std::vector<bool> writes;  // scr_write: whether the slot was there
};

// The link record: no image, code entries kCodeCount, empty variable table, builtin table
// {test_raise, script_execute}, the function table and the chain head.
const GameCodeLinkInfo& LinkInfo();

// Sets the game up as the runner would: link record, builtins registered and resolved, the
// scripts scr_raise ... scr_nested loaded and prepared. Tears everything the tests touch down
// again (code, scripts, builtins, errors, instances, loop state, event context, options).
class Session {
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
};

Log& GameLog();
void SetWithTarget(int32_t target);
void SetRaiseMode(RaiseMode mode);
// The game's chain head: null whenever no routine of the game runs.
StackTraceFrame* ChainHead();

}  // namespace testgame
