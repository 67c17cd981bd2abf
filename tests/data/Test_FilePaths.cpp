// Path mapping into the bundle and the save area, and the save-location whitelists.
#include <gtest/gtest.h>
#include <unistd.h>

#include "data/LoadSave_Paths.h"
#include "data/Test_FileFixture.h"

using FilePaths = FileLayerTest;

TEST_F(FilePaths, RelativeNamesReadFromTheBundleAndWriteToTheSaveArea) {
    EXPECT_EQ(LoadSave_MakeBundlePath("data\\a.txt"), bundle_ + "/data/a.txt");
    EXPECT_EQ(LoadSave_MakeSavePath("data\\a.txt"), save_ + "/data/a.txt");
    EXPECT_EQ(LoadSave_MakeSavePath("./data//a.txt"), save_ + "/data/a.txt");
    EXPECT_EQ(Printed(), "");
}

// The save area lies under the current directory, as it does with the default XDG folders when
// the game runs from the home folder: a mapped path must not be re-rooted a second time.
TEST_F(FilePaths, MappingAPathAlreadyInPlaceGivesTheSamePath) {
    std::string once = LoadSave_MakeSavePath("saves/slot1.dat");
    ASSERT_EQ(once, save_ + "/saves/slot1.dat");
    EXPECT_EQ(LoadSave_MakeSavePath(once.c_str()), once);
    EXPECT_EQ(LoadSave_MakeSavePath((save_ + "\\x.txt").c_str()), save_ + "/x.txt");

    // The bundle does not lie under the current directory here: its own paths still map to
    // themselves instead of being refused.
    std::string read = LoadSave_MakeBundlePath("level.txt");
    ASSERT_EQ(read, bundle_ + "/level.txt");
    EXPECT_EQ(LoadSave_MakeBundlePath(read.c_str()), read);
    EXPECT_EQ(Printed(), "");
}

TEST_F(FilePaths, NamesThatClimbOutAreRefused) {
    const char* names[] = {"../x.txt", "a/../../x.txt", "..\\x.txt", "..", "../home/x.txt"};
    for (const char* name : names) {
        EXPECT_EQ(LoadSave_MakeBundlePath(name), "") << name;
        EXPECT_EQ(LoadSave_MakeSavePath(name), "") << name;
        EXPECT_NE(Printed().find("Error! not allowing save with filename '" + std::string(name) + "'\n"),
                  std::string::npos)
            << name;
    }
    // Climbing out of the folder a path lies in is refused even where it comes down inside again.
    for (const std::string& climb : {save_ + "/../../../../bundle/x.txt", save_ + "/../Game/x.txt"}) {
        EXPECT_EQ(LoadSave_MakeSavePath(climb.c_str()), "") << climb;
    }
    EXPECT_EQ(LoadSave_MakeBundlePath((bundle_ + "/../bundle/x.txt").c_str()), "");
    // Names that merely contain dots are ordinary names.
    EXPECT_EQ(LoadSave_MakeSavePath("a..b/...txt"), save_ + "/a..b/...txt");
}

TEST_F(FilePaths, NamesWhoseClimbStaysInsideAreTakenInTheirCleanedForm) {
    const struct {
        const char* name;
        const char* rest;  // below the bundle and the save area
    } cases[] = {
        {"a/../b.txt", "/b.txt"},
        {"data/../data/x.txt", "/data/x.txt"},
        {"a\\b\\..\\..\\c\\d.txt", "/c/d.txt"},
        {"saves/..", "/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LoadSave_MakeBundlePath(c.name), bundle_ + c.rest) << c.name;
        EXPECT_EQ(LoadSave_MakeSavePath(c.name), save_ + c.rest) << c.name;
    }
    EXPECT_EQ(LoadSave_MakeSavePath((save_ + "/a/../b.txt").c_str()), save_ + "/b.txt");
    EXPECT_EQ(Printed(), "");
}

TEST_F(FilePaths, PlacesOutsideEveryFolderAreRefusedUntilTheUserPicksThem) {
    std::string outside = root_ + "/elsewhere/x.txt";
    EXPECT_EQ(LoadSave_MakeSavePath(outside.c_str()), "");
    EXPECT_EQ(Printed(), "Error! not allowing save with filename '" + outside + "'\n");
    EXPECT_EQ(LoadSave_MakeBundlePath(outside.c_str()), "");

    ASSERT_TRUE(LoadSave_AddSaveWhitelistEntry(eWhitelist_Save, outside.c_str(), false));
    EXPECT_EQ(LoadSave_MakeSavePath(outside.c_str()), outside);
    // The save whitelist says nothing about reading, and exact entries match nothing else.
    EXPECT_EQ(LoadSave_MakeBundlePath(outside.c_str()), "");
    EXPECT_EQ(LoadSave_MakeSavePath((root_ + "/elsewhere/X.txt").c_str()), "");
    EXPECT_EQ(LoadSave_MakeSavePath((root_ + "/elsewhere/x.txt2").c_str()), "");

    ASSERT_TRUE(LoadSave_AddSaveWhitelistEntry(eWhitelist_Read, outside.c_str(), false));
    EXPECT_EQ(LoadSave_MakeBundlePath(outside.c_str()), outside);
}

TEST_F(FilePaths, AWhitelistedPathUnderTheCurrentDirectoryIsRedirectedWithAWarning) {
    std::string chosen = home_ + "/picked.sav";
    ASSERT_TRUE(LoadSave_AddSaveWhitelistEntry(eWhitelist_Save, chosen.c_str(), false));
    EXPECT_EQ(LoadSave_MakeSavePath(chosen.c_str()), save_ + "/picked.sav");
    EXPECT_EQ(Printed(), "Warning! Save location - redirected to: '" + save_ + "/picked.sav'\n");
}

TEST_F(FilePaths, FolderTestsRespectComponentBoundaries) {
    // "bundle2" starts with the bundle's text but is another folder.
    EXPECT_EQ(LoadSave_MakeBundlePath((root_ + "/bundle2/x.txt").c_str()), "");
    EXPECT_EQ(LoadSave_MakeBundlePath((root_ + "/bundle").c_str()), bundle_ + "/");

    std::string sub = save_ + "/sub";
    ASSERT_TRUE(LoadSave_AddSaveWhitelistEntry(eWhitelist_Save, sub.c_str(), true));
    EXPECT_TRUE(LoadSave_IsWhitelistedPrefix(eWhitelist_Save, (sub + "/deep/f.txt").c_str()));
    EXPECT_TRUE(LoadSave_IsWhitelistedPrefix(eWhitelist_Save, sub.c_str()));
    EXPECT_FALSE(LoadSave_IsWhitelistedPrefix(eWhitelist_Save, (sub + "x/f.txt").c_str()));
    EXPECT_FALSE(LoadSave_IsWhitelistedPrefix(eWhitelist_Read, (sub + "/f.txt").c_str()));
}

TEST_F(FilePaths, PrefixEntriesAreAcceptedOnlyInsideTheSaveArea) {
    const std::string refused[] = {"/", root_, root_ + "/elsewhere", home_, save_ + "/../../..", ""};
    for (const std::string& prefix : refused) {
        EXPECT_FALSE(LoadSave_AddSaveWhitelistEntry(eWhitelist_Save, prefix.c_str(), true)) << prefix;
    }
    EXPECT_EQ(LoadSave_MakeSavePath((root_ + "/elsewhere/x.txt").c_str()), "");
    EXPECT_FALSE(LoadSave_IsWhitelistedSavePath(eWhitelist_Save, "/etc/passwd"));
    EXPECT_TRUE(LoadSave_AddSaveWhitelistEntry(eWhitelist_Save, (save_ + "/cloud").c_str(), true));
    EXPECT_TRUE(LoadSave_IsWhitelistedSavePath(eWhitelist_Save, (save_ + "/cloud/a.sav").c_str()));
}

TEST_F(FilePaths, AFolderToReadMayLieOutsideTheSaveAreaButIsNotWritten) {
    EXPECT_FALSE(LoadSave_AddSaveWhitelistEntry(eWhitelist_Read, "/", true));
    const std::string item = root_ + "/elsewhere/item";
    ASSERT_TRUE(LoadSave_AddSaveWhitelistEntry(eWhitelist_Read, item.c_str(), true));
    EXPECT_EQ(LoadSave_MakeBundlePath((item + "/level.txt").c_str()), item + "/level.txt");
    EXPECT_EQ(LoadSave_MakeSavePath((item + "/level.txt").c_str()), "");
}

TEST_F(FilePaths, TheWorkingDirectoryMapsLikeTheCurrentOne) {
    std::string work = root_ + "/work";
    LoadSave_SetWorkingDirectory(work);
    EXPECT_EQ(LoadSave_GetWorkingDirectory(), work + "/");
    EXPECT_EQ(LoadSave_MakeBundlePath((work + "/maps/m.txt").c_str()), bundle_ + "/maps/m.txt");
    EXPECT_EQ(LoadSave_MakeSavePath((work + "/maps/m.txt").c_str()), save_ + "/maps/m.txt");
    LoadSave_SetWorkingDirectory("");
    EXPECT_EQ(LoadSave_MakeBundlePath((work + "/maps/m.txt").c_str()), "");
}

// The current directory (here the home folder) never stands in for a missing save area.
TEST_F(FilePaths, NoSaveAreaRefusesEveryWrite) {
    LoadSave_SetSavePrePend("");
    EXPECT_EQ(LoadSave_GetSavePrePend(), "");
    EXPECT_EQ(LoadSave_MakeSavePath("x.txt"), "");
    EXPECT_EQ(LoadSave_MakeSavePath((home_ + "/x.txt").c_str()), "");
    EXPECT_NE(Printed().find("Error! not allowing save with filename '" + home_ + "/x.txt'"), std::string::npos);
}

TEST_F(FilePaths, EmptyAndOverlongNamesHaveNoPlace) {
    EXPECT_EQ(LoadSave_MakeSavePath(nullptr), "");
    EXPECT_EQ(LoadSave_MakeSavePath(""), "");
    EXPECT_EQ(LoadSave_MakeBundlePath(nullptr), "");
    EXPECT_EQ(Printed(), "");

    // The longest name whose mapping still fits 2048 bytes with its terminator, and one more.
    size_t room = LOADSAVE_MAX_PATH - 1 - (save_.size() + 1);
    std::string fits(room, 'a');
    EXPECT_EQ(LoadSave_MakeSavePath(fits.c_str()), save_ + "/" + fits);
    std::string tooLong = fits + "a";
    EXPECT_EQ(LoadSave_MakeSavePath(tooLong.c_str()), "");
}
