// What the runner hands the window: losing activation to another application pauses the game for
// one frame, as the platform's hooks report it.
#include <gtest/gtest.h>

#include "os/OS_Window.h"
#include "platform/Platform_Hooks.h"
#include "render/GR_Window.h"
#include "runner/Runner_WindowHooks.h"

TEST(WindowHooks, LosingActivationPausesForOneFrame) {
    Platform_ResetHooks();
    GR_Window_ResetState();
    Runner_InstallWindowHooks();
    OS_WindowMessage m;
    m.kind = OS_MessageKind::FocusLost;
    GR_Window_Proc(m);
    EXPECT_FALSE(Platform_IsPaused());
    Platform_ProcessPauseEvent();
    EXPECT_TRUE(Platform_IsPaused());
    Platform_ProcessPauseEvent();
    EXPECT_FALSE(Platform_IsPaused());
    GR_Window_SetFocusLostHandler(nullptr);
    GR_Window_ResetState();
    Platform_ResetHooks();
}
