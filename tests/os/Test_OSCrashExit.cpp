#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <exception>

#include "os/OS_CrashExit.h"

namespace {

constexpr const char* kLine = "Exception detected during the unit tests!\n";

// The line goes to standard output; the death test reads the error stream, so the child sends
// its standard output there.
void InstallSeeingStandardOutput() {
    dup2(STDERR_FILENO, STDOUT_FILENO);
    OS_InstallCrashExit(kLine, 1);
}

TEST(OSCrashExit, AFatalSignalPrintsTheLineAndExitsWithTheCode) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        EXPECT_EXIT(
            {
                InstallSeeingStandardOutput();
                raise(signal);
            },
            ::testing::ExitedWithCode(1), "Exception detected during the unit tests!")
            << signal;
    }
}

TEST(OSCrashExit, AnExceptionNobodyCaughtPrintsTheLineAndExitsWithTheCode) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            InstallSeeingStandardOutput();
            std::terminate();
        },
        ::testing::ExitedWithCode(1), "Exception detected during the unit tests!");
}

}  // namespace
