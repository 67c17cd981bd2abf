/*
 * Connects script builtins to the file modules: a handler takes its values from args, passes them
 * to a module function and stores the answer in result. The handlers keep no state of their own;
 * open files, the running search and the open INI live in the modules, and File_ResetState clears
 * them together. File_RegisterFunctions runs that reset first, then adds the names in a fixed
 * order: kFiles, the INI names, whatever the installed registrar adds, and kDataFormats. A
 * registrar therefore has to be set before registration runs.
 */
#include "data/Function_File.h"

#include <string>

#include "core/Code_Args.h"
#include "core/Code_Builtins.h"
#include "core/Console.h"
#include "core/Error_Runtime.h"
#include "core/Options_Runner.h"
#include "data/Csv_Load.h"
#include "data/File_Binary.h"
#include "data/File_Directory.h"
#include "data/File_Find.h"
#include "data/File_Launch.h"
#include "data/File_Legacy.h"
#include "data/File_Manage.h"
#include "data/File_Names.h"
#include "data/File_Report.h"
#include "data/File_Results.h"
#include "data/File_Text.h"
#include "data/Function_Ini.h"
#include "data/Ini_Open.h"
#include "data/Json_Convert.h"
#include "data/Zip_Unzip.h"
#include "os/OS_Files.h"

namespace {
// Gives the handlers the common builtin signature while naming only result and args. A handler
// that never touches result, such as a close or a seek, leaves in it whatever the caller put
// there.
#define FILE_BUILTIN(name) void name(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args)

// ---- binary files ----

FILE_BUILTIN(F_FileBinOpen) { Result_SetReal(result, File_BinOpen(Arg_GetString(args, 0), Arg_GetInt32(args, 1))); }
FILE_BUILTIN(F_FileBinRewrite) { File_BinRewrite(Arg_GetInt32(args, 0)); }
FILE_BUILTIN(F_FileBinClose) { File_BinClose(Arg_GetInt32(args, 0)); }
// Nothing is tested here: the module's answer goes unchanged to File_SetOptionalReal, so what a
// script sees when there is no position is settled by those two functions.
FILE_BUILTIN(F_FileBinPosition) { File_SetOptionalReal(result, File_BinPosition(Arg_GetInt32(args, 0))); }
FILE_BUILTIN(F_FileBinSize) { File_SetOptionalReal(result, File_BinSize(Arg_GetInt32(args, 0))); }
FILE_BUILTIN(F_FileBinSeek) { File_BinSeek(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1)); }
// Stored as a plain real, unlike position and size, so File_BinReadByte itself has to supply a
// number in every case.
FILE_BUILTIN(F_FileBinReadByte) { Result_SetReal(result, File_BinReadByte(Arg_GetInt32(args, 0))); }
FILE_BUILTIN(F_FileBinWriteByte) { File_BinWriteByte(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1)); }

// ---- text files ----

FILE_BUILTIN(F_FileTextOpenFromString) {
    // The kind is checked before the text is taken, so a number is never used as file content: it
    // logs a message and gives -1 in place of a file index.
    if (args[0].Kind() != VALUE_STRING) {
        dbg_printf("ERROR!!! :: wrong type for filename\n");
        Result_SetReal(result, -1);
        return;
    }
    // A string value can hold no text at all; it then opens as an empty file instead of passing
    // null on.
    const char* text = args[0].GetText();
    Result_SetReal(result, File_TextOpenFromString(text ? text : ""));
}

// Arg_GetString can give null, and the three open calls pass it on untested, so the text module
// has to cope with a missing name.
FILE_BUILTIN(F_FileTextOpenRead) { Result_SetReal(result, File_TextOpenRead(Arg_GetString(args, 0))); }
FILE_BUILTIN(F_FileTextOpenWrite) { Result_SetReal(result, File_TextOpenWrite(Arg_GetString(args, 0))); }
FILE_BUILTIN(F_FileTextOpenAppend) { Result_SetReal(result, File_TextOpenAppend(Arg_GetString(args, 0))); }
FILE_BUILTIN(F_FileTextClose) { File_TextClose(Arg_GetInt32(args, 0)); }
FILE_BUILTIN(F_FileTextReadString) { File_SetOptionalString(result, File_TextReadString(Arg_GetInt32(args, 0))); }
FILE_BUILTIN(F_FileTextReadReal) { File_SetOptionalReal(result, File_TextReadReal(Arg_GetInt32(args, 0))); }
FILE_BUILTIN(F_FileTextReadln) { File_SetOptionalString(result, File_TextReadln(Arg_GetInt32(args, 0))); }
FILE_BUILTIN(F_FileTextEof) { File_SetOptionalReal(result, File_TextEof(Arg_GetInt32(args, 0))); }
FILE_BUILTIN(F_FileTextEoln) { File_SetOptionalReal(result, File_TextEoln(Arg_GetInt32(args, 0))); }
FILE_BUILTIN(F_FileTextWriteString) { File_TextWriteString(Arg_GetInt32(args, 0), Arg_GetString(args, 1)); }
// The value is read as a real and handed over as a number; how it is formatted in the file is
// decided by File_TextWriteReal.
FILE_BUILTIN(F_FileTextWriteReal) { File_TextWriteReal(Arg_GetInt32(args, 0), Arg_GetReal(args, 1)); }
FILE_BUILTIN(F_FileTextWriteln) { File_TextWriteln(Arg_GetInt32(args, 0)); }

// ---- the older single-file interface ----

FILE_BUILTIN(F_FileOpenRead) { File_LegacyOpenRead(Arg_GetString(args, 0)); }
FILE_BUILTIN(F_FileOpenWrite) { File_LegacyOpenWrite(Arg_GetString(args, 0)); }
FILE_BUILTIN(F_FileOpenAppend) { File_LegacyOpenAppend(Arg_GetString(args, 0)); }
// No file index is taken here or in the calls below: they act on the single file that the legacy
// module holds, so an open call must come first.
FILE_BUILTIN(F_FileClose) { File_LegacyClose(); }
FILE_BUILTIN(F_FileReadString) { File_SetOptionalString(result, File_LegacyReadString()); }
FILE_BUILTIN(F_FileReadReal) { File_SetOptionalReal(result, File_LegacyReadReal()); }
FILE_BUILTIN(F_FileReadln) { File_SetOptionalString(result, File_LegacyReadln()); }
FILE_BUILTIN(F_FileEof) { File_SetOptionalReal(result, File_LegacyEof()); }
FILE_BUILTIN(F_FileWriteString) { File_LegacyWriteString(Arg_GetString(args, 0)); }
FILE_BUILTIN(F_FileWriteReal) { File_LegacyWriteReal(Arg_GetReal(args, 0)); }
FILE_BUILTIN(F_FileWriteln) { File_LegacyWriteln(); }

// ---- management and search ----

FILE_BUILTIN(F_FileExists) { Result_SetBool(result, File_NameExists(Arg_GetString(args, 0))); }
FILE_BUILTIN(F_FileDelete) { Result_SetBool(result, File_NameDelete(Arg_GetString(args, 0))); }
FILE_BUILTIN(F_FileRename) {
    Result_SetBool(result, File_NameRename(Arg_GetString(args, 0), Arg_GetString(args, 1)));
}
// Gives a real, whereas exists, delete and rename give a bool; scripts see the difference in the
// value's kind.
FILE_BUILTIN(F_FileCopy) { Result_SetReal(result, File_NameCopy(Arg_GetString(args, 0), Arg_GetString(args, 1))); }
FILE_BUILTIN(F_DirectoryExists) { Result_SetBool(result, File_NameDirectoryExists(Arg_GetString(args, 0))); }
FILE_BUILTIN(F_DirectoryCreate) { Result_SetBool(result, File_NameDirectoryCreate(Arg_GetString(args, 0))); }
FILE_BUILTIN(F_DirectoryDestroy) { File_NameDirectoryDestroy(Arg_GetString(args, 0)); }
FILE_BUILTIN(F_FileFindFirst) {
    // Starts the search whose state stays in the find module. file_find_next takes no argument and
    // continues that same search, so the calls go first, next, close.
    Result_SetText(result, File_FindFirst(Arg_GetString(args, 0), Arg_GetInt32(args, 1)));
}
FILE_BUILTIN(F_FileFindNext) { Result_SetText(result, File_FindNext()); }
FILE_BUILTIN(F_FileFindClose) { File_FindClose(); }
FILE_BUILTIN(F_FileAttributes) { Result_SetReal(result, File_NameAttributes(Arg_GetString(args, 0))); }

// ---- path names, programs, environment ----

FILE_BUILTIN(F_FilenameName) {
    const char* name = Arg_GetString(args, 0);
    // A missing name quietly gives an empty text here, and likewise for drive, extension and
    // changed extension; only filename_path and filename_dir raise an error for it.
    Result_SetText(result, name ? File_GetName(name) : std::string());
}

// The folder part of a name; a bare name found in the save area or the bundle gives the folder
// it was found in.
std::string FoundDirectory(const char* name) {
    // Needs a non-null name, which both callers check beforehand.
    std::string directory = File_GetDirectory(name);
    // The lookup through File_FoundPath runs only for a name without a folder part. Its result may
    // be empty as well, so callers must handle an empty directory.
    return directory.empty() ? File_GetDirectory(File_FoundPath(name)) : directory;
}

FILE_BUILTIN(F_FilenamePath) {
    const char* name = Arg_GetString(args, 0);
    if (!name) {
        // Reports and returns without setting result, so the script gets no text from this call.
        Runtime_Error("null string passed to filename_path");
        return;
    }
    std::string directory = FoundDirectory(name);
    // A folder "data" becomes "data\", ready for a file name to be appended. An empty folder stays
    // empty, because a lone backslash would point at the root instead.
    if (!directory.empty()) directory.push_back('\\');
    Result_SetText(result, directory);
}

FILE_BUILTIN(F_FilenameDir) {
    const char* name = Arg_GetString(args, 0);
    if (!name) {
        Runtime_Error("null string passed to filename_dir");
        return;
    }
    std::string directory = FoundDirectory(name);
    // Takes off one trailing separator of either kind, so "data/" gives "data". The size test
    // keeps a lone "\" whole, as removing it would turn the root into an empty name.
    if (directory.size() > 1 && (directory.back() == '\\' || directory.back() == '/')) directory.pop_back();
    Result_SetText(result, directory);
}

FILE_BUILTIN(F_FilenameDrive) {
    const char* name = Arg_GetString(args, 0);
    Result_SetText(result, name ? File_GetDrive(name) : std::string());
}

FILE_BUILTIN(F_FilenameExt) {
    const char* name = Arg_GetString(args, 0);
    Result_SetText(result, name ? File_GetExtension(name) : std::string());
}

FILE_BUILTIN(F_FilenameChangeExt) {
    const char* name = Arg_GetString(args, 0);
    const char* ext = Arg_GetString(args, 1);
    // A missing extension counts as an empty one, while a missing name makes the whole result
    // empty without calling File_ChangeExtension.
    Result_SetText(result, name ? File_ChangeExtension(name, ext ? ext : "") : std::string());
}

FILE_BUILTIN(F_ExecuteProgram) {
    const char* program = Arg_GetString(args, 0);
    bool started = File_ExecuteProgram(program, Arg_GetString(args, 1), OS_CurrentDirectory(), Arg_GetBool(args, 2));
    // The program name may be null, and printing null through %s is undefined, hence the empty
    // substitute.
    if (!started) dbg_printf("Cannot execute %s\n", program ? program : "");
    // Scripts get 0 for a started program and -1 for a failure, not a bool.
    Result_SetReal(result, started ? 0 : -1);
}

FILE_BUILTIN(F_ExecuteShell) {
    const char* file = Arg_GetString(args, 0);
    // Set before the null test, so a missing file name returns 0 without launching anything; only
    // a failed launch replaces it with -1.
    Result_SetReal(result, 0);
    if (!file) return;
    if (!File_ShellExecute(file, Arg_GetString(args, 1), OS_CurrentDirectory())) {
        dbg_printf("Cannot execute %s\n", file);
        Result_SetReal(result, -1);
    }
}

FILE_BUILTIN(F_EnvironmentGetVariable) {
    // A variable without a value reads as an empty text, so a script cannot tell it from one that
    // is set but empty.
    Result_SetText(result, File_GetEnvironmentVariable(Arg_GetString(args, 0)).value_or(std::string()));
}

// ---- parameters, JSON, zip, CSV ----

FILE_BUILTIN(F_ParameterCount) { Result_SetReal(result, double(g_Options.parameters.size())); }

FILE_BUILTIN(F_ParameterString) {
    int32_t n = Arg_GetInt32(args, 0);
    // Indices count from 0: with three parameters 0 to 2 are valid, and 3 or -1 gives an empty
    // text. The sign is tested before the conversion to size_t, which would turn -1 into a huge
    // index.
    bool inRange = n >= 0 && size_t(n) < g_Options.parameters.size();
    Result_SetText(result, inRange ? g_Options.parameters[size_t(n)] : std::string());
}

FILE_BUILTIN(F_JsonEncode) {
    std::string text;
    // The encoder fills the text through its second argument; if it adds nothing, the script
    // receives an empty string.
    Json_EncodeMap(Arg_GetInt32(args, 0), text);
    Result_SetText(result, text);
}

FILE_BUILTIN(F_JsonDecode) {
    // Only a string that really has text is parsed as JSON. Any other kind, and a string without
    // text, takes the number path through Arg_GetReal.
    const char* text = args[0].Kind() == VALUE_STRING ? args[0].GetText() : nullptr;
    Result_SetReal(result, text ? Json_DecodeText(text) : Json_DecodeNumber(Arg_GetReal(args, 0)));
}

FILE_BUILTIN(F_ZipUnzip) { Result_SetReal(result, Zip_UnzipNamed(Arg_GetString(args, 0), Arg_GetString(args, 1))); }

// A string names the file (one without text names nothing, so -1); any other kind is a script
// mistake worth a report.
FILE_BUILTIN(F_LoadCsv) {
    if (args[0].Kind() != VALUE_STRING) {
        Error_ReportRuntime("load_csv - parameter should be a filename", false);
        Result_SetReal(result, -1);
        return;
    }
    // GetText may be null here; it is passed on as it is, and Csv_LoadGrid answers for that case.
    Result_SetReal(result, Csv_LoadGrid(args[0].GetText()));
}

#undef FILE_BUILTIN

// The number after each handler is larger than any args index the handler reads, for example 3 for
// execute_program, which reads args[2]. Raise it whenever a handler starts to read a further
// argument.
constexpr BuiltinRegistration kFiles[] = {
    {"file_bin_open", F_FileBinOpen, 2},
    {"file_bin_rewrite", F_FileBinRewrite, 1},
    {"file_bin_close", F_FileBinClose, 1},
    {"file_bin_position", F_FileBinPosition, 1},
    {"file_bin_size", F_FileBinSize, 1},
    {"file_bin_seek", F_FileBinSeek, 2},
    {"file_bin_read_byte", F_FileBinReadByte, 1},
    {"file_bin_write_byte", F_FileBinWriteByte, 2},
    {"file_text_open_from_string", F_FileTextOpenFromString, 1},
    {"file_text_open_read", F_FileTextOpenRead, 1},
    {"file_text_open_write", F_FileTextOpenWrite, 1},
    {"file_text_open_append", F_FileTextOpenAppend, 1},
    {"file_text_close", F_FileTextClose, 1},
    {"file_text_read_string", F_FileTextReadString, 1},
    {"file_text_read_real", F_FileTextReadReal, 1},
    {"file_text_readln", F_FileTextReadln, 1},
    {"file_text_eof", F_FileTextEof, 1},
    {"file_text_eoln", F_FileTextEoln, 1},
    {"file_text_write_string", F_FileTextWriteString, 2},
    {"file_text_write_real", F_FileTextWriteReal, 2},
    {"file_text_writeln", F_FileTextWriteln, 1},
    {"file_open_read", F_FileOpenRead, 1},
    {"file_open_write", F_FileOpenWrite, 1},
    {"file_open_append", F_FileOpenAppend, 1},
    {"file_close", F_FileClose, 0},
    {"file_read_string", F_FileReadString, 0},
    {"file_read_real", F_FileReadReal, 0},
    {"file_readln", F_FileReadln, 0},
    {"file_eof", F_FileEof, 0},
    {"file_write_string", F_FileWriteString, 1},
    {"file_write_real", F_FileWriteReal, 1},
    {"file_writeln", F_FileWriteln, 0},
    {"file_exists", F_FileExists, 1},
    {"file_delete", F_FileDelete, 1},
    {"file_rename", F_FileRename, 2},
    {"file_copy", F_FileCopy, 2},
    {"directory_exists", F_DirectoryExists, 1},
    {"directory_create", F_DirectoryCreate, 1},
    {"directory_destroy", F_DirectoryDestroy, 1},
    {"file_find_first", F_FileFindFirst, 2},
    {"file_find_next", F_FileFindNext, 0},
    {"file_find_close", F_FileFindClose, 0},
    {"file_attributes", F_FileAttributes, 2},
    {"filename_name", F_FilenameName, 1},
    {"filename_path", F_FilenamePath, 1},
    {"filename_dir", F_FilenameDir, 1},
    {"filename_drive", F_FilenameDrive, 1},
    {"filename_ext", F_FilenameExt, 1},
    {"filename_change_ext", F_FilenameChangeExt, 2},
    {"execute_program", F_ExecuteProgram, 3},
    {"execute_shell", F_ExecuteShell, 2},
    {"environment_get_variable", F_EnvironmentGetVariable, 1},
    {"parameter_count", F_ParameterCount, 0},
    {"parameter_string", F_ParameterString, 1},
};

// Kept apart from kFiles so that the INI and HTTP names can be added between the two tables.
// Merging them would change the registration order.
constexpr BuiltinRegistration kDataFormats[] = {
    {"json_encode", F_JsonEncode, 1},
    {"json_decode", F_JsonDecode, 1},
    {"zip_unzip", F_ZipUnzip, 2},
    {"load_csv", F_LoadCsv, 1, 1},
};

// Null means that no registrar is installed, and registration then skips that step.
void (*g_httpRegistrar)() = nullptr;
}  // namespace

// Only stores the pointer. A later call replaces the earlier registrar, and neither has any effect
// until File_RegisterFunctions runs.
void File_SetHttpRegistrar(void (*registrar)()) { g_httpRegistrar = registrar; }

// Resets every module that keeps something open between builtin calls. A new module with such
// state needs its reset here, or its files would survive a restart.
void File_ResetState() {
    File_BinReset();
    File_TextReset();
    File_LegacyReset();
    File_FindReset();
    Ini_Reset();
}

void File_RegisterFunctions() {
    // Comes first so that the builtins start with no file, search or INI left from an earlier
    // registration.
    File_ResetState();
    Code_Function_AddAll(kFiles);
    Ini_RegisterFunctions();
    // Has to stay between the INI names and kDataFormats to keep the family's order.
    if (g_httpRegistrar) g_httpRegistrar();
    Code_Function_AddAll(kDataFormats);
}
