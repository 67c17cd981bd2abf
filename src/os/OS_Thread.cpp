/*
 * Runs entry functions on std::thread and hands out slot numbers under which each thread keeps its
 * own pointer. The exit code lives in a cell shared by the object and its thread, so it outlasts
 * whichever goes first. Slots come from a counter that only grows: none is given back.
 */
#include "os/OS_Thread.h"

#include <atomic>
#include <system_error>

namespace {
std::atomic<uint32_t> g_forcedStartError{0};

// Enough for every subsystem that keeps a per-thread value; the runtime itself uses one.
constexpr int32_t kTlsSlots = 64;
std::atomic<int32_t> g_tlsNext{0};
thread_local void* t_tlsValues[kTlsSlots];

bool ValidSlot(int32_t slot) { return slot >= 0 && slot < g_tlsNext.load(std::memory_order_acquire); }
}  // namespace

std::unique_ptr<OS_Thread> OS_Thread::Start(OS_ThreadEntry entry, void* arg, uint32_t* error) {
    if (uint32_t forced = g_forcedStartError.load()) {
        *error = forced;
        return nullptr;
    }
    std::unique_ptr<OS_Thread> thread(new OS_Thread);
    try {
        // The lambda captures the shared cell, not the object, which may be gone before the entry
        // function returns.
        thread->m_thread = std::thread([code = thread->m_exitCode, entry, arg] { *code = entry(arg); });
    } catch (const std::system_error& e) {
        *error = uint32_t(e.code().value());
        return nullptr;
    }
    *error = 0;
    return thread;
}

OS_Thread::~OS_Thread() {
    Join();
    // Still joinable here means the thread is destroying its own object; without the detach,
    // std::thread's destructor would terminate the program.
    if (m_thread.joinable()) m_thread.detach();
}

void OS_Thread::Join() {
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
}

void OS_ThreadSetStartFailure(uint32_t errorCode) { g_forcedStartError.store(errorCode); }

int32_t OS_TlsAlloc() {
    int32_t slot = g_tlsNext.load();
    while (slot < kTlsSlots) {
        // A failed exchange reloads `slot`, so the loop retries with the current count and no two
        // callers get the same number.
        if (g_tlsNext.compare_exchange_weak(slot, slot + 1)) return slot;
    }
    return -1;
}

bool OS_TlsSet(int32_t slot, void* value) {
    if (!ValidSlot(slot)) return false;
    t_tlsValues[slot] = value;
    return true;
}

void* OS_TlsGet(int32_t slot) { return ValidSlot(slot) ? t_tlsValues[slot] : nullptr; }
