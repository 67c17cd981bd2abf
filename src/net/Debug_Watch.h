// Watch expressions: bytecode the debugger compiled, read from its request, patched with the ids
// of the variables and functions it names, and evaluated by the interpreter, which the runner
// joins to the link through the hook below (the interpreter sits beside networking, not under it).
//
// The code is the peer's: every patch offset is checked against the code's length before a word
// is written, and the evaluator checks the code as it checks the data image's before it runs it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ScriptValue;

struct DebugWatchCode {
    // The code bytes with the ids of its variables and functions written in.
    std::vector<uint8_t> code;
    // The watch's own string table, and the byte offsets of the operands that index it: the word
    // before each is a push of a string from that table.
    std::vector<std::string> strings;
    std::vector<uint32_t> stringOperands;
};

struct DebugWatchHooks {
    // Runs the watch for the current bytecode frame (or a scratch instance) into `result`, which
    // arrives unset; false when the code was refused, raised an error or ran out of its budget.
    bool (*evaluate)(const DebugWatchCode& watch, ScriptValue& result) = nullptr;
};
// Null members evaluate nothing: every watch reads "Unable to evaluate".
void Debug_InstallWatchHooks(const DebugWatchHooks& hooks);

// What a watch that could not be evaluated answers.
inline constexpr const char* DEBUG_WATCH_FAILED = "Unable to evaluate";
