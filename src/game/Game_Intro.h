// What the title screen's events share: its menus, texts and links, and the colours of its sparks
// and confetti.
#pragma once
#include <cstdint>

#include "game/Game_Code.h"

namespace game {

// The four menus, by the value of obj_intro's `menu`.
enum Menu : int32_t { kMainMenu, kOptionsMenu, kDifficultyMenu, kCreditsMenu };
inline constexpr int32_t kCreditsLines = 4;

// The own variable holding the list of the menu shown (the main menu's for any other value).
OwnSlot Intro_MenuList(double menu);

// The links open the game's own files, installed beside the program: a bare name is a file of the
// game to url_open, and the player's desktop shows it.
inline constexpr const char* kReadme = "README.md";
inline constexpr const char* kLicence = "LICENSE";
inline constexpr const char* kBottomText = "A small typing game for Linux: click here to read about it";
inline constexpr const char* kBottomLink = kReadme;
inline constexpr const char* kCreditsText[kCreditsLines] = {
    "CODE: THE TYPE WORDS AS YOU SEE DEVELOPERS", "PICTURES AND SOUNDS: THE TYPE WORDS AS YOU SEE DEVELOPERS",
    "VOICES: ESPEAK-NG", "LICENCE: MIT"};
inline constexpr const char* kCreditsLinks[kCreditsLines] = {kReadme, kReadme, kReadme, kLicence};

// choose() over the seven colours of sparks and confetti.
Value Intro_ChooseColour();

inline constexpr int32_t kMenuRows = 12;  // entries of menu_x and menu_xtarget
inline constexpr double kMenuTop = 472;   // the first row's centre
inline constexpr double kRowHeight = 32;
inline constexpr double kBottomBand = 64;  // the band at the bottom whose click opens the link

}  // namespace game
