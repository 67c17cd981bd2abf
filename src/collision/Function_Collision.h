// The collision and position builtins: each reads its arguments and asks the queries. Each is a
// BuiltinRoutine.
#pragma once
#include <cstdint>

#include "core/Code_Builtins.h"

// Takes x and y. With a null self nothing is written, so the caller should have given result a
// value beforehand.
void F_PlaceFree(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_PlaceEmpty(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
// Takes x, y and the target.
void F_PlaceMeeting(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_PlaceSnapped(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_DistanceToPoint(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_DistanceToObject(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
// Takes x, y, the target and two flags.
void F_CollisionPoint(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
// Takes four box values before the target, which moves the target to index 4 and the flags to 5
// and 6.
void F_CollisionRectangle(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
// Takes a centre and a radius, so the target sits at index 3, one earlier than in the rectangle,
// ellipse and line forms.
void F_CollisionCircle(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_CollisionEllipse(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_CollisionLine(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
// Takes x, y and the target; self and other are ignored, so it can run with neither.
void F_InstancePosition(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_InstanceNearest(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_InstanceFurthest(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
// Writes an id even when self is null.
void F_InstancePlace(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_PositionEmpty(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_PositionMeeting(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
// Works by its effect on the instances at x, y; result is left untouched.
void F_PositionDestroy(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
// Takes x, y, an integer and a flag, and also leaves result untouched.
void F_PositionChange(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
