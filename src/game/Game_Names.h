// The names the compiled game hands the runner: the variables it uses (its own instance variables
// and seven builtin ones, in one list whose order fixes the own variables' slot numbers) and the
// builtin functions it calls through the call gate. Each list is written once, here; the tables of
// the link record and the constants the routines use are both made from it.
#pragma once
#include <cstdint>

// OWN(name): an own instance variable; the k-th one (from 0) is slot k of every instance.
// BUILTIN(name): a builtin variable of the runtime.
#define GAME_VARIABLES(OWN, BUILTIN) \
    OWN(word_array) OWN(sep_target) OWN(cha_at) OWN(wrong) BUILTIN(keyboard_lastchar) OWN(themepass) OWN(cheat) \
    OWN(volume) OWN(music) OWN(music_fade) OWN(word_count) OWN(word_check) OWN(word_id) OWN(theme_size) \
    OWN(theme) OWN(correct) OWN(incorrect) OWN(theme_check) OWN(in_dialogue) OWN(revolver_spin) OWN(scored) \
    OWN(theme_count) OWN(revolver_slot) OWN(ran_list) OWN(theme_start) OWN(theme_end) OWN(reduce) OWN(timer) \
    OWN(timer_from) OWN(diag_string) OWN(diag_cha) OWN(dialogue_array) OWN(diag_pos) OWN(dialogue_name) \
    OWN(cha_snd) OWN(back_text_dir) OWN(line_x) OWN(line_target) OWN(white_line) BUILTIN(alarm) OWN(menu_fade) \
    OWN(block_target) OWN(block_x) OWN(stage) OWN(logo_rot) OWN(logo_rot_dir) OWN(logo_grab) OWN(ran_r) \
    OWN(ran_g) OWN(ran_b) BUILTIN(room_width) OWN(logo_x) BUILTIN(room_height) OWN(logo_y) OWN(logo_xtarget) \
    OWN(logo_ytarget) OWN(logo_x_ghost) OWN(logo_y_ghost) OWN(logo_alpha_ghost) OWN(logo_rot_ghost) \
    OWN(difficulty) OWN(enter) OWN(fade_out_alpha) OWN(confet_x) OWN(confet_y) OWN(confet_col) OWN(confet_img) \
    OWN(confet_xscale) OWN(confet_yscale) OWN(confet_rot) OWN(confet_rotval) OWN(confet_xspeed) \
    OWN(confet_yspeed) OWN(logo_xscale) OWN(logo_yscale) OWN(logo_scaletarget) OWN(menu_string) \
    OWN(option_string) OWN(difficulty_string) OWN(credit_string) OWN(menu_x) OWN(menu_xtarget) OWN(menu_alpha) \
    OWN(menu_alphatarget) OWN(mnu_x) OWN(mnu_xspeed) OWN(mnu_y) OWN(mnu_yspeed) OWN(mnu_col) OWN(show_menu) \
    OWN(menu) BUILTIN(mouse_y) BUILTIN(mouse_x) BUILTIN(room) OWN(back_text_ir) OWN(a) OWN(dialogue_size) \
    OWN(disp_word) OWN(bob) OWN(grade) OWN(per_snd) OWN(dia_string) OWN(dia_y) OWN(dia_y_target) OWN(dia_alpha) \
    OWN(test_display) OWN(track_list) OWN(win) OWN(win_show_info) OWN(win_x_target) OWN(win_x) OWN(track) \
    OWN(sep) OWN(ran) OWN(revolver_rot) OWN(revolver_rounds) OWN(revolver_slot_rot) OWN(revolver_rot_speed) \
    OWN(start) OWN(int) OWN(won) OWN(myscore) OWN(mygrade) OWN(withhold) OWN(r) OWN(g) OWN(b) OWN(flash) \
    OWN(flash_alt) OWN(bound_ext) OWN(blood_x) OWN(blood_y) OWN(blood_r) OWN(blood_r_target) OWN(distance_r) \
    OWN(distance_l) OWN(show_death)

#define GAME_BUILTINS(F)                                                                                          \
    F(string_length) F(string_char_at) F(draw_set_colour) F(keyboard_check_pressed) F(audio_play_sound)        \
    F(audio_sound_gain) F(audio_stop_all) F(ds_list_find_value) F(ds_list_delete) F(audio_stop_sound) F(round) \
    F(event_perform) F(draw_text) F(string) F(real) F(draw_text_ext) F(randomize) F(ds_list_create)             \
    F(ds_list_set) F(ds_list_add) F(ds_list_clear) F(ds_list_size) F(mouse_check_button_pressed)               \
    F(ds_list_replace) F(url_open) F(mouse_check_button) F(floor) F(draw_line) F(ds_list_shuffle)              \
    F(ds_list_empty) F(audio_is_playing) F(make_colour_rgb) F(draw_circle)

namespace game {

#define GAME_NOTHING(name)
#define GAME_ENUM_ENTRY(name) v_##name,
// Own variable slots: v_word_array is 0, v_volume 6, v_show_death 129.
enum OwnSlot : int32_t { GAME_VARIABLES(GAME_ENUM_ENTRY, GAME_NOTHING) kOwnVariableCount };
// The builtin variables, numbered in the order the list names them.
enum BuiltinVar : int32_t { GAME_VARIABLES(GAME_NOTHING, GAME_ENUM_ENTRY) kBuiltinVarCount };
#undef GAME_ENUM_ENTRY

#define GAME_ENUM_ENTRY(name) f_##name,
enum Builtin : int32_t { GAME_BUILTINS(GAME_ENUM_ENTRY) kBuiltinCount };
#undef GAME_ENUM_ENTRY
#undef GAME_NOTHING

}  // namespace game
