// STAND-IN for the runtime error report; see the header.
#include "core/Error_Runtime.h"

#include <cstdarg>

#include "core/Console.h"
#include "core/Format_Number.h"
#include "os/OS_Exit.h"

namespace {
struct ErrorState {
    bool capture = false;
    bool flag = false;
    std::string text;
};
ErrorState g_error;

// Messages are cut like the report's 1024-byte buffer.
constexpr size_t kMaxMessage = 1023;
}  // namespace

void Runtime_Error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string message = Format_VPrintf(format, args);
    va_end(args);
    if (message.size() > kMaxMessage) message.resize(kMaxMessage);
    if (g_error.capture) {
        g_error.flag = true;
        g_error.text = std::move(message);
        return;
    }
    out_printf("ERROR!!! :: %s\n", message.c_str());
    OS_Exit(1);
}

void Runtime_Error_SetCapture(bool on) { g_error.capture = on; }
bool Runtime_Error_Flag() { return g_error.flag; }
const std::string& Runtime_Error_Text() { return g_error.text; }
void Runtime_Error_ClearFlag() { g_error.flag = false; }
void Runtime_Error_Reset() { g_error = ErrorState{}; }
