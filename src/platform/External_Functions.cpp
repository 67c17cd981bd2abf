// Definitions of native functions, their libraries, and calls through libffi.
#include "platform/External_Functions.h"

#include <ffi.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/Code_Args.h"
#include "core/Console.h"
#include "core/Error_Runtime.h"
#include "core/Format_Number.h"
#include "core/Options_Runner.h"
#include "data/LoadSave_Files.h"
#include "data/LoadSave_Paths.h"
#include "os/OS_DynLib.h"
#include "platform/External_Callbacks.h"

namespace {

// Turns a library path and an exported name into a callable record, and calls it by its index in
// one list. A definition maps the path, shares or opens the library, finds the symbol, prepares
// the libffi description and appends the record. A call checks the index, argument count and
// handle before it lays out the values. Releasing a library clears handles but keeps the records,
// so indexes given out earlier keep their meaning until a reset. The builtins at the end translate
// script arguments into these steps.
struct ExternalFunction {
    std::string path;  // after mapping
    OS_DynLib* handle = nullptr;
    std::string name;
    void* proc = nullptr;
    int32_t argCount = 0;
    int32_t kinds[EXTERNAL_MAX_ARGS] = {};
    int32_t resultKind = EXTERNAL_KIND_REAL;
    // The call's description for libffi, made once at definition.
    ffi_cif cif{};
    ffi_type* argTypes[EXTERNAL_MAX_ARGS] = {};
};

// Each record has its own allocation because its cif keeps a pointer to the record's argTypes;
// records stored directly in the vector would move as it grows and leave that pointer dangling.
std::vector<std::unique_ptr<ExternalFunction>> g_functions;

// Case is ignored, so "A.DLL" counts too. The length test comes first because the pointer would
// otherwise start before the text.
bool EndsWithDll(const std::string& path) {
    return path.size() >= 4 && strcasecmp(path.c_str() + path.size() - 4, ".dll") == 0;
}

// The names a library is looked for under: the name, then for ".dll" the same with ".so".
std::vector<std::string> CandidateNames(const std::string& path) {
    std::vector<std::string> names{path};
    if (EndsWithDll(path)) names.push_back(path.substr(0, path.size() - 4) + ".so");
    return names;
}

// Whether a path lies in the save area, links and ".." resolved as far as they exist.
bool InSaveArea(const std::string& path) {
    const std::string save = LoadSave_GetSavePrePend();
    // With no save area set, no path counts as inside it.
    if (save.empty()) return false;
    std::error_code error;
    const std::filesystem::path area = std::filesystem::weakly_canonical(save, error);
    if (error) return false;
    const std::filesystem::path target = std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
    if (error) return false;
    // Paths are compared folder by folder, since a plain text prefix would place "/save2/x.so"
    // inside "/save". The empty last component that a trailing slash leaves on the area ends the
    // loop.
    auto a = area.begin(), t = target.begin();
    for (; a != area.end() && !a->empty(); ++a, ++t)
        if (t == target.end() || *a != *t) return false;
    return true;
}

// The program's folder first, then the path as given; a copy in the save area is never used.
std::string MapPath(const std::string& path) {
    // Both names are tried in the program's folder before either is tried on disk, so a bundled
    // "x.so" wins over an "x.dll" at the given path.
    for (const std::string& name : CandidateNames(path))
        if (LoadSave_BundleFileExists(name.c_str())) return LoadSave_MakeBundlePath(name.c_str());
    for (const std::string& name : CandidateNames(path))
        if (std::filesystem::exists(name)) return name;
    // A path found nowhere goes on unchanged, and the open that follows reports the failure.
    return path;
}

// The handle of the last definition from the same mapped path, or null.
OS_DynLib* LoadedHandle(const std::string& mapped) {
    // Newest first matters after a release: the old records of the path have a null handle, while
    // one defined since then holds the live library. A null answer makes DLL_Define open the
    // library again.
    for (auto it = g_functions.rbegin(); it != g_functions.rend(); ++it)
        if ((*it)->path == mapped) return (*it)->handle;
    return nullptr;
}

OS_DynLib* OpenLibrary(const std::string& mapped) {
    if (InSaveArea(mapped)) {
        dbg_printf("LoadLibraryA failed with error code %d\n", EACCES);
        return nullptr;
    }
    // A library's constructors may change the working directory; ours is kept.
    std::error_code error;
    const std::filesystem::path working = std::filesystem::current_path(error);
    // The loader's own words say why: the code alone is 0 for most failures.
    std::string reason;
    OS_DynLib* handle = OS_DynLibOpen(mapped, &reason);
    // Read straight after the open, before restoring the folder can overwrite errno.
    const int code = errno;
    if (!error) std::filesystem::current_path(working, error);
    if (!handle) dbg_printf("LoadLibraryA failed with error code %d: %s\n", code, reason.c_str());
    return handle;
}

// The plain name, else the decorated "_name@bytes" (4 a text, 8 a real); both are called alike.
void FindProcedure(ExternalFunction& record, int32_t argCount, const int32_t* kinds) {
    record.proc = OS_DynLibSymbol(record.handle, record.name);
    if (record.proc) return;
    // For one text and two reals this gives 4 + 8 + 8 = 20, so the second lookup asks for
    // "_name@20".
    int32_t bytes = 0;
    for (int32_t i = 0; i < argCount; ++i) bytes += kinds[i] == EXTERNAL_KIND_STRING ? 4 : 8;
    record.proc = OS_DynLibSymbol(record.handle, Format_Printf("_%s@%d", record.name.c_str(), bytes));
}

// Reads the record's argument count, kinds and result kind, so these must be filled in first. The
// cif refers to argTypes rather than copying it, so the array must live as long as the record.
bool PrepareCall(ExternalFunction& record) {
    for (int32_t i = 0; i < record.argCount; ++i)
        record.argTypes[i] = record.kinds[i] == EXTERNAL_KIND_STRING ? &ffi_type_pointer : &ffi_type_double;
    ffi_type* result = record.resultKind == EXTERNAL_KIND_STRING ? &ffi_type_pointer : &ffi_type_double;
    return ffi_prep_cif(&record.cif, FFI_DEFAULT_ABI, unsigned(record.argCount), result, record.argTypes) == FFI_OK;
}

using PostEventEntry = void (*)(int32_t, int32_t);
using CreateMapEntry = int32_t (*)(int32_t, ...);
using InsertRealEntry = bool (*)(int32_t, const char*, double);
using InsertStringEntry = bool (*)(int32_t, const char*, const char*);
using RegisterEntry = void (*)(PostEventEntry, CreateMapEntry, InsertRealEntry, InsertStringEntry);

// The text may stand anywhere in the name, so "MyRegisterCallbacks" qualifies as well. The
// function is called at once with the four entry points, whatever argument kinds were declared for
// it.
void RegisterCallbacksIfAsked(const ExternalFunction& record) {
    if (record.name.find("RegisterCallbacks") == std::string::npos) return;
    reinterpret_cast<RegisterEntry>(record.proc)(&ExternalCallbacks_PostEvent, &ExternalCallbacks_CreateMap,
                                                 &ExternalCallbacks_MapInsertReal,
                                                 &ExternalCallbacks_MapInsertString);
}

// Up to four parameters may mix texts and reals; five to sixteen must all be reals. The upper
// limit is tested first, which also keeps later copies inside the fixed arrays of the record.
bool CheckArgumentCount(const char* name, int32_t argCount, const int32_t* kinds) {
    if (argCount > EXTERNAL_MAX_ARGS) {
        dbg_printf("ERROR :: DLL_Define :: function %s has too many parameters (limit 16) - has %d\n", name, argCount);
        return false;
    }
    bool ok = true;
    // Runs only for more than four parameters, and prints one line for each text among them
    // instead of stopping at the first.
    for (int32_t i = 0; argCount > 4 && i < argCount; ++i) {
        if (kinds[i] != EXTERNAL_KIND_STRING) continue;
        dbg_printf("ERROR :: DLL_Define :: function %s has more than 4 parameters and they are not all numbers\n",
                   name);
        ok = false;
    }
    return ok;
}

// The call itself: reals and texts laid out as the declared kinds say.
void CallRecord(const ExternalFunction& record, ScriptValue* args, ScriptValue& result) {
    // Leaves the real 0 that DLL_Call has already stored.
    if (g_Options.skipExtensionCalls) return;
    double reals[EXTERNAL_MAX_ARGS + 1] = {};
    const char* texts[EXTERNAL_MAX_ARGS + 1] = {};
    void* values[EXTERNAL_MAX_ARGS] = {};
    for (int32_t i = 0; i < record.argCount; ++i) {
        std::memcpy(&reals[i], &args[i].i64, sizeof(double));
        const uint32_t kind = args[i].Kind();
        // The declared kind, not the kind of the value, decides which slot is passed below. A
        // string parameter given neither a string nor a pointer therefore arrives as null.
        if (kind == VALUE_STRING) texts[i] = args[i].GetText();
        if (kind == VALUE_PTR) texts[i] = static_cast<const char*>(args[i].ptr);
        // libffi wants the address of each value, so a text is passed as the address of its
        // pointer, not as the pointer itself.
        values[i] = record.kinds[i] == EXTERNAL_KIND_STRING ? static_cast<void*>(&texts[i]) : &reals[i];
    }
    // libffi needs room for at least a full ffi_arg in the result, which the word member
    // guarantees.
    union {
        double real;
        const char* text;
        ffi_arg word;
    } answer{};
    ffi_call(const_cast<ffi_cif*>(&record.cif), FFI_FN(record.proc), &answer, values);
    if (record.resultKind == EXTERNAL_KIND_REAL) {
        Result_SetReal(result, answer.real);
    } else if (answer.text) {
        result.SetString(answer.text);
    } else {
        result.SetString(nullptr);
    }
}

}  // namespace

int32_t DLL_Define(const char* path, const char* name, int32_t, int32_t argCount, const int32_t* kinds,
                   bool returnsString) {
    if (!path || !name || argCount < 0 || !CheckArgumentCount(name, argCount, kinds)) return -1;
    std::string mapped = MapPath(path);
    // The shortened path is both opened and stored, so later lookups by LoadedHandle compare the
    // same form.
    if (mapped.size() >= 1024) mapped.resize(1023);
    auto record = std::make_unique<ExternalFunction>();
    record->path = mapped;
    record->name = name;
    record->handle = LoadedHandle(mapped);
    // Remembers whether this call opened the library. A handle shared with earlier records must
    // survive a failure here, as those records still call through it.
    const bool opened = !record->handle;
    if (opened) record->handle = OpenLibrary(mapped);
    if (!record->handle) return -1;
    FindProcedure(*record, argCount, kinds);
    record->argCount = argCount;
    // The kinds and the result kind have to be in the record before PrepareCall reads them.
    std::copy(kinds, kinds + argCount, record->kinds);
    record->resultKind = returnsString ? EXTERNAL_KIND_STRING : EXTERNAL_KIND_REAL;
    if (!record->proc || !PrepareCall(*record)) {
        // Nothing else holds a library opened for a definition that failed.
        if (opened) OS_DynLibClose(record->handle);
        return -1;
    }
    g_functions.push_back(std::move(record));
    RegisterCallbacksIfAsked(*g_functions.back());
    // The new record is last, so with three definitions already present it gets index 3.
    return int32_t(g_functions.size() - 1);
}

void DLL_Call(int32_t index, int32_t argc, ScriptValue* args, ScriptValue& result) {
    // Set first, so that every early return below leaves the real 0.
    Result_SetReal(result, 0);
    if (index < 0 || size_t(index) >= g_functions.size()) return;
    const ExternalFunction& record = *g_functions[size_t(index)];
    // CallRecord reads as many values as the definition declares, so a shorter argument list must
    // be turned away here.
    if (record.argCount != argc || !record.handle) return;
    CallRecord(record, args, result);
}

// The match is exact and against the stored, mapped path. Records stay in the list with a null
// handle, which DLL_Call checks, so the indexes of other libraries do not shift.
void DLL_Free(const char* path) {
    if (!path) return;
    OS_DynLib* released = nullptr;
    for (const std::unique_ptr<ExternalFunction>& record : g_functions) {
        if (record->path != path || !record->handle) continue;
        // Records of one path share one handle, so it is closed at the first match and only
        // cleared in the rest.
        if (!released) {
            released = record->handle;
            OS_DynLibClose(released);
        }
        record->handle = nullptr;
    }
}

// Indexes start from 0 again, and with no records left the next definition opens its library anew.
// Pending callback maps go with the definitions.
void ExternalFunctions_Reset() {
    g_functions.clear();
    ExternalCallbacks_Reset();
}

// ---- builtins ----

namespace {

// Only exactly 1 means a text; 0, 2 or any other number means a real.
int32_t KindOf(const ScriptValue* args, int32_t i) {
    return Arg_GetReal(args, i) == 1.0 ? EXTERNAL_KIND_STRING : EXTERNAL_KIND_REAL;
}

// Defines with kinds already read; -1 reports the failure.
void DefineAndReport(ScriptValue& result, const ScriptValue* args, int32_t count, const int32_t* kinds,
                     int32_t resultKind) {
    const int32_t index = DLL_Define(Arg_GetString(args, 0), Arg_GetString(args, 1), 0, count, kinds,
                                     resultKind == EXTERNAL_KIND_STRING);
    if (index < 0) Error_ReportRuntime("Error defining an external function.", false);
    Result_SetReal(result, index);
}

// A refused definition: the runtime error, and -1.
void Refuse(ScriptValue& result, const char* text) {
    Error_ReportRuntime(text, false);
    Result_SetReal(result, -1);
}

}  // namespace

// Arguments are the path, the name, one that is not read, the result kind, the parameter count and
// then one kind per parameter. A function of two parameters therefore takes 2 + 5 = 7 arguments.
void External_Define(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    Result_SetReal(result, -1);
    const int32_t count = argc >= 5 ? Arg_GetInt32(args, 4) : -1;
    // The sum is made in 64 bits because a script can give a count near the 32-bit maximum, where
    // adding 5 would overflow. A negative count cannot pass either: its sum is below 5, while argc
    // is at least 5.
    if (argc < 5 || int64_t(argc) != int64_t(count) + 5)
        return Refuse(result, "Wrong number of arguments to external_define()");
    if (count > EXTERNAL_MAX_ARGS) return Refuse(result, "DLL functions can have at most 16 arguments");
    int32_t kinds[EXTERNAL_MAX_ARGS] = {};
    for (int32_t i = 0; i < count; ++i) {
        // Here any nonzero kind is refused, though KindOf reads only 1 as a text: a kind of 2
        // fails with six parameters but means a real with three.
        if (count > 4 && Arg_GetReal(args, 5 + i) != 0)
            return Refuse(result, "DLL functions with more than 4 arguments cannot have string arguments");
        kinds[i] = KindOf(args, 5 + i);
    }
    DefineAndReport(result, args, count, kinds, KindOf(args, 3));
}

// The kinds follow the path and name, and the result kind follows them. For a count of 3 the kinds
// are arguments 2 to 4 and the result kind is 5. From 5 parameters up no kinds are given, all are
// reals, and the result kind is argument 2.
template <int32_t Count>
void External_DefineN(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    int32_t kinds[EXTERNAL_MAX_ARGS] = {};
    constexpr int32_t typed = Count <= 4 ? Count : 0;
    for (int32_t i = 0; i < typed; ++i) kinds[i] = KindOf(args, 2 + i);
    DefineAndReport(result, args, Count, kinds, KindOf(args, 2 + typed));
}

// The template's body is visible only here and the header declares these counts extern, so a
// further count needs a line in both places to link.
template void External_DefineN<0>(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*);
template void External_DefineN<1>(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*);
template void External_DefineN<2>(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*);
template void External_DefineN<3>(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*);
template void External_DefineN<4>(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*);
template void External_DefineN<5>(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*);
template void External_DefineN<6>(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*);
template void External_DefineN<7>(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*);
template void External_DefineN<8>(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*);

// A call without arguments is treated like a negative id and gives -1. An id past the last
// definition reaches DLL_Call and gives 0.
void External_Call(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    const int32_t id = argc > 0 ? Arg_GetInt32(args, 0) : -1;
    if (id < 0) return Result_SetReal(result, -1);
    // More than 16 arguments can match no definition.
    DLL_Call(id, argc - 1, args + 1, result);
}

// A negative id is passed on too, so it gives 0 here where External_Call gives -1.
void External_CallN(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    DLL_Call(Arg_GetInt32(args, 0), argc - 1, args + 1, result);
}

// An argument that is not a string is ignored, and the result is never written.
void External_Free(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    if (args[0].Kind() == VALUE_STRING) DLL_Free(args[0].GetText());
}
