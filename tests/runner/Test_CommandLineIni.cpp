// "options.ini" keys and their precedence against the command line.
#include <gtest/gtest.h>

#include <string>

#include "core/Options_Runner.h"
#include "data/Ini_File.h"
#include "runner/Runner_CommandLine.h"
#include "runner/Runner_OptionsIni.h"

namespace {

// g_Options outlives a test, so it is reset on both sides. Configure does not reset it, and a test
// that calls it twice has to do so in between.
class OptionsIni : public ::testing::Test {
protected:
    void SetUp() override { Runner_ResetOptions(); }
    void TearDown() override { Runner_ResetOptions(); }

    // Parses the command line, then reads `ini` as "options.ini".
    void Configure(const char* commandLine, const std::string& ini) {
        // The command line comes first because the keys are weighed against what it has already
        // set.
        Runner_ParseCommandLine(commandLine);
        IniFile file;
        file.LoadFromString(ini);
        Runner_ReadOptionsIni(file);
    }
};

TEST_F(OptionsIni, CommandLineSleepMarginWinsOverTheKey) {
    Configure("run -sleepmargin 3", "[Windows]\nSleepMargin=20\n");
    EXPECT_EQ(g_Options.sleepMargin, 3);

    Runner_ResetOptions();
    Configure("run", "[Windows]\nSleepMargin=20\n");
    EXPECT_EQ(g_Options.sleepMargin, 20);
}

TEST_F(OptionsIni, SleepMarginKey) {
    // With no key the margin is 10. Negative numbers are raised to 0, and text that is no number
    // counts as 0, not as a missing key.
    const std::pair<const char*, int32_t> cases[] = {
        {"", 10}, {"[Windows]\nSleepMargin=0\n", 0}, {"[Windows]\nSleepMargin=-5\n", 0}, {"[Windows]\nSleepMargin=x\n", 0},
    };
    for (const auto& [ini, margin] : cases) {
        Runner_ResetOptions();
        Configure("run", ini);
        EXPECT_EQ(g_Options.sleepMargin, margin) << ini;
    }
}

TEST_F(OptionsIni, VertexBufferMethod) {
    struct Case {
        const char* commandLine;
        const char* method;
        bool single, none;
    };
    // From the key alone, 1 switches the single buffer off, 2 also switches buffers off
    // altogether, and an unknown 3 acts like 0. A switch on the command line holds against the
    // key's 0: "-novb" leaves `single` true and sets `none`, and both switches together give false
    // and true.
    const Case cases[] = {
        {"run", nullptr, true, false}, {"run", "0", true, false},       {"run", "1", false, false},
        {"run", "2", false, true},     {"run", "3", true, false},       {"run -multivb", "0", false, false},
        {"run -novb", "0", true, true}, {"run -multivb -novb", "0", false, true},
    };
    for (const Case& c : cases) {
        Runner_ResetOptions();
        // A null method stands for an "options.ini" with no text at all, as opposed to a key with
        // some value.
        Configure(c.commandLine, c.method ? std::string("[Windows]\nVertexBufferMethod=") + c.method : "");
        EXPECT_EQ(g_Options.singleVertexBuffer, c.single) << c.commandLine << " " << (c.method ? c.method : "-");
        EXPECT_EQ(g_Options.noVertexBuffers, c.none) << c.commandLine << " " << (c.method ? c.method : "-");
    }
}

TEST_F(OptionsIni, AlternateSyncAndTexturesOnDemand) {
    // Any number but 0 switches a key on, as the 5 shows.
    Configure("run", "[Windows]\nAlternateSyncMethod=1\nCreateTexturesOnDemand=5\n");
    EXPECT_TRUE(g_Options.manualSync);
    EXPECT_TRUE(g_Options.createTexturesOnDemand);

    Runner_ResetOptions();
    Configure("run -manualvsync", "[Windows]\nAlternateSyncMethod=0\nCreateTexturesOnDemand=0\n");
    // The key's 0 does not take back what "-manualvsync" switched on.
    EXPECT_TRUE(g_Options.manualSync);
    EXPECT_FALSE(g_Options.createTexturesOnDemand);

    // Keys of another section do not count.
    Runner_ResetOptions();
    Configure("run", "[DEFAULT]\nAlternateSyncMethod=1\n");
    EXPECT_FALSE(g_Options.manualSync);
}

TEST_F(OptionsIni, OrientationsAreAllowedUnlessSwitchedOff) {
    // Only a 0 forbids an orientation: the 2 allows it, and so does a missing key, as for the two
    // that are not named here.
    Configure("run", "[DEFAULT]\nOrientPortrait=0\nOrientLandscapeFlipped=2\n");
    EXPECT_TRUE(g_Options.orientLandscape);
    EXPECT_TRUE(g_Options.orientLandscapeFlipped);
    EXPECT_FALSE(g_Options.orientPortrait);
    EXPECT_TRUE(g_Options.orientPortraitFlipped);
}

TEST_F(OptionsIni, DebugAndTraceKeys) {
    // The key needs no unknown game, unlike "-debug".
    Configure("run -game g.win", "[DEFAULT]\nDebug=1\nTrace=1\n");
    EXPECT_EQ(g_Options.debugOverlayFlags, DEBUG_OVERLAY_TIMING);
    EXPECT_TRUE(g_Options.installPhysicsAssertHandler);
    EXPECT_TRUE(g_Options.trace);

    Runner_ResetOptions();
    // The two zeros act differently: Trace=0 overrides "-trace", while Debug=0 leaves the audio
    // flag from the command line in place.
    Configure("run -trace -audiodebug", "[DEFAULT]\nDebug=0\nTrace=0\n");
    EXPECT_EQ(g_Options.debugOverlayFlags, DEBUG_OVERLAY_AUDIO);
    EXPECT_FALSE(g_Options.trace);
}

}  // namespace
