// Non-fatal runtime reports of the math and string builtins (domain errors, an index outside a
// text): the game goes on with the builtin's default result.
//
// STAND-IN: the runtime error report (location framing, error dialog, error_last) is not built
// yet. Until it is, the text goes to the output console in the form that report prints it; its
// owner points this at Error_ReportRuntime (text, not fatal).
#pragma once

void Math_ReportError(const char* text);
