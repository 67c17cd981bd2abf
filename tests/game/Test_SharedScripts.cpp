// The word display, the glowing text, the dialogue that types itself out, the timer's digits and
// the sound switch, each run on a hand-made instance with what it draws and plays recorded.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/Game_Code.h"
#include "game/Test_GameSession.h"

using namespace game;
using gametest::CallLog;
using gametest::GameSession;

namespace {

// Script indices as RunScript takes them. The enum is unscoped, so a name passes as a plain
// int32_t without a cast.
enum Script : int32_t { kRoulette = 0, kGlow = 2, kAudioPlay = 3, kTimer = 4, kDialogue = 5 };

class SharedScripts : public testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT in SetUp makes gtest skip the test body, so no test runs on a session
        // that didn't start.
        ASSERT_TRUE(game_.Started()) << game_.Console();
        self_ = game_.AddInstance(obj_main);
        // TakeCalls hands over the record and empties it. Dropping what startup recorded leaves
        // each test only the calls of its own scripts.
        game_.TakeCalls();
    }
    GameSession game_;
    CInstance* self_ = nullptr;
};

// The recorded draw_sprite_ext calls as {frame, x, colour}; the y of each must jitter within 1.
struct Letter {
    int frame;
    double x;
    double colour;
    bool operator==(const Letter&) const = default;
};
// Picks the letters out of a mixed record: a call counts only if all nine numbers parse, so colour
// and text calls are skipped. The checks inside are EXPECT, because gtest's ASSERT needs a
// function returning void.
std::vector<Letter> Letters(const CallLog& calls, double y) {
    std::vector<Letter> letters;
    for (const std::string& call : calls) {
        double sprite, frame, x, at, xs, ys, angle, colour, alpha;
        if (std::sscanf(call.c_str(), "draw_sprite_ext(%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf)", &sprite, &frame, &x, &at, &xs,
                        &ys, &angle, &colour, &alpha) != 9)
            continue;
        EXPECT_EQ(sprite, spr_alphaset);
        // The range is half open: for y = 224, 223 passes and 225 fails.
        EXPECT_TRUE(at >= y - 1 && at < y + 1) << call;
        letters.push_back({int(frame), x, colour});
    }
    return letters;
}

TEST_F(SharedScripts, TheWordIsDrawnInTheColoursOfTypedUntypedAndMistakenLetters) {
    SetOwnElement(self_, v_word_array, 0, *Value::Text("lychee"));
    // The position counts from 1 and names the next letter to type, so 3 means that two letters
    // are typed and drawn green.
    SetOwn(self_, v_cha_at, 3);
    SetOwn(self_, v_wrong, 0);
    game_.RunScript(kRoulette, self_, {gametest::Real(640), gametest::Real(224), gametest::Text("lychee"), gametest::Real(0)});
    const CallLog calls = game_.TakeCalls();
    const double g = kGreen, w = kWhite;
    // Frames count from a = 0, so l is 11 and y is 24. Letters stand 32 apart and the word is
    // centred on x: six letters span 192, the left edge is 640 - 96 = 544, and the first centre is
    // 16 further on, at 560.
    EXPECT_EQ(Letters(calls, 224), (std::vector<Letter>{{11, 560, g}, {24, 592, g}, {2, 624, w}, {7, 656, w}, {4, 688, w},
                                                        {4, 720, w}}));
    EXPECT_EQ(calls.back(), "draw_set_colour(16777215)");

    // A mistake colours the whole word, including the two letters already typed. The first run's
    // calls were taken above, so no green letter is left in the record.
    SetOwn(self_, v_wrong, 1);
    game_.RunScript(kRoulette, self_, {gametest::Real(640), gametest::Real(224), gametest::Text("lychee"), gametest::Real(0)});
    for (const Letter& letter : Letters(game_.TakeCalls(), 224)) EXPECT_EQ(letter.colour, kRed);
}

TEST_F(SharedScripts, ThePanelIsHalfTheWordWideAndNeverNarrowerThan92) {
    struct Case {
        const char* word;
        double target;
    };
    // The target is half the drawn width plus 32, with a floor of 92. Six letters give 6 * 32 / 2
    // + 32 = 128 and ten give 192, while two give 64 and three give 80, both raised to 92.
    for (const Case c : {Case{"if", 92}, Case{"lychee", 128}, Case{"instrument", 192}, Case{"0_9", 92}}) {
        SetOwnElement(self_, v_word_array, 0, *Value::Text(c.word));
        SetOwn(self_, v_cha_at, 1);
        SetOwn(self_, v_wrong, 0);
        game_.RunScript(kRoulette, self_, {gametest::Real(640), gametest::Real(224), gametest::Text(c.word), gametest::Real(0)});
        EXPECT_EQ(OwnReal(self_, v_sep_target), c.target) << c.word;
    }
    // Digits and the gap have frames of their own.
    const std::vector<Letter> letters = Letters(game_.TakeCalls(), 224);
    // The indices below subtract from an unsigned size, which would wrap round if fewer than three
    // letters were found.
    ASSERT_GE(letters.size(), 3u);
    // Digits follow the 26 letters, so 0 is frame 26 and 9 is frame 35; the underscore comes after
    // them at 36.
    EXPECT_EQ(letters[letters.size() - 3].frame, 26);
    EXPECT_EQ(letters[letters.size() - 2].frame, 36);
    EXPECT_EQ(letters[letters.size() - 1].frame, 35);
}

TEST_F(SharedScripts, GlowingTextIsFourFaintCopiesAndTheTextInItsColour) {
    game_.RunScript(kGlow, self_, {gametest::Real(100), gametest::Real(50), gametest::Real(255), gametest::Text("HI")});
    // The copies sit 2 pixels off on each diagonal. Alpha returns to 1 before the last call, so
    // the text itself is opaque and lies on top of its glow.
    EXPECT_EQ(game_.TakeCalls(),
              (CallLog{"draw_set_colour(255)", "draw_set_alpha(0.2)", "draw_text(98,48,\"HI\")", "draw_text(102,48,\"HI\")",
                       "draw_text(98,52,\"HI\")", "draw_text(102,52,\"HI\")", "draw_set_alpha(1)", "draw_text(100,50,\"HI\")"}));
}

// The line types out one character a call; its "%" turns into the theme's announcement.
TEST_F(SharedScripts, TheDialogueRevealsACharacterACallAndExpandsThePercentSign) {
    for (double volume : {1.0, 0.0}) {
        SCOPED_TRACE(volume);
        SetObjectVar(obj_constant, v_volume, volume);
        // The script appends the announcement to this stored line and moves the position on, so
        // each pass has to set every field afresh.
        SetOwnElement(self_, v_diag_pos, 0, *Value::Text(" WE SWITCH %"));
        SetOwnElement(self_, v_dialogue_name, 2, *Value::Text("CHEMISTRY NOW"));
        SetOwn(self_, v_theme_size, 2);
        SetOwn(self_, v_dialogue_array, 0);
        SetOwn(self_, v_diag_cha, 1);
        SetOwn(self_, v_cha_snd, 0);
        SetOwn(self_, v_diag_string, *Value::Text(""));
        std::vector<std::string> shown;
        CallLog sounds;
        for (int call = 0; call < 26; ++call) {
            // The typed line has 12 characters and the announcement 13, so 24 calls reveal
            // everything but the percent sign; the last two calls run past the end.
            game_.RunScript(kDialogue, self_, {gametest::Real(640), gametest::Real(384), gametest::Real(1216), gametest::Real(16777215)});
            shown.push_back(Own(self_, v_diag_string).GetText());
            for (const std::string& c : game_.TakeCalls())
                if (c.starts_with("audio_")) sounds.push_back(c);
        }
        EXPECT_EQ(shown[0], " ");
        EXPECT_EQ(shown[10], " WE SWITCH ");
        // The twelfth call meets the percent sign, appends the announcement and reveals its first
        // letter at once, so the sign is never shown and costs no call of its own.
        EXPECT_EQ(shown[11], " WE SWITCH C");
        EXPECT_EQ(shown[23], " WE SWITCH CHEMISTRY NOW");
        EXPECT_EQ(shown[25], " WE SWITCH CHEMISTRY NOW");
        EXPECT_STREQ(OwnElement(self_, v_diag_pos, 0)->GetText(), " WE SWITCH %CHEMISTRY NOW");
        // The counter goes up on every call, with sound off and after the line is complete as
        // well.
        EXPECT_EQ(OwnReal(self_, v_cha_snd), 26);
        // The typing sound starts once, looped, and is stopped once when the line runs out, rather
        // than being played for each character.
        if (volume == 1) EXPECT_EQ(sounds, (CallLog{"audio_play_sound(12,5,1)", "audio_stop_sound(12)"}));
        else EXPECT_TRUE(sounds.empty());
    }
}

TEST_F(SharedScripts, TheDialogueDrawsWhatWasRevealedBeforeTheCallWrappedAndGlowing) {
    // With sound off no audio call joins the record, so the count of eight below is drawing alone:
    // colour, alpha, four copies, alpha, text.
    SetObjectVar(obj_constant, v_volume, 0);
    SetOwnElement(self_, v_diag_pos, 0, *Value::Text("HI"));
    SetOwn(self_, v_dialogue_array, 0);
    SetOwn(self_, v_diag_cha, 2);
    SetOwn(self_, v_cha_snd, 0);
    SetOwn(self_, v_diag_string, *Value::Text("H"));
    game_.RunScript(kDialogue, self_, {gametest::Real(640), gametest::Real(384), gametest::Real(1216), gametest::Real(65280)});
    const CallLog calls = game_.TakeCalls();
    ASSERT_EQ(calls.size(), 8u);
    EXPECT_EQ(calls[0], "draw_set_colour(65280)");
    EXPECT_EQ(calls[2], "draw_text_ext(638,382,\"H\",64,1216)");
    EXPECT_EQ(calls[7], "draw_text_ext(640,384,\"H\",64,1216)");
    // The new letter is added after the drawing, so this call draws "H" and "HI" would appear on
    // the next.
    EXPECT_STREQ(Own(self_, v_diag_string).GetText(), "HI");
}

TEST_F(SharedScripts, TheTimerIsDrawnDigitByDigitFrom32PixelsRightOfX) {
    SetOwn(self_, v_timer, 105);
    game_.RunScript(kTimer, self_, {gametest::Real(10), gametest::Real(20)});
    // The sprite's frame is the digit itself, and digits stand 32 apart: 10 + 32 = 42, then 74 and
    // 106. The zero inside 105 is drawn like any other digit.
    EXPECT_EQ(game_.TakeCalls(), (CallLog{"draw_sprite_ext(4,1,42,20,1,1,0,16777215,1)",
                                          "draw_sprite_ext(4,0,74,20,1,1,0,16777215,1)",
                                          "draw_sprite_ext(4,5,106,20,1,1,0,16777215,1)"}));
}

TEST_F(SharedScripts, AudioPlayAnswersWhetherSoundIsOn) {
    struct Case {
        double volume;
        double answer;  // -1: the holder is left undefined
    };
    // The fraction is dropped before the comparison, so 1.7 answers as 1 does. A volume of 2
    // matches neither case and leaves the result undefined.
    for (const Case c : {Case{1, 1}, Case{0, 0}, Case{1.7, 1}, Case{2, -1}}) {
        SetObjectVar(obj_constant, v_volume, c.volume);
        ScriptValue result = game_.RunScript(kAudioPlay, self_, {gametest::Real(123)});
        if (c.answer < 0) EXPECT_EQ(result.Kind(), VALUE_UNDEFINED) << c.volume;
        else EXPECT_EQ(result.real, c.answer) << c.volume;
        result.FreePayload();
    }
}

}  // namespace
