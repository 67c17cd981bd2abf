// Running one moment of a time line for an instance.
#pragma once
#include <cstdint>

class CInstance;

// Moment `moment` of the timeline, run for self; nothing while a room change is pending.
void Timeline_PerformMoment(CInstance* self, CInstance* other, int32_t timeline, int32_t moment);
