// The file dialogs: filters, default extensions, and chosen files reachable by the file layer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "common/Test_DialogPrograms.h"
#include "data/Test_FunctionSupport.h"
#include "input/Function_Interaction.h"
#include "input/IO_FileDialog.h"
#include "os/OS_Dialogs.h"

namespace {
// Scripted answers that replace a real box. The dialogs use up the list given to
// OS_Dialogs_SetScript from the front, so a test lists one answer for each dialog it opens.
OS_DialogAnswer Chosen(std::string path) { return {OS_DialogResult::Accepted, std::move(path), ""}; }
OS_DialogAnswer Cancelled() { return {OS_DialogResult::Refused, "", ""}; }

// Flattens the parsed filters into one string, so that a table row can state the whole result,
// order included. Two patterns under one description give "{Images: *.png *.jpg}", and an empty
// list gives "".
std::string Describe(const std::vector<OS_FileFilter>& filters) {
    std::string text;
    for (const OS_FileFilter& f : filters) {
        text += "{" + f.description + ":";
        for (const std::string& p : f.patterns) text += " " + p;
        text += "}";
    }
    return text;
}

// Adds a folder outside the one the file functions write to, where the tests expect a file to open
// after a dialog has returned its path, and other files there to stay closed.
class FileDialogBuiltins : public FileFamilyTest {
protected:
    void SetUp() override {
        FileFamilyTest::SetUp();
        Interaction_RegisterBuiltins();
        // Done here and again in TearDown, so that neither a script nor a back end chosen by one
        // test reaches the next.
        OS_Dialogs_Reset();
        elsewhere_ = root_ + "/elsewhere";
        std::filesystem::create_directories(elsewhere_);
    }
    void TearDown() override {
        OS_Dialogs_Reset();
        FileFamilyTest::TearDown();
    }
    std::string elsewhere_;
};
}  // namespace

TEST(FileDialog, FiltersAndDefaultExtensions) {
    // A filter is a row of description|patterns pairs, with ; between patterns. The default
    // extension comes from the first pattern that names one: *.png;*.jpg gives png, and in
    // "Any|*|Text|*.txt" the bare * is passed over and txt is taken. A description left without
    // patterns is dropped, and null reads like an empty filter.
    const struct {
        const char* filter;
        const char* filters;
        const char* extension;
    } cases[] = {
        {"Text files|*.txt|All files|*.*", "{Text files: *.txt}{All files: *.*}", "txt"},
        {"Images|*.png", "{Images: *.png}", "png"},
        {"Images|*.png;*.jpg", "{Images: *.png *.jpg}", "png"},
        {"All files|*.*", "{All files: *.*}", ""},
        {"Any|*|Text|*.txt", "{Any: *}{Text: *.txt}", "txt"},
        {"no bar.txt", "", ""},
        {"Dangling|*.dat|Alone", "{Dangling: *.dat}", "dat"},
        {"", "", ""},
        {nullptr, "", ""},
    };
    for (const auto& c : cases) {
        // The label for a failing row needs a printable string, and one row's filter is null.
        const char* name = c.filter ? c.filter : "(null)";
        EXPECT_EQ(Describe(Dialog_ParseFilter(c.filter)), c.filters) << name;
        EXPECT_EQ(Dialog_DefaultExtension(c.filter), c.extension) << name;
    }
}

TEST(FileDialog, TheSaveDialogAddsTheDefaultExtensionToANameWithout) {
    OS_Dialogs_Reset();
    // The answers match the five calls below in order. /d/pic.jpeg keeps its own extension
    // although the filter names png, and in /d.x/pic the dot belongs to the folder, so the name
    // still counts as having none.
    OS_Dialogs_SetScript({Chosen("/d/pic"), Chosen("/d/pic.jpeg"), Chosen("/d.x/pic"), Chosen("/d/pic"), Cancelled()});
    EXPECT_EQ(Dialog_GetSaveFileName("Images|*.png", nullptr, nullptr, nullptr), "/d/pic.png");
    EXPECT_EQ(Dialog_GetSaveFileName("Images|*.png", nullptr, nullptr, nullptr), "/d/pic.jpeg");
    EXPECT_EQ(Dialog_GetSaveFileName("Images|*.png", nullptr, nullptr, nullptr), "/d.x/pic.png");
    EXPECT_EQ(Dialog_GetOpenFileName("Images|*.png", nullptr, nullptr, nullptr), "/d/pic");  // open adds nothing
    // A refusal comes back as no value at all, not as an empty name with the extension added.
    EXPECT_EQ(Dialog_GetSaveFileName("Images|*.png", nullptr, nullptr, nullptr), std::nullopt);
    OS_Dialogs_Reset();
}

TEST(FileDialog, TheDialogProgramStartsWhereAskedAndOurFolderStays) {
    // Stands in for the real dialog program: it records its arguments and prints what
    // QX_DIALOG_OUTPUT holds.
    qxtest::StandInDialogPrograms programs;
    OS_Dialogs_Reset();
    OS_Dialogs_UseBackEnd(OS_DialogBackEnd::Zenity);
    const std::string before = std::filesystem::current_path().string();
    // The output ends in a newline, as a command-line program's does; the path expected below has
    // none, so the reader must strip it.
    ScopedEnv out("QX_DIALOG_OUTPUT", "/somewhere/else/x.txt\n");
    EXPECT_EQ(Dialog_GetOpenFileName("Text|*.txt", "x.txt", "/start here", "Pick one"), "/somewhere/else/x.txt");
    // Folder and suggested name are joined into one --filename argument, and the space in "/start
    // here" must not split it.
    EXPECT_EQ(programs.Log(), qxtest::DialogRecord({"zenity", "--file-selection", "--title=Pick one",
                                                    "--filename=/start here/x.txt", "--file-filter=Text | *.txt"}));
    // The starting folder travels as an argument. Changing the process's own directory instead
    // would redirect every relative path the program opens later.
    EXPECT_EQ(std::filesystem::current_path().string(), before);
    OS_Dialogs_Reset();
}

// The user's choice is what grants access, and it grants one path. The neighbour lies in the same
// folder but was not picked, so opening it must fail with -1.
TEST_F(FileDialogBuiltins, AChosenFileIsReadableAndItsNeighbourIsNot) {
    Put(elsewhere_ + "/chosen.txt", "picked\n");
    Put(elsewhere_ + "/neighbour.txt", "private\n");
    OS_Dialogs_SetScript({Chosen(elsewhere_ + "/chosen.txt"), Cancelled()});
    EXPECT_EQ(CallText("get_open_filename", {"Text|*.txt", ""}), elsewhere_ + "/chosen.txt");
    // Uses up the Cancelled answer; a script sees the refusal as an empty string.
    EXPECT_EQ(CallText("get_open_filename", {"Text|*.txt", ""}), "");

    const double file = CallReal("file_text_open_read", {elsewhere_ + "/chosen.txt"});
    ASSERT_GE(file, 0);
    EXPECT_EQ(CallText("file_text_read_string", {file}), "picked");
    Do("file_text_close", {file});
    EXPECT_EQ(CallReal("file_text_open_read", {elsewhere_ + "/neighbour.txt"}), -1);
}

TEST_F(FileDialogBuiltins, AChosenSaveNameIsWrittenWhereTheUserSaid) {
    OS_Dialogs_SetScript({Chosen(elsewhere_ + "/notes")});
    // The answer is "notes" without an extension. The builtin returns the completed "notes.txt",
    // and that completed name, not the one picked, is what must open for writing below.
    const std::string path = CallText("get_save_filename_ext", {"Text files|*.txt", "notes", elsewhere_, "Save"});
    EXPECT_EQ(path, elsewhere_ + "/notes.txt");
    const double file = CallReal("file_text_open_write", {path});
    ASSERT_GE(file, 0);
    Do("file_text_write_string", {file, "kept"});
    Do("file_text_close", {file});
    // Reads the file straight from disk, to prove that the text went to the chosen folder and was
    // not redirected into the save folder.
    EXPECT_EQ(qxtest::ReadFile(elsewhere_ + "/notes.txt"), "kept");
    EXPECT_FALSE(Exists(save_ + "/notes.txt"));
    // Choosing one save name does not open up the rest of its folder.
    EXPECT_EQ(CallReal("file_text_open_write", {elsewhere_ + "/other.txt"}), -1);
}

TEST_F(FileDialogBuiltins, ANonStringArgumentReadsAsNone) {
    // Gives the call a refusal to receive should it reach the dialog, so that no real box is
    // waited for.
    OS_Dialogs_SetScript({Cancelled()});
    EXPECT_EQ(CallText("get_open_filename_ext", {1.0, 2.0, 3.0, 4.0}), "");
}
