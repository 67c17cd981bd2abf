/*
 * Bridges script calls to the collision queries: a routine reads its arguments by index, calls one
 * query and stores the answer in result as a boolean, a number or an instance id. The argument
 * count is not looked at here, so the caller must supply as many values as the routine reads. The
 * place and distance routines do nothing without a calling instance and leave result as it came
 * in. The routines that search at a point do not use self, and the two that destroy or change
 * instances write no result.
 */
#include "collision/Function_Collision.h"

#include "collision/Collision_Query.h"
#include "core/Code_Args.h"

namespace {

// Collision_IdOf has to accept null: a search that finds nothing, or F_InstancePlace without a
// caller, arrives here with no instance.
void Id(ScriptValue& result, const CInstance* instance) { Result_SetReal(result, Collision_IdOf(instance)); }

// Coordinates are narrowed to float, so whole numbers above 16777216 are no longer exact.
float F(const ScriptValue* args, int32_t i) { return Arg_GetFloat(args, i); }

}  // namespace

// The final true limits the test to solid instances; F_PlaceEmpty passes false and so counts the
// others as well.
void F_PlaceFree(ScriptValue& result, CInstance* self, CInstance*, int32_t, ScriptValue* args) {
    if (self) Result_SetBool(result, Place_Empty(self, F(args, 0), F(args, 1), true));
}

void F_PlaceEmpty(ScriptValue& result, CInstance* self, CInstance*, int32_t, ScriptValue* args) {
    if (self) Result_SetBool(result, Place_Empty(self, F(args, 0), F(args, 1), false));
}

// Both self and other go along, because the target may stand for either of them instead of naming
// an object or an id.
void F_PlaceMeeting(ScriptValue& result, CInstance* self, CInstance* other, int32_t, ScriptValue* args) {
    if (self) Result_SetBool(result, Place_Meeting(self, other, F(args, 0), F(args, 1), Arg_GetInt32(args, 2)));
}

// Reads through Arg_GetReal and not F, so the position is not cut down to float before the snap
// test.
void F_PlaceSnapped(ScriptValue& result, CInstance* self, CInstance*, int32_t, ScriptValue* args) {
    if (self) Result_SetBool(result, Place_Snapped(self, Arg_GetReal(args, 0), Arg_GetReal(args, 1)));
}

void F_DistanceToPoint(ScriptValue& result, CInstance* self, CInstance*, int32_t, ScriptValue* args) {
    if (self) Result_SetReal(result, Distance_ToPoint(self, Arg_GetReal(args, 0), Arg_GetReal(args, 1)));
}

void F_DistanceToObject(ScriptValue& result, CInstance* self, CInstance* other, int32_t, ScriptValue* args) {
    if (self) Result_SetReal(result, Distance_ToObject(self, other, Arg_GetInt32(args, 0)));
}

// There is no null check on self in the collision_* routines; the query receives it as it is, and
// result is written either way.
void F_CollisionPoint(ScriptValue& result, CInstance* self, CInstance*, int32_t, ScriptValue* args) {
    Id(result, Collision_Point(self, F(args, 0), F(args, 1), Arg_GetInt32(args, 2), Arg_GetBool(args, 3),
                               Arg_GetBool(args, 4)));
}

void F_CollisionRectangle(ScriptValue& result, CInstance* self, CInstance*, int32_t, ScriptValue* args) {
    Id(result, Collision_Rectangle(self, F(args, 0), F(args, 1), F(args, 2), F(args, 3), Arg_GetInt32(args, 4),
                                   Arg_GetBool(args, 5), Arg_GetBool(args, 6)));
}

// The circle becomes the ellipse in its bounding square: centre 100, 50 with radius 8 gives the
// box 92, 42 to 108, 58. A negative radius swaps the corners, so left ends up greater than right.
void F_CollisionCircle(ScriptValue& result, CInstance* self, CInstance*, int32_t, ScriptValue* args) {
    const double x = F(args, 0), y = F(args, 1), r = F(args, 2);
    Id(result, Collision_Ellipse(self, x - r, y - r, x + r, y + r, Arg_GetInt32(args, 3), Arg_GetBool(args, 4),
                                 Arg_GetBool(args, 5)));
}

void F_CollisionEllipse(ScriptValue& result, CInstance* self, CInstance*, int32_t, ScriptValue* args) {
    Id(result, Collision_Ellipse(self, F(args, 0), F(args, 1), F(args, 2), F(args, 3), Arg_GetInt32(args, 4),
                                 Arg_GetBool(args, 5), Arg_GetBool(args, 6)));
}

void F_CollisionLine(ScriptValue& result, CInstance* self, CInstance*, int32_t, ScriptValue* args) {
    Id(result, Collision_Line(self, F(args, 0), F(args, 1), F(args, 2), F(args, 3), Arg_GetInt32(args, 4),
                              Arg_GetBool(args, 5), Arg_GetBool(args, 6)));
}

void F_InstancePosition(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Id(result, Instance_Position(F(args, 0), F(args, 1), Arg_GetInt32(args, 2)));
}

void F_InstanceNearest(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Id(result, Instance_Nearest(F(args, 0), F(args, 1), Arg_GetInt32(args, 2), false));
}

// Shares the search with F_InstanceNearest; only the final flag, true here, picks the far end.
void F_InstanceFurthest(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Id(result, Instance_Nearest(F(args, 0), F(args, 1), Arg_GetInt32(args, 2), true));
}

// Without a caller the null still goes through Id, so unlike the place tests this one writes a
// result in both cases.
void F_InstancePlace(ScriptValue& result, CInstance* self, CInstance*, int32_t, ScriptValue* args) {
    Id(result, self ? Instance_Place(self, F(args, 0), F(args, 1), Arg_GetInt32(args, 2)) : nullptr);
}

void F_PositionEmpty(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Result_SetBool(result, Position_Empty(F(args, 0), F(args, 1)));
}

// Runs without a null check on self, and replaces the whole result value.
void F_PositionMeeting(ScriptValue& result, CInstance* self, CInstance* other, int32_t, ScriptValue* args) {
    result = ScriptValue::FromBool(Position_Meeting(self, other, F(args, 0), F(args, 1), Arg_GetInt32(args, 2)));
}

void F_PositionDestroy(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Position_Destroy(F(args, 0), F(args, 1));
}

void F_PositionChange(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Position_Change(F(args, 0), F(args, 1), Arg_GetInt32(args, 2), Arg_GetBool(args, 3));
}
