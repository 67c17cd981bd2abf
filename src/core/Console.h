// The printf-style consoles every subsystem logs through: the debug console (the runner's own
// trace, the default) and the output console (errors and the game's own messages).
#pragma once

class tagIConsole {
public:
    virtual ~tagIConsole() = default;
    // Every console answers true; nothing depends on it.
    virtual bool Query(int, int) { return true; }
    virtual void Output(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
};

// Both exist for the whole process; the debug console is the default console.
extern tagIConsole* g_pDebugConsole;
extern tagIConsole* g_pOutputConsole;

#define dbg_printf(...) g_pDebugConsole->Output(__VA_ARGS__)
#define out_printf(...) g_pOutputConsole->Output(__VA_ARGS__)
