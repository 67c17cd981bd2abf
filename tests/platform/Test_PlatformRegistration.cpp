// The platform family's registration: its names in their fixed order with their counts and flags,
// the shared stubs, the constants and the read-only variables, and what the system builtins
// answer on this machine.
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "common/Test_BuiltinCall.h"
#include "common/Test_Registry.h"
#include "core/Code_Builtins.h"
#include "core/Code_Constant.h"
#include "core/Timing_Clock.h"
#include "core/Variable_BuiltIn.h"
#include "data/DS_Map.h"
#include "data/DS_Pool.h"
#include "os/OS_System.h"
#include "os/Test_OSEnv.h"
#include "platform/Function_Platform.h"
#include "platform/Platform_Layer.h"
#include "platform/Platform_Locale.h"
#include "platform/Test_PlatformSupport.h"

namespace {

using calltest::Num;
using calltest::Str;

// The shared fixture has already registered the push names, the platform family and the win8
// names, so the tests read the table as it stands.
class PlatformRegistration : public platformtest::PlatformTest {
protected:
    using Entry = qxtest::BuiltinEntry;
    // Gives the entry by name. The tests take a negative index to mean that the name is not
    // registered.
    static Entry Find(const char* name) { return qxtest::FindBuiltin(name); }
};

TEST_F(PlatformRegistration, NamesComeInTheFamilysOrderWithTheirCountsAndFlags) {
    struct Row {
        const char* name;
        // A count of -1 marks a name that takes a varying number of arguments, such as
        // analytics_event_ext.
        int32_t argCount;
        uint8_t flag;
    };
    // The first and last name of each group, and a few between, in the family's order.
    const Row rows[] = {
        {"push_local_notification", 4, 0}, {"push_cancel_local_notification", 1, 0},
        {"Tarrow_AddVirtualKey", 5, 0},     {"virtual_key_hide", 1, 0},
        {"Tarrow_LoginAchievements", 0, 0}, {"achievement_show_challenge_notifications", 3, 0},
        {"cloud_file_save", 2, 1},          {"cloud_synchronise", 0, 1},
        {"Tarrow_OpenURL", 1, 0},           {"url_open_full", 3, 0},
        {"url_get_domain", 1, 0},           {"Tarrow_EnableAds", 5, 0},
        {"shop_leave_rating", 4, 0},        {"Tarrow_GetTimer", 0, 0},
        {"code_is_compiled", 0, 0},         {"display_get_dpi_x", 0, 0},
        {"display_set_gui_maximise", 2, 0}, {"Tarrow_OF_StartDashboard", 0, 0},
        {"openfeint_send_result", 2, 0},    {"Tarrow_MouseCheckButton", 2, 0},
        {"device_is_keypad_open", 0, 0},    {"facebook_init", 0, 0},
        {"facebook_post_message", 7, 0},    {"facebook_request_publish_permissions", 1, 0},
        {"Tarrow_OSPauseEvent", 0, 0},      {"os_is_paused", 0, 0},
        {"window_has_focus", 0, 0},         {"base64_encode", 1, 0},
        {"os_is_network_connected", 0, 0},  {"os_powersave_enable", 1, 0},
        {"analytics_event_ext", -1, 0},     {"winphone_tile_title", 1, 0},
        {"winphone_tile_cycle_images", -1, 0}, {"winphone_tile_small_background_image", 1, 0},
        {"gravemakerLogin", 2, 0},          {"immersion_stop", 0, 0},
        {"vsl_release_mode", 1, 1},         {"application_surface_draw_enable", 1, 1},
        {"application_surface_is_enabled", 0, 1}, {"zez_player_run", 4, 0},
        {"extension_stubfunc_string", 0, 0}, {"ps4_share_screenshot_enable", 1, 1},
        {"xboxone_fire_event", -1, 1},      {"xboxlive_chat_set_muted", 2, 1},
        {"matchmaking_join_invite", 1, 1},  {"psn_tick", 0, 1},
        {"video_set_volume", 1, 1},         {"win8_livetile_tile_notification", 4, 0},
        {"win8_livetile_notification_end", 0, 0},
    };
    // Starts below every valid index, so the first row may stand at index 0.
    int32_t previous = -1;
    for (const Row& row : rows) {
        const Entry entry = Find(row.name);
        ASSERT_GE(entry.index, 0) << row.name;
        // Greater, not next: the rows are only a sample of the family, so other names may stand
        // between two of them. A name moved ahead of its predecessor fails here.
        EXPECT_GT(entry.index, previous) << row.name;
        EXPECT_EQ(entry.argCount, row.argCount) << row.name;
        EXPECT_EQ(entry.flag, row.flag) << row.name;
        previous = entry.index;
    }
}

TEST_F(PlatformRegistration, EveryNameIsRegisteredOnce) {
    // The table holds only what the fixture's three Init calls registered, so its size can be
    // checked against an exact sum: 343 + 33 + 4 + 23 = 403 names.
    const BuiltinTable& table = Code_Function_Table();
    std::set<std::string> names;
    // insert reports false for a name that is already in the set, so a name registered twice is
    // caught and named here. The total below alone would not say which one it was.
    for (int32_t k = 0; k < table.count; ++k) EXPECT_TRUE(names.insert(table.entries[k].name).second) << table.entries[k].name;
    // The family's 343 names, the 33 of the other platform's tiles and charms, the 4 push names
    // and the object model's 23 compiler-support names that end the family (load_csv belongs to
    // the file family: no copy of it may come with these).
    EXPECT_EQ(names.size() - names.count("load_csv"), size_t(343 + 33 + 4 + 23));
}

TEST_F(PlatformRegistration, PairedNamesShareOneRoutine) {
    const std::pair<const char*, const char*> pairs[] = {
        {"virtual_key_add", "Tarrow_AddVirtualKey"}, {"url_open", "Tarrow_OpenURL"},
        {"url_open_ext", "url_open_full"},           {"os_get_config", "Tarrow_GetConfig"},
        {"get_timer", "Tarrow_GetTimer"},            {"os_is_paused", "Tarrow_OSPauseEvent"},
        {"psn_tick", "xboxone_get_user_count"},      {"win8_share_url", "win8_search_disable"},
    };
    // Compares the routines themselves, not their answers. Two names with separate routines that
    // merely behave alike would fail.
    for (const auto& [a, b] : pairs) EXPECT_EQ(Find(a).routine, Find(b).routine) << a << " " << b;
}

TEST_F(PlatformRegistration, NamesWithoutAServiceGiveTheirFixedAnswers) {
    // These names come from different services but share one fixed answer, the number -1.
    for (const char* name : {"psn_tick", "xboxone_get_user_count", "video_open", "matchmaking_start"}) {
        calltest::Call call(name, {});
        // The kind is checked as well as the number, because real only means something in a value
        // of kind VALUE_REAL.
        EXPECT_EQ(call.Result().Kind(), uint32_t(VALUE_REAL)) << name;
        EXPECT_EQ(call.Result().real, -1) << name;
    }
    {
        // Arguments make no difference to the fixed answer: a text and a number still give -1.
        calltest::Call withArgs("xboxone_user_is_guest", {Str("anyone"), Num(7)});
        EXPECT_EQ(withArgs.Result().real, -1);
    }
    // The win8 stubs answer 0 instead of -1 and print a line. Comparing everything printed since
    // this point shows that the call prints that line exactly once.
    const size_t before = console_.Text().size();
    {
        calltest::Call share("win8_share_url", {Str("a"), Str("b"), Str("c")});
        EXPECT_EQ(share.Result().real, 0);
    }
    EXPECT_EQ(console_.Text().substr(before), "Windows8 functionality not supported\n");
    {
        calltest::Call push("push_local_notification", {Num(1), Str("t"), Str("m"), Str("d")});
        EXPECT_EQ(push.Result().real, 0);
        // Of the push names, the one that sends answers 0, while the one that looks up the first
        // notification answers -1, which cannot be taken for an index.
        calltest::Call first("push_get_first_local_notification", {Num(5)});
        EXPECT_EQ(first.Result().real, -1);
    }
    // Searched for in the whole output, so the check holds whichever of the two push calls printed
    // the line and however often.
    EXPECT_NE(console_.Text().find("Push notification functionality not supported on this platform\n"), std::string::npos);
}

TEST_F(PlatformRegistration, ConstantsAndReadOnlyVariables) {
    // The constant table has to exist before the platform's constants are put in, and it is freed
    // again at the end of the test.
    Code_Constant_Init();
    Platform_RegisterConstants();
    // Some names share a value: os_windows and os_win32 are both 0, which is also what os_type
    // answers below, and device_tablet equals device_ios_ipad.
    const std::pair<const char*, double> constants[] = {
        {"os_windows", 0}, {"os_win32", 0}, {"os_linux", 6}, {"os_llvm_winphone", 65543}, {"device_tablet", 2},
        {"device_ios_ipad", 2}, {"browser_not_a_browser", -1}, {"ds_type_priority", 6}, {"fb_login_forcing_safari", 5},
    };
    for (const auto& [name, value] : constants) {
        const ScriptValue* found = Code_Constant_FindExact(name);
        // Stops the test at a missing constant, since the next line reads through the pointer.
        ASSERT_NE(found, nullptr) << name;
        EXPECT_EQ(found->real, value) << name;
    }

    Platform_RegisterVariables();
    // Version and display size differ between machines, so those rows ask the platform layer for
    // the expected value. The others are fixed.
    const std::pair<const char*, double> variables[] = {
        {"os_type", 0},  // the platform family the games were written for
        {"os_device", -1},
        {"os_version", Platform_GetOSVersion()},
        {"os_browser", -1},
        {"browser_width", Platform_GetDisplayWidth()},
        {"browser_height", Platform_GetDisplayHeight()},
    };
    for (const auto& [name, value] : variables) {
        const BuiltinVariable* entry = Variable_BuiltIn_Entry(Variable_BuiltIn_Find(name));
        ASSERT_NE(entry, nullptr) << name;
        // Read-only is stated twice in an entry, by the missing setter and by the settable flag.
        // Both are checked so that they cannot drift apart.
        EXPECT_EQ(entry->setter, nullptr) << name;
        EXPECT_EQ(entry->settable, 0) << name;
        // Starts as undefined, so a getter that returns true without writing its answer fails the
        // check of the kind.
        ScriptValue out = ScriptValue::OfKind(VALUE_UNDEFINED);
        // Called without an instance and with index 0: these variables belong to the whole game
        // and must not need an instance.
        EXPECT_TRUE(entry->getter(nullptr, 0, &out)) << name;
        EXPECT_EQ(out.Kind(), uint32_t(VALUE_REAL)) << name;
        EXPECT_EQ(out.real, value) << name;
    }
    // The table above compares the version only with itself. This bound also rules out an answer
    // such as 0 or -1.
    EXPECT_GT(Platform_GetOSVersion(), 65536);
    Code_Constant_Free();
}

TEST_F(PlatformRegistration, SystemBuiltinsAnswerOnThisMachine) {
    // LC_ALL and LC_MESSAGES take precedence over LANG, so both are cleared for LANG to decide.
    // From "de_AT.UTF-8" the language is "de" and the region "AT"; the encoding after the dot
    // belongs to neither.
    ScopedEnv all("LC_ALL", nullptr), messages("LC_MESSAGES", nullptr), lang("LANG", "de_AT.UTF-8");
    // Copies the text out before the call object ends. A null text becomes "<no text>", which
    // keeps it apart from an empty one; extension_stubfunc_string is expected to give null.
    auto text = [](const char* name) {
        calltest::Call call(name, {});
        return std::string(call.Result().GetText() ? call.Result().GetText() : "<no text>");
    };
    auto real = [](const char* name) {
        calltest::Call call(name, {});
        return call.Result().real;
    };
    EXPECT_EQ(text("os_get_language"), "de");
    EXPECT_EQ(text("os_get_region"), "AT");
    EXPECT_EQ(text("url_get_domain"), "localhost");
    EXPECT_EQ(text("extension_stubfunc_string"), "<no text>");
    EXPECT_EQ(real("Tarrow_GetPlatform"), 0);
    EXPECT_EQ(real("Tarrow_GetDevice"), -1);
    EXPECT_EQ(real("Tarrow_GetCPUDetails"), 0);
    EXPECT_EQ(real("extension_stubfunc_real"), 0);
    EXPECT_EQ(real("display_get_dpi_x"), 96);
    EXPECT_EQ(real("os_is_paused"), 0);
    // No link record: the code is not compiled.
    EXPECT_EQ(real("code_is_compiled"), 0);

    // The clock is set up before the first reading, so both readings below count from the same
    // start.
    Timing_Init();
    const double first = real("get_timer");
    usleep(2000);
    // usleep waits at least 2000 microseconds, so the difference shows that the timer counts
    // microseconds. There is no upper bound because a busy machine may sleep longer. The two
    // readings use both names of the one routine.
    EXPECT_GE(real("Tarrow_GetTimer") - first, 2000);

    // The builtin answers the map's index as a number, so it is converted before the lookup.
    const auto map = int32_t(real("os_get_info"));
    ASSERT_NE(DS_GetMap(map), nullptr);
    EXPECT_EQ(DS_GetMap(map)->Size(), 0);  // no graphics device here, so no adapter
}

}  // namespace
