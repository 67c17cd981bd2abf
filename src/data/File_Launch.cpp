/*
 * Starts programs and opens files or addresses for scripts. File_ShellExecute tries an address
 * first, then a runnable file, then a program on the search path, and last the desktop opener;
 * both program cases go through File_ExecuteProgram without waiting.
 */
#include "data/File_Launch.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/Console.h"
#include "os/OS_Process.h"

bool File_ExecuteProgram(const char* program, const char* arguments, const std::string& directory, bool wait) {
    if (!program || !*program) return false;
    std::vector<std::string> argv{program};
    for (std::string& argument : OS_SplitArguments(arguments ? arguments : "")) argv.push_back(std::move(argument));
    OS_LaunchOptions options;
    options.directory = directory;
    options.wait = wait;
    // Tells only whether the program started; its exit status is not passed on, even after
    // waiting.
    return OS_LaunchProgram(argv, options).started;
}

namespace {
// The desktop opener is handed one name and nothing else.
void ReportUnpassedParameters(const char* parameters, const std::string& target) {
    if (parameters && *parameters) dbg_printf("Cannot pass parameters to the desktop opener for %s\n", target.c_str());
}

bool IsAddress(const std::string& target) {
    return target.find("://") != std::string::npos || strncasecmp(target.c_str(), "mailto:", 7) == 0;
}
}  // namespace

bool File_ShellExecute(const char* file, const char* parameters, const std::string& directory) {
    if (!file || !*file) return false;
    std::string target = file;
    if (IsAddress(target)) {
        ReportUnpassedParameters(parameters, target);
        return OS_OpenURL(target);
    }
    // "run.sh" in "/a/b" becomes "/a/b/run.sh". The search-path attempt below uses `file` instead,
    // since a name with a slash is not searched for.
    if (target[0] != '/' && !directory.empty()) target = directory + "/" + target;
    if (OS_IsRunnableFile(target)) return File_ExecuteProgram(target.c_str(), parameters, directory, false);
    // A bare name that is no file here may name a program on the search path.
    if (!OS_IsOpenableFile(target) && std::strchr(file, '/') == nullptr &&
        File_ExecuteProgram(file, parameters, directory, false)) {
        return true;
    }
    ReportUnpassedParameters(parameters, target);
    return OS_OpenFile(target);
}

std::optional<std::string> File_GetEnvironmentVariable(const char* name) {
    // A variable set to nothing gives an empty text, which differs from no value.
    const char* value = (name && *name) ? std::getenv(name) : nullptr;
    return value ? std::optional<std::string>(value) : std::nullopt;
}
