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
// Opens `file` as the other platform's shell does, without waiting: a runnable file (taken
// against `directory` when relative) or a program found on PATH is started as File_ExecuteProgram
// starts one, with the arguments split from `parameters`; anything else goes to the desktop's
// opener, a web or mail address as it is, an existing file by its path. The opener takes no
// parameters, so a line says when given ones are not passed; it refuses desktop entries, which
// it would run. False when nothing could be started.
bool File_ShellExecute(const char* file, const char* parameters, const std::string& directory);

// The value of an environment variable, or nothing when it is not set.
std::optional<std::string> File_GetEnvironmentVariable(const char* name);
