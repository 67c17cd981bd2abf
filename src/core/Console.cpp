#include "core/Console.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/Debug_Console.h"
#include "core/Format_Number.h"
#include "core/MemoryManager.h"
#include "core/Value_Ops.h"
#include "core/Value_Script.h"
#include "os/OS_Exit.h"

namespace {

// A console line for the log files and the debugger is what fits a 4096-byte buffer.
constexpr size_t kLineBytes = 4095;
// A message of the in-memory console is what fits its 16384-byte buffer.
constexpr size_t kErrMessageBytes = 16383;
constexpr int32_t kErrInitialCapacity = 102400;

// Set once at start-up, before any other thread logs; read by every message.
struct ConsoleSettings {
    bool echo = true;
    std::string outputFile;
    std::string debugOutputFile;
};

ConsoleSettings& Settings() {
    static ConsoleSettings settings;
    return settings;
}

void FlushStandardOutput() { std::fflush(stdout); }

// Registered before main runs, so that even an early exit flushes what was printed.
[[maybe_unused]] const bool g_flushRegistered = (OS_AddExitFlush(FlushStandardOutput), true);

// The log file is opened and closed for every message, so a crash loses nothing already logged.
void AppendToFile(const std::string& name, const std::string& text) {
    if (name.empty()) return;
    FILE* f = std::fopen(name.c_str(), "a+");
    if (!f) return;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

// The message as far as a C string buffer of `limit` + 1 bytes would hold it.
std::string CutMessage(const std::string& text, size_t limit) {
    return text.substr(0, std::min(std::strlen(text.c_str()), limit));
}

TConsole g_debugConsole(true);
TConsole g_outputConsole(false);

}  // namespace

tagIConsole* g_pDebugConsole = &g_debugConsole;
tagIConsole* g_pOutputConsole = &g_outputConsole;

void TConsole::Output(const char* format, ...) {
    if (!format) return;
    va_list args;
    va_start(args, format);
    const std::string text = Format_VPrintf(format, args);
    va_end(args);

    const ConsoleSettings& settings = Settings();
    if (settings.echo) std::fwrite(text.data(), 1, text.size(), stdout);
    const std::string line = CutMessage(text, kLineBytes);
    if (Debug_IsConnected()) Debug_AddConsoleOutput(line.c_str());
    AppendToFile(m_debug ? settings.debugOutputFile : settings.outputFile, line);
    std::fflush(stdout);
}

TErrStreamConsole::TErrStreamConsole()
    : m_pText(static_cast<char*>(MM_Alloc(uint32_t(kErrInitialCapacity), true))),
      m_capacity(kErrInitialCapacity),
      m_length(0) {}

TErrStreamConsole::~TErrStreamConsole() { MemoryManager_Free(m_pText); }

void TErrStreamConsole::Output(const char* format, ...) {
    if (!format) return;
    va_list args;
    va_start(args, format);
    const std::string message = CutMessage(Format_VPrintf(format, args), kErrMessageBytes);
    va_end(args);

    const int32_t length = int32_t(message.size());
    if (m_length + length + 2 >= m_capacity) {
        const int32_t growth = length + 1024;
        // Past 2 GB the text stops growing; the message is dropped rather than overflow the size.
        if (m_capacity > INT32_MAX - growth) return;
        m_capacity += growth;
        m_pText = static_cast<char*>(MM_Realloc(m_pText, uint32_t(m_capacity)));
    }
    std::memcpy(m_pText + m_length, message.c_str(), size_t(length) + 1);
    m_length += length;
}

void Debug_PrintValue(const ScriptValue& value) {
    if (value.kind == VALUE_STRING) {
        const char* text = value.GetText();
        out_printf("%s\n", text ? text : "");
        return;
    }
    std::string text;
    ScriptValue_AppendText(text, value);
    out_printf("%s\n", text.c_str());
}

void Console_SetEcho(bool echo) { Settings().echo = echo; }

void Console_SetOutputFile(const char* name) { Settings().outputFile = name ? name : ""; }

void Console_SetDebugOutputFile(const char* name) { Settings().debugOutputFile = name ? name : ""; }

void Console_Reset() { Settings() = ConsoleSettings{}; }
