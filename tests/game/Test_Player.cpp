/*
 * Plays the game through a GameSession, choosing each input from the variables of the title and
 * round objects. StartRound clicks from the title menu into the round's room; PlayRound then reads
 * dialogue, waits or types until that room is left.
 */
#include "game/Test_Player.h"

#include <cctype>
#include <string>

using namespace game;

namespace gametest {

namespace {

constexpr int32_t kMenuX = 100;
// Row n is clicked at y 472 + 32 * n, so row 2 is at 536.
constexpr int32_t kMenuTop = 472, kRowHeight = 32;
// Rows of two menus: START and options on the main one, volume, cheat and back on the options one.
constexpr int32_t kOptionsRow = 1, kVolumeRow = 0, kCheatRow = 1, kBackRow = 2, kStartRow = 0;

bool InRound(const GameSession& game) { return game.Room() == room_main; }

}  // namespace

bool Player::WaitForMenu() {
    return game_.RunUntil([] { return GameSession::Var(obj_intro, v_show_menu) == 1; }, 400);
}

void Player::ClickRow(int32_t row) { game_.Click(kMenuX, kMenuTop + kRowHeight * row); }

bool Player::StartRound(Difficulty difficulty, bool soundOff, bool cheatOn) {
    if (!WaitForMenu()) return false;
    if (soundOff || cheatOn) {
        ClickRow(kOptionsRow);
        if (soundOff) ClickRow(kVolumeRow);
        if (cheatOn) ClickRow(kCheatRow);
        ClickRow(kBackRow);
    }
    ClickRow(kStartRow);
    // The enum's value is the row: kHare is 2.
    ClickRow(difficulty);
    return game_.RunUntil([this] { return InRound(game_); }, 400);
}

bool Player::WaitForLineEnd() {
    return game_.RunUntil(
        [] {
            // The counter must pass the length: a line of 21 characters is done at 22.
            const double line = GameSession::Var(obj_main, v_dialogue_array);
            const std::string text = GameSession::TextOf(obj_main, v_diag_pos, int32_t(line));
            return GameSession::Var(obj_main, v_diag_cha) > double(text.size());
        },
        200);
}

bool Player::ReadDialogue() {
    while (InRound(game_) && GameSession::Var(obj_main, v_in_dialogue) == 1) {
        if (!WaitForLineEnd()) return false;
        game_.Press(kSpace);
    }
    return true;
}

std::string Player::Word() {
    return GameSession::TextOf(obj_main, v_word_array, int32_t(GameSession::Var(obj_main, v_word_check)));
}

char Player::NextLetter() {
    const std::string word = Word();
    // v_cha_at counts from 1: at 3 in "simple" the letter is 'm'. A 0 wraps to a huge index, which
    // gives 0 like any position past the end.
    const size_t at = size_t(GameSession::Var(obj_main, v_cha_at)) - 1;
    return at < word.size() ? word[at] : 0;
}

void Player::TypeLetter() {
    const char letter = NextLetter();
    game_.Press(std::toupper(static_cast<unsigned char>(letter)), letter);
}

// A turn is one pass: a letter or a wait takes one frame, a dialogue many.
bool Player::PlayRound(int32_t turns) {
    for (int32_t turn = 0; turn < turns && InRound(game_); ++turn) {
        if (const double theme = GameSession::Var(obj_main, v_theme_size); theme < 8) themes_.insert(int32_t(theme));
        if (GameSession::Var(obj_main, v_in_dialogue) == 1) {
            if (!ReadDialogue()) return false;
        } else if (GameSession::Var(obj_main, v_wrong) == 1) {
            game_.Frames(1);
        } else {
            TypeLetter();
        }
    }
    // Asks the room, so a round ending on the last turn still counts.
    return !InRound(game_);
}

}  // namespace gametest
