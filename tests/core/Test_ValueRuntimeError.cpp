// The value layer's runtime error: the fatal report on the console, then exit code 1.
#include <gtest/gtest.h>

#include <string>

#include "common/Test_Support.h"
#include "core/Error_Runtime.h"

namespace {

// Runtime_Error has two modes. By default it prints a framed report to standard output and exits,
// which ExitTrap turns into an exception the test can catch. In capture mode it stores the
// message, raises a flag and returns. Both tests reset the state before and after, so that neither
// mode nor flag reaches another test.
TEST(RuntimeError, PrintsTheMessageAndExitsWithOne) {
    Runtime_Error_Reset();
    qxtest::ExitTrap trap;
    testing::internal::CaptureStdout();
    try {
        Runtime_Error("bad %s at %d", "thing", 3);
        FAIL() << "Runtime_Error returned";
    } catch (const qxtest::ExitCalled& e) {
        EXPECT_EQ(e.code, 1);
    }
    const std::string hashRule(92, '#');
    const std::string dashRule(92, '-');
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR!!! :: " + hashRule + "\nFATAL ERROR in\naction number 1\nof <Unknown Event>\n" +
                  "for object <undefined>:\n\n\nbad thing at 3\n" + hashRule + "\n" + dashRule + "\n\n");
    Runtime_Error_Reset();
}

TEST(RuntimeError, CaptureModeKeepsTheCutMessageAndReturns) {
    Runtime_Error_Reset();
    Runtime_Error_SetCapture(true);
    // Of these 3000 characters the first 1023 are kept.
    std::string longText(3000, 'x');
    Runtime_Error("%s", longText.c_str());
    EXPECT_TRUE(Runtime_Error_Flag());
    EXPECT_EQ(Runtime_Error_Text(), std::string(1023, 'x'));
    Runtime_Error_ClearFlag();
    EXPECT_FALSE(Runtime_Error_Flag());
    Runtime_Error_Reset();
}

}  // namespace
