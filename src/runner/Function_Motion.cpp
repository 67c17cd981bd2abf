/*
 * Turns script calls for movement, paths and motion planning into calls on the instance or on the
 * Motion_ routines. Each builtin reads its arguments by position, and those that move something
 * act on self and do nothing when there is none. Pairs that differ only in what they collide with
 * share one routine and pass a flag. The planning builtins go through the helpers Step, LinearPath
 * and PotentialPath, which choose the target and write a yes or no result.
 */
#include "runner/Function_Motion.h"

#include "core/Code_Args.h"
#include "core/Error_Runtime.h"
#include "room/Room_Services.h"
#include "runner/Collision_Query.h"
#include "runner/Instance_Core.h"
#include "runner/Motion_Move.h"

namespace {

float F(const ScriptValue* args, int32_t i) { return Arg_GetFloat(args, i); }
// The answer is stored as the real 1.0 or 0.0, not as a bool value.
void Yes(ScriptValue& result, bool value) { result = ScriptValue::FromReal(value ? 1.0 : 0.0); }

using StepRoutine = bool (*)(CInstance*, float, float, float, int32_t, bool);

// (x, y, stepsize, checkall) against everything, or (x, y, stepsize, obj) against one target.
void Step(ScriptValue& result, CInstance* self, ScriptValue* args, StepRoutine step, bool againstObject) {
    // Without an instance the result is left as it was handed in.
    if (!self) return;
    // The fourth argument has two meanings. With againstObject it is the target and checkAll is
    // forced to false; otherwise the target is TARGET_ALL and the argument is the checkAll flag.
    // So a last argument of 7 gives target 7 and false in the object form, but TARGET_ALL and true
    // in the plain one.
    const int32_t target = againstObject ? Arg_GetInt32(args, 3) : TARGET_ALL;
    const bool checkAll = againstObject ? false : Arg_GetBool(args, 3);
    Yes(result, step(self, F(args, 0), F(args, 1), F(args, 2), target, checkAll));
}

// The path the planners write into; a missing one is reported and the result left undefined.
CPath* RoutePath(const ScriptValue* args) {
    CPath* path = Path_Data(Arg_GetInt32(args, 0));
    if (!path) Error_ReportRuntime("Trying to assign to a non-existing path.", false);
    return path;
}

// (path, xg, yg, stepsize, checkall | obj).
void LinearPath(ScriptValue& result, CInstance* self, ScriptValue* args, bool againstObject) {
    // The path is looked up before self is tested, so a missing path is reported even when there
    // is no instance.
    CPath* path = RoutePath(args);
    if (!path || !self) return;
    const int32_t target = againstObject ? Arg_GetInt32(args, 4) : TARGET_ALL;
    const bool checkAll = againstObject ? false : Arg_GetBool(args, 4);
    Yes(result, Motion_LinearPath(self, path, F(args, 1), F(args, 2), F(args, 3), target, checkAll));
}

// (path, xg, yg, stepsize, factor, checkall | obj).
void PotentialPath(ScriptValue& result, CInstance* self, ScriptValue* args, bool againstObject) {
    CPath* path = RoutePath(args);
    if (!path || !self) return;
    // The last argument sits at 5, one further than in LinearPath, because the factor takes
    // position 4.
    const int32_t target = againstObject ? Arg_GetInt32(args, 5) : TARGET_ALL;
    const bool checkAll = againstObject ? false : Arg_GetBool(args, 5);
    Yes(result, Motion_PotentialPath(self, path, F(args, 1), F(args, 2), F(args, 3), F(args, 4), target, checkAll));
}

}  // namespace

void F_MoveRandom(ScriptValue&, CInstance* self, CInstance*, int32_t, ScriptValue* args) {
    if (self) Motion_MoveRandom(self, Arg_GetInt32(args, 0), Arg_GetInt32(args, 1));
}

void F_MoveSnap(ScriptValue&, CInstance* self, CInstance*, int32_t, ScriptValue* args) {
    if (self) Motion_MoveSnap(self, F(args, 0), F(args, 1));
}

void F_MoveTowardsPoint(ScriptValue&, CInstance* self, CInstance*, int32_t, ScriptValue* args) {
    if (self) Motion_MoveTowardsPoint(self, F(args, 0), F(args, 1), F(args, 2));
}

// Takes a direction only; the solid and all forms below also take a distance as their second
// argument.
void F_MoveContact(ScriptValue&, CInstance* self, CInstance*, int32_t, ScriptValue* args) {
    if (self) Motion_MoveContactOrOutside(self, F(args, 0));
}

// The last flag tells Motion_MoveContact what counts as an obstacle: false for solid instances,
// true for all. The outside and bounce pairs below use their flag the same way.
void F_MoveContactSolid(ScriptValue&, CInstance* self, CInstance*, int32_t, ScriptValue* args) {
    if (self) Motion_MoveContact(self, F(args, 0), F(args, 1), false);
}

void F_MoveContactAll(ScriptValue&, CInstance* self, CInstance*, int32_t, ScriptValue* args) {
    if (self) Motion_MoveContact(self, F(args, 0), F(args, 1), true);
}

void F_MoveOutsideSolid(ScriptValue&, CInstance* self, CInstance*, int32_t, ScriptValue* args) {
    if (self) Motion_MoveOutside(self, F(args, 0), F(args, 1), false);
}

void F_MoveOutsideAll(ScriptValue&, CInstance* self, CInstance*, int32_t, ScriptValue* args) {
    if (self) Motion_MoveOutside(self, F(args, 0), F(args, 1), true);
}

void F_MoveBounceSolid(ScriptValue&, CInstance* self, CInstance*, int32_t, ScriptValue* args) {
    if (self) Motion_Bounce(self, Arg_GetBool(args, 0), false);
}

void F_MoveBounceAll(ScriptValue&, CInstance* self, CInstance*, int32_t, ScriptValue* args) {
    if (self) Motion_Bounce(self, Arg_GetBool(args, 0), true);
}

void F_MoveWrap(ScriptValue&, CInstance* self, CInstance*, int32_t, ScriptValue* args) {
    if (self) Motion_MoveWrap(self, Arg_GetBool(args, 0), Arg_GetBool(args, 1), F(args, 2));
}

// The direction is set first, so the speed is then applied under the new direction.
void F_MotionSet(ScriptValue&, CInstance* self, CInstance*, int32_t, ScriptValue* args) {
    if (!self) return;
    self->SetDirection(F(args, 0));
    self->SetSpeed(F(args, 1));
}

void F_MotionAdd(ScriptValue&, CInstance* self, CInstance*, int32_t, ScriptValue* args) {
    if (self) self->AddMotion(F(args, 0), F(args, 1));
}

// The arguments are reordered for StartPath: the end action, argument 2, goes last, and the
// absolute flag, argument 3, is inverted because StartPath takes the relative sense. The fixed 1
// and 0 are the starting scale and orientation. So path_start(3, 4, 1, true) becomes StartPath(3,
// 4, 1, 0, false, 1).
void F_PathStart(ScriptValue&, CInstance* self, CInstance*, int32_t, ScriptValue* args) {
    if (self) self->StartPath(Arg_GetInt32(args, 0), F(args, 1), 1, 0, !Arg_GetBool(args, 3), Arg_GetInt32(args, 2));
}

// Ending a path is starting path -1 at speed 0, so both builtins go through the same instance
// method.
void F_PathEnd(ScriptValue&, CInstance* self, CInstance*, int32_t, ScriptValue*) {
    if (self) self->StartPath(-1, 0, 1, 0, false, 0);
}

// This and the three builtins after it differ only in the step routine and the againstObject flag
// they hand to Step.
void F_MpLinearStep(ScriptValue& result, CInstance* self, CInstance*, int32_t, ScriptValue* args) {
    Step(result, self, args, Motion_LinearStep, false);
}

void F_MpLinearStepObject(ScriptValue& result, CInstance* self, CInstance*, int32_t, ScriptValue* args) {
    Step(result, self, args, Motion_LinearStep, true);
}

void F_MpPotentialStep(ScriptValue& result, CInstance* self, CInstance*, int32_t, ScriptValue* args) {
    Step(result, self, args, Motion_PotentialStep, false);
}

void F_MpPotentialStepObject(ScriptValue& result, CInstance* self, CInstance*, int32_t, ScriptValue* args) {
    Step(result, self, args, Motion_PotentialStep, true);
}

void F_MpLinearPath(ScriptValue& result, CInstance* self, CInstance*, int32_t, ScriptValue* args) {
    LinearPath(result, self, args, false);
}

void F_MpLinearPathObject(ScriptValue& result, CInstance* self, CInstance*, int32_t, ScriptValue* args) {
    LinearPath(result, self, args, true);
}

void F_MpPotentialPath(ScriptValue& result, CInstance* self, CInstance*, int32_t, ScriptValue* args) {
    PotentialPath(result, self, args, false);
}

void F_MpPotentialPathObject(ScriptValue& result, CInstance* self, CInstance*, int32_t, ScriptValue* args) {
    PotentialPath(result, self, args, true);
}

// Needs no self: the settings are not tied to the calling instance but kept by the motion module
// for the potential planners.
void F_MpPotentialSettings(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Motion_SetPotentialSettings(F(args, 0), F(args, 1), F(args, 2), Arg_GetBool(args, 3));
}
