// The point and rectangle builtins: argument reading around the geometry tests.
#include "collision/Function_Geometry.h"

#include "collision/Collision_Geometry.h"
#include "core/Code_Args.h"

namespace {
// Takes two neighbouring arguments as one point, so first = 2 reads indices 2 and 3. Callers
// therefore step by two.
GeometryPoint PointArg(const ScriptValue* args, int32_t first) {
    return {Arg_GetFloat(args, first), Arg_GetFloat(args, first + 1)};
}
}  // namespace

// Reads six arguments: the tested point, then the two points that give the rectangle.
void F_PointInRectangle(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Result_SetReal(result, Geometry_PointInRectangle(PointArg(args, 0), PointArg(args, 2), PointArg(args, 4)));
}

// Reads eight arguments: the tested point, then the three corners.
void F_PointInTriangle(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Result_SetReal(result, Geometry_PointInTriangle(PointArg(args, 0), PointArg(args, 2), PointArg(args, 4),
                                                    PointArg(args, 6)));
}

// The radius follows two points and so sits at index 4.
void F_PointInCircle(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Result_SetReal(result, Geometry_PointInCircle(PointArg(args, 0), PointArg(args, 2), Arg_GetFloat(args, 4)));
}

// The answer is stored as a number and not as a boolean, so a test with more than two outcomes
// keeps them apart.
void F_RectangleInRectangle(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Result_SetReal(result, Geometry_RectangleInRectangle(PointArg(args, 0), PointArg(args, 2), PointArg(args, 4),
                                                         PointArg(args, 6)));
}

// Reads ten arguments, two points for the rectangle and three for the triangle.
void F_RectangleInTriangle(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Result_SetReal(result, Geometry_RectangleInTriangle(PointArg(args, 0), PointArg(args, 2), PointArg(args, 4),
                                                        PointArg(args, 6), PointArg(args, 8)));
}

// The circle's centre is at index 4 and its radius at 6.
void F_RectangleInCircle(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Result_SetReal(result, Geometry_RectangleInCircle(PointArg(args, 0), PointArg(args, 2), PointArg(args, 4),
                                                      Arg_GetFloat(args, 6)));
}
