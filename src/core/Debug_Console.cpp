/*
 * Holds console text in one mutex-guarded string until a debugger packet takes it, while the
 * connected flag is a separate atomic that queueing does not consult, so that check belongs to the
 * caller.
 */
#include "core/Debug_Console.h"

#include <atomic>
#include <cstring>
#include <mutex>

namespace {
// Pending text is sent in one debugger packet of 32 KB, its terminator included.
constexpr size_t kMaxPendingBytes = 32766;

struct DebugConsoleState {
    std::atomic<bool> connected{false};
    std::mutex lock;  // consoles write from any thread
    std::string pending;
};

DebugConsoleState& State() {
    static DebugConsoleState state;
    return state;
}
}  // namespace

bool Debug_IsConnected() { return State().connected.load(); }

void Debug_SetConnected(bool connected) { State().connected.store(connected); }

void Debug_AddConsoleOutput(const char* text) {
    if (!text) return;
    const size_t length = std::strlen(text);
    std::lock_guard<std::mutex> guard(State().lock);
    // With 32760 bytes pending, a 6-byte text still fits and a 7-byte text is dropped.
    if (State().pending.size() + length > kMaxPendingBytes) return;
    State().pending.append(text, length);
}

std::string Debug_TakeConsoleOutput() {
    std::lock_guard<std::mutex> guard(State().lock);
    std::string text;
    // The swap leaves the shared string empty.
    text.swap(State().pending);
    return text;
}

void Debug_ResetConsole() {
    Debug_SetConnected(false);
    Debug_TakeConsoleOutput();
}
