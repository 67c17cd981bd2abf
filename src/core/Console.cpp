// Temporary consoles that print to standard output; the full consoles replace this file.
#include "core/Console.h"

#include <cstdio>
#include <string>

#include "core/Format_Number.h"

namespace {
class StdoutConsole : public tagIConsole {
public:
    void Output(const char* format, ...) override {
        if (!format) return;
        va_list args;
        va_start(args, format);
        std::string text = Format_VPrintf(format, args);
        va_end(args);
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }
};
StdoutConsole g_debugConsole;
StdoutConsole g_outputConsole;
}  // namespace

tagIConsole* g_pDebugConsole = &g_debugConsole;
tagIConsole* g_pOutputConsole = &g_outputConsole;
