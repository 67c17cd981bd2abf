// "-profiledump" in the real programs on a first run, when the save area the report belongs in
// does not exist yet.
#include <gtest/gtest.h>

#include <string>

#include "common/Test_RunnerGame.h"
#include "common/Test_Support.h"
#include "os/Test_OSEnv.h"

namespace {

using namespace qxtest;

TEST(ProfileDump, TheReportIsWrittenIntoAFreshSaveArea) {
    TempDir dir;
    const ScopedEnv data("XDG_DATA_HOME", dir.File("data").c_str());
    RunnerGame game;
    game.displayName = "profiled";
    game.events = {{0, 0, Drop(CallOf("game_end"))}};
    const RunnerEnd end = PlayToEnd(RunnerGameImage(game), dir.Path(), {"-profiledump", "prof.txt", "1"});
    EXPECT_EQ(end.exitCode, 0);
    EXPECT_EQ(end.console.find("FAILED to open file"), std::string::npos) << end.console;
    const std::string report = ReadFile(dir.File("data/profiled/prof.txt"));
    EXPECT_EQ(report.rfind("profiled (Win32)\n\nFrame Count:", 0), 0u) << report;
    EXPECT_NE(report.find("\nCALL                                               MS/FRAME     MS/CALL      CALLS/FRAME\n"),
              std::string::npos)
        << report;
}

}  // namespace
