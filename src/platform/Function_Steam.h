// The steam_* builtins: the scripts' whole view of the Steam layer.
#pragma once
#include <cstdint>
#include <span>

#include "core/Value_Script.h"

// What a builtin answers while the layer is not started, or when an interface it calls through
// was not given by the library.
enum SteamIdleAnswer : uint8_t {
    eSteamIdle_MinusOne,       // the real -1
    eSteamIdle_Zero,           // the real 0
    eSteamIdle_NoText,         // the empty string
    eSteamIdle_Int64MinusOne,  // -1 as an int64
    eSteamIdle_Undefined,      // the result is left undefined
};

// The work of a builtin once the layer is started and its interfaces are there: it reads its
// arguments and sets the result.
using SteamWork = void (*)(ScriptValue& result, int32_t argc, ScriptValue* args);

struct SteamBuiltin {
    const char* name;
    int32_t argCount;
    SteamIdleAnswer idle;
    uint32_t uses;  // bits (1 << SteamInterface) of the interfaces the work calls through
    SteamWork work;
};

// The family's rows in registration order.
std::span<const SteamBuiltin> Steam_Builtins();

// Registers every row with its argument count, flag 0, in order.
void Steam_RegisterFunctions();

// The common shape of every steam_* builtin: while the layer is not started, or an interface in
// `uses` is missing, the idle answer without reading an argument; else the row's work.
void Steam_RunBuiltin(const SteamBuiltin& row, ScriptValue& result, int32_t argc, ScriptValue* args);
