// The file builtins as scripts call them: binary and text files, the older single-file
// interface, management, search, path names, programs, the environment and the parameters.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <vector>

#include "core/Options_Runner.h"
#include "data/File_Binary.h"
#include "data/File_Temp.h"
#include "data/Function_File.h"
#include "data/Test_FunctionSupport.h"
#include "net/Function_Http.h"
#include "os/OS_Files.h"
#include "common/Test_Opener.h"
#include "common/Test_RegistrationRows.h"
#include "common/Test_Program.h"
#include "os/Test_OSEnv.h"

namespace fs = std::filesystem;

namespace {
// Calls the file builtins by name, as a script would, and checks their results, their reported or
// printed texts and the files left on disk. Two folders matter throughout: the save area, which
// takes the writes, and the bundle, which is read when the save area lacks a file but is not
// changed. Written data reaches the disk when a file is closed, so tests close before they read a
// file back directly. The registration test stands outside the fixture and fills and frees the
// builtin table itself.
class FileBuiltins : public FileFamilyTest {
protected:
    std::string Saved(const std::string& name) const { return qxtest::ReadFile(save_ + "/" + name); }
    std::string InBundle(const std::string& name) const { return qxtest::ReadFile(bundle_ + "/" + name); }
};

// The family in its order, every row with flag 0 but load_csv's; the HTTP names are the network
// layer's, placed between the INI and the JSON names.
const char* const kFileFamily[] = {
    "file_bin_open 2 0, file_bin_rewrite 1 0, file_bin_close 1 0, file_bin_position 1 0, file_bin_size 1 0, "
    "file_bin_seek 2 0, file_bin_read_byte 1 0, file_bin_write_byte 2 0",
    "file_text_open_from_string 1 0, file_text_open_read 1 0, file_text_open_write 1 0, file_text_open_append 1 0, "
    "file_text_close 1 0, file_text_read_string 1 0, file_text_read_real 1 0, file_text_readln 1 0, "
    "file_text_eof 1 0, file_text_eoln 1 0, file_text_write_string 2 0, file_text_write_real 2 0, "
    "file_text_writeln 1 0",
    "file_open_read 1 0, file_open_write 1 0, file_open_append 1 0, file_close 0 0, file_read_string 0 0, "
    "file_read_real 0 0, file_readln 0 0, file_eof 0 0, file_write_string 1 0, file_write_real 1 0, "
    "file_writeln 0 0",
    "file_exists 1 0, file_delete 1 0, file_rename 2 0, file_copy 2 0, directory_exists 1 0, directory_create 1 0, "
    "directory_destroy 1 0, file_find_first 2 0, file_find_next 0 0, file_find_close 0 0, file_attributes 2 0",
    "filename_name 1 0, filename_path 1 0, filename_dir 1 0, filename_drive 1 0, filename_ext 1 0, "
    "filename_change_ext 2 0, execute_program 3 0, execute_shell 2 0, environment_get_variable 1 0",
    "parameter_count 0 0, parameter_string 1 0",
    "ini_open_from_string 1 0, ini_open 1 0, ini_close 0 0, ini_read_string 3 0, ini_read_real 3 0, "
    "ini_write_string 3 0, ini_write_real 3 0, ini_key_exists 2 0, ini_section_exists 1 0, ini_key_delete 2 0, "
    "ini_section_delete 1 0",
    "http_post_string 2 0, http_get 1 0, http_get_file 2 0, http_request 4 0",
    "json_encode 1 0, json_decode 1 0, zip_unzip 2 0, load_csv 1 1",
};

TEST(FileRegistration, All73RowsAreRegisteredInOrderWithTheirCountsAndFlags) {
    // The table is emptied first so that the family's first row lands at index 0.
    Code_Function_Free();
    // The registrar has to be in place before File_RegisterFunctions runs, since the four HTTP
    // rows sit in the middle of the family. Without them there would be 69 rows.
    File_SetHttpRegistrar(HTTP_RegisterFunctions);
    File_RegisterFunctions();
    const std::vector<qxtest::RegistrationRow> rows =
        qxtest::RegistrationRows({std::begin(kFileFamily), std::end(kFileFamily)});
    // Checks the expected list itself, so that a name lost from the text above is noticed before
    // any comparison with the table.
    ASSERT_EQ(rows.size(), 73u);
    // Comparing the end of the checked rows with the table's count shows that nothing more was
    // registered after them.
    EXPECT_EQ(qxtest::ExpectRegisteredRows(0, rows), Code_Function_Table().count);
    // The registrar and the table are global, so both are put back for later tests.
    File_SetHttpRegistrar(nullptr);
    File_ResetState();
    Code_Function_Free();
}

// ---- binary files ----

TEST_F(FileBuiltins, BinaryFilesAreWrittenIntoTheSaveAreaOnCloseAndReadBack) {
    // Mode 1 opens for writing. The backslash is taken as a folder separator, so the file ends up
    // in a bin folder made inside the save area.
    double f = CallReal("file_bin_open", {"bin\\data.dat", 1});
    ASSERT_EQ(f, 1);
    // Only the low eight bits of a value are written: 0x1FF is 511 and is stored as 255.
    for (int b : {1, 2, 0x1FF}) Do("file_bin_write_byte", {f, b});
    EXPECT_FALSE(Exists(save_ + "/bin/data.dat")) << "nothing reaches the disk before the close";
    // The size already counts the three bytes that are not yet on disk.
    EXPECT_EQ(CallReal("file_bin_size", {f}), 3);
    Do("file_bin_close", {f});
    EXPECT_EQ(Saved("bin/data.dat"), std::string("\x01\x02\xFF", 3));

    f = CallReal("file_bin_open", {"bin/data.dat", 0});
    // A seek before the start is stopped at 0.
    Do("file_bin_seek", {f, -5});
    EXPECT_EQ(CallReal("file_bin_position", {f}), 0);
    Do("file_bin_seek", {f, 2});
    // Position 2 is the third and last byte. Reading it moves the position to 3, the size, so the
    // next read has nothing left.
    EXPECT_EQ(CallReal("file_bin_read_byte", {f}), 255);
    EXPECT_EQ(CallReal("file_bin_position", {f}), 3);
    // At the end, and in read mode for writes, nothing happens but the report.
    EXPECT_EQ(CallReal("file_bin_read_byte", {f}), 0);
    EXPECT_EQ(CountReported("Error reading byte."), 1);
    Do("file_bin_write_byte", {f, 7});
    // The refused write must not lengthen the open file, and the close below must not change the
    // one on disk.
    EXPECT_EQ(CallReal("file_bin_size", {f}), 3);
    Do("file_bin_close", {f});
    EXPECT_EQ(Saved("bin/data.dat"), std::string("\x01\x02\xFF", 3));
}

TEST_F(FileBuiltins, BinaryReadWriteOfABundleFileLeavesTheBundleAlone) {
    Put(bundle_ + "/level.dat", "abc");
    // Mode 2 reads and writes. The read moves the position to 1, so the X replaces 'b' and the
    // result is "aXc".
    double f = CallReal("file_bin_open", {"level.dat", 2});
    EXPECT_EQ(CallReal("file_bin_read_byte", {f}), 'a');
    Do("file_bin_write_byte", {f, 'X'});
    Do("file_bin_close", {f});
    EXPECT_EQ(InBundle("level.dat"), "abc");
    EXPECT_EQ(Saved("level.dat"), "aXc");
    // The save-area copy is now the one that opens.
    f = CallReal("file_bin_open", {"level.dat", 0});
    Do("file_bin_seek", {f, 1});
    EXPECT_EQ(CallReal("file_bin_read_byte", {f}), 'X');

    // The file was opened for reading only. Rewrite drops its contents and switches it to writing,
    // so the save holds "z" alone and nothing of "aXc".
    Do("file_bin_rewrite", {f});
    Do("file_bin_write_byte", {f, 'z'});
    EXPECT_EQ(CallReal("file_bin_read_byte", {f}), 0) << "rewrite leaves the file in write mode";
    Do("file_bin_close", {f});
    EXPECT_EQ(Saved("level.dat"), "z");
}

TEST_F(FileBuiltins, BinaryOpenFailuresAndHandleLimits) {
    EXPECT_EQ(CallReal("file_bin_open", {"missing.dat", 0}), -1);
    EXPECT_NE(Printed().find("Error opening binary file missing.dat\n"), std::string::npos);
    EXPECT_EQ(CallReal("file_bin_open", {"odd.dat", 3}), -1) << "modes other than 0, 1 and 2 are refused";
    // An absolute path outside the save area can't be opened for writing.
    EXPECT_EQ(CallReal("file_bin_open", {"/etc/passwd", 2}), -1);

    // Handles run from 1 to FILE_HANDLE_COUNT - 1, so 0 is not handed out. The same name may be
    // open many times at once.
    for (int h = 1; h < FILE_HANDLE_COUNT; ++h) EXPECT_EQ(CallReal("file_bin_open", {"many.dat", 1}), h);
    EXPECT_EQ(CallReal("file_bin_open", {"many.dat", 1}), -1);
    EXPECT_EQ(CountReported("Cannot open another file (maximum exceeded)."), 1);

    // Invalid handles never reach a file: each builtin reports its own text.
    for (double bad : {0.0, 32.0, -1.0}) {
        // The loop above left every handle open, so these three are refused for their numbers and
        // not for being closed. The size comes back undefined, not as 0 or -1.
        Result size;
        Call(size, "file_bin_size", {bad});
        EXPECT_TRUE(size.IsUndefined());
        Do("file_bin_close", {bad});
        Do("file_bin_rewrite", {bad});
    }
    EXPECT_EQ(CountReported("File is not opened."), 3);
    EXPECT_EQ(CountReported("Trying to close unopened file."), 3);
    EXPECT_EQ(CountReported("Trying to rewrite unopened file."), 3);
}

TEST_F(FileBuiltins, CloseAllWritesWhatIsStillOpen) {
    double bin = CallReal("file_bin_open", {"left.bin", 1});
    Do("file_bin_write_byte", {bin, 'b'});
    double text = CallReal("file_text_open_write", {"left.txt"});
    Do("file_text_write_string", {text, "t"});
    // Closes binary and text files alike and writes out what they hold, as the separate close
    // builtins would.
    File_CloseAll();
    EXPECT_EQ(Saved("left.bin"), "b");
    EXPECT_EQ(Saved("left.txt"), "t");
    EXPECT_EQ(CallReal("file_bin_open", {"left.bin", 0}), 1) << "every handle is free again";
}

// ---- text files ----

TEST_F(FileBuiltins, TextReadingStopsAtLineEnds) {
    Put(save_ + "/t.txt", "12.5 abc\n");
    double f = CallReal("file_text_open_read", {"t.txt"});
    // The number ends at the space, which stays unread and so begins the next string.
    EXPECT_EQ(CallReal("file_text_read_real", {f}), 12.5);
    EXPECT_EQ(CallText("file_text_read_string", {f}), " abc");
    // Reading a string stops in front of the line end without taking it. That is why eoln is true
    // here and readln then returns just "\n".
    EXPECT_EQ(CallReal("file_text_eoln", {f}), 1);
    EXPECT_EQ(CallText("file_text_readln", {f}), "\n");
    EXPECT_EQ(CallReal("file_text_eof", {f}), 1);
    // Past the end the reads give an empty string and 0, not an error.
    EXPECT_EQ(CallText("file_text_readln", {f}), "");
    EXPECT_EQ(CallReal("file_text_read_real", {f}), 0);
    Do("file_text_close", {f});

    // CR LF is consumed whole by readln; a byte-order mark is skipped.
    Put(bundle_ + "/lines.txt", "\xEF\xBB\xBFone\r\ntwo");
    // The save area has no such file, so the bundle's is opened for reading.
    f = CallReal("file_text_open_read", {"lines.txt"});
    // The returned line keeps its line end, so a script that wants the bare text has to use
    // file_text_read_string.
    EXPECT_EQ(CallText("file_text_readln", {f}), "one\r\n");
    EXPECT_EQ(CallText("file_text_read_string", {f}), "two");
    EXPECT_EQ(CallReal("file_text_eof", {f}), 1);
}

TEST_F(FileBuiltins, TextWritingEndsLinesWithCrLf) {
    double f = CallReal("file_text_open_write", {"out\\w.txt"});
    // Each real is followed by a space. A whole number is written without decimals and others are
    // rounded to six places, so 0.1234567 becomes "0.123457 ".
    Do("file_text_write_real", {f, 3});
    Do("file_text_write_real", {f, 0.1234567});
    Do("file_text_writeln", {f});
    // A lone LF becomes CR LF, while a CR LF already in the text is not doubled.
    Do("file_text_write_string", {f, "a\nb\r\nc"});
    Do("file_text_close", {f});
    EXPECT_EQ(Saved("out/w.txt"), "3 0.123457 \r\na\r\nb\r\nc");

    // Append keeps what is there; a file only the bundle has is copied first.
    Put(bundle_ + "/log.txt", "old");
    f = CallReal("file_text_open_append", {"log.txt"});
    // The text goes into the save area's copy, so the close leaves "old+new" there and the bundle
    // keeps "old".
    Do("file_text_write_string", {f, "+new"});
    Do("file_text_close", {f});
    EXPECT_EQ(Saved("log.txt"), "old+new");
    EXPECT_EQ(InBundle("log.txt"), "old");
}

TEST_F(FileBuiltins, TextFilesFromStringsAndMisuse) {
    // The argument is the file's content, not its name. The handle then reads like any other but
    // refuses writes.
    double f = CallReal("file_text_open_from_string", {"x\ny"});
    EXPECT_EQ(CallText("file_text_read_string", {f}), "x");
    Do("file_text_write_string", {f, "no"});
    EXPECT_EQ(CountReported("File not opened for writing."), 1);
    Do("file_text_close", {f});
    EXPECT_TRUE(fs::is_empty(save_)) << "a file made from a string is never written";

    // A number where a string belongs is refused with a printed message and -1.
    EXPECT_EQ(CallReal("file_text_open_from_string", {5}), -1);
    EXPECT_NE(Printed().find("ERROR!!! :: wrong type for filename\n"), std::string::npos);
    EXPECT_EQ(CallReal("file_text_open_read", {"nowhere.txt"}), -1);
    EXPECT_NE(Printed().find("ERROR!!! :: Failed to open file: nowhere.txt\n"), std::string::npos);

    Result r;
    // Handle 7 was never opened, so the read is reported and its result left undefined.
    Call(r, "file_text_read_string", {7});
    EXPECT_TRUE(r.IsUndefined());
    EXPECT_EQ(CountReported("File is not opened for reading."), 1);
    // Handle 0 is out of range and is reported, while the free handle on the next line is passed
    // over in silence. The count therefore stays at 1.
    Do("file_text_close", {0});
    Do("file_text_close", {5});  // a free handle in range: nothing
    EXPECT_EQ(CountReported("Trying to close text file that has not been opened."), 1);
}

// ---- the older single-file interface ----

TEST_F(FileBuiltins, OlderInterfaceWritesAndReadsOneFile) {
    // This interface keeps one current file, so its calls take no handle and each open sets the
    // file that the following calls use.
    Do("file_open_write", {"old.txt"});
    // Reals are padded here to ten characters with four decimals, so 3 becomes four spaces and
    // "3.0000". The handle-based builtin writes "3 " instead.
    Do("file_write_real", {3});
    Do("file_writeln");
    Do("file_write_string", {"line two"});
    Do("file_close");
    EXPECT_EQ(Saved("old.txt"), "    3.0000\r\nline two");

    Do("file_open_read", {"old.txt"});
    EXPECT_EQ(CallText("file_read_string"), "    3.0000") << "the line end is consumed";
    // This returns the second line because file_read_string has already taken the line end, which
    // file_text_read_string would have left.
    EXPECT_EQ(CallText("file_readln"), "line two");
    EXPECT_EQ(CallReal("file_eof"), 1);
    // Opening again without a close starts over at the beginning of the file.
    Do("file_open_read", {"old.txt"});
    EXPECT_EQ(CallReal("file_read_real"), 3);
    // The number was read past its leading spaces and up to the line end. The CR LF that remains
    // is returned as a plain "\n", where file_text_readln keeps both characters.
    EXPECT_EQ(CallText("file_readln"), "\n");
    Do("file_write_string", {"x"});
    EXPECT_EQ(CountReported("File not opened for writing."), 1);
    Do("file_close");

    // The file was closed above and this open fails, so nothing is open for the two reads below.
    // Their reports differ by one word, so each is matched by its own text.
    Do("file_open_read", {"missing.txt"});
    Result r;
    Call(r, "file_read_string");
    EXPECT_EQ(CountReported("File not opened for reading."), 1);
    Call(r, "file_eof");
    EXPECT_EQ(CountReported("File is not opened for reading."), 1);
    Do("file_open_write", {5});
    EXPECT_EQ(CountReported("Error opening file for writing."), 1);
    Do("file_open_append", {5});
    EXPECT_EQ(CountReported("Error opening file for appending."), 1);

    // Names go through the save-area mapping like every other name.
    Do("file_open_write", {"/tmp/qx-older-interface.txt"});
    Do("file_write_string", {"x"});
    Do("file_close");
    // A file at the real path would mean that the name had skipped the mapping.
    EXPECT_FALSE(Exists("/tmp/qx-older-interface.txt"));
}

// ---- management ----

TEST_F(FileBuiltins, ExistsDeleteRenameAndCopy) {
    Put(bundle_ + "/b.txt", "bundle");
    Put(save_ + "/s.txt", "save");
    EXPECT_EQ(CallReal("file_exists", {"b.txt"}), 1);
    EXPECT_EQ(CallReal("file_exists", {"s.txt"}), 1);
    EXPECT_EQ(CallReal("file_exists", {"none.txt"}), 0);
    // The bundle file is visible to file_exists, yet the delete returns 0 and leaves it in place.
    EXPECT_EQ(CallReal("file_delete", {"b.txt"}), 0) << "bundle files are never deleted";
    EXPECT_TRUE(Exists(bundle_ + "/b.txt"));

    // Rename never overwrites.
    Put(save_ + "/t.txt", "taken");
    EXPECT_EQ(CallReal("file_rename", {"s.txt", "t.txt"}), 0);
    EXPECT_EQ(Saved("t.txt"), "taken");
    // This also shows that the refused rename above left its source where it was.
    EXPECT_EQ(CallReal("file_rename", {"s.txt", "u.txt"}), 1);
    EXPECT_EQ(Saved("u.txt"), "save");
    EXPECT_FALSE(Exists(save_ + "/s.txt"));
    // The target name is free, so the 0 comes from the source being in the bundle only.
    EXPECT_EQ(CallReal("file_rename", {"b.txt", "c.txt"}), 0) << "only save-area files are renamed";

    // Copy overwrites its destination and makes its folders.
    EXPECT_EQ(CallReal("file_copy", {"b.txt", "t.txt"}), 0);
    // Copying returns 0 for success and -1 for failure, while rename and delete return 1 for
    // success. The source may come from the bundle.
    EXPECT_EQ(Saved("t.txt"), "bundle");
    EXPECT_EQ(CallReal("file_copy", {"u.txt", "deep\\er\\u.txt"}), 0);
    EXPECT_EQ(Saved("deep/er/u.txt"), "save");
    EXPECT_EQ(CallReal("file_copy", {"none.txt", "x.txt"}), -1);
    EXPECT_NE(Printed().find("Unable to open source file none.txt\n"), std::string::npos);
    // The source exists here, so the failure is due to the destination lying outside the save
    // area.
    EXPECT_EQ(CallReal("file_copy", {"u.txt", "/etc/x.txt"}), -1);
    EXPECT_NE(Printed().find("Unable to open destination file /etc/x.txt\n"), std::string::npos);

    EXPECT_EQ(CallReal("file_delete", {"u.txt"}), 1);
    EXPECT_EQ(CallReal("file_exists", {"u.txt"}), 0);
}

TEST_F(FileBuiltins, DirectoriesAreMadeAndDestroyedInsideTheSaveAreaOnly) {
    // All three levels are made by a single call.
    EXPECT_EQ(CallReal("directory_create", {"a\\b\\c"}), 1);
    EXPECT_TRUE(fs::is_directory(save_ + "/a/b/c"));
    EXPECT_EQ(CallReal("directory_exists", {"a/b"}), 1);
    fs::create_directories(bundle_ + "/packs");
    EXPECT_EQ(CallReal("directory_exists", {"packs"}), 1);
    EXPECT_EQ(CallReal("directory_exists", {"nope"}), 0);

    Put(save_ + "/a/b/c/f.txt", "x");
    // A folder is removed with everything in it, not only when it is empty.
    Do("directory_destroy", {"a"});
    EXPECT_FALSE(Exists(save_ + "/a"));

    // The save area itself, and anything reached through a link, are never removed.
    Put(save_ + "/keep.txt", "k");
    // Each of these names comes down to the save area itself, and the full path is tried after
    // them. The file planted there shows whether any of them got through.
    for (const char* name : {"", ".", "./", "\\"}) Do("directory_destroy", {name});
    Do("directory_destroy", {save_});
    EXPECT_EQ(Saved("keep.txt"), "k");
    // The folder behind the link belongs to the test's own root, so a failure here could destroy
    // only test data.
    const std::string outside = root_ + "/outside";
    Put(outside + "/sub/precious.txt", "p");
    fs::create_directory_symlink(outside, save_ + "/link");
    // Tries first a real folder reached by way of the link, then the link itself. Neither may
    // touch the file behind it.
    Do("directory_destroy", {"link/sub"});
    Do("directory_destroy", {"link"});
    EXPECT_EQ(qxtest::ReadFile(outside + "/sub/precious.txt"), "p");
    // A folder holding a link is removed with the link, not with what it points to.
    fs::create_directories(save_ + "/holder");
    fs::create_directory_symlink(outside, save_ + "/holder/link");
    Do("directory_destroy", {"holder"});
    EXPECT_FALSE(Exists(save_ + "/holder"));
    EXPECT_EQ(qxtest::ReadFile(outside + "/sub/precious.txt"), "p");
}

TEST_F(FileBuiltins, AttributesOfFilesAndFolders) {
    Put(save_ + "/plain.txt", "x");
    Put(bundle_ + "/.hidden", "x");
    fs::create_directories(save_ + "/folder");
    EXPECT_EQ(CallReal("file_attributes", {"plain.txt", 0}), 32);
    // The values are bits added together: an ordinary file gives 32 and a name that starts with a
    // dot adds 2.
    EXPECT_EQ(CallReal("file_attributes", {".hidden", 0}), 32 | 2);
    EXPECT_EQ(CallReal("file_attributes", {"none", 0}), 0);
    // Mode 0444 takes the write permission away from everyone, which adds 1 to the 32.
    chmod((save_ + "/plain.txt").c_str(), 0444);
    EXPECT_EQ(CallReal("file_attributes", {"plain.txt", 0}), 32 | 1);
}

// ---- search ----

TEST_F(FileBuiltins, FindListsTheSaveAreaFirstThenTheBundle) {
    Put(save_ + "/b.sav", "");
    Put(save_ + "/a.sav", "");
    Put(save_ + "/notes.txt", "");
    Put(bundle_ + "/a.sav", "");
    Put(bundle_ + "/c.SAV", "");
    fs::create_directories(save_ + "/dir.sav");

    // The files were made with b before a, so the names come back sorted within each folder. The
    // a.sav found in both places is listed once, c.SAV matches in spite of its case, and dir.sav
    // is left out because the mask is 0.
    EXPECT_EQ(CallText("file_find_first", {"*.sav", 0}), "a.sav");
    EXPECT_EQ(CallText("file_find_next"), "b.sav");
    EXPECT_EQ(CallText("file_find_next"), "c.SAV");
    // Once the list is used up, every further call gives an empty string and does not start again.
    EXPECT_EQ(CallText("file_find_next"), "");
    EXPECT_EQ(CallText("file_find_next"), "");
    Do("file_find_close");
    EXPECT_EQ(CallText("file_find_next"), "");

    // Directories only when asked for; a mask holding only the directory bit still lists files.
    std::vector<std::string> names{CallText("file_find_first", {"*", 16})};
    for (std::string n = CallText("file_find_next"); !n.empty(); n = CallText("file_find_next")) names.push_back(n);
    // The folder is sorted in among the save area's files, and the bundle adds only the name not
    // yet listed.
    EXPECT_EQ(names, (std::vector<std::string>{"a.sav", "b.sav", "dir.sav", "notes.txt", "c.SAV"}));
    EXPECT_EQ(CallText("file_find_first", {"*.none", 0}), "");
    // If brackets were passed on as a pattern, this would find both a.sav and b.sav.
    EXPECT_EQ(CallText("file_find_first", {"[ab].sav", 0}), "") << "brackets are not wildcards";
}

// ---- path names ----

TEST_F(FileBuiltins, PathNames) {
    // The number of args, one or two, decides below how the builtin is called.
    struct Case {
        const char* builtin;
        std::vector<std::string> args;
        std::string expected;
    };
    // The new extension replaces everything from the last dot and is used as given, so "a.txt"
    // with "dat" becomes "adat". A dot is added only when the name had none, as in "readme.md".
    // Only a dot after the last separator counts, so "dir.d/file" has no extension. Both kinds of
    // slash separate, and filename_path keeps the final separator that filename_dir drops.
    const Case cases[] = {
        {"filename_change_ext", {"a.b.txt", ".dat"}, "a.b.dat"},
        {"filename_change_ext", {"readme", "md"}, "readme.md"},
        {"filename_change_ext", {"readme", ".md"}, "readme.md"},
        {"filename_change_ext", {"a.txt", "dat"}, "adat"},
        {"filename_change_ext", {"readme", ""}, "readme"},
        {"filename_name", {"dir/sub\\file.txt"}, "file.txt"},
        {"filename_name", {"plain"}, "plain"},
        {"filename_dir", {"dir\\file.txt"}, "dir"},
        {"filename_path", {"dir\\file.txt"}, "dir\\"},
        {"filename_dir", {"nowhere.txt"}, ""},
        {"filename_path", {"nowhere.txt"}, ""},
        {"filename_drive", {"C:\\x\\y.txt"}, "C:"},
        {"filename_drive", {"x/y.txt"}, ""},
        {"filename_ext", {"dir.d/file.tar.gz"}, ".gz"},
        {"filename_ext", {"dir.d/file"}, ""},
    };
    for (const Case& c : cases) {
        Result r;
        if (c.args.size() == 1) {
            Call(r, c.builtin, {c.args[0]});
        } else {
            Call(r, c.builtin, {c.args[0], c.args[1]});
        }
        // The text names the builtin and its first argument, as many cases share this one check.
        EXPECT_EQ(r.Text(), c.expected) << c.builtin << " " << c.args[0];
    }
    // A bare name found in the save area gives the save area's folder.
    Put(save_ + "/found.txt", "");
    // The separator added at the end is a backslash, even after a path written with slashes.
    EXPECT_EQ(CallText("filename_path", {"found.txt"}), save_ + "\\");
    EXPECT_EQ(CallText("filename_dir", {"found.txt"}), save_);
    EXPECT_EQ(CallText("filename_name", {5}), "");

    // For a value that is not a string, filename_name gives an empty string, while filename_path
    // raises a report.
    Result r;
    Call(r, "filename_path", {5});
    EXPECT_EQ(CountReported("null string passed to filename_path"), 1);
}

TEST_F(FileBuiltins, ANameWhoseClimbStaysInsideReachesItsFileAndOneThatLeavesIsRefused) {
    // The climb is worked out on the name alone: folder a does not exist and must not be made
    // along the way.
    double f = CallReal("file_text_open_write", {"a/../b.txt"});
    ASSERT_GE(f, 1);
    Do("file_text_write_string", {f, "inside"});
    Do("file_text_close", {f});
    EXPECT_EQ(Saved("b.txt"), "inside");
    EXPECT_FALSE(Exists(save_ + "/a"));
    EXPECT_EQ(CallReal("file_exists", {"a/../b.txt"}), 1);
    f = CallReal("file_text_open_read", {"data\\..\\b.txt"});
    ASSERT_GE(f, 1);
    EXPECT_EQ(CallText("file_text_read_string", {f}), "inside");
    Do("file_text_close", {f});

    // Planted where an escaping name would lead, so that a wrongly allowed read would find a file
    // and a wrongly allowed write would change it.
    Put(root_ + "/b.txt", "outside");
    // The first name climbs out at once. The second goes down one folder and up two, so counting
    // only a leading ".." would miss it.
    for (const char* name : {"../b.txt", "a/../../b.txt"}) {
        EXPECT_EQ(CallReal("file_text_open_write", {name}), -1) << name;
        EXPECT_EQ(CallReal("file_exists", {name}), 0) << name;
        EXPECT_EQ(CallReal("file_text_open_read", {name}), -1) << name;
    }
    EXPECT_EQ(qxtest::ReadFile(root_ + "/b.txt"), "outside");
}

// ---- programs, environment, parameters, temporary folder ----

TEST_F(FileBuiltins, ProgramsGetTheirArgumentsWithoutAShell) {
    // The program makes one file for each argument, so the folder shows how the text was split.
    // Quotes keep "a b" together, and the semicolon, dollar signs and backquotes stay plain
    // characters because no shell reads them. The files are looked for straight after the call, so
    // the program must have ended by then.
    EXPECT_EQ(CallReal("execute_program", {"touch", "\"a b\" c;rm${IFS}-rf $(x) `y`", 1}), 0);
    std::vector<std::string> made;
    for (const auto& entry : fs::directory_iterator(home_)) {
        // Folders in the home directory are skipped, as only the files made by the program count.
        if (entry.is_regular_file()) made.push_back(entry.path().filename().string());
    }
    // Directory entries come in no fixed order, so they are sorted before the comparison.
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, (std::vector<std::string>{"$(x)", "`y`", "a b", "c;rm${IFS}-rf"}));

    EXPECT_EQ(CallReal("execute_program", {"qx-no-such-program", "", 1}), -1);
    EXPECT_NE(Printed().find("Cannot execute qx-no-such-program\n"), std::string::npos);
}

// A helper script that writes its first argument beside itself, so a started program shows what
// it was given.
constexpr char kHelper[] = "#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/$2\"\n";

TEST_F(FileBuiltins, TheShellStartsProgramsWithTheirParametersAndOpensTheRest) {
    // Takes the place of the desktop opener for this test and logs what it is asked to open.
    qxtest::StandInOpener opener;
    Put(home_ + "/helper.sh", kHelper);
    // The execute permission is what makes this a program to start and not a document for the
    // opener.
    ASSERT_EQ(chmod((home_ + "/helper.sh").c_str(), 0755), 0);
    Put(home_ + "/notes.txt", "n");
    // If this entry were launched, it would leave a file named ran, whose absence is checked at
    // the end.
    Put(home_ + "/app.desktop", "[Desktop Entry]\nExec=touch ran\n");

    // A runnable file, named as scripts name it and by its path; a program on the search path.
    EXPECT_EQ(CallReal("execute_shell", {"helper.sh", "\"two words;$(x)\" by-name.txt"}), 0);
    EXPECT_EQ(CallReal("execute_shell", {home_ + "/helper.sh", "path by-path.txt"}), 0);
    EXPECT_EQ(CallReal("execute_shell", {"touch", "from-path.txt"}), 0);
    // execute_shell does not wait for the program, so its output is waited for here. The quoted
    // part arrives as one argument with "$(x)" unexpanded, and the second argument names the
    // output file.
    EXPECT_TRUE(qxtest::WaitForText(home_ + "/by-name.txt", "two words;$(x)", std::chrono::seconds(60)));
    EXPECT_TRUE(qxtest::WaitForText(home_ + "/by-path.txt", "path", std::chrono::seconds(60)));
    // The file is empty, so there is no text to wait for. Its existence is polled instead, 3000
    // times at 20 ms, which is also 60 seconds.
    for (int i = 0; i < 3000 && !Exists(home_ + "/from-path.txt"); ++i) usleep(20000);
    EXPECT_TRUE(Exists(home_ + "/from-path.txt"));
    EXPECT_EQ(Printed().find("Cannot pass parameters"), std::string::npos) << Printed();

    // Anything else goes to the opener, which takes no parameters and says so when given some.
    EXPECT_EQ(CallReal("execute_shell", {"notes.txt", ""}), 0);
    // The log shows one argument, the full path, although the script gave only the bare name.
    EXPECT_EQ(opener.LogOnceItHas("notes.txt"), "1\n[" + home_ + "/notes.txt]\n");
    EXPECT_EQ(Printed().find("Cannot pass parameters"), std::string::npos);
    // The parameters are dropped with a message, but the file is still opened and the call still
    // returns 0.
    EXPECT_EQ(CallReal("execute_shell", {"notes.txt", "-p 3"}), 0);
    EXPECT_NE(Printed().find("Cannot pass parameters to the desktop opener for " + home_ + "/notes.txt\n"),
              std::string::npos)
        << Printed();

    // What the opener would run, and names with nothing behind them, start nothing.
    EXPECT_EQ(CallReal("execute_shell", {"app.desktop", ""}), -1);
    EXPECT_EQ(CallReal("execute_shell", {"no-such-file.txt", ""}), -1);
    EXPECT_EQ(CallReal("execute_shell", {"qx-no-such-program", "x"}), -1);
    EXPECT_NE(Printed().find("Cannot execute app.desktop\n"), std::string::npos);
    // A name that is not a string returns 0, unlike the -1 for a name that leads nowhere.
    EXPECT_EQ(CallReal("execute_shell", {5, ""}), 0);
    EXPECT_FALSE(Exists(home_ + "/ran"));
}

TEST_F(FileBuiltins, EnvironmentAndParameters) {
    ScopedEnv set("QX_FILE_TEST", "value");
    // Removes the variable for the length of the test. A script can't tell an unset variable from
    // an empty one, since both give an empty string.
    ScopedEnv unset("QX_FILE_TEST_UNSET", nullptr);
    EXPECT_EQ(CallText("environment_get_variable", {"QX_FILE_TEST"}), "value");
    EXPECT_EQ(CallText("environment_get_variable", {"QX_FILE_TEST_UNSET"}), "");

    g_Options.parameters = {"runner", "-game", "x.win"};
    // The count includes the program's own name at index 0, so the last valid index here is 2.
    // Indexes 3 and -1 give empty strings.
    EXPECT_EQ(CallReal("parameter_count"), 3);
    EXPECT_EQ(CallText("parameter_string", {2}), "x.win");
    EXPECT_EQ(CallText("parameter_string", {3}), "");
    EXPECT_EQ(CallText("parameter_string", {-1}), "");
    // The options are global and would otherwise carry over into later tests.
    g_Options.parameters.clear();
}

TEST_F(FileBuiltins, TheTemporaryFolderIsPrivateAndOnlyItIsRemoved) {
    const std::string shared = root_ + "/shared-tmp";
    fs::create_directories(shared);
    Put(shared + "/someone-elses.txt", "keep");
    // The variable has to be set before File_InitTempDirectory picks its place, so that the new
    // folder is made under the shared one.
    ScopedEnv tmpdir("TMPDIR", shared.c_str());
    OS_Files_Reset();
    File_InitTempDirectory();
    const std::string mine = File_GetTempDirectory();
    // Stops the test here, because with an empty name the scratch file below would be written to
    // the root of the file system.
    ASSERT_FALSE(mine.empty());
    EXPECT_EQ(fs::path(mine).parent_path(), fs::path(shared));
    // Masking with all leaves just the permission bits. The owner has all three and nobody else
    // has any, which is mode 0700.
    EXPECT_EQ(fs::status(mine).permissions() & fs::perms::all, fs::perms::owner_all);
    Put(mine + "/scratch.txt", "x");

    // The folder goes together with the scratch file in it, while its parent and the other file
    // there stay.
    File_DeleteTempDirectory();
    EXPECT_FALSE(Exists(mine));
    // The name is forgotten too, so later code can't go on using a folder that is gone.
    EXPECT_EQ(File_GetTempDirectory(), "");
    EXPECT_EQ(qxtest::ReadFile(shared + "/someone-elses.txt"), "keep");
    OS_Files_Reset();
}
}  // namespace
