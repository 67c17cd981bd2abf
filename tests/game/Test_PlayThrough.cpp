// Whole runs from the title screen to the result screen: a win typed letter by letter and a win
// with the cheat at the slowest difficulty, through all eight themes.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "game/Game_Code.h"
#include "game/Test_GameSession.h"
#include "game/Test_Player.h"

using namespace game;
using namespace gametest;

namespace {

double Constant(OwnSlot slot) { return GameSession::Var(obj_constant, slot); }

bool Drew(const CallLog& calls, const std::string& text) {
    for (const std::string& call : Only(calls, "draw_text("))
        if (call.ends_with(",\"" + text + "\")")) return true;
    return false;
}

struct Run {
    gametest::Difficulty difficulty;
    bool cheat;
};

class PlayThrough : public testing::TestWithParam<Run> {};

// Every theme is played, the boss track comes with the last and the win track with the win; no
// mistake gives 100 percent and the best grade, which the result screen shows after three seconds.
TEST_P(PlayThrough, AFlawlessRunWinsWithTheBestGrade) {
    GameSession game;
    ASSERT_TRUE(game.Started()) << game.Console();
    Player player(game);
    ASSERT_TRUE(player.StartRound(GetParam().difficulty, false, GetParam().cheat));
    game.TakeCalls();
    ASSERT_TRUE(player.PlayRound(20000));
    EXPECT_EQ(player.ThemesSeen(), (std::set<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    const CallLog sounds = Only(game.TakeCalls(), "audio_play_sound");
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "audio_play_sound(6,5,1)"), 1);  // track_boss
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "audio_play_sound(7,5,1)"), 1);  // track_win
    EXPECT_EQ(game.Room(), room_death);
    EXPECT_EQ(Constant(v_won), 1);
    EXPECT_EQ(Constant(v_correct), 8);
    EXPECT_EQ(Constant(v_incorrect), 8);
    EXPECT_EQ(Constant(v_myscore), 100);
    EXPECT_EQ(GameSession::TextOf(obj_constant, v_mygrade), "A++++++");
    ASSERT_TRUE(game.RunUntil([] { return GameSession::Var(obj_end, v_show_death) == 1; }, 200));
    game.TakeCalls();
    game.Frames(1);
    const CallLog calls = game.TakeCalls();
    EXPECT_TRUE(Drew(calls, "You Win!"));
    EXPECT_TRUE(Drew(calls, "Your Score: 100%"));
    EXPECT_TRUE(Drew(calls, "Your Grade: A++++++"));
    // Trying again keeps the settings and forgets the win.
    game.Press(gametest::kSpace);
    EXPECT_EQ(game.Room(), room_main);
    EXPECT_EQ(Constant(v_won), 0);
    EXPECT_EQ(Constant(v_cheat), GetParam().cheat ? 1 : 0);
    EXPECT_EQ(Constant(v_difficulty), GetParam().difficulty);
}

INSTANTIATE_TEST_SUITE_P(Runs, PlayThrough,
                         testing::Values(Run{gametest::kSloth, true}, Run{gametest::kHare, false}),
                         [](const testing::TestParamInfo<Run>& info) {
                             return info.param.cheat ? "CheatAtTheSlowest" : "TypedAtHare";
                         });

}  // namespace
