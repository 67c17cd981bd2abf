// Extension packages: the "EXTN" chunk read into packages, files and functions, every offset and
// count held to the chunk; their names found by the function lookup; their binding and calls;
// their initialisation and finalisation runs.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/Code_Builtins.h"
#include "core/Error_Runtime.h"
#include "core/Function_Lookup.h"
#include "core/Options_Runner.h"
#include "data/LoadSave_Paths.h"
#include "os/OS_System.h"
#include "platform/Extension_Class.h"
#include "platform/Extension_Main.h"
#include "platform/Platform_Layer.h"
#include "platform/Test_ExternalSupport.h"
#include "platform/Test_PlatformSupport.h"
#include "runner/Runner_Startup.h"
#include "runner/Runner_StartupChunks.h"
#include "writer/Writer_Extensions.h"

namespace {

using qxwriter::ExtensionFileInfo;
using qxwriter::ExtensionFunctionInfo;
using qxwriter::ExtensionPackageInfo;

// Two packages around an empty slot, and the package that is always dropped.
std::vector<std::optional<ExtensionPackageInfo>> SamplePackages() {
    // The fields run name, id, kind, return type, external name and argument types. Type 1 is a
    // string and type 2 a real, so ext_add takes two reals and returns one.
    ExtensionFunctionInfo add{"ext_add", 1, 2, 2, "add_numbers", {2, 2}};
    ExtensionFunctionInfo name{"ext_name", 2, 12, 1, "_name@4", {1}};
    // Twenty arguments are more than the loader keeps. Index 19 is written here as a string and
    // must read back as a real, which shows that it was dropped; index 15, the last one kept, must
    // still be a string.
    std::vector<uint32_t> many(20, 1);
    many[16] = 2;
    ExtensionFunctionInfo wide{"ext_wide", 5, 0, 2, "wide", many};
    // The finalisation name comes before the initialisation name: ext_name is run at the end and
    // tools_init at the start. The empty slot after ext_add keeps its place, so ext_name has
    // function index 2.
    ExtensionFileInfo library{"tools.so", "ext_name", "tools_init", 1, {add, std::nullopt, name, wide}};
    ExtensionFileInfo web{"tools.js", "", "", 4, {ExtensionFunctionInfo{"ext_web", 3, 0, 2, "web", {}}}};
    ExtensionPackageInfo tools{"Tools", "second", "third", {library, std::nullopt, web}};
    // Id 9 is higher than the ids of the other packages, whose largest is 5. A call to 6 or 9 can
    // therefore show that a dropped package does not widen the range of ids that can be called.
    ExtensionFileInfo hidden{"hidden.so", "", "hidden_init", 1, {ExtensionFunctionInfo{"ext_hidden", 9, 0, 2, "h", {}}}};
    ExtensionPackageInfo dropped{"TarrowGames", "", "", {hidden}};
    return {tools, std::nullopt, dropped};
}

std::vector<uint8_t> ImageWith(const std::vector<std::optional<ExtensionPackageInfo>>& packages, uint32_t gameId = 0) {
    qxwriter::ImageWriter w;
    qxwriter::HeaderInfo header;
    header.gameId = gameId;
    qxwriter::AddHeaderChunk(w, header);
    qxwriter::AddExtensionChunk(w, packages);
    w.AddStringChunk();
    return w.Build();
}

class Extensions : public qxtest::DataImageTest {
protected:
    // The modules are reset before the base class sets up and again after it has torn down. Errors
    // are captured by default; the test of the fatal path turns this off for itself.
    void SetUp() override {
        Runner_ResetModules();
        DataImageTest::SetUp();
        Runtime_Error_SetCapture(true);
    }
    void TearDown() override {
        DataImageTest::TearDown();
        Runner_ResetModules();
    }

    // The image's "EXTN" body handed to the loader, as the second pass does; the fault text, empty
    // when the chunk was sound.
    std::string LoadChunk(std::vector<uint8_t>& image) {
        // The chunk's size is the word just before its body. The reader is a view into the whole
        // image and not a copy of the chunk, because the offsets stored in the chunk count from
        // the image's start. The fault handed to the whole reader also receives what goes wrong in
        // the view.
        const uint32_t at = qxtest::ChunkBodyAt(image, "EXTN");
        ImageFault fault;
        ImageReader whole(image.data(), uint32_t(image.size()), fault);
        ImageReader body = whole.View(at, qxtest::U32At(image, at - 4), "chunk");
        Extension_Load(body);
        return fault.text;
    }

    // The package index must name a filled slot, as an empty one yields null. A wrong file or
    // function index throws through at().
    static const CExtensionFunction& Function(int32_t package, size_t file, size_t function) {
        return *Extension_Package(package)->m_files.at(file)->m_functions.at(function);
    }
};

TEST_F(Extensions, AWriterBuiltImageLoadsItsRecords) {
    std::vector<uint8_t> image = ImageWith(SamplePackages());
    ASSERT_EQ(LoadChunk(image), "");
    // The count covers slots, so the empty one and the package that will be dropped are both
    // included. An empty package slot is null, unlike an empty file slot, which is an object with
    // nothing in it.
    ASSERT_EQ(Extension_PackageCount(), 3);
    EXPECT_EQ(Extension_Package(1), nullptr);
    const CExtensionPackage& tools = *Extension_Package(0);
    EXPECT_EQ(tools.m_name, "Tools");
    EXPECT_EQ(tools.m_second, "second");
    EXPECT_EQ(tools.m_third, "third");
    ASSERT_EQ(tools.m_files.size(), 3u);
    const CExtensionFile& library = *tools.m_files[0];
    EXPECT_EQ(library.m_fileName, "tools.so");
    EXPECT_EQ(library.m_initName, "tools_init");
    EXPECT_EQ(library.m_finalName, "ext_name");
    EXPECT_EQ(library.m_kind, EXTENSION_FILE_DLL);
    EXPECT_EQ(tools.m_files[2]->m_kind, EXTENSION_FILE_PLACEHOLDER);
    // An empty file slot is a file without anything.
    EXPECT_EQ(tools.m_files[1]->m_fileName, "");
    EXPECT_TRUE(tools.m_files[1]->m_functions.empty());

    const CExtensionFunction& name = Function(0, 0, 2);
    EXPECT_EQ(name.m_name, "ext_name");
    EXPECT_EQ(name.m_externalName, "_name@4");
    EXPECT_EQ(name.m_id, 2);
    EXPECT_EQ(name.m_kind, 12);
    EXPECT_EQ(name.m_returnType, EXTENSION_TYPE_STRING);
    EXPECT_EQ(name.m_argCount, 1);
    EXPECT_EQ(name.GetArgType(0), EXTENSION_TYPE_STRING);
    // An empty function slot keeps the defaults.
    const CExtensionFunction& empty = Function(0, 0, 1);
    EXPECT_EQ(empty.m_name, "");
    EXPECT_EQ(empty.m_argCount, -1);
    EXPECT_EQ(empty.m_returnType, EXTENSION_TYPE_REAL);
    // Only sixteen argument types are kept; later ones read as real.
    const CExtensionFunction& wide = Function(0, 0, 3);
    EXPECT_EQ(wide.m_argCount, 20);
    EXPECT_EQ(wide.GetArgType(15), EXTENSION_TYPE_STRING);
    EXPECT_EQ(wide.GetArgType(16), EXTENSION_TYPE_REAL);
    EXPECT_EQ(wide.GetArgType(19), EXTENSION_TYPE_REAL);
}

TEST_F(Extensions, NamesAreFoundInPackageOrderAndTheDroppedPackagesNever) {
    std::vector<std::optional<ExtensionPackageInfo>> packages = SamplePackages();
    // A later package with a function of the same name does not shadow the first.
    packages.push_back(ExtensionPackageInfo{"Later", "", "", {ExtensionFileInfo{"later.so", "", "", 1,
                                                               {ExtensionFunctionInfo{"ext_add", 7, 0, 2, "x", {}}}}}});
    std::vector<uint8_t> image = ImageWith(packages);
    ASSERT_EQ(LoadChunk(image), "");
    // ext_add must give 1 from the first package and not 7 from the last. The empty name must not
    // match the empty function slot, whose name is also empty, and the comparison is
    // case-sensitive. ext_hidden is not found although no package has been prepared or dropped
    // yet.
    const std::pair<const char*, int32_t> cases[] = {
        {"ext_add", 1}, {"ext_name", 2}, {"ext_web", 3}, {"ext_wide", 5}, {"ext_hidden", -1}, {"", -1}, {"EXT_ADD", -1},
    };
    for (const auto& [name, id] : cases) EXPECT_EQ(Extension_Find(name), id) << name;
    int32_t id = 0;
    ASSERT_TRUE(Code_Function_Find("ext_web", id));
    EXPECT_EQ(id, FUNCTION_ID_EXTENSION + 3);

    Extension_Free();
    EXPECT_EQ(Extension_Find("ext_add"), -1);
}

TEST_F(Extensions, PreparedFunctionsAreCalledByTheirIds) {
    LoadSave_SetBundleDirectory("/games/tools");
    std::vector<uint8_t> image = ImageWith(SamplePackages());
    ASSERT_EQ(LoadChunk(image), "");
    ScopedValue result;
    // Nothing can be called before the packages are prepared.
    EXPECT_FALSE(Extension_Call(1, 0, nullptr, *result));

    // Preparing succeeds even though tools.so cannot be loaded; the failure shows only in the log
    // and later in the results of the calls.
    ASSERT_TRUE(Extension_Prepare());
    EXPECT_EQ(Extension_Package(2), nullptr);  // the dropped package
    // Library functions are defined from the library beside the game; no library loads yet.
    EXPECT_NE(quiet_.Text().find("LoadLibraryA failed with error code"), std::string::npos);

    struct Case {
        int32_t id;
        bool called;
        const char* result;
    };
    // The ids form a range from 0 to 5, the largest id in a package that is kept. An id inside it
    // counts as called even if no function has it, as with 0 and 4, and gives real 0. Outside it
    // the call is refused. Setting "kept" before each call shows whether the result was touched.
    const Case cases[] = {
        {1, true, "<real 0>"},   // a library function that could not be bound
        {3, true, "kept"},       // a placeholder's function leaves the result alone
        {0, true, "<real 0>"},   // an id no function has
        {4, true, "<real 0>"},
        {5, true, "<real 0>"},   // the largest id
        {6, false, "kept"},
        {9, false, "kept"},      // the dropped package's function
        {-1, false, "kept"},
    };
    for (const Case& c : cases) {
        result->SetString("kept");
        EXPECT_EQ(Extension_Call(c.id, 0, nullptr, *result), c.called) << c.id;
        EXPECT_EQ(platformtest::Describe(*result), c.result) << c.id;
    }
    EXPECT_TRUE(Extension_CallById(FUNCTION_ID_EXTENSION + 2, 0, nullptr, *result));
    // Ids below FUNCTION_ID_EXTENSION belong to no extension. One less than the base would turn
    // into -1, and INT32_MIN is the far end of the range.
    EXPECT_FALSE(Extension_CallById(INT32_MIN, 0, nullptr, *result));
    EXPECT_FALSE(Extension_CallById(FUNCTION_ID_EXTENSION - 1, 0, nullptr, *result));
}

TEST_F(Extensions, EveryOffsetAndCountIsHeldToTheChunk) {
    const std::vector<uint8_t> sound = ImageWith(SamplePackages());
    const uint32_t body = qxtest::ChunkBodyAt(sound, "EXTN");
    const uint32_t end = body + qxtest::U32At(sound, body - 4);
    // Offsets are followed through the first slot of each list, so the sample must have those
    // filled. The body holds a count and then package offsets. A package has its file count at 12
    // and first file offset at 16, a file its function count at 16 and first function offset at
    // 20, and a function its id at 4 and argument count at 20.
    const uint32_t package = qxtest::U32At(sound, body + 4);
    const uint32_t file = qxtest::U32At(sound, package + 16);
    const uint32_t function = qxtest::U32At(sound, file + 20);
    struct Case {
        const char* what;
        uint32_t at;
        uint32_t value;
    };
    // The count takes one word of the body itself, so one offset per word is already too many: a
    // body of 40 bytes has 10 words and room for 9 offsets at most. Offsets must lie in the chunk,
    // but names are stored outside it and are held to the image.
    const Case cases[] = {
        {"package count", body, 0xFFFFFFFF},
        {"package count just too large", body, (end - body) / 4},
        {"package before the chunk", body + 4, body - 8},
        {"package at the chunk's end", body + 4, end},
        {"package far outside", body + 4, 0x7FFFFFF0},
        {"file count", package + 12, 0x40000000},
        {"file outside", package + 16, 12},
        {"function count", file + 16, 0xFFFFFFF0},
        {"function outside", file + 20, end + 4},
        {"argument count", function + 20, 0x10000000},
        {"function id", function + 4, EXTENSION_MAX_ID + 1},
        {"function name outside the image", function, uint32_t(sound.size()) + 100},
        {"package name at the image's end", package, uint32_t(sound.size()) - 1},
    };
    // Each case damages a fresh copy, so one value at a time is wrong. A fault deep in a function
    // record must still leave no packages at all, not those read before it.
    for (const Case& c : cases) {
        std::vector<uint8_t> image = sound;
        qxtest::PutU32(image, c.at, c.value);
        EXPECT_NE(LoadChunk(image), "") << c.what;
        EXPECT_EQ(Extension_PackageCount(), 0) << c.what;
        EXPECT_EQ(Extension_Find("ext_add"), -1) << c.what;
    }
    std::vector<uint8_t> image = sound;
    // After all those refusals the undamaged image must still load, so a failed load leaves
    // nothing behind that blocks the next.
    EXPECT_EQ(LoadChunk(image), "");
    EXPECT_EQ(Extension_Find("ext_add"), 1);
}

TEST_F(Extensions, TheImagesPackagesComeThroughTheRunnersChunkPass) {
    // The chunk owners have to be registered before the image is loaded, since this test relies on
    // the runner's own pass and does not call LoadChunk.
    Runner_RegisterChunkOwners();
    ASSERT_TRUE(LoadAndRun(ImageWith(SamplePackages())));
    EXPECT_EQ(Extension_PackageCount(), 3);
    EXPECT_EQ(Extension_Find("ext_name"), 2);
}

TEST_F(Extensions, TheGamesEmptyChunkLoads) {
    Runner_RegisterChunkOwners();
    ASSERT_TRUE(LoadAndRun(qxtest::BuildGameLikeImage()));
    EXPECT_EQ(Extension_PackageCount(), 0);
    EXPECT_TRUE(Extension_Prepare());
    EXPECT_TRUE(Extension_RunInitFunctions());
    EXPECT_TRUE(Extension_RunFinalFunctions());
}

TEST_F(Extensions, InitialisationAndFinalisationRunScriptsFirstThenThePackagesFunctions) {
    // tools_init is a script; the finalisation's ext_name only an extension function; hidden_init
    // a script that the dropped package names.
    platformtest::CompiledScripts scripts({"tools_init", "ext_add", "hidden_init"});
    // Each body records its run, so the list shows both which scripts ran and in what order.
    // Bodies are set by position in the list above: 0 is tools_init, 1 is ext_add and 2 is
    // hidden_init.
    std::vector<std::string> ran;
    scripts.Body(0, [&ran](int32_t, ScriptValue**) { ran.push_back("tools_init"); });
    scripts.Body(2, [&ran](int32_t, ScriptValue**) { ran.push_back("hidden_init"); });
    std::vector<std::optional<ExtensionPackageInfo>> packages = SamplePackages();
    // An initialisation name that is a script and an extension function runs the script.
    packages.push_back(ExtensionPackageInfo{"Both", "", "", {ExtensionFileInfo{"both.so", "", "ext_add", 1, {}}}});
    scripts.Body(1, [&ran](int32_t, ScriptValue**) { ran.push_back("ext_add script"); });
    std::vector<uint8_t> image = ImageWith(packages);
    ASSERT_EQ(LoadChunk(image), "");
    ASSERT_TRUE(Extension_Prepare());
    EXPECT_TRUE(Extension_RunInitFunctions());
    // The scripts run in package order. hidden_init is absent because preparing removed its
    // package, and the ext_add entry shows that the script was chosen over the function of the
    // same name.
    EXPECT_EQ(ran, (std::vector<std::string>{"tools_init", "ext_add script"}));
    EXPECT_TRUE(Extension_RunFinalFunctions());
    EXPECT_FALSE(Runtime_Error_Flag());
}

TEST_F(Extensions, AMissingInitialisationFunctionIsFatalAndStopsTheRun) {
    // With capture off, the error takes the fatal path, and headless mode must be set before that
    // happens or a dialog would hold up the test.
    Runtime_Error_SetCapture(false);
    g_Options.headless = true;  // no dialog
    platformtest::CompiledScripts scripts({"second_init"});
    bool secondRan = false;
    scripts.Body(0, [&secondRan](int32_t, ScriptValue**) { secondRan = true; });
    std::vector<std::optional<ExtensionPackageInfo>> packages = {
        ExtensionPackageInfo{"A", "", "", {ExtensionFileInfo{"a.so", "", "nowhere_init", 1, {}},
                                           ExtensionFileInfo{"b.so", "", "second_init", 1, {}}}}};
    std::vector<uint8_t> image = ImageWith(packages);
    ASSERT_EQ(LoadChunk(image), "");
    ASSERT_TRUE(Extension_Prepare());
    EXPECT_FALSE(Extension_RunInitFunctions());
    EXPECT_FALSE(secondRan);
    EXPECT_TRUE(Error_Aborted());
    EXPECT_NE(quiet_.Text().find("ERROR!!! :: Could not locate initialization function nowhere_init"),
              std::string::npos);
}

TEST_F(Extensions, TheMachineIdentifierDiffersFromGameToGame) {
    ASSERT_TRUE(LoadAndRun(ImageWith({}, 11)));
    const std::string first = Platform_GetMachineId();
    ASSERT_TRUE(LoadAndRun(ImageWith({}, 12)));
    const std::string second = Platform_GetMachineId();
    const std::string machine = OS_MachineId();
    // Without a machine identifier from the system both games get the same fixed text, so the
    // comparisons below could not hold.
    if (machine.empty()) {
        EXPECT_EQ(first, "NOT SUPPORTED");
        return;
    }
    EXPECT_EQ(first.size(), 40u);
    EXPECT_NE(first, second);
    EXPECT_EQ(first.find(machine), std::string::npos);
    // Loading the first game again must bring back its identifier, so the value depends on the
    // game and not on how often or when it is asked for.
    ASSERT_TRUE(LoadAndRun(ImageWith({}, 11)));
    EXPECT_EQ(Platform_GetMachineId(), first);
}

}  // namespace

namespace {

TEST_F(Extensions, APackagesLibraryIsBoundAndCalledByItsId) {
    qxtest::TempDir program;
    LoadSave_SetBundleDirectory(program.Path());
    std::filesystem::create_directories(program.File("libs"));
    externaltest::PlaceLibrary(program.File("libs/extlib.so"));
    ExtensionFunctionInfo add{"pkg_add", 1, 2, 2, "ext_add", {2, 2}};
    ExtensionFunctionInfo greet{"pkg_greet", 2, 2, 1, "ext_greet", {1}};
    ExtensionFunctionInfo escape{"pkg_escape", 3, 2, 2, "ext_add", {2, 2}};
    ExtensionFunctionInfo absolute{"pkg_absolute", 4, 2, 2, "ext_add", {2, 2}};
    // The absolute name points to a library that does exist inside the program's folder. Its
    // refusal therefore comes from the form of the name and not from a missing file, while
    // libs/extlib.so reaches the same library by a relative name.
    std::vector<std::optional<ExtensionPackageInfo>> packages = {ExtensionPackageInfo{
        "Native", "", "",
        {ExtensionFileInfo{"libs/extlib.so", "", "", 1, {add, greet}},
         ExtensionFileInfo{"../x.so", "", "", 1, {escape}},
         ExtensionFileInfo{program.File("libs/extlib.so"), "", "", 1, {absolute}}}}};
    std::vector<uint8_t> image = ImageWith(packages);
    ASSERT_EQ(LoadChunk(image), "");
    ASSERT_TRUE(Extension_Prepare());

    ScriptValue args[2] = {ScriptValue::FromReal(20), ScriptValue::FromReal(22)};
    ScopedValue result;
    // The call goes by id, while the binding used the external name: pkg_add is ext_add in the
    // library, and 20 + 22 gives 42.
    EXPECT_TRUE(Extension_CallById(FUNCTION_ID_EXTENSION + 1, 2, args, *result));
    EXPECT_EQ(platformtest::Describe(*result), "<real 42>");
    ScopedValue name;
    name->InitString("pkg");
    EXPECT_TRUE(Extension_CallById(FUNCTION_ID_EXTENSION + 2, 1, &*name, *result));
    EXPECT_EQ(platformtest::Describe(*result), "hello pkg");
    // Names that leave the program's folder fail with a console line and call nothing.
    for (int32_t id : {3, 4}) {
        // The call still counts as made, since the id is known. For id 3 the result must change
        // from "hello pkg" to real 0, so a function that was not bound does not leave an older
        // answer standing.
        EXPECT_TRUE(Extension_CallById(FUNCTION_ID_EXTENSION + id, 2, args, *result));
        EXPECT_EQ(platformtest::Describe(*result), "<real 0>") << id;
    }
    EXPECT_NE(quiet_.Text().find("Cannot load library ../x.so: its name leaves the program's folder\n"),
              std::string::npos);
    EXPECT_NE(quiet_.Text().find("Cannot load library " + program.File("libs/extlib.so")), std::string::npos);
}

}  // namespace
