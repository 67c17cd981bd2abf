// The title screen played with the mouse and keys: its opening's timing, the menus and their
// options, the choice of a difficulty with the fade into the round, and Escape.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "assets/Sprite_Resource.h"
#include "assets/Sprite_Table.h"
#include "common/Test_BuiltinCall.h"
#include "common/Test_DataImageSupport.h"
#include "common/Test_Opener.h"
#include "core/Code_Builtins.h"
#include "data/LoadSave_Paths.h"
#include "game/Game_Code.h"
#include "game/Test_GameSession.h"
#include "game/Test_Player.h"
#include "platform/Function_PlatformRoutines.h"
#include "runner/Runner_Loop.h"

using namespace game;
using namespace gametest;

namespace {

class TitleScreen : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(game_.Started()) << game_.Console();
        game_.TakeCalls();
    }
    static double Intro(OwnSlot slot) { return GameSession::Var(obj_intro, slot); }
    static double Sparks() { return GameSession::ListSize(obj_intro, v_mnu_x); }
    static double RowOffset(int32_t row) { return GameSession::ListReal(obj_intro, v_menu_x, row); }
    // The voice lines after a difficulty was chosen: vo_begin, vo_start, vo_ganbate.
    static CallLog Voices(const CallLog& calls) {
        CallLog voices;
        for (const char* voice : {"audio_play_sound(14,5,0)", "audio_play_sound(15,5,0)", "audio_play_sound(19,5,0)"})
            for (const std::string& call : calls)
                if (call == voice) voices.push_back(call);
        return voices;
    }
    bool MenuTextDrawn(const char* text) {
        for (const std::string& call : Only(game_.TakeCalls(), "draw_text("))
            if (call.find(std::string("\"") + text + "\"") != std::string::npos) return true;
        return false;
    }

    GameSession game_;
    Player player_{game_};
};

// The opening runs on the object's alarms from its creation: 90 steps, then 128 more until the
// menu shows, and the title music starts looped at 240; a click before the menu shows does
// nothing. Alarm 1 is set by alarm 0 and counted down in the same alarm stage, so the menu shows in
// the 217th frame.
TEST_F(TitleScreen, TheMenuShowsAfterTheOpeningAndTheMusicStartsAt240) {
    game_.Frames(89);
    EXPECT_EQ(Intro(v_stage), 0);
    game_.Frames(1);
    EXPECT_EQ(Intro(v_stage), 1);
    game_.Frames(10);
    player_.ClickRow(0);  // START, were it shown
    EXPECT_EQ(Intro(v_menu), 0);
    EXPECT_EQ(Sparks(), 0);
    game_.Frames(216 - 102);
    EXPECT_EQ(Intro(v_show_menu), 0);
    EXPECT_FALSE(MenuTextDrawn("START"));
    game_.Frames(1);
    EXPECT_EQ(Intro(v_show_menu), 1);
    EXPECT_TRUE(MenuTextDrawn("START"));
    game_.Frames(239 - 217);
    EXPECT_TRUE(Only(game_.TakeCalls(), "audio_play_sound").empty());
    game_.Frames(1);
    // The settings object keeps the music at its target gain from then on.
    EXPECT_EQ(Only(game_.TakeCalls(), "audio_"),
              (CallLog{"audio_play_sound(0,5,1)", "audio_sound_gain(400001,1,1)", "audio_sound_gain(0,1,180)"}));
    EXPECT_EQ(GameSession::Var(obj_constant, v_music, 0), 400001);
    EXPECT_EQ(GameSession::Var(obj_constant, v_music_fade, 0), 1);
}

// A hovered row slides right; a click changes the menu at once, resets the rows and fires 128
// sparks from the left edge, which slow down and go.
TEST_F(TitleScreen, AClickOnARowOpensItsMenuWithABurstOfSparks) {
    ASSERT_TRUE(player_.WaitForMenu());
    game_.MoveMouse(100, 504);
    game_.Frames(30);
    EXPECT_GT(RowOffset(1), 30);
    EXPECT_LT(RowOffset(0), 1);
    player_.ClickRow(1);
    EXPECT_EQ(Intro(v_menu), 1);
    EXPECT_LE(Sparks(), 128);
    EXPECT_GT(Sparks(), 100);
    EXPECT_LT(RowOffset(0), 1);
    EXPECT_TRUE(game_.RunUntil([] { return Sparks() == 0; }, 200));
    player_.ClickRow(2);  // BACK
    EXPECT_EQ(Intro(v_menu), 0);
    player_.ClickRow(2);  // CREDITS
    EXPECT_EQ(Intro(v_menu), 3);
    game_.TakeCalls();
    for (int32_t row = 0; row < 4; ++row) player_.ClickRow(row);
    game_.Click(640, 740);  // the bottom line
    // The game's own files, by their bare names, which url_open looks for beside the program.
    EXPECT_EQ(Only(game_.TakeCalls(), "url_open"),
              (CallLog{"url_open(\"README.md\")", "url_open(\"README.md\")", "url_open(\"README.md\")",
                       "url_open(\"LICENSE\")", "url_open(\"README.md\")"}));
    EXPECT_EQ(Intro(v_menu), 3);
}

// With the real url_open: a credits line hands the desktop's opener the full path of the file
// beside the program, and a file there that could run is refused before the opener.
TEST_F(TitleScreen, ACreditsLineOpensTheFileBesideTheProgramUnlessItCouldRun) {
    qxtest::StandInOpener opener;
    qxtest::TempDir program;
    qxtest::WriteFile(program.File("README.md"), "# about the game\n");
    qxtest::WriteFile(program.File("LICENSE"), "licence\n");
    LoadSave_SetBundleDirectory(program.Path());
    Code_Function_Replace("url_open", F_UrlOpen);
    const std::string folder = std::filesystem::canonical(program.Path()).string();
    ASSERT_TRUE(player_.WaitForMenu());
    player_.ClickRow(2);  // CREDITS
    chmod(program.File("README.md").c_str(), 0755);
    qxtest::ConsoleCapture console;
    player_.ClickRow(0);
    EXPECT_NE(console.Text().find("OpenURL: Refused to open \"file:/" + folder + "/README.md\""), std::string::npos)
        << console.Text();
    player_.ClickRow(3);
    EXPECT_EQ(opener.LogOnceItHas("LICENSE"), "1\n[" + folder + "/LICENSE]\n");
    chmod(program.File("README.md").c_str(), 0644);
    player_.ClickRow(1);
    EXPECT_EQ(opener.LogOnceItHas("README"), "1\n[" + folder + "/LICENSE]\n1\n[" + folder + "/README.md]\n");
}

// The box a picture's opaque pixels fill, as drawn at (x, y), scaled and turned by angle degrees
// either way: what the logo may cover.
struct Box {
    double left, top, right, bottom;
    bool Meets(const Box& other) const {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
};

Box LogoBox(double x, double y, double xscale, double yscale, double angle) {
    const CSprite* logo = Sprite_Get(spr_logo);
    const double left = (logo->m_bboxLeft - logo->m_xOrigin) * xscale, right = (logo->m_bboxRight + 1 - logo->m_xOrigin) * xscale;
    const double top = (logo->m_bboxTop - logo->m_yOrigin) * yscale, bottom = (logo->m_bboxBottom + 1 - logo->m_yOrigin) * yscale;
    Box box{1e9, 1e9, -1e9, -1e9};
    for (const double turn : {angle, -angle}) {
        const double c = std::cos(turn * M_PI / 180), s = std::sin(turn * M_PI / 180);
        for (const double cx : {left, right})
            for (const double cy : {top, bottom}) {
                const double px = x + cx * c + cy * s, py = y - cx * s + cy * c;
                box = {std::min(box.left, px), std::min(box.top, py), std::max(box.right, px), std::max(box.bottom, py)};
            }
    }
    return box;
}

// No row of any menu meets the logo, over the whole of its sway: each row's text as drawn, glow
// included, beside the logo as drawn in the same frame.
TEST_F(TitleScreen, NoMenuRowMeetsTheLogo) {
    ASSERT_TRUE(player_.WaitForMenu());
    calltest::Call font("draw_set_font", {calltest::Num(font_main)});
    const double lineHeight = calltest::Call("string_height", {calltest::Str("A")}).Real();
    int32_t rows = 0, logos = 0;
    const auto check = [&](int32_t frames) {
        for (int32_t frame = 0; frame < frames; ++frame) {
            game_.Frames(1);
            const CallLog calls = game_.TakeCalls();
            Box logo{0, 0, 0, 0};
            for (const std::string& call : Only(calls, "draw_sprite_ext(" + std::to_string(spr_logo) + ","))
                if (double f, x, y, xs, ys, a; std::sscanf(call.c_str() + call.find(',') + 1, "%lf,%lf,%lf,%lf,%lf,%lf", &f,
                                                           &x, &y, &xs, &ys, &a) == 6) {
                    logo = LogoBox(x, y, xs, ys, a);
                    ++logos;
                }
            for (const std::string& call : Only(calls, "draw_text(")) {
                double x = 0, y = 0;
                const size_t quote = call.find('"');
                if (std::sscanf(call.c_str(), "draw_text(%lf,%lf,", &x, &y) != 2 || quote == std::string::npos) continue;
                if (y > 768 - 64) continue;  // the bottom line, centred and far below
                const std::string text = call.substr(quote + 1, call.size() - quote - 3);
                const double width = calltest::Call("string_width", {calltest::Str(text.c_str())}).Real();
                EXPECT_FALSE(logo.Meets({x, y - lineHeight / 2, x + width, y + lineHeight / 2})) << text << " at " << y;
                ++rows;
            }
        }
    };
    check(5);
    player_.ClickRow(1);  // OPTIONS
    check(5);
    player_.ClickRow(2);  // BACK
    player_.ClickRow(0);  // START
    check(5);
    player_.ClickRow(4);  // BACK
    player_.ClickRow(2);  // CREDITS
    // The logo sways 5 degrees either way, a twentieth of a degree a step.
    check(400);
    EXPECT_GT(rows, 0);
    EXPECT_GT(logos, 0);
}

// Each click flips one setting; the settings object follows, and the title music's target gain
// with the sound. With sound off the voice line after the choice of a difficulty is skipped.
TEST_F(TitleScreen, TheOptionsSwitchSoundAndCheat) {
    ASSERT_TRUE(player_.WaitForMenu());
    player_.ClickRow(1);  // OPTIONS
    struct Step {
        int32_t row;
        double volume, cheat;
        const char* volumeText;
        const char* cheatText;
    };
    const Step steps[] = {
        {0, 0, 0, "VOLUME: OFF", "CHEAT: OFF"},
        {1, 0, 1, "VOLUME: OFF", "CHEAT: ON"},
        {0, 1, 1, "VOLUME: ON", "CHEAT: ON"},
        {1, 1, 0, "VOLUME: ON", "CHEAT: OFF"},
        {0, 0, 0, "VOLUME: OFF", "CHEAT: OFF"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.volumeText + std::string(" ") + step.cheatText);
        player_.ClickRow(step.row);
        EXPECT_EQ(Intro(v_volume), step.volume);
        EXPECT_EQ(Intro(v_cheat), step.cheat);
        EXPECT_EQ(GameSession::ListText(obj_intro, v_option_string, 0), step.volumeText);
        EXPECT_EQ(GameSession::ListText(obj_intro, v_option_string, 1), step.cheatText);
        EXPECT_EQ(GameSession::Var(obj_constant, v_volume), step.volume);
        EXPECT_EQ(GameSession::Var(obj_constant, v_cheat), step.cheat);
        EXPECT_EQ(GameSession::Var(obj_constant, v_music_fade, 0), step.volume);
    }
    player_.ClickRow(2);  // BACK
    player_.ClickRow(0);  // START
    game_.TakeCalls();
    player_.ClickRow(1);  // TORTOISE
    game_.Frames(70);
    EXPECT_TRUE(Voices(game_.TakeCalls()).empty());
    EXPECT_EQ(GameSession::Var(obj_constant, v_difficulty), 1);
}

// The menu goes in the step of the choice, a voice line comes 60 steps later, the title music's
// target gain drops to 0 at the 80th step of the fade, and at the 281st the round begins. Steps
// are counted from the choice's, the first.
TEST_F(TitleScreen, ADifficultyStartsTheFadeIntoTheRound) {
    ASSERT_TRUE(player_.WaitForMenu());
    player_.ClickRow(0);  // START
    EXPECT_EQ(Intro(v_menu), 2);
    game_.TakeCalls();
    player_.ClickRow(3);  // CHEETAH: two frames
    EXPECT_EQ(Intro(v_difficulty), 3);
    EXPECT_EQ(Intro(v_show_menu), 0);
    EXPECT_EQ(Intro(v_enter), 1);
    EXPECT_DOUBLE_EQ(Intro(v_fade_out_alpha), -1.9);
    EXPECT_DOUBLE_EQ(Intro(v_logo_scaletarget), 10);
    game_.Frames(58);
    EXPECT_TRUE(Voices(game_.TakeCalls()).empty());
    game_.Frames(1);
    EXPECT_EQ(Voices(game_.TakeCalls()).size(), 1u);
    game_.Frames(78 - 60);
    EXPECT_EQ(GameSession::Var(obj_constant, v_music_fade, 0), 1);
    game_.Frames(1);
    EXPECT_EQ(GameSession::Var(obj_constant, v_music_fade, 0), 0);
    game_.Frames(279 - 79);
    EXPECT_EQ(game_.Room(), room_intro);
    game_.Frames(1);
    EXPECT_EQ(game_.Room(), room_main);
    EXPECT_EQ(GameSession::Var(obj_constant, v_difficulty), 3);
    EXPECT_EQ(game_.Count(obj_intro), 0);
}

TEST_F(TitleScreen, EscapeEndsTheGameAtAnyTime) {
    game_.Frames(10);
    game_.Press('A', 'a');
    EXPECT_TRUE(Run_Running);
    game_.Press(gametest::kEscape);
    EXPECT_FALSE(Run_Running);
}

}  // namespace
