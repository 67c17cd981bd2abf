// The steam_* builtins: every name registered in order with its argument count, the answers
// while the layer is not started (given without reading an argument), and no builtin calling
// through an interface the library did not give.
#include <vector>

#include "common/Test_BuiltinCall.h"
#include "common/Test_Registry.h"
#include "core/Code_Args.h"
#include "core/Error_Runtime.h"
#include "platform/Function_Steam.h"
#include "platform/Steam_Interface.h"
#include "platform/Steam_Services.h"
#include "platform/Test_SteamSupport.h"

namespace {

using calltest::Call;
using calltest::Str;

// The distinct answers a builtin may give while the layer is not started. Int64MinusOne is kept
// apart from MinusOne because the kind of the value is part of the answer.
enum Answer { MinusOne, Zero, NoText, Int64MinusOne, Undefined };

struct Row {
    const char* name;
    int32_t argCount;
    Answer idle;
};

// The family in registration order, with what each answers while the layer is not started.
const Row kRows[] = {
    {"steam_activate_overlay", 1, MinusOne},
    {"steam_is_overlay_enabled", 0, MinusOne},
    {"steam_is_overlay_activated", 0, MinusOne},
    {"steam_get_persona_name", 0, NoText},
    {"steam_initialised", 0, Zero},
    {"steam_is_cloud_enabled_for_app", 0, MinusOne},
    {"steam_is_cloud_enabled_for_account", 0, MinusOne},
    {"steam_file_persisted", 1, MinusOne},
    {"steam_get_quota_total", 0, MinusOne},
    {"steam_get_quota_free", 0, MinusOne},
    {"steam_file_write", 3, MinusOne},
    {"steam_file_write_file", 2, MinusOne},
    {"steam_file_read", 1, NoText},
    {"steam_file_delete", 1, MinusOne},
    {"steam_file_exists", 1, MinusOne},
    {"steam_file_size", 1, MinusOne},
    {"steam_file_share", 1, MinusOne},
    {"steam_publish_workshop_file", 4, MinusOne},
    {"steam_is_screenshot_requested", 0, MinusOne},
    {"steam_send_screenshot", 3, MinusOne},
    {"steam_is_user_logged_on", 0, MinusOne},
    {"steam_get_user_steam_id", 0, Int64MinusOne},
    {"steam_current_game_language", 1, NoText},
    {"steam_available_languages", 1, NoText},
    {"steam_activate_overlay_browser", 1, Zero},
    {"steam_activate_overlay_user", 2, Zero},
    {"steam_activate_overlay_store", 1, Zero},
    {"steam_get_user_persona_name", 1, Zero},
    {"steam_set_achievement", 1, MinusOne},
    {"steam_get_achievement", 1, MinusOne},
    {"steam_clear_achievement", 1, MinusOne},
    {"steam_set_stat_int", 2, MinusOne},
    {"steam_set_stat_float", 2, MinusOne},
    {"steam_set_stat_avg_rate", 3, MinusOne},
    {"steam_get_stat_int", 1, MinusOne},
    {"steam_get_stat_float", 1, MinusOne},
    {"steam_get_stat_avg_rate", 1, MinusOne},
    {"steam_reset_all_stats", 0, Undefined},
    {"steam_reset_all_stats_achievements", 0, Undefined},
    {"steam_stats_ready", 0, MinusOne},
    {"steam_create_leaderboard", 3, MinusOne},
    {"steam_upload_score", 2, MinusOne},
    {"steam_download_scores_around_user", 3, MinusOne},
    {"steam_download_scores", 3, MinusOne},
    {"steam_download_friends_scores", 1, MinusOne},
    {"steam_upload_score_buffer", 3, MinusOne},
    {"steam_upload_score_ext", 3, MinusOne},
    {"steam_upload_score_buffer_ext", 4, MinusOne},
    {"steam_get_app_id", 0, MinusOne},
    {"steam_get_user_account_id", 0, MinusOne},
    {"steam_ugc_download", 2, MinusOne},
    {"steam_ugc_create_item", 2, MinusOne},
    {"steam_ugc_start_item_update", 2, Undefined},
    {"steam_ugc_set_item_title", 2, MinusOne},
    {"steam_ugc_set_item_description", 2, MinusOne},
    {"steam_ugc_set_item_visibility", 2, MinusOne},
    {"steam_ugc_set_item_tags", 2, MinusOne},
    {"steam_ugc_set_item_content", 2, MinusOne},
    {"steam_ugc_set_item_preview", 2, MinusOne},
    {"steam_ugc_submit_item_update", 2, MinusOne},
    {"steam_ugc_get_item_update_progress", 2, MinusOne},
    {"steam_ugc_subscribe_item", 1, MinusOne},
    {"steam_ugc_unsubscribe_item", 1, MinusOne},
    {"steam_ugc_num_subscribed_items", 0, MinusOne},
    {"steam_ugc_get_subscribed_items", 1, MinusOne},
    {"steam_ugc_get_item_install_info", 2, MinusOne},
    {"steam_ugc_get_item_update_info", 2, MinusOne},
    {"steam_ugc_request_item_details", 2, MinusOne},
    {"steam_ugc_create_query_user", 4, Int64MinusOne},
    {"steam_ugc_create_query_user_ex", 7, Int64MinusOne},
    {"steam_ugc_create_query_all", 3, Int64MinusOne},
    {"steam_ugc_create_query_all_ex", 5, Int64MinusOne},
    {"steam_ugc_query_set_cloud_filename_filter", 2, MinusOne},
    {"steam_ugc_query_set_match_any_tag", 2, MinusOne},
    {"steam_ugc_query_set_search_text", 2, MinusOne},
    {"steam_ugc_query_set_ranked_by_trend_days", 2, MinusOne},
    {"steam_ugc_query_add_required_tag", 2, MinusOne},
    {"steam_ugc_query_add_excluded_tag", 2, MinusOne},
    {"steam_ugc_query_set_return_long_description", 2, MinusOne},
    {"steam_ugc_query_set_return_total_only", 2, MinusOne},
    {"steam_ugc_query_set_allow_cached_response", 2, MinusOne},
    {"steam_ugc_send_query", 1, MinusOne},
};

// Checks the kind where a number alone would not tell the answers apart. It returns void because
// the ASSERT inside needs to be able to leave the function.
void ExpectAnswer(const Call& call, Answer answer) {
    const ScriptValue& result = call.Result();
    switch (answer) {
        case MinusOne: EXPECT_EQ(call.Real(), -1); break;
        case Zero: EXPECT_EQ(call.Real(), 0); break;
        case NoText:
            EXPECT_EQ(call.Kind(), VALUE_STRING);
            EXPECT_EQ(call.Text(), "");
            break;
        case Int64MinusOne:
            // Leaves at once on another kind, so that i64 is not read from a value that holds
            // something else.
            ASSERT_EQ(call.Kind(), VALUE_INT64);
            EXPECT_EQ(result.i64, -1);
            break;
        case Undefined: EXPECT_EQ(call.Kind(), VALUE_UNDEFINED); break;
    }
}

// Texts where numbers are read, or undefined values where anything is read.
std::vector<ScriptValue> Args(int32_t count, bool strings) {
    std::vector<ScriptValue> args;
    // A text is wrong only where a number is read, while an undefined value is wrong for text and
    // numbers alike. The callers that use both therefore cover both sorts of parameter.
    for (int32_t i = 0; i < count; ++i) args.push_back(strings ? Str("not a number") : ScriptValue::OfKind(VALUE_UNDEFINED));
    return args;
}

class SteamBuiltins : public steamtest::SteamTest {};

TEST_F(SteamBuiltins, EveryNameIsRegisteredInOrderWithItsCountWhetherOrNotSteamStarted) {
    InitSteamFunctions();  // no image: app id 0, so no start and nothing printed
    // Checked before any builtin is called, so it covers the start attempt and the registration
    // alone.
    EXPECT_EQ(Console(), "");
    EXPECT_FALSE(Steam_IsInitialised());
    int32_t previous = -1;
    for (const Row& row : kRows) {
        const qxtest::BuiltinEntry entry = qxtest::FindBuiltin(row.name);
        ASSERT_GE(entry.index, 0) << row.name;
        EXPECT_EQ(entry.argCount, row.argCount) << row.name;
        EXPECT_EQ(entry.flag, 0) << row.name;
        // The first row only sets the starting point, since the family may begin anywhere in the
        // table. From then on each name must directly follow the one before, so a name slipped in
        // between is noticed.
        if (previous >= 0) {
            EXPECT_EQ(entry.index, previous + 1) << row.name;
        }
        previous = entry.index;
    }
    // Equal sizes rule out further names at the end of the family that kRows does not list, which
    // the walk above could not see.
    EXPECT_EQ(Steam_Builtins().size(), std::size(kRows));
}

TEST_F(SteamBuiltins, NotStartedEachAnswersItsDefaultWithoutReadingItsArguments) {
    InitSteamFunctions();
    // Arguments of wrong kinds: any read of one would raise an argument message.
    for (const bool strings : {true, false}) {
        for (const Row& row : kRows) {
            // ExpectAnswer is shared by all rows and its failures would not say which one was at
            // fault. The trace adds the name.
            SCOPED_TRACE(row.name);
            Call call(row.name, Args(row.argCount, strings));
            ExpectAnswer(call, row.idle);
        }
    }
    // Asked once after both passes. The captured text is that of the last error, so an argument
    // message from any of the calls would still show here.
    EXPECT_EQ(Runtime_Error_Text(), "");
    EXPECT_EQ(Console(), "");
}

TEST_F(SteamBuiltins, AfterShutDownTheyAnswerAsNotStartedAgain) {
    // The library has to be in the folder before Steam_Start is given that folder.
    Place(steamtest::Library::Whole);
    Steam_Start(480, folder_.Path());
    Steam_RegisterFunctions();
    EXPECT_EQ(Call("steam_initialised", {}).Real(), 1);
    Steam_Shutdown();
    // Nothing is registered again after the shutdown, so the same routine that answered 1 must now
    // answer 0: the state is looked at on each call, not at registration.
    EXPECT_EQ(Call("steam_initialised", {}).Real(), 0);
    // A second row with another sort of default shows that the whole family goes back, not only
    // the name that reports the state.
    ExpectAnswer(Call("steam_get_user_steam_id", {}), Int64MinusOne);
}

// A row whose work calls through the utilities: without them it answers as not started.
void W_Answer42(ScriptValue& result, int32_t, ScriptValue*) { Result_SetReal(result, 42); }

TEST_F(SteamBuiltins, NoBuiltinCallsThroughAnInterfaceTheLibraryDidNotGive) {
    // Rows made for this test, with the same work and different needs. uses is a set of bits, one
    // for each interface the work calls through; if one of them is missing, the idle answer is
    // given and the work is not run.
    const SteamBuiltin usesUtils{"steam_test", 0, eSteamIdle_MinusOne, 1u << eSteamUtils, W_Answer42};
    const SteamBuiltin usesUser{"steam_test", 0, eSteamIdle_Int64MinusOne, 1u << eSteamUser, W_Answer42};
    Place(steamtest::Library::Whole);
    // Set before the start, so the layer meets the null when it asks the library for its
    // interfaces.
    double_.SetNullInterface("SteamUtils007");
    Steam_Start(480, folder_.Path());
    // One missing interface does not keep the layer from starting. Otherwise the checks below
    // would only repeat the case of a layer that is not started.
    ASSERT_TRUE(Steam_IsInitialised());
    Steam_RegisterFunctions();

    ScriptValue result = ScriptValue::OfKind(VALUE_UNDEFINED);
    // Run directly from the row, as "steam_test" is not in the function table. It needs the
    // missing utilities, so the answer is -1 and not 42.
    Steam_RunBuiltin(usesUtils, result, 0, nullptr);
    EXPECT_EQ(result.Kind(), VALUE_REAL);
    EXPECT_EQ(result.real, -1);
    // The user interface is there, so the work runs and overwrites the -1 left in the same result.
    // The idle answer of this row would differ in kind as well as in number.
    Steam_RunBuiltin(usesUser, result, 0, nullptr);
    EXPECT_EQ(result.Kind(), VALUE_REAL);
    EXPECT_EQ(result.real, 42);

    // And every row of the family whose interfaces are missing answers as not started.
    for (const SteamBuiltin& row : Steam_Builtins()) {
        // Rows that need neither the utilities nor UGC are passed over, as they may do real work
        // here. A row that needs one of the two together with another interface is still checked.
        if (!(row.uses & (1u << eSteamUtils)) && !(row.uses & (1u << eSteamUGC))) continue;
        SCOPED_TRACE(row.name);
        // Texts stand in for every argument, as in the test of the layer that is not started; the
        // idle answer has to come without reading them.
        Call call(row.name, Args(row.argCount, true));
        const Row* expected = nullptr;
        for (const Row& r : kRows) {
            // Compared as strings, since the two names are separate pointers and may differ even
            // when the text is the same.
            if (std::string(r.name) == row.name) expected = &r;
        }
        // A row of the family that kRows does not list stops the test here, before its expected
        // answer is read.
        ASSERT_NE(expected, nullptr);
        ExpectAnswer(call, expected->idle);
    }
}

}  // namespace
