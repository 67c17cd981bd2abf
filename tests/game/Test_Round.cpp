// The typing round played through the title screen: its set-up, the dialogue, the trigger pulls
// lost and survived, the time-out, what it draws, and the Delete, Space and Escape keys.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "game/Game_Code.h"
#include "game/Test_GameSession.h"
#include "game/Test_Player.h"

using namespace game;
using namespace gametest;

namespace {

double Main(OwnSlot slot, int32_t index = ARRAY_INDEX_NONE) { return GameSession::Var(obj_main, slot, index); }
double Constant(OwnSlot slot) { return GameSession::Var(obj_constant, slot); }

class Round : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(game_.Started()) << game_.Console(); }
    // In the round at that difficulty, the opening dialogue read: typing is live.
    void StartTyping(gametest::Difficulty difficulty, bool soundOff = false) {
        ASSERT_TRUE(player_.StartRound(difficulty, soundOff));
        ASSERT_TRUE(player_.ReadDialogue());
        ASSERT_EQ(Main(v_revolver_spin), 1);
    }
    void WrongKey() { game_.Press('Q', 'q'); }

    GameSession game_;
    Player player_{game_};
};

TEST_F(Round, BeginsInDialogueWithOneBulletAndTheWordSimple) {
    ASSERT_TRUE(player_.StartRound(gametest::kSloth));
    EXPECT_EQ(Main(v_reduce), 4);
    EXPECT_EQ(Main(v_revolver_rot_speed), 4.5);
    const double sizes[] = {4, 4, 6, 8, 6, 6, 8, 2};  // halves round to even: 8.5, 6.5, 2.5
    for (int32_t k = 0; k < 8; ++k) EXPECT_EQ(Main(v_theme, k), sizes[k]) << k;
    EXPECT_EQ(Main(v_in_dialogue), 1);
    EXPECT_EQ(Main(v_revolver_spin), 0);
    EXPECT_EQ(player_.Word(), "simple");
    EXPECT_EQ(GameSession::TextOf(obj_main, v_diag_pos, 0), "THIS IS YOUR QUORVENT");
    EXPECT_EQ(GameSession::TextOf(obj_main, v_word_array, 180), "floccinaucinihilipilification");
    for (int32_t c = 0; c < 8; ++c) EXPECT_EQ(Main(v_ran_list, c), c == 0 ? 1 : 0) << c;
    EXPECT_EQ(GameSession::ListSize(obj_main, v_revolver_slot), 7);
    EXPECT_EQ(Main(v_timer), 0);
    EXPECT_EQ(Constant(v_correct), 0);
    EXPECT_EQ(Constant(v_incorrect), 0);
}

// The key is taken only once the line's last character has been revealed; by then the garble
// voice has stopped. A key any earlier does nothing.
TEST_F(Round, TheDialogueAdvancesOnlyOnceTheLineIsWhollyShown) {
    ASSERT_TRUE(player_.StartRound(gametest::kHare));
    const std::string line = GameSession::TextOf(obj_main, v_diag_pos, 0);
    game_.TakeCalls();
    ASSERT_TRUE(game_.RunUntil([&] { return Main(v_diag_cha) == double(line.size()); }, 100));
    game_.Press(gametest::kSpace);  // the last character is revealed in this frame's drawing
    EXPECT_EQ(Main(v_dialogue_array), 0);
    EXPECT_EQ(GameSession::TextOf(obj_main, v_diag_string), line);
    EXPECT_EQ(Only(game_.TakeCalls(), "audio_stop_sound"), (CallLog{"audio_stop_sound(12)"}));
    game_.Press(gametest::kSpace);
    EXPECT_EQ(Main(v_dialogue_array), 1);
    EXPECT_EQ(GameSession::ListText(obj_main, v_dia_string, 0), line);
    EXPECT_EQ(Main(v_diag_cha), 2);  // the next line's first character is already drawn
}

// " WE SWITCH %" ends in the theme's announcement, which must be shown whole before the key counts.
TEST_F(Round, ALineEndingInTheThemeIsShownWithItsAnnouncement) {
    ASSERT_TRUE(player_.StartRound(gametest::kCheetah, false, true));
    ASSERT_TRUE(player_.ReadDialogue());
    while (Main(v_in_dialogue) == 0) player_.TypeLetter();
    ASSERT_TRUE(player_.WaitForLineEnd());
    game_.Press(gametest::kSpace);
    ASSERT_EQ(Main(v_dialogue_array), 6);
    const std::string announcement = GameSession::TextOf(obj_main, v_dialogue_name, int32_t(Main(v_theme_size)));
    ASSERT_TRUE(game_.RunUntil([] { return Main(v_diag_cha) >= 12; }, 100));
    game_.Press(gametest::kSpace);
    EXPECT_EQ(Main(v_dialogue_array), 6);
    ASSERT_TRUE(player_.WaitForLineEnd());
    EXPECT_EQ(GameSession::TextOf(obj_main, v_diag_string), " WE SWITCH " + announcement);
    game_.Press(gametest::kSpace);
    EXPECT_EQ(Main(v_in_dialogue), 0);
    EXPECT_EQ(Main(v_revolver_spin), 1);
    const int32_t last = int32_t(GameSession::ListSize(obj_main, v_dia_string)) - 1;
    EXPECT_EQ(GameSession::ListText(obj_main, v_dia_string, last), " WE SWITCH " + announcement);
}

// Chamber 0 holds the only bullet and sits at the firing position until the cylinder first turns:
// a wrong key in the first typing step fires it a second later.
TEST_F(Round, AWrongKeyBeforeTheCylinderTurnsIsFatal) {
    StartTyping(gametest::kSloth);
    game_.TakeCalls();
    WrongKey();
    EXPECT_EQ(Main(v_wrong), 1);
    EXPECT_EQ(Main(v_revolver_spin), 0);
    EXPECT_EQ(Main(v_revolver_slot_rot, 0), 0);
    EXPECT_EQ(Main(v_cha_at), 1);
    EXPECT_EQ(Constant(v_incorrect), 1);
    EXPECT_EQ(Only(game_.TakeCalls(), "audio_play_sound"), (CallLog{"audio_play_sound(11,5,0)"}));
    game_.Frames(59);
    EXPECT_EQ(game_.Room(), room_main);
    game_.Frames(1);
    EXPECT_EQ(game_.Room(), room_death);
    EXPECT_EQ(Constant(v_won), 0);
}

// With the loaded chamber away from the top the shot is survived: the word shows red, and two
// seconds after the pull the same word starts again from its first letter with a longer countdown.
TEST_F(Round, AMissIsSurvivedWhenTheLoadedChamberIsAwayFromTheTop) {
    StartTyping(gametest::kHare);
    ASSERT_TRUE(game_.RunUntil([] { return Main(v_revolver_slot_rot, 0) == 90; }, 100));
    player_.TypeLetter();
    player_.TypeLetter();
    ASSERT_EQ(Main(v_cha_at), 3);
    game_.TakeCalls();
    WrongKey();
    EXPECT_EQ(Main(v_wrong), 1);
    EXPECT_EQ(Main(v_revolver_slot_rot, 0), 108);
    int red = 0;
    for (const std::string& call : Only(game_.TakeCalls(), "draw_sprite_ext(6,")) red += call.ends_with(",255,1)");
    EXPECT_EQ(red, 6);  // "simple", every letter red
    game_.Frames(119);
    EXPECT_EQ(Main(v_wrong), 1);
    game_.Frames(1);
    EXPECT_EQ(game_.Room(), room_main);
    EXPECT_EQ(Main(v_wrong), 0);
    EXPECT_EQ(Main(v_revolver_spin), 1);
    EXPECT_EQ(Main(v_cha_at), 1);
    EXPECT_EQ(player_.Word(), "simple");
    // reduce 2 and no theme change yet: 2 * (10 * 6 + 0) steps, the first counted in the same step.
    EXPECT_EQ(Main(v_timer_from), 120);
    EXPECT_EQ(Main(v_timer), 119);
}

// A word's countdown pulls the trigger once when it runs out, and then stays at 0.
TEST_F(Round, ATimeOutPullsTheTriggerOnce) {
    StartTyping(gametest::kCheetah);
    while (player_.Word() == "simple") player_.TypeLetter();
    // reduce 1 and no theme change yet: 10 steps a letter, the first counted in the same step.
    EXPECT_EQ(Main(v_timer_from), double(player_.Word().size()) * 10);
    const double countdown = Main(v_timer);
    EXPECT_EQ(countdown, Main(v_timer_from) - 1);
    game_.Frames(int32_t(countdown) - 1);
    EXPECT_EQ(Main(v_wrong), 0);
    EXPECT_EQ(Main(v_timer), 1);
    game_.Frames(1);
    EXPECT_EQ(Main(v_timer), 0);
    EXPECT_EQ(Main(v_wrong), 1);
    EXPECT_EQ(Constant(v_incorrect), 0);  // a time-out is no mistake
}

TEST_F(Round, DeleteEndsTheRunAsLostAtOnce) {
    StartTyping(gametest::kHare);
    player_.TypeLetter();
    game_.Press(gametest::kDelete);
    EXPECT_EQ(game_.Room(), room_death);
    EXPECT_EQ(Constant(v_won), 0);
}

// Escape in the round: sound stops and the game starts again from the title screen, with exactly
// one settings object, back at its defaults.
TEST_F(Round, EscapeRestartsTheGameWithDefaultSettings) {
    ASSERT_TRUE(player_.StartRound(gametest::kSloth, true, true));
    ASSERT_EQ(Constant(v_volume), 0);
    game_.TakeCalls();
    game_.Press(gametest::kEscape);
    EXPECT_EQ(Only(game_.TakeCalls(), "audio_stop_all"), (CallLog{"audio_stop_all()"}));
    EXPECT_EQ(game_.Room(), room_intro);
    EXPECT_EQ(game_.Count(obj_constant), 1);
    EXPECT_EQ(game_.Count(obj_intro), 1);
    EXPECT_EQ(Constant(v_volume), 1);
    EXPECT_EQ(Constant(v_difficulty), 2);
    EXPECT_EQ(Constant(v_cheat), 0);
    game_.Frames(1);
    EXPECT_EQ(game_.Count(obj_constant), 1);
}

// The Draw GUI of the round's first frame, with sep at 128: the panel from x 512 to 768 and y 192 to
// 284 in a 4-pixel magenta frame, one bullet under the pointer, and no time bar before the first
// countdown.
TEST_F(Round, TheRoundIsDrawnAroundTheWordPanel) {
    ASSERT_TRUE(player_.StartRound(gametest::kHare));
    game_.TakeCalls();
    game_.Frames(1);
    const CallLog calls = game_.TakeCalls();
    const CallLog rectangles = Only(calls, "draw_rectangle");
    EXPECT_EQ(rectangles, (CallLog{"draw_rectangle(512,256,768,284,0)", "draw_rectangle(512,192,768,256,0)",
                                   "draw_rectangle(512,192,768,284,1)", "draw_rectangle(511,191,769,285,1)",
                                   "draw_rectangle(510,190,770,286,1)", "draw_rectangle(509,189,771,287,1)"}));
    const CallLog colours = Only(calls, "draw_set_colour");
    ASSERT_GE(colours.size(), 3u);
    EXPECT_EQ(colours[0], "draw_set_colour(1572892)");   // (28, 0, 24)
    EXPECT_EQ(colours[1], "draw_set_colour(4522057)");   // (73, 0, 69)
    EXPECT_EQ(colours[2], "draw_set_colour(16711935)");  // (255, 0, 255)
    EXPECT_EQ(Only(calls, "draw_sprite_ext(8,"),
              (CallLog{"draw_sprite_ext(8,0,640,80,1,1,0,16777215,1)", "draw_sprite_ext(8,1,640,80,1,1,0,16777215,1)"}));
    const CallLog sprites = Only(calls, "draw_sprite(");
    EXPECT_EQ(sprites.size(), 4u);
    EXPECT_EQ(sprites.back(), "draw_sprite(5,0,640,16)");
}

// The time bar grows from the panel's inset left edge as the countdown runs, in cyan.
TEST_F(Round, TheTimeBarShowsTheTimeSpentOnTheWord) {
    StartTyping(gametest::kCheetah);
    while (player_.Word() == "simple") player_.TypeLetter();
    const double from = Main(v_timer_from);
    game_.Frames(int32_t(from) / 2);
    game_.TakeCalls();
    game_.Frames(1);
    const CallLog rectangles = Only(game_.TakeCalls(), "draw_rectangle");
    ASSERT_EQ(rectangles.size(), 7u);
    double x1, y1, x2, y2, outline;
    ASSERT_EQ(std::sscanf(rectangles.back().c_str(), "draw_rectangle(%lf,%lf,%lf,%lf,%lf)", &x1, &y1, &x2, &y2, &outline), 5);
    const double sep = Main(v_sep);
    EXPECT_NEAR(x1, 640 - sep + 16, 0.01);
    EXPECT_EQ(y1, 264);
    EXPECT_EQ(y2, 276);
    EXPECT_NEAR(x2 - x1, (from - Main(v_timer)) / from * (2 * sep - 32), 0.01);
}

}  // namespace
