// The actions that move and change instances, follow paths, go to rooms and run timelines.
#include <cmath>

#include "actions/Action_Commands.h"
#include "actions/Function_ActionRoutines.h"
#include "collision/Collision_Query.h"
#include "collision/Motion_Move.h"
#include "core/Error_Runtime.h"
#include "core/Run_State.h"
#include "core/Timing_Clock.h"
#include "core/Value_Convert.h"
#include "render/GR_Services.h"
#include "room/Command_Instance.h"
#include "room/Command_Room.h"
#include "room/Room_Run.h"
#include "room/Room_Services.h"
#include "room/Room_Table.h"

namespace {
float F(const ScriptValue* args, int32_t i) { return Arg_GetFloat(args, i); }
int32_t I(const ScriptValue* args, int32_t i) { return Arg_GetInt32(args, i); }
}  // namespace

ACTION_ROUTINE(F_ActionNothing) {}

// The scale applies to both axes, and only when above zero; 0 or a negative number keeps the
// scales the instance has.
ACTION_ROUTINE(F_ActionSetSprite) {
    if (!self) return;
    Command_InstanceSetSprite(self, I(args, 0));
    const float scale = F(args, 1);
    if (scale > 0) {
        self->SetImageXScale(scale);
        self->SetImageYScale(scale);
    }
}

// The flag is shared by the whole family and stays as set until this runs again. It must therefore
// be set before each action whose position or value depends on it.
ACTION_ROUTINE(F_ActionSetRelative) { g_ActionRelative = Arg_GetBool(args, 0); }

ACTION_ROUTINE(F_ActionMove) {
    if (!self) return;
    // An argument that is not a string is passed on as a null pattern instead of being converted
    // to text.
    const char* pattern = args[0].Kind() == VALUE_STRING ? args[0].GetText() : nullptr;
    if (!Action_MovePattern(self, pattern, Action_RelativeValue(self->speed, F(args, 1))))
        Error_ReportRuntime("Wrong argument to action_move().", false);
}

ACTION_ROUTINE(F_ActionSetMotion) {
    if (!self) return;
    // The relative form adds the new motion as one movement. Adding direction and speed separately
    // would differ: direction 0 at speed 4 plus direction 180 at speed 4 would give direction 180
    // at speed 8, not a standstill.
    if (g_ActionRelative) {
        self->AddMotion(F(args, 0), F(args, 1));
        return;
    }
    self->SetDirection(F(args, 0));
    self->SetSpeed(F(args, 1));
}

ACTION_ROUTINE(F_ActionSetHSpeed) {
    // With the flag set, an hspeed of 3 and an argument of -5 give -2.
    if (self) self->SetHSpeed(Action_RelativeValue(self->hspeed, F(args, 0)));
}

ACTION_ROUTINE(F_ActionSetVSpeed) {
    if (self) self->SetVSpeed(Action_RelativeValue(self->vspeed, F(args, 0)));
}

ACTION_ROUTINE(F_ActionSetGravity) {
    if (!self) return;
    // Direction and strength are each added on their own. The direction is not brought back into
    // 0-360 here: 270 plus a relative 180 is stored as 450.
    self->gravity_direction = Action_RelativeValue(self->gravity_direction, F(args, 0));
    self->SetGravity(Action_RelativeValue(self->gravity, F(args, 1)));
}

ACTION_ROUTINE(F_ActionSetFriction) {
    if (self) self->SetFriction(Action_RelativeValue(self->friction, F(args, 0)));
}

ACTION_ROUTINE(F_ActionMovePoint) {
    if (!self) return;
    const ActionPoint p = Action_Point(self, args, 0, 1);
    // Only the target point follows the relative flag; the speed in argument 2 is taken as given.
    Motion_MoveTowardsPoint(self, p.x, p.y, F(args, 2));
}

ACTION_ROUTINE(F_ActionMoveTo) {
    if (!self) return;
    const ActionPoint p = Action_Point(self, args, 0, 1);
    self->SetPosition(p.x, p.y);
}

// Uses the stored start position, so the relative flag has no effect.
ACTION_ROUTINE(F_ActionMoveStart) {
    if (self) self->SetPosition(self->xstart, self->ystart);
}

ACTION_ROUTINE(F_ActionMoveRandom) {
    if (self) Motion_MoveRandom(self, I(args, 0), I(args, 1), kActionMoveRandomTries);
}

ACTION_ROUTINE(F_ActionSnap) {
    if (self) Motion_MoveSnap(self, F(args, 0), F(args, 1));
}

ACTION_ROUTINE(F_ActionWrap) {
    // Kind 0 sets the first flag, 1 the second and 2 both; with another value neither is set.
    const int32_t kind = I(args, 0);
    if (self) Command_MoveWrapAction(self, kind == 0 || kind == 2, kind == 1 || kind == 2);
}

ACTION_ROUTINE(F_ActionReverseXDir) {
    if (self) self->SetHSpeed(-self->hspeed);
}

ACTION_ROUTINE(F_ActionReverseYDir) {
    if (self) self->SetVSpeed(-self->vspeed);
}

ACTION_ROUTINE(F_ActionMoveContact) {
    if (self) Motion_MoveContact(self, F(args, 0), F(args, 1), Arg_GetBool(args, 2));
}

ACTION_ROUTINE(F_ActionBounce) {
    if (self) Motion_Bounce(self, Arg_GetBool(args, 0), Arg_GetBool(args, 1));
}

ACTION_ROUTINE(F_ActionPath) {
    // The arguments change places on the way: argument 3 is inverted and goes in before argument
    // 2. The two fixed numbers between are the same for every path started here.
    if (self) self->StartPath(I(args, 0), F(args, 1), 1, 0, !Arg_GetBool(args, 3), I(args, 2));
}

ACTION_ROUTINE(F_ActionPathEnd) {
    // A path is ended by starting path -1 at speed 0.
    if (self) self->StartPath(-1, 0, 1, 0, false, 0);
}

ACTION_ROUTINE(F_ActionPathPosition) {
    if (self) self->SetPathPosition(Action_RelativeValue(self->path_position, F(args, 0)));
}

ACTION_ROUTINE(F_ActionPathSpeed) {
    if (self) self->SetPathSpeed(Action_RelativeValue(self->path_speed, F(args, 0)));
}

ACTION_ROUTINE(F_ActionLinearStep) {
    if (!self) return;
    const ActionPoint p = Action_Point(self, args, 0, 1);
    // Every object counts as an obstacle target. Argument 3 is read as a flag here, while
    // F_ActionPotentialStep asks whether it is above zero.
    Motion_LinearStep(self, p.x, p.y, F(args, 2), TARGET_ALL, Arg_GetBool(args, 3));
}

ACTION_ROUTINE(F_ActionPotentialStep) {
    if (!self) return;
    const ActionPoint p = Action_Point(self, args, 0, 1);
    Motion_PotentialStep(self, p.x, p.y, F(args, 2), TARGET_ALL, I(args, 3) > 0);
}

ACTION_ROUTINE(F_ActionKillObject) { Command_InstanceDestroy(self); }

// Self is needed only for a relative position, so the creation goes ahead without it and the
// position is then taken as given.
ACTION_ROUTINE(F_ActionCreateObject) {
    const ActionPoint p = Action_Point(self, args, 1, 2);
    Command_InstanceCreate(I(args, 0), p.x, p.y);
}

ACTION_ROUTINE(F_ActionCreateObjectMotion) {
    const ActionPoint p = Action_Point(self, args, 1, 2);
    // The relative flag shifts the position only; arguments 3 and 4 pass through unchanged.
    Action_CreateObjectMoving(I(args, 0), p.x, p.y, F(args, 3), F(args, 4));
}

ACTION_ROUTINE(F_ActionCreateObjectRandom) {
    // All four object arguments are gathered first, so the position starts at index 4.
    const int32_t objects[4] = {I(args, 0), I(args, 1), I(args, 2), I(args, 3)};
    const ActionPoint p = Action_Point(self, args, 4, 5);
    Action_CreateObjectRandom(objects, p.x, p.y);
}

ACTION_ROUTINE(F_ActionChangeObject) {
    if (self) Command_InstanceChange(self, I(args, 0), Arg_GetBool(args, 1));
}

ACTION_ROUTINE(F_ActionKillPosition) {
    const ActionPoint p = Action_Point(self, args, 0, 1);
    Position_Destroy(p.x, p.y);
}

ACTION_ROUTINE(F_ActionSpriteSet) {
    if (!self) return;
    self->SetSpriteIndex(I(args, 0));
    const float frame = F(args, 1);
    // A negative frame keeps the current image_index. The speed below has no such value and is
    // written each time.
    if (frame >= 0) self->image_index = frame;
    self->image_speed = F(args, 2);
}

ACTION_ROUTINE(F_ActionSpriteTransform) {
    if (!self) return;
    const int32_t mirror = I(args, 3);
    // Mirror 1 flips x, 2 flips y and 3 both; other values flip neither. The sign multiplies the
    // scale, so scale 2 with mirror 1 gives -2, and scale -1 with mirror 1 gives 1.
    const float xsign = (mirror == 1 || mirror == 3) ? -1.0f : 1.0f;
    const float ysign = (mirror == 2 || mirror == 3) ? -1.0f : 1.0f;
    self->SetImageXScale(xsign * F(args, 0));
    self->SetImageYScale(ysign * F(args, 1));
    self->SetImageAngle(F(args, 2));
}

ACTION_ROUTINE(F_ActionSpriteColour) {
    if (!self) return;
    self->image_blend = Arg_GetUInt32(args, 0);
    self->image_alpha = F(args, 1);
}

ACTION_ROUTINE(F_ActionAnotherRoom) { Command_RoomGoto(I(args, 0)); }
ACTION_ROUTINE(F_ActionCurrentRoom) { Command_RoomRestart(); }
ACTION_ROUTINE(F_ActionPreviousRoom) { Command_RoomGotoPrevious(); }
ACTION_ROUTINE(F_ActionNextRoom) { Command_RoomGotoNext(); }
// In a game with a single room, this and F_ActionIfNextRoom both answer false.
ACTION_ROUTINE(F_ActionIfPreviousRoom) { Result_SetBool(result, Room_CurrentIndex != Room_First()); }
ACTION_ROUTINE(F_ActionIfNextRoom) { Result_SetBool(result, Room_CurrentIndex != Room_Last()); }

// The arguments come as (value, index).
ACTION_ROUTINE(F_ActionSetAlarm) {
    if (!self) return;
    const int32_t index = I(args, 1);
    int32_t value = I(args, 0);
    const int32_t current = self->GetAlarm(index);
    // Only an alarm at 0 or above is added to. One at 10 with a relative 5 becomes 15, but one at
    // -1 is set to 5, not 4. The sum wraps round at 32 bits, which avoids signed overflow.
    if (g_ActionRelative && current >= 0) value = Value_WrapAdd32(value, current);
    self->SetAlarm(index, value);
}

ACTION_ROUTINE(F_ActionSleep) {
    const double milliseconds = Arg_GetReal(args, 0);
    // The room is drawn and the frame ended before the wait, so the screen is up to date while the
    // game sleeps. A new frame is begun at once, since the code that follows expects one to be
    // open.
    if (Arg_GetBool(args, 1)) {
        DrawRoom();
        GR_D3D_EndFrame(true);
        GR_D3D_BeginFrame();
    }
    // The sleep is given in thousandths of a millisecond, so 1.5 becomes 1500. Rounding comes
    // after the multiplication, which keeps fractions of a millisecond.
    Timing_Sleep(Value_RealToInt64(std::nearbyint(milliseconds * 1000)));
}

// Starts the timeline at once but leaves timeline_speed and timeline_loop as they were;
// F_ActionTimelineSet also chooses running and looping.
ACTION_ROUTINE(F_ActionSetTimeline) {
    if (!self) return;
    self->timeline_index = I(args, 0);
    self->timeline_position = F(args, 1);
    self->timeline_running = true;
}

ACTION_ROUTINE(F_ActionSetTimelinePosition) {
    if (self) self->timeline_position = Action_RelativeValue(self->timeline_position, F(args, 0));
}

ACTION_ROUTINE(F_ActionSetTimelineSpeed) {
    if (self) self->timeline_speed = Action_RelativeValue(self->timeline_speed, F(args, 0));
}

ACTION_ROUTINE(F_ActionTimelineSet) {
    if (!self) return;
    self->timeline_index = I(args, 0);
    self->timeline_position = F(args, 1);
    // The two tests differ: argument 2 starts the timeline when it is 0, while argument 3 loops it
    // only when exactly 1.
    self->timeline_running = I(args, 2) == 0;
    self->timeline_loop = I(args, 3) == 1;
}

ACTION_ROUTINE(F_ActionTimelineStart) {
    if (self) self->timeline_running = true;
}

// The position is kept, so F_ActionTimelineStart goes on from the same place.
ACTION_ROUTINE(F_ActionTimelinePause) {
    if (self) self->timeline_running = false;
}

// Goes back to position 0 but keeps timeline_index, so a later start plays the same timeline from
// its beginning.
ACTION_ROUTINE(F_ActionTimelineStop) {
    if (!self) return;
    self->timeline_position = 0;
    self->timeline_running = false;
}
