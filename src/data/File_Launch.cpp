#include "data/File_Launch.h"

#include <strings.h>

#include <cstdlib>
#include <vector>

#include "os/OS_Process.h"

bool File_ExecuteProgram(const char* program, const char* arguments, const std::string& directory, bool wait) {
    if (!program || !*program) return false;
    std::vector<std::string> argv{program};
    for (std::string& argument : OS_SplitArguments(arguments ? arguments : "")) argv.push_back(std::move(argument));
    OS_LaunchOptions options;
    options.directory = directory;
    options.wait = wait;
    return OS_LaunchProgram(argv, options).started;
}

bool File_ShellExecute(const char* file, const char* parameters, const std::string& directory) {
    if (!file || !*file) return false;
    std::string target = file;
    if (target.find("://") != std::string::npos || strncasecmp(file, "mailto:", 7) == 0) return OS_OpenURL(target);
    if (target[0] != '/' && !directory.empty()) target = directory + "/" + target;
    return OS_OpenFile(target);
}

std::optional<std::string> File_GetEnvironmentVariable(const char* name) {
    const char* value = (name && *name) ? std::getenv(name) : nullptr;
    return value ? std::optional<std::string>(value) : std::nullopt;
}
