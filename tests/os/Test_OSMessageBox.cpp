#include <gtest/gtest.h>

#include "os/OS_MessageBox.h"
#include "os/Test_OSEnv.h"

// Every case here must print and return: a box would wait for a user the test does not have.
TEST(OSMessageBox, PrintsInsteadOfWaitingWhenNobodyCanSeeIt) {
    struct Case {
        const char* driver;
        const char* display;
    };
    const Case cases[] = {
        {"offscreen", ":0"},
        {"dummy", ":0"},
        {"x11,offscreen", ":0"},
        {nullptr, nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        ScopedEnv driver("SDL_VIDEODRIVER", c.driver);
        ScopedEnv display("DISPLAY", c.display);
        ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
        testing::internal::CaptureStderr();
        OS_ShowMessageBox("Caption %s", "Text %n%s 100%");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Caption %s: Text %n%s 100%\n")
            << (c.driver ? c.driver : "(unset)");
    }
}

TEST(OSMessageBox, AbsentTextsPrintAsEmpty) {
    ScopedEnv driver("SDL_VIDEODRIVER", "offscreen");
    testing::internal::CaptureStderr();
    OS_ShowMessageBox(nullptr, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), ": \n");
}
