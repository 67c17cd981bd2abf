// The game's six scripts: the typing check, the word display, and the text and sound helpers the
// objects share.
#include <string_view>
#include <utility>

#include "core/Math_Random.h"
#include "core/Value_Ops.h"
#include "game/Game_Assets.h"
#include "game/Game_Code.h"
#include "game/Game_Routines.h"
#include "game/Game_Services.h"
#include "game/Game_Sound.h"

using namespace game;

namespace {

constexpr double kLetterWidth = 32;
constexpr double kNarrowestPanel = 92;  // half-width of the bar under the shortest words
constexpr double kLastTheme = 7;
constexpr double kAfterLastTheme = 8;
constexpr double kLastThemeChange = 7;
constexpr double kDialogueLineSeparation = 64;
constexpr double kGlowAlpha = 0.2;
constexpr std::pair<double, double> kGlowOffsets[] = {{-2, -2}, {2, -2}, {-2, 2}, {2, 2}};

// string_char_at(word_array[word], position).
Value LetterOfWord(CInstance* self, CInstance* other, double word, double position) {
    return Call(self, other, f_string_char_at, {OwnElement(self, v_word_array, word), position});
}

bool IsText(ScriptValue& value, const char* text) { return Same(value, *Value::Text(text)); }

double Length(CInstance* self, CInstance* other, const Arg& text) { return Call(self, other, f_string_length, {text}).Real(); }

void AddToConstant(OwnSlot slot, double amount) { SetObjectVar(obj_constant, slot, ObjectReal(obj_constant, slot) + amount); }

// The frame of spr_alphaset that shows the letter: "a"-"z" 0-25, "0"-"9" 26-35, "_" 36; another
// character keeps `previous`.
double AlphasetFrame(ScriptValue& letter, double previous) {
    const char* text = letter.GetText();
    const std::string_view c = text ? text : "";
    if (c.size() != 1) return previous;
    if (c[0] >= 'a' && c[0] <= 'z') return c[0] - 'a';
    if (c[0] >= '0' && c[0] <= '9') return 26 + (c[0] - '0');
    if (c[0] == '_') return 36;
    return previous;
}

// A text at (argument0, argument1) in the colour of argument `colour`, with a faint glow of that
// colour: four copies at alpha 0.2, two pixels off on each diagonal, then the text itself at
// alpha 1. `draw` draws it at a position.
template <typename Draw>
void GlowText(CInstance* self, CInstance* other, int32_t argc, ScriptValue** argv, int32_t colour, Draw draw) {
    const double x = Argument(argc, argv, 0).AsReal();
    const double y = Argument(argc, argv, 1).AsReal();
    Call(self, other, f_draw_set_colour, {Argument(argc, argv, colour)});
    GameServices_Get().drawSetAlpha(float(kGlowAlpha));
    for (const auto& [dx, dy] : kGlowOffsets) draw(x + dx, y + dy);
    GameServices_Get().drawSetAlpha(1);
    draw(x, y);
}

// The theme just finished was the last: the run is won.
void WinRun(CInstance* self, CInstance* other, Frame& frame) {
    frame.Line(20);
    SetOwn(self, v_cha_at, 1);
    Call(self, other, f_audio_stop_all);
    frame.Line(21);
    if (SoundOn()) {
        Sound_StartTracked(self, other, kThemeTrack, track_win, true, kThemeTrack);
        Sound_GainTracked(self, other, kThemeTrack, kTrackGain);
    }
    frame.Line(22);
    SetOwn(self, v_theme_size, kAfterLastTheme);
    SetOwn(self, v_in_dialogue, 1);
    SetOwn(self, v_revolver_spin, 0);
    SetOwn(self, v_scored, ObjectReal(obj_constant, v_correct) / ObjectReal(obj_constant, v_incorrect) * 100);
}

// The theme is finished and another follows: a new random theme, one more bullet, and at the
// seventh change the last theme with its boss track.
void ChangeTheme(CInstance* self, CInstance* other, Frame& frame) {
    frame.Line(30);
    if (!Eq(OwnReal(self, v_theme_count), 6)) {
        while (Eq(OwnElementReal(self, v_theme_check, OwnReal(self, v_theme_size)), 1))
            SetOwn(self, v_theme_size, *Choose({0, 1, 2, 3, 4, 5, 6}));
    }
    frame.Line(31);
    SetOwn(self, v_word_count, 0);
    AddOwn(self, v_theme_count, 1);
    SetOwn(self, v_themepass, 1);
    frame.Line(32);
    Value chamber = Call(self, other, f_ds_list_find_value, {Own(self, v_revolver_slot), 0});
    SetOwnElement(self, v_ran_list, chamber.Real(), 1);
    Call(self, other, f_ds_list_delete, {Own(self, v_revolver_slot), 0});
    frame.Line(33);
    if (Eq(OwnReal(self, v_theme_count), kLastThemeChange)) {
        SetOwn(self, v_theme_size, kLastTheme);
        Call(self, other, f_audio_stop_sound, {ObjectElement(obj_constant, v_music, kThemeTrack)});
        // Like every other sound, the boss track waits for sound to be on: started regardless, it
        // would play at 0.66 for a player who switched sound off.
        if (SoundOn()) {
            Sound_StartTracked(self, other, kThemeTrack, track_boss, true, kThemeTrack);
            Sound_GainTracked(self, other, kThemeTrack, kTrackGain);
        }
    }
    frame.Line(34);
    SetOwn(self, v_in_dialogue, 1);
    SetOwn(self, v_revolver_spin, 0);
}

// The next word: a random untyped one of the theme, or the new theme's own name; and its countdown.
void NextWord(CInstance* self, CInstance* other, Frame& frame) {
    frame.Line(40);
    if (Eq(OwnReal(self, v_themepass), 0)) {
        const double theme = OwnReal(self, v_theme_size);
        while (Eq(OwnElementReal(self, v_word_id, OwnReal(self, v_word_check)), 1)) {
            const double pick = Math_RandomRange(OwnElementReal(self, v_theme_start, theme),
                                                 OwnElementReal(self, v_theme_end, theme));
            SetOwn(self, v_word_check, *Call(self, other, f_round, {pick}));
        }
    }
    frame.Line(41);
    if (Eq(OwnReal(self, v_themepass), 1))
        SetOwn(self, v_word_check, *OwnElement(self, v_theme_start, OwnReal(self, v_theme_size)));
    frame.Line(42);
    const double letters = Length(self, other, OwnElement(self, v_word_array, OwnReal(self, v_word_check)));
    const double reduce = OwnReal(self, v_reduce);
    SetOwn(self, v_timer, letters * (10 * reduce) - OwnReal(self, v_theme_count) * (6 - reduce));
    SetOwn(self, v_timer_from, Own(self, v_timer));
    frame.Line(43);
    if (Eq(OwnReal(self, v_in_dialogue), 1)) SetOwn(self, v_timer, 0);
}

}  // namespace

// scr_execstring(word, index): checks the key typed in this step against the next letter of the
// word; a wrong one pulls the trigger (the caller's user event 0), a finished word moves on to the
// next word or theme, and the last theme finished wins the run.
ScriptValue& vsl_Script_scr_execstring(CInstance* self, CInstance* other, ScriptValue& result, int32_t argc,
                                       ScriptValue** argv) {
    Frame frame("vsl_Script_scr_execstring");
    ScriptValue& word = Argument(argc, argv, 0);
    const double index = Argument(argc, argv, 1).AsReal();
    frame.Line(1);
    Value key = Get(self, v_keyboard_lastchar);
    frame.Line(2);
    SetOwn(self, v_themepass, 0);
    frame.Line(3);
    // A key that types nothing (Shift, an arrow) still counts, with the last character typed.
    if (!Truth(Call(self, other, f_keyboard_check_pressed, {kKeyAny}))) return result;
    frame.Line(4);
    if (Eq(ObjectReal(obj_constant, v_cheat), 1)) key = LetterOfWord(self, other, index, OwnReal(self, v_cha_at));
    frame.Line(5);
    if (!Same(*key, *LetterOfWord(self, other, index, OwnReal(self, v_cha_at)))) {
        frame.Line(6);
        AddToConstant(v_incorrect, 1);
        Call(self, other, f_event_perform, {kEventOther, kUserEvent0});
        return result;
    }
    frame.Line(7);
    AddOwn(self, v_cha_at, 1);
    while (IsText(*LetterOfWord(self, other, index, OwnReal(self, v_cha_at)), "_")) AddOwn(self, v_cha_at, 1);
    frame.Line(8);
    if (!Gt(OwnReal(self, v_cha_at), Length(self, other, word))) return result;
    frame.Line(9);
    if (SoundOn()) {
        Sound_StartTracked(self, other, kChime, snd_ting, false, kChime);
        Sound_GainTracked(self, other, kChime, Sound_TrackedOn(self, other, kChime));
    }
    frame.Line(10);
    AddOwn(self, v_word_count, 1);
    SetOwnElement(self, v_word_id, OwnReal(self, v_word_check), 1);
    SetOwn(self, v_cha_at, 1);
    frame.Line(11);
    const double theme = OwnReal(self, v_theme_size);
    if (Ge(OwnReal(self, v_word_count), OwnElementReal(self, v_theme, theme))) {
        frame.Line(12);
        AddToConstant(v_correct, 1);
        AddToConstant(v_incorrect, 1);
        SetOwnElement(self, v_theme_check, theme, 1);
        if (Eq(theme, kLastTheme)) {
            WinRun(self, other, frame);
            return result;
        }
        ChangeTheme(self, other, frame);
    }
    NextWord(self, other, frame);
    return result;
}

// scr_roulettestring(x, y, word, index): the word letter by letter from spr_alphaset, centred on x,
// typed letters green, the rest white, all red after a mistake; sets the panel's half-width.
ScriptValue& vsl_Script_scr_roulettestring(CInstance* self, CInstance* other, ScriptValue& result, int32_t argc,
                                           ScriptValue** argv) {
    Frame frame("vsl_Script_scr_roulettestring");
    const double centre = Argument(argc, argv, 0).AsReal();
    const double y = Argument(argc, argv, 1).AsReal();
    frame.Line(1);
    Value word = OwnElement(self, v_word_array, Argument(argc, argv, 3).AsReal());
    const double n = Length(self, other, word);
    double x = centre - n * kLetterWidth / 2 + kLetterWidth / 2;
    frame.Line(2);
    SetOwn(self, v_sep_target, n * kLetterWidth / 2 + kLetterWidth);
    if (Lt(OwnReal(self, v_sep_target), kNarrowestPanel)) SetOwn(self, v_sep_target, kNarrowestPanel);
    double letterFrame = 0;
    for (double i = 1; Le(i, n); i += 1) {
        frame.Line(3);
        letterFrame = AlphasetFrame(*Call(self, other, f_string_char_at, {word, i}), letterFrame);
        const double jitter = Math_Random(2) - 1;
        double colour = Lt(i, OwnReal(self, v_cha_at)) ? kGreen : kWhite;
        if (Eq(OwnReal(self, v_wrong), 1)) colour = kRed;
        frame.Line(4);
        GameServices_Get().drawSpriteExt(self, spr_alphaset, int32_t(letterFrame), float(x), float(y + jitter), 1, 1, 0,
                                         int32_t(colour), 1);
        x += kLetterWidth;
    }
    frame.Line(5);
    Call(self, other, f_draw_set_colour, {kWhite});
    return result;
}

// draw_text_glow(x, y, colour, text).
ScriptValue& vsl_Script_draw_text_glow(CInstance* self, CInstance* other, ScriptValue& result, int32_t argc,
                                       ScriptValue** argv) {
    Frame frame("vsl_Script_draw_text_glow");
    ScriptValue& text = Argument(argc, argv, 3);
    frame.Line(1);
    GlowText(self, other, argc, argv, 2, [&](double x, double y) {
        Call(self, other, f_draw_text, {x, y, Call(self, other, f_string, {text})});
    });
    return result;
}

// audio_play(anything): 1 when sound is on, 0 when it is off; any other setting leaves the result
// as the caller gave it.
ScriptValue& vsl_Script_audio_play(CInstance*, CInstance*, ScriptValue& result, int32_t, ScriptValue**) {
    Frame frame("vsl_Script_audio_play");
    frame.Line(1);
    switch (CaseOf(ObjectReal(obj_constant, v_volume))) {
        case 1:
            frame.Line(2);
            result.FreePayload();
            result = ScriptValue::FromReal(1);
            break;
        case 0:
            frame.Line(3);
            result.FreePayload();
            result = ScriptValue::FromReal(0);
            break;
        default:
            break;
    }
    return result;
}

// scr_timer(x, y): the caller's timer as digits of spr_num, the first 32 pixels right of x.
ScriptValue& vsl_Script_scr_timer(CInstance* self, CInstance* other, ScriptValue& result, int32_t argc,
                                  ScriptValue** argv) {
    Frame frame("vsl_Script_scr_timer");
    const double x = Argument(argc, argv, 0).AsReal();
    const double y = Argument(argc, argv, 1).AsReal();
    for (double i = 1; Le(i, Length(self, other, Call(self, other, f_string, {Own(self, v_timer)}))); i += 1) {
        frame.Line(1);
        Value digit = Call(self, other, f_string_char_at, {Call(self, other, f_string, {Own(self, v_timer)}), i});
        const double value = Call(self, other, f_real, {digit}).Real();
        frame.Line(2);
        if (const int32_t c = CaseOf(value); c >= 0 && c <= 9)
            GameServices_Get().drawSpriteExt(self, spr_num, int32_t(value), float(x + i * kLetterWidth), float(y), 1, 1,
                                             0, int32_t(kWhite), 1);
    }
    return result;
}

// scr_dialogue(x, y, width, colour): the line revealed so far, wrapped and glowing; then one more
// character of it, where a "%" stands for the current theme's announcement. The garble voice
// loops from the first character to the last.
ScriptValue& vsl_Script_scr_dialogue(CInstance* self, CInstance* other, ScriptValue& result, int32_t argc,
                                     ScriptValue** argv) {
    Frame frame("vsl_Script_scr_dialogue");
    ScriptValue& width = Argument(argc, argv, 2);
    frame.Line(1);
    GlowText(self, other, argc, argv, 3, [&](double x, double y) {
        Call(self, other, f_draw_text_ext,
             {x, y, Call(self, other, f_string, {Own(self, v_diag_string)}), kDialogueLineSeparation, width});
    });
    const double line = OwnReal(self, v_dialogue_array);
    const auto current = [&] { return OwnElement(self, v_diag_pos, line); };
    frame.Line(2);
    if (Eq(OwnReal(self, v_diag_cha), 1) && SoundOn()) Call(self, other, f_audio_play_sound, {double(garble), kPriority, 1});
    frame.Line(3);
    if (IsText(*Call(self, other, f_string_char_at, {current(), Own(self, v_diag_cha)}), "%")) {
        AddOwn(self, v_diag_cha, 1);
        Value announcement = OwnElement(self, v_dialogue_name, OwnReal(self, v_theme_size));
        ScopedValue joined(ScriptValue_Add(*current(), *announcement));
        SetOwnElement(self, v_diag_pos, line, *joined);
    }
    frame.Line(4);
    if (Le(OwnReal(self, v_diag_cha), Length(self, other, current()))) {
        Value letter = Call(self, other, f_string_char_at, {current(), Own(self, v_diag_cha)});
        ScopedValue joined(ScriptValue_Add(Own(self, v_diag_string), *letter));
        SetOwn(self, v_diag_string, *joined);
    }
    frame.Line(5);
    if (Eq(OwnReal(self, v_diag_cha), Length(self, other, current())) && SoundOn())
        Call(self, other, f_audio_stop_sound, {double(garble)});
    frame.Line(6);
    AddOwn(self, v_diag_cha, 1);
    AddOwn(self, v_cha_snd, 1);
    return result;
}
