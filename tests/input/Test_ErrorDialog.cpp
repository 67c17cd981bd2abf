// The error report's dialog: the laid-out text and the buttons reach the box, and the user's
// choice comes back as the report's abort.
#include <gtest/gtest.h>

#include <vector>

#include "core/Error_Runtime.h"
#include "input/IO_ErrorDialog.h"
#include "os/OS_ErrorDialog.h"
#include "os/Test_OSEnv.h"

namespace {
// Press gets nothing but the screen, so the test and Press share state here: g_seen collects the
// screens in the order shown, g_press is the code Press answers with. Each case has to set both
// before it shows a dialog.
std::vector<OS_ErrorDialogScreen> g_seen;
int g_press = kErrorAbort;
int Press(const OS_ErrorDialogScreen& screen) {
    g_seen.push_back(screen);
    return g_press;
}
}  // namespace

TEST(ErrorDialog, TheReportShowsItsTextAndTakesTheUsersChoice) {
    ScopedEnv display("DISPLAY", ":99");
    ScopedEnv video("SDL_VIDEODRIVER", "x11");  // someone could see a box
    ErrorServices services{};
    services.showDialog = ErrorDialog_Show;
    ErrorServices_Install(services);
    OS_ErrorDialog_SetPresser(Press);
    const std::string rule = "\r\n" + std::string(43, '_') + "\r\n";
    // Without allowIgnore the ignore button is missing from the list. The last row answers -1,
    // which is none of the offered buttons, and that must not count as an abort.
    const struct {
        bool allowIgnore;
        int press;
        bool aborted;
        std::vector<OS_ErrorDialogButton> buttons;
    } cases[] = {
        {true, kErrorAbort, true, {kErrorAbort, kErrorIgnore, kErrorCopy, kErrorClear}},
        {true, kErrorIgnore, false, {kErrorAbort, kErrorIgnore, kErrorCopy, kErrorClear}},
        {false, kErrorAbort, true, {kErrorAbort, kErrorCopy, kErrorClear}},
        {false, -1, false, {kErrorAbort, kErrorCopy, kErrorClear}},
    };
    for (const auto& c : cases) {
        g_seen.clear();
        g_press = c.press;
        // Whatever the call writes to stderr is held back and dropped; the case judges the dialog
        // alone.
        testing::internal::CaptureStderr();
        EXPECT_EQ(Error_ShowDialog("line\tone\nline two", c.allowIgnore), c.aborted);
        testing::internal::GetCapturedStderr();
        // Has to be fatal, since the next lines index g_seen[0].
        ASSERT_EQ(g_seen.size(), 1u);
        // The tab arrives as a run of spaces and the bare newline as \r\n.
        EXPECT_EQ(g_seen[0].text, rule + "line       one\r\nline two");
        EXPECT_EQ(g_seen[0].buttons, c.buttons);
    }
    // Press would otherwise stay installed for later tests in the same process.
    OS_ErrorDialog_SetPresser(nullptr);
    Runtime_Error_Reset();
}
