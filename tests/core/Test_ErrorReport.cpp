// The runtime error report: its layout, the dialog, the console line and how errors end a game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/TestGame_Code.h"
#include "common/Test_InstanceWorld.h"
#include "common/Test_Support.h"
#include "core/Code_Support.h"
#include "core/Error_Runtime.h"
#include "core/Event_Context.h"
#include "core/MemoryManager.h"
#include "core/Options_Runner.h"
#include "image/Image_OptionsChunk.h"
#include "image/Image_Reader.h"
#include "runner/Runner_Loop.h"

namespace {

// The report is framed by these 92-character rules, and the expected texts are built from them.
const std::string kHashRule = std::string(92, '#') + "\n";
const std::string kDashRule = std::string(92, '-') + "\n";

// What the neighbours of the report saw.
struct Probe {
    int dialogs = 0;
    std::string dialogText;
    bool allowContinue = false;
    // What ShowDialog returns: 1 aborts the game, 0 goes on, and -1 stands for a dialog that could
    // not be shown, which also goes on.
    int answer = 0;
    int fullscreenExits = 0;
    int inputClears = 0;
    bool debugger = false;
    std::string debuggerText;
};
// Global because the hooks are plain function pointers and have no other place to record what they
// saw. SetUp clears it.
Probe g_probe;

// The returned pointer refers to a static string and holds until the next call. The step text
// begins with a space, which is why the reports read "of  Step Event0" with two. Event number 11
// becomes "User Defined 1".
const char* DescribeEvent(int32_t type, int32_t number) {
    static std::string text;
    text =
        type == 3 ? " Step Event" + std::to_string(number) : "Other Event: User Defined " + std::to_string(number - 10);
    return text.c_str();
}
const char* TimelineName(int32_t index) { return index == 2 ? "tl_intro" : "<undefined>"; }
void ExitFullscreen() { ++g_probe.fullscreenExits; }
void ClearInput() { ++g_probe.inputClears; }
bool DebuggerConnected() { return g_probe.debugger; }
void DebuggerShow(const char* text) { g_probe.debuggerText = text; }
int ShowDialog(const char* text, bool allowContinue) {
    ++g_probe.dialogs;
    g_probe.dialogText = text;
    g_probe.allowContinue = allowContinue;
    return g_probe.answer;
}

// The game's option bits, as an options chunk in the new layout sets them.
void LoadOptionBits(uint32_t bits) {
    std::vector<uint8_t> body;
    const uint32_t words[16] = {0x80000000u, 2, bits};  // the rest, the constant count included, 0
    // Writes the words low byte first, 64 bytes in all, which the image reader then parses.
    for (uint32_t w : words)
        for (int k = 0; k < 4; ++k) body.push_back(uint8_t(w >> (8 * k)));
    ImageFault fault;
    // A failing ASSERT leaves this helper but not the test that called it, and it needs a function
    // returning void.
    ASSERT_TRUE(Option_Load(ImageReader(body.data(), uint32_t(body.size()), fault), 15, false));
    ASSERT_FALSE(fault.failed) << fault.text;
}

class ErrorReport : public testing::Test {
protected:
    void SetUp() override {
        g_probe = Probe{};
        // The hooks are in place before a test raises an error, so dialogs, fullscreen exits and
        // input clearing end up in g_probe instead of touching a real window.
        ErrorServices_Install(
            {DescribeEvent, TimelineName, ExitFullscreen, ClearInput, DebuggerConnected, DebuggerShow, ShowDialog,
             Object_GetName, nullptr, nullptr});
        objTest_ = Object_StandInAdd("obj_test", -1);
        self_ = Room_StandInAddInstance(objTest_);
        // Describes step event 0 of obj_test. The action index is zero-based and printed plus one,
        // so the reports say "action number 1".
        g_EventContext.type = 3;
        g_EventContext.objectIndex = objTest_;
    }

    // Runs one event of the test game on the instance, as event dispatch does; the console output.
    std::string RunEvent(testgame::Code event) {
        CCode code(event, 0);
        ScopedValue result(ScriptValue::OfKind(VALUE_UNDEFINED));
        testing::internal::CaptureStdout();
        Code_Main_Execute(self_, self_, &code, *result, 0);
        return testing::internal::GetCapturedStdout();
    }

    // Gives an empty string when no error was kept, so a test can compare without checking for
    // null.
    static std::string LastError() {
        const ScriptString* last = Error_Last();
        return last && last->text ? last->text : "";
    }

    testgame::Session game_;
    int32_t objTest_ = -1;
    CInstance* self_ = nullptr;
};

TEST_F(ErrorReport, ScriptErrorInAStepEventPrintsTheFramedReportInnermostFirst) {
    const std::string report = kHashRule +
                               "ERROR in\naction number 1\nof  Step Event0\nfor object obj_test:\n\n\nboom\n" +
                               kHashRule + kDashRule +
                               "called from - vsl_Script_scr_raise (line 3)\n"
                               "called from - vsl_Object_obj_test_Step_0 (line 2)\n";
    g_probe.answer = 0;  // the user goes on

    // The console line has a prefix and one more newline, while the kept error text is the bare
    // report.
    EXPECT_EQ(RunEvent(testgame::kObjStep), "ERROR!!! :: " + report + "\n");
    EXPECT_EQ(LastError(), report);
    EXPECT_TRUE(Error_Occurred());
    EXPECT_EQ(g_probe.dialogs, 1);
    // A script error is not fatal, so the dialog offers to continue. With answer 0 no room change
    // and no quit are requested.
    EXPECT_TRUE(g_probe.allowContinue);
    EXPECT_EQ(g_probe.inputClears, 1);
    EXPECT_EQ(New_Room, NEW_ROOM_NONE);
    EXPECT_FALSE(Runner_QuitPosted());
    EXPECT_FALSE(Error_Aborted());
    // The frames of the script and the event must be gone again once the event has returned.
    EXPECT_EQ(testgame::ChainHead(), nullptr);
}

TEST_F(ErrorReport, FrameWithoutALinePrintsItsNameOnly) {
    g_EventContext.type = 7;
    g_EventContext.number = 11;
    // The middle script sets no line in its frame, so its entry has no line part, while its
    // neighbours still show theirs.
    const std::string out = RunEvent(testgame::kObjNoLine);
    EXPECT_NE(out.find("of Other Event: User Defined 1\n"), std::string::npos);
    EXPECT_NE(out.find(kDashRule + "called from - vsl_Script_scr_raise (line 3)\n"
                                   "called from - vsl_Script_scr_noline\n"
                                   "called from - vsl_Object_obj_test_Other_11 (line 7)\n\n"),
              std::string::npos);
}

TEST_F(ErrorReport, OutsideCompiledCodeTheStackIsOnlyTheRuleWhateverTheCallNames) {
    // These names go on a separate stack. The report takes its frames from the chain of compiled
    // routines, which is empty here, so neither name appears after the rule.
    CallStack_Push("loading");
    CallStack_Push("array store");
    testing::internal::CaptureStdout();
    Error_ReportRuntime("plain", false);
    testing::internal::GetCapturedStdout();
    CallStack_Pop();
    CallStack_Pop();
    EXPECT_EQ(LastError(), kHashRule + "ERROR in\naction number 1\nof  Step Event0\nfor object obj_test:\n\n\nplain\n" +
                               kHashRule + kDashRule);
}

TEST_F(ErrorReport, LocationHeaderByEventKind) {
    struct Case {
        int32_t type;
        int32_t number;
        int32_t object;
        int32_t action;
        const char* shader;
        bool fragment;
        bool fatal;
        const char* header;
    };
    // Type 100000 selects the time line header, where number is the step and object is the time
    // line index: 2 is known and 7 is not. A shader name takes over the whole header and makes it
    // read FATAL even though fatal is false. Action 4 is printed as 5.
    const Case cases[] = {
        {3, 2, 0, 0, nullptr, false, true,
         "FATAL ERROR in\naction number 1\nof  Step Event2\nfor object obj_test:\n\n\nmsg"},
        {3, 0, 9, 4, nullptr, false, false,
         "ERROR in\naction number 5\nof  Step Event0\nfor object <undefined>:\n\n\nmsg"},
        {100000, 30, 2, 0, nullptr, false, false,
         "ERROR in\naction number 1\nat time step30\nof time line tl_intro:\n\n\nmsg"},
        {100000, 5, 7, 1, nullptr, false, true,
         "FATAL ERROR in\naction number 2\nat time step5\nof time line <undefined>:\n\n\nmsg"},
        {-1, 0, 0, 0, "sh_glow", false, false,
         "FATAL ERROR in Vertex Shader compilation\n\nShaderName: sh_glow\n\n\nmsg\n"},
        {-1, 0, 0, 0, "sh_glow", true, false,
         "FATAL ERROR in Fragment Shader compilation\n\nShaderName: sh_glow\n\n\nmsg\n"},
    };
    for (const Case& c : cases) {
        Runtime_Error_Reset();  // a fatal case aborts the game; each case starts afresh
        ErrorServices_Install({DescribeEvent, TimelineName, nullptr, nullptr, nullptr, nullptr, ShowDialog, Object_GetName, nullptr, nullptr});
        // The context is replaced as a whole, so no shader name from one case can leak into the
        // next.
        g_EventContext = EventContext{c.type, c.number, c.object, c.action, c.shader, c.fragment};
        testing::internal::CaptureStdout();
        Error_ReportRuntime("msg", c.fatal);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(LastError(), kHashRule + c.header + "\n" + kHashRule + kDashRule) << c.header;
    }
}

TEST_F(ErrorReport, FatalRuntimeErrorExitsWithOneAndASecondPrintsNothing) {
    // Makes the same script raise a fatal error, so the step event no longer returns normally.
    testgame::SetRaiseMode(testgame::kRuntimeError);
    // While this is alive a process exit arrives as an ExitCalled exception, which lets the test
    // read the exit code and carry on.
    qxtest::ExitTrap trap;
    // Both rounds end with exit code 1, but the second finds the game already aborted and
    // therefore prints nothing and shows no dialog.
    for (int round = 0; round < 2; ++round) {
        testing::internal::CaptureStdout();
        int code = 0;
        try {
            CCode event(testgame::kObjStep, 0);
            ScopedValue result(ScriptValue::OfKind(VALUE_UNDEFINED));
            Code_Main_Execute(self_, self_, &event, *result, 0);
        } catch (const qxtest::ExitCalled& e) {
            code = e.code;
        }
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(code, 1);
        if (round == 0) {
            // Searching backwards from position 0 can match at the very start only, so this tests
            // for a prefix.
            EXPECT_EQ(out.rfind("ERROR!!! :: " + kHashRule + "FATAL ERROR in\naction number 1\n", 0), 0u) << out;
            EXPECT_NE(out.find("called from - vsl_Script_scr_raise (line 3)\n"), std::string::npos);
        } else {
            EXPECT_EQ(out, "");
        }
    }
    EXPECT_EQ(g_probe.dialogs, 1);
    // A fatal error shows the dialog without the choice to continue.
    EXPECT_FALSE(g_probe.allowContinue);
    EXPECT_EQ(New_Room, NEW_ROOM_ABORT);
    EXPECT_TRUE(Runner_QuitPosted());
    EXPECT_TRUE(Error_Aborted());
}

TEST_F(ErrorReport, FatalRuntimeErrorWithALaunchingGameWaitingEndsTheGameInstead) {
    // With this set, a fatal error asks for the end of the game through New_Room instead of
    // exiting the process.
    Runner_ReturnGame = true;
    testgame::SetRaiseMode(testgame::kRuntimeError);
    qxtest::ExitTrap trap;
    // An exit would leave here as an exception and fail the test, because nothing catches it.
    const std::string out = RunEvent(testgame::kObjStep);  // returns: no exit
    EXPECT_NE(out.find("FATAL ERROR in"), std::string::npos);
    EXPECT_EQ(New_Room, NEW_ROOM_END_GAME);
    EXPECT_EQ(testgame::ChainHead(), nullptr);
}

VMExec* g_abandoned = nullptr;
void Abandon(VMExec* exec) { g_abandoned = exec; }

// The interpreter's fatal error: captured, its code is abandoned through the interpreter's hook;
// reported, the process exits with -1 where Runtime_Error exits with 1.
TEST_F(ErrorReport, TheInterpretersFatalErrorAbandonsItsCodeWhenCapturedAndElseExitsWithMinusOne) {
    // Starts from the installed services and changes one hook, so the others set up by the fixture
    // stay in place.
    ErrorServices services = ErrorServices_Get();
    services.abandonExecution = Abandon;
    ErrorServices_Install(services);
    int context = 0;
    // The pointer serves as an identity alone: the hook stores it and the test compares it.
    VMExec* exec = reinterpret_cast<VMExec*>(&context);
    g_abandoned = nullptr;
    Runtime_Error_SetCapture(true);
    VM_Error(exec, "DoAdd :%d: illegal array use", 1);
    // Capture has to be off again before the second half, or that error would be recorded and not
    // reported.
    Runtime_Error_SetCapture(false);
    EXPECT_TRUE(Runtime_Error_Flag());
    EXPECT_EQ(Runtime_Error_Text(), "DoAdd :1: illegal array use");
    EXPECT_EQ(g_abandoned, exec);
    EXPECT_EQ(g_probe.dialogs, 0);

    qxtest::ExitTrap trap;
    testing::internal::CaptureStdout();
    int code = 0;
    try {
        // The same call without capture prints the full report and exits with -1.
        VM_Error(exec, "Pop :: Execution Engine");
    } catch (const qxtest::ExitCalled& e) {
        code = e.code;
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, -1);
    EXPECT_NE(out.find("FATAL ERROR in"), std::string::npos) << out;
    EXPECT_NE(out.find("Pop :: Execution Engine"), std::string::npos) << out;
}

TEST_F(ErrorReport, ASecondFatalReportShowsAndPrintsNothing) {
    testing::internal::CaptureStdout();
    Error_ReportRuntime("first", true);
    const std::string first = LastError();
    Error_ReportRuntime("second", true);
    // Once a fatal error has aborted the game, later reports are dropped whether fatal or not. The
    // output, the kept text and the dialog count all stay those of the first.
    Error_ReportRuntime("third", false);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "ERROR!!! :: " + first + "\n");
    EXPECT_EQ(LastError(), first);
    EXPECT_EQ(g_probe.dialogs, 1);
}

TEST_F(ErrorReport, SwitchesDecideDialogAndOutcomeButNeverTheConsoleLine) {
    struct Case {
        const char* name;
        bool fatal;
        bool headless;
        bool errorDialogs;
        bool allErrorsFatal;
        int answer;
        int dialogs;
        bool allowContinue;
        bool aborted;
    };
    // An answer of 1 aborts only where a dialog is shown: with dialogs off or headless it is not
    // asked for, and fatal alone decides. With the option that makes all errors fatal, a plain
    // error loses the choice to continue and aborts although the answer is 0.
    const Case cases[] = {
        {"continue", false, false, true, false, 0, 1, true, false},
        {"abort", false, false, true, false, 1, 1, true, true},
        {"no dialog possible", false, false, true, false, -1, 1, true, false},
        {"-noerrors", false, false, false, false, 1, 0, false, false},
        {"-noerrors fatal", true, false, false, false, 0, 0, false, true},
        {"headless", false, true, true, false, 1, 0, false, false},
        {"headless fatal", true, true, true, false, 0, 0, false, true},
        {"every error aborts", false, false, true, true, 0, 1, false, true},
    };
    for (const Case& c : cases) {
        // A case that aborts leaves error, quit and room state behind, so both the error and the
        // loop state are reset before the next one.
        Runtime_Error_Reset();
        Runner_LoopReset();
        g_probe = Probe{};
        g_probe.answer = c.answer;
        ErrorServices_Install({DescribeEvent, TimelineName, ExitFullscreen, ClearInput, nullptr, nullptr, ShowDialog, Object_GetName, nullptr, nullptr});
        g_Options.headless = c.headless;
        g_Options.errorDialogs = c.errorDialogs;
        LoadOptionBits(c.allErrorsFatal ? kOptionErrorsFatal : 0);

        testing::internal::CaptureStdout();
        Error_Show("text", c.fatal);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR!!! :: text\n") << c.name;
        EXPECT_EQ(g_probe.dialogs, c.dialogs) << c.name;
        // The flag is recorded by the dialog hook, so it has a meaning only if a dialog was shown.
        if (c.dialogs) {
            EXPECT_EQ(g_probe.allowContinue, c.allowContinue) << c.name;
        }
        // Fullscreen is left whenever the game is not headless, even with dialogs switched off,
        // and input is cleared once in every case.
        EXPECT_EQ(g_probe.fullscreenExits > 0, !c.headless) << c.name;
        EXPECT_EQ(g_probe.inputClears, 1) << c.name;
        EXPECT_EQ(Error_Aborted(), c.aborted) << c.name;
        EXPECT_EQ(New_Room, c.aborted ? NEW_ROOM_ABORT : NEW_ROOM_NONE) << c.name;
        EXPECT_EQ(Runner_QuitPosted(), c.aborted) << c.name;
        EXPECT_TRUE(Error_Occurred()) << c.name;
    }
}

TEST_F(ErrorReport, ConnectedDebuggerGetsTheDialogTextAndTheGameGoesOn) {
    g_probe.debugger = true;
    g_probe.answer = 1;
    // The answer would mean abort, but with a debugger connected the dialog is not shown, so the
    // result is false and the game goes on.
    EXPECT_FALSE(Error_ShowDialog("oops", true));
    EXPECT_EQ(g_probe.dialogs, 0);
    EXPECT_EQ(g_probe.debuggerText, "\r\n" + std::string(43, '_') + "\r\noops");
}

TEST_F(ErrorReport, DialogTextEndsEachLineWithCrLfAndWidensTabs) {
    const std::string top = "\r\n" + std::string(43, '_') + "\r\n";
    struct Case {
        std::string message;
        std::string shown;
    };
    // A CR LF, LF CR or LF LF pair counts as one line end, while CR CR LF gives two. A tab becomes
    // seven spaces wherever it stands, so 2000 tabs give 14000. An empty message still gets the
    // rule above it.
    const Case cases[] = {
        {"a\r\nb", "a\r\nb"},
        {"a\n\rb", "a\r\nb"},
        {"a\n\nb", "a\r\nb"},
        {"a\r\r\nb", "a\r\n\r\nb"},
        {"a\n", "a\r\n"},
        {"x\ty", "x       y"},
        {"", ""},
        // Far past twice the message's length plus 256 bytes: nothing is cut.
        {std::string(2000, '\t') + "end", std::string(14000, ' ') + "end"},
    };
    for (const Case& c : cases) {
        g_probe.answer = 0;
        EXPECT_FALSE(Error_ShowDialog(c.message.c_str(), false));
        EXPECT_EQ(g_probe.dialogText, top + c.shown);
        // The record keeps the same text and flag that the dialog hook received.
        EXPECT_EQ(Error_DialogRecord().text, top + c.shown);
        EXPECT_FALSE(Error_DialogRecord().allowContinue);
    }
    g_probe.answer = 1;
    // Answer 1 makes the call return true, which asks the caller to abort.
    EXPECT_TRUE(Error_ShowDialog("x", true));
    EXPECT_TRUE(Error_DialogRecord().allowContinue);
}

TEST_F(ErrorReport, CaptureModeLeavesTheGameUntouched) {
    Runtime_Error_SetCapture(true);
    testing::internal::CaptureStdout();
    Error_ReportRuntime("watch failed", true);
    // 1022 letters and a two-byte character make 1024 bytes. The limit of 1023 would split that
    // character, so both of its bytes go and 1022 remain. This text also replaces the one captured
    // just before.
    Runtime_Error("%s", (std::string(1022, 'x') + "\xC3\xA9").c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(g_probe.dialogs, 0);
    EXPECT_FALSE(Error_Aborted());
    EXPECT_FALSE(Error_Occurred());
    EXPECT_EQ(Error_Last(), nullptr);
    EXPECT_EQ(New_Room, NEW_ROOM_NONE);
    EXPECT_TRUE(Runtime_Error_Flag());
    // Cut to 1023 bytes, but not inside a character.
    EXPECT_EQ(Runtime_Error_Text(), std::string(1022, 'x'));
}

TEST_F(ErrorReport, CodeExecutionClearsTheCapturedFlag) {
    Runtime_Error_SetCapture(true);
    Runtime_Error("earlier");
    ASSERT_TRUE(Runtime_Error_Flag());
    // Target -4 runs no pass, so the flag is cleared by the execute call itself and not by
    // anything the event does. Capture mode is still on at that point.
    testgame::SetWithTarget(-4);
    CCode code(testgame::kObjWith, 0);
    ScopedValue result(ScriptValue::OfKind(VALUE_UNDEFINED));
    Code_Main_Execute(self_, self_, &code, *result, 0);
    EXPECT_FALSE(Runtime_Error_Flag());
}

}  // namespace
