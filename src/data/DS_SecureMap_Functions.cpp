// The ds_map_secure_* builtins: argument reading around the secure map files (DS_SecureMap.h).
#include "core/Code_Args.h"
#include "core/Code_Builtins.h"
#include "data/DS_SecureMap.h"

namespace {
// The outcome of the save is dropped: the script gets real 0 whether or not the file was written.
void F_DsMapSecureSave(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    DS_SecureSave(Arg_GetInt32(args, 0), Arg_GetString(args, 1));
    Result_SetReal(result, 0);
}

// A failed load reaches the script as real -1, in place of a map index.
void F_DsMapSecureLoad(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Result_SetReal(result, DS_SecureLoad(Arg_GetString(args, 0)));
}

void F_DsMapSecureLoadBuffer(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Result_SetReal(result, DS_SecureLoadBuffer(Arg_GetInt32(args, 0)));
}

// The map comes first and the buffer second, the reverse of nothing in DS_SecureSaveBuffer, which
// takes them in the same order.
void F_DsMapSecureSaveBuffer(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Result_SetReal(result, DS_SecureSaveBuffer(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1)));
}

// The first number in each row matches how many arguments its function reads from args, so the two
// have to change together.
constexpr BuiltinRegistration kSecureMaps[] = {
    // Flag 1, as every ds builtin.
    {"ds_map_secure_save", F_DsMapSecureSave, 2, 1},
    {"ds_map_secure_load", F_DsMapSecureLoad, 1, 1},
    {"ds_map_secure_load_buffer", F_DsMapSecureLoadBuffer, 1, 1},
    {"ds_map_secure_save_buffer", F_DsMapSecureSaveBuffer, 2, 1},
};
}  // namespace

void DS_SecureMap_RegisterFunctions() { Code_Function_AddAll(kSecureMaps); }
