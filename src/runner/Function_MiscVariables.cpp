// variable_global_* and variable_local_*: variables by name, on the global object or on self.
//
// The plain forms address the variable's whole value rather than its element 0, so a variable that
// holds a number reads and writes as itself; the _array_ forms address element i of row 0 and the
// _array2_ forms element (i, j).
#include <cstdint>

#include "core/Code_Args.h"
#include "core/Code_Builtins.h"
#include "core/Error_Runtime.h"
#include "core/Variable_Names.h"
#include "instance/Variable_Access.h"
#include "runner/Function_Misc.h"

namespace {

enum class Holder { Global, Self };

// The variable a call names and the packed index of the element it addresses.
struct Address {
    int32_t id;
    int32_t index;
};

// The name's id and the packed index of the access; false, after reporting an index of 32000 or
// more, when nothing is to be read or written.
bool ReadAddress(const ScriptValue* args, int32_t dimensions, Address& address) {
    const char* name = Arg_GetString(args, 0);
    if (!name) return false;
    address.index = ARRAY_INDEX_NONE;
    if (dimensions > 0) {
        const int32_t i = Arg_GetInt32(args, 1);
        const int32_t j = dimensions == 2 ? Arg_GetInt32(args, 2) : 0;
        if (i >= ARRAY_ROW_STRIDE || j >= ARRAY_ROW_STRIDE) {
            Error_ReportRuntime("Array index >= 32000", false);
            return false;
        }
        // A negative index names no element; packing it could overflow, so it becomes -1, which
        // the element reader and writer refuse.
        const bool negative = i < 0 || j < 0;
        address.index = negative ? -1 : (dimensions == 2 ? i * ARRAY_ROW_STRIDE + j : i);
    }
    address.id = Code_Variable_FindOrAdd(name);
    return true;
}

bool Read(Holder holder, CInstance* self, const Address& at, ScriptValue& out) {
    if (holder == Holder::Global) return Variable_GlobalGet(at.id, at.index, out);
    return self && Variable_Get(self, at.id, at.index, out);
}

void Write(Holder holder, CInstance* self, const Address& at, ScriptValue& value) {
    if (holder == Holder::Global) {
        Variable_GlobalSet(at.id, at.index, value);
    } else if (self) {
        Variable_Set(self, at.id, at.index, value);
    }
}

template <Holder H>
void F_VariableExists(ScriptValue& result, CInstance* self, CInstance*, int32_t, ScriptValue* args) {
    Address at;
    bool exists = false;
    if (ReadAddress(args, 0, at)) {
        ScopedValue scratch(ScriptValue::OfKind(VALUE_UNSET));
        // A slot that was never written reads as unset: that name holds no variable yet.
        exists = Read(H, self, at, *scratch) && scratch->Kind() != VALUE_UNSET;
    }
    Result_SetBool(result, exists);
}

template <Holder H, int32_t Dimensions>
void F_VariableGet(ScriptValue& result, CInstance* self, CInstance*, int32_t, ScriptValue* args) {
    Address at;
    if (ReadAddress(args, Dimensions, at)) Read(H, self, at, result);
}

template <Holder H, int32_t Dimensions>
void F_VariableSet(ScriptValue&, CInstance* self, CInstance*, int32_t, ScriptValue* args) {
    Address at;
    if (ReadAddress(args, Dimensions, at)) Write(H, self, at, args[Dimensions + 1]);
}

constexpr BuiltinRegistration kVariableBuiltins[] = {
    {"variable_global_exists", F_VariableExists<Holder::Global>, 1},
    {"variable_global_get", F_VariableGet<Holder::Global, 0>, 1},
    {"variable_global_array_get", F_VariableGet<Holder::Global, 1>, 2},
    {"variable_global_array2_get", F_VariableGet<Holder::Global, 2>, 3},
    {"variable_global_set", F_VariableSet<Holder::Global, 0>, 2},
    {"variable_global_array_set", F_VariableSet<Holder::Global, 1>, 3},
    {"variable_global_array2_set", F_VariableSet<Holder::Global, 2>, 4},
    {"variable_local_exists", F_VariableExists<Holder::Self>, 1},
    {"variable_local_get", F_VariableGet<Holder::Self, 0>, 1},
    {"variable_local_array_get", F_VariableGet<Holder::Self, 1>, 2},
    {"variable_local_array2_get", F_VariableGet<Holder::Self, 2>, 3},
    {"variable_local_set", F_VariableSet<Holder::Self, 0>, 2},
    {"variable_local_array_set", F_VariableSet<Holder::Self, 1>, 3},
    {"variable_local_array2_set", F_VariableSet<Holder::Self, 2>, 4},
};

}  // namespace

void Misc_RegisterVariableBuiltins() {
    Code_Function_AddAll(kVariableBuiltins);
}
