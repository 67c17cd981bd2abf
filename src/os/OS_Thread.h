// Threads, a re-entrant lock and thread-local slots: the few thread services the runtime needs,
// on the C++ standard library. Provides what core/Thread_Lock builds `CThread` and `CMutex` on.
// Cannot: name threads, set their stack size or priority (nothing asks for it).
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

// A lock the holding thread may take again; every Lock needs its Unlock.
class OS_RecursiveLock {
public:
    void Lock() { m_mutex.lock(); }
    void Unlock() { m_mutex.unlock(); }

private:
    std::recursive_mutex m_mutex;
};

using OS_ThreadEntry = uint32_t (*)(void* arg);

// One system thread running one entry function. Destroying the object waits for the thread to
// end; only a thread destroying its own object is let go on its own instead.
class OS_Thread {
public:
    // Starts entry(arg) on a new thread. On failure yields null and stores the system's error code.
    static std::unique_ptr<OS_Thread> Start(OS_ThreadEntry entry, void* arg, uint32_t* error);
    ~OS_Thread();
    OS_Thread(const OS_Thread&) = delete;
    OS_Thread& operator=(const OS_Thread&) = delete;

    // Waits for the thread to end. Returns at once when it was already joined, or when called from
    // the thread itself (which could never see itself end).
    void Join();
    // What the entry function returned; meaningful after Join.
    uint32_t ExitCode() const { return *m_exitCode; }

private:
    OS_Thread() = default;
    std::thread m_thread;
    // Shared with the thread, which may still be finishing when it has let go of this object.
    std::shared_ptr<uint32_t> m_exitCode = std::make_shared<uint32_t>(0);
};

// Test hook: while `errorCode` is not 0, every OS_Thread::Start fails with that code.
void OS_ThreadSetStartFailure(uint32_t errorCode);

// Thread-local slots: a slot index is shared by all threads, each thread sees its own value
// (null until it sets one). OS_TlsAlloc yields -1 once every slot is taken.
int32_t OS_TlsAlloc();
bool OS_TlsSet(int32_t slot, void* value);
void* OS_TlsGet(int32_t slot);
