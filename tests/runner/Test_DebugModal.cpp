// A modal dialog while a debugger is connected: the runner's hook starts the debugger's poll
// thread, which answers the debugger while the dialog waits, and stops it when the dialog ends.
#include <gtest/gtest.h>

#include "input/Function_Interaction.h"
#include "input/IO_Services.h"
#include "net/Test_DebugPeer.h"
#include "os/OS_Dialogs.h"
#include "runner/Runner_ModalHooks.h"

namespace {

using namespace nettest;

class DebugModal : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        Interaction_RegisterBuiltins();
        OS_Dialogs_Reset();
        Runner_InstallModalHooks();
    }
    void TearDown() override {
        Debug_InstallModalHooks({});
        OS_Dialogs_Reset();
        Debug_ResetLink();
        Debug_ResetConsole();
        Debug_Options() = {};
        NetTest::TearDown();
    }
};

const std::string kEmptyBatch = DebugRequest(19, Words({0}));
const std::string kEmptyBatchAnswer = Words({kDebugPacketMagic, 16, 19, 0});

}  // namespace

TEST_F(DebugModal, ADialogServesAConnectedDebuggerFromASecondThreadUntilItEnds) {
    Peer debugger = ConnectDebugger(StartDebugServer());
    debugger.Send(kEmptyBatch);
    SleepMs(20);  // on its way before the dialog opens; nothing on the main thread serves it
    OS_Dialogs_SetScript({{OS_DialogResult::Accepted, "", ""}});
    {
        calltest::Call question("show_question", {Str("go on?")});
        EXPECT_EQ(question.Real(), 1);
    }
    EXPECT_EQ(debugger.Receive(2000), kEmptyBatchAnswer) << "the poll thread answered";

    // The thread went with the dialog: a request now waits for the main thread's tick.
    debugger.Send(kEmptyBatch);
    EXPECT_EQ(debugger.Receive(150), "");
    Debug_Tick();
    EXPECT_EQ(debugger.Receive(2000), kEmptyBatchAnswer);
}
