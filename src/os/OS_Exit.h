// The one way the process ends. Every exit path (game end, fatal errors, out of memory) comes
// through here so that the console files are flushed first and tests can intercept the exit.
#pragma once

using OS_ExitFlushFn = void (*)();
using OS_ExitHandlerFn = void (*)(int code);

// Registers a function run (in registration order) before the process ends. Used by the consoles.
void OS_AddExitFlush(OS_ExitFlushFn fn);

// Runs every flush function, then ends the process with `code` (or hands it to the test handler).
[[noreturn]] void OS_Exit(int code);

// Tests install a handler that throws or longjmps; a handler that returns falls through to exit.
// Pass nullptr to restore the real exit.
void OS_SetExitHandler(OS_ExitHandlerFn handler);

// Runs the flush functions without leaving (used on a normal return from main).
void OS_FlushAtExit();
