// Start-up and shut-down of a pass: the announced steps, "-headless", a missing or damaged image,
// the save prefix, the relaunch line, and the '@' names of the working folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/Test_GameImage.h"
#include "common/Test_LoopGame.h"
#include "common/Test_Support.h"
#include "core/Options_Runner.h"
#include "core/Run_State.h"
#include "data/LoadSave_Files.h"
#include "instance/Event_Perform.h"
#include "os/OS_Files.h"
#include "os/Test_OSEnv.h"
#include "runner/Runner_CommandLine.h"
#include "runner/Runner_Loop.h"
#include "runner/Runner_Main.h"
#include "runner/Runner_Startup.h"
#include "runner/Runner_StartupFiles.h"

namespace {

using namespace looptest;

GameSpec OneRoomGame(std::string roomCode = "") {
    GameSpec spec;
    spec.objects = {{"obj_a", {{ev_create, 0}}}};
    RoomSpecNamed room;
    room.name = "room0";
    room.code = std::move(roomCode);
    room.instances = {{0, 0, "obj_a", 100001}};
    spec.rooms = {room};
    return spec;
}

// Each text appears, in this order.
void ExpectInOrder(const std::string& console, const std::vector<std::string>& texts) {
    size_t at = 0;
    for (const std::string& text : texts) {
        const size_t found = console.find(text, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << text;
        at = found + text.size();
    }
}

TEST(StartupSteps, EveryStepIsAnnouncedInOrder) {
    LoopGame game(OneRoomGame());
    ASSERT_TRUE(game.Start());
    ExpectInOrder(game.Console(),
                  {"*     Tarrow Games Runner v1.0(999)[r32908]    *", "RunnerLoadGame: ", "Get Resolution\n",
                   "Get Header Information\n", "InitVSLFunctions\n", "HighScore..Game..Math..", "Tarrow..Fini\n",
                   "Create Window\n", "Init Graphics\n", "GR_D3D_Init()\n", "Background_InitTextures()\n",
                   "Sprite_InitTextures()\n", "Font_InitTextures()\n", "IO Init\n", "Process Messages\n", "Splash!\n",
                   "Start Frame\n", "Part Create Textures\n", "Debug Init Remote Interface\n", "VM Init\n",
                   "Create Score Form\n", "Create Load Form\n", "Create Error Form\n", "Do The Work\n",
                   "LoadGameData()\n", "initialise everything!\n", "Process Chunk: OBJT", "PrepareGame()\n",
                   "Extension_Prepare() \n", "Script_Prepare() \n", "TimeLine_Prepare() \n", "Object_Prepare() \n",
                   "Preparing 1 objects:\n\tObjects 0: obj_a\n", "Room_Prepare() \n", "Sound_Prepare() \n",
                   "InitGraphics() \n", "Finished PrepareGame() \n", "Run_Start\n",
                   "**********************************.\nEntering main loop.\n**********************************.\n"});
    EXPECT_TRUE(Run_Running);
}

// A game built into the program looks for "options.ini" beside the program, before its image is
// read, as a game file does beside itself.
TEST(StartupSteps, TheOptionsOfAnEmbeddedGameAreLookedForBeforeItsImageIsRead) {
    LoopGame game(OneRoomGame());
    ASSERT_TRUE(game.Start());
    const std::string folder = std::filesystem::path(Runner_GetExePath()).parent_path().string();
    ExpectInOrder(game.Console(), {"RunnerLoadGame: ", "Checking if INIFile " + folder + "/options.ini Exists\n",
                                   "Reading File " + Runner_GetExePath() + "\n", "Get Resolution\n"});
    EXPECT_EQ(g_Options.gameFile, Runner_GetExePath());
}

TEST(StartupSteps, HeadlessEndsTheProcessOnceTheFirstRoomCodeHasRun) {
    qxtest::ExitTrap trap;
    {
        GameSpec spec = OneRoomGame("room_code");
        spec.commandLine = "runner -headless";
        LoopGame game(spec);
        try {
            game.Start();
            FAIL() << "no exit";
        } catch (const qxtest::ExitCalled& exit) {
            EXPECT_EQ(exit.code, 0);
        }
        EXPECT_EQ(game.TakeLog(), (std::vector<std::string>{"obj_a_0_0 100001", "room_code 0"}));
    }
    GameSpec spec = OneRoomGame();
    spec.commandLine = "runner -headless";
    LoopGame game(spec);
    EXPECT_TRUE(game.Start());  // no creation code: the game runs on
    EXPECT_EQ(game.Frames(3), 3);
}

// Without an image nothing is made or moved: no save folder, and the '@' names of the working
// folder stay where they are.
TEST(StartupSteps, WithoutAnImageTheProcessEndsWithCode1) {
    qxtest::TempDir dir;
    qxtest::TempDir home;
    ScopedEnv dataHome("XDG_DATA_HOME", home.Path().c_str());
    qxtest::WriteFile(dir.File("damaged.win"), "FORM\x10\0\0\0short");
    qxtest::WriteFile(dir.File("me@example.com.txt"), "mail");
    const std::filesystem::path oldCwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    for (const std::string& game : {std::string(), dir.File("missing.win"), dir.File("damaged.win")}) {
        qxtest::ExitTrap trap;
        qxtest::ConsoleCapture console;
        Runner_ResetModules();
        Runner_ParseCommandLine(("runner -headless -game \"" + game + "\"").c_str());
        Runner_InitTables();
        try {
            Runner_StartUp(nullptr);
            ADD_FAILURE() << "no exit for " << game;
        } catch (const qxtest::ExitCalled& exit) {
            EXPECT_EQ(exit.code, 1) << game;
        }
        Runner_ResetModules();
    }
    std::filesystem::current_path(oldCwd);
    EXPECT_EQ(qxtest::ReadFile(dir.File("me@example.com.txt")), "mail");
    EXPECT_TRUE(std::filesystem::is_empty(home.Path()));
}

// A game started by another that cannot load ends, and the runner goes back to the launching game.
TEST(StartupSteps, AGameLaunchedByAnotherThatCannotLoadEndsInsteadOfTheProcess) {
    qxtest::TempDir dir;
    qxtest::WriteFile(dir.File("damaged.win"), "FORM\x10\0\0\0short");
    for (const std::string& game : {dir.File("missing.win"), dir.File("damaged.win")}) {
        qxtest::ConsoleCapture console;
        Runner_ResetModules();
        Runner_ReturnGame = true;
        Runner_ParseCommandLine(("runner -headless -game \"" + game + "\"").c_str());
        Runner_InitTables();
        EXPECT_FALSE(Runner_StartUp(nullptr)) << game;
        EXPECT_EQ(New_Room, NEW_ROOM_END_GAME) << game;
        Runner_ReturnGame = false;
        Runner_ResetModules();
    }
}

// "options.ini" is the runner's own file beside the game, read from there whatever the working
// folder, before the file layer knows the game's folders.
TEST(StartupSteps, OptionsIniIsReadBesideTheGameFromAnyWorkingFolder) {
    qxtest::TempDir game;
    qxtest::TempDir start;
    ASSERT_TRUE(qxtest::LoadHeaderImage(game.File("game.win"), "Game"));
    qxtest::WriteFile(game.File("options.ini"), "[Windows]\r\nSleepMargin=37\r\n");
    for (const std::string& folder : {start.Path(), game.Path()}) {
        const std::filesystem::path oldCwd = std::filesystem::current_path();
        std::filesystem::current_path(folder);
        qxtest::ExitTrap trap;
        qxtest::ConsoleCapture console;
        Runner_ResetModules();
        Runner_ParseCommandLine(("runner -headless -game \"" + game.File("game.win") + "\"").c_str());
        Runner_InitTables();
        try {
            Runner_StartUp(nullptr);
        } catch (const qxtest::ExitCalled&) {
        }
        EXPECT_EQ(g_Options.sleepMargin, 37) << folder;
        Runner_ResetModules();
        std::filesystem::current_path(oldCwd);
    }
}

// A display name that cannot name one folder gets a folder of its own made from the game's id,
// never the working folder; two dots without a separator are an ordinary name. The folder itself
// is only made when the game first writes a file.
TEST(StartupSteps, TheSaveFolderIsTheDisplayNameOrOneMadeFromTheGame) {
    qxtest::TempDir home;
    ScopedEnv dataHome("XDG_DATA_HOME", home.Path().c_str());
    const std::string unusable[] = {"", ".", "..", "a/b", "back\\slash", std::string(300, 'x')};
    for (const std::string& name : unusable) {
        OS_Files_Reset();
        GameSpec spec = OneRoomGame();
        spec.displayName = name;
        LoopGame game(spec);
        ASSERT_TRUE(game.Start());
        EXPECT_EQ(Runner_GetSavePrePend(), home.Path() + "/game-00000000/") << name;
        EXPECT_NE(game.Console().find("cannot name a save folder: its saves go to \"game-00000000\""),
                  std::string::npos)
            << name;
        EXPECT_TRUE(std::filesystem::is_empty(home.Path())) << name;
    }
    for (const std::string name : {"up..there", "Type Words"}) {
        OS_Files_Reset();
        GameSpec spec = OneRoomGame();
        spec.displayName = name;
        LoopGame game(spec);
        ASSERT_TRUE(game.Start());
        EXPECT_EQ(Runner_GetSavePrePend(), home.Path() + "/" + name + "/");
        EXPECT_NE(game.Console().find("SavePrePend = " + home.Path() + "/" + name + "/\n"), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(home.Path() + "/" + name)) << "made on the first write";
        ASSERT_TRUE(LoadSave_WriteFile("first.txt", "x", 1));
        EXPECT_EQ(qxtest::ReadFile(home.Path() + "/" + name + "/first.txt"), "x");
        struct stat st{};
        ASSERT_EQ(stat((home.Path() + "/" + name).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
    OS_Files_Reset();
}

class Relaunch : public ::testing::Test {
protected:
    Relaunch() {
        Runner_ResetModules();
        Runner_ResetPassState();
    }
    ~Relaunch() override {
        Runner_ResetPassState();
        Runner_ResetModules();
    }
    qxtest::ConsoleCapture console_;
};

TEST_F(Relaunch, ALaunchedGameGetsACommandLineNamingItAndTheGameToReturnTo) {
    Runner_SetLaunchRequest({"/games/second game.win", "/games/first.win", "/saves/second/"});
    ASSERT_TRUE(Runner_RelaunchForGameChange());
    const std::string program = "\"" + Runner_GetExePath() + "\"";
    EXPECT_EQ(Runner_CommandLine(), program + " -game \"/games/second game.win\" -exit \"/games/first.win\"");
    EXPECT_TRUE(Runner_ReturnGame);
    EXPECT_FALSE(Runner_LaunchPending());

    // The launched game ends: the next pass returns to the first game, with only "-game".
    Runner_ParseCommandLine(Runner_CommandLine().c_str());
    EXPECT_EQ(g_Options.gameFile, "/games/second game.win");
    ASSERT_TRUE(Runner_RelaunchForGameChange());
    EXPECT_EQ(Runner_CommandLine(), program + " -game \"/games/first.win\"");
    EXPECT_FALSE(Runner_ReturnGame);
    Runner_ParseCommandLine(Runner_CommandLine().c_str());
    EXPECT_FALSE(Runner_RelaunchForGameChange());  // nothing more to run
}

TEST_F(Relaunch, PathsThatCannotBeQuotedAndOverlongLinesAreRefused) {
    Runner_SetLaunchRequest({"/games/a\"b.win", "", ""});
    EXPECT_FALSE(Runner_RelaunchForGameChange());
    EXPECT_NE(console_.Text().find("a path holds a double quote"), std::string::npos);
    Runner_SetLaunchRequest({"/games/" + std::string(4100, 'x') + ".win", "", ""});
    EXPECT_FALSE(Runner_RelaunchForGameChange());
    EXPECT_NE(console_.Text().find("longer than 4096 bytes"), std::string::npos);
    Runner_SetLaunchRequest({"/games/ok.win", "/games/back\".win", ""});
    EXPECT_FALSE(Runner_RelaunchForGameChange());
    EXPECT_FALSE(Runner_ReturnGame);
    EXPECT_FALSE(Runner_LaunchPending());
}

// The real loop of passes: a game that launches another ends its pass, and the next pass parses
// the relaunch line. What the process was started with stays; only the per-parse flags reset.
TEST(RelaunchLoop, TheNextPassKeepsTheProcessOptionsAndResetsThePerParseFlags) {
    qxtest::TempDir dir;
    const std::string oldCwd = std::filesystem::current_path().string();
    ASSERT_EQ(chdir(dir.Path().c_str()), 0);  // the loop moves the '@' names of the working folder
    struct Seen {
        bool trace, noExternalCalls, noAudio, skipExtensionCalls, inAWindow, restarted;
        size_t parameters;
    };
    std::vector<Seen> passes;
    {
        LoopGame game(OneRoomGame("room_code"));
        game.On("room_code", [&passes, &dir](CInstance* self, CInstance*) {
            passes.push_back({g_Options.trace, g_Options.noExternalCalls, g_Options.noAudio,
                              g_Options.skipExtensionCalls, g_Options.inAWindow, Runner_Restarted(),
                              g_Options.parameters.size()});
            if (passes.size() == 1) Runner_SetLaunchRequest({dir.File("second.win"), "", ""});
            CallBuiltin("game_end", self, nullptr, {});
        });
        std::vector<std::string> arguments = {"runner", "-trace", "-steam", "-noaudio", "-ext", "-inawindow"};
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        EXPECT_EQ(Runner_Main(int(argv.size()), argv.data(), &game.Link()), 0);
        // Both passes announced their start, each once.
        const std::string console = game.Console();
        const size_t first = console.find("RunnerLoadGame: ");
        ASSERT_NE(first, std::string::npos);
        EXPECT_NE(console.find("RunnerLoadGame: ", first + 1), std::string::npos);
    }
    ASSERT_EQ(chdir(oldCwd.c_str()), 0);
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_TRUE(passes[0].trace && passes[0].noExternalCalls && passes[0].noAudio && passes[0].skipExtensionCalls &&
                passes[0].inAWindow && passes[0].restarted);
    EXPECT_EQ(passes[0].parameters, 6u);
    // The relaunch line names the program and the game: "-trace" and "-steam" stay from the first
    // parse; "-noaudio", "-ext" and "-inawindow" are reset by every parse.
    EXPECT_TRUE(passes[1].trace);
    EXPECT_TRUE(passes[1].noExternalCalls);
    EXPECT_FALSE(passes[1].noAudio);
    EXPECT_FALSE(passes[1].skipExtensionCalls);
    EXPECT_FALSE(passes[1].inAWindow);
    EXPECT_FALSE(passes[1].restarted);
    EXPECT_EQ(passes[1].parameters, 3u);
}

TEST(StartupFiles, AtNamesMoveIntoTheFoldersTheySpellAndNothingElseMoves) {
    qxtest::TempDir dir;
    const auto file = [&dir](const std::string& name, const std::string& text = "x") {
        qxtest::WriteFile(dir.File(name), text);
    };
    file("maps@level1");
    file("a@b@c");
    file("plain");
    file(".hidden@x");
    file("ro@x");
    chmod(dir.File("ro@x").c_str(), 0444);
    for (const char* bad : {"@lead", "trail@", "a@@b", "a@.@b", "up@..@x"}) file(bad);
    std::filesystem::create_directory(dir.File("kept"));
    file("kept/there", "old");
    file("kept@there", "new");
    std::filesystem::create_directory(dir.File("dir@name"));
    std::filesystem::create_directory(dir.File("outside"));
    std::filesystem::create_directory_symlink(dir.File("outside"), dir.File("link"));
    file("link@escape");

    EXPECT_EQ(Runner_UnflattenAtNames(dir.Path()), 2);
    EXPECT_EQ(qxtest::ReadFile(dir.File("maps/level1")), "x");
    EXPECT_EQ(qxtest::ReadFile(dir.File("a/b/c")), "x");
    for (const char* stays : {"plain", ".hidden@x", "ro@x", "@lead", "trail@", "a@@b", "a@.@b", "up@..@x", "kept@there",
                              "link@escape"})
        EXPECT_TRUE(std::filesystem::exists(dir.File(stays))) << stays;
    EXPECT_EQ(qxtest::ReadFile(dir.File("kept/there")), "old");
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("dir@name")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("outside/escape")));
}

}  // namespace
