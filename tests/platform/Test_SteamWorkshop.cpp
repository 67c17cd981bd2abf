// The Steam layer's workshop items against the scripted double: subscribed and installed items
// and their folders on the read whitelist, subscriptions, item state and downloads into the
// save area.
#include <algorithm>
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

ScriptValue Id(int64_t id) { return ScriptValue::FromInt64(id); }

class SteamWorkshop : public steamtest::StartedSteam {
protected:
    void SetUp() override {
        StartedSteam::SetUp();
        LoadSave_SetSavePrePend(save_.Path());
    }
    double Real(const char* name, std::vector<ScriptValue> args = {}) { return Call(name, std::move(args)).Real(); }
    bool Whitelisted(const std::string& path) { return LoadSave_IsWhitelistedPrefix(eWhitelist_Read, path.c_str()); }

    qxtest::TempDir save_;
};

// Started anew with items the double knows before the start.
class SteamWorkshopStart : public steamtest::SteamTest {
protected:
    void SetUp() override {
        SteamTest::SetUp();
        LoadSave_SetSavePrePend(save_.Path());
    }
    qxtest::TempDir save_;
};

TEST_F(SteamWorkshopStart, SubscribedAndInstalledItemsJoinTheReadWhitelistOnce) {
    const std::string one = save_.File("workshop/1"), two = save_.File("workshop/2");
    double_.Set("subscribed", "1,2,3");
    double_.Set("folder 1", one);
    double_.Set("folder 2", two + "/item.bin");  // a legacy item names its file
    double_.Set("state 2", std::to_string(kSteamItemLegacy | kSteamItemInstalled));
    Place(steamtest::Library::Whole);
    Steam_Start(480, folder_.Path());
    const std::string console = Console();
    EXPECT_NE(console.find("Steam - Steam_UGC_Init()\nLogged in steam user id 39734314\nFound 3 subscribed items\n"
                           "Adding Workshop Item to whitelist: " + one + "\n"
                           "Adding Workshop Item to whitelist: " + two + "\n"
                           "g_bSteamInitialised"),
              std::string::npos)
        << console;
    EXPECT_TRUE(LoadSave_IsWhitelistedPrefix(eWhitelist_Read, (one + "/level.txt").c_str()));
    EXPECT_TRUE(LoadSave_IsWhitelistedPrefix(eWhitelist_Read, (two + "/item.bin").c_str()));
    EXPECT_FALSE(LoadSave_IsWhitelistedPrefix(eWhitelist_Read, save_.File("workshop/3/x").c_str()));
    // Installed again in this run: nothing more is added.
    const size_t mark = ConsoleMark();
    ItemInstalled_t installed{480, 1};
    double_.PostResult(3405, 0, installed);
    Steam_Update();
    EXPECT_EQ(Console(mark), "SteamUGC - an item was installed (1)\n");
}

TEST_F(SteamWorkshop, InstallInfoOfAnItemNotInstalledLeavesTheMapEmpty) {
    const int32_t map = DS_CreateMap();
    DS_MapAddDouble(map, "old", 1);
    EXPECT_EQ(Real("steam_ugc_get_item_install_info", {Id(9), Num(map)}), 0);
    EXPECT_EQ(steamtest::DescribeMap(map), "");

    const std::string folder = save_.File("items/9");
    double_.Set("folder 9", folder);
    EXPECT_EQ(Real("steam_ugc_get_item_install_info", {Id(9), Num(map)}), 1);
    EXPECT_EQ(steamtest::DescribeMap(map), "folder=" + folder + ", legacy_item=0, size_on_disk=4096");
    EXPECT_EQ(double_.TakeLog(), "GetItemInstallInfo 9 room 512\nGetItemInstallInfo 9 room 512\n");
    EXPECT_EQ(NewConsole(), "Adding Workshop Item to whitelist: " + folder + "\n");
    EXPECT_EQ(Real("steam_ugc_get_item_install_info", {Id(9), Num(-1)}), 1);
    EXPECT_EQ(NewConsole(), "");
}

TEST_F(SteamWorkshop, AFolderLongerThanItsRoomIsReadWithinIt) {
    const std::string folder = save_.File(std::string(600, 'f'));
    double_.Set("folder 9", folder);
    const int32_t map = DS_CreateMap();
    EXPECT_EQ(Real("steam_ugc_get_item_install_info", {Id(9), Num(map)}), 1);
    EXPECT_EQ(steamtest::DescribeMap(map).find("folder=" + folder.substr(0, 512) + ","), 0u);
}

TEST_F(SteamWorkshop, UpdateInfoGivesTheStateBitsAndTheCounts) {
    const int32_t map = DS_CreateMap();
    EXPECT_EQ(Real("steam_ugc_get_item_update_info", {Id(4), Num(map)}), 0);
    EXPECT_EQ(steamtest::DescribeMap(map), "");
    double_.Set("download 4", "10/40");
    double_.Set("state 4", std::to_string(kSteamItemNeedsUpdate | kSteamItemDownloading));
    EXPECT_EQ(Real("steam_ugc_get_item_update_info", {Id(4), Num(map)}), 1);
    EXPECT_EQ(steamtest::DescribeMap(map), "bytes_downloaded=10, bytes_total=40, is_download_pending=0, "
                                           "is_downloading=1, is_installed=0, is_legacy=0, needs_update=1");
}

TEST_F(SteamWorkshop, SubscribedItemsFillAList) {
    double_.Set("subscribed", "5,6");
    EXPECT_EQ(Real("steam_ugc_num_subscribed_items"), 2);
    const int32_t list = DS_CreateList();
    DS_ListAddInt64(list, 99);
    EXPECT_EQ(Real("steam_ugc_get_subscribed_items", {Num(list)}), 2);
    EXPECT_EQ(Real("steam_ugc_get_subscribed_items", {Num(list)}), 2);  // cleared first
    EXPECT_EQ(Real("steam_ugc_get_subscribed_items", {Num(-1)}), 0);
}

TEST_F(SteamWorkshop, SubscriptionsAndItemCallbacksComeAsEvents) {
    const double id = Real("steam_ugc_subscribe_item", {Id(77)});
    EXPECT_EQ(double_.TakeLog(), "SubscribeItem 77 -> 100\nSteamAPI_RegisterCallResult 1313 100\n");
    RemoteStorageSubscribePublishedFileResult_t result{1, 77};
    double_.PostResult(1313, 100, result, true);
    RemoteStoragePublishedFileSubscribed_t other{78, 481}, ours{79, 480};
    double_.PostResult(1321, 0, other);
    double_.PostResult(1322, 0, ours);
    Steam_Update();
    EXPECT_EQ(NewConsole(), "Steam UGC - an item was unsubscribed (79)\n");
    std::vector<std::string> events = TakeEvents();
    std::sort(events.begin(), events.end());
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], "event_type=ugc_item_unsubscribed, published_file_id=i64:79");
    // An I/O failure: "result" 0.
    EXPECT_EQ(events[1], "event_type=ugc_subscribe_item, id=" + std::to_string(int(id)) +
                             ", published_file_id=i64:77, result=0");
}

TEST_F(SteamWorkshop, ADownloadLandsInTheSaveAreaAndItsEventGivesTheNameAsGiven) {
    const double id = Real("steam_ugc_download", {Id(31), Str("maps\\\\level.txt")});
    EXPECT_EQ(double_.TakeLog(), "UGCDownloadToLocation 31 " + save_.File("maps/level.txt") +
                                     " 0 -> 100\nSteamAPI_RegisterCallResult 1317 100\n");
    RemoteStorageDownloadUGCResult_t result{};
    result.result = 1;
    result.fileHandle = 31;
    std::memset(result.fileName, 'n', sizeof result.fileName);  // no terminator
    double_.PostResult(1317, 100, result);
    Steam_Update();
    const std::vector<std::string> events = TakeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], "dest_filename=maps\\\\level.txt, event_type=ugc_download, id=" + std::to_string(int(id)) +
                             ", original_filename=" + std::string(260, 'n') + ", result=1, ugc_handle=i64:31");
}

TEST_F(SteamWorkshop, ADownloadNameLeavingTheSaveAreaIsRefused) {
    for (const char* name : {"../outside.txt", "a/../../outside.txt", "/etc/passwd"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Real("steam_ugc_download", {Id(31), Str(name)}), -1);
    }
    EXPECT_EQ(double_.TakeLog().find("UGCDownloadToLocation"), std::string::npos);
    EXPECT_TRUE(TakeEvents().empty());
}

}  // namespace
