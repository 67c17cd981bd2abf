// The ECMAScript comparisons the object model's operators use: strict equality, abstract
// equality with its conversions, and the abstract relational comparison behind < and its
// mirrors.
//
// Integer values (int32 and int64) are numbers here like reals: two equal integers are equal, and
// an integer compares with a real by value.
#pragma once
#include <cstdint>

#include "core/Value_Script.h"

bool JS_StrictEquals(const ScriptValue& x, const ScriptValue& y);
// `out`'s payload becomes 1.0 or 0.0 (the caller sets its kind). 0, 1 after a TypeError was
// thrown, or 2 when an exception is propagating.
int32_t JS_AbstractEquality(ScriptValue& out, const ScriptValue& x, const ScriptValue& y);
// Whether x < y: `out` becomes real 1 or 0, or undefined when a NaN is involved. With `leftFirst`
// clear, y is converted to a primitive before x. 0, 1 or 2 as above.
int32_t JS_AbstractRelationalComparison(ScriptValue& out, const ScriptValue& x, const ScriptValue& y,
                                        bool leftFirst);
