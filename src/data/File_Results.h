// What the builtin families of the data subsystem share: results that may be missing.
#pragma once
#include <optional>
#include <string>

#include "core/Code_Args.h"

// Nothing set (the result stays undefined) when there is no value.
template <typename T>
void File_SetOptionalReal(ScriptValue& result, const std::optional<T>& value) {
    if (value) Result_SetReal(result, double(*value));
}
inline void File_SetOptionalString(ScriptValue& result, const std::optional<std::string>& text) {
    if (text) Result_SetText(result, *text);
}
