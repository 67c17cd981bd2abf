// The point and rectangle builtins (point_in_rectangle and its kin) of the game family; the tests
// themselves are in Collision_Geometry.h.
#pragma once
#include <cstdint>

#include "core/Value_Script.h"

class CInstance;

void F_PointInRectangle(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_PointInTriangle(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_PointInCircle(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_RectangleInRectangle(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_RectangleInTriangle(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_RectangleInCircle(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
