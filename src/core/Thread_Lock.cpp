#include "core/Thread_Lock.h"

#include "os/OS_Clock.h"
#include "os/OS_Thread.h"

namespace {
// The slot of the main-thread marker; -1 until start-up marks the main thread.
std::atomic<int32_t> g_mainThreadSlot{-1};
}  // namespace

// ---- CMutex ----
// std::recursive_mutex has no spin count to tune; it already spins briefly before it sleeps.

CMutex::CMutex(const char*) : m_pCriticalSection(new OS_RecursiveLock) {}

CMutex::~CMutex() { Free(); }

bool CMutex::Lock() {
    m_pCriticalSection->Lock();
    return true;
}

void CMutex::Unlock() { m_pCriticalSection->Unlock(); }

void CMutex::Free() {
    delete m_pCriticalSection;
    m_pCriticalSection = nullptr;
}

// ---- CThread ----

CThread::CThread() : m_pTermMutex(std::make_unique<CMutex>("TermMutex")) {}

CThread::~CThread() {
    if (m_handle) RequestStop();
    Join();
}

bool CThread::Start(CThreadEntry entry, void* userData) {
    Join();
    m_pUserData = userData;
    m_entry = entry;
    m_running.store(true);
    m_handle = OS_Thread::Start(Thread_StartRoutine, this, &m_lastError);
    if (m_handle) return true;
    m_running.store(false);
    return false;
}

void CThread::Join() {
    if (m_handle) m_handle->Join();
}

void CThread::RequestStop() {
    m_pTermMutex->Lock();
    m_stopRequested = true;
    m_pTermMutex->Unlock();
}

bool CThread::IsStopRequested() {
    m_pTermMutex->Lock();
    bool stop = m_stopRequested;
    m_pTermMutex->Unlock();
    return stop;
}

uint32_t CThread::ExitCode() const { return m_handle ? m_handle->ExitCode() : 0; }

uint32_t Thread_StartRoutine(void* arg) {
    auto* thread = static_cast<CThread*>(arg);
    // Thread-local values start out null already; clearing says so where the marker is read.
    Thread_SetTls(g_mainThreadSlot.load(), nullptr);
    int32_t result = thread->m_entry(thread);
    thread->m_running.store(false);
    return uint32_t(result);
}

void Thread_Sleep(uint32_t milliseconds) { OS_SleepMicros(int64_t(milliseconds) * 1000); }

// ---- Thread-local slots and the main-thread marker ----

int32_t Thread_AllocTls() { return OS_TlsAlloc(); }
bool Thread_SetTls(int32_t slot, void* value) { return OS_TlsSet(slot, value); }
void* Thread_GetTls(int32_t slot) { return OS_TlsGet(slot); }

void Thread_MarkMainThread() {
    int32_t slot = g_mainThreadSlot.load();
    if (slot < 0) {
        int32_t fresh = Thread_AllocTls();
        // A second caller racing here keeps the slot that won; the loser's slot stays unused.
        g_mainThreadSlot.compare_exchange_strong(slot, fresh);
        slot = g_mainThreadSlot.load();
    }
    Thread_SetTls(slot, reinterpret_cast<void*>(uintptr_t(1)));
}

bool Thread_IsMainThread() { return Thread_GetTls(g_mainThreadSlot.load()) != nullptr; }
