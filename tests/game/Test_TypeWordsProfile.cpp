// The game's profile report on a first run: "-profiledump" names a file for the save area, which
// does not exist yet.
#include <gtest/gtest.h>

#include <string>

#include "common/Test_Program.h"
#include "common/Test_Support.h"
#include "os/Test_OSEnv.h"

namespace {

TEST(TypeWordsProfile, TheReportIsWrittenIntoAFreshSaveAreaWithTheRegionTable) {
    qxtest::TempDir dir;
    const ScopedEnv data("XDG_DATA_HOME", dir.File("data").c_str());
    const ScopedEnv config("XDG_CONFIG_HOME", dir.File("config").c_str());
    const std::string log =
        qxtest::RunAndStop({qxtest::BinaryDir() + "/typewords", "-profiledump", "prof.txt", "1"}, dir.Path(), 60);
    EXPECT_EQ(log.find("FAILED to open file"), std::string::npos) << log;
    const std::string report = qxtest::ReadFile(dir.File("data/TypeWords/prof.txt"));
    EXPECT_EQ(report.rfind("TypeWords (Win32)\n\nFrame Count:", 0), 0u) << report;
    EXPECT_NE(report.find("\nCALL "), std::string::npos) << report;
    EXPECT_NE(report.find("\n[DoAStep] "), std::string::npos) << report;
}

}  // namespace
