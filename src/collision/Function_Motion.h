// The motion builtins: each reads its arguments and moves the calling instance, or plans its route.
// Each is a BuiltinRoutine; move_bounce and move_bounce_solid share F_MoveBounceSolid. The
// mp_grid_* routines read their arguments and hand them to the motion-planning grids.
#pragma once
#include <cstdint>

#include "core/Code_Builtins.h"

// Takes the horizontal and vertical snap as integers; zero or less turns snapping off.
void F_MoveRandom(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
// Takes the two snap sizes as floats.
void F_MoveSnap(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
// Takes x, y and the speed. It sets the velocity only; the instance does not change place in this
// call.
void F_MoveTowardsPoint(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
// Takes a direction alone, and moves up to contact or out of an overlap depending on where the
// instance starts.
void F_MoveContact(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
// Takes a direction and a maximum distance, and does nothing if the instance already overlaps a
// solid one.
void F_MoveContactSolid(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_MoveContactAll(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
// Takes a direction and a maximum distance, and is the counterpart for an instance that starts
// inside something. It may still be inside when the distance runs out.
void F_MoveOutsideSolid(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_MoveOutsideAll(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_MoveBounceSolid(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
// Counts instances that are not solid as obstacles too.
void F_MoveBounceAll(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
// Takes a flag for each axis and the margin beyond the room's edge.
void F_MoveWrap(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
// Takes the direction first and the speed second.
void F_MotionSet(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_MotionAdd(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
// Takes the path, speed, end action and absolute flag. A path that is missing or has no length
// ends any path being followed.
void F_PathStart(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_PathEnd(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
// Moves the caller one step and writes true once the goal lies within one step.
void F_MpLinearStep(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
// Fills the path in one call and puts the caller back where it stood, in contrast to the step
// form, which really moves it.
void F_MpLinearPath(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
// Takes a target in place of the flag at index 3.
void F_MpLinearStepObject(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_MpLinearPathObject(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
// Takes the largest turn, the turning increment, the look-ahead and the turn-on-the-spot flag; the
// three numbers are raised to at least 1.
void F_MpPotentialSettings(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_MpPotentialStep(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
// Takes a length factor before the last argument, which must be at least 1 or the planner returns
// false.
void F_MpPotentialPath(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_MpPotentialStepObject(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_MpPotentialPathObject(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
// Writes the number by which the other grid calls find the grid.
void F_MpGridCreate(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_MpGridDestroy(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_MpGridClearAll(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_MpGridDraw(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_MpGridClearCell(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_MpGridAddCell(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
// Writes the cell's value as a real.
void F_MpGridGetCell(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_MpGridClearRectangle(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_MpGridAddRectangle(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
// Takes the grid, the target and the precise flag, and uses self and other only to resolve the
// target.
void F_MpGridAddInstances(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
// Takes the grid, the path, four integers and a flag; it writes a result only if the path exists.
void F_MpGridPath(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_MpGridToDsGrid(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
