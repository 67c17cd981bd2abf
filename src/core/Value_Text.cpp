// The text form of values: what string(), console lines and error messages show.

#include "core/Error_Runtime.h"
#include "core/Format_Number.h"
#include "core/Value_ObjectModel.h"
#include "core/Value_Ops.h"

namespace {
// Keeps the depth right even when an error inside a nested conversion leaves early.
class TextDepth {
public:
    TextDepth() { ++g_ValueTextVisit.depth; }
    ~TextDepth() { --g_ValueTextVisit.depth; }
    TextDepth(const TextDepth&) = delete;
    TextDepth& operator=(const TextDepth&) = delete;
};

// Each array is printed once per top-level conversion: a repeat (a cycle included) is "{  }".
void AppendArray(std::string& out, ScriptArray* array) {
    out += "{ ";
    if (array && array->visitStamp < g_ValueTextVisit.topStamp) {
        array->visitStamp = g_ValueTextVisit.calls;
        for (int32_t r = 0; r < array->rowCount; ++r) {
            out += "{ ";
            for (int32_t k = 0; k < array->rows[r].length; ++k) {
                if (k > 0) out += ",";
                ScriptValue_AppendText(out, array->rows[r].items[k]);
            }
            out += " }, ";
        }
    }
    out += " }";
}

// An object prints as what its callable "toString" returns, when that is a string.
void AppendObject(std::string& out, QxObjectBase* object) {
    if (!object) {
        out += "null";
        return;
    }
    if (!JS_ClaimTextVisit(object, g_ValueTextVisit.topStamp, g_ValueTextVisit.calls)) return;
    ScopedValue toString;
    JS_GetProperty(object, *toString, "toString");
    if (!JS_IsCallable(*toString)) return;
    ScopedValue result;
    JS_CallValue(object, *result, *toString, 0, nullptr);
    if (const char* text = result->GetText()) out += text;
}


void AppendByKind(std::string& out, const ScriptValue& value) {
    switch (value.Kind()) {
        case VALUE_REAL:
            Format_AppendReal(out, value.real);
            break;
        case VALUE_STRING:
            if (const char* text = value.GetText()) out += text;
            break;
        case VALUE_ARRAY:
            AppendArray(out, value.arr);
            break;
        case VALUE_PTR:
            out += Format_Printf("%p", value.ptr);
            break;
        case VALUE_UNDEFINED:
            out += "undefined";
            break;
        case VALUE_OBJECT:
            AppendObject(out, value.obj);
            break;
        case VALUE_INT32:
            out += std::to_string(value.i32);
            break;
        case VALUE_INT64:
            out += std::to_string(static_cast<long long>(value.i64));
            break;
        case VALUE_BOOL:
            out += value.real == 0.0 ? "0" : "1";
            break;
        case VALUE_UNSET:
            Runtime_Error("STRING argument is unset");
            break;
        default:  // vectors, matrices, accessors, null and iterators have no text
            break;
    }
}
}  // namespace

void ScriptValue_AppendText(std::string& out, const ScriptValue& value) {
    ValueTextVisit& visit = g_ValueTextVisit;
    ++visit.calls;
    if (visit.depth == 0) visit.topStamp = visit.calls;
    TextDepth depth;
    AppendByKind(out, value);
}

void ScriptValue_TypeError(const char* op, const ScriptValue& left, const ScriptValue& right) {
    std::string leftText, rightText;
    leftText.reserve(256);
    rightText.reserve(256);
    ScriptValue_AppendText(leftText, left);
    ScriptValue_AppendText(rightText, right);
    Runtime_Error("invalid type for %s lhs=%s (type=%d), rhs=%s (type=%d)", op, leftText.c_str(), int(left.Kind()),
                  rightText.c_str(), int(right.Kind()));
}
