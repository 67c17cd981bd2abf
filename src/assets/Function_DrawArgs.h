// The arguments of a drawing builtin as its routine reads them. A compiled call may pass fewer
// arguments than the routine reads (several are registered with fewer than they take), so each
// reader checks the count: a missing argument reads as 0, false or no text, never past the end.
#pragma once
#include <cstdint>

#include "core/Code_Args.h"
#include "core/Code_Builtins.h"

struct DrawArgs {
    const ScriptValue* args;
    int32_t argc;

    bool Has(int32_t i) const { return i >= 0 && i < argc; }
    float F(int32_t i) const { return Has(i) ? Arg_GetFloat(args, i) : 0.0f; }
    double R(int32_t i) const { return Has(i) ? Arg_GetReal(args, i) : 0.0; }
    int32_t I(int32_t i) const { return Has(i) ? Arg_GetInt32(args, i) : 0; }
    bool B(int32_t i) const { return Has(i) && Arg_GetBool(args, i); }
    // A switch read as a float and true above 0 (not through the boolean reader).
    bool Above0(int32_t i) const { return F(i) > 0; }
    const char* S(int32_t i) const { return Has(i) ? Arg_GetString(args, i) : nullptr; }
    intptr_t P(int32_t i) const { return Has(i) ? Arg_GetIntOrPointer(args, i) : -1; }
    const ScriptValue* Value(int32_t i) const { return Has(i) ? &args[i] : nullptr; }
};

// Declares, and in the routine files defines, one drawing builtin; `a` reads its arguments.
#define DRAW_ROUTINE(name)                                                                              \
    static void name##_Body(ScriptValue& result, CInstance* self, const DrawArgs& a);                  \
    void name(ScriptValue& result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {     \
        name##_Body(result, self, DrawArgs{args, argc});                                                \
    }                                                                                                   \
    static void name##_Body([[maybe_unused]] ScriptValue& result, [[maybe_unused]] CInstance* self,           \
                     [[maybe_unused]] const DrawArgs& a)

inline void Draw_SetReal(ScriptValue& result, double value) { result = ScriptValue::FromReal(value); }
