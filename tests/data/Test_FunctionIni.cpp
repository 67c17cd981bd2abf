// The ini_* builtins as scripts call them, over files in the save area and the bundle.
#include "data/Function_File.h"
#include "data/Test_FunctionSupport.h"

namespace {
using IniBuiltins = FileFamilyTest;

// The save area starts without this file, so the first open reads the bundle's copy. Closing
// writes the result to the save area and leaves the bundle untouched.
TEST_F(IniBuiltins, WrittenIniLandsInTheSaveAreaAndIsFoundAgain) {
    Put(bundle_ + "/cfg/settings.ini", "[video]\nwidth=640\n");
    Do("ini_open", {"cfg\\settings.ini"});
    EXPECT_EQ(CallReal("ini_read_real", {"video", "width", 0}), 640);
    Do("ini_write_real", {"video", "scale", 2.5});
    Do("ini_write_string", {"player", "name", "Ann"});
    // Sections and keys added after the load go to the head, which puts player before video and
    // scale before width. The real 2.5 is stored as text with six decimals.
    EXPECT_EQ(CallText("ini_close"), "[player]\r\nname=\"Ann\"\r\n[video]\r\nscale=\"2.500000\"\r\nwidth=\"640\"\r\n");
    EXPECT_EQ(qxtest::ReadFile(save_ + "/cfg/settings.ini"),
              "[player]\r\nname=\"Ann\"\r\n[video]\r\nscale=\"2.500000\"\r\nwidth=\"640\"\r\n");
    EXPECT_EQ(qxtest::ReadFile(bundle_ + "/cfg/settings.ini"), "[video]\nwidth=640\n");

    // With forward slashes the same file is found. The name Ann exists just in the saved copy, so
    // reading it shows that the save area wins over the bundle.
    Do("ini_open", {"cfg/settings.ini"});
    EXPECT_EQ(CallText("ini_read_string", {"player", "name", ""}), "Ann");
    EXPECT_EQ(CallReal("ini_read_real", {"video", "scale", 0}), 2.5);
    EXPECT_EQ(CallReal("ini_key_exists", {"video", "scale"}), 1);
    EXPECT_EQ(CallReal("ini_section_exists", {"audio"}), 0);
    Do("ini_key_delete", {"video", "scale"});
    Do("ini_section_delete", {"player"});
    Do("ini_close");
    EXPECT_EQ(qxtest::ReadFile(save_ + "/cfg/settings.ini"), "[video]\r\nwidth=\"640\"\r\n");
}

TEST_F(IniBuiltins, DefaultsAndValueConversions) {
    // Loading drops the blanks before the number. Reading then takes the longest numeric start,
    // -12.5e1, which is -125, and ignores xyz.
    Do("ini_open_from_string", {"[s]\nword=abc\nnum=  -12.5e1xyz\n"});
    EXPECT_EQ(CallReal("ini_read_real", {"s", "word", 9}), 0) << "a value that is no number reads as 0";
    EXPECT_EQ(CallReal("ini_read_real", {"s", "num", 9}), -125);
    EXPECT_EQ(CallReal("ini_read_real", {"s", "missing", 9}), 9);
    // A real default comes back as text: 5 without decimals, 2.5 with two, unlike the six that
    // ini_write_real stores.
    EXPECT_EQ(CallText("ini_read_string", {"s", "missing", 5}), "5");
    EXPECT_EQ(CallText("ini_read_string", {"s", "missing", 2.5}), "2.50");
    EXPECT_EQ(CallText("ini_read_string", {"s", "missing", "text"}), "text");
    // A section or key that is not a string names nothing.
    EXPECT_EQ(CallText("ini_read_string", {"s", 1, "d"}), "d");
    // The real 7 is not a string, so an empty value is stored. The key now exists, hence the next
    // read gives that empty text and not its default.
    Do("ini_write_string", {"s", "k", 7});
    EXPECT_EQ(CallText("ini_read_string", {"s", "k", "none"}), "");
    // An INI made from a string is never written.
    EXPECT_EQ(CallText("ini_close"), "[s]\r\nk=\"\"\r\nnum=\"-12.5e1xyz\"\r\nword=\"abc\"\r\n");
    EXPECT_TRUE(std::filesystem::is_empty(save_));
    // The first close already let go of the INI, so there is no text left to return.
    EXPECT_EQ(CallText("ini_close"), "");
}

TEST_F(IniBuiltins, WithoutAnOpenIniEachBuiltinReports) {
    Result r;
    // Without an open INI the string read leaves its result undefined and drops the default, while
    // the real read still returns its default.
    Call(r, "ini_read_string", {"s", "k", "d"});
    EXPECT_TRUE(r.IsUndefined());
    EXPECT_EQ(CallReal("ini_read_real", {"s", "k", 4}), 4);
    Do("ini_write_string", {"s", "k", "v"});
    Do("ini_write_real", {"s", "k", 1});
    EXPECT_EQ(CallReal("ini_key_exists", {"s", "k"}), 0);
    EXPECT_EQ(CallReal("ini_section_exists", {"s"}), 0);
    // The two reads, two writes and two existence checks make six; the writes share the message
    // about reading.
    EXPECT_EQ(CountReported("Trying to read from undefined INI file"), 6);
    Do("ini_key_delete", {"s", "k"});
    Do("ini_section_delete", {"s"});
    EXPECT_EQ(CountReported("Trying to change undefined INI file"), 2);
}

TEST_F(IniBuiltins, FlushWritesAtOnceAndNamesOutsideTheSaveAreaAreNotWritten) {
    Do("ini_open", {"flush.ini"});
    Do("ini_write_string", {"s", "k", "v"});
    // This pair is a command: the file is written while the INI stays open, and the pair itself is
    // not saved.
    Do("ini_write_string", {"SYSTEM_COMMAND", "INI_FILE_FLUSH", "NOW"});
    EXPECT_EQ(qxtest::ReadFile(save_ + "/flush.ini"), "[s]\r\nk=\"v\"\r\n");
    EXPECT_EQ(CallText("ini_read_string", {"s", "k", ""}), "v");

    Do("ini_open", {"/etc/qx-test.ini"});
    Do("ini_write_string", {"s", "k", "v"});
    Do("ini_close");
    EXPECT_FALSE(Exists("/etc/qx-test.ini"));
    EXPECT_NE(Printed().find("Error! not allowing save with filename '/etc/qx-test.ini'"), std::string::npos);
}
}  // namespace
