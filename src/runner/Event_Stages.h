// The frame stages that perform events: alarms, steps, keyboard, mouse, legacy joystick, outside
// and boundary, timelines. The main loop runs them in its order; the performing itself is the
// instance layer's (Event_Perform.h).
#pragma once
#include <cstdint>

void Event_Alarms();
void Event_Step(int32_t subtype);
void Event_Keyboard();
void Event_Mouse();
void Event_Joystick();
void Event_OutsideAndBoundary();
void Event_Timelines();

// Performs (type, subtype) on the own instances of every object listed for it.
void Event_PerformForListed(int32_t type, int32_t subtype);

// The stages' own state: mouse positions and the joystick probe.
void Event_ResetStages();
