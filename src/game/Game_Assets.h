// The game's resources by the indices its data image gives them and its code uses.
#pragma once
#include <cstdint>

namespace game {

enum Object : int32_t { obj_intro, obj_main, obj_constant, obj_end };
enum Room : int32_t { room_intro, room_main, room_death, room_end };

enum Sound : int32_t {
    snd_intro, snd_track1, snd_track2, snd_track3, snd_track4, snd_track5, track_boss, track_win,
    snd_ting, deathboom, guncock, guncock2, garble, vo_intro, vo_begin, vo_start, vo_bl1, vo_bl2,
    vo_messy, vo_ganbate, vo_dontloseyourhead, vo_win1, vo_win2,
};

enum Sprite : int32_t {
    spr_logo, spr_confet, spr_mnuspark, spr_revolver, spr_num, spr_point, spr_alphaset,
    spr_filter, spr_rev, spr_gun, spr_head, spr_sign, spr_sign2, filter,
};

enum Background : int32_t { back_filter, back_1, menu_back, back2, back3 };
enum Font : int32_t { font_main, font_big };

// Colours are 0xBBGGRR.
inline constexpr double kWhite = 16777215;
inline constexpr double kGreen = 65280;
inline constexpr double kRed = 255;

// Text alignments.
enum HAlign : int32_t { kLeft, kCentre };
enum VAlign : int32_t { kTop, kMiddle };

// Key codes.
inline constexpr double kKeyAny = 1;
inline constexpr double kKeyEscape = 27;

// Every sound plays at this priority.
inline constexpr double kPriority = 5;

// event_perform(7, 10): the instance's user event 0.
inline constexpr double kEventOther = 7;
inline constexpr double kUserEvent0 = 10;

}  // namespace game
