#include <gtest/gtest.h>

#include "os/OS_ErrorDialog.h"
#include "os/Test_OSEnv.h"

// Nobody can answer a dialog here: each case must print and return at once, as no abort.
TEST(OSErrorDialog, PrintsAndReturnsWhenNoDialogCanBeShown) {
    const char* drivers[] = {"offscreen", "dummy", "x11,offscreen"};
    for (const char* driver : drivers) {
        ScopedEnv video("SDL_VIDEODRIVER", driver);
        ScopedEnv display("DISPLAY", ":0");
        for (bool allowContinue : {false, true}) {
            testing::internal::CaptureStderr();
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
