// Non-fatal runtime error reports of the file, INI and buffer builtins.
//
// STAND-IN: the runtime error report (event location, call stack, error dialog, error_last) is
// not built yet. Until it is, a report prints "ERROR!!! :: <text>" on the output console, which
// is the line the full report also prints; the full report then takes over this one function.
#pragma once

// `text` is ours or a script's, never a format.
void File_ReportError(const char* text);
