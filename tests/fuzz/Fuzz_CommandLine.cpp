// Arbitrary text as the runner's command line, and arbitrary arguments (separated by zero bytes)
// joined into one as the entry does and parsed back. The options that open console files at the
// paths they name are left out: a fuzzer must not make files wherever it likes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/Console.h"
#include "core/Options_Runner.h"
#include "runner/Runner_CommandLine.h"

namespace {
void CheckParameters() {
    if (g_Options.parameters.size() > kMaxParameters) std::abort();
    for (const std::string& parameter : g_Options.parameters) {
        if (parameter.size() > kTokenBytes) std::abort();
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Console_SetEcho(false), true);
    (void)quiet;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.find("output") != std::string::npos) return 0;

    Runner_ResetOptions();
    Runner_ParseCommandLine(bytes.c_str());
    CheckParameters();

    std::vector<std::string> arguments{"runner"};
    for (size_t start = 0; start <= bytes.size();) {
        const size_t end = std::min(bytes.find('\0', start), bytes.size());
        arguments.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    Runner_ResetOptions();
    Runner_ParseCommandLine(Runner_CommandLineFromArgs(int(argv.size()), argv.data()).c_str());
    CheckParameters();
    Runner_ResetOptions();
    return 0;
}
