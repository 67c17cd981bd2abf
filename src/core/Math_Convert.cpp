#include "core/Math_Convert.h"

#include <string>

#include "core/Code_Memory.h"
#include "core/Value_Ops.h"

namespace {
// Arrays nest: an element (0, 0) may itself be an array, or even the array that holds it, so
// the descent is bounded.
constexpr int32_t kMaxNesting = 64;

// A bit copy of the first non-array value down the (0, 0) elements; real 0 where an element is
// missing. The copy holds no reference of its own, so it is only read.
ScriptValue ScalarOf(const ScriptValue& v) {
    const ScriptValue* at = &v;
    for (int32_t depth = 0; at->Kind() == VALUE_ARRAY; ++depth) {
        const ScriptArray* array = at->arr;
        if (depth == kMaxNesting || !array || array->rowCount == 0 || array->rows[0].length == 0)
            return ScriptValue::FromReal(0.0);
        at = &array->rows[0].items[0];
    }
    return *at;
}
}  // namespace

double Math_ToReal(const ScriptValue& v) { return ScalarOf(v).AsReal(); }

int64_t Math_ToInt64(const ScriptValue& v) { return ScalarOf(v).AsInt64(); }

void* Math_ToPointer(const ScriptValue& v) { return ScalarOf(v).AsPointer(); }

char* ScriptValue_ToNewText(const ScriptValue& value) {
    std::string text;
    ScriptValue_AppendText(text, value);
    return Code_CopyText(text.data(), text.size());
}
