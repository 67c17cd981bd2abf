// The miscellaneous builtins that need no running game: registration, window and debug helpers,
// program priority, external functions, game speed and the clipboard.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "common/Test_BuiltinCall.h"
#include "common/Test_RegistrationRows.h"
#include "core/Error_Runtime.h"
#include "core/Function_Lookup.h"
#include "core/Options_Runner.h"
#include "core/Timing_Clock.h"
#include "os/OS_Clipboard.h"
#include "os/OS_Priority.h"
#include "render/GR_Services.h"
#include "runner/Function_Misc.h"

namespace {

using namespace calltest;

// The family in its order, the 49 date builtins standing between the clipboard and the speed.
const char* const kBeforeExternals = "event_inherited 0 0, event_perform 2 0, event_user 1 0, event_perform_object 3 0";
// external_callN takes N + 1 arguments, so external_call8 stands with 9. external_defineN takes N
// + 3 only up to external_define4 with 7; from external_define5 on the count is 3 again.
const char* const kExternals =
    "external_define -1 1, external_call -1 1, external_free 1 1, external_define0 3 1, external_define1 4 1, "
    "external_define2 5 1, external_define3 6 1, external_define4 7 1, external_define5 3 1, external_define6 3 1, "
    "external_define7 3 1, external_define8 3 1, external_call0 1 1, external_call1 2 1, external_call2 3 1, "
    "external_call3 4 1, external_call4 5 1, external_call5 6 1, external_call6 7 1, external_call7 8 1, "
    "external_call8 9 1";
const char* const kAfterExternals =
    "window_handle 0 0, window_device 0 0, show_debug_message 1 0, show_debug_overlay 1 0, debug_event 1 0, "
    "set_program_priority 1 0, set_application_title 1 0, alarm_set 2 0, alarm_get 1 0, "
    "variable_global_exists 1 0, variable_global_get 1 0, variable_global_array_get 2 0, "
    "variable_global_array2_get 3 0, variable_global_set 2 0, variable_global_array_set 3 0, "
    "variable_global_array2_set 4 0, variable_local_exists 1 0, variable_local_get 1 0, "
    "variable_local_array_get 2 0, variable_local_array2_get 3 0, variable_local_set 2 0, "
    "variable_local_array_set 3 0, variable_local_array2_set 4 0, clipboard_has_text 0 0, clipboard_set_text 1 0, "
    "clipboard_get_text 0 0";
const char* const kDates =
    "date_current_datetime 0 0, date_current_date 0 0, date_current_time 0 0, date_create_datetime 6 0, "
    "date_create_date 3 0, date_create_time 3 0, date_valid_datetime 6 0, date_valid_date 3 0, "
    "date_valid_time 3 0, date_inc_year 2 0, date_inc_month 2 0, date_inc_week 2 0, date_inc_day 2 0, "
    "date_inc_hour 2 0, date_inc_minute 2 0, date_inc_second 2 0, date_get_year 1 0, date_get_month 1 0, "
    "date_get_week 1 0, date_get_day 1 0, date_get_hour 1 0, date_get_minute 1 0, date_get_second 1 0, "
    "date_get_weekday 1 0, date_get_day_of_year 1 0, date_get_hour_of_year 1 0, date_get_minute_of_year 1 0, "
    "date_get_second_of_year 1 0, date_year_span 2 0, date_month_span 2 0, date_week_span 2 0, "
    "date_day_span 2 0, date_hour_span 2 0, date_minute_span 2 0, date_second_span 2 0, "
    "date_compare_datetime 2 0, date_compare_date 2 0, date_compare_time 2 0, date_date_of 1 0, "
    "date_time_of 1 0, date_datetime_string 1 0, date_date_string 1 0, date_time_string 1 0, "
    "date_days_in_month 1 0, date_days_in_year 1 0, date_leap_year 1 0, date_is_today 1 0, "
    "date_set_timezone 1 0, date_get_timezone 0 0";
const char* const kSpeed = "game_set_speed 2 1, game_get_speed 2 1";

// The function table, the options, the error state and the clock outlive a single test, so the
// tests here clear them both before and after their work. Otherwise a speed, an overlay bit or a
// registered row from one test would show up in the next.
void ResetModules() {
    Code_Function_Free();
    FunctionLookup_Reset();
    Runtime_Error_Reset();
    Runner_ResetOptions();
    Timing_Reset();
}

class MiscBuiltins : public ::testing::Test {
protected:
    // The reset has to come first: it empties the function table that Misc_RegisterBuiltins then
    // fills. With capture on, a test can provoke a runtime error and inspect its flag, text and
    // severity afterwards.
    void SetUp() override {
        ResetModules();
        Runtime_Error_SetCapture(true);
        Misc_RegisterBuiltins();
    }
    void TearDown() override { ResetModules(); }
    ConsoleText console_;
};

TEST(MiscRegistration, TheFamilyKeepsItsOrderWithAndWithoutExternalNames) {
    for (const bool steam : {false, true}) {
        SCOPED_TRACE(steam ? "-steam" : "plain");
        ResetModules();
        // This must stand between the reset, which would clear the option again, and the
        // registration, which reads it to decide whether the external names are added.
        g_Options.noExternalCalls = steam;
        Misc_RegisterBuiltins();
        std::vector<const char*> groups = {kBeforeExternals, kAfterExternals, kDates, kSpeed};
        // Inserting at the second place puts the external rows after the four event functions and
        // before window_handle, which is where registration has them.
        if (!steam) groups.insert(groups.begin() + 1, kExternals);
        const std::vector<qxtest::RegistrationRow> rows = qxtest::RegistrationRows(groups);
        // The lists hold 4 + 26 + 49 + 2 = 81 rows, and the 21 external ones make 102. Checking
        // the sum first catches a row lost from the lists themselves before they are held against
        // the table.
        ASSERT_EQ(rows.size(), steam ? 81u : 102u);
        // Comparison starts at row 0 of a freshly emptied table, and the end it reaches must equal
        // the table's count, so extra rows behind the family fail the test as well.
        EXPECT_EQ(qxtest::ExpectRegisteredRows(0, rows), Code_Function_Table().count);
    }
    ResetModules();
}

TEST_F(MiscBuiltins, GameSpeedConvertsBetweenFramesPerSecondAndMicroseconds) {
    struct Case {
        double value;
        int32_t type;
        double fps;     // game_get_speed(0) afterwards
        double micros;  // game_get_speed(1) afterwards
    };
    // The rows run in order on one shared speed, so each builds on the one before. 20000
    // microseconds a frame give 1000000 / 20000 = 50 frames per second; the row with type 7 then
    // still reads 50 and 20000, although it passes 60.
    const Case cases[] = {
        {30, 0, 30, 1000000.0 / 30},
        {20000, 1, 50, 20000},
        {60, 7, 50, 20000},  // an unknown type changes nothing
        {0, 7, 0, 0},        // 0 switches the target off whatever the type
        {25, 0, 25, 40000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Call set("game_set_speed", {Num(c.value), Num(c.type)});
        EXPECT_EQ(Call("game_get_speed", {Num(0)}).Real(), c.fps);
        // 1000000 / 30 has no exact binary value, so the microseconds are compared with a
        // tolerance of a few units in the last place, while the frames per second must match
        // exactly.
        EXPECT_DOUBLE_EQ(Call("game_get_speed", {Num(1)}).Real(), c.micros);
    }
    // An unknown type is ignored silently; it does not count as a runtime error.
    EXPECT_FALSE(Runtime_Error_Flag());
}

TEST_F(MiscBuiltins, NegativeGameSpeedIsReportedAndKeepsTheOldSpeed) {
    // Sets a known speed first, so that the last check can tell a kept 30 from a speed that was
    // overwritten or cleared.
    Call("game_set_speed", {Num(30), Num(0)});
    Call("game_set_speed", {Num(-1), Num(0)});
    EXPECT_TRUE(Runtime_Error_Flag());
    EXPECT_EQ(Runtime_Error_Text(), "game_set_speed() - game time can't run backwards");
    // The error is reported as a non-fatal one, so a game that makes this call can go on.
    EXPECT_FALSE(Runtime_Error_CapturedFatal());
    EXPECT_EQ(Call("game_get_speed", {Num(0)}).Real(), 30);
}

TEST_F(MiscBuiltins, DebugOverlayTogglesOnlyItsOwnBit) {
    // The audio bit is set beforehand and must survive both calls: switching on adds only the
    // timing bit, and switching off removes only that bit.
    g_Options.debugOverlayFlags = DEBUG_OVERLAY_AUDIO;
    Call("show_debug_overlay", {Num(1)});
    EXPECT_EQ(g_Options.debugOverlayFlags, DEBUG_OVERLAY_AUDIO | DEBUG_OVERLAY_TIMING);
    Call("show_debug_overlay", {Num(0.4)});  // not above 0.5: false
    EXPECT_EQ(g_Options.debugOverlayFlags, DEBUG_OVERLAY_AUDIO);
}

TEST_F(MiscBuiltins, DebugMessagesPrintTextOrTheValuesTextForm) {
    Call("show_debug_message", {Str("hello")});
    Call("show_debug_message", {Num(1.5)});
    Call("show_debug_message", {Str("%s %d")});  // the text is never a format
    Call("show_debug_message", {Str(nullptr)});
    // Each call ends its output with one line break, so the null text leaves an empty line. The
    // real 1.5 is printed with two decimals, as 1.50.
    EXPECT_EQ(console_.Text(), "hello\n1.50\n%s %d\n\n");
}

TEST_F(MiscBuiltins, DebugEventDumpsMemoryForTextsStartingLikeDumpMemory) {
    const struct {
        const char* text;
        bool dumps;
    } cases[] = {{"DumpMemory", true}, {"DumpMeXYZ", true}, {"DumpM", false}, {"dumpmemory", false}};
    // The four texts pin down the comparison: "DumpMeXYZ" shares just six characters with
    // "DumpMemory" and still dumps, while the five of "DumpM" are too few. The lower-case text
    // shows that case counts.
    for (const auto& c : cases) {
        // A fresh capture for each text, so that the dump printed for an earlier case is not found
        // again in a later one.
        ConsoleText seen;
        Call("debug_event", {Str(c.text)});
        EXPECT_EQ(seen.Text().find("Total memory used = ") != std::string::npos, c.dumps) << c.text;
    }
}

TEST_F(MiscBuiltins, WindowHandlesArePointerValuesAndTheTitleKeepsItsUtf8Bytes) {
    // Only the kind of the two results is checked, not the pointer itself, so the test does not
    // depend on a window being open.
    EXPECT_EQ(Call("window_handle", {}).Kind(), VALUE_PTR);
    EXPECT_EQ(Call("window_device", {}).Kind(), VALUE_PTR);
    Call("set_application_title", {Str("Tipp \xC3\xBC \xE2\x82\xAC")});
    // The title mixes a two-byte and a three-byte UTF-8 character; comparing the bytes shows that
    // neither is converted or cut on the way to the caption.
    EXPECT_STREQ(GR_Window_Caption(), "Tipp \xC3\xBC \xE2\x82\xAC");
}

TEST_F(MiscBuiltins, ExternalFunctionsOfAMissingLibraryFailAndCallsGiveZero) {
    // A library that can't be loaded gives -1 instead of an id, and the reason goes to the
    // console.
    EXPECT_EQ(Call("external_define0", {Str("lib.so"), Str("f"), Num(0)}).Real(), -1);
    EXPECT_NE(console_.Text().find("LoadLibraryA failed with error code"), std::string::npos);
    EXPECT_EQ(Call("external_call0", {Num(0)}).Real(), 0);
    // external_call is registered with -1 as its argument count and here takes three. Id 0 was
    // never defined, as the only define failed, so both call forms must cope with an unknown id
    // and answer 0.
    EXPECT_EQ(Call("external_call", {Num(0), Num(1), Num(2)}).Real(), 0);
}

// Nice values are per thread on Linux, so each case runs on a thread of its own and the test
// program keeps its priority.
TEST_F(MiscBuiltins, ProgramPriorityMapsToTheThreadsNiceValue) {
    // Priorities from -3 to 3 have a nice value each, running the opposite way: a higher priority
    // means a lower nice. Anything outside, such as 7 or -100, falls back to 0.
    const struct {
        int32_t priority;
        int32_t nice;
    } cases[] = {{3, -20}, {2, -10}, {1, -5}, {0, 0}, {-1, 5}, {-2, 10}, {-3, 19}, {7, 0}, {-100, 0}};
    // A new thread starts with the nice value of the thread that creates it, so this is also what
    // each case's thread begins with.
    const int32_t base = OS_GetThreadNice();
    for (const auto& c : cases) {
        // The mapping itself needs no rights, so it is checked exactly for each row, even where
        // the system then refuses the change.
        EXPECT_EQ(OS_PriorityNice(c.priority), c.nice) << c.priority;
        int32_t after = 0;
        // The thread is joined before `after` is read, so the two threads never touch it at the
        // same time.
        std::thread([&] {
            Call("set_program_priority", {Num(c.priority)});
            after = OS_GetThreadNice();
        }).join();
        // Raising the priority needs a right the test may lack; then the call leaves it alone.
        if (c.nice >= base) {
            EXPECT_EQ(after, c.nice) << c.priority;
        } else {
            EXPECT_TRUE(after == c.nice || after == base) << c.priority;
        }
    }
    // Shows that the changes stayed on the threads of the cases and did not reach this one.
    EXPECT_EQ(OS_GetThreadNice(), base);
}

TEST_F(MiscBuiltins, ClipboardRoundTripsAndEmptiesThroughTheOsLayer) {
    // The branch without a clipboard has checks of its own, and they run before the skip: the text
    // set there must not be readable afterwards.
    if (!OS_Clipboard_Available()) {
        // Without a display the builtins answer as an empty clipboard.
        Call("clipboard_set_text", {Str("lost")});
        EXPECT_EQ(Call("clipboard_has_text", {}).Real(), 0);
        EXPECT_EQ(Call("clipboard_get_text", {}).Kind(), VALUE_STRING);
        GTEST_SKIP() << "no video driver starts here, so there is no clipboard to round-trip through";
    }
    Call("clipboard_set_text", {Str("gr\xC3\xBC\xC3\x9F dich")});
    EXPECT_EQ(Call("clipboard_has_text", {}).Real(), 1);
    EXPECT_EQ(Call("clipboard_get_text", {}).Text(), "gr\xC3\xBC\xC3\x9F dich");

    // A string without text is a missing text: the real 0, and the clipboard stays.
    EXPECT_EQ(Call("clipboard_set_text", {Str(nullptr)}).Real(), 0);
    EXPECT_EQ(Call("clipboard_has_text", {}).Real(), 1);

    // An empty text differs from a missing one: it does replace the clipboard's contents, leaving
    // nothing to report, and the call returns undefined where the null text gave the real 0.
    EXPECT_EQ(Call("clipboard_set_text", {Str("")}).Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Call("clipboard_has_text", {}).Real(), 0);
    // One call is kept so that its kind and its text are read from the same result: an emptied
    // clipboard still answers with a string, not with undefined.
    const Call empty("clipboard_get_text", {});
    EXPECT_EQ(empty.Kind(), VALUE_STRING);
    EXPECT_EQ(empty.Text(), "");
    // The fixture's TearDown does not cover the clipboard, so the test that opened it closes it.
    OS_Clipboard_Shutdown();
}

}  // namespace
