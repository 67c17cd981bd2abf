/*
 * Turns the extension chunk of the data image into functions that scripts can call. Loading builds
 * the package, file and function records and publishes the function names; preparing then maps
 * function ids to library definitions or to calls that do nothing, and a call looks its id up in
 * that map. The initialisation and finalisation functions that files name run through the same
 * call path, unless a script has the name. All steps share g_extensions, so loading comes first,
 * then preparing, then any call.
 */
#include "platform/Extension_Main.h"

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Code_Builtins.h"
#include "core/Console.h"
#include "core/Error_Runtime.h"
#include "core/Format_Number.h"
#include "core/Function_Lookup.h"
#include "core/Script_Table.h"
#include "data/LoadSave_Paths.h"
#include "image/Image_Reader.h"
#include "platform/Extension_Class.h"
#include "platform/External_Functions.h"
#include "platform/Platform_Scratch.h"

namespace {

// Compared exactly, case included. A package of this name is left out of the published names, the
// bindings and the initialisation and finalisation runs.
constexpr const char* kDroppedPackage = "TarrowGames";
// A library function is called with the C convention unless its calling kind says 12.
constexpr int32_t kCallingKindStdcall = 12;

// Library passes the call to DLL_Call, even with the index -1. Nothing accepts the call and leaves
// the result as the caller set it.
enum class Dispatch { Library, Nothing };

struct Binding {
    int32_t library = -1;  // the definition's index; -1 when it could not be made
    Dispatch dispatch = Dispatch::Library;
};

struct ExtensionState {
    std::vector<std::unique_ptr<CExtensionPackage>> packages;
    // -1 until the packages are prepared, so nothing can be called before.
    int32_t largestId = -1;
    // Ids are the image's: a map keeps a large id from costing a table that size.
    std::unordered_map<int32_t, Binding> bindings;
};
ExtensionState g_extensions;

// ---- loading ----

// A reader from a record's offset to the end of the chunk, so that the record's fields and
// offset lists can only be read inside the chunk.
ImageReader RecordAt(const ImageReader& chunk, uint32_t offset, const char* what) {
    // Offsets count in the same terms as Begin and End, not from the start of the chunk. One equal
    // to End is refused too, as no byte is left to read there; the caller then gets an empty view.
    if (offset < chunk.Begin() || offset >= chunk.End()) {
        chunk.Fail(Format_Printf("%s at %u lies outside the extension chunk", what, offset));
        return chunk.View(chunk.Begin(), 0, what);
    }
    return chunk.View(offset, chunk.End() - offset, what);
}

// A text reference: empty for 0; a reference whose text is not inside the image is damage.
std::string Text(ImageReader& record, const char* what) {
    const uint32_t ref = record.U32();
    if (ref == 0) return "";
    const char* text = record.StringAt(ref);
    if (!text) record.Fail(Format_Printf("the extension %s at %u lies outside the image", what, ref));
    return text ? text : "";
}

// A count of u32s that follow in the record.
uint32_t ListCount(ImageReader& record, const char* what) {
    // A count whose entries do not fit in the record becomes 0, so callers never allocate for a
    // damaged number.
    const uint32_t count = record.U32();
    return record.Fits(count, 4, what) ? count : 0;
}

void ReadFunction(const ImageReader& chunk, uint32_t offset, CExtensionFunction& function) {
    ImageReader record = RecordAt(chunk, offset, "extension function");
    function.m_name = Text(record, "function name");
    const uint32_t id = record.U32();
    if (id > EXTENSION_MAX_ID) record.Fail(Format_Printf("extension function %s has the id %u, above %u",
                                                         function.m_name.c_str(), id, EXTENSION_MAX_ID));
    function.m_id = int32_t(id);
    function.m_kind = record.I32();
    function.m_returnType = record.I32();
    function.m_externalName = Text(record, "external name");
    const uint32_t argCount = ListCount(record, "extension argument types");
    // The full count is kept although only 16 types are. With 20 arguments m_argCount is 20, 16
    // types are read and the last four are left unread, which disturbs nothing because every
    // record is reached by its own offset.
    function.m_argCount = int32_t(argCount);
    const uint32_t stored = std::min(argCount, uint32_t(CExtensionFunction::kStoredArgTypes));
    for (uint32_t i = 0; i < stored; ++i) function.m_argTypes[i] = record.I32();
}

void ReadFile(const ImageReader& chunk, uint32_t offset, CExtensionFile& file) {
    ImageReader record = RecordAt(chunk, offset, "extension file");
    file.m_fileName = Text(record, "file name");
    // The finalisation name is stored before the initialisation name; swapping these reads would
    // swap the two roles.
    file.m_finalName = Text(record, "finalisation name");
    file.m_initName = Text(record, "initialisation name");
    file.m_kind = record.I32();
    file.SetFunctionCount(ListCount(record, "extension functions"));
    for (const std::unique_ptr<CExtensionFunction>& function : file.m_functions) {
        const uint32_t at = record.U32();
        // The function is read through a reader of its own, so this record's cursor stays on the
        // offset list. An offset of 0 leaves the defaults, with an empty name that PublishNames
        // skips.
        if (at != 0) ReadFunction(chunk, at, *function);
        if (!record.Ok()) return;
    }
}

void ReadPackage(const ImageReader& chunk, uint32_t offset, CExtensionPackage& package) {
    ImageReader record = RecordAt(chunk, offset, "extension package");
    package.m_name = Text(record, "package name");
    package.m_second = Text(record, "package text");
    package.m_third = Text(record, "package text");
    package.SetFileCount(ListCount(record, "extension files"));
    for (const std::unique_ptr<CExtensionFile>& file : package.m_files) {
        const uint32_t at = record.U32();
        // An offset of 0 leaves a file of kind 0 without functions or names, so later steps find
        // nothing to do for it.
        if (at != 0) ReadFile(chunk, at, *file);
        if (!record.Ok()) return;
    }
}

// ---- the kept packages ----

bool Kept(const std::unique_ptr<CExtensionPackage>& package) { return package && package->m_name != kDroppedPackage; }

// Visits every function of every kept package, in package, file and function order.
template <typename Visit>
void ForEachFunction(Visit visit) {
    for (const std::unique_ptr<CExtensionPackage>& package : g_extensions.packages) {
        // Slots can be null, from a zero offset in the image or after Extension_Prepare; Kept
        // tests for that before it reads the name.
        if (!Kept(package)) continue;
        for (const std::unique_ptr<CExtensionFile>& file : package->m_files)
            for (const std::unique_ptr<CExtensionFunction>& function : file->m_functions) visit(*file, *function);
    }
}

// The dropped package's names are never published, so its functions cannot be found even before
// the packages are prepared.
void PublishNames() {
    std::vector<ExtensionName> names;
    ForEachFunction([&names](const CExtensionFile&, const CExtensionFunction& function) {
        if (!function.m_name.empty()) names.push_back({function.m_name, function.m_id});
    });
    FunctionLookup_SetExtensions(std::move(names));
}

// ---- binding ----

// A library file's name is joined to the program's folder, so it must stay below it: no absolute
// name and no ".." part.
bool LibraryNameStaysBelow(const std::string& name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    size_t start = 0;
    // Checks the name part by part, with both slashes as separators: "lib/../x" has the part ".."
    // and is refused, while "a..b" is one part and passes. In the last part end is the name's
    // size, so start moves past it and the loop ends.
    while (start <= name.size()) {
        const size_t end = std::min(name.find_first_of("/\\", start), name.size());
        if (name.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

void BindLibraryFunction(const std::string& base, const CExtensionFile& file, const CExtensionFunction& function) {
    if (!LibraryNameStaysBelow(file.m_fileName)) {
        dbg_printf("Cannot load library %s: its name leaves the program's folder\n", file.m_fileName.c_str());
        // The id still gets a binding, so Extension_Call treats it as known and hands DLL_Call the
        // index -1.
        g_extensions.bindings[function.m_id] = Binding{-1, Dispatch::Library};
        return;
    }
    // A definition of more than 16 arguments is refused before its kinds are read.
    std::vector<int32_t> kinds(size_t(std::clamp(function.m_argCount, 0, CExtensionFunction::kStoredArgTypes)));
    for (size_t i = 0; i < kinds.size(); ++i)
        kinds[i] = function.GetArgType(int32_t(i)) == EXTENSION_TYPE_STRING ? EXTERNAL_KIND_STRING : EXTERNAL_KIND_REAL;
    const std::string path = base + file.m_fileName;
    const int32_t library = DLL_Define(path.c_str(), function.m_externalName.c_str(),
                                       function.m_kind != kCallingKindStdcall, function.m_argCount, kinds.data(),
                                       function.m_returnType == EXTENSION_TYPE_STRING);
    // Where two functions share an id, the one visited later replaces the earlier binding.
    g_extensions.bindings[function.m_id] = Binding{library, Dispatch::Library};
}

// ---- initialisation and finalisation ----

const CExtensionFunction* FindInPackage(const CExtensionPackage& package, const std::string& name) {
    // The first match in file and function order wins. Only this package is searched, so equal
    // names in other packages do not interfere.
    for (const std::unique_ptr<CExtensionFile>& file : package.m_files)
        for (const std::unique_ptr<CExtensionFunction>& function : file->m_functions)
            if (function->m_name == name) return function.get();
    return nullptr;
}

// Runs one initialisation or finalisation function; false once a fatal error has ended the game.
bool RunNamedFunction(const CExtensionPackage& package, const std::string& name, const char* stage) {
    ScratchInstance scratch;
    ScopedValue result;
    // A script of that name takes precedence over the package's own function. Either way the
    // result is discarded.
    if (const int32_t script = Script_Find(name.c_str()); script >= 0) {
        Script_Perform(script, scratch.Get(), scratch.Get(), 0, *result, nullptr);
    } else if (const CExtensionFunction* function = FindInPackage(package, name)) {
        Extension_Call(function->m_id, 0, nullptr, *result);
    } else {
        Error_Show(Format_Printf("Could not locate %s function %s", stage, name.c_str()).c_str(), true);
    }
    return !Error_Aborted();
}

// The member pointer picks which of the two names is run, so both stages share this walk and its
// order; finalisation is not reversed. The first failure stops the walk, and the functions of
// later files do not run.
bool RunFileFunctions(std::string CExtensionFile::*which, const char* stage) {
    for (const std::unique_ptr<CExtensionPackage>& package : g_extensions.packages) {
        if (!Kept(package)) continue;
        for (const std::unique_ptr<CExtensionFile>& file : package->m_files) {
            const std::string& name = (*file).*which;
            if (!name.empty() && !RunNamedFunction(*package, name, stage)) return false;
        }
    }
    return true;
}

}  // namespace

void Extension_Load(ImageReader& body) {
    // The old extensions go first and the new ones are built in a local list, so a load that fails
    // leaves no extensions rather than the old set or half of a new one.
    Extension_Free();
    std::vector<std::unique_ptr<CExtensionPackage>> packages(ListCount(body, "extension packages"));
    for (std::unique_ptr<CExtensionPackage>& package : packages) {
        const uint32_t at = body.U32();
        if (at == 0) continue;
        package = std::make_unique<CExtensionPackage>();
        ReadPackage(body, at, *package);
        if (!body.Ok()) return;
    }
    if (!body.Ok()) return;
    g_extensions.packages = std::move(packages);
    PublishNames();
}

void Extension_Free() {
    g_extensions = ExtensionState{};
    FunctionLookup_SetExtensions({});
}

bool Extension_Prepare() {
    // The slot is emptied, not erased, so the indices of the other packages stay the same for
    // Extension_Package.
    for (std::unique_ptr<CExtensionPackage>& package : g_extensions.packages)
        if (package && !Kept(package)) package.reset();
    g_extensions.bindings.clear();
    g_extensions.largestId = 0;
    ForEachFunction([](const CExtensionFile&, const CExtensionFunction& function) {
        g_extensions.largestId = std::max(g_extensions.largestId, function.m_id);
    });
    const std::string base = LoadSave_GetBundleDirectory();
    ForEachFunction([&base](const CExtensionFile& file, const CExtensionFunction& function) {
        // Functions in files of any other kind get no binding here, yet their ids still count
        // towards largestId.
        if (file.m_kind == EXTENSION_FILE_DLL) {
            BindLibraryFunction(base, file, function);
        } else if (file.m_kind == EXTENSION_FILE_PLACEHOLDER) {
            g_extensions.bindings[function.m_id] = Binding{-1, Dispatch::Nothing};
        }
    });
    return true;
}

// The answer tells whether the id is in range, not whether a library function ran. If the only ids
// are 2 and 5, id 3 is in range without a binding: it gets the default one, with library -1, and
// the call returns true.
bool Extension_Call(int32_t index, int32_t argc, ScriptValue* args, ScriptValue& result) {
    if (index < 0 || index > g_extensions.largestId) return false;
    const auto found = g_extensions.bindings.find(index);
    const Binding binding = found == g_extensions.bindings.end() ? Binding{} : found->second;
    if (binding.dispatch == Dispatch::Library) DLL_Call(binding.library, argc, args, result);
    return true;
}

bool Extension_CallById(int32_t id, int32_t argc, ScriptValue* args, ScriptValue& result) {
    // Subtracting in 64 bits cannot overflow, and an id below the extension range comes out
    // negative and is refused before the cast.
    const int64_t index = int64_t(id) - FUNCTION_ID_EXTENSION;
    return index >= 0 && Extension_Call(int32_t(index), argc, args, result);
}

bool Extension_RunInitFunctions() {
    return RunFileFunctions(&CExtensionFile::m_initName, "initialization");
}

bool Extension_RunFinalFunctions() {
    return RunFileFunctions(&CExtensionFile::m_finalName, "finalization");
}

// Counts slots, including the empty ones, so a caller walking the packages must expect null from
// Extension_Package.
int32_t Extension_PackageCount() { return int32_t(g_extensions.packages.size()); }

const CExtensionPackage* Extension_Package(int32_t index) {
    return index >= 0 && index < Extension_PackageCount() ? g_extensions.packages[size_t(index)].get() : nullptr;
}
