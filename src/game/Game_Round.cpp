// obj_main once the round is set up: each step's typing check, countdown, turning cylinder,
// rising finished lines, dialogue, panel width, music rotation and head bob; the trigger pull and
// the chamber check; the win with its grade; and the Delete and Escape keys.
#include <iterator>

#include "game/Game_Assets.h"
#include "game/Game_Code.h"
#include "game/Game_Constant.h"
#include "game/Game_Lists.h"
#include "game/Game_Round.h"
#include "game/Game_Routines.h"
#include "game/Game_Sound.h"

using namespace game;

namespace {

constexpr double kCheckDelay = 60;    // from the trigger pull to the chamber check
constexpr double kResumeDelay = 120;  // from the trigger pull to typing again
constexpr double kFiringFrom = 337.5, kFiringTo = 22.5;
constexpr double kLineRiseLimit = 31;  // a finished line this high is gone
constexpr double kLineRise = 32;
constexpr double kBobStep = 2;
constexpr int32_t kPauseEntries = 9;

// Each grade holds 5 points of the score from its own up; exactly 100 is the best.
constexpr const char* kGrades[] = {"F",  "E-", "E",  "E+", "D-", "D",   "D+",   "C-",    "C",      "C+",
                                   "B-", "B",  "B+", "A-", "A",  "A+",  "A++",  "A+++", "A++++", "A+++++"};
constexpr double kGradeBand = 5;
constexpr const char* kPerfectGrade = "A++++++";

// Keeps the grade it is given when no band holds the score.
void SetGrade(double scored) {
    for (size_t band = 0; band < std::size(kGrades); ++band)
        if (Ge(scored, kGradeBand * double(band)) && Lt(scored, kGradeBand * double(band + 1)))
            SetObjectVar(obj_constant, v_mygrade, *Value::Text(kGrades[band]));
    if (Eq(scored, 100)) SetObjectVar(obj_constant, v_mygrade, *Value::Text(kPerfectGrade));
}

double Turned(double angle, double speed) {
    const double turned = angle + speed;
    return Ge(turned, 360) ? turned - 360 : turned;
}

void TurnCylinder(CInstance* self) {
    const double speed = OwnReal(self, v_revolver_rot_speed);
    for (int32_t i = 0; i < kChambers; ++i)
        SetOwnElement(self, v_revolver_slot_rot, i, Turned(OwnElementReal(self, v_revolver_slot_rot, i), speed));
    SetOwn(self, v_revolver_rot, Turned(OwnReal(self, v_revolver_rot), speed));
}

// The finished lines rise toward 32 pixels and fade; each goes once above 31.
void RiseFinishedLines(CInstance* self, CInstance* other) {
    for (double i = 0; Lt(i, List_Size(self, other, v_dia_string)); i += 1) {
        const double target = List_Real(self, other, v_dia_y_target, i);
        List_Set(self, other, v_dia_y, i, Ease(List_Real(self, other, v_dia_y, i), target, 10));
        const double y = List_Real(self, other, v_dia_y, i);
        List_Set(self, other, v_dia_alpha, i, 1 - y / target);
        if (Gt(y, kLineRiseLimit)) {
            for (OwnSlot list : {v_dia_y, v_dia_y_target, v_dia_string, v_dia_alpha}) List_Delete(self, other, list, i);
            i -= 1;
        }
    }
}

// The line shown is wholly revealed once the character after its last is next: a "%" that has
// just become the theme's announcement lengthens the line first. Taking the key any earlier cut
// the line's last character (or the whole announcement) and left the garble voice looping.
bool LineRevealed(CInstance* self, CInstance* other) {
    Value line = OwnElement(self, v_diag_pos, OwnReal(self, v_dialogue_array));
    return Gt(OwnReal(self, v_diag_cha), Call(self, other, f_string_length, {line}).Real());
}

void NextLine(CInstance* self, CInstance* other) {
    SetOwn(self, v_diag_cha, 1);
    AddOwn(self, v_dialogue_array, 1);
    List_Add(self, other, v_dia_string, {Own(self, v_diag_string)});
    List_Add(self, other, v_dia_y, {0});
    List_Add(self, other, v_dia_y_target, {kLineRise});
    List_Add(self, other, v_dia_alpha, {1});
    SetOwn(self, v_diag_string, *Value::Text(""));
    SetOwn(self, v_cha_snd, 0);
    for (int32_t j = 0; j < kPauseEntries; ++j)
        if (Eq(OwnReal(self, v_dialogue_array), OwnElementReal(self, v_dialogue_size, j))) {
            SetOwn(self, v_in_dialogue, 0);
            SetOwn(self, v_revolver_spin, 1);
        }
}

void WinRun(CInstance* self) {
    SetObjectVar(obj_constant, v_won, 1);
    SetObjectVar(obj_constant, v_myscore, Own(self, v_scored));
    SetGrade(OwnReal(self, v_scored));
    GotoRoom(self, room_death);
}

}  // namespace

void vsl_Object_obj_main_Step_0(CInstance* self, CInstance* other) {
    Frame frame("vsl_Object_obj_main_Step_0");
    frame.Line(1);
    if (Eq(OwnReal(self, v_revolver_spin), 1)) {
        Value word = OwnElement(self, v_word_array, OwnReal(self, v_word_check));
        Value index = Value::Copy(Own(self, v_word_check));
        CallScript(vsl_Script_scr_execstring, self, other, {word, index});
    }
    frame.Line(2);
    if (Gt(OwnReal(self, v_timer), 0) && Eq(OwnReal(self, v_wrong), 0) && Eq(OwnReal(self, v_in_dialogue), 0)) {
        AddOwn(self, v_timer, -1);
        if (Eq(OwnReal(self, v_timer), 0)) Call(self, other, f_event_perform, {kEventOther, kUserEvent0});
    }
    frame.Line(3);
    if (Eq(OwnReal(self, v_revolver_spin), 1)) TurnCylinder(self);
    frame.Line(4);
    RiseFinishedLines(self, other);
    frame.Line(5);
    if (Eq(OwnReal(self, v_in_dialogue), 1) && Truth(Call(self, other, f_keyboard_check_pressed, {kKeyAny})) &&
        LineRevealed(self, other)) {
        if (!Eq(OwnReal(self, v_dialogue_array), kLastLine)) NextLine(self, other);
        else WinRun(self);
    }
    frame.Line(6);
    SetOwn(self, v_sep, Ease(OwnReal(self, v_sep), OwnReal(self, v_sep_target), 5));
    frame.Line(7);
    if (SoundOn() && !Truth(Call(self, other, f_audio_is_playing, {ObjectElement(obj_constant, v_music, kThemeTrack)})))
        Round_StartNextTrack(self, other);
    frame.Line(8);
    AddOwn(self, v_bob, kBobStep);
    if (Ge(OwnReal(self, v_bob), 360)) SetOwn(self, v_bob, 0);
}

// The trigger is pulled: the cylinder stops, the gun clicks; a second later the chamber at the
// top decides, a second after that the round goes on.
void vsl_Object_obj_main_Other_10(CInstance* self, CInstance* other) {
    Frame frame("vsl_Object_obj_main_Other_10");
    frame.Line(1);
    SetOwn(self, v_revolver_spin, 0);
    frame.Line(2);
    if (SoundOn()) {
        Sound_StartTracked(self, other, kGunSound, guncock2, false, kThemeTrack);
        Sound_GainTracked(self, other, kGunSound, kTrackGain);
    }
    frame.Line(3);
    SetAlarm(self, 1, kCheckDelay);
    SetAlarm(self, 0, kResumeDelay);
    frame.Line(4);
    SetOwn(self, v_wrong, 1);
}

// The chamber check: a loaded chamber in the firing window ends the run.
void vsl_Object_obj_main_Alarm_1(CInstance* self, CInstance*) {
    Frame frame("vsl_Object_obj_main_Alarm_1");
    for (int32_t i = 0; i < kChambers; ++i) {
        frame.Line(1);
        const double angle = OwnElementReal(self, v_revolver_slot_rot, i);
        if ((Ge(angle, kFiringFrom) || Le(angle, kFiringTo)) && Eq(OwnElementReal(self, v_ran_list, i), 1))
            GotoRoom(self, room_death);
    }
}

// Survived: the same word again from its first letter, with a fresh countdown.
void vsl_Object_obj_main_Alarm_0(CInstance* self, CInstance* other) {
    Frame frame("vsl_Object_obj_main_Alarm_0");
    frame.Line(1);
    SetOwn(self, v_cha_at, 1);
    SetOwn(self, v_revolver_spin, 1);
    SetOwn(self, v_wrong, 0);
    frame.Line(2);
    const double reduce = OwnReal(self, v_reduce);
    Value word = OwnElement(self, v_word_array, OwnReal(self, v_word_check));
    const double letters = Call(self, other, f_string_length, {word}).Real();
    SetOwn(self, v_timer, letters * (10 * reduce) - OwnReal(self, v_theme_count) * -reduce);
    SetOwn(self, v_timer_from, Own(self, v_timer));
}

void vsl_Object_obj_main_Alarm_2(CInstance* self, CInstance*) {
    Frame frame("vsl_Object_obj_main_Alarm_2");
    frame.Line(1);
    SetOwn(self, v_win_show_info, 1);
}

// Delete gives up the run: lost at once.
void vsl_Object_obj_main_KeyPress_46(CInstance* self, CInstance*) {
    Frame frame("vsl_Object_obj_main_KeyPress_46");
    frame.Line(1);
    GotoRoom(self, room_death);
}

void vsl_Object_obj_main_KeyPress_32(CInstance*, CInstance*) { Frame frame("vsl_Object_obj_main_KeyPress_32"); }

void vsl_Object_obj_main_KeyPress_27(CInstance* self, CInstance* other) {
    Frame frame("vsl_Object_obj_main_KeyPress_27");
    frame.Line(1);
    Constant_RestartGame(self, other);
}
