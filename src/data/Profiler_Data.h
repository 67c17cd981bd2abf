// The profiler's start-up, which needs the options and the save area.
#pragma once

// Run_Start's choice: streaming for a debugger the game waits for; else the "-profiledump" file
// and interval of the options (a file named without a folder lands in the save area); else the
// profiler is never started. Prints nothing: announcing the wait for the debugger is the
// caller's.
void Profiler_Init(bool waitForDebugger, const char* gameName = "");
