// The stand-in runtime error: a console line, then the process ends with code 1.
#include <gtest/gtest.h>

#include <string>

#include "common/Test_Support.h"
#include "core/Error_Runtime.h"

namespace {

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
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR!!! :: bad thing at 3\n");
}

TEST(RuntimeError, CaptureModeKeepsTheCutMessageAndReturns) {
    Runtime_Error_Reset();
    Runtime_Error_SetCapture(true);
    std::string longText(3000, 'x');
    Runtime_Error("%s", longText.c_str());
    EXPECT_TRUE(Runtime_Error_Flag());
    EXPECT_EQ(Runtime_Error_Text(), std::string(1023, 'x'));
    Runtime_Error_ClearFlag();
    EXPECT_FALSE(Runtime_Error_Flag());
    Runtime_Error_Reset();
}

}  // namespace
