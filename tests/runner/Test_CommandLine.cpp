/*
 * Passes command lines to Runner_ParseCommandLine and checks the tokens it records and the state
 * it leaves in g_Options. Runner_NextToken cuts one token at a time and adds it to the parameters;
 * the parser works from left to right, and an option that needs a value takes the tokens after it.
 * Runner_CommandLineFromArgs goes the other way and joins an argument array into a text that must
 * split back into the same arguments. Options and consoles are global and some options outlast a
 * parse, so they are reset around each test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/Test_Support.h"
#include "core/Console.h"
#include "core/Options_Runner.h"
#include "runner/Runner_CommandLine.h"

namespace {

// The reset also runs after each test, so an output file or a flag set by one test does not reach
// the next test in the process.
class CommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        Runner_ResetOptions();
        Console_Reset();
    }
    void TearDown() override {
        Runner_ResetOptions();
        Console_Reset();
    }
    // Gives the live list and not a copy, so a check made after a second parse sees the new
    // tokens.
    std::vector<std::string>& Parameters() { return g_Options.parameters; }
};

// The program path is parameter 0, and an option's value is recorded as a parameter as well as
// stored in its own field.
TEST_F(CommandLine, QuotedPathsKeepTheirBlanksAndEveryTokenIsAParameter) {
    Runner_ParseCommandLine(R"("C:\My Games\run.exe" -game "D:\x y\game.win" -noaudio)");
    EXPECT_EQ(Parameters(), (std::vector<std::string>{R"(C:\My Games\run.exe)", "-game", R"(D:\x y\game.win)", "-noaudio"}));
    EXPECT_EQ(g_Options.gameFile, R"(D:\x y\game.win)");
    EXPECT_TRUE(g_Options.noAudio);
}

TEST_F(CommandLine, Tokens) {
    struct Case {
        std::string text;
        std::vector<std::string> tokens;
    };
    // Outside quotes a token ends at a blank, a control character or a byte above ASCII, so the
    // two bytes of the accented letter split the name; inside quotes they are kept. Quotes may
    // open in the middle of a token, and an empty pair makes an empty token. Before a quote, each
    // pair of backslashes gives one, and an odd one left over makes the quote a plain character:
    // h\\\"i gives h\"i. Elsewhere backslashes stay as they are, as in C:\dir\.
    const Case cases[] = {
        {"run -game caf\xC3\xA9.win", {"run", "-game", "caf", ".win"}},
        {"run -game \"caf\xC3\xA9.win\"", {"run", "-game", "caf\xC3\xA9.win"}},
        {"run ab\"c d\"e", {"run", "abc de"}},
        {"run \"\" x", {"run", "", "x"}},
        {"run\t\x01x\x1f  ", {"run", "x"}},
        {"run \"unclosed tail", {"run", "unclosed tail"}},
        {R"(run a\"b "c\" d" e\\"f g" h\\\"i)", {"run", "a\"b", "c\" d", "e\\f g", "h\\\"i"}},
        {R"(run C:\dir\ "D:\x y\\" z)", {"run", "C:\\dir\\", "D:\\x y\\", "z"}},
        {"   ", {}},
    };
    for (const Case& c : cases) {
        Runner_ParseCommandLine(c.text.c_str());
        EXPECT_EQ(Parameters(), c.tokens) << c.text;
    }
}

// The line has 124 tokens, more than the list takes, and a path of 5000 characters, longer than a
// token may be. Both limits cut without an error, and the stored path is cut at the same length as
// the parameter.
TEST_F(CommandLine, LongTokensAreCutAndTheParameterListStopsAtItsSize) {
    const std::string path(5000, 'p');
    std::string text = "run -game " + path;
    for (int i = 0; i < 120; ++i) text += " -x";
    text += " -trace";
    Runner_ParseCommandLine(text.c_str());
    EXPECT_EQ(g_Options.gameFile, path.substr(0, kTokenBytes));
    ASSERT_EQ(Parameters().size(), kMaxParameters);
    EXPECT_EQ(Parameters()[1], "-game");
    EXPECT_EQ(Parameters()[2].size(), kTokenBytes);
    // Options past the list's end still count.
    EXPECT_TRUE(g_Options.trace);
}

TEST_F(CommandLine, NextTokenReportsWhereItStopped) {
    std::string token;
    const char* text = "  one \"t w o\"";
    // Two blanks are skipped and "one" ends at 5, the index of the next blank. The quoted token
    // runs from 6 to 12, so the next position is 13, just past the closing quote.
    size_t at = Runner_NextToken(text, 0, token);
    EXPECT_EQ(token, "one");
    EXPECT_EQ(at, 5u);
    at = Runner_NextToken(text, at, token);
    EXPECT_EQ(token, "t w o");
    EXPECT_EQ(at, 13u);
    // At the end of the text the token comes back empty and nothing is recorded. An empty token
    // alone does not mean the end, since a pair of quotes also gives one, but that one is added to
    // the list.
    at = Runner_NextToken(text, at, token);
    EXPECT_EQ(token, "");
    EXPECT_EQ(Parameters(), (std::vector<std::string>{"one", "t w o"}));
}

TEST_F(CommandLine, EveryOptionSetsItsState) {
    struct Case {
        const char* args;
        std::function<bool()> check;
    };
    // A reference to the global options, so each check reads the state after its own parse and not
    // a copy made when the table was built.
    const RunnerOptions& o = g_Options;
    // Besides single flags, the table covers values and their limits. An option's value is not
    // taken for a game file, as with -dir; a missing number reads as 0; and an option without its
    // file name leaves the field empty. The player text loses its prefix, its leading slashes and
    // one closing slash, so "//x//" becomes "x/". Names match by exact case and need their dash.
    const Case cases[] = {
        {"-trace", [&] { return o.trace; }},
        {"-ext", [&] { return o.skipExtensionCalls; }},
        {"-noerrors", [&] { return !o.errorDialogs; }},
        {"-oldexec", [&] { return !o.codeExecution; }},
        {"-noaudio", [&] { return o.noAudio; }},
        {"-inawindow", [&] { return o.inAWindow; }},
        {"-exit back.win", [&] { return o.returnPath == "back.win"; }},
        {"-dir folder -trace", [&] { return o.trace && o.gameFile.empty(); }},
        {"-record in.rec", [&] { return o.recordInput && !o.playbackInput && o.recordFile == "in.rec"; }},
        {"-playback in.rec", [&] { return o.playbackInput && !o.recordInput && o.recordFile == "in.rec"; }},
        {"-steam", [&] { return o.noExternalCalls; }},
        {"-software", [&] { return o.softwareVertexProcessing; }},
        {"-intel", [&] { return o.intelWorkarounds; }},
        {"-audiodebug", [&] { return o.debugOverlayFlags == DEBUG_OVERLAY_AUDIO; }},
        {"-debug -audiodebug", [&] { return o.debugOverlayFlags == (DEBUG_OVERLAY_TIMING | DEBUG_OVERLAY_AUDIO); }},
        {"-networkdebug", [&] { return o.networkDebug; }},
        {"-vanillaGFX", [&] { return o.vanillaGraphics; }},
        {"-profiledump prof.txt 5", [&] { return o.profileDumpFile == "prof.txt" && o.profileDumpSeconds == 5; }},
        {"-profiledump prof.txt", [&] { return o.profileDumpFile == "prof.txt" && o.profileDumpSeconds == 0; }},
        {"vnplayer://launch/me/", [&] { return o.launchText == "launch/me"; }},
        {"vnplayer:plain", [&] { return o.launchText == "plain"; }},
        {"vnplayer://x//", [&] { return o.launchText == "x/"; }},
        {"-sleepmargin 3", [&] { return o.sleepMargin == 3 && o.sleepMarginGiven; }},
        {"-multivb", [&] { return !o.singleVertexBuffer && !o.noVertexBuffers && o.vertexBufferMethodGiven; }},
        {"-novb", [&] { return o.singleVertexBuffer && o.noVertexBuffers && o.vertexBufferMethodGiven; }},
        {"-compresstextures", [&] { return o.compressTextures; }},
        {"-manualvsync", [&] { return o.manualSync && o.manualSyncGiven; }},
        {"-nodirectinput", [&] { return o.noDirectInput; }},
        {"-game", [&] { return o.gameFile.empty(); }},
        {"-TRACE -Trace trace", [&] { return !o.trace; }},
    };
    for (const Case& c : cases) {
        // Needed for each case because flags such as trace survive a parse; without it an earlier
        // case could make a later check pass, or make the last one fail.
        Runner_ResetOptions();
        Runner_ParseCommandLine((std::string("run ") + c.args).c_str());
        EXPECT_TRUE(c.check()) << c.args;
    }
}

// The parser decides at the moment it meets -debug, so the order of the options matters: before
// -game it takes effect, after it the option is ignored.
TEST_F(CommandLine, DebugCountsOnlyWhileNoGameFileIsKnown) {
    Runner_ParseCommandLine("run -debug -game g.win");
    EXPECT_EQ(g_Options.debugOverlayFlags, DEBUG_OVERLAY_TIMING);
    EXPECT_TRUE(g_Options.installPhysicsAssertHandler);

    Runner_ResetOptions();
    Runner_ParseCommandLine("run -game g.win -debug");
    EXPECT_EQ(g_Options.debugOverlayFlags, 0);
    EXPECT_FALSE(g_Options.installPhysicsAssertHandler);

    // "data.win" beside the program counts as a known game.
    Runner_ResetOptions();
    // Parsing does not clear the game file, so a name set beforehand already counts when -debug is
    // read.
    g_Options.gameFile = "/prog/data.win";
    Runner_ParseCommandLine("run -debug");
    EXPECT_EQ(g_Options.debugOverlayFlags, 0);
}

// The second line names none of the first line's options, so what is false again was reset by the
// parse itself. Headless, steam and trace stay on until Runner_ResetOptions is called.
TEST_F(CommandLine, EachParseResetsItsFlagsAndKeepsTheRest) {
    Runner_ParseCommandLine("run -ext -record r -noaudio -inawindow -oldexec -debug -headless -steam -trace");
    Runner_ParseCommandLine("run -game g.win");
    EXPECT_FALSE(g_Options.skipExtensionCalls);
    EXPECT_FALSE(g_Options.recordInput);
    EXPECT_FALSE(g_Options.noAudio);
    EXPECT_FALSE(g_Options.inAWindow);
    EXPECT_TRUE(g_Options.codeExecution);
    EXPECT_EQ(g_Options.debugOverlayFlags, 0);
    EXPECT_TRUE(g_Options.headless);
    EXPECT_TRUE(g_Options.noExternalCalls);
    EXPECT_TRUE(g_Options.trace);
    EXPECT_EQ(Parameters(), (std::vector<std::string>{"run", "-game", "g.win"}));

    // No text keeps the parameters; an empty one clears them.
    g_Options.noAudio = true;
    // A null text still resets the per-parse flags, which is why noAudio goes back to false, but
    // it leaves the list of three parameters as it was.
    Runner_ParseCommandLine(nullptr);
    EXPECT_FALSE(g_Options.noAudio);
    EXPECT_EQ(Parameters().size(), 3u);
    Runner_ParseCommandLine("");
    EXPECT_TRUE(Parameters().empty());
}

// The first token is taken as the program path whatever it looks like, so a text must start with
// the program's name or its first option is lost.
TEST_F(CommandLine, TheProgramPathIsNeverAnOption) {
    Runner_ParseCommandLine("-trace -noaudio");
    EXPECT_FALSE(g_Options.trace);
    EXPECT_TRUE(g_Options.noAudio);
}

TEST_F(CommandLine, ConsoleOptionsReachTheConsoles) {
    qxtest::TempDir dir;
    const std::string output = dir.File("out.log");
    const std::string debug = dir.File("debug.log");
    // The paths go in without quotes, so this relies on a temporary folder whose path has no
    // blanks.
    Runner_ParseCommandLine(("run -headless -output " + output + " -debugoutput " + debug).c_str());
    EXPECT_TRUE(g_Options.headless);
    EXPECT_EQ(g_Options.outputFile, output);
    EXPECT_EQ(g_Options.debugOutputFile, debug);
    out_printf("to output\n");
    dbg_printf("to debug\n");
    // The file is read while the console is still directed to it, so the text must have reached
    // the file by the time out_printf returns.
    EXPECT_EQ(qxtest::ReadFile(output), "to output\n");
    EXPECT_EQ(qxtest::ReadFile(debug), "to debug\n");
}

// An argument gets quotes when it is empty or holds a blank, a tab or a byte above ASCII, since
// the tokenizer would drop or split it otherwise. The rest stay bare.
TEST_F(CommandLine, ArgvBecomesATextThatTokenizesBackToTheArguments) {
    const char* argv[] = {"/opt/my games/runner", "-game", "/home/u/caf\xC3\xA9.win", "", "tab\there", "-noaudio"};
    const std::string line = Runner_CommandLineFromArgs(6, argv);
    EXPECT_EQ(line, "\"/opt/my games/runner\" -game \"/home/u/caf\xC3\xA9.win\" \"\" \"tab\there\" -noaudio");
    Runner_ParseCommandLine(line.c_str());
    EXPECT_EQ(Parameters(), std::vector<std::string>(argv, argv + 6));
}

// Double quotes inside arguments are escaped, not dropped: `-game 'a"b.win'` must open that file
// and no other, and no quote may join the arguments after it.
TEST_F(CommandLine, QuotesAndBackslashesInsideArgumentsSurviveTheJoin) {
    const char* argv[] = {"runner", "-game", "a\"b.win", "a\"b c", "\"",
                          "x\\", "dir\\ y\\", "q\\\"", "C:\\d\\f", "-noaudio"};
    const std::string line = Runner_CommandLineFromArgs(10, argv);
    EXPECT_EQ(line, R"(runner -game a\"b.win "a\"b c" \" x\ "dir\ y\\" q\\\" C:\d\f -noaudio)");
    Runner_ParseCommandLine(line.c_str());
    EXPECT_EQ(Parameters(), std::vector<std::string>(argv, argv + 10));
    // The file name keeps its inner quote, and -noaudio at the end still counts, so no quote ran
    // on into the arguments after it.
    EXPECT_EQ(g_Options.gameFile, "a\"b.win");
    EXPECT_TRUE(g_Options.noAudio);
}

// The false result tells the caller that no file was chosen, so it must not go on as if there were
// a game to load.
TEST_F(CommandLine, WithoutAFileDialogNoGameFileIsChosen) { EXPECT_FALSE(Runner_AskForGameFile()); }

}  // namespace
