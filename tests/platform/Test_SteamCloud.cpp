// The Steam layer's cloud files, workshop publishing, overlay, persona names, screenshots and the
// user's and app's queries, against the scripted double.
#include <algorithm>

#include "common/Test_BuiltinCall.h"
#include "core/Error_Runtime.h"
#include "data/LoadSave_Paths.h"
#include "platform/Steam_Callbacks.h"
#include "platform/Steam_Results.h"
#include "platform/Test_SteamSupport.h"

namespace {

using calltest::Call;
using calltest::Num;
using calltest::Str;

// Each test runs on a layer that StartedSteam has already started, with local file lookups pointed
// at two temporary folders. A test queues the library's answers with PostResult, and Steam_Update
// hands them to the waiting handlers. Console, log and event text is taken away as it is read, so
// each check sees what came since the last one.
class SteamCloud : public steamtest::StartedSteam {
protected:
    void SetUp() override {
        // Overriding hides the base set-up, so it has to be called here or the layer would not be
        // started for the test.
        StartedSteam::SetUp();
        LoadSave_SetSavePrePend(save_.Path());
        LoadSave_SetBundleDirectory(bundle_.Path());
    }
    // The call object is gone when this returns. A test that also checks the kind or the 64-bit
    // result keeps a Call of its own.
    double Real(const char* name, std::vector<ScriptValue> args = {}) { return Call(name, std::move(args)).Real(); }
    std::string Text(const char* name, std::vector<ScriptValue> args = {}) {
        return Call(name, std::move(args)).Text();
    }
    // Queues the answer to one FileShare without delivering it; the next Steam_Update does that.
    // The call handle has to be the one the double gave out, and those count up from 100 across
    // shares and publishes alike.
    void ShareResult(uint64_t call, int32_t code, bool ioFailure = false) {
        // Cleared first, so that the fields a test does not set are zero rather than leftovers.
        RemoteStorageFileShareResult_t result{};
        result.result = code;
        double_.PostResult(1307, call, result, ioFailure);
    }

    // googletest builds a new fixture for every test, so no file is carried over from one test to
    // the next.
    qxtest::TempDir save_, bundle_;
};

TEST_F(SteamCloud, AWrittenTextIsKeptSyncedEverywhereAndReadBack) {
    EXPECT_EQ(Real("steam_file_write", {Str("slot.txt"), Str("hello"), Num(5)}), 1);
    // The order matters: the old file is forgotten, the new one written, and then its sync
    // platforms are set. 4294967295 is 0xFFFFFFFF, every platform bit on.
    EXPECT_EQ(double_.TakeLog(), "FileForget slot.txt\nFileWrite slot.txt 5\nSetSyncPlatforms slot.txt 4294967295\n");
    uint32_t synced = 0;
    EXPECT_EQ(double_.CloudFile("slot.txt", &synced), "hello");
    EXPECT_EQ(synced, 0xFFFFFFFFu);
    EXPECT_EQ(Real("steam_file_size", {Str("slot.txt")}), 5);
    EXPECT_EQ(Text("steam_file_read", {Str("slot.txt")}), "hello");
    EXPECT_EQ(Real("steam_file_exists", {Str("slot.txt")}), 1);
    EXPECT_EQ(Real("steam_file_persisted", {Str("slot.txt")}), 1);
    EXPECT_EQ(Real("steam_file_delete", {Str("slot.txt")}), 1);
    EXPECT_EQ(Real("steam_file_exists", {Str("slot.txt")}), 0);
    // The whole round trip, from write to delete, prints nothing.
    EXPECT_EQ(NewConsole(), "");
}

// The byte count is held to the range from zero to the text's length: 4096 for "abc" writes 3
// bytes.
TEST_F(SteamCloud, AByteCountPastTheTextWritesTheTextAlone) {
    EXPECT_EQ(Real("steam_file_write", {Str("a.txt"), Str("abc"), Num(4096)}), 1);
    EXPECT_EQ(double_.CloudFile("a.txt"), "abc");
    // A negative count writes zero bytes. The call still answers 1 and leaves an empty file.
    EXPECT_EQ(Real("steam_file_write", {Str("b.txt"), Str("abc"), Num(-3)}), 1);
    EXPECT_EQ(double_.CloudFile("b.txt"), "");
    // From here the double's FileWrite answers failure, which the builtin passes on as 0.
    double_.Set("FileWrite", "0");
    EXPECT_EQ(Real("steam_file_write", {Str("c.txt"), Str("abc"), Num(3)}), 0);
    // The sync platforms are set only after a write that worked. The log still holds the two
    // earlier writes, so it is searched for c.txt instead of being compared whole.
    EXPECT_EQ(double_.TakeLog().find("SetSyncPlatforms c.txt"), std::string::npos);
}

TEST_F(SteamCloud, AMissingFileSaysSoAndAnEmptyOneReadsEmptyQuietly) {
    // Kept as a Call to check the kind too: a missing file answers an empty string, not undefined.
    Call missing("steam_file_read", {Str("none.txt")});
    EXPECT_EQ(missing.Kind(), VALUE_STRING);
    EXPECT_EQ(missing.Text(), "");
    EXPECT_EQ(NewConsole(), "File read failed: file does not exist\n");
    // An empty file reads as the same empty string as a missing one, so the console line is what
    // tells the two cases apart.
    Real("steam_file_write", {Str("empty.txt"), Str(""), Num(0)});
    EXPECT_EQ(Text("steam_file_read", {Str("empty.txt")}), "");
    EXPECT_EQ(NewConsole(), "");
}

TEST_F(SteamCloud, ALocalFileIsTakenFromTheSaveAreaBeforeTheBundle) {
    // The same name gets different contents in the two folders, so the bytes that reach the cloud
    // show which folder was used.
    qxtest::WriteFile(save_.File("level.dat"), "saved");
    qxtest::WriteFile(bundle_.File("level.dat"), "bundled");
    qxtest::WriteFile(bundle_.File("only.dat"), "bundle only");
    EXPECT_EQ(Real("steam_file_write_file", {Str("cloud.dat"), Str("level.dat")}), 1);
    EXPECT_EQ(double_.CloudFile("cloud.dat"), "saved");
    EXPECT_EQ(Real("steam_file_write_file", {Str("cloud2.dat"), Str("only.dat")}), 1);
    EXPECT_EQ(double_.CloudFile("cloud2.dat"), "bundle only");
    // A file found in neither folder answers 0 and names itself on the console.
    EXPECT_EQ(Real("steam_file_write_file", {Str("cloud3.dat"), Str("nowhere.dat")}), 0);
    EXPECT_EQ(NewConsole(), "Failed to find local file nowhere.dat\n");
}

TEST_F(SteamCloud, QuotaAnswersBothCountsAndZeroWhenTheLibraryCannotTell) {
    EXPECT_EQ(Real("steam_get_quota_total"), 1000000);
    EXPECT_EQ(Real("steam_get_quota_free"), 999000);
    // When GetQuota fails, both builtins answer 0 instead of counts the library never filled in.
    double_.Set("GetQuota", "0");
    EXPECT_EQ(Real("steam_get_quota_total"), 0);
    EXPECT_EQ(Real("steam_get_quota_free"), 0);
    EXPECT_EQ(Real("steam_is_cloud_enabled_for_app"), 1);
    // Cloud use is asked separately for the app and for the account; here just the account's
    // answer is turned off.
    double_.Set("IsCloudEnabledForAccount", "0");
    EXPECT_EQ(Real("steam_is_cloud_enabled_for_account"), 0);
}

TEST_F(SteamCloud, AShareNeedsTheLogOnAndTheFileAndReportsItsResultOnTheConsole) {
    // a.txt does not exist yet either, but the log-on is checked first, so the first refusal names
    // the log-on alone.
    double_.Set("BLoggedOn", "0");
    EXPECT_EQ(Real("steam_file_share", {Str("a.txt")}), 0);
    double_.Set("BLoggedOn", "1");
    EXPECT_EQ(Real("steam_file_share", {Str("a.txt")}), 0);
    EXPECT_EQ(NewConsole(),
              "File share failed: must be logged on\nFile share failed: \"a.txt\" does not exist, must write first\n");
    Real("steam_file_write", {Str("a.txt"), Str("x"), Num(1)});
    EXPECT_EQ(Real("steam_file_share", {Str("a.txt")}), 1);
    // A second share of the same file is accepted while the first still waits, unlike a second
    // publish. The two get handles 100 and 101.
    EXPECT_EQ(Real("steam_file_share", {Str("a.txt")}), 1);
    EXPECT_EQ(NewConsole(), "Uploading a.txt to cloud...\nUploading a.txt to cloud...\n");
    ShareResult(100, 1);
    // The failed transfer is reported ahead of the result code: 15 does not appear in the printed
    // line.
    ShareResult(101, 15, true);
    Steam_Update();
    EXPECT_EQ(NewConsole(), "File share success\nFile share failed : IO Failure\n");
    // Both calls leave the pending list once delivered, the failed one included.
    EXPECT_EQ(Steam_PendingCallCount(), 0);
    // A share reports on the console and raises no event for the game.
    EXPECT_TRUE(TakeEvents().empty());
}

// A publish runs in two stages, and the second starts from the first one's result. Handles follow
// that order: share 100, publish 101, then share 102 and publish 103 for the second run.
TEST_F(SteamCloud, APublishSharesItsFileThenPublishesAndOnlyOneRunsAtATime) {
    Real("steam_file_write", {Str("mod.zip"), Str("zip"), Num(3)});
    EXPECT_EQ(Real("steam_publish_workshop_file", {Str("missing.zip"), Str(""), Str("T"), Str("D")}), 0);
    EXPECT_EQ(NewConsole(), "Write file \"missing.zip\" to remote storage first\n");
    // Drops the log of the write, so that the next check sees the publish's own calls.
    double_.TakeLog();

    EXPECT_EQ(Real("steam_publish_workshop_file", {Str("mod.zip"), Str(""), Str("My mod"), Str("Fun")}), 1);
    // Refused while the first one's share is still waiting. The log below shows that it made no
    // library call.
    EXPECT_EQ(Real("steam_publish_workshop_file", {Str("mod.zip"), Str(""), Str("Again"), Str("Fun")}), 0);
    EXPECT_EQ(NewConsole(), "workshop publish - uploading to cloud...\nWorkshop publish already in progress...\n");
    // One share: no preview.
    EXPECT_EQ(double_.TakeLog(), "FileShare mod.zip -> 100\nSteamAPI_RegisterCallResult 1307 100\n");

    ShareResult(100, 1);
    Steam_Update();
    // The publish call comes after SteamAPI_RunCallbacks, because it is made by the share's
    // handler during the update. The empty brackets stand for the absent preview.
    EXPECT_EQ(double_.TakeLog(), "SteamAPI_RunCallbacks\n"
                                 "PublishWorkshopFile mod.zip [] 480 My mod Fun 0 no-tags 0 -> 101\n"
                                 "SteamAPI_RegisterCallResult 1309 101\n");
    RemoteStoragePublishFileResult_t published{};
    published.result = 1;
    double_.PostResult(1309, 101, published);
    Steam_Update();
    EXPECT_EQ(NewConsole(), "File share success\nworkshop publish success\n");
    // Idle again: the next publish starts.
    EXPECT_EQ(Real("steam_publish_workshop_file", {Str("mod.zip"), Str(""), Str("T"), Str("D")}), 1);
    // The same struct is used again, now with a failing code, which the console line repeats as 9.
    published.result = 9;
    ShareResult(102, 1);
    Steam_Update();
    // Posted after the update and not along with the share's result, since handle 103 is not given
    // out until the share's delivery starts the publish.
    double_.PostResult(1309, 103, published);
    Steam_Update();
    EXPECT_EQ(NewConsole(), "workshop publish - uploading to cloud...\nFile share success\n"
                            "Error publishing to workshop - error code 9\n");
}

TEST_F(SteamCloud, APublishWhosePreviewShareFailsEndsWithoutPublishing) {
    Real("steam_file_write", {Str("mod.zip"), Str("zip"), Num(3)});
    // The main file is there, but a preview that was named must be in the cloud too, so this is
    // refused before any share.
    EXPECT_EQ(Real("steam_publish_workshop_file", {Str("mod.zip"), Str("shot.png"), Str("T"), Str("D")}), 0);
    EXPECT_EQ(NewConsole(), "Write file \"shot.png\" to remote storage first\n");
    Real("steam_file_write", {Str("shot.png"), Str("png"), Num(3)});
    double_.TakeLog();
    EXPECT_EQ(Real("steam_publish_workshop_file", {Str("mod.zip"), Str("shot.png"), Str("T"), Str("D")}), 1);
    // Both shares start at once, without waiting for each other, and each has its own handle.
    EXPECT_EQ(double_.TakeLog(), "FileShare mod.zip -> 100\nSteamAPI_RegisterCallResult 1307 100\n"
                                 "FileShare shot.png -> 101\nSteamAPI_RegisterCallResult 1307 101\n");
    ShareResult(100, 1);
    // Both results arrive in one update. The first success does not start the publish by itself,
    // and the second result, code 2, ends the attempt.
    ShareResult(101, 2);
    Steam_Update();
    EXPECT_EQ(NewConsole(), "workshop publish - uploading to cloud...\nFile share success\n"
                            "File share failed with error: 2\n");
    EXPECT_EQ(double_.TakeLog().find("PublishWorkshopFile"), std::string::npos);
    // The way is free for the next publish.
    EXPECT_EQ(Real("steam_publish_workshop_file", {Str("mod.zip"), Str(""), Str("T"), Str("D")}), 1);
}

TEST_F(SteamCloud, APublishNeedsTheLogOn) {
    Real("steam_file_write", {Str("mod.zip"), Str("zip"), Num(3)});
    double_.Set("BLoggedOn", "0");
    // The file is in the cloud, so the missing log-on is what refuses the call.
    EXPECT_EQ(Real("steam_publish_workshop_file", {Str("mod.zip"), Str(""), Str("T"), Str("D")}), 0);
    // (The fixture shows what follows " error " as N.)
    EXPECT_EQ(NewConsole(), "Workshop publish error N user must be logged on\n");
}

TEST_F(SteamCloud, OverlayDialogsByIndexAndItsStateFromTheLibrary) {
    // The dialog index runs from 0 to 5. The values just outside, 6 and -1, answer 0 and never
    // reach the library.
    const struct {
        double index;
        double answer;
        const char* log;
    } cases[] = {{0, 1, "ActivateGameOverlay Friends\n"}, {5, 1, "ActivateGameOverlay Achievements\n"},
                 {6, 0, ""}, {-1, 0, ""}};
    for (const auto& one : cases) {
        EXPECT_EQ(Real("steam_activate_overlay", {Num(one.index)}), one.answer) << one.index;
        EXPECT_EQ(double_.TakeLog(), one.log) << one.index;
    }
    // The layer keeps this state from the overlay's callbacks, so it changes during Steam_Update
    // and starts as 0.
    EXPECT_EQ(Real("steam_is_overlay_activated"), 0);
    GameOverlayActivated_t shown{1};
    // Call handle 0 marks a broadcast callback instead of the answer to one call.
    double_.PostResult(331, 0, shown);
    Steam_Update();
    EXPECT_EQ(Real("steam_is_overlay_activated"), 1);
    GameOverlayActivated_t hidden{0};
    double_.PostResult(331, 0, hidden);
    Steam_Update();
    EXPECT_EQ(Real("steam_is_overlay_activated"), 0);
    EXPECT_EQ(NewConsole(), "Steam overlay now active\nSteam overlay now inactive\n");
    // Enabled and activated are separate answers: the overlay is hidden by now, yet still enabled.
    EXPECT_EQ(Real("steam_is_overlay_enabled"), 1);

    double_.TakeLog();
    EXPECT_EQ(Real("steam_activate_overlay_browser", {Str("https://example.org/")}), 1);
    // The id goes in as a 64-bit integer because a double cannot hold it: above 2^56 neighbouring
    // doubles lie 16 apart, so an odd id would change.
    EXPECT_EQ(Real("steam_activate_overlay_user", {Str("steamid"), ScriptValue::FromInt64(76561198000000007)}), 1);
    EXPECT_EQ(Real("steam_activate_overlay_store", {Num(480)}), 1);
    EXPECT_EQ(double_.TakeLog(), "ActivateGameOverlayToWebPage https://example.org/\n"
                                 "ActivateGameOverlayToUser steamid 76561198000000007\n"
                                 "ActivateGameOverlayToStore 480 0\n");
}

TEST_F(SteamCloud, TheScreenshotKeyIsSeenOnceAndScreenshotsAreSentFromLocalFiles) {
    EXPECT_EQ(Real("steam_is_screenshot_requested"), 0);
    ScreenshotRequested_t requested{};
    double_.PostResult(2302, 0, requested);
    Steam_Update();
    EXPECT_EQ(Real("steam_is_screenshot_requested"), 1);
    // Reading the request clears it, so one key press is answered with 1 a single time.
    EXPECT_EQ(Real("steam_is_screenshot_requested"), 0);

    double_.TakeLog();
    qxtest::WriteFile(save_.File("shot.png"), "png");
    // The handle is unsigned and above the signed 32-bit limit of 2147483647. Read as signed it
    // would come back as -294967296.
    EXPECT_EQ(Real("steam_send_screenshot", {Str("shot.png"), Num(640), Num(480)}), 4000000000.0);
    // The library is given the full path in the save area, not the name the game passed.
    EXPECT_EQ(double_.TakeLog(), "AddScreenshotToLibrary " + save_.File("shot.png") + " (null) 640x480\n");
    // Failure answers -1 rather than 0.
    EXPECT_EQ(Real("steam_send_screenshot", {Str("none.png"), Num(640), Num(480)}), -1);
    EXPECT_EQ(NewConsole(), "steam_send_screenshot: failed to find file none.png\n");
}

TEST_F(SteamCloud, PersonaNamesComeAsEventsUnderTheirOwnIds) {
    // The quotes in the name check that it reaches the event unchanged.
    double_.Set("persona 76561198000000007", "Bob \"the\" Builder");
    const double first = Real("steam_get_user_persona_name", {ScriptValue::FromInt64(76561198000000007)});
    // Asking again for the same user still gives a new id, so that a game can match each event to
    // its own request.
    const double second = Real("steam_get_user_persona_name", {ScriptValue::FromInt64(76561198000000007)});
    EXPECT_NE(first, second);
    std::vector<std::string> events = TakeEvents();
    // Sorted so that the check does not depend on the order in which the events were raised.
    std::sort(events.begin(), events.end());
    const auto expected = [](double id) {
        return "event_type=user_persona_name, id=" + std::to_string(int(id)) +
               ", persona_name=Bob \"the\" Builder, steamid=i64:76561198000000007";
    };
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], expected(std::min(first, second)));
    EXPECT_EQ(events[1], expected(std::max(first, second)));

    // A name the library has yet to fetch: an id and no event.
    double_.Set("fetching 5", "1");
    const double third = Real("steam_get_user_persona_name", {ScriptValue::FromInt64(5)});
    // The pending request takes the next higher id, although its name has not arrived.
    EXPECT_GT(third, std::max(first, second));
    EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(SteamCloud, TheUserTheAppAndTheLanguages) {
    EXPECT_EQ(Real("steam_is_user_logged_on"), 1);
    Call id("steam_get_user_steam_id", {});
    ASSERT_EQ(id.Kind(), VALUE_INT64);
    EXPECT_EQ(id.Result().i64, 76561198000000042);
    // The account id is the low 32 bits of the Steam id: 76561198000000042 gives 39734314, the
    // number the start prints on logging in.
    EXPECT_EQ(Real("steam_get_user_account_id"), double(uint32_t(76561198000000042ull)));
    EXPECT_EQ(Real("steam_get_app_id"), 480);
    EXPECT_EQ(Text("steam_get_persona_name"), "Player One");
    // The one argument is not read: a wrong kind raises nothing.
    EXPECT_EQ(Text("steam_current_game_language", {ScriptValue::OfKind(VALUE_UNDEFINED)}), "english");
    EXPECT_EQ(Text("steam_available_languages", {ScriptValue::OfKind(VALUE_UNDEFINED)}), "english,german");
    EXPECT_EQ(Runtime_Error_Text(), "");
}

}  // namespace
