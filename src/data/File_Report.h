// Non-fatal runtime error reports of the file, INI, buffer and secure-map builtins: the framed
// report of the error layer, after which the game goes on with the builtin's failure result.
#pragma once

// `text` is ours or a script's, never a format.
void File_ReportError(const char* text);
