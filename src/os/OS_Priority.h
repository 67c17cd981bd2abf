// The calling thread's scheduling priority as a nice value. Provides: setting it, reading it.
// Cannot: real-time scheduling classes; raising the priority above normal needs the right to do
// so (CAP_SYS_NICE), and without it the request is quietly left as it was.
#pragma once
#include <cstdint>

// Sets the calling thread's nice value (-20 .. 19, clamped); false when the system refused.
bool OS_SetThreadNice(int32_t nice);
// The calling thread's nice value.
int32_t OS_GetThreadNice();
// The nice value for a program priority of -3 (lowest) to 3 (highest), 0 being normal: the
// thread's nice value that matches each priority class and thread priority pair, higher
// priorities being lower nice values. Any other priority is normal.
int32_t OS_PriorityNice(int32_t priority);
