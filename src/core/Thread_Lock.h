// The runner's threads and locks: `CThread`, a thread that runs one entry function and can be
// asked to stop, and `CMutex`, a lock its holder may take again. Threads stop cooperatively: the
// entry function reads the stop flag under the thread's "TermMutex" once per pass.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

class OS_RecursiveLock;
class OS_Thread;

class CMutex {
public:
    // The name only documents the call site; it is not kept. The lock itself comes from the system
    // allocator, never from the memory manager, whose own lock is a CMutex.
    explicit CMutex(const char* name);
    ~CMutex();
    CMutex(const CMutex&) = delete;
    CMutex& operator=(const CMutex&) = delete;

    bool Lock();
    void Unlock();
    // Releases the lock's system object early; the destructor does it for owners that do not.
    void Free();

private:
    OS_RecursiveLock* m_pCriticalSection;
};

class CThread;
using CThreadEntry = int32_t (*)(CThread* thread);

class CThread {
public:
    CThread();
    // Waits for a started thread: a thread outliving its object would read freed state.
    ~CThread();
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    // Runs entry(this) on a new thread. A thread object runs one system thread at a time, so a
    // restart first waits for the previous run to end. On failure keeps the system error code,
    // clears the running flag and returns false.
    bool Start(CThreadEntry entry, void* userData);
    // Waits, without a time-out, for the thread to end; at once when none was started.
    void Join();

    // The owner's side and the thread's side of the stop flag, each under "TermMutex".
    void RequestStop();
    bool IsStopRequested();

    // Cleared by the thread when its entry function returns: tells that it ended without joining.
    bool IsRunning() const { return m_running.load(); }
    void* UserData() const { return m_pUserData; }
    uint32_t LastError() const { return m_lastError; }
    // The entry function's result; meaningful after Join.
    uint32_t ExitCode() const;
    CMutex* TermMutex() { return m_pTermMutex.get(); }

private:
    friend uint32_t Thread_StartRoutine(void* thread);

    std::unique_ptr<OS_Thread> m_handle;
    uint32_t m_lastError = 0;
    bool m_stopRequested = false;
    std::atomic<bool> m_running{false};
    void* m_pUserData = nullptr;
    CThreadEntry m_entry = nullptr;
    std::unique_ptr<CMutex> m_pTermMutex;
};

// What every started thread runs: marks itself as not the main thread, runs the entry function,
// clears the running flag and hands the entry's result back as its exit code.
uint32_t Thread_StartRoutine(void* thread);

void Thread_Sleep(uint32_t milliseconds);

// Thread-local slots (see os/OS_Thread.h): -1 when none is left.
int32_t Thread_AllocTls();
bool Thread_SetTls(int32_t slot, void* value);
void* Thread_GetTls(int32_t slot);

// The main-thread marker: set once at start-up on the thread that runs the window and the game.
// The memory trace's context and the call-name stack act only where it is set.
void Thread_MarkMainThread();
bool Thread_IsMainThread();
