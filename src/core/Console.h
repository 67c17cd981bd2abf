// The printf-style consoles every subsystem logs through: the debug console (the runner's own
// trace, the default) and the output console (errors and the game's own messages).
#pragma once
#include <cstdint>

struct ScriptValue;

class tagIConsole {
public:
    virtual ~tagIConsole() = default;
    // Every console answers true; nothing depends on it.
    virtual bool Query(int, int) { return true; }
    virtual void Output(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
};

// One of the two process-wide consoles. Each message is printed whole on standard output (unless
// echo is off), and its first 4095 bytes go to a connected debugger and are appended to this
// console's log file: "-debugoutput" for the debug console, "-output" for the output console.
// Formatting goes through Format_VPrintf, so reals round as everywhere else.
class TConsole : public tagIConsole {
public:
    constexpr explicit TConsole(bool debug) : m_debug(debug) {}
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)));

private:
    bool m_debug;
};

// Collects its messages in memory (the error report builds its text with it). Each message is
// cut to 16383 bytes. Main thread only.
class TErrStreamConsole : public tagIConsole {
public:
    TErrStreamConsole();
    ~TErrStreamConsole() override;
    TErrStreamConsole(const TErrStreamConsole&) = delete;
    TErrStreamConsole& operator=(const TErrStreamConsole&) = delete;
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    // The collected text, NUL-terminated.
    const char* Text() const { return m_pText; }

private:
    char* m_pText;
    int32_t m_capacity;
    int32_t m_length;
};

// Both exist for the whole process; the debug console is the default console.
extern tagIConsole* g_pDebugConsole;
extern tagIConsole* g_pOutputConsole;

#define dbg_printf(...) g_pDebugConsole->Output(__VA_ARGS__)
#define out_printf(...) g_pOutputConsole->Output(__VA_ARGS__)

// show_debug_message: the value's text and a line break on the output console. Only the exact
// string kind prints its text as it is; everything else gets its text form.
void Debug_PrintValue(const ScriptValue& value);

// Settings of the two consoles, made by the command line before the first message. A null or
// empty file name turns that log file off.
void Console_SetEcho(bool echo);  // "-headless" turns it off
void Console_SetOutputFile(const char* name);
void Console_SetDebugOutputFile(const char* name);
// Echo on, no log files.
void Console_Reset();
