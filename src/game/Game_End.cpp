// obj_end: the result screen. A red and black strobe, a background flashing in bright colours, a
// spray of circles growing from the gun, and after three seconds a voice line, the prompts and,
// after a win, the score and grade; Space tries again, Escape starts the game anew.
#include <initializer_list>
#include <utility>

#include "core/Math_Random.h"
#include "core/Math_Trig.h"
#include "core/Value_Ops.h"
#include "game/Game_Assets.h"
#include "game/Game_Code.h"
#include "game/Game_Constant.h"
#include "game/Game_Lists.h"
#include "game/Game_Routines.h"
#include "game/Game_Services.h"
#include "game/Game_Sound.h"

using namespace game;

namespace {

constexpr double kFlashSteps = 16;
constexpr double kPromptDelay = 180;
constexpr double kDarkest = 32;     // each colour component falls toward this
constexpr double kRecolourBelow = 64;
constexpr double kSprayX = 315, kSprayY = 564;
constexpr double kRightReach = 1280, kLeftReach = 640;
constexpr double kRightGrowth = 8, kLeftGrowth = 4;
constexpr double kRingGrowth = 2, kRingLimit = 800;
constexpr double kDarkRed = 128;
constexpr double kOutline = 4;
constexpr double kScoreOffset = 320;

void SetColour(CInstance* self, CInstance* other, OwnSlot red, OwnSlot green, OwnSlot blue) {
    Call(self, other, f_draw_set_colour,
         {Call(self, other, f_make_colour_rgb, {Own(self, red), Own(self, green), Own(self, blue)})});
}

// A bright colour at random: components to 255.
void Recolour(CInstance* self) {
    const auto full = [self](std::initializer_list<OwnSlot> components) {
        for (OwnSlot component : components) SetOwn(self, component, 255);
    };
    switch (CaseOf(Choose({0, 1, 2, 3, 4, 5, 6}).Real())) {
        case 0: full({v_r}); break;
        case 1: full({v_r, v_g}); break;
        case 2: full({v_b, v_r}); break;
        case 3: full({v_r, v_g, v_b}); break;
        case 4: full({v_g, v_b}); break;
        case 5: full({v_g}); break;
        case 6: full({v_b}); break;
        default: break;
    }
}

// A point `reach` pixels from the gun within 20 degrees of straight right (or, mirrored, left),
// each coordinate at its own random angle; in single precision.
float SprayCoordinate(float (*lengthdir)(float, float), double reach, double side, double origin) {
    const float offset = lengthdir(float(reach), float(Math_Random(40) - 20));
    return float(origin) + float(side) * offset;
}

// One drop of the spray: to the right two times in three while the right reaches less than its
// limit, else to the left while the left does. Only a drop that was placed takes a radius, so the
// radius lists stay as long as the position lists (they gained two entries every step for good).
double Spray(CInstance* self, CInstance* other) {
    const double v = Math_Random(3);
    const double right = OwnReal(self, v_distance_r), left = OwnReal(self, v_distance_l);
    const bool toRight = Ge(v, 1) && Lt(right, kRightReach), toLeft = Lt(v, 1) && Lt(left, kLeftReach);
    if (!toRight && !toLeft) return v;
    const double reach = toRight ? right : left, side = toRight ? 1 : -1;
    List_Add(self, other, v_blood_x, {SprayCoordinate(Math_LengthdirXFloat, reach, side, kSprayX)});
    List_Add(self, other, v_blood_y, {SprayCoordinate(Math_LengthdirYFloat, reach, side, kSprayY)});
    List_Add(self, other, v_blood_r, {Math_Random(8)});
    List_Add(self, other, v_blood_r_target, {Math_Random(96) + 32});
    return v;
}

void DrawCircles(CInstance* self, CInstance* other, double grow) {
    for (double i = 0; Lt(i, List_Size(self, other, v_blood_x)); i += 1)
        Call(self, other, f_draw_circle,
             {List_Value(self, other, v_blood_x, i), List_Value(self, other, v_blood_y, i),
              List_Real(self, other, v_blood_r, i) + grow, 0});
}

// The text at (x, y) in white over four glowing copies in the background's colour, 4 pixels off
// on each diagonal.
void OutlinedText(CInstance* self, CInstance* other, double x, double y, const Value& text) {
    SetColour(self, other, v_r, v_g, v_b);
    Value colour = Call(self, other, f_make_colour_rgb, {Own(self, v_r), Own(self, v_g), Own(self, v_b)});
    for (const auto& [dx, dy] : {std::pair{-1, -1}, {-1, 1}, {1, -1}, {1, 1}})
        CallScript(vsl_Script_draw_text_glow, self, other, {x + dx * kOutline, y + dy * kOutline, colour, text});
    CallScript(vsl_Script_draw_text_glow, self, other, {x, y, kWhite, text});
}

// The label followed by string(value) and the suffix.
Value Labelled(CInstance* self, CInstance* other, const char* label, OwnSlot value, const char* suffix) {
    ScopedValue head(ScriptValue_Add(*Value::Text(label), *Call(self, other, f_string, {ObjectVar(obj_constant, value)})));
    return Value::Copy(*ScopedValue(ScriptValue_Add(*head, *Value::Text(suffix))));
}

void DrawResults(CInstance* self, CInstance* other) {
    const double centre = RoomWidth(self) / 2;
    OutlinedText(self, other, centre, 192, Value::Text("SPACE - Try again"));
    OutlinedText(self, other, centre, 256, Value::Text("ESC - Give Up"));
    if (!Eq(ObjectReal(obj_constant, v_won), 1)) return;
    OutlinedText(self, other, centre, 480, Value::Text("You Win!"));
    OutlinedText(self, other, centre - kScoreOffset, 640, Labelled(self, other, "Your Score: ", v_myscore, "%"));
    OutlinedText(self, other, centre + kScoreOffset, 640, Labelled(self, other, "Your Grade: ", v_mygrade, ""));
}

bool KeysLive(CInstance* self) { return Eq(OwnReal(self, v_show_death), 1); }

}  // namespace

void vsl_Object_obj_end_Create_0(CInstance* self, CInstance* other) {
    Frame frame("vsl_Object_obj_end_Create_0");
    frame.Line(1);
    for (OwnSlot component : {v_r, v_g, v_b}) SetOwn(self, component, 255);
    SetOwn(self, v_flash, 1);
    SetOwn(self, v_flash_alt, 0);
    SetOwn(self, v_bound_ext, 0);
    frame.Line(2);
    SetAlarm(self, 1, kFlashSteps);
    frame.Line(3);
    for (OwnSlot list : {v_blood_x, v_blood_y, v_blood_r, v_blood_r_target}) List_CreateOwn(self, other, list);
    frame.Line(4);
    Call(self, other, f_audio_stop_all);
    frame.Line(5);
    SetOwn(self, v_distance_r, 0);
    SetOwn(self, v_distance_l, 0);
    frame.Line(6);
    // The boom plays on a win too.
    if (SoundOn()) Call(self, other, f_audio_play_sound, {double(deathboom), kPriority, 0});
    frame.Line(7);
    SetAlarm(self, 0, kPromptDelay);
    SetOwn(self, v_show_death, 0);
}

void vsl_Object_obj_end_Alarm_1(CInstance* self, CInstance*) {
    Frame frame("vsl_Object_obj_end_Alarm_1");
    frame.Line(1);
    SetOwn(self, v_flash, 0);
}

// The prompts show and the keys work; a voice line by the outcome.
void vsl_Object_obj_end_Alarm_0(CInstance* self, CInstance* other) {
    Frame frame("vsl_Object_obj_end_Alarm_0");
    frame.Line(1);
    SetOwn(self, v_show_death, 1);
    const auto say = [&](Sound line) {
        if (SoundOn()) Call(self, other, f_audio_play_sound, {double(line), kPriority, 0});
    };
    frame.Line(2);
    if (Eq(ObjectReal(obj_constant, v_won), 0)) {
        constexpr Sound kTaunts[] = {vo_bl1, vo_bl2, vo_dontloseyourhead, vo_messy};
        if (const int32_t pick = CaseOf(Choose({0, 1, 2, 3}).Real()); pick >= 0 && pick <= 3) say(kTaunts[pick]);
    }
    frame.Line(3);
    if (Eq(ObjectReal(obj_constant, v_won), 1)) {
        constexpr Sound kPraise[] = {vo_win1, vo_win2};
        if (const int32_t pick = CaseOf(Choose({0, 1}).Real()); pick >= 0 && pick <= 1) say(kPraise[pick]);
    }
}

void vsl_Object_obj_end_Step_0(CInstance* self, CInstance* other) {
    Frame frame("vsl_Object_obj_end_Step_0");
    frame.Line(1);
    for (OwnSlot component : {v_r, v_g, v_b}) SetOwn(self, component, Ease(OwnReal(self, component), kDarkest, 6));
    frame.Line(2);
    if (Lt(OwnReal(self, v_r), kRecolourBelow) && Lt(OwnReal(self, v_g), kRecolourBelow) &&
        Lt(OwnReal(self, v_b), kRecolourBelow))
        Recolour(self);
    frame.Line(3);
    Spray(self, other);
    const double v = Spray(self, other);
    frame.Line(4);
    if (Ge(v, 1) && Lt(OwnReal(self, v_distance_r), kRightReach)) AddOwn(self, v_distance_r, kRightGrowth);
    if (Lt(v, 1) && Lt(OwnReal(self, v_distance_l), kLeftReach)) AddOwn(self, v_distance_l, kLeftGrowth);
    frame.Line(5);
    for (double i = 0; Lt(i, List_Size(self, other, v_blood_x)); i += 1)
        List_Set(self, other, v_blood_r, i,
                 Ease(List_Real(self, other, v_blood_r, i), List_Real(self, other, v_blood_r_target, i), 16));
    frame.Line(6);
    if (Lt(OwnReal(self, v_bound_ext), kRingLimit)) AddOwn(self, v_bound_ext, kRingGrowth);
}

void vsl_Object_obj_end_Draw_0(CInstance* self, CInstance* other) {
    Frame frame("vsl_Object_obj_end_Draw_0");
    const GameServices& services = GameServices_Get();
    const float width = float(RoomWidth(self)), height = float(RoomHeight(self));
    frame.Line(1);
    SetColour(self, other, v_r, v_g, v_b);
    services.drawRectangle(0, 0, width, height, false);
    frame.Line(2);
    SetColour(self, other, v_b, v_r, v_g);
    DrawCircles(self, other, OwnReal(self, v_bound_ext));
    frame.Line(3);
    Call(self, other, f_draw_set_colour, {kDarkRed});
    DrawCircles(self, other, 0);
    frame.Line(4);
    services.drawSetFont(font_big);
    frame.Line(5);
    if (KeysLive(self)) DrawResults(self, other);
    frame.Line(6);
    if (Eq(OwnReal(self, v_flash), 1)) {
        SetOwn(self, v_flash_alt, Truth(Own(self, v_flash_alt)) ? 0 : 1);
        Call(self, other, f_draw_set_colour, {Eq(OwnReal(self, v_flash_alt), 1) ? 0 : kRed});
        services.drawSetAlpha(1);
        services.drawRectangle(0, 0, width, height, false);
    }
    frame.Line(7);
    services.drawSetFont(font_main);
}

// Try again with the same settings.
void vsl_Object_obj_end_KeyPress_32(CInstance* self, CInstance*) {
    Frame frame("vsl_Object_obj_end_KeyPress_32");
    frame.Line(1);
    if (!KeysLive(self)) return;
    SetObjectVar(obj_constant, v_won, 0);
    GotoRoom(self, room_main);
}

void vsl_Object_obj_end_KeyPress_27(CInstance* self, CInstance* other) {
    Frame frame("vsl_Object_obj_end_KeyPress_27");
    frame.Line(1);
    if (KeysLive(self)) Constant_RestartGame(self, other);
}
