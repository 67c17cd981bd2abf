// The result screen after a lost round: its strobe, its spray, the prompts and voice line after
// three seconds, and the keys that only then work.
#include <gtest/gtest.h>

#include <string>

#include "game/Game_Code.h"
#include "game/Test_GameSession.h"
#include "game/Test_Player.h"

using namespace game;
using namespace gametest;

namespace {

constexpr const char* kFullScreen = "draw_rectangle(0,0,1280,768,0)";

double End(OwnSlot slot) { return GameSession::Var(obj_end, slot); }
double Constant(OwnSlot slot) { return GameSession::Var(obj_constant, slot); }

bool Drew(const CallLog& calls, const std::string& text) {
    for (const std::string& call : Only(calls, "draw_text("))
        if (call.ends_with(",\"" + text + "\")")) return true;
    return false;
}

class ResultScreen : public testing::Test {
protected:
    // A round at TORTOISE with cheat on, given up with Delete: the result screen's first step is next.
    void SetUp() override {
        ASSERT_TRUE(game_.Started()) << game_.Console();
        ASSERT_TRUE(player_.StartRound(gametest::kTortoise, false, true));
        game_.TakeCalls();
        game_.Press(gametest::kDelete);
        ASSERT_EQ(game_.Room(), room_death);
        ASSERT_EQ(game_.Count(obj_end), 1);
    }

    GameSession game_;
    Player player_{game_};
};

TEST_F(ResultScreen, OpensWithTheBoomAndARedAndBlackStrobe) {
    const CallLog sounds = Only(game_.TakeCalls(), "audio_");
    ASSERT_GE(sounds.size(), 2u);
    EXPECT_EQ(CallLog(sounds.end() - 2, sounds.end()), (CallLog{"audio_stop_all()", "audio_play_sound(9,5,0)"}));
    // Over everything else, ahead of the font going back to font_main.
    const CallLog strobe[] = {{"draw_set_colour(0)", "draw_set_alpha(1)", kFullScreen, "draw_set_font(0)"},
                              {"draw_set_colour(255)", "draw_set_alpha(1)", kFullScreen, "draw_set_font(0)"}};
    for (int32_t frame = 1; frame <= 15; ++frame) {
        game_.Frames(1);
        const CallLog calls = game_.TakeCalls();
        ASSERT_GE(calls.size(), 4u);
        EXPECT_EQ(CallLog(calls.end() - 4, calls.end()), strobe[(frame - 1) % 2]) << frame;
    }
    game_.Frames(1);
    EXPECT_EQ(End(v_flash), 0);
    EXPECT_EQ(Only(game_.TakeCalls(), "draw_rectangle"), (CallLog{kFullScreen}));
}

// The circles spread from the gun; each drop has its radius, whichever side it went to, and the
// lists grow no further once both sides reach their limits.
TEST_F(ResultScreen, TheSprayKeepsOneRadiusPerDrop) {
    game_.Frames(299);
    game_.TakeCalls();
    game_.Frames(1);
    const double drops = GameSession::ListSize(obj_end, v_blood_x);
    EXPECT_GT(drops, 0);
    for (OwnSlot list : {v_blood_y, v_blood_r, v_blood_r_target}) EXPECT_EQ(GameSession::ListSize(obj_end, list), drops);
    EXPECT_LE(End(v_distance_r), 1280);
    EXPECT_LE(End(v_distance_l), 640);
    EXPECT_EQ(End(v_bound_ext), 600);
    EXPECT_EQ(Only(game_.TakeCalls(), "draw_circle").size(), 2 * drops);
}

// Nothing answers before the third second; then the prompts show (no results after a loss), a
// taunt plays, and Space tries again with the same settings.
TEST_F(ResultScreen, SpaceTriesAgainOnlyOnceThePromptsShow) {
    game_.Frames(100);
    game_.Press(gametest::kSpace);
    game_.Press(gametest::kEscape);
    EXPECT_EQ(game_.Room(), room_death);
    EXPECT_EQ(End(v_show_death), 0);
    game_.Frames(179 - 102);
    EXPECT_FALSE(Drew(game_.TakeCalls(), "SPACE - Try again"));
    game_.Frames(1);
    const CallLog calls = game_.TakeCalls();
    EXPECT_EQ(End(v_show_death), 1);
    EXPECT_TRUE(Drew(calls, "SPACE - Try again"));
    EXPECT_TRUE(Drew(calls, "ESC - Give Up"));
    EXPECT_FALSE(Drew(calls, "You Win!"));
    const CallLog voice = Only(calls, "audio_play_sound");
    ASSERT_EQ(voice.size(), 1u);
    EXPECT_TRUE(voice[0] == "audio_play_sound(16,5,0)" || voice[0] == "audio_play_sound(17,5,0)" ||
                voice[0] == "audio_play_sound(18,5,0)" || voice[0] == "audio_play_sound(20,5,0)")
        << voice[0];
    game_.Press(gametest::kSpace);
    EXPECT_EQ(game_.Room(), room_main);
    EXPECT_EQ(Constant(v_won), 0);
    EXPECT_EQ(Constant(v_difficulty), 1);
    EXPECT_EQ(Constant(v_cheat), 1);
    EXPECT_EQ(game_.Count(obj_constant), 1);
}

TEST_F(ResultScreen, EscapeGivesUpToAFreshTitleScreen) {
    ASSERT_TRUE(game_.RunUntil([] { return End(v_show_death) == 1; }, 200));
    game_.Press(gametest::kEscape);
    EXPECT_EQ(game_.Room(), room_intro);
    EXPECT_EQ(game_.Count(obj_constant), 1);
    EXPECT_EQ(Constant(v_difficulty), 2);
    EXPECT_EQ(Constant(v_cheat), 0);
}

}  // namespace
