/*
 * Stores a text and an exit code at install time, so that a fatal signal or std::terminate can
 * later write the one and end the process with the other.
 */
#include "os/OS_CrashExit.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <exception>
#include <initializer_list>

namespace {

const char* g_text = "";
int g_code = 1;

// Only async-signal-safe calls: the text goes out unbuffered and the process ends without exit
// handlers.
[[noreturn]] void CrashExit() {
    const size_t length = std::strlen(g_text);
    size_t written = 0;
    while (written < length) {
        const ssize_t n = write(STDOUT_FILENO, g_text + written, length - written);
        // A failed write ends the loop, so an unusable output cannot keep the process from
        // exiting.
        if (n <= 0) break;
        written += size_t(n);
    }
    _exit(g_code);
}

void OnSignal(int) { CrashExit(); }

}  // namespace

void OS_InstallCrashExit(const char* text, int code) {
    g_text = text ? text : "";
    g_code = code;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(signal, &action, nullptr);
    std::set_terminate(CrashExit);
}
