// The Steam layer's workshop items against the scripted double: subscribed and installed items
// and their folders on the read whitelist, subscriptions, item state and downloads into the
// save area.
#include <algorithm>
#include <sys/stat.h>

#include <cstring>

#include "common/Test_BuiltinCall.h"
#include "data/DS_Map.h"
#include "data/Function_Data_Structures.h"
#include "data/LoadSave_Paths.h"
#include "platform/Steam_Results.h"
#include "platform/Steam_Workshop.h"
#include "platform/Test_SteamSupport.h"

namespace {

using calltest::Call;
using calltest::Num;
using calltest::Str;

// Item ids and handles are 64 bits wide. A number held as a double is exact just up to 53 bits, so
// they travel as int64 values.
ScriptValue Id(int64_t id) { return ScriptValue::FromInt64(id); }

// For tests that start with no subscribed items: the layer is already running when a test begins,
// and the test then gives the double items, folders and states as it needs them.
class SteamWorkshop : public steamtest::StartedSteam {
protected:
    void SetUp() override {
        StartedSteam::SetUp();
        // Points the save area at a private temporary folder, so that download targets can be
        // predicted and nothing is written to a real one.
        LoadSave_SetSavePrePend(save_.Path());
    }
    double Real(const char* name, std::vector<ScriptValue> args = {}) { return Call(name, std::move(args)).Real(); }
    bool Whitelisted(const std::string& path) { return LoadSave_IsWhitelistedPrefix(eWhitelist_Read, path.c_str()); }

    qxtest::TempDir save_;
};

// Started anew with items the double knows before the start.
class SteamWorkshopStart : public steamtest::SteamTest {
protected:
    // The layer is deliberately not started here. Steam_Start reads the subscribed items, so a
    // test has to describe them to the double first and then start the layer itself.
    void SetUp() override {
        SteamTest::SetUp();
        LoadSave_SetSavePrePend(save_.Path());
    }
    qxtest::TempDir save_;
};

TEST_F(SteamWorkshopStart, SubscribedAndInstalledItemsJoinTheReadWhitelistOnce) {
    const std::string one = save_.File("workshop/1"), two = save_.File("workshop/2");
    // Item 3 is subscribed but is given no folder, so it counts among the 3 found and adds nothing
    // to the whitelist.
    double_.Set("subscribed", "1,2,3");
    double_.Set("folder 1", one);
    double_.Set("folder 2", two + "/item.bin");  // a legacy item names its file
    // The legacy bit tells the layer that the path names a file. It whitelists the folder around
    // it, so "workshop/2/item.bin" adds "workshop/2".
    double_.Set("state 2", std::to_string(kSteamItemLegacy | kSteamItemInstalled));
    Place(steamtest::Library::Whole);
    Steam_Start(480, folder_.Path());
    const std::string console = Console();
    // The expected text is one unbroken run, which also fixes the order: the workshop part is set
    // up, the user is read, the folders are added, and then the layer reports itself initialised.
    EXPECT_NE(console.find("Steam - Steam_UGC_Init()\nLogged in steam user id 39734314\nFound 3 subscribed items\n"
                           "Adding Workshop Item to whitelist: " + one + "\n"
                           "Adding Workshop Item to whitelist: " + two + "\n"
                           "g_bSteamInitialised"),
              std::string::npos)
        << console;
    // The check goes by prefix, so a file below a whitelisted folder passes without having been
    // listed itself.
    EXPECT_TRUE(LoadSave_IsWhitelistedPrefix(eWhitelist_Read, (one + "/level.txt").c_str()));
    EXPECT_TRUE(LoadSave_IsWhitelistedPrefix(eWhitelist_Read, (two + "/item.bin").c_str()));
    EXPECT_FALSE(LoadSave_IsWhitelistedPrefix(eWhitelist_Read, save_.File("workshop/3/x").c_str()));
    // Installed again in this run: nothing more is added.
    const size_t mark = ConsoleMark();
    // Item 1 of app 480 was whitelisted during the start. The console since the mark holds the
    // install message alone, with no second "Adding" line.
    ItemInstalled_t installed{480, 1};
    double_.PostResult(3405, 0, installed);
    Steam_Update();
    EXPECT_EQ(Console(mark), "SteamUGC - an item was installed (1)\n");
}

TEST_F(SteamWorkshop, InstallInfoOfAnItemNotInstalledLeavesTheMapEmpty) {
    const int32_t map = DS_CreateMap();
    // The stale entry shows that the map is emptied even when the item turns out not to be
    // installed and the answer is 0.
    DS_MapAddDouble(map, "old", 1);
    EXPECT_EQ(Real("steam_ugc_get_item_install_info", {Id(9), Num(map)}), 0);
    EXPECT_EQ(steamtest::DescribeMap(map), "");

    // Installed items lie outside the save area, where the game may read them.
    qxtest::TempDir installed;
    const std::string folder = installed.File("items/9");
    // Giving the item a folder is what makes the double report it as installed.
    double_.Set("folder 9", folder);
    EXPECT_EQ(Real("steam_ugc_get_item_install_info", {Id(9), Num(map)}), 1);
    EXPECT_EQ(steamtest::DescribeMap(map), "folder=" + folder + ", legacy_item=0, size_on_disk=4096");
    // Both queries reach the library, the failed one too, and each offers 512 bytes of room for
    // the folder.
    EXPECT_EQ(double_.TakeLog(), "GetItemInstallInfo 9 room 512\nGetItemInstallInfo 9 room 512\n");
    EXPECT_EQ(NewConsole(), "Adding Workshop Item to whitelist: " + folder + "\n");
    EXPECT_TRUE(LoadSave_IsWhitelistedPrefix(eWhitelist_Read, (folder + "/map.txt").c_str()));
    // An index that names no map does not make the query fail. The folder is on the whitelist
    // already, so this time the console stays silent.
    EXPECT_EQ(Real("steam_ugc_get_item_install_info", {Id(9), Num(-1)}), 1);
    EXPECT_EQ(NewConsole(), "");
}

TEST_F(SteamWorkshop, AFolderLongerThanItsRoomIsReadWithinIt) {
    // The name alone is 600 characters, so the path cannot fit in the 512 bytes that the layer
    // offers.
    const std::string folder = save_.File(std::string(600, 'f'));
    double_.Set("folder 9", folder);
    const int32_t map = DS_CreateMap();
    EXPECT_EQ(Real("steam_ugc_get_item_install_info", {Id(9), Num(map)}), 1);
    // "folder" sorts first among the keys, so the match must be at position 0. The comma right
    // after the 512th character shows that reading stopped at the end of the room.
    EXPECT_EQ(steamtest::DescribeMap(map).find("folder=" + folder.substr(0, 512) + ","), 0u);
}

TEST_F(SteamWorkshop, UpdateInfoGivesTheStateBitsAndTheCounts) {
    const int32_t map = DS_CreateMap();
    // With no download known for the item, the answer is 0 and the map has no entries.
    EXPECT_EQ(Real("steam_ugc_get_item_update_info", {Id(4), Num(map)}), 0);
    EXPECT_EQ(steamtest::DescribeMap(map), "");
    // Bytes downloaded, then bytes in total.
    double_.Set("download 4", "10/40");
    // Two bits are set, so two of the flags come out as 1 and the other three as 0. Each flag gets
    // its entry whether set or not.
    double_.Set("state 4", std::to_string(kSteamItemNeedsUpdate | kSteamItemDownloading));
    EXPECT_EQ(Real("steam_ugc_get_item_update_info", {Id(4), Num(map)}), 1);
    EXPECT_EQ(steamtest::DescribeMap(map), "bytes_downloaded=10, bytes_total=40, is_download_pending=0, "
                                           "is_downloading=1, is_installed=0, is_legacy=0, needs_update=1");
}

TEST_F(SteamWorkshop, SubscribedItemsFillAList) {
    double_.Set("subscribed", "5,6");
    EXPECT_EQ(Real("steam_ugc_num_subscribed_items"), 2);
    const int32_t list = DS_CreateList();
    // An element that is already in the list must not add to the answer of 2.
    DS_ListAddInt64(list, 99);
    EXPECT_EQ(Real("steam_ugc_get_subscribed_items", {Num(list)}), 2);
    EXPECT_EQ(Real("steam_ugc_get_subscribed_items", {Num(list)}), 2);  // cleared first
    // There is no list to fill, so the answer is 0 although two items are subscribed.
    EXPECT_EQ(Real("steam_ugc_get_subscribed_items", {Num(-1)}), 0);
}

TEST_F(SteamWorkshop, SubscriptionsAndItemCallbacksComeAsEvents) {
    const double id = Real("steam_ugc_subscribe_item", {Id(77)});
    // The layer registers for the answer right after the call, with the call number it was given
    // and 1313, the id under which the result is posted below.
    EXPECT_EQ(double_.TakeLog(), "SubscribeItem 77 -> 100\nSteamAPI_RegisterCallResult 1313 100\n");
    RemoteStorageSubscribePublishedFileResult_t result{1, 77};
    // The result itself says 1, success, but it is posted as an I/O failure. The event must then
    // report 0 and still name item 77.
    double_.PostResult(1313, 100, result, true);
    // Both broadcasts have the same layout, item then app. Item 78 belongs to app 481 and must
    // leave neither a message nor an event; item 79 belongs to the running app.
    RemoteStoragePublishedFileSubscribed_t other{78, 481}, ours{79, 480};
    double_.PostResult(1321, 0, other);
    double_.PostResult(1322, 0, ours);
    Steam_Update();
    EXPECT_EQ(NewConsole(), "Steam UGC - an item was unsubscribed (79)\n");
    std::vector<std::string> events = TakeEvents();
    // Sorting makes the order independent of the request list: "ugc_item_unsubscribed" comes
    // before "ugc_subscribe_item".
    std::sort(events.begin(), events.end());
    ASSERT_EQ(events.size(), 2u);
    // A broadcast answers no request of the game, so its event has no id.
    EXPECT_EQ(events[0], "event_type=ugc_item_unsubscribed, published_file_id=i64:79");
    // An I/O failure: "result" 0.
    EXPECT_EQ(events[1], "event_type=ugc_subscribe_item, id=" + std::to_string(int(id)) +
                             ", published_file_id=i64:77, result=0");
}

TEST_F(SteamWorkshop, ADownloadLandsInTheSaveAreaAndItsEventGivesTheNameAsGiven) {
    // The C++ literal stands for a name with two backslashes. The library gets a path with a
    // single forward slash in their place, while the event repeats the name just as the game gave
    // it.
    const double id = Real("steam_ugc_download", {Id(31), Str("maps\\\\level.txt")});
    EXPECT_EQ(double_.TakeLog(), "UGCDownloadToLocation 31 " + save_.File("maps/level.txt") +
                                     " 0 -> 100\nSteamAPI_RegisterCallResult 1317 100\n");
    RemoteStorageDownloadUGCResult_t result{};
    result.result = 1;
    result.fileHandle = 31;
    // The name field is filled to its last byte, so the reader has to stop at the field's size:
    // the event shows exactly 260 characters.
    std::memset(result.fileName, 'n', sizeof result.fileName);  // no terminator
    double_.PostResult(1317, 100, result);
    Steam_Update();
    const std::vector<std::string> events = TakeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], "dest_filename=maps\\\\level.txt, event_type=ugc_download, id=" + std::to_string(int(id)) +
                             ", original_filename=" + std::string(260, 'n') + ", result=1, ugc_handle=i64:31");
}

TEST_F(SteamWorkshop, ADownloadNameLeavingTheSaveAreaIsRefused) {
    // Three ways out of the save area: straight up, up by way of a subfolder, and an absolute
    // path. The second goes down one level and up two, so it ends one level above the start.
    for (const char* name : {"../outside.txt", "a/../../outside.txt", "/etc/passwd"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Real("steam_ugc_download", {Id(31), Str(name)}), -1);
    }
    // The refusal comes before the library is involved, so there is no call, no pending request
    // and no event; the -1 is the whole answer.
    EXPECT_EQ(double_.TakeLog().find("UGCDownloadToLocation"), std::string::npos);
    EXPECT_TRUE(TakeEvents().empty());
}

}  // namespace

namespace {

using calltest::Call;
using calltest::Num;
using calltest::Str;

// An array of one row holding the values, owned by the returned value.
ScriptValue ArrayOf(std::vector<ScriptValue> items) {
    ScriptValue array = ScriptValue::OfKind(VALUE_UNDEFINED);
    array.kind = VALUE_ARRAY;
    array.arr = ScriptArray_Create(&array);
    // This one reference belongs to the returned value.
    array.arr->refCount = 1;
    for (size_t i = 0; i < items.size(); ++i) {
        array.arr->SetElement(items[i], int32_t(i));
        // The local value is done with once its element is set, so its payload is released here;
        // the texts read later come from the array's element.
        items[i].FreePayload();
    }
    return array;
}

// Adds a bundle directory to the save area, because content and preview files are looked for in
// both.
class SteamWorkshopItems : public steamtest::StartedSteam {
protected:
    void SetUp() override {
        StartedSteam::SetUp();
        LoadSave_SetSavePrePend(save_.Path());
        LoadSave_SetBundleDirectory(bundle_.Path());
    }
    double Real(const char* name, std::vector<ScriptValue> args = {}) { return Call(name, std::move(args)).Real(); }
    qxtest::TempDir save_, bundle_;
};

TEST_F(SteamWorkshopItems, TagsAreTheArraysTextsAndNoneMeansNoCall) {
    Call handle("steam_ugc_start_item_update", {Num(480), ScriptValue::FromInt64(7)});
    // Stops the test unless the result is an int64, since i64 on the next line has meaning for
    // that kind alone.
    ASSERT_EQ(handle.Kind(), VALUE_INT64);
    EXPECT_EQ(handle.Result().i64, 5007);
    double_.TakeLog();
    // Numbers and undefined elements are skipped rather than turned into text. Of the four
    // elements, "a" and "b" remain, so the library gets two tags.
    EXPECT_EQ(Real("steam_ugc_set_item_tags", {ScriptValue::FromInt64(5007),
                                               ArrayOf({Num(1), Str("a"), ScriptValue::OfKind(VALUE_UNDEFINED), Str("b")})}),
              1);
    // With no text in the array there is nothing to set, so the answer is 0 without a call. A
    // value that is not an array ends the same way, and the single log line below covers both.
    EXPECT_EQ(Real("steam_ugc_set_item_tags", {ScriptValue::FromInt64(5007), ArrayOf({Num(1), Num(2)})}), 0);
    EXPECT_EQ(Real("steam_ugc_set_item_tags", {ScriptValue::FromInt64(5007), Num(3)}), 0);
    EXPECT_EQ(double_.TakeLog(), "SetItemTags 5007 (2) a b\n");
}

TEST_F(SteamWorkshopItems, ContentAndPreviewAreFoundLocallyOrRefusedWithoutACall) {
    const ScriptValue handle = ScriptValue::FromInt64(5007);
    // Neither name exists in the save area or the bundle yet. Both builtins answer 0, and the
    // empty log shows that the library was not asked.
    EXPECT_EQ(Real("steam_ugc_set_item_content", {handle, Str("mod")}), 0);
    EXPECT_EQ(Real("steam_ugc_set_item_preview", {handle, Str("shot.png")}), 0);
    EXPECT_EQ(NewConsole(), "ERROR:failed to find content directory mod\nERROR:failed to find preview file shot.png\n");
    EXPECT_EQ(double_.TakeLog(), "");
    // Content has to be a directory and the preview a file. Placing one in the bundle and the
    // other in the save area shows that each place is searched.
    ASSERT_EQ(mkdir(bundle_.File("mod").c_str(), 0700), 0);
    qxtest::WriteFile(save_.File("shot.png"), "png");
    EXPECT_EQ(Real("steam_ugc_set_item_content", {handle, Str("mod")}), 1);
    EXPECT_EQ(Real("steam_ugc_set_item_preview", {handle, Str("shot.png")}), 1);
    // The messages carry the full path that was found, which tells the two places apart.
    EXPECT_EQ(NewConsole(), "Found content directory: " + bundle_.File("mod") + "\nSetItemContent result=1\n" +
                                "found preview file: " + save_.File("shot.png") + "\nSetItemPreview result=1\n");
}

TEST_F(SteamWorkshopItems, ProgressFillsTheMapOnlyWhenGivenOne) {
    const int32_t map = DS_CreateMap();
    DS_MapAddDouble(map, "old", 1);
    // Without a map the query still succeeds, and the map created above keeps its old entry.
    EXPECT_EQ(Real("steam_ugc_get_item_update_progress", {ScriptValue::FromInt64(5007), Num(-1)}), 1);
    EXPECT_EQ(steamtest::DescribeMap(map), "old=1");
    // Given a map, the layer empties it before filling it, so "old" is gone from the result.
    EXPECT_EQ(Real("steam_ugc_get_item_update_progress", {ScriptValue::FromInt64(5007), Num(map)}), 1);
    EXPECT_EQ(steamtest::DescribeMap(map),
              "bytes_processed=10, bytes_total=20, status_code=3, status_string=UploadingContent");
    // Status, bytes processed, bytes in total. Status 9 has no name in the layer, so the text
    // falls back to "unknown" instead of failing.
    double_.Set("progress", "9 0 0");
    Real("steam_ugc_get_item_update_progress", {ScriptValue::FromInt64(5007), Num(map)});
    EXPECT_NE(steamtest::DescribeMap(map).find("status_string=unknown"), std::string::npos);
}

TEST_F(SteamWorkshopItems, CreatingAndSubmittingComeAsEvents) {
    const double created = Real("steam_ugc_create_item", {Num(480), Num(0)});
    const double submitted = Real("steam_ugc_submit_item_update", {ScriptValue::FromInt64(5007), Str("notes")});
    // Two requests are open at the same time. Each has its own call number, and that number
    // decides which request a posted result belongs to.
    EXPECT_EQ(double_.TakeLog(), "CreateItem 480 0 -> 100\nSteamAPI_RegisterCallResult 3403 100\n"
                                 "SubmitItemUpdate 5007 notes -> 101\nSteamAPI_RegisterCallResult 3404 101\n");
    // Result, new item id, and whether the legal agreement still has to be accepted.
    CreateItemResult_t create{1, 123, 1};
    // Result 2 is a failure. It still arrives as an ordinary event with the code passed on, so the
    // game has to look at "result".
    SubmitItemUpdateResult_t submit{2, 0};
    double_.PostResult(3403, 100, create);
    double_.PostResult(3404, 101, submit);
    Steam_Update();
    std::vector<std::string> events = TakeEvents();
    std::sort(events.begin(), events.end());
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], "event_type=ugc_create_item, id=" + std::to_string(int(created)) +
                             ", legal_agreement_required=1, published_file_id=i64:123, result=1");
    EXPECT_EQ(events[1], "event_type=ugc_update_item, id=" + std::to_string(int(submitted)) +
                             ", legal_agreement_required=0, result=2");
}

}  // namespace

namespace {

using calltest::Call;
using calltest::Num;

class SteamWorkshopQueries : public steamtest::StartedSteam {
protected:
    double Real(const char* name, std::vector<ScriptValue> args = {}) { return Call(name, std::move(args)).Real(); }
    // Plays the end of query 7002, the handle that these tests send. The query succeeded, 40 items
    // match in all, `returned` of them are on this page, and the data came from the cache. The
    // update is included, so the event is ready when this returns.
    void Completed(uint64_t call, uint32_t returned, bool ioFailure = false) {
        SteamUGCQueryCompleted_t done{7002, 1, returned, 40, 1};
        double_.PostResult(3401, call, done, ioFailure);
        Steam_Update();
    }
};

TEST_F(SteamWorkshopQueries, QueriesAreMadeForTheUserOrTheAppAndTheirOptionsPassThrough) {
    Call user("steam_ugc_create_query_user", {Num(1), Num(2), Num(3), Num(4)});
    Call all("steam_ugc_create_query_all", {Num(5), Num(6), Num(7)});
    ASSERT_EQ(user.Kind(), VALUE_INT64);
    EXPECT_EQ(user.Result().i64, 7001);
    EXPECT_EQ(all.Result().i64, 7002);
    EXPECT_EQ(Real("steam_ugc_query_set_match_any_tag", {ScriptValue::FromInt64(7002), Num(2)}), 1);
    EXPECT_EQ(Real("steam_ugc_query_add_required_tag", {ScriptValue::FromInt64(7002), calltest::Str("maps")}), 1);
    EXPECT_EQ(Real("steam_ugc_query_set_allow_cached_response", {ScriptValue::FromInt64(7002), Num(60)}), 1);
    // The game's selectors keep their order and its last argument, the page, stays last. In
    // between the layer puts the app ids 0 and 480, and the user query starts with the account id
    // of the logged-in user. The number 2 given for the tag option arrives as true.
    EXPECT_EQ(double_.TakeLog(), "CreateQueryUserUGCRequest 39734314 1 2 3 0 480 4\n"
                                 "CreateQueryAllUGCRequest 5 6 0 480 7\n"
                                 "SetMatchAnyTag 7002 true\nAddRequiredTag 7002 maps\nSetAllowCachedResponse 7002 60\n");
}

TEST_F(SteamWorkshopQueries, AQueryWithoutResultsHasNoListAndTheQueryIsReleased) {
    const double id = Real("steam_ugc_send_query", {ScriptValue::FromInt64(7002)});
    Completed(100, 0);
    // The layer releases the query itself once the answer is handled, so the game has no handle to
    // give back.
    EXPECT_NE(double_.TakeLog().find("ReleaseQueryUGCRequest 7002"), std::string::npos);
    const std::vector<std::string> events = TakeEvents();
    ASSERT_EQ(events.size(), 1u);
    // Comparing the whole text also shows what is absent: with no results there is no results_list
    // entry.
    EXPECT_EQ(events[0], "cached_data=1, event_type=ugc_query, id=" + std::to_string(int(id)) +
                             ", num_results=0, result=1, total_matching=40, ugc_query_handle=i64:7002");
}

TEST_F(SteamWorkshopQueries, QueryResultsAreReadWithinTheirFields) {
    double_.Set("title", std::string(200, 't'));  // longer than the field: no terminator
    Real("steam_ugc_send_query", {ScriptValue::FromInt64(7002)});
    Completed(100, 2);
    const std::string log = double_.TakeLog();
    // Each result is read by its index before the release, an order that must stay, since the
    // results belong to the query handle.
    EXPECT_NE(log.find("GetQueryUGCResult 7002 0\nGetQueryUGCResult 7002 1\nReleaseQueryUGCRequest 7002\n"),
              std::string::npos);
    const std::vector<std::string> events = TakeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_NE(events[0].find("num_results=2"), std::string::npos);
    // The list's index depends on the lists made so far, so the test checks that the entry is
    // there, not its value.
    EXPECT_NE(events[0].find("results_list="), std::string::npos);
}

TEST_F(SteamWorkshopQueries, ItemDetailsComeWithTheItemWhenFound) {
    // The second argument, 30, is the age in seconds up to which Steam may answer from its cache;
    // it is passed on unchanged.
    const double id = Real("steam_ugc_request_item_details", {ScriptValue::FromInt64(900), Num(30)});
    EXPECT_EQ(double_.TakeLog(), "RequestUGCDetails 900 30 -> 100\nSteamAPI_RegisterCallResult 3402 100\n");
    // Zeroing the structure gives fields the test does not set a known value, such as
    // accepted_for_use=0 below.
    SteamUGCRequestUGCDetailsResult_t result{};
    result.details.result = 1;
    result.details.publishedFileId = 900;
    // The address field has no terminator either. The event must show its 256 characters and then
    // go straight on to the comma, with nothing read from the fields behind it.
    std::memset(result.details.url, 'u', sizeof result.details.url);  // no terminator
    double_.PostResult(3402, 100, result);
    Steam_Update();
    const std::vector<std::string> events = TakeEvents();
    ASSERT_EQ(events.size(), 1u);
    // Position 0, because this key sorts before the event's other keys.
    EXPECT_EQ(events[0].find("accepted_for_use=0"), 0u);
    EXPECT_NE(events[0].find("id=" + std::to_string(int(id)) + ","), std::string::npos);
    EXPECT_NE(events[0].find("published_file_id=i64:900"), std::string::npos);
    EXPECT_NE(events[0].find("url=" + std::string(256, 'u') + ","), std::string::npos);
}

}  // namespace
