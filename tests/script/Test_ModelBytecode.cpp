// The compiler-support builtins called from bytecode, in a game whose header switches the object
// model on: loaded by the runner's loader, run by the interpreter, which lends the model its
// frames. A throw with no try hook anywhere ends as an unhandled exception.
#include <string>
#include <vector>

#include "common/Test_DataImageSupport.h"
#include "core/Code_Builtins.h"
#include "core/Code_Support.h"
#include "core/Format_Number.h"
#include "core/Object_Base.h"
#include "core/Script_Table.h"
#include "core/Variable_Names.h"
#include "runner/Runner_StartupChunks.h"
#include "script/JS_CompilerSupport.h"
#include "script/JS_Standard.h"
#include "vm/VM_Services.h"
#include "writer/Writer_Assembler.h"
#include "writer/Writer_ChunksCode.h"

namespace {

constexpr uint32_t kModelOn = 0x8000;

// Passed to the loader as a service. It keeps an existing object and otherwise makes one with room
// for the larger of the two counts, its slots starting unset.
void CreateGlobals(int32_t globals, int32_t instances) {
    if (!GlobalVariableObject) GlobalVariableObject = QxObjectBase_Create(std::max(globals, instances), VALUE_UNSET, true);
}

// Turns a result into kind and value as text, so one table can expect numbers, strings and
// undefined alike.
std::string Describe(const ScriptValue& value) {
    switch (value.Kind()) {
        case VALUE_REAL:
            return Format_Printf("real %g", value.real);
        case VALUE_STRING:
            return std::string("string ") + (value.GetText() ? value.GetText() : "");
        case VALUE_UNDEFINED:
            return "undefined";
        default:
            return Format_Printf("kind %u", value.Kind());
    }
}

class ModelBytecodeTest : public qxtest::DataImageTest {
protected:
    // Also called by hand between cases, so it must leave nothing behind: main_ is reset to null
    // for RunMain to create anew, and the global object for CreateGlobals. The base class goes
    // last.
    void TearDown() override {
        delete main_;
        main_ = nullptr;
        Script_Free();
        Code_ResetState();
        VM_ResetState();
        Code_Function_Free();
        Code_Variable_FreeTables();
        if (GlobalVariableObject) QxObjectBase_Release(GlobalVariableObject);
        GlobalVariableObject = nullptr;
        JS_ResetState();
        ObjectBase_ResetState();
        DataImageTest::TearDown();
    }

    // Unit 0 is run; the units after it are the game's scripts.
    bool Load(const std::vector<qxwriter::AssemblyUnit>& units, uint32_t infoFlags = kModelOn) {
        qxwriter::ImageWriter w;
        qxwriter::HeaderInfo h = qxtest::GameLikeHeader();
        h.infoFlags = infoFlags;
        qxwriter::AddHeaderChunk(w, h);
        std::vector<std::optional<qxwriter::ScriptInfo>> scripts;
        // Unit 0 is the main code and gets no script entry, so the first script refers to unit 1.
        for (size_t k = 1; k < units.size(); ++k) scripts.push_back(qxwriter::ScriptInfo{units[k].name, uint32_t(k), {}});
        qxwriter::AddScriptChunk(w, scripts);
        qxwriter::AddAssembledCode(w, units, 15);
        w.AddStringChunk();
        image_ = w.Build();
        // Owners and services are in place before the chunks are processed, because loading calls
        // back into them to register the builtins and create the globals.
        Runner_RegisterChunkOwners();
        RunnerImageServices services;
        services.initVslFunctions = JS_RegisterCompilerSupport;
        services.createGlobals = CreateGlobals;
        Runner_SetImageServices(services);
        // The header is scanned ahead of VM_Init and the chunks. A failing step returns false at
        // once, and the scripts are prepared last, from the loaded chunks.
        if (!LoadEmbedded(image_) || !Runner_ScanGameHeader()) return false;
        VM_Init();
        if (!Runner_ProcessChunks()) return false;
        Runtime_Error_SetCapture(true);
        return Script_Prepare();
    }

    std::string RunMain() {
        Runtime_Error_SetCapture(true);
        // Clears earlier errors so that Error() afterwards tells about this run.
        Runtime_Error_ClearFlag();
        if (!main_) main_ = new CCode(0, 0);
        ScriptValue result = ScriptValue::OfKind(VALUE_UNDEFINED);
        Code_Main_Execute(nullptr, nullptr, main_, result, 0);
        // The text is made before the payload is freed, since a string result is read from that
        // payload.
        std::string text = Describe(result);
        result.FreePayload();
        return text;
    }

    std::string Error() const { return Runtime_Error_Flag() ? Runtime_Error_Text() : ""; }

    std::vector<uint8_t> image_;
    CCode* main_ = nullptr;
};

TEST_F(ModelBytecodeTest, CompilerSupportFromBytecode) {
    // In the throw cases both columns matter: an unhandled throw records its error, yet the code
    // after it still runs. The main code goes on to return 1, and scr_throw returns 4 to its
    // caller.
    const struct {
        const char* what;
        const char* listing;
        const char* result;
        const char* error;
    } cases[] = {
        {"typeof a number", "push.i 2\nconv.i.v\ncall.i @@typeof@@ 1\nret.v", "string number", ""},
        {"typeof a string", "push.s \"s\"\npop.v.s global.s\npush.g.v s\ncall.i @@typeof@@ 1\nret.v", "string string", ""},
        {"an object literal",
         "push.s \"a\"\npop.v.s global.s\npush.g.v s\npush.i 1\nconv.i.v\ncall.i @@NewObject@@ 2\ncall.i @@typeof@@ 1\nret.v",
         "string object", ""},
        {"a script function", "push.i 100000\nconv.i.v\ncall.i @@script_ref@@ 1\ncall.i @@typeof@@ 1\nret.v",
         "string function", ""},
        {"a try block without a throw",
         "push.i 64\nconv.i.v\npush.i -1\nconv.i.v\ncall.i @@try_hook@@ 2\npopz.v\ncall.i @@try_unhook@@ 0\npopz.v\n"
         "push.i 3\nconv.i.v\nret.v\ncall.i @@finish_finally@@ 0\nret.v",
         "real 3", ""},
        {"an unhandled throw", "push.s \"boom\"\npop.v.s global.s\npush.g.v s\ncall.i @@throw@@ 1\npopz.v\npush.i 1\nconv.i.v\nret.v",
         "real 1", "Unable to find a handler for exception boom"},
        {"a throw inside a called script", "call.i scr_throw 0\nret.v", "real 4",
         "Unable to find a handler for exception 7"},
    };
    for (const auto& c : cases) {
        // The image is rebuilt for each case and includes scr_throw throughout, though just the
        // last listing calls it.
        ASSERT_TRUE(Load({{"main", c.listing}, {"scr_throw", "push.i 7\nconv.i.v\ncall.i @@throw@@ 1\npopz.v\npush.i 4\nconv.i.v\nret.v"}}))
            << c.what;
        // Shows that the flag in the header, and no call made by the test, switched the model on.
        EXPECT_TRUE(ObjectModel_IsOn()) << c.what;
        EXPECT_EQ(RunMain(), c.result) << c.what;
        EXPECT_EQ(Error(), c.error) << c.what;
        // Gives the next case a fresh state. The closing SetUp also leaves the fixture ready for
        // the TearDown that the framework runs after the last case.
        TearDown();
        SetUp();
    }
}

}  // namespace
