/*
 * Bridges script calls to instance movement, path following, route planning and the planning
 * grids. The movers act on the calling instance and do nothing when there is none. The step and
 * route builtins come in pairs that differ only in how their last argument is read, as a flag or
 * as a target, and so share the helpers in the first unnamed namespace. Routines that write into a
 * path look it up first and stop if it is missing. The grid routines refer to a grid by its number
 * and need no calling instance, apart from the one that adds instances, whose target may be the
 * caller or the other.
 */
#include "collision/Function_Motion.h"

#include "collision/Collision_Query.h"
#include "collision/Motion_Move.h"
#include "core/Code_Args.h"
#include "core/Error_Runtime.h"
#include "instance/Instance_Core.h"
#include "instance/Instance_Lookup.h"
#include "room/Room_Services.h"

namespace {

float F(const ScriptValue* args, int32_t i) { return Arg_GetFloat(args, i); }

using StepRoutine = bool (*)(CInstance*, float, float, float, int32_t, bool);

// (x, y, stepsize, checkall) against everything, or (x, y, stepsize, obj) against one target.
void Step(ScriptValue& result, CInstance* self, ScriptValue* args, StepRoutine step, bool againstObject) {
    // Leaves result as it came in, so a script without a calling instance gets no false here.
    if (!self) return;
    // Argument 3 has two meanings, and only the one that fits the builtin is read. In the object
    // form checkAll is just a filler: the planners look at it only when the target is TARGET_ALL.
    const int32_t target = againstObject ? Arg_GetInt32(args, 3) : TARGET_ALL;
    const bool checkAll = againstObject ? false : Arg_GetBool(args, 3);
    Result_SetBool(result, step(self, F(args, 0), F(args, 1), F(args, 2), target, checkAll));
}

// The path the planners write into; a missing one is reported and the result left undefined.
CPath* RoutePath(const ScriptValue* args, int32_t i) {
    CPath* path = Path_Data(Arg_GetInt32(args, i));
    // Null is still returned after the report, so the callers have to test for it.
    if (!path) Error_ReportRuntime("Trying to assign to a non-existing path.", false);
    return path;
}

// (path, xg, yg, stepsize, checkall | obj).
void LinearPath(ScriptValue& result, CInstance* self, ScriptValue* args, bool againstObject) {
    // The path is looked up before self is tested, so a bad path index is reported even when there
    // is no calling instance.
    CPath* path = RoutePath(args, 0);
    if (!path || !self) return;
    // The path takes index 0 here, which shifts the last argument to 4, one further than in Step.
    const int32_t target = againstObject ? Arg_GetInt32(args, 4) : TARGET_ALL;
    const bool checkAll = againstObject ? false : Arg_GetBool(args, 4);
    Result_SetBool(result, Motion_LinearPath(self, path, F(args, 1), F(args, 2), F(args, 3), target, checkAll));
}

// (path, xg, yg, stepsize, factor, checkall | obj).
void PotentialPath(ScriptValue& result, CInstance* self, ScriptValue* args, bool againstObject) {
    CPath* path = RoutePath(args, 0);
    if (!path || !self) return;
    // The length factor at index 4 pushes the flag or target to 5.
    const int32_t target = againstObject ? Arg_GetInt32(args, 5) : TARGET_ALL;
    const bool checkAll = againstObject ? false : Arg_GetBool(args, 5);
    Result_SetBool(result, Motion_PotentialPath(self, path, F(args, 1), F(args, 2), F(args, 3), F(args, 4), target, checkAll));
}

}  // namespace

// The script chooses only the two snap sizes; the number of tries is fixed. When no try finds a
// free place, the instance stays where it is.
void F_MoveRandom(ScriptValue&, CInstance* self, CInstance*, int32_t, ScriptValue* args) {
    if (self) Motion_MoveRandom(self, Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), kMoveRandomTries);
}

void F_MoveSnap(ScriptValue&, CInstance* self, CInstance*, int32_t, ScriptValue* args) {
    if (self) Motion_MoveSnap(self, F(args, 0), F(args, 1));
}

void F_MoveTowardsPoint(ScriptValue&, CInstance* self, CInstance*, int32_t, ScriptValue* args) {
    if (self) Motion_MoveTowardsPoint(self, F(args, 0), F(args, 1), F(args, 2));
}

// Has no distance argument, so the mover falls back to its default limit.
void F_MoveContact(ScriptValue&, CInstance* self, CInstance*, int32_t, ScriptValue* args) {
    if (self) Motion_MoveContactOrOutside(self, F(args, 0));
}

// Takes a direction and a distance; the final false counts only solid instances as obstacles, and
// a distance of zero or less means the default limit.
void F_MoveContactSolid(ScriptValue&, CInstance* self, CInstance*, int32_t, ScriptValue* args) {
    if (self) Motion_MoveContact(self, F(args, 0), F(args, 1), false);
}

void F_MoveContactAll(ScriptValue&, CInstance* self, CInstance*, int32_t, ScriptValue* args) {
    if (self) Motion_MoveContact(self, F(args, 0), F(args, 1), true);
}

// The mover reports whether it got free, but that answer is dropped, so a script has to test the
// place itself.
void F_MoveOutsideSolid(ScriptValue&, CInstance* self, CInstance*, int32_t, ScriptValue* args) {
    if (self) Motion_MoveOutside(self, F(args, 0), F(args, 1), false);
}

void F_MoveOutsideAll(ScriptValue&, CInstance* self, CInstance*, int32_t, ScriptValue* args) {
    if (self) Motion_MoveOutside(self, F(args, 0), F(args, 1), true);
}

// The argument selects the advanced bounce, which searches for free directions instead of flipping
// the speed components.
void F_MoveBounceSolid(ScriptValue&, CInstance* self, CInstance*, int32_t, ScriptValue* args) {
    if (self) Motion_Bounce(self, Arg_GetBool(args, 0), false);
}

void F_MoveBounceAll(ScriptValue&, CInstance* self, CInstance*, int32_t, ScriptValue* args) {
    if (self) Motion_Bounce(self, Arg_GetBool(args, 0), true);
}

void F_MoveWrap(ScriptValue&, CInstance* self, CInstance*, int32_t, ScriptValue* args) {
    if (self) Motion_MoveWrap(self, Arg_GetBool(args, 0), Arg_GetBool(args, 1), F(args, 2));
}

void F_MotionSet(ScriptValue&, CInstance* self, CInstance*, int32_t, ScriptValue* args) {
    if (!self) return;
    self->SetDirection(F(args, 0));
    self->SetSpeed(F(args, 1));
}

// Adds to the velocity the instance already has, where F_MotionSet replaces direction and speed.
void F_MotionAdd(ScriptValue&, CInstance* self, CInstance*, int32_t, ScriptValue* args) {
    if (self) self->AddMotion(F(args, 0), F(args, 1));
}

// Argument 3 asks for an absolute path while StartPath wants to know whether it is relative, hence
// the negation: false there gives relative = true. The end action is argument 2, yet it goes last.
// Scale 1 and orientation 0 follow the path as drawn.
void F_PathStart(ScriptValue&, CInstance* self, CInstance*, int32_t, ScriptValue* args) {
    if (self) self->StartPath(Arg_GetInt32(args, 0), F(args, 1), 1, 0, !Arg_GetBool(args, 3), Arg_GetInt32(args, 2));
}

// A negative index makes StartPath store it and skip the placing, so the remaining values are
// placeholders and the instance stays where it is.
void F_PathEnd(ScriptValue&, CInstance* self, CInstance*, int32_t, ScriptValue*) {
    if (self) self->StartPath(-1, 0, 1, 0, false, 0);
}

// The four step builtins choose a planner through the function pointer and the reading of argument
// 3 through the last flag.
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

// Changes settings shared by all instances, so it needs no self and affects later potential steps
// of every caller.
void F_MpPotentialSettings(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Motion_SetPotentialSettings(F(args, 0), F(args, 1), F(args, 2), Arg_GetBool(args, 3));
}

// ---- motion-planning grids ----

namespace {

int32_t I(const ScriptValue* args, int32_t i) { return Arg_GetInt32(args, i); }

}  // namespace

// The six arguments are passed on in script order, and the returned grid number goes back as a
// real for use in the other grid calls.
void F_MpGridCreate(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    result = ScriptValue::FromReal(Grid_Create(I(args, 0), I(args, 1), I(args, 2), I(args, 3), I(args, 4), I(args, 5)));
}

void F_MpGridDestroy(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) { Grid_Destroy(I(args, 0)); }

void F_MpGridClearAll(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) { Grid_ClearAll(I(args, 0)); }

void F_MpGridDraw(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) { Grid_Draw(I(args, 0)); }

void F_MpGridClearCell(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Grid_ClearCell(I(args, 0), I(args, 1), I(args, 2));
}

void F_MpGridAddCell(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Grid_AddCell(I(args, 0), I(args, 1), I(args, 2));
}

void F_MpGridGetCell(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    result = ScriptValue::FromReal(Grid_GetCell(I(args, 0), I(args, 1), I(args, 2)));
}

// The grid number comes first, followed by the four rectangle values.
void F_MpGridClearRectangle(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Grid_ClearRectangle(I(args, 0), I(args, 1), I(args, 2), I(args, 3), I(args, 4));
}

void F_MpGridAddRectangle(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Grid_AddRectangle(I(args, 0), I(args, 1), I(args, 2), I(args, 3), I(args, 4));
}

// Every member of the room's list for `all` (destroyed and deactivated ones too), a live
// instance by id, or an object's instances; -1 and -2 are the caller and the other.
void F_MpGridAddInstances(ScriptValue&, CInstance* self, CInstance* other, int32_t, ScriptValue* args) {
    const int32_t grid = I(args, 0), target = I(args, 1);
    const bool precise = Arg_GetBool(args, 2);
    auto add = [&](CInstance* instance) {
        Grid_AddInstances(grid, instance, precise);
        return false;
    };
    // Either of the two may be null and is then skipped. The marked and deactivated tests of the
    // id branch are not made here.
    if (target == TARGET_SELF || target == TARGET_OTHER) {
        if (CInstance* one = target == TARGET_SELF ? self : other) add(one);
    } else if (target == TARGET_ALL) {
        Room_ForEachActive(add);
    } else if (target >= TARGET_FIRST_ID) {
        // Ids have to be tested before object indices, because the target >= 0 branch below would
        // also match them.
        CInstance* one = Instance_FindById(target);
        if (one && !one->marked && !one->deactivated) add(one);
    } else if (target >= 0) {
        // Any other negative target fits no branch and adds nothing.
        Object_ForEachInstance(Object_FindByIndex(target), add);
    }
}

void F_MpGridPath(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    // The grid number is argument 0 and the path argument 1, unlike the mp_*_path builtins, where
    // the path comes first. A missing path is reported and leaves result unwritten.
    CPath* path = RoutePath(args, 1);
    if (!path) return;
    const bool found =
        Grid_FindPath(I(args, 0), path, I(args, 2), I(args, 3), I(args, 4), I(args, 5), Arg_GetBool(args, 6));
    Result_SetBool(result, found);
}

void F_MpGridToDsGrid(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Grid_ToDsGrid(I(args, 0), I(args, 1));
}
