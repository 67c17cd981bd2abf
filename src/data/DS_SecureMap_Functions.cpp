// The ds_map_secure_* builtins: argument reading around the secure map files (DS_SecureMap.h).
#include "core/Code_Args.h"
#include "data/DS_SecureMap.h"
#include "data/File_Results.h"

namespace {
void F_DsMapSecureSave(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    DS_SecureSave(Arg_GetInt32(args, 0), Arg_GetString(args, 1));
    File_SetReal(result, 0);
}

void F_DsMapSecureLoad(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    File_SetReal(result, DS_SecureLoad(Arg_GetString(args, 0)));
}

void F_DsMapSecureLoadBuffer(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    File_SetReal(result, DS_SecureLoadBuffer(Arg_GetInt32(args, 0)));
}

void F_DsMapSecureSaveBuffer(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    File_SetReal(result, DS_SecureSaveBuffer(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1)));
}

constexpr FileBuiltinEntry kSecureMaps[] = {
    {"ds_map_secure_save", F_DsMapSecureSave, 2},
    {"ds_map_secure_load", F_DsMapSecureLoad, 1},
    {"ds_map_secure_load_buffer", F_DsMapSecureLoadBuffer, 1},
    {"ds_map_secure_save_buffer", F_DsMapSecureSaveBuffer, 2},
};
}  // namespace

void DS_SecureMap_RegisterFunctions() { File_RegisterTable(kSecureMaps); }
