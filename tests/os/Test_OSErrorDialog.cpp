/*
 * Runs the error dialog without a user. Where no dialog can be shown, the text must go to stderr
 * and the call return -1; with a presser installed, scripted button presses answer the dialog
 * instead. PressNext stores the screen it is given in g_screens and takes its answer from
 * g_presses, so a test fills the presses before the call and reads the screens after it.
 */
#include <gtest/gtest.h>

#include "os/OS_Clipboard.h"
#include "os/OS_ErrorDialog.h"
#include "os/Test_OSEnv.h"

// Nobody can answer a dialog here: each case must print and return at once, as no abort.
TEST(OSErrorDialog, PrintsAndReturnsWhenNoDialogCanBeShown) {
    const char* drivers[] = {"offscreen", "dummy", "x11,offscreen"};
    for (const char* driver : drivers) {
        ScopedEnv video("SDL_VIDEODRIVER", driver);
        // A display is set on purpose, so the driver name alone has to rule the dialog out.
        ScopedEnv display("DISPLAY", ":0");
        for (bool allowContinue : {false, true}) {
            testing::internal::CaptureStderr();
            // The %s must come out unchanged: text used as a format string would read an argument
            // nobody passed.
            EXPECT_EQ(OS_ErrorDialog_Show("line 1\r\nline %s 2", allowContinue), -1) << driver;
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "Code Error: line 1\r\nline %s 2\n") << driver;
        }
    }
    ScopedEnv video("SDL_VIDEODRIVER", nullptr);
    ScopedEnv display("DISPLAY", nullptr);
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(OS_ErrorDialog_Show(nullptr, false), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Code Error: \n");
}

namespace {
std::vector<OS_ErrorDialogScreen> g_screens;
std::vector<int> g_presses;
int PressNext(const OS_ErrorDialogScreen& screen) {
    g_screens.push_back(screen);
    // front() on an empty vector is undefined, so a script needs a press for every screen shown
    // and must end with one that closes the dialog.
    const int pressed = g_presses.front();
    g_presses.erase(g_presses.begin());
    return pressed;
}
}  // namespace

TEST(OSErrorDialog, ButtonsAbortIgnoreCopyAndClear) {
    ScopedEnv video("SDL_VIDEODRIVER", "offscreen");
    OS_ErrorDialog_SetPresser(PressNext);
    using Buttons = std::vector<OS_ErrorDialogButton>;
    struct Case {
        bool allowIgnore;
        std::vector<int> presses;
        int result;
        Buttons buttons;
    };
    const Case cases[] = {
        {true, {kErrorAbort}, 1, {kErrorAbort, kErrorIgnore, kErrorCopy, kErrorClear}},
        {true, {kErrorIgnore}, 0, {kErrorAbort, kErrorIgnore, kErrorCopy, kErrorClear}},
        // A fatal error offers no Ignore, and a stray Ignore does not end the dialog.
        {false, {kErrorIgnore, kErrorAbort}, 1, {kErrorAbort, kErrorCopy, kErrorClear}},
        {false, {-1}, -1, {kErrorAbort, kErrorCopy, kErrorClear}},
    };
    for (const Case& c : cases) {
        g_screens.clear();
        g_presses = c.presses;
        testing::internal::CaptureStderr();
        EXPECT_EQ(OS_ErrorDialog_Show("the error", c.allowIgnore), c.result);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Code Error: the error\n");
        // One screen is shown per press: the refused Ignore followed by Abort gives two.
        ASSERT_EQ(g_screens.size(), c.presses.size());
        EXPECT_EQ(g_screens[0].buttons, c.buttons);
        EXPECT_EQ(g_screens[0].text, "the error");
    }

    // Copy puts the text on the clipboard; after Clear the dialog shows a blank and Copy does nothing.
    g_screens.clear();
    g_presses = {kErrorCopy, kErrorClear, kErrorCopy, kErrorAbort};
    testing::internal::CaptureStderr();
    OS_Clipboard_SetText("before");
    EXPECT_EQ(OS_ErrorDialog_Show("copied text", false), 1);
    testing::internal::GetCapturedStderr();
    std::string clipboard;
    if (OS_Clipboard_Available()) {
        ASSERT_TRUE(OS_Clipboard_GetText(clipboard));
        EXPECT_EQ(clipboard, "copied text");
    }
    // A screen is recorded before its press takes effect, so the Clear at index 1 still sees the
    // text and the blank first appears at index 2.
    ASSERT_EQ(g_screens.size(), 4u);
    EXPECT_EQ(g_screens[1].text, "copied text");
    EXPECT_EQ(g_screens[2].text, " ");
    EXPECT_EQ(g_screens[3].text, " ");
    // Clear comes first here, so the Copy after it must leave the clipboard with the text from the
    // previous dialog.
    g_presses = {kErrorClear, kErrorCopy, kErrorAbort};
    testing::internal::CaptureStderr();
    EXPECT_EQ(OS_ErrorDialog_Show("second", false), 1);
    testing::internal::GetCapturedStderr();
    if (OS_Clipboard_Available()) {
        ASSERT_TRUE(OS_Clipboard_GetText(clipboard));
        EXPECT_EQ(clipboard, "copied text");
    }
    // Left installed, PressNext would be called by a later dialog with no presses left.
    OS_ErrorDialog_SetPresser(nullptr);
    OS_Clipboard_Shutdown();
}
