/*
 * Runs CThread, CMutex and the thread-local slots on real threads. Except in the slot test, a test
 * passes Start a pointer to a record on its own stack, the entry function gets it back through
 * UserData(), and both sides then exchange state through that record. The record must outlive the
 * thread, so a test joins before leaving its scope or, where it relies on the destructor to wait,
 * declares the record in an outer scope.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "core/Thread_Lock.h"
#include "os/OS_Thread.h"

namespace {

// The owner's view of one worker: how many passes it made and what it saw.
struct Worker {
    // Atomic because the worker writes it while the test may be reading it, with no lock between
    // them.
    std::atomic<int> passes{0};
    // Starts as true so that a later false proves the entry ran and stored its own answer.
    std::atomic<bool> sawMainMarker{true};
    std::atomic<bool> release{false};
};

// The loop every runner thread follows: check the stop flag under TermMutex, then work and sleep.
int32_t LoopUntilStopped(CThread* thread) {
    auto* worker = static_cast<Worker*>(thread->UserData());
    worker->sawMainMarker = Thread_IsMainThread();
    while (!thread->IsStopRequested()) {
        ++worker->passes;
        Thread_Sleep(1);
    }
    // A non-zero result, so that reading it back as the exit code cannot be confused with a plain
    // 0.
    return 7;
}

int32_t WaitForRelease(CThread* thread) {
    auto* worker = static_cast<Worker*>(thread->UserData());
    while (!worker->release) Thread_Sleep(1);
    return 0;
}

}  // namespace

TEST(CThread, AFailedStartKeepsTheErrorAndClearsRunning) {
    constexpr uint32_t kNoResources = 11;
    OS_ThreadSetStartFailure(kNoResources);
    CThread thread;
    Worker worker;
    bool started = thread.Start(LoopUntilStopped, &worker);
    // Cleared straight after the one Start it is meant for, since the second Start below must
    // succeed.
    OS_ThreadSetStartFailure(0);
    EXPECT_FALSE(started);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(thread.LastError(), kNoResources);
    thread.Join();  // nothing to wait for
    EXPECT_EQ(worker.passes, 0);

    // The same object starts fine once the system allows it.
    ASSERT_TRUE(thread.Start(LoopUntilStopped, &worker));
    thread.RequestStop();
    thread.Join();
    EXPECT_FALSE(thread.IsRunning());
}

TEST(CThread, AStartedThreadIsNotTheMainThread) {
    Thread_MarkMainThread();
    ASSERT_TRUE(Thread_IsMainThread());
    CThread thread;
    Worker worker;
    ASSERT_TRUE(thread.Start(LoopUntilStopped, &worker));
    thread.RequestStop();
    thread.Join();
    EXPECT_FALSE(worker.sawMainMarker);
    EXPECT_TRUE(Thread_IsMainThread());
}

TEST(CThread, AStopRequestedBeforeTheFirstPassEndsItAtTheFirstCheck) {
    CThread thread;
    Worker worker;
    // The request has to survive Start. The loop tests the flag before counting, so passes stays 0
    // while exit code 7 shows that the entry did run.
    thread.RequestStop();
    ASSERT_TRUE(thread.Start(LoopUntilStopped, &worker));
    thread.Join();
    EXPECT_EQ(worker.passes, 0);
    EXPECT_EQ(thread.ExitCode(), 7u) << "the entry's result is the thread's exit code";
    EXPECT_FALSE(thread.IsRunning());
}

TEST(CThread, RunningTellsWhenTheEntryReturnedWithoutJoining) {
    CThread thread;
    Worker worker;
    ASSERT_TRUE(thread.Start(WaitForRelease, &worker));
    // Cannot race with the entry's end, because WaitForRelease returns only after release is set
    // below.
    EXPECT_TRUE(thread.IsRunning());
    worker.release = true;
    while (thread.IsRunning()) Thread_Sleep(1);
    thread.Join();
}

TEST(CThread, DestroyingARunningThreadStopsAndWaitsForIt) {
    Worker worker;
    {
        CThread thread;
        ASSERT_TRUE(thread.Start(LoopUntilStopped, &worker));
    }
    // The worker would touch `worker` after its thread object was gone if it were still running.
    int passes = worker.passes;
    // Five times the loop's own sleep, enough for a surviving worker to raise the count.
    Thread_Sleep(5);
    EXPECT_EQ(worker.passes, passes);
}

namespace {
struct Counter {
    CMutex mutex{"TermMutex"};
    // A plain long, so only the mutex keeps the increments of the four threads from getting lost;
    // the total must be exactly 80000.
    long value = 0;
};

int32_t CountUnderNestedLock(CThread* thread) {
    auto* counter = static_cast<Counter*>(thread->UserData());
    for (int i = 0; i < 20000; ++i) {
        counter->mutex.Lock();
        counter->mutex.Lock();  // the holder may take it again
        ++counter->value;
        counter->mutex.Unlock();
        counter->mutex.Unlock();
    }
    return 0;
}
}  // namespace

TEST(CMutex, IsRecursiveAndExcludesOtherThreads) {
    Counter counter;
    EXPECT_TRUE(counter.mutex.Lock());
    counter.mutex.Unlock();
    CThread threads[4];
    for (CThread& t : threads) ASSERT_TRUE(t.Start(CountUnderNestedLock, &counter));
    for (CThread& t : threads) t.Join();
    EXPECT_EQ(counter.value, 4 * 20000);
}

namespace {
int g_mainValue, g_threadValue;
int32_t g_slot = -1;
// Each failing step returns its own code, so the exit code tells which one broke: 1 for a slot not
// empty at first, 2 for a refused store, 3 for a wrong value read back.
int32_t SetOwnSlotValue(CThread*) {
    if (Thread_GetTls(g_slot) != nullptr) return 1;
    if (!Thread_SetTls(g_slot, &g_threadValue)) return 2;
    return Thread_GetTls(g_slot) == &g_threadValue ? 0 : 3;
}
}  // namespace

TEST(ThreadTls, EachThreadSeesItsOwnSlotValue) {
    g_slot = Thread_AllocTls();
    ASSERT_GE(g_slot, 0);
    ASSERT_TRUE(Thread_SetTls(g_slot, &g_mainValue));
    CThread thread;
    ASSERT_TRUE(thread.Start(SetOwnSlotValue, nullptr));
    thread.Join();
    EXPECT_EQ(thread.ExitCode(), 0u);
    EXPECT_EQ(Thread_GetTls(g_slot), &g_mainValue);
    EXPECT_FALSE(Thread_SetTls(-1, &g_mainValue));
    EXPECT_FALSE(Thread_SetTls(1 << 20, &g_mainValue));
    EXPECT_EQ(Thread_GetTls(1 << 20), nullptr);
}
