// The real `typewords` program played by a recording the test writes, as "-playback" replays one:
// Escape on the title ends it with code 0; and a whole cheat run, from the title through a missed
// word to the win and the result screen, played in-process to read the game's state, and by the
// program on a virtual X screen, with screenshots saved (build/test/typewords-screens) and pixels
// probed where the word panel's frame, the time bar, the result screen's strobe and its spray show.
// How fast each scene plays is the frame rate benchmark's to say.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "common/Test_Opener.h"
#include "common/Test_Program.h"
#include "common/Test_Support.h"
#include "game/Game_Assets.h"
#include "game/Test_GameSession.h"
#include "game/Test_WatchedRun.h"
#include "render/GR_Image.h"

namespace {

using gametest::CheatRun;
using gametest::kScreenHeight;
using gametest::kScreenWidth;
using gametest::Recording;
using gametest::Shot;
using gametest::WaitForExit;

TEST(TypeWordsPlayback, EscapeOnTheTitleEndsTheProgramWithCodeZero) {
    qxtest::TempDir dir;
    Recording recording;
    recording.Idle(30);
    recording.Key(27, 0);
    recording.Idle(600);
    recording.Save(dir.File("escape.rec"));
    const pid_t pid = qxtest::Spawn({qxtest::BinaryDir() + "/typewords", "-headless", "-playback", dir.File("escape.rec"),
                                     "-debugoutput", dir.File("debug.log")},
                                    dir.Path());
    ASSERT_GT(pid, 0);
    const std::optional<int> status = WaitForExit(pid, std::chrono::seconds(60));
    ASSERT_TRUE(status.has_value()) << "still running\n" << qxtest::ReadFile(dir.File("debug.log"));
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 0) << qxtest::ReadFile(dir.File("debug.log"));
}

// The credits lines and the bottom line, clicked in the real program: the desktop's opener is
// handed the full path of the README or the licence that the build put beside the program.
TEST(TypeWordsPlayback, TheCreditsAndTheBottomLineOpenTheFilesBesideTheProgram) {
    qxtest::StandInOpener opener;
    qxtest::TempDir dir;
    Recording recording;
    recording.Idle(300);
    recording.ClickRow(2);  // CREDITS
    for (int32_t row = 0; row < 4; ++row) {
        recording.Idle(5);
        recording.ClickRow(row);
    }
    recording.ClickRow(4);  // BACK
    recording.Click(640, kScreenHeight - 20);
    recording.Idle(10);
    recording.Key(27, 0);
    recording.Idle(300);
    recording.Save(dir.File("credits.rec"));
    const pid_t pid = qxtest::Spawn({qxtest::BinaryDir() + "/typewords", "-headless", "-playback",
                                     dir.File("credits.rec"), "-debugoutput", dir.File("debug.log")},
                                    dir.Path());
    ASSERT_GT(pid, 0);
    const std::optional<int> status = WaitForExit(pid, std::chrono::seconds(120));
    ASSERT_TRUE(status.has_value()) << "still running\n" << qxtest::ReadFile(dir.File("debug.log"));
    const auto count = [](const std::string& text, const std::string& part) {
        int32_t found = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
        return found;
    };
    std::string log = opener.LogOnceItHas("]");
    for (int32_t wait = 0; wait < 100 && count(log, "]\n") < 5; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        log = opener.LogOnceItHas("]");
    }
    const std::string beside = std::filesystem::canonical(qxtest::BinaryDir()).string();
    EXPECT_EQ(count(log, "1\n[" + beside + "/README.md]\n"), 4) << log;
    EXPECT_EQ(count(log, "1\n[" + beside + "/LICENSE]\n"), 1) << log;
    EXPECT_EQ(count(log, "]\n"), 5) << log;
}

// The same recording played by the game in-process, where its state can be read: the round is
// reached, a word is missed and survived, the run is won flawlessly and the result screen takes
// its keys by the recording's end. What the screen test below looks for is therefore there.
TEST(TypeWordsPlayback, TheCheatRunPlaysThroughAMissToTheResultScreen) {
    using gametest::GameSession;
    qxtest::TempDir dir;
    const Recording recording = CheatRun();
    recording.Save(dir.File("run.rec"));
    GameSession game(nullptr, "-playback " + dir.File("run.rec"));
    ASSERT_TRUE(game.Started()) << game.Console();
    bool missed = false, survived = false;
    for (int32_t frame = 0; frame < recording.Frames(); ++frame) {
        game.Frames(1);
        if (game.Room() != game::room_main) continue;
        const bool wrong = GameSession::Var(game::obj_main, game::v_wrong) == 1;
        survived = survived || (missed && !wrong);
        missed = missed || wrong;
    }
    EXPECT_TRUE(missed);
    EXPECT_TRUE(survived);
    EXPECT_EQ(game.Room(), game::room_death);
    EXPECT_EQ(GameSession::Var(game::obj_constant, game::v_won), 1);
    EXPECT_EQ(GameSession::Var(game::obj_constant, game::v_myscore), 100);
    EXPECT_EQ(GameSession::Var(game::obj_end, game::v_show_death), 1);
}

bool SavePng(const Shot& shot, const std::string& path) {
    std::string bytes;
    const bool encoded = GR_PNG_Encode(
        shot.rgba.data(), kScreenWidth, kScreenHeight,
        [](void* context, const uint8_t* data, size_t size) {
            static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(data), size);
            return true;
        },
        &bytes);
    if (encoded) qxtest::WriteFile(path, bytes);
    return encoded;
}

TEST(TypeWordsPlayback, AWholeRunIsSeenOnTheScreen) {
    using gametest::kCyan;
    using gametest::kMagenta;
    using gametest::kWhite;
    const std::string shots = qxtest::BinaryDir() + "/typewords-screens";
    std::filesystem::create_directories(shots);
    // Scenes are told by what they show, not by the clock: a slow machine plays the same frames
    // later.
    gametest::WatchedRun run = gametest::WatchCheatRun(qxtest::BinaryDir() + "/typewords");
    ASSERT_EQ(run.failure, "") << run.log;

    for (const auto& [name, shot] : run.shots) EXPECT_TRUE(SavePng(shot, shots + "/" + name + ".png")) << name;
    for (const char* name : {"wipe", "title", "menu", "credits", "round", "mistake", "win", "result"})
        EXPECT_TRUE(run.shots.contains(name)) << name << " never seen\n" << run.log;
    EXPECT_GE(run.strobeFrame, 0);
    // The white wipe's lines reach the left edge: no row lit from x = 1 leaves x = 0 dark.
    if (run.shots.contains("wipe")) {
        const Shot& wipe = run.shots["wipe"];
        int32_t lit = 0, darkEdge = 0;
        for (int32_t y = 0; y < kScreenHeight; ++y) {
            if (!wipe.Is(1, y, kWhite, 24)) continue;
            ++lit;
            darkEdge += !wipe.Is(0, y, kWhite, 24);
        }
        EXPECT_GT(lit, kScreenHeight / 2);
        EXPECT_EQ(darkEdge, 0);
    }
    if (run.shots.contains("round")) {
        EXPECT_TRUE(run.shots["round"].Is(640, 190, kMagenta));
    }
    if (run.shots.contains("mistake")) {
        EXPECT_TRUE(run.shots["mistake"].Is(600, 270, kCyan));
    }
    if (run.shots.contains("win")) {
        EXPECT_TRUE(run.shots["win"].Is(640, 190, kMagenta));
    }
    // The spray's first drop, dark red under the scanlines, lies where the spray starts.
    if (run.shots.contains("result")) {
        EXPECT_TRUE(run.shots["result"].Is(315, 564, {118, 0, 0}, 16));
    }
    ASSERT_TRUE(run.exitStatus.has_value());
    EXPECT_TRUE(WIFEXITED(*run.exitStatus) && WEXITSTATUS(*run.exitStatus) == 0) << run.log;
}

}  // namespace
