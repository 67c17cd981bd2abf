// The cloud, social, advertising, analytics, device-service and phone-tile builtins as a table of
// calls: what each answers, prints, reports and asks of the platform layer; and the cloud result
// map of a finished request.
#include <string>
#include <vector>

#include "common/Test_BuiltinCall.h"
#include "core/Error_Runtime.h"
#include "core/Options_Runner.h"
#include "data/DS_Map.h"
#include "data/LoadSave_Files.h"
#include "data/LoadSave_Paths.h"
#include "platform/Platform_OnlineServices.h"
#include "platform/Test_PlatformSupport.h"
#include "runner/Async_Requests.h"

namespace {

using calltest::Num;
using calltest::Str;

// Adds nothing to the shared fixture. Fresh modules, the registered names, the captured errors and
// console_ all come from it.
class PlatformOnline : public platformtest::PlatformTest {};

// A result as the table writes it: a text, "<real n>" or "<undefined>".
std::string Describe(const ScriptValue& value) {
    // A text value without a text pointer reads as "" here, where the shared Describe writes "<no
    // text>". So a row that expects "", such as facebook_user_id, accepts both an empty and a null
    // text.
    if (value.Kind() == VALUE_STRING) return value.GetText() ? value.GetText() : "";
    // Handled before the shared Describe is asked, because that one would write "<kind n>" for an
    // undefined value and no row could match it.
    if (value.Kind() == VALUE_UNDEFINED) return "<undefined>";
    return platformtest::Describe(value);
}

constexpr const char* kTiles = "Windows Phone functionality not supported on this platform\n";

// One call and everything it may leave behind. An empty field is an expectation too: a row with an
// empty printed, error or calls fails if the builtin prints, reports or asks anything.
struct Case {
    const char* name;
    // Moved out when the row is run, so a row can be called only once.
    std::vector<ScriptValue> args;
    std::string result;   // "<real n>", "<undefined>" or the text
    std::string printed;  // what the console gets, exactly
    std::string error;    // the captured runtime error, or none
    std::vector<std::string> calls;  // what the platform layer was asked
};

// Built when the test runs, not as a static table, because the cloud rows depend on the request id
// that is next at that moment.
std::vector<Case> Cases() {
    // Read once for the whole table. Three cloud rows expect this same id, so answering it must
    // not advance the counter between them.
    const int32_t next = Async_NextId();
    const std::string nextId = "<real " + std::to_string(next) + ">";
    // Some rows show a rule by contrast. The number after CloudSave is the length of the data: 4
    // for "data", 5 for the file holding "hello". The ads rows accept slots 0 to 4 and refuse -1,
    // 5 and 9. analytics_event_ext takes pairs after the event name: a last name without a number
    // is dropped, and with no whole pair left the call becomes a plain AnalyticsEvent. A number
    // where a name belongs stops the call with an error.
    return {
        {"cloud_string_save", {Str("data"), Str("desc")}, nextId, "", "", {"CloudSave 4 desc"}},
        {"cloud_string_save", {Str("data")}, "<real 0>", "", "Illegal argument count", {}},
        {"cloud_string_save", {Num(1), Num(2)}, "<real 0>", "", "Illegal argument type", {}},
        {"cloud_synchronise", {}, nextId, "", "", {"CloudSynchronise"}},
        {"cloud_file_save", {Str("nowhere.txt"), Str("d")}, "<real 0>", "ERROR!!! :: Failed to open file: nowhere.txt\n", "",
         {}},
        {"cloud_file_save", {Str("cloud.txt"), Str("d")}, nextId, "", "", {"CloudSave 5 d"}},
        {"facebook_status", {}, "IDLE", "", "", {}},
        {"facebook_user_id", {}, "", "", "", {}},
        {"facebook_accesstoken", {}, "", "", "", {}},
        {"facebook_init", {}, "<real 0>", "", "", {"FacebookInit"}},
        {"facebook_login", {Num(1), Num(2)}, "<real 0>", "", "", {"FacebookLogin 1 2"}},
        {"facebook_graph_request", {Str("me"), Str("GET"), Num(3), Num(4)}, "<real 0>", "", "",
         {"FacebookGraphRequest me GET 3 4"}},
        {"facebook_send_invite", {Str("a"), Str("b"), Str("c"), Str("d"), Num(9)}, "<real 0>", "", "",
         {"FacebookSendInvite a 9"}},
        {"facebook_check_permission", {Str("x")}, "<real 0>", "", "", {}},
        {"facebook_launch_offerwall", {Num(1)}, "<real 0>", "", "", {}},
        {"ads_get_display_width", {Num(5)}, "<undefined>", "", "Illegal advertising slot number", {}},
        {"ads_get_display_width", {Num(2)}, "<real 0>", "", "", {}},
        {"ads_get_display_height", {Num(-1)}, "<undefined>", "", "Illegal advertising slot number", {}},
        {"ads_enable", {Num(10), Num(20), Num(3)}, "<undefined>", "", "", {"AdsEnable 10 20 3"}},
        {"Tarrow_EnableAds", {Num(1), Num(2), Num(7), Num(8), Num(9)}, "<undefined>", "", "", {"AdsEnable 1 2 0"}},
        {"ads_disable", {Num(4)}, "<undefined>", "", "", {"AdsDisable 4"}},
        {"ads_disable", {Num(5)}, "<undefined>", "", "Illegal advertising slot number", {}},
        {"Tarrow_DisableAds", {}, "<undefined>", "", "", {"AdsDisable 0"}},
        {"ads_move", {Num(1), Num(2), Num(9)}, "<undefined>", "", "Illegal advertising slot number", {}},
        {"ads_move", {Num(1), Num(2), Num(0)}, "<undefined>", "", "", {"AdsMove 1 2 0"}},
        {"ads_setup", {Str("cfg"), Num(1)}, "<undefined>", "", "", {"AdsSetup cfg"}},
        {"ads_interstitial_available", {}, "<real 0>", "", "", {}},
        {"clickable_add", {Num(1), Num(2), Num(3), Num(4), Num(5), Num(6)}, "<undefined>", "", "", {}},
        {"shop_leave_rating", {Str("t"), Str("y"), Str("n"), Str("u")}, "<undefined>", "", "", {"LeaveRating t"}},
        {"analytics_event", {Str("start")}, "<undefined>", "", "", {"AnalyticsEvent start"}},
        {"analytics_event_ext", {Str("e"), Str("k"), Num(1)}, "<undefined>", "", "", {"AnalyticsEventExt e k=1"}},
        {"analytics_event_ext", {Str("e"), Str("k"), Num(1), Str("j"), Num(2), Str("odd")}, "<undefined>", "", "",
         {"AnalyticsEventExt e k=1,j=2"}},
        {"analytics_event_ext", {Str("e"), Num(1), Num(2)}, "<undefined>", "", "malformed analytics parameter must be string, number pair",
         {}},
        {"analytics_event_ext", {Str("e")}, "<undefined>", "", "", {"AnalyticsEvent e"}},
        {"analytics_event_ext", {Str("e"), Str("lonely")}, "<undefined>", "", "", {"AnalyticsEvent e"}},
        {"os_powersave_enable", {Num(1)}, "<undefined>", "", "", {"SetPowerSave 1"}},
        {"os_lock_orientation", {Num(1)}, "<real 0>", "", "", {"SetOrientations 1 0 0 0"}},
        {"os_lock_orientation", {Num(0)}, "<real 0>", "", "", {"SetOrientations 1 0 1 1"}},
        {"immersion_play_effect", {Num(3)}, "<undefined>", "", "", {"ImmersionPlayEffect 3"}},
        {"gravemakerIsLoaded", {}, "", "", "", {}},
        {"winphone_tile_title", {Str("t")}, "<real 0>", kTiles, "", {}},
        {"winphone_tile_title", {Num(1)}, "<real 0>", "incorrect arguments to winphone_tile_title( title )\n", "", {}},
        {"winphone_tile_back_content_wide", {Num(1)}, "<real 0>",
         "incorrect arguments to winphone_tile_back_content_wide( content )\n", "", {}},
        {"winphone_tile_small_background_image", {Num(1)}, "<real 0>",
         "incorrect arguments to winphone_tile_small_background_image( filename )\n", "", {}},
        {"winphone_tile_count", {Num(1)}, "<undefined>", kTiles, "", {}},
        {"winphone_tile_wide_content", {Num(1), Num(2)}, "<real 0>", kTiles, "", {}},
        {"winphone_tile_cycle_images", {Str("a"), Str("b")}, "<real 0>", kTiles, "", {}},
        {"winphone_tile_cycle_images",
         {Str("1"), Str("2"), Str("3"), Str("4"), Str("5"), Str("6"), Str("7"), Str("8"), Str("9"), Str("10")}, "<real 0>",
         "incorrect arguments to winphone_tile_cycle_images( filename1, filename2, ... up to filename9 )\n",
         "Illegal argument count", {}},
    };
}

TEST_F(PlatformOnline, EachBuiltinAnswersPrintsAndAsksAsItsTableSays) {
    // Must come before the write below, so that cloud.txt lands in the temporary save area where
    // cloud_file_save then looks for it. The file nowhere.txt is never written, which gives the
    // failing row.
    LoadSave_SetSavePrePend(::testing::TempDir() + "cloud_saves/");
    // The five bytes written here are the 5 in the row's "CloudSave 5 d". Without the file that
    // row would only fail in a misleading way, so the test stops.
    ASSERT_TRUE(LoadSave_WriteFile("cloud.txt", "hello", 5));
    // Portrait is not allowed by the options: unlocking allows the other three.
    g_Options.orientPortrait = false;
    // Taken by non-const reference because the arguments are moved out of the row. The temporary
    // table lives until the loop ends.
    for (Case& c : Cases()) {
        // The log of service calls and the error flag carry over from call to call. Both are
        // cleared for each row, or a row that expects nothing would see what its predecessor left.
        Platform_ResetServiceCalls();
        Runtime_Error_ClearFlag();
        // The captured console text only grows, so its length before the call marks where this
        // row's own output starts.
        const size_t before = console_.Text().size();
        std::string result;
        {
            // The result is turned into a string of its own while the call object still exists,
            // and compared after that object is gone.
            calltest::Call call(c.name, std::move(c.args));
            result = Describe(call.Result());
        }
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(console_.Text().substr(before), c.printed) << c.name;
        // The text counts only while the flag is up, so a message left from an earlier row cannot
        // be taken for this one's.
        EXPECT_EQ(Runtime_Error_Flag() ? Runtime_Error_Text() : "", c.error) << c.name;
        EXPECT_EQ(Platform_ServiceCalls(), c.calls) << c.name;
    }
    // Asked once after all rows: the cloud builtins answered an id, yet no request is found under
    // the next one.
    EXPECT_EQ(Async_FindRequest(Async_NextId()), nullptr) << "no cloud request is ever made";
}

// Lists five members of a result map in the fixed order id, errorString, resultString, status,
// description. The expected lists below are written in that same order.
std::vector<std::string> MapAsText(int32_t index) {
    std::vector<std::string> members;
    // The index must be that of a live map, as Cloud_BuildResultMap has just returned it; the
    // pointer is used without a check.
    const CDS_Map* map = DS_GetMap(index);
    for (const char* key : {"id", "errorString", "resultString", "status", "description"}) {
        // A missing key becomes "<absent>". No expected list holds that word, so all five keys
        // must be in the map whatever the status is.
        const DS_MapEntry* entry = map->Find(calltest::Str(key));
        // Numbers are cut to int first, so that -1 is written "<real -1>" and not with the
        // decimals std::to_string gives a double.
        members.push_back(!entry                                ? "<absent>"
                          : entry->value.Kind() == VALUE_STRING ? entry->value.GetText()
                                                                : "<real " + std::to_string(int(entry->value.real)) + ">");
    }
    return members;
}

// The data holds up to two texts with a zero byte between them, and the status decides where they
// go. Members that get no text hold the number 0.
TEST_F(PlatformOnline, CloudResultMapsFollowTheStatus) {
    const char data[] = "the description\0the result";
    // sizeof counts the zero that ends the literal, and it is taken off here: 15 characters, the
    // zero between and 10 more make 26. The second text therefore reaches the function without an
    // end of its own.
    const int32_t length = int32_t(sizeof data - 1);
    const auto* bytes = reinterpret_cast<const uint8_t*>(data);
    // Status 0 uses both texts: the first becomes the description, the second the result.
    EXPECT_EQ(MapAsText(Cloud_BuildResultMap(4, 0, bytes, length)),
              (std::vector<std::string>{"<real 4>", "<real 0>", "the result", "<real 0>", "the description"}));
    // A negative status puts the first text under errorString. The second text appears nowhere.
    EXPECT_EQ(MapAsText(Cloud_BuildResultMap(5, -1, bytes, length)),
              (std::vector<std::string>{"<real 5>", "the description", "<real 0>", "<real -1>", "<real 0>"}));
    // A positive status puts the first text under resultString, and again the second is left out.
    EXPECT_EQ(MapAsText(Cloud_BuildResultMap(6, 2, bytes, length)),
              (std::vector<std::string>{"<real 6>", "<real 0>", "the description", "<real 2>", "<real 0>"}));
    // Data without a zero byte, and none at all: the copy's own zeros end every text.
    const uint8_t plain[] = {'a', 'b'};
    // With no zero byte the whole of "ab" is the first text and the second is empty. It is still a
    // text, not the number 0.
    EXPECT_EQ(MapAsText(Cloud_BuildResultMap(7, 0, plain, 2)),
              (std::vector<std::string>{"<real 7>", "<real 0>", "", "<real 0>", "ab"}));
    // A null pointer with length 0 is accepted and gives two empty texts.
    EXPECT_EQ(MapAsText(Cloud_BuildResultMap(8, 0, nullptr, 0)),
              (std::vector<std::string>{"<real 8>", "<real 0>", "", "<real 0>", ""}));
}

}  // namespace
