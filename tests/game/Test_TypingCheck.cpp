// The typing check on an obj_main set up by hand: single keys against the next letter, finished
// words, theme changes with their countdowns and bullets, and the win.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/Game_Code.h"
#include "game/Test_GameSession.h"
#include "input/IO_Services.h"

using namespace game;
using gametest::GameSession;

namespace {

constexpr int32_t kScrExecstring = 1;
constexpr int32_t kShift = 16;

// Two themes: 0 "fruit" (0-3), 1 "chemis" (4-6); a word with a gap at 7.
const std::vector<const char*> kWords = {"fruit", "lychee", "melon", "apple", "chemis", "argon", "neon", "ab_cd"};

// Each test gets a new session and a new obj_main holding just the variables the script needs. A
// test places the cursor with Type, presses a key through GameSession, runs the script with Check,
// then reads the variables and the logged audio calls.
class TypingCheck : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running, so no test goes on to use a null
        // main_.
        ASSERT_TRUE(game_.Started()) << game_.Console();
        main_ = game_.AddInstance(obj_main);
        for (size_t i = 0; i < kWords.size(); ++i) SetOwnElement(main_, v_word_array, double(i), *Value::Text(kWords[i]));
        for (int t = 0; t < 9; ++t) {
            SetOwnElement(main_, v_theme_check, t, 0);
            // The number of finished words that completes a theme: with 2, a word_count of 1 is
            // one word short.
            SetOwnElement(main_, v_theme, t, 2);
        }
        // 0 marks a word as untyped, 1 as typed; the choice of the next word passes over typed
        // ones.
        for (int w = 0; w < int(kWords.size()); ++w) SetOwnElement(main_, v_word_id, w, 0);
        for (int c = 0; c < 8; ++c) SetOwnElement(main_, v_ran_list, c, 0);
        SetOwnElement(main_, v_theme_start, 0, 0);
        // Both ends are inclusive: theme 0 covers words 0 to 3, and theme 1 words 4 to 6.
        SetOwnElement(main_, v_theme_end, 0, 3);
        SetOwnElement(main_, v_theme_start, 1, 4);
        SetOwnElement(main_, v_theme_end, 1, 6);
        for (OwnSlot slot : {v_word_count, v_theme_size, v_theme_count, v_in_dialogue, v_themepass, v_wrong})
            SetOwn(main_, slot, 0);
        SetOwn(main_, v_reduce, 2);
        SetOwn(main_, v_revolver_spin, 1);
        Value slots = Call(main_, nullptr, f_ds_list_create);
        // Two free cylinder slots, 3 and 5. Loading a bullet takes one off this list and sets its
        // entry in ran_list.
        Call(main_, nullptr, f_ds_list_add, {slots, 3, 5});
        SetOwn(main_, v_revolver_slot, *slots);
        Type(1, 1);
        // Drops the calls logged during the setup, so that a test can compare its own log exactly.
        game_.TakeCalls();
    }

    // The current word and the next letter to type.
    void Type(double word, double letter) {
        // Letters count from 1, so Type(1, 6) stands at the last "e" of "lychee". The word is
        // marked untyped again because an earlier pass of a loop may have finished it.
        SetOwn(main_, v_word_check, word);
        SetOwnElement(main_, v_word_id, word, 0);
        SetOwn(main_, v_cha_at, letter);
    }
    void Check() {
        // The script takes the word's text and its index as arguments; both come from word_check,
        // so they can't disagree with what Type set.
        const double word = OwnReal(main_, v_word_check);
        game_.RunScript(kScrExecstring, main_, {gametest::Copy(*OwnElement(main_, v_word_array, word)), gametest::Real(word)});
    }
    double Element(OwnSlot slot, double index) { return OwnElementReal(main_, slot, index); }
    double SlotsLeft() { return Call(main_, nullptr, f_ds_list_size, {Own(main_, v_revolver_slot)}).Real(); }

    GameSession game_;
    CInstance* main_ = nullptr;
};

TEST_F(TypingCheck, EachKeyIsComparedWithTheNextLetter) {
    struct Case {
        const char* what;
        double word, letter;
        int32_t key;
        char typed;
        bool cheat;
        double letterAfter;
        double mistakes;
    };
    // None of these keys finishes its word, which is why themepass is expected to stay 0
    // throughout. In the last row "b" is letter 2 of "ab_cd" and the gap is letter 3, so the
    // cursor lands on 4, the "c".
    const Case cases[] = {
        {"the right letter moves on", 1, 1, 'L', 'l', false, 2, 0},
        {"a wrong letter is a mistake and stays", 1, 1, 'X', 'x', false, 1, 1},
        {"an upper-case letter never matches", 1, 1, 'L', 'L', false, 1, 1},
        // Shift types nothing, so the last character typed counts again: the second "p".
        {"a key that types nothing repeats the last character", 3, 3, kShift, 'p', false, 4, 0},
        {"with cheat on any key is right", 1, 1, 'Z', 'z', true, 2, 0},
        {"a gap in the word is skipped", 7, 2, 'B', 'b', false, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Type(c.word, c.letter);
        // Written for each case, so that the cheat row doesn't leak into the one after it.
        SetObjectVar(obj_constant, v_cheat, c.cheat ? 1 : 0);
        // The counter lives on obj_constant and keeps growing from case to case, so the difference
        // is what gets compared.
        const double before = ObjectReal(obj_constant, v_incorrect);
        GameSession::PressKey(c.key, c.typed);
        Check();
        EXPECT_EQ(OwnReal(main_, v_cha_at), c.letterAfter);
        EXPECT_EQ(ObjectReal(obj_constant, v_incorrect) - before, c.mistakes);
        EXPECT_EQ(OwnReal(main_, v_themepass), 0);
    }
}

TEST_F(TypingCheck, AKeyHeldFromAnEarlierStepTypesNothing) {
    GameSession::PressKey('L', 'l');
    // Moves the input on one step: L is still down but no longer newly pressed. It is the right
    // first letter of "lychee", so a cursor still at 1 shows that the held key was ignored.
    IO_Update();
    // Set beforehand to show that the script clears the flag even when no key counts.
    SetOwn(main_, v_themepass, 1);
    Check();
    EXPECT_EQ(OwnReal(main_, v_cha_at), 1);
    EXPECT_EQ(OwnReal(main_, v_themepass), 0);
}

// reduce 4 (the slowest difficulty) and no theme change yet: 5 letters give 200 steps.
TEST_F(TypingCheck, AFinishedWordChimesAndStartsAnUntypedWordOfItsTheme) {
    SetOwn(main_, v_reduce, 4);
    // Three words are needed here, so finishing one stays inside the theme.
    SetOwnElement(main_, v_theme, 0, 3);
    // With word 0 typed beforehand and word 1 typed now, 2 and 3 are left. The pick between them
    // may vary, but "melon" and "apple" both have 5 letters, so the countdown is 200 either way.
    SetOwnElement(main_, v_word_id, 0, 1);
    Type(1, 6);
    GameSession::PressKey('E', 'e');
    Check();
    EXPECT_EQ(Element(v_word_id, 1), 1);
    EXPECT_EQ(OwnReal(main_, v_word_count), 1);
    EXPECT_EQ(OwnReal(main_, v_cha_at), 1);
    const double next = OwnReal(main_, v_word_check);
    EXPECT_TRUE(next == 2 || next == 3) << next;
    EXPECT_EQ(OwnReal(main_, v_timer), 200);
    EXPECT_EQ(OwnReal(main_, v_timer_from), 200);
    // 400001 is the handle of the chime just played; the gain call uses it and music[1] keeps it.
    EXPECT_EQ(game_.TakeCalls(), (gametest::CallLog{"audio_play_sound(8,5,0)", "audio_sound_gain(400001,1,1)"}));
    EXPECT_EQ(ObjectElement(obj_constant, v_music, 1).Real(), 400001);
    EXPECT_EQ(ObjectElement(obj_constant, v_music_fade, 1).Real(), 1);
}

// reduce 1, and the change makes theme_count 3: "chemis" gets 6 * 10 - 3 * 5 = 45 steps, held at 0
// while the dialogue between themes shows.
TEST_F(TypingCheck, AFinishedThemeLoadsABulletAndStartsTheNextThemeWithItsName) {
    SetOwn(main_, v_reduce, 1);
    SetOwn(main_, v_theme_count, 2);
    SetOwn(main_, v_word_count, 1);
    // Marks themes 2 to 6 as done, which leaves theme 1 as the one to follow theme 0.
    for (int t = 2; t <= 6; ++t) SetOwnElement(main_, v_theme_check, t, 1);
    Type(2, 5);
    GameSession::PressKey('N', 'n');
    Check();
    EXPECT_EQ(Element(v_theme_check, 0), 1);
    EXPECT_EQ(OwnReal(main_, v_theme_size), 1);
    EXPECT_EQ(OwnReal(main_, v_theme_count), 3);
    EXPECT_EQ(OwnReal(main_, v_themepass), 1);
    EXPECT_EQ(OwnReal(main_, v_word_count), 0);
    // A new theme opens with the word at its theme_start, here 4, "chemis", and not with a random
    // one.
    EXPECT_EQ(OwnReal(main_, v_word_check), 4);
    EXPECT_EQ(OwnReal(main_, v_timer_from), 45);
    EXPECT_EQ(OwnReal(main_, v_timer), 0);
    EXPECT_EQ(OwnReal(main_, v_in_dialogue), 1);
    EXPECT_EQ(OwnReal(main_, v_revolver_spin), 0);
    // Slot 3, the first in the list, is the one loaded, and slot 5 remains free.
    EXPECT_EQ(Element(v_ran_list, 3), 1);
    EXPECT_EQ(SlotsLeft(), 1);
    // Finishing the theme adds one to both counters, although no wrong key was pressed.
    EXPECT_EQ(ObjectReal(obj_constant, v_correct), 1);
    EXPECT_EQ(ObjectReal(obj_constant, v_incorrect), 1);
}

// The seventh change stops the theme track; the boss track follows only with sound on.
TEST_F(TypingCheck, TheSeventhChangeStartsTheBossTrackOnlyWithSoundOn) {
    struct Case {
        double volume;
        gametest::CallLog calls;
    };
    const Case cases[] = {
        {1, {"audio_play_sound(8,5,0)", "audio_sound_gain(400001,1,1)", "audio_stop_sound(400007)",
             "audio_play_sound(6,5,1)", "audio_sound_gain(400001,0.66,1)"}},
        {0, {"audio_stop_sound(400007)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        SetObjectVar(obj_constant, v_volume, c.volume);
        // Stands for the theme track that is playing: its handle must turn up in the stop call,
        // and its fade of 0.5 shows whether the boss track has replaced it.
        SetObjectElement(obj_constant, v_music, 2, ScriptValue::FromReal(400007));
        SetObjectElement(obj_constant, v_music_fade, 2, ScriptValue::FromReal(0.5));
        // From 6 the change makes 7, and theme 7 is taken although themes 1 to 6 are still
        // unmarked. The first case alters these variables, so they are set again for the second.
        SetOwn(main_, v_theme_count, 6);
        SetOwn(main_, v_theme_size, 0);
        SetOwnElement(main_, v_theme_check, 0, 0);
        SetOwnElement(main_, v_theme_start, 7, 4);
        SetOwn(main_, v_word_count, 1);
        Type(2, 5);
        GameSession::PressKey('N', 'n');
        Check();
        EXPECT_EQ(OwnReal(main_, v_theme_size), 7);
        EXPECT_EQ(OwnReal(main_, v_word_check), 4);
        EXPECT_EQ(game_.TakeCalls(), c.calls);
        // With the volume at 0 no boss track starts, so the old fade value stays.
        EXPECT_EQ(ObjectElement(obj_constant, v_music_fade, 2).Real(), c.volume == 1 ? 1 : 0.5);
    }
}

TEST_F(TypingCheck, TheLastThemeFinishedWinsWithTheScore) {
    struct Case {
        double mistakes;
        double scored;
    };
    for (const Case c : {Case{0, 100}, Case{2, 80}}) {
        SCOPED_TRACE(c.mistakes);
        SetObjectVar(obj_constant, v_correct, 7);
        // The finish raises both counters by one before scoring: 7 and 9 become 8 and 10, which
        // gives 80, where 7 of 9 would give about 77.8.
        SetObjectVar(obj_constant, v_incorrect, 7 + c.mistakes);
        SetOwn(main_, v_theme_size, 7);
        // One word completes theme 7, so the "n" that ends "neon" wins the run.
        SetOwnElement(main_, v_theme, 7, 1);
        SetOwn(main_, v_word_count, 0);
        Type(6, 4);
        GameSession::PressKey('N', 'n');
        Check();
        EXPECT_EQ(OwnReal(main_, v_theme_size), 8);
        EXPECT_DOUBLE_EQ(OwnReal(main_, v_scored), c.scored);
        EXPECT_EQ(OwnReal(main_, v_in_dialogue), 1);
        // The order matters: the chime comes first, then everything is stopped, and the looping
        // win track starts after that, so the stop doesn't silence it.
        EXPECT_EQ(game_.TakeCalls(), (gametest::CallLog{"audio_play_sound(8,5,0)", "audio_sound_gain(400001,1,1)",
                                                         "audio_stop_all()", "audio_play_sound(7,5,1)",
                                                         "audio_sound_gain(400001,0.66,1)"}));
    }
}

}  // namespace
