#include "os/OS_Clock.h"

#include <cerrno>
#include <ctime>

int64_t OS_ClockMicros() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

void OS_SleepMicros(int64_t micros) {
    if (micros <= 0) return;
    timespec req{time_t(micros / 1000000), long(micros % 1000000) * 1000};
    timespec rem{};
    while (nanosleep(&req, &rem) == -1 && errno == EINTR) req = rem;
}
