// Linux keeps a nice value per thread: setpriority with PRIO_PROCESS and id 0 changes only the
// calling thread, and threads started later inherit it.
#include "os/OS_Priority.h"

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>

bool OS_SetThreadNice(int32_t nice) {
    return setpriority(PRIO_PROCESS, 0, std::clamp(nice, -20, 19)) == 0;
}

int32_t OS_GetThreadNice() {
    // -1 is a valid answer, so only errno tells a failure apart.
    errno = 0;
    const int value = getpriority(PRIO_PROCESS, 0);
    return errno == 0 ? value : 0;
}

int32_t OS_PriorityNice(int32_t priority) {
    switch (priority) {
        case 3: return -20;
        case 2: return -10;
        case 1: return -5;
        case -1: return 5;
        case -2: return 10;
        case -3: return 19;
        default: return 0;
    }
}
