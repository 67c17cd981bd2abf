/*
 * Checks how the program finds its own folder, its save folders and its temporary folder, and how
 * it makes and removes folder trees. ScopedEnv sets the environment variables these answers depend
 * on, and files are made in throwaway folders, so results can be compared with exact paths. The
 * temporary folder is state kept between calls: OS_TempDirectory repeats the same path until a
 * shutdown or reset removes the folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "common/Test_Support.h"
#include "os/OS_Files.h"
#include "os/Test_OSEnv.h"

namespace fs = std::filesystem;

TEST(OSFiles, ProgramDirectoryIsTheFolderOfThisTestProgram) {
    OS_Files_Reset();
    std::string dir = OS_ProgramDirectory();
    ASSERT_FALSE(dir.empty());
    EXPECT_NE(dir.back(), '/');
    // Compares the folders themselves rather than their spelling, so a path through a link still
    // matches.
    EXPECT_TRUE(fs::equivalent(dir, qxtest::BinaryDir()));
}

TEST(OSFiles, SaveAreaRootFollowsXdgAndFallsBackToHome) {
    struct Case {
        const char* xdg;
        bool roaming;
        const char* expected;
    };
    const Case cases[] = {
        {"/x/data", false, "/x/data"},
        {"/x/data//", false, "/x/data"},
        {nullptr, false, "/h/.local/share"},
        {"", false, "/h/.local/share"},
        {"relative/data", false, "/h/.local/share"},  // relative XDG values are ignored
        {"/x/config", true, "/x/config"},
        {nullptr, true, "/h/.config"},
        {"relative", true, "/h/.config"},
    };
    // The trailing slash must not show up doubled in the fallback paths.
    ScopedEnv home("HOME", "/h/");
    for (const Case& c : cases) {
        ScopedEnv xdg(c.roaming ? "XDG_CONFIG_HOME" : "XDG_DATA_HOME", c.xdg);
        // The variable for the other kind of folder holds a wrong path, so reading the wrong one
        // shows up in the result.
        ScopedEnv other(c.roaming ? "XDG_DATA_HOME" : "XDG_CONFIG_HOME", "/wrong");
        EXPECT_EQ(OS_SaveAreaRoot(c.roaming), c.expected)
            << (c.xdg ? c.xdg : "(unset)") << " roaming " << c.roaming;
    }
}

TEST(OSFiles, SaveFolderIsNamedButOnlyMadeWhenAsked) {
    qxtest::TempDir tmp;
    ScopedEnv data("XDG_DATA_HOME", tmp.File("deep/data").c_str());
    ScopedEnv config("XDG_CONFIG_HOME", tmp.File("deep/config").c_str());

    EXPECT_EQ(OS_SaveFolder("My Game", false), tmp.File("deep/data/My Game/"));
    EXPECT_EQ(OS_SaveFolder("My Game", true), tmp.File("deep/config/My Game/"));
    EXPECT_FALSE(fs::exists(tmp.File("deep"))) << "naming the folder makes nothing";
    // Names that only look like dots, or hold two dots without a separator, are ordinary names.
    EXPECT_EQ(OS_SaveFolder("...", false), tmp.File("deep/data/.../"));
    EXPECT_EQ(OS_SaveFolder("a..b", false), tmp.File("deep/data/a..b/"));

    // A fixed umask makes the mode check mean something: parents made with the usual 0777 would
    // end up 0755 under 022, while 0700 passes through unchanged.
    mode_t old = umask(022);
    EXPECT_TRUE(OS_MakeFolderTree(tmp.File("deep/data/My Game"), 0700));
    umask(old);
    struct stat st{};
    ASSERT_EQ(stat(tmp.File("deep/data").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "missing parents are private too";
    EXPECT_TRUE(OS_MakeFolderTree(tmp.File("deep/data/My Game"), 0700)) << "an existing folder is fine";
}

TEST(OSFiles, SaveFolderRefusesNamesThatCannotNameOneFolder) {
    qxtest::TempDir tmp;
    ScopedEnv data("XDG_DATA_HOME", tmp.File("data").c_str());
    // The explicit length 3 keeps the null byte inside the name; without it the string would stop
    // at "a", an ordinary name.
    const std::string refused[] = {"",     ".",    "..",      "a/b", "../up",           "/abs",
                                   "a\\b", "..\\up", std::string("a\0b", 3), std::string(256, 'n')};
    for (const std::string& name : refused) {
        EXPECT_FALSE(OS_IsUsableFolderName(name)) << name;
        EXPECT_EQ(OS_SaveFolder(name, false), "") << name;
    }
    // 255 bytes is the longest name common Linux file systems take, so this and the 256 above sit
    // on either side of the limit.
    EXPECT_TRUE(OS_IsUsableFolderName(std::string(255, 'n')));
}

TEST(OSFiles, FolderTreeFailsWhereAFileBlocksIt) {
    qxtest::TempDir tmp;
    qxtest::WriteFile(tmp.File("data"), "not a folder");
    // The file blocks the path part way here, and as its last part in the next call.
    EXPECT_FALSE(OS_MakeFolderTree(tmp.File("data/Game"), 0700));
    EXPECT_FALSE(OS_MakeFolderTree(tmp.File("data"), 0700));
}

TEST(OSFiles, TempFolderIsPrivateStableAndRemovedWithoutFollowingLinks) {
    qxtest::TempDir base;
    qxtest::TempDir outside;
    ScopedEnv tmpdir("TMPDIR", base.Path().c_str());
    // Drops a folder remembered from before, so that the next one is made under the new TMPDIR.
    OS_Files_Reset();

    std::string temp = OS_TempDirectory();
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(OS_TempDirectory(), temp);
    EXPECT_EQ(fs::path(temp).parent_path(), fs::path(base.Path()));
    struct stat st{};
    ASSERT_EQ(stat(temp.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    qxtest::WriteFile(outside.File("keep.txt"), "keep");
    fs::create_directory(outside.File("keepdir"));
    qxtest::WriteFile(outside.File("keepdir/inner.txt"), "inner");
    fs::create_directories(temp + "/sub/deeper");
    qxtest::WriteFile(temp + "/sub/deeper/file.bin", "x");
    qxtest::WriteFile(temp + "/top.txt", "y");
    // One link lies at the top and one a level down, to a file and to a folder, so following
    // either during removal would destroy something in the outside folder.
    fs::create_symlink(outside.File("keep.txt"), temp + "/link-to-file");
    fs::create_directory_symlink(outside.File("keepdir"), temp + "/sub/link-to-dir");

    OS_Files_Shutdown();
    EXPECT_FALSE(fs::exists(fs::symlink_status(temp)));
    EXPECT_EQ(qxtest::ReadFile(outside.File("keep.txt")), "keep");
    EXPECT_EQ(qxtest::ReadFile(outside.File("keepdir/inner.txt")), "inner");

    OS_Files_Shutdown();  // a second shutdown has nothing to do
    std::string again = OS_TempDirectory();
    EXPECT_FALSE(again.empty());
    EXPECT_NE(again, temp);
    // A reset has to delete the folder as well as forget it, or it would be left on disk.
    OS_Files_Reset();
    EXPECT_FALSE(fs::exists(again));
}

TEST(OSFiles, RemoveTreeOnALinkRemovesOnlyTheLink) {
    qxtest::TempDir tmp;
    fs::create_directory(tmp.File("target"));
    qxtest::WriteFile(tmp.File("target/a.txt"), "a");
    fs::create_directory_symlink(tmp.File("target"), tmp.File("link"));

    EXPECT_TRUE(OS_RemoveTree(tmp.File("link")));
    // symlink_status looks at the link itself; a plain exists would follow it and report on the
    // target.
    EXPECT_FALSE(fs::exists(fs::symlink_status(tmp.File("link"))));
    EXPECT_EQ(qxtest::ReadFile(tmp.File("target/a.txt")), "a");
    // A path that is already gone counts as removed, while an empty path is an error.
    EXPECT_TRUE(OS_RemoveTree(tmp.File("missing")));
    EXPECT_FALSE(OS_RemoveTree(""));
}

// Test programs never reach the user's real save folders (tests/common/Test_Environment.cpp).
TEST(OSFiles, TestProgramsRunWithPrivateXdgHomes) {
    const std::string temp = fs::temp_directory_path().string();
    for (const bool roaming : {false, true}) {
        const std::string root = OS_SaveAreaRoot(roaming);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(root.rfind(temp + "/qxhome-", 0), 0u) << root;
    }
}
