// Native library functions: definition, one load per library, calls through every argument
// layout, release, refusals, the save area never searched, and the callback entry points.
#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/Test_BuiltinCall.h"
#include "core/Error_Runtime.h"
#include "core/Options_Runner.h"
#include "data/LoadSave_Paths.h"
#include "platform/External_Callbacks.h"
#include "platform/External_Functions.h"
#include "platform/Test_ExternalSupport.h"
#include "platform/Test_PlatformSupport.h"
#include "runner/Async_Requests.h"
#include "runner/Function_Misc.h"
#include "runner/Runner_PlatformHooks.h"

namespace {

using calltest::Call;
using calltest::Num;
using calltest::Str;

// Defines functions of a small native library through the script builtins, calls them by the id
// each definition returns, and checks what is loaded, passed, returned or refused. Every test
// starts with extlib.so in a program folder and with a separate save folder, and both are
// registered as search places before anything is defined. The library's own call counter tells a
// call stopped on the way from one that ran and returned zero. Ids, loaded libraries and the skip
// option belong to the process, so TearDown resets them and ids start again from 0.
class ExternalFunctions : public platformtest::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        Misc_RegisterBuiltins();
        std::filesystem::create_directories(program_.File("bin"));
        LoadSave_SetBundleDirectory(program_.Path());
        LoadSave_SetSavePrePend(save_.Path());
        externaltest::PlaceLibrary(program_.File("extlib.so"));
    }
    void TearDown() override {
        g_Options.skipExtensionCalls = false;
        ExternalFunctions_Reset();
        PlatformTest::TearDown();
    }

    // Whether the library at `path` is loaded in the process now.
    static bool Loaded(const std::string& path) {
        // RTLD_NOLOAD yields a handle only for a library already in the process, so asking never
        // loads it. Success still adds a reference, which dlclose must give back, or the check
        // itself would keep the library open after external_free.
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (handle) dlclose(handle);
        return handle != nullptr;
    }
    // Returns the new id, or -1 when the definition is refused. Going through the builtin covers
    // its argument checks as well as the loading.
    double Define(const char* builtin, std::vector<ScriptValue> args) {
        Call call(builtin, std::move(args));
        return call.Real();
    }
    // The library's own count of the calls that reached it.
    double CallsMade(double countId) {
        // Reading the counter does not raise it: one ext_add call followed by this reads 1. The
        // read is an external call too, so it needs a live definition and the skip option off.
        Call call("external_call0", {Num(countId)});
        return call.Real();
    }

    qxtest::TempDir program_;
    qxtest::TempDir save_;
};

TEST_F(ExternalFunctions, TwoDefinitionsLoadTheLibraryOnceAndOneFreeReleasesIt) {
    // ".dll" names are tried as given, then as ".so"; the program's folder is searched first.
    const double add = Define("external_define2", {Str("extlib.dll"), Str("ext_add"), Num(0), Num(0), Num(0)});
    const double count = Define("external_define0", {Str("extlib.dll"), Str("ext_calls"), Num(0)});
    ASSERT_EQ(add, 0);
    ASSERT_EQ(count, 1);
    {
        Call call("external_call2", {Num(add), Num(2), Num(3)});
        EXPECT_EQ(call.Real(), 5);
    }
    EXPECT_EQ(CallsMade(count), 1) << "both definitions reach one copy of the library";
    const std::string path = program_.File("extlib.so");
    EXPECT_TRUE(Loaded(path));

    // The definitions said "extlib.dll", while the release names the file that was really opened.
    Call free("external_free", {Str(path.c_str())});
    // If each definition held its own loader reference, one release would leave the second one and
    // the library would still be resident.
    EXPECT_FALSE(Loaded(path)) << "one release leaves nothing open";
    // The ids outlive the library, so a late call must give 0 instead of jumping into unmapped
    // code. The count below is 0 for the same reason: its own definition is gone too.
    Call after("external_call2", {Num(add), Num(2), Num(3)});
    EXPECT_EQ(after.Real(), 0);
    EXPECT_EQ(CallsMade(count), 0);
}

TEST_F(ExternalFunctions, CallsPassEveryLayoutAndTakeEitherResult) {
    // Kind 0 is a number and 1 a text. The numbered forms list the argument kinds first and the
    // result last, so 0, 1, 0 takes a number and a text and returns a number.
    const double mix = Define("external_define2", {Str("extlib.so"), Str("ext_mix"), Num(0), Num(1), Num(0)});
    const double greet = Define("external_define1", {Str("extlib.so"), Str("ext_greet"), Num(1), Num(1)});
    const double none = Define("external_define0", {Str("extlib.so"), Str("ext_null"), Num(1)});
    // With six arguments only numbers are allowed, so this form takes just the result kind.
    const double six = Define("external_define6", {Str("extlib.so"), Str("ext_sum6"), Num(0)});
    // The general form gives the result kind (0) before the count (6), then one kind for each
    // argument.
    const double wide = Define("external_define",
                               {Str("extlib.so"), Str("ext_sum6"), Num(1), Num(0), Num(6), Num(0), Num(0), Num(0),
                                Num(0), Num(0), Num(0)});
    const double count = Define("external_define0", {Str("extlib.so"), Str("ext_calls"), Num(0)});
    for (double id : {mix, greet, none, six, wide, count}) ASSERT_GE(id, 0);

    // Numbers are described as "<real n>" and texts as they are. callsAfter is a running total, so
    // adding, removing or moving a row changes the totals of those after it.
    struct Case {
        const char* what;
        const char* builtin;
        std::vector<ScriptValue> args;
        const char* result;
        double callsAfter;
    };
    std::vector<Case> cases;
    // The export is "_ext_mix@12", so the plain name ext_mix must also be tried in its stdcall
    // form. The 12 is the argument size on a 32-bit stack: 8 bytes for the double and 4 for the
    // pointer.
    cases.push_back({"decorated export, real and text", "external_call2", {Num(mix), Num(3), Str("abcd")}, "<real 304>", 1});
    cases.push_back({"text result", "external_call1", {Num(greet), Str("bob")}, "hello bob", 2});
    cases.push_back({"a real where a text is declared passes null", "external_call1", {Num(greet), Num(7)},
                     "hello (null)", 3});
    // Each argument is weighted by its position: 1*1 + 2*2 + ... + 6*6 = 91. Swapped arguments
    // would change the result, which a plain sum would hide.
    cases.push_back({"six reals", "external_call6", {Num(six), Num(1), Num(2), Num(3), Num(4), Num(5), Num(6)},
                     "<real 91>", 4});
    // With all ones only the weights remain: 1+2+3+4+5+6 = 21.
    cases.push_back({"six reals, general forms", "external_call",
                     {Num(wide), Num(1), Num(1), Num(1), Num(1), Num(1), Num(1)}, "<real 21>", 5});
    // Here and in the next two rows the total stays at 5, so the call was stopped before it
    // reached the library.
    cases.push_back({"one argument too many", "external_call", {Num(mix), Num(3), Str("abcd"), Num(1)}, "<real 0>", 5});
    cases.push_back({"an index with no definition", "external_call0", {Num(99)}, "<real 0>", 5});
    cases.push_back({"a negative id", "external_call", {Num(-1)}, "<real -1>", 5});
    for (Case& c : cases) {
        {
            Call call(c.builtin, std::move(c.args));
            EXPECT_EQ(platformtest::Describe(call.Result()), c.result) << c.what;
        }
        EXPECT_EQ(CallsMade(count), c.callsAfter) << c.what;
    }

    // A null pointer from the library keeps the string kind but has no text, so code reading such
    // a result has to check for null.
    Call null("external_call0", {Num(none)});
    EXPECT_EQ(null.Kind(), VALUE_STRING);
    EXPECT_EQ(null.Result().GetText(), nullptr);

    g_Options.skipExtensionCalls = true;  // "-ext"
    Call skipped("external_call2", {Num(mix), Num(3), Str("abcd")});
    EXPECT_EQ(platformtest::Describe(skipped.Result()), "<real 0>");
    // CallsMade goes through the same builtins, so with the option still on it could not reach the
    // counter. The total is the 5 from the table plus the null-text call.
    g_Options.skipExtensionCalls = false;
    EXPECT_EQ(CallsMade(count), 6) << "only the null-text call was made";
}

TEST_F(ExternalFunctions, RefusedDefinitionsSayWhy) {
    struct Case {
        const char* what;
        const char* builtin;
        std::vector<ScriptValue> args;
        const char* error;
        const char* console;
    };
    std::vector<Case> cases;
    cases.push_back({"three arguments", "external_define", {Str("extlib.so"), Str("ext_add"), Num(0)},
                     "Wrong number of arguments to external_define()", ""});
    // The count says 2, but only one kind follows.
    cases.push_back({"count and types disagree", "external_define",
                     {Str("extlib.so"), Str("ext_add"), Num(0), Num(0), Num(2), Num(0)},
                     "Wrong number of arguments to external_define()", ""});
    {
        // Seventeen kinds match the count of 17, so the limit of 16 is what refuses this row and
        // not the check for disagreement.
        std::vector<ScriptValue> args{Str("extlib.so"), Str("ext_add"), Num(0), Num(0), Num(17)};
        for (int i = 0; i < 17; ++i) args.push_back(Num(0));
        cases.push_back({"seventeen arguments", "external_define", std::move(args),
                         "DLL functions can have at most 16 arguments", ""});
    }
    cases.push_back({"five arguments, one a text", "external_define",
                     {Str("extlib.so"), Str("ext_sum6"), Num(0), Num(0), Num(5), Num(0), Num(1), Num(0), Num(0), Num(0)},
                     "DLL functions with more than 4 arguments cannot have string arguments", ""});
    cases.push_back({"no such export", "external_define0", {Str("extlib.so"), Str("ext_missing"), Num(0)},
                     "Error defining an external function.", ""});
    // The line carries the loader's reason.
    cases.push_back({"no such library", "external_define0", {Str("nowhere.so"), Str("ext_add"), Num(0)},
                     "Error defining an external function.",
                     "nowhere.so: cannot open shared object file: No such file or directory\n"});
    for (Case& c : cases) {
        // An error left by the row before would otherwise pass for one raised by this row.
        // Searching the console from `before` keeps its output apart in the same way.
        Runtime_Error_ClearFlag();
        const size_t before = console_.Text().size();
        Call call(c.builtin, std::move(c.args));
        EXPECT_EQ(call.Real(), -1) << c.what;
        EXPECT_EQ(Runtime_Error_Flag() ? Runtime_Error_Text() : "", c.error) << c.what;
        EXPECT_NE(console_.Text().find(c.console, before), std::string::npos) << c.what << console_.Text();
    }
    const std::string text = console_.Text();
    // The line is cut at its end before the search, so the loader's reason must stand on this very
    // line and not merely somewhere in the console.
    const size_t line = text.find("LoadLibraryA failed with error code ");
    ASSERT_NE(line, std::string::npos);
    EXPECT_NE(text.substr(line, text.find('\n', line) - line).find("nowhere.so: cannot open shared object file"),
              std::string::npos)
        << text;
    // Calling DLL_Define directly goes past the builtin's checks. It applies the same rule by
    // itself, here to a text in third place, and reports on the console.
    const int32_t kinds[5] = {0, 0, 1, 0, 0};
    EXPECT_EQ(DLL_Define("extlib.so", "ext_sum6", 0, 5, kinds, false), -1);
    EXPECT_NE(console_.Text().find(
                  "ERROR :: DLL_Define :: function ext_sum6 has more than 4 parameters and they are not all numbers\n"),
              std::string::npos);
}

TEST_F(ExternalFunctions, ALibraryInTheSaveAreaIsNeverLoaded) {
    // Scripts can fill the save area with downloads; a library there must not run.
    externaltest::PlaceLibrary(save_.File("saved.so"));
    externaltest::PlaceLibrary(save_.File("extlib.so"));
    // Tried by bare name and then by full path, since each could reach the file in its own way.
    // Refused definitions use up no id: the next good one still gets 0.
    EXPECT_EQ(Define("external_define0", {Str("saved.so"), Str("ext_calls"), Num(0)}), -1);
    EXPECT_EQ(Define("external_define0", {Str(save_.File("saved.so").c_str()), Str("ext_calls"), Num(0)}), -1);
    EXPECT_FALSE(Loaded(save_.File("saved.so")));
    // The program's own copy wins over the save area's.
    ASSERT_EQ(Define("external_define0", {Str("extlib.so"), Str("ext_calls"), Num(0)}), 0);
    // Both files have the same content, so only the path tells which copy was opened.
    EXPECT_TRUE(Loaded(program_.File("extlib.so")));
    EXPECT_FALSE(Loaded(save_.File("extlib.so")));
}

// The poster fills these on the library's thread, and the test reads them as soon as the external
// call returns. That works only if posting has finished by then.
std::vector<ExternalPair> g_posted;
int32_t g_postedSubtype = -1;
std::thread::id g_postedOn;

TEST_F(ExternalFunctions, RegisteredCallbacksPostResultsFromTheLibrarysThread) {
    ExternalCallbacks_SetPoster([](int32_t subtype, std::vector<ExternalPair> pairs) {
        g_postedSubtype = subtype;
        g_posted = std::move(pairs);
        g_postedOn = std::this_thread::get_id();
    });
    // The test defines this function but never calls it, yet posting works below, so the entry
    // points must be handed over during the definition.
    ASSERT_GE(Define("external_define0", {Str("extlib.so"), Str("ext_RegisterCallbacks"), Num(0)}), 0);
    const double post = Define("external_define1", {Str("extlib.so"), Str("ext_post_from_thread"), Num(0), Num(0)});
    Call call("external_call1", {Num(post), Num(70)});
    EXPECT_EQ(call.Real(), 1);
    EXPECT_EQ(g_postedSubtype, 70);
    EXPECT_NE(g_postedOn, std::this_thread::get_id());
    // Stops the test here if the size is wrong, because the lines below index four pairs.
    ASSERT_EQ(g_posted.size(), 4u);
    EXPECT_EQ(g_posted[0].key, "source");
    EXPECT_EQ(g_posted[0].text.value_or("<none>"), "thread");
    EXPECT_EQ(g_posted[1].key, "count");
    // A pair without text is a number, and its value is in `real`.
    EXPECT_FALSE(g_posted[1].text.has_value());
    EXPECT_EQ(g_posted[2].key, "value");
    EXPECT_EQ(g_posted[2].real, 42);
    EXPECT_EQ(g_posted[3].text.value_or("<none>"), "done");

    // The runner's poster turns a posted map into a finished request, which takes the next id.
    Runner_InstallPlatformHooks();
    // Async_NextId only looks at the counter: two reads in a row below give the same id + 1.
    const int32_t id = Async_NextId();
    const int32_t map = ExternalCallbacks_CreateMap(1, "key", 1.0, nullptr);
    ExternalCallbacks_PostEvent(map, 70);
    EXPECT_EQ(Async_NextId(), id + 1);
    ExternalCallbacks_PostEvent(map, 70);  // a posted map is gone
    EXPECT_EQ(Async_NextId(), id + 1);
    // The poster is shared by the process, so it is taken out before other tests run.
    ExternalCallbacks_SetPoster(nullptr);
}

}  // namespace
