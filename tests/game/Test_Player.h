// A player for the game session: picks menu rows with the mouse, reads the dialogue to its end
// and types the word shown letter by letter, as a person at the keyboard would.
#pragma once
#include <cstdint>
#include <set>

#include "game/Test_GameSession.h"

namespace gametest {

enum Difficulty : int32_t { kSloth, kTortoise, kHare, kCheetah };
enum Key : int32_t { kSpace = 32, kEscape = 27, kDelete = 46 };

class Player {
public:
    explicit Player(GameSession& game) : game_(game) {}

    // Waits for the title menu; false when it never showed.
    bool WaitForMenu();
    // Clicks row `row` of the menu shown.
    void ClickRow(int32_t row);
    // From the main menu: options as asked (sound off, cheat on), then START and the difficulty,
    // and the wait for the round's room. False when the round never began.
    bool StartRound(Difficulty difficulty, bool soundOff = false, bool cheatOn = false);

    // Waits until the dialogue line shown is wholly revealed.
    bool WaitForLineEnd();
    // Reads the lines of the dialogue shown, one key each, until the round's typing resumes or the
    // room changes.
    bool ReadDialogue();
    // The word being typed and the next letter of it.
    static std::string Word();
    static char NextLetter();
    // Types the next letter right (its upper-case key, the letter as the character).
    void TypeLetter();
    // Plays until the room changes: reads the dialogue, types each word, waits out a trigger pull.
    // Every theme entered is noted. False when the limit of frames was reached first.
    bool PlayRound(int32_t frameLimit);

    const std::set<int32_t>& ThemesSeen() const { return themes_; }

private:
    GameSession& game_;
    std::set<int32_t> themes_;
};

}  // namespace gametest
