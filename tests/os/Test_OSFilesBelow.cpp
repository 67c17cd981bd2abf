// Work below a root folder: the walk that never follows links, reads that never wait on pipes,
// pending files that replace their place whole or not at all, and the clean-up of what killed
// processes leave behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/Test_Support.h"
#include "os/OS_Files.h"
#include "os/OS_FilesBelow.h"
#include "os/Test_DurableCalls.h"
#include "os/Test_OSEnv.h"

namespace fs = std::filesystem;

namespace {
class FilesBelow : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = tmp_.File("root");
        fs::create_directories(root_ + "/Sub/Deeper");
        fs::create_directories(tmp_.File("outside"));
        qxtest::WriteFile(tmp_.File("outside/victim.txt"), "precious");
        fs::create_directory_symlink(tmp_.File("outside"), root_ + "/link");
        fs::create_symlink(tmp_.File("outside/victim.txt"), root_ + "/flink.txt");
        rootFd_ = OS_OpenFolder(root_);
        ASSERT_TRUE(rootFd_.Valid());
    }

    std::optional<OS_PathAt> Walk(std::string_view rest, unsigned flags = 0) {
        return OS_WalkBelow(rootFd_.Get(), rest, flags);
    }
    // The entries of the root folder whose names start with the pending prefix.
    int PendingFiles() const {
        int n = 0;
        for (const auto& e : fs::directory_iterator(root_)) n += e.path().filename().string().starts_with(".qxsave-");
        return n;
    }
    bool OutsideUntouched() const {
        int entries = 0;
        for (const auto& e : fs::directory_iterator(tmp_.File("outside"))) entries += !e.path().empty();
        return entries == 1 && qxtest::ReadFile(tmp_.File("outside/victim.txt")) == "precious";
    }

    // Writes `bytes` to a pending file for save.dat with the file size limit at `limit` bytes,
    // then commits it, and ends the process: 0 when both the write and the commit failed.
    [[noreturn]] void WriteUnderSizeLimit(rlim_t limit, const std::string& bytes) {
        const rlimit none{0, 0};
        setrlimit(RLIMIT_CORE, &none);
        const rlimit size{limit, limit};
        setrlimit(RLIMIT_FSIZE, &size);
        OS_PendingFile file(*Walk("save.dat"), 0644);
        const bool wrote = file.Write(bytes.data(), bytes.size());
        std::_Exit(!wrote && !file.Commit() ? 0 : 1);
    }

    qxtest::TempDir tmp_;
    std::string root_;
    OS_Fd rootFd_;
};

TEST_F(FilesBelow, TheWalkOpensEachFolderWithoutFollowingLinks) {
    std::optional<OS_PathAt> place = Walk("Sub/Deeper/new.txt");
    ASSERT_TRUE(place);
    EXPECT_EQ(place->name, "new.txt") << "the last part is named, not opened";
    // Empty and "." parts are skipped; ".." and a rest without parts are refused.
    EXPECT_TRUE(Walk("./Sub//x"));
    for (const char* refused : {"", ".", "/", "../x", "Sub/../x", "Sub/.."}) EXPECT_FALSE(Walk(refused)) << refused;
    // A folder link on the way is never followed; a link as the last part is only named.
    EXPECT_FALSE(Walk("link/victim.txt"));
    EXPECT_FALSE(Walk("link/new/x", eWalk_MakeFolders));
    ASSERT_TRUE(Walk("link"));
    EXPECT_FALSE(OS_OpenFolderAt(*Walk("link"), 0).Valid());
    // Missing folders end the walk unless they are made.
    EXPECT_FALSE(Walk("a/b/c.txt"));
    ASSERT_TRUE(Walk("a/b/c.txt", eWalk_MakeFolders));
    EXPECT_TRUE(fs::is_directory(root_ + "/a/b"));
    EXPECT_FALSE(Walk("flink.txt/x", eWalk_MakeFolders)) << "a file where a folder is needed";
    EXPECT_TRUE(OutsideUntouched());
}

TEST_F(FilesBelow, IgnoringCaseTakesTheExactNameFirstThenTheFirstMatchInByteOrder) {
    qxtest::WriteFile(root_ + "/Sub/Deeper/Data.TXT", "upper");
    std::optional<OS_PathAt> place = Walk("sub/deeper/data.txt", eWalk_IgnoreCase);
    ASSERT_TRUE(place);
    EXPECT_EQ(place->name, "Data.TXT");
    EXPECT_FALSE(Walk("sub/deeper/data.txt")) << "without the flag the exact names are needed";
    qxtest::WriteFile(root_ + "/Sub/Deeper/data.TXT", "other");
    EXPECT_EQ(Walk("Sub/Deeper/DATA.txt", eWalk_IgnoreCase)->name, "Data.TXT");
    qxtest::WriteFile(root_ + "/Sub/Deeper/data.txt", "exact");
    EXPECT_EQ(Walk("Sub/Deeper/data.txt", eWalk_IgnoreCase)->name, "data.txt");
    // A name with no match at all stays as it was given, for creating it.
    EXPECT_EQ(Walk("SUB/none.txt", eWalk_IgnoreCase)->name, "none.txt");
    // A folder made on the way takes an existing case variant instead of a second folder.
    ASSERT_TRUE(Walk("SUB/x.txt", eWalk_IgnoreCase | eWalk_MakeFolders));
    EXPECT_FALSE(fs::exists(root_ + "/SUB"));
}

TEST_F(FilesBelow, ReadsTakeRegularFilesOnlyAndNeverWaitOnAPipe) {
    qxtest::WriteFile(root_ + "/plain.txt", "p");
    ASSERT_EQ(mkfifo((root_ + "/pipe").c_str(), 0600), 0);
    EXPECT_TRUE(OS_OpenRegularAt(*Walk("plain.txt")).Valid());
    for (const char* refused : {"pipe", "flink.txt", "Sub", "missing"}) {
        EXPECT_FALSE(OS_OpenRegularAt(*Walk(refused)).Valid()) << refused;
    }
    // The path form trusts its path and follows links, but still refuses the pipe.
    EXPECT_TRUE(OS_OpenRegular((root_ + "/flink.txt").c_str()).Valid());
    EXPECT_FALSE(OS_OpenRegular((root_ + "/pipe").c_str()).Valid());
    EXPECT_FALSE(OS_OpenRegular("/dev/null").Valid());
}

// A terminal named where a file is expected is refused, and opening it never makes it the
// controlling terminal of a process that has none, as the first terminal a session leader opens
// otherwise becomes.
TEST_F(FilesBelow, ATerminalIsRefusedWithoutBecomingTheControllingTerminal) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_TRUE(grantpt(master) == 0 && unlockpt(master) == 0);
    const fs::path terminal = ptsname(master);
    const std::function<bool()> opens[] = {
        [&] { return OS_OpenRegular(terminal.c_str()).Valid(); },
        [&] {
            const auto place = OS_WalkBelow(terminal.parent_path().string(), terminal.filename().string(), 0);
            return place && OS_OpenRegularAt(*place).Valid();
        },
    };
    for (const auto& open : opens) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const bool refused = setsid() >= 0 && !open();
            std::_Exit(refused && ::open("/dev/tty", O_RDWR | O_NOCTTY) < 0 ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    close(master);
}

TEST_F(FilesBelow, RenamesNeverReplaceAndRemovalsNeverFollowLinks) {
    qxtest::WriteFile(root_ + "/a.txt", "a");
    qxtest::WriteFile(root_ + "/b.txt", "b");
    EXPECT_FALSE(OS_RenameNoReplaceAt(rootFd_.Get(), "a.txt", rootFd_.Get(), "b.txt"));
    EXPECT_TRUE(OS_RenameNoReplaceAt(rootFd_.Get(), "a.txt", rootFd_.Get(), "c.txt"));
    EXPECT_EQ(qxtest::ReadFile(root_ + "/c.txt"), "a");

    fs::create_directory_symlink(tmp_.File("outside"), root_ + "/Sub/inner-link");
    EXPECT_TRUE(OS_RemoveTreeAt(rootFd_.Get(), "Sub"));
    EXPECT_TRUE(OS_RemoveTreeAt(rootFd_.Get(), "link"));
    EXPECT_FALSE(fs::exists(root_ + "/Sub"));
    EXPECT_TRUE(OutsideUntouched());
}

// ---- pending files ----

TEST_F(FilesBelow, APendingFileReplacesItsPlaceOnlyWhenCommitted) {
    qxtest::WriteFile(root_ + "/save.dat", "old");
    {
        OS_PendingFile file(*Walk("save.dat"), 0644);
        ASSERT_TRUE(file.Valid());
        EXPECT_TRUE(file.Write("new", 3));
        EXPECT_EQ(PendingFiles(), 1);
        EXPECT_EQ(qxtest::ReadFile(root_ + "/save.dat"), "old");
    }
    EXPECT_EQ(qxtest::ReadFile(root_ + "/save.dat"), "old") << "dropped without a commit";
    EXPECT_EQ(PendingFiles(), 0);

    OS_PendingFile file(*Walk("save.dat"), 0644);
    ASSERT_TRUE(file.Write("new", 3));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(qxtest::ReadFile(root_ + "/save.dat"), "new");
    EXPECT_EQ(PendingFiles(), 0);

    // A link in its place is replaced as a link: what it points to stays.
    OS_PendingFile overLink(*Walk("flink.txt"), 0644);
    ASSERT_TRUE(overLink.Write("mine", 4) && overLink.Commit());
    EXPECT_FALSE(fs::is_symlink(root_ + "/flink.txt"));
    EXPECT_TRUE(OutsideUntouched());
    // A folder in its place is not replaced.
    OS_PendingFile overFolder(*Walk("Sub"), 0644);
    ASSERT_TRUE(overFolder.Write("x", 1));
    EXPECT_FALSE(overFolder.Commit());
    EXPECT_TRUE(fs::is_directory(root_ + "/Sub"));
    EXPECT_EQ(PendingFiles(), 0);
}

// The disk filling up at any byte: the file size limit makes write fail there, as a full disk
// does. The old file stays whole and nothing is left beside it.
TEST_F(FilesBelow, AWriteThatFailsPartWayLeavesTheOldFileAndNoPendingFile) {
    const std::string old(5000, 'o');
    const std::string bigger(9000, 'n');
    qxtest::WriteFile(root_ + "/save.dat", old);
    for (rlim_t limit : {rlim_t(0), rlim_t(1), rlim_t(4096), rlim_t(8999)}) {
        EXPECT_EXIT((signal(SIGXFSZ, SIG_IGN), WriteUnderSizeLimit(limit, bigger)), ::testing::ExitedWithCode(0), "")
            << limit;
        EXPECT_EQ(qxtest::ReadFile(root_ + "/save.dat"), old) << limit;
        EXPECT_EQ(PendingFiles(), 0) << limit;
    }
}

// A process killed while writing (here by the signal a file size limit sends at that byte) leaves
// the old file whole and its pending file behind; the next sweep removes pending files of gone
// processes and keeps those of running ones.
TEST_F(FilesBelow, AKillPartWayLeavesTheOldFileAndAPendingFileThatTheSweepRemoves) {
    const std::string old(5000, 'o');
    const std::string bigger(9000, 'n');
    qxtest::WriteFile(root_ + "/save.dat", old);
    for (rlim_t limit : {rlim_t(0), rlim_t(4096), rlim_t(8999)}) {
        EXPECT_EXIT(WriteUnderSizeLimit(limit, bigger), ::testing::KilledBySignal(SIGXFSZ), "") << limit;
        EXPECT_EQ(qxtest::ReadFile(root_ + "/save.dat"), old) << limit;
        EXPECT_EQ(PendingFiles(), 1) << limit;
        EXPECT_EQ(OS_RemoveStalePendingFiles(rootFd_.Get()), 1);
        EXPECT_EQ(PendingFiles(), 0);
    }

    // Deeper folders are swept too, without following links; other names and live writers stay.
    const std::string mine = ".qxsave-" + std::to_string(getpid()) + "-7";
    qxtest::WriteFile(root_ + "/Sub/Deeper/.qxsave-999999999-1", "stale");
    qxtest::WriteFile(tmp_.File("outside/.qxsave-999999999-2"), "not ours to sweep");
    qxtest::WriteFile(root_ + "/" + mine, "live");
    for (const char* kept : {".qxsave-", ".qxsave-12x-1", ".qxsave-999999999-", ".qxsave-999999999"}) {
        qxtest::WriteFile(root_ + "/" + kept, "other");
    }
    EXPECT_EQ(OS_RemoveStalePendingFiles(rootFd_.Get()), 1);
    EXPECT_FALSE(fs::exists(root_ + "/Sub/Deeper/.qxsave-999999999-1"));
    EXPECT_TRUE(fs::exists(tmp_.File("outside/.qxsave-999999999-2")));
    EXPECT_EQ(PendingFiles(), 5);
}

// ---- what a save puts on disk, and in what order ----

// The file's bytes reach the disk before its name does, and the name only counts once the folder
// holding it is synced; a folder made on the way likewise needs the folder above it synced.
TEST_F(FilesBelow, ASaveSyncsTheFileRenamesItAndSyncsItsFolderAndTheFolderAboveEachNewFolder) {
    struct Case {
        const char* rest;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"a/b/save.dat",
         {"sync a/b/<pending>", "rename a/b/<pending> a/b/save.dat", "sync a/b", "sync a", "sync ."}},
        {"a/b/save.dat", {"sync a/b/<pending>", "rename a/b/<pending> a/b/save.dat", "sync a/b"}},
        {"a/c/save.dat", {"sync a/c/<pending>", "rename a/c/<pending> a/c/save.dat", "sync a/c", "sync a"}},
        {"Sub/Deeper/save.dat",
         {"sync Sub/Deeper/<pending>", "rename Sub/Deeper/<pending> Sub/Deeper/save.dat", "sync Sub/Deeper"}},
        {"save.dat", {"sync <pending>", "rename <pending> save.dat", "sync ."}},
    };
    qxtest::DurableCallRecorder recorder(root_);
    for (const Case& c : cases) {
        recorder.Calls().clear();
        OS_PendingFile file(*Walk(c.rest, eWalk_MakeFolders), 0644);
        ASSERT_TRUE(file.Write("x", 1) && file.Commit()) << c.rest;
        EXPECT_EQ(recorder.Calls(), c.calls) << c.rest;
        EXPECT_EQ(qxtest::ReadFile(root_ + "/" + c.rest), "x") << c.rest;
    }
}

// A folder made for its own sake (not for a save) needs the same: the folder it was made in synced,
// then the one above each folder made on the way, innermost first.
TEST_F(FilesBelow, FoldersMadeAtAPlaceOrAsATreeAreSyncedIntoTheFoldersAboveThem) {
    struct Case {
        bool tree;  // OS_MakeFolderTree, else a walk and OS_OpenFolderAt
        const char* path;  // below the root; for a tree, a path starting "./" is passed as it is
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {false, "a/b/c", {"sync a/b", "sync a", "sync ."}},
        {false, "a/b/c", {}},
        {false, "a/d", {"sync a"}},
        {false, "Sub/Deeper", {}},
        {true, "t/u/v", {"sync t/u", "sync t", "sync ."}},
        {true, "t/u/v", {}},
        {true, "t/w", {"sync t"}},
        {true, "./r/s", {"sync r", "sync ."}},
    };
    const fs::path oldCwd = fs::current_path();
    fs::current_path(root_);
    qxtest::DurableCallRecorder recorder(root_);
    for (const Case& c : cases) {
        recorder.Calls().clear();
        const std::string path = c.path;
        if (!c.tree) {
            EXPECT_TRUE(OS_OpenFolderAt(*Walk(path, eWalk_MakeFolders), eWalk_MakeFolders).Valid()) << path;
        } else {
            EXPECT_TRUE(OS_MakeFolderTree(path.starts_with("./") ? path : root_ + "/" + path, 0700)) << path;
        }
        EXPECT_EQ(recorder.Calls(), c.calls) << path;
        EXPECT_TRUE(fs::is_directory(root_ + "/" + path)) << path;
    }
    fs::current_path(oldCwd);
}

TEST_F(FilesBelow, ASaveWhoseFileCannotBeSyncedLeavesTheOldFile) {
    struct FailingSyncs {
        FailingSyncs() { OS_FilesBelow_SetDurableCalls({[](int) { return errno = EIO, -1; }, renameat}); }
        ~FailingSyncs() { OS_FilesBelow_Reset(); }
    } failing;
    qxtest::WriteFile(root_ + "/save.dat", "old");
    OS_PendingFile file(*Walk("save.dat"), 0644);
    ASSERT_TRUE(file.Write("new", 3));
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(qxtest::ReadFile(root_ + "/save.dat"), "old");
    EXPECT_EQ(PendingFiles(), 0);
}

// ---- the temporary folder and signals ----

TEST(OSFilesSignals, SigtermBeforeTheWindowRemovesTheTemporaryFolder) {
    for (int sig : {SIGTERM, SIGINT}) {
        qxtest::TempDir base;
        ScopedEnv tmpdir("TMPDIR", base.Path().c_str());
        EXPECT_EXIT(
            {
                signal(sig, SIG_DFL);
                OS_Files_Reset();
                const std::string temp = OS_TempDirectory();
                qxtest::WriteFile(temp + "/work.bin", "w");
                raise(sig);
                std::_Exit(0);
            },
            ::testing::KilledBySignal(sig), "");
        EXPECT_TRUE(fs::is_empty(base.Path())) << "signal " << sig;
    }
}

TEST(OSFilesSignals, ReleasingTheSignalsGivesThemBackToTheirDefault) {
    qxtest::TempDir base;
    ScopedEnv tmpdir("TMPDIR", base.Path().c_str());
    EXPECT_EXIT(
        {
            signal(SIGTERM, SIG_DFL);
            OS_Files_Reset();
            OS_TempDirectory();
            OS_Files_ReleaseSignals();
            struct sigaction action{};
            sigaction(SIGTERM, nullptr, &action);
            std::_Exit(action.sa_handler == SIG_DFL ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // A handler someone else installed is left alone.
    EXPECT_EXIT(
        {
            signal(SIGTERM, SIG_IGN);
            OS_Files_Reset();
            OS_TempDirectory();
            struct sigaction action{};
            sigaction(SIGTERM, nullptr, &action);
            std::_Exit(action.sa_handler == SIG_IGN ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
}  // namespace
