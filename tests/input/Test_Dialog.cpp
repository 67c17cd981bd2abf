// The dialog layer: modal and asynchronous dialogs over the OS layer's back ends.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <tuple>
#include <vector>

#include "actions/Function_Action.h"
#include "common/Test_BuiltinCall.h"
#include "common/Test_DialogPrograms.h"
#include "core/Code_Builtins.h"
#include "input/IO_Dialog.h"
#include "os/OS_Clock.h"
#include "os/OS_Dialogs.h"
#include "os/Test_OSEnv.h"

using calltest::ConsoleText;

namespace {

// One answer as the completion callback received it. A login arrives as name, '#' and password in
// a single text, and since a name may itself hold '#', the status is what tells where the name
// ends.
struct Completion {
    int32_t id;
    int32_t status;  // the login's length for a login
    std::string text;
};
std::vector<Completion> g_completed;
// Copies the text at once, so the pointer need only last for the call, but it must not be null.
// The same function serves both completion slots, so logins and other dialogs land in one list in
// the order they complete.
void Complete(int32_t id, int32_t status, const char* text) { g_completed.push_back({id, status, text}); }

OS_DialogAnswer Accepted(std::string text = "", std::string password = "") {
    return {OS_DialogResult::Accepted, std::move(text), std::move(password)};
}
OS_DialogAnswer Refused() { return {OS_DialogResult::Refused, "", ""}; }

// Starts each test with reset dialog state and an empty g_completed. The list is shared by the
// whole file, so answers left by an earlier test would upset the size checks and the [0] lookups.
class Dialog : public ::testing::Test {
protected:
    void SetUp() override {
        OS_Dialogs_Reset();
        Dialog_Reset();
        g_completed.clear();
        Dialog_InstallCompletion({Complete, Complete});
    }
    void TearDown() override {
        Dialog_Reset();
        OS_Dialogs_Reset();
    }
    // Polls until every asynchronous dialog has answered.
    static void PollUntilAnswered() {
        // The deadline turns a dialog that never answers into a failed expectation instead of a
        // hung test run.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (Dialog_AsyncOpen() && std::chrono::steady_clock::now() < until) {
            Dialog_PollAsync();
            OS_SleepMicros(10000);
        }
        EXPECT_FALSE(Dialog_AsyncOpen());
    }
};

}  // namespace

TEST_F(Dialog, ModalDialogsAnswerWhatTheScriptSays) {
    OS_Dialogs_SetScript({Accepted(), Refused(), Accepted("typed"), Refused()});
    ConsoleText console;
    EXPECT_TRUE(Dialog_ShowQuestion("Cap", "Sure?"));
    EXPECT_FALSE(Dialog_ShowQuestion(nullptr, nullptr));
    EXPECT_EQ(console.Text(), "Finished dialog - IDOK\nFinished dialog - IDCANCEL\n");
    // The marker tells a refused query, which must leave the argument alone, from one that clears
    // it or writes the default.
    std::string answer = "untouched";
    EXPECT_TRUE(Dialog_InputQuery("Cap", "Name?", "default", answer));
    EXPECT_EQ(answer, "typed");
    answer = "untouched";
    EXPECT_FALSE(Dialog_InputQuery("Cap", "Name?", "default", answer));
    EXPECT_EQ(answer, "untouched");
}

TEST_F(Dialog, AFailedDialogAnswersNoAndSaysSo) {
    // With no program to be found on PATH, the back end cannot start. A question then counts as
    // No, while a text query still returns true and hands back its default.
    ScopedEnv path("PATH", "/nonexistent");
    OS_Dialogs_UseBackEnd(OS_DialogBackEnd::Zenity);
    ConsoleText console;
    EXPECT_FALSE(Dialog_ShowQuestion("Cap", "Sure?"));
    EXPECT_NE(console.Text().find("The question dialog could not be shown; it answers No\n"), std::string::npos);
    std::string answer;
    EXPECT_TRUE(Dialog_InputQuery("Cap", "Name?", "the default", answer));
    EXPECT_EQ(answer, "the default");
    EXPECT_NE(console.Text().find("The text dialog could not be shown"), std::string::npos);
}

TEST_F(Dialog, AnswersAreCutTo8193BytesBetweenCharacters) {
    std::string threeByte;
    for (int i = 0; i < 3000; ++i) threeByte += "\xE2\x82\xAC";  // 9000 bytes
    const std::string plain(9000, 'x');
    OS_Dialogs_SetScript({Accepted(threeByte), Accepted(plain), Accepted(threeByte)});
    std::string answer;
    ASSERT_TRUE(Dialog_InputQuery("", "", nullptr, answer));
    // 8193 is 3 * 2731, so the expected size is the full 8193 bytes, or 2731 whole characters.
    EXPECT_EQ(answer.size(), 8193u - 8193u % 3);
    EXPECT_EQ(answer, threeByte.substr(0, answer.size()));
    ASSERT_TRUE(Dialog_InputQuery("", "", nullptr, answer));
    EXPECT_EQ(answer, plain.substr(0, 8193));
    Dialog_OpenInputQueryAsync("", "", nullptr, 7);
    PollUntilAnswered();
    ASSERT_EQ(g_completed.size(), 1u);
    EXPECT_EQ(g_completed[0].text.size(), 8193u - 8193u % 3);
}

TEST_F(Dialog, AsynchronousDialogsCompleteTheirRequests) {
    OS_Dialogs_SetScript({Accepted("12abc"), Refused(), Accepted(), Refused(), Refused(), Accepted("me#x", "pw"),
                          Accepted("", "pw"), Refused()});
    ConsoleText console;
    Dialog_OpenInputQueryAsync("C", "M", "d", 1);
    Dialog_OpenInputQueryAsync("C", "M", "d", 2);
    Dialog_OpenQuestionAsync("C", "M", 3);
    Dialog_OpenQuestionAsync("C", "M", 4);
    Dialog_OpenMessageAsync("C", "M", 5);  // a message is OK however it ended
    Dialog_OpenLoginAsync("me", "secret", 6);
    Dialog_OpenLoginAsync("", "", 7);
    Dialog_OpenLoginAsync("", "", 8);
    PollUntilAnswered();
    // Each row is id, status, text. Login 6 has status 4, the length of "me#x", so the password
    // starts after the '#' at offset 4. Logins 7 and 8 both have status 0: an accepted empty name
    // still gives "#pw", a refusal gives empty text.
    const std::vector<std::tuple<int32_t, int32_t, std::string>> expected = {
        {1, 1, "12abc"}, {2, 0, ""}, {3, 1, "1"}, {4, 0, ""}, {5, 1, "OK"}, {6, 4, "me#x#pw"}, {7, 0, "#pw"}, {8, 0, ""},
    };
    ASSERT_EQ(g_completed.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(g_completed[i].id, std::get<0>(expected[i])) << i;
        EXPECT_EQ(g_completed[i].status, std::get<1>(expected[i])) << i;
        EXPECT_EQ(g_completed[i].text, std::get<2>(expected[i])) << i;
    }
}

TEST_F(Dialog, AModalQuestionDuringAnAsynchronousOneLeavesItsAnswerIntact) {
    qxtest::StandInDialogPrograms programs;
    OS_Dialogs_UseBackEnd(OS_DialogBackEnd::Zenity);
    {
        // The variable is needed only while the asynchronous program starts, as a process keeps
        // the environment it was launched with. The modal question below then runs with its own
        // settings.
        ScopedEnv out("QX_DIALOG_OUTPUT", "async text");
        Dialog_OpenInputQueryAsync("Async", "HOLD", "", 41);
    }
    Dialog_PollAsync();
    EXPECT_TRUE(g_completed.empty());
    {
        ScopedEnv code("QX_DIALOG_EXIT", "0");
        EXPECT_TRUE(Dialog_ShowQuestion("Modal", "Now?"));
    }
    Dialog_PollAsync();
    EXPECT_TRUE(g_completed.empty());
    // Until this call the held dialog stays open, so both earlier polls must find nothing
    // completed.
    programs.Release();
    PollUntilAnswered();
    ASSERT_EQ(g_completed.size(), 1u);
    EXPECT_EQ(g_completed[0].id, 41);
    EXPECT_EQ(g_completed[0].status, 1);
    EXPECT_EQ(g_completed[0].text, "async text");
}

TEST_F(Dialog, ADefaultPasswordNeverReachesADialogProgram) {
    qxtest::StandInDialogPrograms programs;
    for (OS_DialogBackEnd backEnd : {OS_DialogBackEnd::Zenity, OS_DialogBackEnd::KDialog}) {
        OS_Dialogs_UseBackEnd(backEnd);
        ScopedEnv out("QX_DIALOG_OUTPUT", "name\n");
        Dialog_OpenLoginAsync("default-name", "s3cr3t-default", 9);
        PollUntilAnswered();
    }
    // The log spans both back ends. Finding the default name as well shows that it did record
    // arguments, so the missing password means something.
    EXPECT_EQ(programs.Log().find("s3cr3t"), std::string::npos);
    EXPECT_NE(programs.Log().find("[default-name]"), std::string::npos);  // kdialog's name prompt
}

TEST_F(Dialog, TheQuestionActionAnswersWhatTheScriptSays) {
    Code_Function_Free();
    Action_RegisterBuiltins();
    OS_Dialogs_SetScript({Accepted(), Refused()});
    ConsoleText console;
    // The passes use up the scripted answers in order: accepted gives 1, refused gives 0.
    for (double expected : {1.0, 0.0}) {
        calltest::Call call("action_if_question", {calltest::Str("Go on?")});
        EXPECT_EQ(call.Real(), expected);
    }
    Code_Function_Free();
}
