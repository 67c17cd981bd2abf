// Whole-file helpers, directory helpers and the buffer-backed stdio-like files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/MemoryManager.h"
#include "data/File_Manage.h"
#include "data/LoadSave_FOpen.h"
#include "data/LoadSave_Files.h"
#include "data/Test_FileFixture.h"
#include "os/Test_DurableCalls.h"

namespace {
// The bytes of a whole-file read as a text, freeing the block; "<null>" when nothing was read.
std::string Take(uint8_t* block, int32_t size) {
    if (!block) return "<null>";
    std::string bytes(reinterpret_cast<const char*>(block), size_t(size));
    MemoryManager_Free(block);
    return bytes;
}

std::string ReadSave(const char* name) {
    int32_t size = -1;
    uint8_t* block = LoadSave_ReadSaveFile(name, &size);
    return Take(block, size);
}

std::string ReadBundle(const char* name) {
    int32_t size = -1;
    uint8_t* block = LoadSave_ReadBundleFile(name, &size);
    return Take(block, size);
}

mode_t ModeOf(const std::string& path) {
    struct stat st{};
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Everything a buffer file holds from its start, read through the layer.
std::string Contents(BufferFile* f) {
    BufferFile_Seek(f, 0, 0);
    std::string bytes(size_t(f->buffer->m_size), '\0');
    bytes.resize(size_t(BufferFile_Read(bytes.data(), 1, int32_t(bytes.size()), f)));
    return bytes;
}
}  // namespace

using FileLayer = FileLayerTest;

TEST_F(FileLayer, WrittenFilesLandInTheSaveAreaAndAreFoundAgain) {
    ASSERT_TRUE(LoadSave_WriteFile("saves\\one\\game.dat", "abc", 3));
    EXPECT_EQ(qxtest::ReadFile(save_ + "/saves/one/game.dat"), "abc");
    EXPECT_EQ(ReadSave("saves/one/game.dat"), "abc");
    EXPECT_EQ(ReadSave((save_ + "/saves/one/game.dat").c_str()), "abc");
    EXPECT_TRUE(LoadSave_SaveFileExists("saves/one/game.dat"));
    EXPECT_FALSE(LoadSave_BundleFileExists("saves/one/game.dat"));

    // Writing again replaces the file whole; an empty write leaves an empty file.
    ASSERT_TRUE(LoadSave_WriteFile("saves/one/game.dat", "xy", 2));
    EXPECT_EQ(ReadSave("saves/one/game.dat"), "xy");
    ASSERT_TRUE(LoadSave_WriteFile("empty.dat", nullptr, 0));
    EXPECT_EQ(ReadSave("empty.dat"), "");
    // Nothing else was left beside the files.
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(save_ + "/saves/one")) entries += !e.path().empty();
    EXPECT_EQ(entries, 1);

    EXPECT_TRUE(LoadSave_DeleteFile("saves/one/game.dat"));
    EXPECT_FALSE(Exists(save_ + "/saves/one/game.dat"));
    EXPECT_FALSE(LoadSave_DeleteFile("saves/one/game.dat"));
}

TEST_F(FileLayer, FilesGetSharedOrPrivateModes) {
    mode_t old = umask(022);
    ASSERT_TRUE(LoadSave_WriteFile("plain.txt", "p", 1));
    ASSERT_TRUE(LoadSave_WriteFile("secure.dat", "s", 1, eFileAccess_Private));
    // A private write over an existing shared file makes it private too.
    ASSERT_TRUE(LoadSave_WriteFile("plain2.txt", "p", 1));
    ASSERT_TRUE(LoadSave_WriteFile("plain2.txt", "s", 1, eFileAccess_Private));
    umask(old);
    EXPECT_EQ(ModeOf(save_ + "/plain.txt"), 0644u);
    EXPECT_EQ(ModeOf(save_ + "/secure.dat"), 0600u);
    EXPECT_EQ(ModeOf(save_ + "/plain2.txt"), 0600u);
}

TEST_F(FileLayer, WritesThatCannotHappenFailAndKeepWhatWasThere) {
    EXPECT_FALSE(LoadSave_WriteFile((root_ + "/elsewhere/x.txt").c_str(), "x", 1));
    EXPECT_FALSE(Exists(root_ + "/elsewhere"));
    // A file where a folder is needed.
    Put(save_ + "/blocker", "keep");
    EXPECT_FALSE(LoadSave_WriteFile("blocker/x.dat", "x", 1));
    // A folder where the file would go.
    std::filesystem::create_directories(save_ + "/folder");
    EXPECT_FALSE(LoadSave_WriteFile("folder", "x", 1));
    EXPECT_TRUE(std::filesystem::is_directory(save_ + "/folder"));
    EXPECT_EQ(qxtest::ReadFile(save_ + "/blocker"), "keep");
    EXPECT_FALSE(LoadSave_WriteFile("neg.dat", "x", -1));
    EXPECT_FALSE(LoadSave_WriteFile("null.dat", nullptr, 4));
}

// A save into folders it makes is on disk only once each new folder's entry is.
TEST_F(FileLayer, ASaveIntoNewFoldersSyncsTheFolderAboveEachOfThem) {
    qxtest::DurableCallRecorder recorder(save_);
    ASSERT_TRUE(LoadSave_WriteFile("slots\\one/save.dat", "x", 1));
    const std::vector<std::string> calls = {"sync slots/one/<pending>", "rename slots/one/<pending> slots/one/save.dat",
                                            "sync slots/one", "sync slots", "sync ."};
    EXPECT_EQ(recorder.Calls(), calls);
}

// Folders made by directory_create, and the save area with its missing parents made on its first
// use, last only once the folder above each of them is synced, innermost first.
TEST_F(FileLayer, NewFoldersAndANewSaveAreaAreSyncedIntoTheFoldersAboveThem) {
    const std::string area = ".local/share/Game";
    struct Case {
        bool saveAreaGone;
        std::function<bool()> make;
        std::vector<std::string> calls;
    };
    const std::vector<std::string> newArea = {"sync .local/share", "sync .local", "sync ."};
    const auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Case cases[] = {
        {true, [] { return File_NameDirectoryCreate("a\\b"); },
         join(newArea, {"sync " + area + "/a", "sync " + area})},
        {false, [] { return File_NameDirectoryCreate("a/b"); }, {}},
        {false, [] { return File_NameDirectoryCreate("a/c"); }, {"sync " + area + "/a"}},
        {true, [] { return LoadSave_WriteFile("one.dat", "x", 1); },
         join(newArea, {"sync " + area + "/<pending>", "rename " + area + "/<pending> " + area + "/one.dat",
                        "sync " + area})},
    };
    qxtest::DurableCallRecorder recorder(home_);
    for (size_t i = 0; i < std::size(cases); ++i) {
        if (cases[i].saveAreaGone) std::filesystem::remove_all(home_ + "/.local");
        recorder.Calls().clear();
        EXPECT_TRUE(cases[i].make()) << i;
        EXPECT_EQ(recorder.Calls(), cases[i].calls) << i;
    }
}

TEST_F(FileLayer, WholeFileReads) {
    Put(root_ + "/plain.bin", std::string("a\0b", 3));
    Put(root_ + "/empty.bin", "");
    int32_t size = -1;
    uint8_t* block = LoadSave_ReadWholeFile((root_ + "/empty.bin").c_str(), &size);
    ASSERT_NE(block, nullptr);  // one zero byte for an empty file
    EXPECT_EQ(size, 0);
    EXPECT_EQ(block[0], 0);
    MemoryManager_Free(block);
    block = LoadSave_ReadWholeFile((root_ + "/plain.bin").c_str(), &size);
    EXPECT_EQ(Take(block, size), std::string("a\0b", 3));
    EXPECT_EQ(LoadSave_ReadWholeFile((root_ + "/missing.bin").c_str(), &size), nullptr);
    EXPECT_EQ(LoadSave_ReadWholeFile(root_.c_str(), &size), nullptr);
    EXPECT_EQ(LoadSave_ReadWholeFile("/dev/null", &size), nullptr);
    EXPECT_EQ(LoadSave_ReadWholeFile(nullptr, &size), nullptr);
    EXPECT_TRUE(LoadSave_FileExists((root_ + "/plain.bin").c_str()));
    EXPECT_FALSE(LoadSave_FileExists(root_.c_str()));
}

TEST_F(FileLayer, ReadsThatMissLookAgainIgnoringCase) {
    Put(bundle_ + "/Data/Level1.TXT", "level");
    EXPECT_EQ(ReadBundle("data/level1.txt"), "level");
    EXPECT_EQ(ReadBundle("DATA\\LEVEL1.txt"), "level");
    EXPECT_TRUE(LoadSave_BundleFileExists("data/LEVEL1.txt"));
    EXPECT_EQ(ReadBundle("data/level2.txt"), "<null>");
    // An exact match wins over a case-insensitive one.
    Put(bundle_ + "/data/level1.txt", "exact");
    EXPECT_EQ(ReadBundle("data/level1.txt"), "exact");
    // The whitelist compares exactly.
    std::string chosen = root_ + "/Picked.txt";
    Put(chosen, "picked");
    LoadSave_AddSaveWhitelistEntry(eWhitelist_Read, chosen.c_str(), false);
    EXPECT_EQ(ReadBundle((root_ + "/picked.txt").c_str()), "<null>");
    EXPECT_EQ(ReadBundle(chosen.c_str()), "picked");
}

TEST_F(FileLayer, OpeningForReadingPrefersTheBundle) {
    Put(bundle_ + "/both.txt", "bundle");
    Put(save_ + "/both.txt", "save");
    Put(save_ + "/saved.txt", "only saved");
    BufferFile* f = BufferFile_Open("both.txt", "r");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Contents(f), "bundle");
    EXPECT_TRUE(BufferFile_Close(f));
    f = BufferFile_Open("saved.txt", "r");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Contents(f), "only saved");
    EXPECT_TRUE(BufferFile_Close(f));
    EXPECT_EQ(BufferFile_Open("missing.txt", "r"), nullptr);
    EXPECT_EQ(BufferFile_Open("missing.txt", "rt"), nullptr);
}

TEST_F(FileLayer, WritableFilesAreSavedOnCloseIntoTheSaveArea) {
    Put(bundle_ + "/cfg.txt", "from bundle");
    BufferFile* f = BufferFile_Open("cfg.txt", "r+");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(BufferFile_Write("FROM", 1, 4, f), 4);
    EXPECT_FALSE(Exists(save_ + "/cfg.txt"));  // nothing reaches the disk before closing
    EXPECT_TRUE(BufferFile_Close(f));
    EXPECT_EQ(qxtest::ReadFile(save_ + "/cfg.txt"), "FROM bundle");
    EXPECT_EQ(qxtest::ReadFile(bundle_ + "/cfg.txt"), "from bundle");

    // "w" starts empty even when the file exists.
    f = BufferFile_Open("cfg.txt", "w");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->buffer->m_size, 0);
    EXPECT_EQ(BufferFile_Write("new", 1, 3, f), 3);
    EXPECT_TRUE(BufferFile_Close(f));
    EXPECT_EQ(qxtest::ReadFile(save_ + "/cfg.txt"), "new");

    // "a" of a missing file: empty and writable, and closing it leaves an empty file.
    f = BufferFile_Open("log/new.txt", "a");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(BufferFile_Close(f));
    EXPECT_TRUE(Exists(save_ + "/log/new.txt"));
    EXPECT_EQ(qxtest::ReadFile(save_ + "/log/new.txt"), "");

    // "a" of an existing file appends.
    Put(save_ + "/log.txt", "new");
    f = BufferFile_Open("log.txt", "a");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(BufferFile_Tell(f), 3);
    BufferFile_Write("er", 1, 2, f);
    EXPECT_TRUE(BufferFile_Close(f));
    EXPECT_EQ(qxtest::ReadFile(save_ + "/log.txt"), "newer");

    // A writable file whose name has no place in the save area fails on close.
    f = BufferFile_Open((root_ + "/elsewhere.txt").c_str(), "w");
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(BufferFile_Close(f));
    EXPECT_FALSE(Exists(root_ + "/elsewhere.txt"));
}

TEST_F(FileLayer, TextModeSkipsTheByteOrderMark) {
    Put(bundle_ + "/bom.txt", "\xEF\xBB\xBFhi");
    Put(bundle_ + "/short.txt", "\xEF\xBB");
    BufferFile* f = BufferFile_Open("bom.txt", "rt");
    EXPECT_EQ(BufferFile_Getc(f), 'h');
    BufferFile_Close(f);
    f = BufferFile_Open("bom.txt", "r");
    EXPECT_EQ(BufferFile_Getc(f), 0xEF);
    BufferFile_Close(f);
    f = BufferFile_Open("short.txt", "rt");
    EXPECT_EQ(BufferFile_Tell(f), 0);
    BufferFile_Close(f);
}

TEST_F(FileLayer, WriteTextEndsLinesWithCarriageReturns) {
    BufferFile* f = BufferFile_Open("t.txt", "w");
    EXPECT_EQ(BufferFile_WriteText(f, "a\nb\r\nc"), 7);
    EXPECT_EQ(BufferFile_WriteText(f, "\n"), 2);
    EXPECT_EQ(BufferFile_WriteText(f, ""), 0);
    EXPECT_EQ(BufferFile_WriteText(f, nullptr), 0);
    EXPECT_EQ(Contents(f), "a\r\nb\r\nc\r\n");
    BufferFile_Close(f);
}

TEST_F(FileLayer, CharactersNumbersAndLineEnds) {
    Put(bundle_ + "/n.txt", "  12.5e1xyz\r\n-3");
    BufferFile* f = BufferFile_Open("n.txt", "r");
    double value = -1;
    EXPECT_EQ(BufferFile_ReadReal(f, &value), 6);
    EXPECT_EQ(value, 125.0);
    EXPECT_EQ(BufferFile_Tell(f), 8);
    EXPECT_EQ(BufferFile_ReadReal(f, &value), 0);  // "xyz" is no number: no move
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(BufferFile_Tell(f), 8);
    EXPECT_FALSE(BufferFile_Eol(f));
    BufferFile_Seek(f, 3, 1);
    EXPECT_TRUE(BufferFile_Eol(f));
    // The last number ends at the end of the file with no terminator after it.
    EXPECT_EQ(BufferFile_ReadReal(f, &value), 2);
    EXPECT_EQ(value, -3.0);
    EXPECT_TRUE(BufferFile_Eof(f));
    EXPECT_TRUE(BufferFile_Eol(f));
    EXPECT_EQ(BufferFile_Getc(f), -1);
    EXPECT_EQ(BufferFile_Tell(f), 16);  // the cursor still moves past the end
    EXPECT_EQ(BufferFile_ReadReal(f, &value), 0);

    EXPECT_EQ(BufferFile_Seek(f, 2, 2), 13);
    EXPECT_EQ(BufferFile_Seek(f, 5, 7), 13);  // unknown origin: no move
    char bytes[8] = {};
    EXPECT_EQ(BufferFile_Read(bytes, 4, 2, f), 2);  // clipped at the end
    EXPECT_EQ(std::string(bytes), "-3");
    EXPECT_EQ(BufferFile_Read(bytes, -1, 2, f), 0);
    BufferFile_Close(f);
}
