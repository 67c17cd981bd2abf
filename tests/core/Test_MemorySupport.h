// Fixtures shared by the memory manager's tests.
#pragma once
#include <cstdarg>
#include <cstdio>
#include <string>

#include "core/Console.h"
#include "core/MemoryManager.h"

namespace memtest {

// Takes the debug console's place while alive and keeps what was printed on it.
class ConsoleCapture : public tagIConsole {
public:
    ConsoleCapture() : m_saved(g_pDebugConsole) { g_pDebugConsole = this; }
    ~ConsoleCapture() override { g_pDebugConsole = m_saved; }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    void Output(const char* format, ...) override {
        char line[1024];
        va_list args;
        va_start(args, format);
        std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        text += line;
    }

    std::string text;

private:
    tagIConsole* m_saved;
};

// Leaves the manager's settings as a fresh process has them, whatever the test changed.
struct SettingsGuard {
    ~SettingsGuard() {
        MemLog_SetContextSources(nullptr, nullptr);
        MemLog_Close();
        MemoryManager_Reset();
    }
};

}  // namespace memtest
