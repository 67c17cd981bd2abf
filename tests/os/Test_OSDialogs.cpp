#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "common/Test_DialogPrograms.h"
#include "common/Test_Support.h"
#include "os/OS_Clock.h"
#include "os/OS_Dialogs.h"
#include "os/OS_Memory.h"
#include "os/OS_Process.h"
#include "os/Test_OSEnv.h"

using qxtest::DialogRecord;

namespace {
// Texts a shell would take apart, and one that looks like an option.
const std::string kTricky = "it's \"quoted\"; $(rm -rf x) `id` $HOME | & > < * \\ --help";

OS_DialogRequest Request(OS_DialogKind kind, std::string caption = "", std::string message = "") {
    OS_DialogRequest request;
    request.kind = kind;
    request.caption = std::move(caption);
    request.message = std::move(message);
    return request;
}

class OSDialogs : public ::testing::Test {
protected:
    void SetUp() override { OS_Dialogs_Reset(); }
    void TearDown() override { OS_Dialogs_Reset(); }
};

class OSDialogPrograms : public OSDialogs {
protected:
    OS_DialogAnswer Run(const OS_DialogRequest& request, const char* output = "", const char* exitCode = "0") {
        ScopedEnv out("QX_DIALOG_OUTPUT", output);
        ScopedEnv code("QX_DIALOG_EXIT", exitCode);
        return OS_Dialog_Run(request);
    }
    qxtest::StandInDialogPrograms programs_;
};
}  // namespace

// Each expected list is compared with the whole logged command line, so a text that was split,
// quoted or expanded by a shell would show up as a different record.
TEST_F(OSDialogPrograms, ZenityGetsEachTextAsOneArgument) {
    OS_Dialogs_UseBackEnd(OS_DialogBackEnd::Zenity);
    OS_DialogRequest input = Request(OS_DialogKind::Input, kTricky, kTricky);
    // A leading dash must stay part of the value, which the joined form --entry-text=-... ensures.
    input.initialText = "-" + kTricky;
    OS_DialogRequest save = Request(OS_DialogKind::SaveFile, "Save as");
    // Folder and initial text are expected as one path: "/tmp/a b" and "x;y.png" give
    // --filename=/tmp/a b/x;y.png.
    save.folder = "/tmp/a b";
    save.initialText = "x;y.png";
    save.filters = {{"Images", {"*.png", "*.jpg"}}, {"All", {"*"}}};
    const struct {
        OS_DialogRequest request;
        std::vector<std::string> argv;
    } cases[] = {
        {Request(OS_DialogKind::Message, kTricky, "<b>" + kTricky),
         {"zenity", "--info", "--no-markup", "--title=" + kTricky, "--text=<b>" + kTricky}},
        {Request(OS_DialogKind::Question, "Q", kTricky),
         {"zenity", "--question", "--no-markup", "--title=Q", "--text=" + kTricky, "--ok-label=Yes", "--cancel-label=No"}},
        {input, {"zenity", "--entry", "--title=" + kTricky, "--text=" + kTricky, "--entry-text=-" + kTricky}},
        {Request(OS_DialogKind::Login, "Login"),
         {"zenity", "--forms", "--title=Login", "--text=", "--add-entry=Username", "--add-password=Password",
          "--separator=\n"}},
        {save,
         {"zenity", "--file-selection", "--save", "--confirm-overwrite", "--title=Save as", "--filename=/tmp/a b/x;y.png",
          "--file-filter=Images | *.png *.jpg", "--file-filter=All | *"}},
        {Request(OS_DialogKind::OpenFile), {"zenity", "--file-selection"}},
    };
    for (const auto& c : cases) {
        // The log gathers calls, so it is emptied to hold just this case's command.
        programs_.ClearLog();
        Run(c.request);
        EXPECT_EQ(programs_.Log(), DialogRecord(c.argv)) << c.argv[1];
    }
}

TEST_F(OSDialogPrograms, KDialogGetsTextsAfterTheirOptionOrAfterDashes) {
    OS_Dialogs_UseBackEnd(OS_DialogBackEnd::KDialog);
    OS_DialogRequest input = Request(OS_DialogKind::Input, "C", kTricky);
    // Looks like an option on purpose. It is passed as a bare argument, and the "--" before it
    // keeps kdialog from reading it as one.
    input.initialText = "--default";
    OS_DialogRequest open = Request(OS_DialogKind::OpenFile, "Pick");
    // kdialog takes patterns before the label and all filters in one argument, parted by newlines:
    // "*.txt|Text files\n*.*|All files". With no folder in the request, "." holds the place of the
    // start folder.
    open.filters = {{"Text files", {"*.txt"}}, {"All files", {"*.*"}}};
    const struct {
        OS_DialogRequest request;
        std::vector<std::string> argv;
    } cases[] = {
        {Request(OS_DialogKind::Message, "C", kTricky), {"kdialog", "--title=C", "--msgbox=" + kTricky}},
        {Request(OS_DialogKind::Question, "C", "Sure?"),
         {"kdialog", "--title=C", "--yes-label=Yes", "--no-label=No", "--yesno=Sure?"}},
        {input, {"kdialog", "--title=C", "--inputbox=" + kTricky, "--", "--default"}},
        {open, {"kdialog", "--title=Pick", "--getopenfilename", "--", ".", "*.txt|Text files\n*.*|All files"}},
    };
    for (const auto& c : cases) {
        programs_.ClearLog();
        Run(c.request);
        EXPECT_EQ(programs_.Log(), DialogRecord(c.argv)) << c.argv[2];
    }
}

TEST_F(OSDialogPrograms, AnswersComeFromTheExitCodeAndTheOutput) {
    OS_Dialogs_UseBackEnd(OS_DialogBackEnd::Zenity);
    // Only the newline that ends the output is dropped; the one between "two" and "lines" belongs
    // to the answer.
    OS_DialogAnswer typed = Run(Request(OS_DialogKind::Input), "two\nlines \xC3\xA9\n");
    EXPECT_EQ(typed.result, OS_DialogResult::Accepted);
    EXPECT_EQ(typed.text, "two\nlines \xC3\xA9");
    // Exit code 1 refuses even though the program printed something.
    EXPECT_EQ(Run(Request(OS_DialogKind::Input), "ignored", "1").result, OS_DialogResult::Refused);
    EXPECT_EQ(Run(Request(OS_DialogKind::Question), "", "0").result, OS_DialogResult::Accepted);
    EXPECT_EQ(Run(Request(OS_DialogKind::Question), "", "1").result, OS_DialogResult::Refused);
    // A code that is neither 0 nor 1 counts as a failure of the program, not as a "no".
    EXPECT_EQ(Run(Request(OS_DialogKind::Question), "", "255").result, OS_DialogResult::Failed);
    // A message closed through its close box has been seen all the same.
    EXPECT_EQ(Run(Request(OS_DialogKind::Message), "", "1").result, OS_DialogResult::Accepted);
    // Accepting without naming a file leaves nothing to open, so it counts as a refusal.
    EXPECT_EQ(Run(Request(OS_DialogKind::OpenFile), "", "0").result, OS_DialogResult::Refused);

    // Name and password are parted at the newline, matching the --separator given to zenity, so a
    // "|" inside the name survives.
    OS_DialogAnswer login = Run(Request(OS_DialogKind::Login), "na#me|x\npass word\n");
    EXPECT_EQ(login.text, "na#me|x");
    EXPECT_EQ(login.password, "pass word");

    // A path longer than any fixed buffer comes back whole.
    const std::string longPath = "/" + std::string(5000, 'p') + "/\xE2\x82\xAC.txt";
    // The path is 5009 bytes long: 1 + 5000 + 1 + 3 for the euro sign + 4 for ".txt".
    EXPECT_EQ(Run(Request(OS_DialogKind::OpenFile), (longPath + "\n").c_str()).text, longPath);
}

TEST_F(OSDialogPrograms, KDialogAsksALoginInTwoSteps) {
    OS_Dialogs_UseBackEnd(OS_DialogBackEnd::KDialog);
    OS_DialogRequest login = Request(OS_DialogKind::Login, "Login");
    login.initialText = "me";
    // Both steps run under the same prepared output, which is why name and password are expected
    // to be equal.
    OS_DialogAnswer answer = Run(login, "same\n");
    EXPECT_EQ(programs_.Log(), DialogRecord({"kdialog", "--title=Login", "--inputbox=Username", "--", "me"}) +
                                   DialogRecord({"kdialog", "--title=Login", "--password=Password"}));
    EXPECT_EQ(answer.text, "same");
    EXPECT_EQ(answer.password, "same");
    programs_.ClearLog();
    // Refusing the name ends the login: the log below holds the first command alone, with no
    // password prompt after it.
    EXPECT_EQ(Run(login, "", "1").result, OS_DialogResult::Refused);
    EXPECT_EQ(programs_.Log(), DialogRecord({"kdialog", "--title=Login", "--inputbox=Username", "--", "me"}));
}

TEST_F(OSDialogPrograms, AModalDialogDuringAModelessOneLeavesItsAnswerAlone) {
    OS_Dialogs_UseBackEnd(OS_DialogBackEnd::Zenity);
    int32_t modeless;
    {
        ScopedEnv out("QX_DIALOG_OUTPUT", "the modeless answer");
        modeless = OS_Dialog_Open(Request(OS_DialogKind::Input, "async", "HOLD"));
    }
    OS_DialogAnswer answer;
    EXPECT_FALSE(OS_Dialog_Poll(modeless, answer));
    OS_DialogAnswer modal = Run(Request(OS_DialogKind::Input, "modal", "now"), "the modal answer");
    EXPECT_EQ(modal.text, "the modal answer");
    EXPECT_FALSE(OS_Dialog_Poll(modeless, answer));
    programs_.Release();
    // The deadline turns a child that never finishes into a failed test instead of a hang.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool done = false;
    while (!(done = OS_Dialog_Poll(modeless, answer)) && std::chrono::steady_clock::now() < until) OS_SleepMicros(10000);
    ASSERT_TRUE(done);
    EXPECT_EQ(answer.result, OS_DialogResult::Accepted);
    EXPECT_EQ(answer.text, "the modeless answer");
    // The first completed poll uses up the handle. Polling it again reports done with Failed, so a
    // caller looping on an old handle still stops.
    EXPECT_TRUE(OS_Dialog_Poll(modeless, answer));  // the handle is gone
    EXPECT_EQ(answer.result, OS_DialogResult::Failed);
}

TEST_F(OSDialogPrograms, AMissingProgramFails) {
    ScopedEnv path("PATH", "/nonexistent");
    OS_Dialogs_UseBackEnd(OS_DialogBackEnd::Zenity);
    EXPECT_EQ(OS_Dialog_Run(Request(OS_DialogKind::Question)).result, OS_DialogResult::Failed);
}

TEST_F(OSDialogs, TheBackEndFollowsWhatIsThere) {
    ScopedEnv display("DISPLAY", ":0");
    ScopedEnv video("SDL_VIDEODRIVER", "x11");
    const struct {
        bool zenity, kdialog;
        OS_DialogBackEnd expected;
    } cases[] = {
        {true, true, OS_DialogBackEnd::Zenity},
        {false, true, OS_DialogBackEnd::KDialog},
        {false, false, OS_DialogBackEnd::MessageBox},
    };
    for (const auto& c : cases) {
        qxtest::StandInDialogPrograms programs(c.zenity, c.kdialog);
        // The reset makes the next query look for the programs again instead of keeping the
        // previous case's choice.
        OS_Dialogs_Reset();
        EXPECT_EQ(OS_Dialogs_BackEnd(), c.expected);
    }
    {
        ScopedEnv headless("SDL_VIDEODRIVER", "offscreen");
        EXPECT_EQ(OS_Dialogs_BackEnd(), OS_DialogBackEnd::Headless);
        // Even an empty script selects the scripted back end, and it wins over the headless one.
        OS_Dialogs_SetScript({});
        EXPECT_EQ(OS_Dialogs_BackEnd(), OS_DialogBackEnd::Scripted);
    }
}

TEST_F(OSDialogs, NobodyToAnswerGivesOkNoCancelAndNoFile) {
    ScopedEnv video("SDL_VIDEODRIVER", "offscreen");
    const struct {
        OS_DialogKind kind;
        OS_DialogResult expected;
    } cases[] = {
        {OS_DialogKind::Message, OS_DialogResult::Accepted}, {OS_DialogKind::Question, OS_DialogResult::Refused},
        {OS_DialogKind::Input, OS_DialogResult::Refused},    {OS_DialogKind::Login, OS_DialogResult::Refused},
        {OS_DialogKind::OpenFile, OS_DialogResult::Refused}, {OS_DialogKind::SaveFile, OS_DialogResult::Refused},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        // The "%s" must come out unchanged, which shows that the text is not used as a format.
        OS_DialogAnswer answer = OS_Dialog_Run(Request(c.kind, "Cap", "Text %s"));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Cap: Text %s\n");
        EXPECT_EQ(answer.result, c.expected);
        EXPECT_EQ(answer.text, "");
        // A modeless dialog answers at its first poll.
        OS_DialogAnswer later;
        // This capture only keeps the second dialog's line out of the test output.
        testing::internal::CaptureStderr();
        EXPECT_TRUE(OS_Dialog_Poll(OS_Dialog_Open(Request(c.kind)), later));
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(later.result, c.expected);
    }
}

TEST_F(OSDialogs, AScriptAnswersInOrderThenNobodyDoes) {
    qxtest::TempDir tmp;
    // Comment and blank lines give no answer, and a line may end in CRLF. One space after the word
    // is the separator and the rest is kept, so "text  two  blanks " yields " two  blanks ". A
    // login splits at its first tab: "me#", then "p\tw".
    qxtest::WriteFile(tmp.File("answers"),
                      "# canned\r\nyes\n\nno\ntext  two  blanks \nfile /a b/c.win\nlogin me#\tp\tw\ncancel\nok\n");
    ASSERT_TRUE(OS_Dialogs_LoadScript(tmp.File("answers")));
    testing::internal::CaptureStderr();
    std::vector<OS_DialogAnswer> got;
    // Seven answers are scripted and eight dialogs asked; the eighth gets the refusal a question
    // has when nobody answers.
    for (int i = 0; i < 8; ++i) got.push_back(OS_Dialog_Run(Request(OS_DialogKind::Question)));
    testing::internal::GetCapturedStderr();
    const OS_DialogResult A = OS_DialogResult::Accepted, R = OS_DialogResult::Refused;
    const OS_DialogResult results[] = {A, R, A, A, A, R, A, R};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(got[i].result, results[i]) << i;
    EXPECT_EQ(got[2].text, " two  blanks ");
    EXPECT_EQ(got[3].text, "/a b/c.win");
    EXPECT_EQ(got[4].text, "me#");
    EXPECT_EQ(got[4].password, "p\tw");

    // An unknown word, a login without a tab and a text line without its separating space each
    // make the whole load fail.
    for (const char* bad : {"maybe\n", "login no-tab\n", "text\n"}) {
        qxtest::WriteFile(tmp.File("bad"), bad);
        EXPECT_FALSE(OS_Dialogs_LoadScript(tmp.File("bad"))) << bad;
    }
    EXPECT_FALSE(OS_Dialogs_LoadScript(tmp.File("missing")));
}

TEST(OSProcessOutput, OutputArrivesWholeAndAChildDroppedEarlyEnds) {
    // More than a Linux pipe holds by default (64 KiB), so the output must be read while the child
    // is still writing.
    const OS_ProgramOutput big = OS_RunProgramForOutput({"head", "-c", "300000", "/dev/zero"});
    EXPECT_TRUE(big.started);
    EXPECT_EQ(big.exitCode, 0);
    EXPECT_EQ(big.output.size(), 300000u);
    const OS_ProgramOutput failing = OS_RunProgramForOutput({"sh", "-c", "printf 'a b'; exit 3"});
    EXPECT_EQ(failing.exitCode, 3);
    EXPECT_EQ(failing.output, "a b");
    EXPECT_FALSE(OS_RunProgramForOutput({"/nonexistent/program"}).started);

    // The sleeper says who it is, then sleeps on as that process; once dropped it is gone, reaped.
    qxtest::TempDir tmp;
    // With sh -c, the argument after the script becomes $0, here the pid file. The exec replaces
    // the shell without changing its pid, so the number written is the sleeper's own.
    auto sleeper = OS_StartProgramWithOutput({"sh", "-c", "echo $$ > \"$0\"; exec sleep 30", tmp.File("pid")});
    ASSERT_TRUE(sleeper);
    // Waits up to about ten seconds (1000 times 10 ms) for the pid to be written.
    for (int i = 0; i < 1000 && qxtest::ReadFile(tmp.File("pid")).empty(); ++i) OS_SleepMicros(10000);
    const pid_t pid = std::atoi(qxtest::ReadFile(tmp.File("pid")).c_str());
    ASSERT_GT(pid, 0);
    EXPECT_FALSE(sleeper->Poll());
    sleeper.reset();
    // Signal 0 only asks whether the process exists. A dead child not yet waited for would still
    // be found, so ESRCH shows that it was reaped too.
    EXPECT_EQ(kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

// A password is zeroed where it stood, not only let go: the memory stays the string's own after the wipe.
TEST(OSWipeText, ZeroesTheTextWhereItStood) {
    // 64 characters are too long for the usual small-string storage inside the object, so the text
    // stands on the heap.
    std::string secret(64, 's');
    const char* bytes = secret.data();
    OS_WipeText(secret);
    EXPECT_TRUE(secret.empty());
    EXPECT_EQ(secret.data(), bytes);
    EXPECT_EQ(std::string(bytes, 64), std::string(64, '\0'));
}
