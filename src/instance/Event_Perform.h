// Performing events: finding an event on an instance's object or its ancestors and running its
// code with the instance as self, the filter that applies while a room change is pending, and
// the frame stages that perform events (alarms, steps, keyboard, mouse, legacy joystick,
// outside and boundary, timelines).
//
// Each stage takes a snapshot of the event-pass counter and advances it; an instance takes part
// only when it was created at or before the snapshot, so instances made during a stage wait for
// the next one.
#pragma once
#include <cstdint>

class CEvent;
class CInstance;

// Event types and the subtypes the runner itself performs.
enum : int32_t {
    ev_create = 0,
    ev_destroy = 1,
    ev_alarm = 2,
    ev_step = 3,
    ev_collision = 4,
    ev_keyboard = 5,
    ev_mouse = 6,
    ev_other = 7,
    ev_draw = 8,
    ev_keypress = 9,
    ev_keyrelease = 10,
};
enum : int32_t { ev_step_normal = 0, ev_step_begin = 1, ev_step_end = 2 };
enum : int32_t {
    ev_outside = 0,
    ev_boundary = 1,
    ev_game_start = 2,
    ev_game_end = 3,
    ev_room_start = 4,
    ev_room_end = 5,
    ev_animation_end = 7,
    ev_end_of_path = 8,
    ev_user0 = 10,
    ev_outside_view0 = 40,
    ev_boundary_view0 = 50,
};
enum : int32_t {
    ev_no_button = 3,
    ev_mouse_enter = 10,
    ev_mouse_leave = 11,
    ev_global_press = 12,
    ev_global_release = 13,
    ev_joystick1_left = 16,
    ev_joystick2_left = 31,
    ev_mouse_wheel_up = 60,
    ev_mouse_wheel_down = 61,
};

constexpr int32_t EVENT_ALARM_COUNT = 12;
// Nested performs beyond this depth are refused.
constexpr int32_t EVENT_MAX_DEPTH = 32;

// ---- the event-pass counter ----

// The counter's value now; instances are stamped with it when made.
uint64_t Event_PassCounter();
// A stage's snapshot: the counter's value, which then advances by one.
uint64_t Event_BeginPass();

// ---- performing ----

// The event of (type, subtype) on the object or the nearest ancestor that has it; for a
// collision event the other object's ancestors count as well. `owner`, when given, receives the
// index of the object whose table held it.
CEvent* Event_Find(int32_t objectIndex, int32_t type, int32_t subtype, int32_t* owner);
// Runs one event with the event context set to it; refused (fatal error) beyond 32 nested.
void PerformEvent(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype);
// With the pending-room filter: while a room change is pending only create, destroy, alarm and
// other events of persistent instances, or of any instance in a persistent room, run.
void Event_PerformObject(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype);
void Event_Perform(CInstance* instance, CInstance* other, int32_t type, int32_t subtype);
// On every live instance of the current room; nothing while a room change is pending.
void Event_PerformAll(int32_t type, int32_t subtype);
// Performs the current event of the current object's parent on self (event_inherited).
void Event_Inherited(CInstance* self, CInstance* other);
// The nesting depth of running performs.
int32_t Event_Depth();

// The counter, the depth and the event context back to their start.
void Event_ResetState();
