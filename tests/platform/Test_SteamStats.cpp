// The Steam layer's statistics, achievements and leaderboards against the scripted double.
#include <algorithm>

#include "common/Test_BuiltinCall.h"
#include "data/Buffer_Core.h"
#include "data/Buffer_Table.h"
#include "platform/Steam_Results.h"
#include "platform/Steam_UserStats.h"
#include "platform/Test_SteamSupport.h"

namespace {

using calltest::Call;
using calltest::Num;
using calltest::Str;

// The tests built on this fixture play both sides of Steam: a builtin makes the layer call the
// double, the test posts the answer, and Steam_Update hands it back to the layer. An answer must
// carry the call number that the double gave out, which the log shows after "->" and which counts
// up from 100 in each test.
class SteamStats : public steamtest::StartedSteam {
protected:
    // The call object is gone once the number is read, so tests that check the kind of a result
    // keep a Call of their own.
    double Real(const char* name, std::vector<ScriptValue> args = {}) { return Call(name, std::move(args)).Real(); }
    // The defaults are the app that the fixture started, 480, and result 1, Steam's OK. Another
    // game or another code plays a report that must not make the statistics ready.
    void StatsArrive(uint64_t gameId = 480, int32_t code = 1) {
        UserStatsReceived_t received{gameId, code};
        double_.PostResult(1101, 0, received);
        Steam_Update();
    }
    // Posts the answer to the look-up numbered `call` without running an update, so nothing
    // reaches the layer until the test calls Steam_Update. A missing board (`found` false) and a
    // failed transfer (`ioFailure`) are separate cases with different outcomes.
    void Found(uint64_t call, uint64_t board, bool found = true, bool ioFailure = false) {
        LeaderboardFindResult_t result{board, uint8_t(found ? 1 : 0)};
        double_.PostResult(1104, call, result, ioFailure);
    }
    // Lines of the log that hold `word`.
    std::string LogLines(const char* word) {
        std::string kept;
        // Taking the log empties it, so lines without the word are dropped as well and a later
        // look sees just what was logged since.
        const std::string log = double_.TakeLog();
        for (size_t at = 0; at < log.size();) {
            const size_t end = log.find('\n', at);
            const std::string line = log.substr(at, end - at);
            if (line.find(word) != std::string::npos) kept += line + "\n";
            // Log lines end in a newline, so this lands on the start of the next line or, after
            // the last one, on the log's size, which ends the loop.
            at = end + 1;
        }
        return kept;
    }
};

TEST_F(SteamStats, NothingIsCalledBeforeTheStatisticsArriveAndAChangeIsStoredOnce) {
    EXPECT_EQ(Real("steam_stats_ready"), 0);
    EXPECT_EQ(Real("steam_set_achievement", {Str("WIN")}), 0);
    EXPECT_EQ(Real("steam_set_stat_int", {Str("kills"), Num(3)}), 0);
    EXPECT_EQ(Real("steam_get_stat_int", {Str("kills")}), 0);
    Steam_Update();
    // The log covers the three statistics builtins above as well as the update. Its single line
    // shows that none of them reached the library and that no store was pending.
    EXPECT_EQ(double_.TakeLog(), "SteamAPI_RunCallbacks\n");
    StatsArrive(481);  // another game's
    EXPECT_EQ(Real("steam_stats_ready"), 0);
    // A failed report for the right game is written to the console but leaves the statistics not
    // ready; the success after it makes them ready. The report for game 481 leaves no console line
    // at all.
    StatsArrive(480, 2);
    StatsArrive();
    EXPECT_EQ(Real("steam_stats_ready"), 1);
    EXPECT_EQ(NewConsole(), "RequestStats - failed: 2\nReceived stats and achievements from Steam\n");

    EXPECT_EQ(Real("steam_set_achievement", {Str("WIN")}), 1);
    EXPECT_EQ(Real("steam_get_achievement", {Str("WIN")}), 1);
    // The first update stores the change and the second finds nothing pending, hence one
    // "StoreStats called" for two frames.
    Steam_Update();
    Steam_Update();
    EXPECT_EQ(NewConsole(), "StoreStats called\n");
    EXPECT_EQ(Real("steam_clear_achievement", {Str("WIN")}), 1);
    EXPECT_EQ(Real("steam_get_achievement", {Str("WIN")}), 0);
    // Result 8 is Steam's code for an invalid parameter, reported here as a failed validation. The
    // cleared achievement is still waiting to be stored, so one update yields both messages.
    UserStatsStored_t stored{480, 8};
    double_.PostResult(1102, 0, stored);
    Steam_Update();
    // Callbacks come first in the frame, then the store.
    EXPECT_EQ(NewConsole(), "StoreStats - some failed to validate\nStoreStats called\n");
}

TEST_F(SteamStats, ARefusedStoreIsTriedEveryFrameUntilAccepted) {
    StatsArrive();
    double_.Set("StoreStats refusals", "2");
    Real("steam_set_stat_int", {Str("kills"), Num(3)});
    double_.TakeLog();
    // Four frames give three attempts: two refused, one accepted, and in the last frame nothing is
    // left to store.
    for (int frame = 0; frame < 4; ++frame) Steam_Update();
    EXPECT_EQ(LogLines("StoreStats"), "StoreStats refused\nStoreStats refused\nStoreStats\n");
}

TEST_F(SteamStats, StatisticsKeepTheirKindAndTheResetsLeaveTheResultUndefined) {
    StatsArrive();
    double_.TakeLog();
    // 2.75 and 3.5 have exact binary forms, so they survive the trip through a float and can be
    // compared for equality.
    EXPECT_EQ(Real("steam_set_stat_float", {Str("speed"), Num(2.75)}), 1);
    EXPECT_EQ(Real("steam_get_stat_float", {Str("speed")}), 2.75);
    EXPECT_EQ(Real("steam_set_stat_int", {Str("kills"), Num(7)}), 1);
    EXPECT_EQ(Real("steam_get_stat_int", {Str("kills")}), 7);
    EXPECT_EQ(Real("steam_set_stat_avg_rate", {Str("rate"), Num(3.5), Num(60)}), 1);
    Call reset("steam_reset_all_stats", {});
    Call resetAll("steam_reset_all_stats_achievements", {});
    EXPECT_EQ(reset.Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(resetAll.Kind(), VALUE_UNDEFINED);
    // The two reads leave no line in the double's log. The flag of ResetAllStats is what separates
    // the two resets: true takes the achievements along.
    EXPECT_EQ(double_.TakeLog(), "SetStatFloat speed 2.75\nSetStatInt32 kills 7\nUpdateAvgRateStat rate 3.5 60\n"
                                 "ResetAllStats false\nResetAllStats true\n");
}

TEST_F(SteamStats, UploadsDuringALookUpAreQueuedAndSentNewestFirstKeepingTheBest) {
    // Upload ids start at 1 and are handed out at once, although the board's handle is not known
    // yet.
    EXPECT_EQ(Real("steam_upload_score", {Str("Board"), Num(10)}), 1);
    // This upload asks to be forced, but because it has to wait in the queue it goes out with
    // method 1, Steam's "keep best", like its neighbour.
    EXPECT_EQ(Real("steam_upload_score_ext", {Str("Board"), Num(20), Num(1)}), 2);
    EXPECT_EQ(LogLines("Leaderboard"), "FindLeaderboard Board -> 100\n");  // one look-up
    Found(100, 7777);
    Steam_Update();
    // The look-up message uses the name the game asked for, while later messages and events use
    // the name that belongs to the handle, here Board7777 for handle 7777.
    EXPECT_EQ(NewConsole(), "found leaderboard: Board\nSending queued LB post: Board7777, 20 \n"
                            "Sending queued LB post: Board7777, 10 \n");
    // The newer upload leaves first: score 20, id 2, becomes call 101 and score 10, id 1, becomes
    // call 102.
    EXPECT_EQ(LogLines("UploadLeaderboardScore"),
              "UploadLeaderboardScore 7777 method 1 score 20 details 0 -> 101\n"
              "UploadLeaderboardScore 7777 method 1 score 10 details 0 -> 102\n");

    // Now found: a forced upload goes at once with method 2.
    EXPECT_EQ(Real("steam_upload_score_ext", {Str("Board"), Num(30), Num(1)}), 3);
    EXPECT_EQ(LogLines("UploadLeaderboardScore"), "UploadLeaderboardScore 7777 method 2 score 30 details 0 -> 103\n");

    // The fields are success, board, score and whether the score changed, as the events below
    // show.
    LeaderboardScoreUploaded_t first{1, 7777, 20, 1}, second{0, 7777, 10, 0};
    double_.PostResult(1106, 101, first);
    double_.PostResult(1106, 102, second);
    // Call 103 uploaded score 30, but the reused result holds 20, and the message and event take
    // their score from the result. The I/O failure overrides the result's own success and change
    // flags, so both come out as 0.
    double_.PostResult(1106, 103, first, true);
    Steam_Update();
    EXPECT_EQ(NewConsole(), "uploaded score 20 to lb Board7777 - score was updated\n"
                            "Failed to upload score 10 to \"Board7777\"\nIO Error uploading score 20 to \"Board7777\"\n");
    std::vector<std::string> events = TakeEvents();
    // The texts are equal up to post_id, so sorting puts them in the order of their ids whatever
    // the order of the request list.
    std::sort(events.begin(), events.end());
    ASSERT_EQ(events.size(), 3u);
    // Call 101 was the newer upload, id 2.
    EXPECT_EQ(events[0], "event_type=leaderboard_upload, lb_name=Board7777, post_id=1, score=10, success=0, updated=0");
    EXPECT_EQ(events[1], "event_type=leaderboard_upload, lb_name=Board7777, post_id=2, score=20, success=1, updated=1");
    EXPECT_EQ(events[2], "event_type=leaderboard_upload, lb_name=Board7777, post_id=3, score=20, success=0, updated=0");
}

TEST_F(SteamStats, ALookUpFailingOnIoIsRetriedByTheSameHandler) {
    Real("steam_upload_score", {Str("Board"), Num(10)});
    // An I/O failure says nothing about whether the board exists, so the queued upload is kept and
    // the look-up is made again as call 101.
    Found(100, 0, false, true);
    Steam_Update();
    EXPECT_EQ(NewConsole(), "IO Error finding leaderboard \"Board\" - retrying\n");
    EXPECT_EQ(LogLines("Leaderboard"), "FindLeaderboard Board -> 100\nFindLeaderboard Board -> 101\n");
    // The answer has to go to the new call number. The upload queued before the failure is then
    // sent as call 102.
    Found(101, 5);
    Steam_Update();
    EXPECT_EQ(LogLines("UploadLeaderboardScore"), "UploadLeaderboardScore 5 method 1 score 10 details 0 -> 102\n");
}

TEST_F(SteamStats, CreatingTwiceMakesOneFindOrCreateAndNeedsTheLogOn) {
    EXPECT_EQ(Real("steam_create_leaderboard", {Str("New"), Num(2), Num(1)}), 1);
    // The first request is still unanswered, yet the repeat reports success without a second call
    // to the library.
    EXPECT_EQ(Real("steam_create_leaderboard", {Str("New"), Num(2), Num(1)}), 1);
    EXPECT_EQ(LogLines("Leaderboard"), "FindOrCreateLeaderboard New 2 1 -> 100\n");
    double_.Set("BLoggedOn", "0");
    // Without a log-on, creating answers 0, while uploads and downloads answer -1, since they
    // otherwise return an id.
    EXPECT_EQ(Real("steam_create_leaderboard", {Str("New"), Num(2), Num(1)}), 0);
    EXPECT_EQ(Real("steam_upload_score", {Str("New"), Num(1)}), -1);
    EXPECT_EQ(Real("steam_download_scores", {Str("New"), Num(1), Num(10)}), -1);
    EXPECT_EQ(NewConsole(), "Create leaderboard failed: must be logged on\nUpload score failed: must be logged on\n"
                            "Download scores failed: must be logged on\n");
    double_.Set("BLoggedOn", "1");
    EXPECT_EQ(Real("steam_upload_score", {Str("New"), Num(1)}), 1);  // no upload id was used meanwhile
}

TEST_F(SteamStats, BufferDetailsAreCutTo256BytesAndPaddedToWholeValues) {
    // This upload is here to get the board found, so that the uploads under test go out at once
    // instead of being queued.
    Real("steam_upload_score", {Str("B"), Num(0)});
    Found(100, 9);
    Steam_Update();
    double_.TakeLog();
    NewConsole();
    const int32_t big = Buffer_Create(512, 0, 1);
    const int32_t small = Buffer_Create(16, 0, 1);
    std::vector<uint8_t> bytes(300, 0);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i);
    // 300 bytes are written into a buffer of 512. The console message speaks of 300, so the amount
    // written counts, not the buffer's size.
    Buffer_Get(big)->WriteData(bytes.data(), 1, 300);
    // Five bytes need two 32-bit values: 01 00 00 00 is 1, and 7F padded with three zero bytes is
    // 127.
    const uint8_t five[5] = {1, 0, 0, 0, 0x7F};
    Buffer_Get(small)->WriteData(five, 1, 5);

    Real("steam_upload_score_buffer", {Str("B"), Num(1), Num(big)});
    Real("steam_upload_score_buffer_ext", {Str("B"), Num(2), Num(small), Num(0)});
    // No buffer has index 99; the score is still uploaded, with no details.
    Real("steam_upload_score_buffer", {Str("B"), Num(3), Num(99)});
    EXPECT_EQ(NewConsole(), "steam_upload_score_buffer: requested upload of 300 bytes was truncated to max of 256 bytes\n"
                            "buffer index 99 does not exist - no data will be uploaded\n");
    const std::string log = LogLines("UploadLeaderboardScore");
    // 256 bytes make 64 values. Read with the low byte first, the first is 3 * 16777216 + 2 *
    // 65536 + 1 * 256 + 0 = 50462976.
    EXPECT_NE(log.find("score 1 details 64 50462976 "), std::string::npos);  // bytes 00 01 02 03
    EXPECT_NE(log.find("score 2 details 2 1 127 ->"), std::string::npos);
    EXPECT_NE(log.find("score 3 details 0 ->"), std::string::npos);
}

TEST_F(SteamStats, DownloadsAreCappedAt100EntriesOf64Details) {
    Real("steam_create_leaderboard", {Str("Top"), Num(1), Num(1)});
    Found(100, 42);
    Steam_Update();
    double_.TakeLog();
    NewConsole();
    // The double now offers 80 details per entry, more than the 64 that the layer keeps.
    double_.Set("entry details", "80");
    const double id = Real("steam_download_scores", {Str("Top"), Num(1), Num(200)});
    // The range 1 to 200 is passed on as asked; the cap applies when the entries come back.
    EXPECT_EQ(LogLines("Download"), "DownloadLeaderboardEntries 42 kind 0 1 200 -> 101\n");
    // The report announces 150 entries, of which the layer reads 100.
    LeaderboardScoresDownloaded_t report{42, 555, 150};
    double_.PostResult(1105, 101, report);
    Steam_Update();
    EXPECT_EQ(NewConsole(), "got scores for lb:Board42 100 entries\n");
    const std::vector<std::string> events = TakeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_NE(events[0].find("id=" + std::to_string(int(id)) + ", lb_name=Board42, num_entries=100, status=0"),
              std::string::npos);
    // The opening brace and the "entries" line give two line ends and each entry gives one more;
    // the closing "]}" has none.
    EXPECT_EQ(std::count(events[0].begin(), events[0].end(), '\n'), 2 + 100);
    // 64 details of 4 bytes each: 256 bytes, 344 Base64 characters.
    const size_t data = events[0].find("\"data\":\"");
    ASSERT_NE(data, std::string::npos);
    // The searched text `"data":"` is 8 characters long, so data + 8 is the first Base64
    // character. 256 bytes fill 85 groups of three plus one byte, 86 groups of 4 characters, which
    // makes 344.
    EXPECT_EQ(events[0].find('"', data + 8) - (data + 8), 344u);
}

TEST_F(SteamStats, ABoardThatDoesNotExistFailsItsQueuedDownloadAndDropsItsUploads) {
    const double id = Real("steam_download_scores_around_user", {Str("Gone"), Num(-2), Num(2)});
    Real("steam_upload_score", {Str("Gone"), Num(5)});
    // The look-up itself succeeds but finds no board, so unlike after an I/O failure there is no
    // retry.
    Found(100, 0, false);
    Steam_Update();
    EXPECT_EQ(NewConsole(), "Failed to find leaderboard \"Gone\"\n");
    EXPECT_EQ(LogLines("UploadLeaderboardScore"), "");
    const std::vector<std::string> events = TakeEvents();
    // The queued download still owes the game an answer and gets one with status -1; the dropped
    // upload produces no event.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], "entries=0, event_type=leaderboard_download, id=" + std::to_string(int(id)) +
                             ", lb_name=0, num_entries=0, status=-1");
    // The next request for the name looks it up again.
    Real("steam_download_friends_scores", {Str("Gone")});
    EXPECT_EQ(LogLines("FindLeaderboard"), "FindLeaderboard Gone -> 101\n");
    Found(101, 3);
    Steam_Update();
    // Kind 2 asks for friends' scores, which take no range, so both bounds are 0.
    EXPECT_EQ(LogLines("Download"), "DownloadLeaderboardEntries 3 kind 2 0 0 -> 102\n");
}

TEST_F(SteamStats, TheEntriesTextEscapesNamesAndCarriesDetailsAsBase64) {
    // The text is built straight from a result filled by hand, with names supplied by a function,
    // so this needs no answers from the double.
    LeaderboardDownloadResult result;
    result.entryCount = 2;
    result.entries[0] = {1, 1, 120, 0, 0};
    // The text shows the order of the fields: user 2, rank 2, score 95, one detail. The entry
    // above has no details and therefore no "data" field.
    result.entries[1] = {2, 2, 95, 1, 0};
    // One detail of value 1 is the bytes 01 00 00 00, which are "AQAAAA==" in Base64.
    result.details[1][0] = 1;
    const auto names = [](uint64_t user) { return user == 1 ? std::string("Ann") : std::string("B \"q\" \\"); };
    EXPECT_EQ(Steam_BuildEntriesText(result, names),
              "{\n\"entries\": [\n"
              "{ \"name\":\"Ann\" , \"score\":120 , \"rank\":1 },\n"
              "{ \"name\":\"B \\\"q\\\" \\\\\" , \"score\":95 , \"rank\":2, \"data\":\"AQAAAA==\" }\n"
              "]}");
}

}  // namespace
