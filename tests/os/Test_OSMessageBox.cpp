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

// An empty or absent caption leaves no ": " in front of the text.
TEST(OSMessageBox, AbsentTextsPrintAsEmptyAndAnEmptyCaptionIsLeftOut) {
    ScopedEnv driver("SDL_VIDEODRIVER", "offscreen");
    testing::internal::CaptureStderr();
    OS_ShowMessageBox(nullptr, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "\n");
    testing::internal::CaptureStderr();
    OS_ShowMessageBox("", "Unable to find game!!");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unable to find game!!\n");
}

// The one check that every box and dialog asks: only the positive answers would wait for a user,
// so they are asked here without showing anything.
TEST(OSMessageBox, BoxesNeedADisplayAndAVideoDriverThatShowsThings) {
    struct Case {
        const char* driver;
        const char* display;
        const char* wayland;
        bool canShow;
    };
    const Case cases[] = {
        {nullptr, ":0", nullptr, true},
        {nullptr, nullptr, "wayland-0", true},
        {"x11", nullptr, nullptr, true},  // a named driver decides on its own
        {"", ":0", nullptr, true},        // an empty driver counts as none
        {nullptr, nullptr, nullptr, false},
        {nullptr, "", "", false},
        {"offscreen", ":0", nullptr, false},
        {"x11,dummy", ":0", "wayland-0", false},
    };
    for (const Case& c : cases) {
        ScopedEnv driver("SDL_VIDEODRIVER", c.driver);
        ScopedEnv display("DISPLAY", c.display);
        ScopedEnv wayland("WAYLAND_DISPLAY", c.wayland);
        EXPECT_EQ(OS_CanShowMessageBoxes(), c.canShow)
            << (c.driver ? c.driver : "(unset)") << " " << (c.display ? c.display : "(unset)");
    }
}
