/*
 * Keeps one process-wide flush list and an optional handler; ending the process runs the list,
 * then flushes stdio, then calls the handler.
 */
#include "os/OS_Exit.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
struct ExitState {
    std::vector<OS_ExitFlushFn> flushes;
    OS_ExitHandlerFn handler = nullptr;
};

// Built on first use, so registering during static initialization works.
ExitState& State() {
    static ExitState state;
    return state;
}
}  // namespace

void OS_AddExitFlush(OS_ExitFlushFn fn) {
    for (OS_ExitFlushFn f : State().flushes) {
        if (f == fn) return;
    }
    State().flushes.push_back(fn);
}

void OS_FlushAtExit() {
    for (OS_ExitFlushFn f : State().flushes) f();
    std::fflush(stdout);
    std::fflush(stderr);
}

void OS_SetExitHandler(OS_ExitHandlerFn handler) { State().handler = handler; }

void OS_Exit(int code) {
    OS_FlushAtExit();
    if (State().handler) State().handler(code);
    // Runs atexit functions too, so OS_Files_Shutdown, hooked both ways, must tolerate a second
    // call.
    std::exit(code);
}
