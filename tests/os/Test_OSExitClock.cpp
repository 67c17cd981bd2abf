/*
 * Checks that OS_Exit runs a registered flush once and passes its code on, and that a sleep lasts
 * at least the time asked.
 */
#include <gtest/gtest.h>

#include "common/Test_Support.h"
#include "os/OS_Clock.h"
#include "os/OS_Exit.h"

namespace {
int g_flushes = 0;
void CountFlush() { ++g_flushes; }
}  // namespace

TEST(OSExit, FlushesThenReachesTheHandlerWithTheCode) {
    // The trap turns the exit into an exception the test can catch.
    qxtest::ExitTrap trap;
    OS_AddExitFlush(CountFlush);
    OS_AddExitFlush(CountFlush);  // registering twice flushes once
    g_flushes = 0;
    try {
        OS_Exit(-1);
        FAIL() << "OS_Exit returned";
    } catch (const qxtest::ExitCalled& e) {
        EXPECT_EQ(e.code, -1);
    }
    EXPECT_EQ(g_flushes, 1);
}

TEST(OSClock, SleepAdvancesTheMonotonicClock) {
    int64_t t0 = OS_ClockMicros();
    OS_SleepMicros(2000);
    EXPECT_GE(OS_ClockMicros() - t0, 2000);
    OS_SleepMicros(0);
    OS_SleepMicros(-5);
}
