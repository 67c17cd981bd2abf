// The save area and the bundle hold against what a hostile script or a careless user plants in
// them: links to folders and files outside, pipes, and names that differ only in case. Every
// builtin that reaches a file is tried the way a script would call it.
#include <sys/stat.h>
#include <zip.h>

#include <filesystem>
#include <functional>

#include "data/Buffer_Table.h"
#include "data/DS_Pool.h"
#include "data/DS_SecureMap.h"
#include "data/Function_Buffer.h"
#include "data/Function_Data_Structures.h"
#include "data/Test_FunctionSupport.h"

namespace fs = std::filesystem;

namespace {
class FileLinks : public FileFamilyTest {
protected:
    void SetUp() override {
        FileFamilyTest::SetUp();
        DS_ResetState();
        Buffer_Reset();
        DS_SetMachineIdSource([] { return std::string("machine"); });
        Buffer_RegisterFunctions();
        DS_RegisterFunctions();
        outside_ = root_ + "/outside";
        Put(outside_ + "/victim.txt", "precious");
        Put(outside_ + "/pack.zip", "");
        MakeArchive(outside_ + "/pack.zip");
        MakeArchive(save_ + "/pack.zip");
        Put(save_ + "/a.txt", "mine");
        for (const std::string& folder : {save_, bundle_}) {
            fs::create_directory_symlink(outside_, folder + "/link");
            fs::create_symlink(outside_ + "/victim.txt", folder + "/flink.txt");
        }
        before_ = OutsideListing();
    }
    void TearDown() override {
        DS_SetMachineIdSource(nullptr);
        Buffer_Reset();
        DS_ResetState();
        FileFamilyTest::TearDown();
    }

    static void MakeArchive(const std::string& path) {
        int error = 0;
        zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        ASSERT_NE(archive, nullptr);
        static const char kBytes[] = "unpacked";
        zip_source_t* source = zip_source_buffer(archive, kBytes, sizeof kBytes - 1, 0);
        ASSERT_GE(zip_file_add(archive, "unpacked.txt", source, 0), 0);
        ASSERT_EQ(zip_close(archive), 0);
    }

    // Every entry outside with its size, and the victim's bytes: what no builtin may change.
    std::string OutsideListing() const {
        std::string listing = qxtest::ReadFile(outside_ + "/victim.txt") + "\n";
        for (const auto& e : fs::recursive_directory_iterator(outside_)) {
            listing += e.path().filename().string() + " " + std::to_string(e.is_regular_file() ? e.file_size() : 0) + "\n";
        }
        return listing;
    }

    std::string outside_, before_;
};

// Writes, renames, deletes and folders through a folder link or onto a file link: each either
// fails or stays inside the save area (a file link is replaced as a link).
TEST_F(FileLinks, NothingIsWrittenChangedOrDeletedThroughAPlantedLink) {
    const std::pair<const char*, std::function<void()>> attempts[] = {
        {"file_text_open_write",
         [&] {
             const double f = CallReal("file_text_open_write", {"link/new.txt"});
             Do("file_text_write_string", {f, "x"});
             Do("file_text_close", {f});
         }},
        {"file_text_open_append",
         [&] {
             const double f = CallReal("file_text_open_append", {"link/victim.txt"});
             Do("file_text_write_string", {f, "x"});
             Do("file_text_close", {f});
         }},
        {"file_bin_open",
         [&] {
             const double f = CallReal("file_bin_open", {"link/victim.txt", 2});
             Do("file_bin_write_byte", {f, 65});
             Do("file_bin_close", {f});
         }},
        {"file_open_write",
         [&] {
             Do("file_open_write", {"link/victim.txt"});
             Do("file_write_string", {"x"});
             Do("file_close");
         }},
        {"buffer_save",
         [&] {
             const double b = CallReal("buffer_create", {4, 1, 1});
             Do("buffer_save", {b, "link/victim.txt"});
         }},
        {"ini_close",
         [&] {
             Do("ini_open", {"link/settings.ini"});
             Do("ini_write_string", {"s", "k", "v"});
             Do("ini_close");
         }},
        {"ds_map_secure_save", [&] { Do("ds_map_secure_save", {CallReal("ds_map_create"), "link/secure.dat"}); }},
        {"file_copy", [&] { EXPECT_EQ(CallReal("file_copy", {"a.txt", "link/victim.txt"}), -1); }},
        {"file_rename", [&] { EXPECT_EQ(CallReal("file_rename", {"a.txt", "link/moved.txt"}), 0); }},
        {"file_rename from", [&] { EXPECT_EQ(CallReal("file_rename", {"link/victim.txt", "got.txt"}), 0); }},
        {"file_delete", [&] { EXPECT_EQ(CallReal("file_delete", {"link/victim.txt"}), 0); }},
        {"file_delete link", [&] { EXPECT_EQ(CallReal("file_delete", {"flink.txt"}), 0); }},
        {"directory_create", [&] { EXPECT_EQ(CallReal("directory_create", {"link/made"}), 0); }},
        {"directory_destroy", [&] { Do("directory_destroy", {"link"}); }},
        {"zip_unzip", [&] { EXPECT_EQ(CallReal("zip_unzip", {"pack.zip", "link"}), 1); }},
        {"zip_unzip below", [&] { EXPECT_EQ(CallReal("zip_unzip", {"pack.zip", "link/deeper"}), 1); }},
    };
    for (const auto& [what, attempt] : attempts) {
        attempt();
        EXPECT_EQ(OutsideListing(), before_) << what;
    }
    EXPECT_EQ(qxtest::ReadFile(save_ + "/a.txt"), "mine");
    EXPECT_TRUE(fs::is_symlink(save_ + "/link"));

    // Writing a file's name where a link to a file stands replaces the link, not its target.
    const double f = CallReal("file_text_open_write", {"flink.txt"});
    Do("file_text_write_string", {f, "own"});
    Do("file_text_close", {f});
    EXPECT_FALSE(fs::is_symlink(save_ + "/flink.txt"));
    EXPECT_EQ(qxtest::ReadFile(save_ + "/flink.txt"), "own");
    EXPECT_EQ(OutsideListing(), before_);
}

// Reads follow no link out of the save area or the bundle, through a folder or onto a file.
TEST_F(FileLinks, NothingOutsideIsReadThroughAPlantedLink) {
    for (const char* name : {"link/victim.txt", "flink.txt", "link/pack.zip"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(CallReal("file_exists", {name}), 0);
        EXPECT_EQ(CallReal("file_text_open_read", {name}), -1);
        EXPECT_EQ(CallReal("file_bin_open", {name, 0}), -1);
        EXPECT_EQ(CallReal("file_attributes", {name, 0}), 0);
        EXPECT_EQ(CallReal("buffer_load", {name}), -1);
        EXPECT_EQ(CallReal("ds_map_secure_load", {name}), -1);
        EXPECT_EQ(CallReal("load_csv", {name}), -1);
        EXPECT_EQ(CallReal("zip_unzip", {name, "out"}), 0);
    }
    EXPECT_EQ(CallReal("directory_exists", {"link"}), 0);
    EXPECT_EQ(CallText("file_find_first", {"link/*", 0}), "");
    // A link is listed where it stands, as something that is neither a file nor a folder.
    EXPECT_EQ(CallText("file_find_first", {"flink*", 0}), "flink.txt");
    EXPECT_EQ(CallReal("file_attributes", {"a.txt", 0}), 32);
}

// A pipe under a file's name is refused at once instead of hanging the game in open.
TEST_F(FileLinks, APipeIsRefusedWithoutWaiting) {
    for (const std::string& folder : {save_, bundle_}) ASSERT_EQ(mkfifo((folder + "/pipe").c_str(), 0600), 0);
    EXPECT_EQ(CallReal("file_exists", {"pipe"}), 0);
    EXPECT_EQ(CallReal("file_text_open_read", {"pipe"}), -1);
    EXPECT_EQ(CallReal("buffer_load", {"pipe"}), -1);
    EXPECT_EQ(CallReal("zip_unzip", {"pipe", "out"}), 0);
    Do("ini_open", {"pipe"});
    Do("ini_close");
    EXPECT_EQ(CallReal("file_copy", {"pipe", "copy.txt"}), -1);
}

// Names that differ only in case find the same file for every kind of access, as they do on the
// systems the games were made on.
TEST_F(FileLinks, OneCaseRuleServesReadsWritesRenamesAndDeletes) {
    Put(save_ + "/Saves/Data.txt", "data");
    EXPECT_EQ(CallReal("file_exists", {"saves/data.TXT"}), 1);
    EXPECT_EQ(CallReal("file_attributes", {"SAVES/DATA.TXT", 0}), 32);
    EXPECT_EQ(CallReal("directory_exists", {"SAVES"}), 1);

    const double f = CallReal("file_text_open_write", {"saves/DATA.txt"});
    Do("file_text_write_string", {f, "again"});
    Do("file_text_close", {f});
    EXPECT_EQ(qxtest::ReadFile(save_ + "/Saves/Data.txt"), "again") << "the existing file, not a second one";
    EXPECT_FALSE(fs::exists(save_ + "/saves"));

    EXPECT_EQ(CallReal("file_rename", {"saves/data.txt", "saves/other.txt"}), 1);
    EXPECT_EQ(qxtest::ReadFile(save_ + "/Saves/other.txt"), "again");
    Put(save_ + "/Saves/Taken.txt", "taken");
    EXPECT_EQ(CallReal("file_rename", {"saves/OTHER.txt", "saves/taken.TXT"}), 0) << "a case variant is taken";
    EXPECT_EQ(CallReal("file_copy", {"SAVES/other.txt", "saves/copy.txt"}), 0);
    EXPECT_EQ(qxtest::ReadFile(save_ + "/Saves/copy.txt"), "again");
    EXPECT_EQ(CallReal("file_delete", {"saves/OTHER.TXT"}), 1);
    EXPECT_FALSE(fs::exists(save_ + "/Saves/other.txt"));
    Do("directory_destroy", {"sAvEs"});
    EXPECT_FALSE(fs::exists(save_ + "/Saves"));
}
}  // namespace
