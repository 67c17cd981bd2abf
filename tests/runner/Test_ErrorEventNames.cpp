// Error reports name events in words once the runner's tables are set up.
#include <gtest/gtest.h>

#include "common/Test_DataImageSupport.h"
#include "core/Error_Runtime.h"
#include "runner/Runner_Startup.h"

TEST(ErrorEventNames, TheRunnerInstallsTheEventTexts) {
    qxtest::ConsoleCapture console;
    Runner_ResetModules();
    Runner_InitTables();
    EXPECT_STREQ(ErrorServices_Get().describeEvent(9, 123), "Key Press Event for F12 Key");
    Runner_ResetModules();
    EXPECT_STREQ(ErrorServices_Get().describeEvent(9, 123), "<Unknown Event>");
}
