#include "os/OS_Clock.h"

#include <sys/prctl.h>

#include <cerrno>
#include <ctime>

int64_t OS_ClockMicros() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

void OS_SleepMicros(int64_t micros) {
    if (micros <= 0) return;
    // The kernel lets a sleep run up to 50 microseconds long by default, to batch wake-ups; a
    // frame wait wants its wake-up on time.
    static thread_local const bool precise = prctl(PR_SET_TIMERSLACK, 1UL) == 0;
    (void)precise;
    timespec req{time_t(micros / 1000000), long(micros % 1000000) * 1000};
    timespec rem{};
    while (nanosleep(&req, &rem) == -1 && errno == EINTR) req = rem;
}
