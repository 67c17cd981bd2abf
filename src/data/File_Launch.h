// Programs and the environment for scripts.
//
// Programs are started with an argument vector, never through a shell: the argument text is
// split as the other platform's command lines split it, and nothing in it is ever read as a
// command, a variable or a redirection.
#pragma once
#include <optional>
#include <string>

// Starts `program` (searched on PATH when it holds no '/') with the arguments split from
// `arguments`, in `directory` (empty: ours). With `wait`, returns only once the program has ended.
// False when it could not be started.
bool File_ExecuteProgram(const char* program, const char* arguments, const std::string& directory, bool wait);
// Hands `file` to the desktop's opener: a web or mail address as it is, else an existing file,
// taken against `directory` when relative. Programs and desktop entries are refused, since
// opening them would run them; the desktop opener takes no parameters, so `parameters` is unused.
bool File_ShellExecute(const char* file, const char* parameters, const std::string& directory);

// The value of an environment variable, or nothing when it is not set.
std::optional<std::string> File_GetEnvironmentVariable(const char* name);
