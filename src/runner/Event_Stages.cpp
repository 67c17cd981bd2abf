/*
 * Runs the event stages for alarms, steps, keyboard, mouse, joysticks, room and view edges, and
 * timelines. Most passes take a snapshot from Event_BeginPass and let ForListed visit the
 * instances of objects listed for an event; instances stamped after the snapshot sit out.
 * Timelines walk the room's active list instead. The mouse position and the joystick findings live
 * in g_stage, and Event_Mouse must refresh the position before its hit tests use it.
 */
#include "runner/Event_Stages.h"

#include <cmath>

#include "assets/Asset_Services.h"
#include "core/Options_Runner.h"
#include "core/Profiler_Core.h"
#include "core/Value_Convert.h"
#include "image/Image_Data.h"
#include "input/IO_Services.h"
#include "instance/Event_Perform.h"
#include "instance/Instance_Core.h"
#include "instance/Object_Resource.h"
#include "render/GR_Services.h"
#include "room/Room_Run.h"
#include "room/Room_Services.h"
#include "room/TimeLine_Moment.h"
#include "runner/Runner_Loop.h"

namespace {

struct StageState {
    float mouseX = 0, mouseY = 0;
    float previousMouseX = 0, previousMouseY = 0;
    // Joystick events are looked for once per process, and the joysticks probed once.
    bool joystickDecided = false;
    bool joystickInUse = false;
    uint32_t joystickFlags = 0x10000;  // the probe bit; bits 0 and 1: joysticks 0 and 1 answer
};
StageState g_stage;

// Tested again just before each visit, so an instance that an earlier event in the same pass
// marked or deactivated is passed over.
bool TakesPart(const CInstance* instance, uint64_t snapshot) {
    return !instance->marked && !instance->deactivated && instance->creation_stamp <= snapshot;
}

// Visits the own instances, taking part in the pass, of every object listed for (type, subtype).
template <typename Visit>
void ForListed(int32_t type, int32_t subtype, uint64_t snapshot, Visit&& visit) {
    for (int32_t objectIndex : Object_EventList(type, subtype)) {
        Object_ForEachOwnInstance(objectIndex, [&](CInstance* instance) {
            if (TakesPart(instance, snapshot)) visit(instance);
        });
    }
}

void PerformUnderMouse(int32_t subtype) {
    const uint64_t s = Event_BeginPass();
    ForListed(ev_mouse, subtype, s, [subtype](CInstance* instance) {
        if (instance->CollisionPoint(g_stage.mouseX, g_stage.mouseY, true))
            Event_Perform(instance, instance, ev_mouse, subtype);
    });
}

// A box, or a position for an instance without sprite and mask.
struct Area {
    bool hasBox;
    double left, top, right, bottom;  // the box, or the position twice
};

// The bounding box is brought up to date before it is read. A valid mask alone is enough to give
// an instance a box.
Area AreaOf(CInstance* instance) {
    if (Sprite_IsValid(instance->sprite_index) || Sprite_IsValid(instance->mask_index)) {
        instance->EnsureBoundingBox();
        return {true, double(instance->bbox_left), double(instance->bbox_top), double(instance->bbox_right),
                double(instance->bbox_bottom)};
    }
    return {false, double(instance->x), double(instance->y), double(instance->x), double(instance->y)};
}

struct Rect {
    double left, top, right, bottom;
};

bool PositionInside(const Area& a, const Rect& r) {
    return a.left >= r.left && a.left <= r.right && a.top >= r.top && a.top <= r.bottom;
}

// Edges count as touching. With a room 640 wide, a box from 630 to 650 touches it but is not
// wholly inside, so it gets the boundary event and not the outside event.
bool Touches(const Area& a, const Rect& r) {
    if (!a.hasBox) return PositionInside(a, r);
    return a.right >= r.left && a.left <= r.right && a.bottom >= r.top && a.top <= r.bottom;
}

bool WhollyInside(const Area& a, const Rect& r) {
    if (!a.hasBox) return PositionInside(a, r);
    return a.left >= r.left && a.right <= r.right && a.top >= r.top && a.bottom <= r.bottom;
}

// The rectangle a view shows: through its camera on newer images (empty without one), else its
// own rectangle rounded to whole pixels.
Rect ViewRect(const RoomView& view) {
    if (!Runner_Image().version2) {
        // Each edge is rounded on its own after the size is added. In the default rounding mode
        // halves go to the even number, so 2.5 gives 2 and 3.5 gives 4.
        return {std::nearbyint(double(view.xview)), std::nearbyint(double(view.yview)),
                std::nearbyint(double(view.xview) + view.wview), std::nearbyint(double(view.yview) + view.hview)};
    }
    float m[16];
    if (!Camera_GetInvViewProjMat(view.camera, m)) return {0, 0, 0, 0};
    // Starting from infinities lets the first corner replace all four bounds.
    double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    for (float px : {-1.0f, 1.0f}) {
        for (float py : {-1.0f, 1.0f}) {
            // Takes a corner of the view at depth 0 back to room coordinates, which is why m[8] to
            // m[11] play no part; w is the perspective divisor. The smallest and largest results
            // enclose the view even when the camera is rotated.
            const float w = px * m[3] + py * m[7] + m[15];
            const double wx = (px * m[0] + py * m[4] + m[12]) / w;
            const double wy = (px * m[1] + py * m[5] + m[13]) / w;
            left = std::fmin(left, wx);
            right = std::fmax(right, wx);
            top = std::fmin(top, wy);
            bottom = std::fmax(bottom, wy);
        }
    }
    return {std::trunc(left), std::trunc(top), std::trunc(right), std::trunc(bottom)};
}

void OutsideRoom(const Rect& room) {
    const uint64_t s = Event_BeginPass();
    ForListed(ev_other, ev_outside, s, [&room](CInstance* instance) {
        if (Touches(AreaOf(instance), room)) {
            instance->outside_room = false;
            return;
        }
        // The flag makes the event fire once on the way out rather than at each stage. It is
        // cleared only when a later pass finds the instance touching the room again.
        if (!instance->outside_room) Event_Perform(instance, instance, ev_other, ev_outside);
        instance->outside_room = true;
    });
}

// Keeps no flag, so the event repeats at each stage while any part of the instance is over the
// edge, and also while it is entirely outside.
void Boundary(const Rect& room) {
    const uint64_t s = Event_BeginPass();
    ForListed(ev_other, ev_boundary, s, [&room](CInstance* instance) {
        if (!WhollyInside(AreaOf(instance), room)) Event_Perform(instance, instance, ev_other, ev_boundary);
    });
}

// Outside view v (40 + v) for every visible view, then, after a new snapshot, boundary of view v
// (50 + v).
void ViewEvents(const CRoom& room) {
    uint64_t s = Event_BeginPass();
    for (int32_t v = 0; v < ROOM_SLOT_COUNT; ++v) {
        if (!room.views[v].visible) continue;
        const Rect rect = ViewRect(room.views[v]);
        ForListed(ev_other, ev_outside_view0 + v, s, [&rect, v](CInstance* instance) {
            if (!Touches(AreaOf(instance), rect)) Event_Perform(instance, instance, ev_other, ev_outside_view0 + v);
        });
    }
    s = Event_BeginPass();
    for (int32_t v = 0; v < ROOM_SLOT_COUNT; ++v) {
        if (!room.views[v].visible) continue;
        // Visibility and rectangle are read afresh for each view, so changes made by events
        // performed earlier in this stage are taken into account.
        const Rect rect = ViewRect(room.views[v]);
        ForListed(ev_other, ev_boundary_view0 + v, s, [&rect, v](CInstance* instance) {
            if (!WhollyInside(AreaOf(instance), rect)) Event_Perform(instance, instance, ev_other, ev_boundary_view0 + v);
        });
    }
}

bool JoystickEventsListed() {
    for (int32_t base : {ev_joystick1_left, ev_joystick2_left}) {
        // Each joystick covers base to base + 12: four directions, the gap at base + 4, then eight
        // buttons from base + 5.
        for (int32_t subtype = base; subtype < base + 13; ++subtype) {
            if (subtype == base + 4) continue;  // no event sits between the directions and the buttons
            if (!Object_EventList(ev_mouse, subtype).empty()) return true;
        }
    }
    return false;
}

void JoystickEvents(int32_t joystick, int32_t base) {
    int32_t x = 0, y = 0;
    uint32_t buttons = 0;
    if (!IO_LegacyJoystickPosition(joystick, x, y, buttons)) return;
    // Positions from 20000 to 44000 inclusive perform no direction event. The two axes are tested
    // separately, so a diagonal performs two.
    if (x < 20000) Event_PerformForListed(ev_mouse, base);
    if (x > 44000) Event_PerformForListed(ev_mouse, base + 1);
    if (y < 20000) Event_PerformForListed(ev_mouse, base + 2);
    if (y > 44000) Event_PerformForListed(ev_mouse, base + 3);
    // Button m is bit m - 1 of the mask: button 3 is bit 2 and performs subtype base + 7.
    for (int32_t m = 1; m <= 8; ++m)
        if (buttons & (1u << (m - 1))) Event_PerformForListed(ev_mouse, base + 4 + m);
}

}  // namespace

void Event_PerformForListed(int32_t type, int32_t subtype) {
    const uint64_t s = Event_BeginPass();
    ForListed(type, subtype, s, [type, subtype](CInstance* instance) { Event_Perform(instance, instance, type, subtype); });
}

void Event_Alarms() {
    ProfileRegion region(PROFILE_KIND_RUNNER, PROFILE_HandleAlarm);
    const uint64_t s = Event_BeginPass();
    for (int32_t i = 0; i < EVENT_ALARM_COUNT; ++i) {
        ForListed(ev_alarm, i, s, [i](CInstance* instance) {
            // Counts down first and tests afterwards: an alarm of 1 drops to 0 and fires, then
            // drops to -1 on the next pass and rests there. An alarm set to 0 drops to -1 without
            // firing.
            if (instance->alarm[i] >= 0) --instance->alarm[i];
            if (instance->alarm[i] == 0) Event_Perform(instance, instance, ev_alarm, i);
        });
    }
}

void Event_Step(int32_t subtype) {
    ProfileRegion region(PROFILE_KIND_RUNNER, PROFILE_HandleStep);
    Event_PerformForListed(ev_step, subtype);
}

void Event_Keyboard() {
    bool anyHeld = false, anyPressed = false, anyReleased = false;
    // Subtypes 0 and 1 are no real keys here; they are performed after the loop for "none" and "at
    // least one".
    for (int32_t key = 8; key < 256; ++key) {
        const bool pressed = IO_KeyPressed(key);
        // A press counts as held too, so a key reported as pressed but not held still gets its
        // keyboard event, ahead of its key press event.
        if (IO_KeyHeld(key) || pressed) {
            Event_PerformForListed(ev_keyboard, key);
            if (pressed) {
                Event_PerformForListed(ev_keypress, key);
                anyPressed = true;
            }
            anyHeld = true;
        }
        if (IO_KeyReleased(key)) {
            Event_PerformForListed(ev_keyrelease, key);
            anyReleased = true;
        }
    }
    Event_PerformForListed(ev_keyboard, anyHeld ? 1 : 0);
    Event_PerformForListed(ev_keypress, anyPressed ? 1 : 0);
    Event_PerformForListed(ev_keyrelease, anyReleased ? 1 : 0);
}

void Event_Mouse() {
    ProfileRegion region(PROFILE_KIND_RUNNER, PROFILE_HandleMouse);
    // While the mouse is inactive the whole stage is skipped, wheel events included, and the
    // stored positions and over-states stay as they were.
    if (!GR_Window_MouseActive) return;
    g_stage.previousMouseX = g_stage.mouseX;
    g_stage.previousMouseY = g_stage.mouseY;
    g_stage.mouseX = GR_Window_GetMouseRoomX(0);
    g_stage.mouseY = GR_Window_GetMouseRoomY(0);

    bool anyDown = false;
    for (int32_t b = 1; b <= 3; ++b) {
        if (IO_MouseButtonHeld(b, 0) || IO_MouseButtonPressed(b, 0)) {
            // Button b maps to fixed subtypes: b - 1 for instances under the mouse and b + 49 for
            // the global event, so button 1 gives 0 and 50. The press and release loops below use
            // the same scheme with other offsets.
            PerformUnderMouse(b - 1);
            Event_PerformForListed(ev_mouse, b + 49);
            anyDown = true;
        }
    }
    if (!anyDown) PerformUnderMouse(ev_no_button);
    for (int32_t b = 1; b <= 3; ++b) {
        if (!IO_MouseButtonPressed(b, 0)) continue;
        PerformUnderMouse(b + 3);
        // Performed once for each pressed button, so two buttons pressed together perform it
        // twice.
        Event_PerformForListed(ev_mouse, ev_global_press);
        Event_PerformForListed(ev_mouse, b + 52);
    }
    for (int32_t b = 1; b <= 3; ++b) {
        if (!IO_MouseButtonReleased(b, 0)) continue;
        PerformUnderMouse(b + 6);
        Event_PerformForListed(ev_mouse, ev_global_release);
        Event_PerformForListed(ev_mouse, b + 55);
    }

    // Each instance's over-state is updated once (its stamp moves to this pass), then enter and
    // leave fire on the change.
    const uint64_t s1 = Event_BeginPass();
    for (int32_t subtype : {ev_mouse_enter, ev_mouse_leave}) {
        for (int32_t objectIndex : Object_EventList(ev_mouse, subtype)) {
            Object_ForEachOwnInstance(objectIndex, [s1](CInstance* instance) {
                // An object may be listed for both enter and leave. The stamp set on the first
                // visit stops a second update, which would compare the new state with itself and
                // wipe out the change bits.
                if (instance->marked || instance->deactivated || instance->creation_stamp >= s1) return;
                instance->creation_stamp = s1;
                const int32_t c = instance->CollisionPoint(g_stage.mouseX, g_stage.mouseY, true) ? 1 : 2;
                // Bits 0 and 1 hold the current state (1 over, 2 not over), and bits 2 and 3 hold
                // what changed. Going from 2 to over gives ((1 ^ 2) << 2) | 1 = 13, which fires
                // enter; staying over gives 1, which fires nothing.
                instance->mouse_over_state = ((c ^ (instance->mouse_over_state & 3)) << 2) | c;
            });
        }
    }
    const uint64_t s2 = Event_BeginPass();
    ForListed(ev_mouse, ev_mouse_enter, s2, [](CInstance* instance) {
        if ((instance->mouse_over_state & 4) && (instance->mouse_over_state & 1))
            Event_Perform(instance, instance, ev_mouse, ev_mouse_enter);
    });
    const uint64_t s3 = Event_BeginPass();
    // Leave needs bits 8 and 2: going from over to outside gives ((2 ^ 1) << 2) | 2 = 14, which
    // has both.
    ForListed(ev_mouse, ev_mouse_leave, s3, [](CInstance* instance) {
        if ((instance->mouse_over_state & 8) && (instance->mouse_over_state & 2))
            Event_Perform(instance, instance, ev_mouse, ev_mouse_leave);
    });

    if (IO_WheelUp(0)) Event_PerformForListed(ev_mouse, ev_mouse_wheel_up);
    if (IO_WheelDown(0)) Event_PerformForListed(ev_mouse, ev_mouse_wheel_down);
}

void Event_Joystick() {
    if (g_Options.noDirectInput) return;
    if (!g_stage.joystickDecided) {
        // The answer is kept until Event_ResetStages, so joystick events listed after this first
        // look are not noticed.
        g_stage.joystickDecided = true;
        g_stage.joystickInUse = JoystickEventsListed();
    }
    if (!g_stage.joystickInUse) return;
    if (g_stage.joystickFlags & 0x10000) {
        // Clearing the probe bit makes this run once. A joystick that does not answer now stays
        // ignored until the stage state is reset.
        g_stage.joystickFlags = 0;
        int32_t x = 0, y = 0;
        uint32_t buttons = 0;
        if (IO_LegacyJoystickPosition(0, x, y, buttons)) g_stage.joystickFlags |= 1;
        if (IO_LegacyJoystickPosition(1, x, y, buttons)) g_stage.joystickFlags |= 2;
    }
    if (g_stage.joystickFlags & 1) JoystickEvents(0, ev_joystick1_left);
    if (g_stage.joystickFlags & 2) JoystickEvents(1, ev_joystick2_left);
}

void Event_OutsideAndBoundary() {
    ProfileRegion region(PROFILE_KIND_RUNNER, PROFILE_HandleOther);
    if (!Room_Current()) return;
    // The room's size is copied before any event runs, so both room passes measure against the
    // same rectangle.
    const Rect room{0, 0, double(Room_Current()->width), double(Room_Current()->height)};
    OutsideRoom(room);
    Boundary(room);
    if (Room_Current()->viewsEnabled) ViewEvents(*Room_Current());
}

void Event_Timelines() {
    if (!Room_Current()) return;
    const uint64_t s = Event_BeginPass();
    for (CInstance* instance = Room_Current()->active.head; instance;) {
        // Taken before any moment runs, so the walk does not depend on this instance's link
        // afterwards.
        CInstance* next = instance->m_pNext;
        const int32_t index = instance->timeline_index;
        const CTimeLine* timeline = index >= 0 ? TimeLine_Data(index) : nullptr;
        if (TakesPart(instance, s) && instance->timeline_running && timeline && timeline->GetCount() > 0) {
            // Position and speed are copied so that moments changing them do not alter the range
            // being run, and so that a changed position can be noticed afterwards.
            const float p = instance->timeline_position;
            const float v = instance->timeline_speed;
            const double last = timeline->GetTime(timeline->GetCount() - 1);
            if (v < 0) {
                // Backwards, the range leaves out the new position and includes the old one: from
                // 10 at speed -5, moments after 5 and up to 10 run, latest first. The moment at 5
                // waits for the next pass.
                const int32_t stop = timeline->FindLastAtOrBefore(double(p) + v);
                for (int32_t i = timeline->FindLastAtOrBefore(p); i > stop; --i)
                    Timeline_PerformMoment(instance, instance, index, i);
                if (instance->timeline_position == p) instance->timeline_position = float(double(p) + v);
                instance->timeline_position_previous = p;
                if (instance->timeline_loop && instance->timeline_position < 0) instance->timeline_position = float(last);
            } else {
                // Forwards, the range includes the old position and leaves out the new one: from
                // 10 at speed 5, moments from 10 up to but not including 15 run. At speed 0 it
                // spans the previous position to the current one, so moments skipped by a forward
                // change of position still run.
                const double from = v > 0 ? double(p) : double(instance->timeline_position_previous);
                const double to = v > 0 ? double(p) + v : double(p);
                const int32_t stop = timeline->FindFirstAtOrAfter(to);
                for (int32_t i = timeline->FindFirstAtOrAfter(from); i < stop; ++i)
                    Timeline_PerformMoment(instance, instance, index, i);
                // Advances only if no moment assigned a different position; otherwise the assigned
                // one is kept.
                if (instance->timeline_position == p) instance->timeline_position = float(to);
                instance->timeline_position_previous = p;
                // Reaching the last moment exactly does not wrap, because that moment has not run
                // yet. With the last at 30 and speed 1, position 30 runs it on the next pass, and
                // the resulting 31 wraps to 0.
                if (instance->timeline_loop && instance->timeline_position > last) instance->timeline_position = 0;
            }
        }
        instance = next;
    }
}

// Also restores the probe bit and the undecided state, so the next Event_Joystick looks for listed
// events and probes again.
void Event_ResetStages() { g_stage = StageState{}; }
