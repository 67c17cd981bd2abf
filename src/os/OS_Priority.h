// The calling thread's scheduling priority as a nice value. Provides: setting it, reading it.
// Cannot: real-time scheduling classes; raising the priority above normal needs the right to do
// so (CAP_SYS_NICE), and without it the request is quietly left as it was.
#pragma once
#include <cstdint>

// Sets the calling thread's nice value (-20 .. 19, clamped); false when the system refused.
bool OS_SetThreadNice(int32_t nice);
// The calling thread's nice value.
int32_t OS_GetThreadNice();
