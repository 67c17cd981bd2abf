// zip_unzip: archives built here with libzip's writer, extracted into the save area.
#include <zip.h>

#include <filesystem>
#include <utility>
#include <vector>

#include "data/Function_File.h"
#include "data/Test_FunctionSupport.h"
#include "data/Zip_Unzip.h"

namespace fs = std::filesystem;

namespace {
// Builds archives on disk, extracts them with zip_unzip and compares the files that appear with
// the bytes that went in. MakeArchive turns a list of Entry records into an archive in the same
// order. The tests check the returned count and the files separately, because refused, empty and
// failed entries are counted as well. Damage is made by editing a finished archive, which needs a
// stored entry so that a chosen byte of the content can be found.
struct Entry {
    std::string name;
    std::string bytes;
    bool folder = false;
    bool stored = false;  // kept uncompressed, so that its bytes can be damaged at a known place
};

// Writes an archive holding `entries` in order.
void MakeArchive(const std::string& path, const std::vector<Entry>& entries) {
    fs::create_directories(fs::path(path).parent_path());
    int error = 0;
    // ZIP_TRUNCATE drops the contents of an archive already at this path, so only the given
    // entries end up in it.
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    // A failed ASSERT leaves only this helper, not the test that called it, which then goes on
    // without a proper archive.
    ASSERT_NE(archive, nullptr);
    for (const Entry& e : entries) {
        if (e.folder) {
            ASSERT_GE(zip_dir_add(archive, e.name.c_str(), ZIP_FL_ENC_UTF_8), 0);
            continue;
        }
        // The last argument 0 means libzip neither copies nor frees the bytes: `entries` must stay
        // alive until zip_close has read them.
        zip_source_t* source = zip_source_buffer(archive, e.bytes.data(), e.bytes.size(), 0);
        ASSERT_NE(source, nullptr);
        // On success the archive takes over the source, so it must not be freed here.
        const zip_int64_t index = zip_file_add(archive, e.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0) << e.name;
        if (e.stored) {
            ASSERT_EQ(zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0), 0);
        }
    }
    // The archive is written only now; errors in reading the sources or writing the file surface
    // here.
    ASSERT_EQ(zip_close(archive), 0);
}

class Unzip : public BuiltinTest {
protected:
    void SetUp() override {
        BuiltinTest::SetUp();
        File_RegisterFunctions();
    }
    void TearDown() override {
        File_ResetState();
        BuiltinTest::TearDown();
    }
};

TEST_F(Unzip, ExtractsFilesIntoTheSaveAreaAndCountsEveryEntry) {
    std::string big(300000, '\0');
    // As 7 is odd, i * 7 runs through all 256 byte values before repeating, so zero bytes and line
    // ends are covered too.
    for (size_t i = 0; i < big.size(); ++i) big[i] = char(i * 7);
    MakeArchive(save_ + "/packs/level.zip",
                {{"sub/", "", true}, {"a.txt", "alpha"}, {"sub/deep/b.bin", big}, {"empty.txt", ""}});
    // The folder, the two files with content and the empty one make 4, though the empty one leaves
    // no file.
    EXPECT_EQ(CallReal("zip_unzip", {"packs\\level.zip", "out"}), 4);
    EXPECT_EQ(qxtest::ReadFile(save_ + "/out/a.txt"), "alpha");
    EXPECT_EQ(qxtest::ReadFile(save_ + "/out/sub/deep/b.bin"), big);
    EXPECT_FALSE(Exists(save_ + "/out/empty.txt")) << "entries of size 0 write nothing";

    // An archive that only the bundle has is read from there; the output still goes to the save area.
    MakeArchive(bundle_ + "/shipped.zip", {{"c.txt", "gamma"}});
    EXPECT_EQ(CallReal("zip_unzip", {"shipped.zip", "from_bundle"}), 1);
    EXPECT_EQ(qxtest::ReadFile(save_ + "/from_bundle/c.txt"), "gamma");
    EXPECT_FALSE(Exists(bundle_ + "/from_bundle"));
}

TEST_F(Unzip, EntriesThatWouldLeaveTheFolderAreRefused) {
    // Each of the first five names leaves the target in its own way. "ok/../../up.txt" goes down
    // one folder and up two, which would land beside "target" in the save area.
    MakeArchive(save_ + "/evil.zip", {{"../escape.txt", "x"},
                                      {"/abs.txt", "x"},
                                      {"ok/../../up.txt", "x"},
                                      {"..\\back.txt", "x"},
                                      {"C:drive.txt", "x"},
                                      {"fine.txt", "ok"}});
    EXPECT_EQ(CallReal("zip_unzip", {"evil.zip", "target"}), 6);
    EXPECT_EQ(qxtest::ReadFile(save_ + "/target/fine.txt"), "ok");
    std::vector<std::string> written;
    // Walks the whole test root and not just the target, so a file that slipped out to a
    // neighbouring folder is found as well.
    for (const auto& e : fs::recursive_directory_iterator(root_)) {
        if (e.is_regular_file() && e.path().filename() != "evil.zip") written.push_back(e.path().string());
    }
    EXPECT_EQ(written, std::vector<std::string>{save_ + "/target/fine.txt"});
    EXPECT_NE(Printed().find("UNZIP: Refusing entry '../escape.txt'"), std::string::npos);

    // The target folder itself must lie in the save area.
    MakeArchive(save_ + "/plain.zip", {{"p.txt", "p"}});
    // The entry is counted although nothing may be written to this target, so the check for the
    // file is what matters.
    EXPECT_EQ(CallReal("zip_unzip", {"plain.zip", "/tmp"}), 1);
    EXPECT_FALSE(Exists("/tmp/p.txt"));
}

TEST_F(Unzip, MissingOrDamagedArchivesGiveZero) {
    EXPECT_EQ(CallReal("zip_unzip", {"none.zip", "out"}), 0);
    EXPECT_NE(Printed().find("Unable to open " + save_ + "/none.zip for decompression\n"), std::string::npos);
    Put(save_ + "/junk.zip", std::string(200, 'P'));
    EXPECT_EQ(CallReal("zip_unzip", {"junk.zip", "out"}), 0);
    // An archive that cannot be opened must not even leave an empty target folder.
    EXPECT_FALSE(Exists(save_ + "/out"));
}

// Entries are streamed piece by piece into a pending file beside their place: one whose data turns
// out damaged only at its end (the checksum) leaves the file that was there whole, and nothing
// beside it.
TEST_F(Unzip, AnEntryReplacesItsFileOnlyOnceAllOfItWasWritten) {
    std::string big(300000, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = char('a' + i % 26);
    MakeArchive(save_ + "/damaged.zip", {{"big.bin", big, false, true}});
    std::string archive = qxtest::ReadFile(save_ + "/damaged.zip");
    // The fixed part of a zip local header is 30 bytes and the name adds 7, so the content starts
    // at byte 37.
    const size_t data = 30 + std::string("big.bin").size();  // the local header, then the bytes
    // Content byte 200000 is 'i' (200000 % 26 = 8) and becomes 'I'. The length stays the same, so
    // only the checksum can tell.
    archive[data + 200000] ^= 0x20;
    qxtest::WriteFile(save_ + "/damaged.zip", archive);
    Put(save_ + "/out/big.bin", "old");

    EXPECT_EQ(CallReal("zip_unzip", {"damaged.zip", "out"}), 1);
    EXPECT_NE(Printed().find("UNZIP: Failed to write compressed file entry :o"), std::string::npos);
    EXPECT_EQ(qxtest::ReadFile(save_ + "/out/big.bin"), "old");
    const auto entries = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(save_ + "/out")) names.push_back(e.path().filename().string());
        return names;
    };
    // Only the old file may be in the folder: a pending file left behind would show up as a second
    // name.
    EXPECT_EQ(entries(), std::vector<std::string>{"big.bin"});

    // The same entry undamaged: it now replaces "old", which shows that the damage alone held it
    // back above.
    MakeArchive(save_ + "/whole.zip", {{"big.bin", big, false, true}});
    EXPECT_EQ(CallReal("zip_unzip", {"whole.zip", "out"}), 1);
    EXPECT_EQ(qxtest::ReadFile(save_ + "/out/big.bin"), big);
    EXPECT_EQ(entries(), std::vector<std::string>{"big.bin"});
}

TEST_F(Unzip, NamesOfTheEntriesCanBeCollected) {
    MakeArchive(save_ + "/n.zip", {{"x/", "", true}, {"x/y.txt", "y"}});
    std::vector<std::string> names;
    // Calls the extraction directly with full paths, as the builtin call used elsewhere passes no
    // list to collect names in.
    EXPECT_EQ(Command_ZipUnzip(save_ + "/n.zip", save_ + "/dest", &names), 2);
    // The names come back as full target paths in archive order, the folder with its trailing
    // slash. The outer parentheses keep the macro from splitting at the comma.
    EXPECT_EQ(names, (std::vector<std::string>{save_ + "/dest/x/", save_ + "/dest/x/y.txt"}));
    EXPECT_EQ(qxtest::ReadFile(save_ + "/dest/x/y.txt"), "y");
}
}  // namespace
