// How a "-headless" run ends when it crashes: a fatal signal (bad memory access, arithmetic or
// instruction fault, abort) or an exception nobody caught prints one line on standard output and
// ends the process with a chosen code, so that whatever started it sees a plain failure instead of
// a core dump or a hang.
#pragma once

// From now on a crash writes `text` (kept, not copied: it must live for the whole process) to
// standard output and ends the process at once with `code`. Nothing else runs: after a crash no
// other state can be trusted.
void OS_InstallCrashExit(const char* text, int code);
