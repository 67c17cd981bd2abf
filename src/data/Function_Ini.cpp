// The ini_* builtins: argument reading around the one open INI file (Ini_Open.h).
#include "data/Function_Ini.h"

#include <cstdlib>
#include <string>

#include "core/Code_Args.h"
#include "core/Code_Builtins.h"
#include "core/Format_Number.h"
#include "core/Value_Ops.h"
#include "data/File_Report.h"
#include "data/Ini_Open.h"

namespace {
// Passed to OpenIni, which reports the text only when no INI is open.
constexpr const char* kNoIniToRead = "Trying to read from undefined INI file";
constexpr const char* kNoIniToChange = "Trying to change undefined INI file";

// The open INI, or null after the report.
IniFile* OpenIni(const char* message) {
    // Fetched anew on every call, because opening or closing an INI between two builtins changes
    // the current one; callers should not keep the pointer.
    IniFile* ini = Ini_Current();
    if (!ini) File_ReportError(message);
    return ini;
}

// The entry of a section and key read as strings; an argument that is not a string names nothing.
const IniEntry* FindEntry(const IniFile& ini, ScriptValue* args) {
    const char* section = Arg_GetString(args, 0);
    const char* key = Arg_GetString(args, 1);
    return (section && key) ? ini.FindKey(section, key) : nullptr;
}

// Shared by the string and real writers. A missing section or key writes nothing, and the bool
// from IniFile::WriteString is dropped, so a refused text goes unnoticed by the script.
void WriteString(IniFile& ini, ScriptValue* args, const std::string& value) {
    const char* section = Arg_GetString(args, 0);
    const char* key = Arg_GetString(args, 1);
    if (section && key) ini.WriteString(section, key, value);
}

void F_IniOpenFromString(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    const char* text = Arg_GetString(args, 0);
    // A missing text still opens an INI, an empty one, whereas ini_open without a name does
    // nothing and leaves the current INI as it was.
    Ini_OpenFromString(text ? text : "");
}

void F_IniOpen(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    if (const char* name = Arg_GetString(args, 0)) Ini_Open(name);
}

void F_IniClose(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    // The script receives the text that Ini_Close returns, so content opened from a string can be
    // picked up here.
    Result_SetText(result, Ini_Close());
}

void F_IniReadString(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    IniFile* ini = OpenIni(kNoIniToRead);
    // With no INI open the error is reported and result stays untouched; the fallback is not used
    // in that case.
    if (!ini) return;
    if (const IniEntry* entry = FindEntry(*ini, args)) {
        Result_SetText(result, entry->value);
        return;
    }
    std::string fallback;
    // The fallback is turned into text whatever its kind, so a numeric default also comes back as
    // a string.
    ScriptValue_AppendText(fallback, args[2]);
    Result_SetText(result, fallback);
}

void F_IniReadReal(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    // Read before the INI is looked up, since it is the result both when no INI is open and when
    // the key is missing.
    double fallback = Arg_GetReal(args, 2);
    IniFile* ini = OpenIni(kNoIniToRead);
    const IniEntry* entry = ini ? FindEntry(*ini, args) : nullptr;
    // strtod takes the leading number: "12abc" gives 12. An entry without a number gives 0, not
    // the fallback, because the key does exist.
    Result_SetReal(result, entry ? std::strtod(entry->value.c_str(), nullptr) : fallback);
}

void F_IniWriteString(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    IniFile* ini = OpenIni(kNoIniToRead);
    if (!ini) return;
    // A value that yields no text is stored as an empty string; the key is still written.
    const char* value = Arg_GetString(args, 2);
    WriteString(*ini, args, value ? value : "");
}

void F_IniWriteReal(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    IniFile* ini = OpenIni(kNoIniToRead);
    // Reals are stored as text through the same path as strings, so ini_read_real has to parse
    // them back.
    if (ini) WriteString(*ini, args, Format_Fixed(Arg_GetReal(args, 2), 6));
}

void F_IniKeyExists(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    IniFile* ini = OpenIni(kNoIniToRead);
    Result_SetBool(result, ini && FindEntry(*ini, args));
}

void F_IniSectionExists(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    IniFile* ini = OpenIni(kNoIniToRead);
    const char* section = Arg_GetString(args, 0);
    // The tests run left to right, so the section is searched only when both an INI and a name are
    // there; otherwise the answer is false.
    Result_SetBool(result, ini && section && ini->FindSection(section));
}

void F_IniKeyDelete(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    IniFile* ini = OpenIni(kNoIniToChange);
    const char* section = Arg_GetString(args, 0);
    const char* key = Arg_GetString(args, 1);
    // A missing argument or an unknown key deletes nothing and is not reported; only a missing INI
    // is.
    if (ini && section && key) ini->DeleteKey(section, key);
}

void F_IniSectionDelete(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    IniFile* ini = OpenIni(kNoIniToChange);
    const char* section = Arg_GetString(args, 0);
    if (ini && section) ini->DeleteSection(section);
}

// The read and write entries need 3 arguments because their handlers use args[2], the fallback or
// the value.
constexpr BuiltinRegistration kInis[] = {
    {"ini_open_from_string", F_IniOpenFromString, 1},
    {"ini_open", F_IniOpen, 1},
    {"ini_close", F_IniClose, 0},
    {"ini_read_string", F_IniReadString, 3},
    {"ini_read_real", F_IniReadReal, 3},
    {"ini_write_string", F_IniWriteString, 3},
    {"ini_write_real", F_IniWriteReal, 3},
    {"ini_key_exists", F_IniKeyExists, 2},
    {"ini_section_exists", F_IniSectionExists, 1},
    {"ini_key_delete", F_IniKeyDelete, 2},
    {"ini_section_delete", F_IniSectionDelete, 1},
};
}  // namespace

void Ini_RegisterFunctions() { Code_Function_AddAll(kInis); }
