// INI files on disk: where they are read from and written to, and the open INI of the builtins.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/Test_GameImage.h"
#include "common/Test_Support.h"
#include "core/Console.h"
#include "core/Options_Runner.h"
#include "data/Ini_File.h"
#include "data/Ini_Open.h"
#include "data/LoadSave_Paths.h"
#include "image/Image_Data.h"
#include "os/OS_Files.h"
#include "os/Test_OSEnv.h"

namespace fs = std::filesystem;

namespace {

class IniFiles : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(GameDir());
        Runner_ResetOptions();
        Runner_FreeGameImage();
        g_Options.gameFile = GameDir() + "/data.win";
        // The folders as start-up and the game loader set them: the game's folder is both the
        // bundle and the working directory, the save area is named after the display name.
        LoadSave_Reset();
        LoadSave_SetBundleDirectory(GameDir());
        LoadSave_SetWorkingDirectory(GameDir());
        Console_Reset();
        Console_SetEcho(false);
        Console_SetDebugOutputFile(dir_.File("debug.log").c_str());
        LoadGame("Game");
    }
    void TearDown() override {
        Ini_Reset();
        LoadSave_Reset();
        Runner_ResetOptions();
        Runner_FreeGameImage();
        Console_Reset();
    }

    // Writes the game file with a header that names the save folder, reads its header as start-up
    // does, and takes the save area that the header names.
    void LoadGame(const std::string& displayName, uint32_t infoFlags = 0) {
        ASSERT_TRUE(qxtest::LoadHeaderImage(g_Options.gameFile, displayName, infoFlags));
        const GameHeader& header = Runner_Image().header;
        LoadSave_SetSavePrePend(OS_SaveFolder(header.displayName, (header.infoFlags & kInfoRoamingSaves) != 0));
    }

    std::string GameDir() const { return dir_.File("game"); }
    std::string SaveDir() const { return dir_.File("data/Game"); }
    std::string DebugLog() const { return qxtest::ReadFile(dir_.File("debug.log")); }

    qxtest::TempDir dir_;
    ScopedEnv dataHome_{"XDG_DATA_HOME", dir_.File("data").c_str()};
};

TEST_F(IniFiles, MissingFileIsEmptyAndIsCreatedInTheSaveAreaOnceWritten) {
    IniFile ini;
    EXPECT_FALSE(ini.Load("saves\\one\\settings.ini", false));
    EXPECT_TRUE(ini.Sections().empty());
    EXPECT_EQ(ini.Save(), "");
    EXPECT_FALSE(fs::exists(SaveDir() + "/saves/one/settings.ini"));

    ASSERT_TRUE(ini.WriteString("audio", "volume", "7"));
    const std::string text = ini.Save();
    EXPECT_FALSE(ini.IsDirty());
    EXPECT_EQ(qxtest::ReadFile(SaveDir() + "/saves/one/settings.ini"), text);
    EXPECT_EQ(text, "[audio]\r\nvolume=\"7\"\r\n");
}

TEST_F(IniFiles, ReadsTheSaveAreaCopyFirstThenTheGamesOwn) {
    qxtest::WriteFile(GameDir() + "/both.ini", "[s]\nk=game\n");
    qxtest::WriteFile(GameDir() + "/game.ini", "[s]\nk=game\n");
    fs::create_directories(SaveDir());
    qxtest::WriteFile(SaveDir() + "/both.ini", "[s]\nk=save\n");

    IniFile ini;
    EXPECT_TRUE(ini.Load("both.ini", false));
    EXPECT_EQ(ini.ReadString("s", "k", ""), "save");
    EXPECT_TRUE(ini.Load("game.ini", false));
    EXPECT_EQ(ini.ReadString("s", "k", ""), "game");
    // An absolute name inside the game's folder reads that file, as "options.ini" is read.
    EXPECT_TRUE(ini.Load(GameDir() + "/game.ini", true));
    EXPECT_EQ(ini.ReadString("s", "k", ""), "game");
    EXPECT_NE(DebugLog().find(GameDir() + "/game.ini file contents: [s]\nk=game\n\n"), std::string::npos);

    // Written back, a file read from the game's folder lands in the save area.
    ini.WriteString("s", "k", "changed");
    ini.Save();
    EXPECT_EQ(qxtest::ReadFile(GameDir() + "/game.ini"), "[s]\nk=game\n");
    EXPECT_EQ(qxtest::ReadFile(SaveDir() + "/game.ini"), "[s]\r\nk=\"changed\"\r\n");
}

TEST_F(IniFiles, NamesOutsideTheAllowedFoldersAreRefused) {
    qxtest::WriteFile(dir_.File("outside.ini"), "[s]\nk=secret\n");
    const std::string names[] = {"../outside.ini", "../../outside.ini", dir_.File("outside.ini"),
                                 "a/../../outside.ini", "/tmp", std::string("x\0/../../y.ini", 14), ""};
    for (const std::string& name : names) {
        IniFile ini;
        EXPECT_FALSE(ini.Load(name, false)) << name;
        ini.WriteString("s", "k", "overwritten");
        ini.Save();
        EXPECT_TRUE(ini.IsDirty()) << "a refused write is not reported as saved: " << name;
    }
    EXPECT_EQ(qxtest::ReadFile(dir_.File("outside.ini")), "[s]\nk=secret\n");
    EXPECT_NE(DebugLog().find("Error! not allowing save with filename '../outside.ini'\n"), std::string::npos);
}

// The current directory never stands in for a missing save area (with the home folder as the
// current directory, a game would overwrite the user's own files).
TEST_F(IniFiles, WithoutASaveFolderNothingIsWrittenIntoTheCurrentDirectory) {
    LoadGame("");
    const std::string here = dir_.File("here");
    fs::create_directories(here);
    const fs::path oldCwd = fs::current_path();
    fs::current_path(here);
    IniFile ini;
    ini.Load("settings.ini", false);
    ini.WriteString("s", "k", "v");
    ini.Save();
    fs::current_path(oldCwd);
    EXPECT_TRUE(fs::is_empty(here));
    EXPECT_NE(DebugLog().find("Error! not allowing save with filename"), std::string::npos);
}

TEST_F(IniFiles, RoamingGamesSaveUnderTheConfigRoot) {
    ScopedEnv configHome("XDG_CONFIG_HOME", dir_.File("config").c_str());
    LoadGame("Game", kInfoRoamingSaves);
    IniFile ini;
    ini.Load("r.ini", false);
    ini.WriteString("s", "k", "v");
    ini.Save();
    EXPECT_TRUE(fs::exists(dir_.File("config/Game/r.ini")));
}

TEST_F(IniFiles, OpenIniOfTheBuiltins) {
    EXPECT_EQ(Ini_Current(), nullptr);
    EXPECT_EQ(Ini_Close(), "");

    Ini_Open("progress.ini");
    ASSERT_NE(Ini_Current(), nullptr);
    Ini_Current()->WriteString("level", "reached", "3");
    Ini_Current()->WriteString("level", "reached", "4");
    // Opening another INI saves this one first.
    Ini_OpenFromString("[m]\nk=v\n");
    EXPECT_EQ(qxtest::ReadFile(SaveDir() + "/progress.ini"), "[level]\r\nreached=\"4\"\r\n");

    Ini_Current()->WriteString("m", "k", "w");
    EXPECT_EQ(Ini_Close(), "[m]\r\nk=\"w\"\r\n");
    EXPECT_EQ(Ini_Current(), nullptr);
    EXPECT_EQ(fs::directory_iterator(SaveDir())->path().filename(), "progress.ini");
}

TEST_F(IniFiles, FlushCommandWritesAtOnceAndKeepsTheIniOpen) {
    Ini_Open("flush.ini");
    Ini_Current()->WriteString("s", "k", "v");
    EXPECT_FALSE(fs::exists(SaveDir() + "/flush.ini"));
    EXPECT_TRUE(Ini_Current()->WriteString("SYSTEM_COMMAND", "INI_FILE_FLUSH", "NOW"));
    EXPECT_EQ(qxtest::ReadFile(SaveDir() + "/flush.ini"), "[s]\r\nk=\"v\"\r\n");
    ASSERT_NE(Ini_Current(), nullptr);
    EXPECT_EQ(Ini_Current()->ReadString("s", "k", ""), "v");
}

}  // namespace
