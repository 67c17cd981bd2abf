// obj_main's Draw GUI: the head and gun, the sign, the word panel with its magenta frame, the
// finished lines rising, the word, the time bar, the cylinder with its loaded chambers, the
// pointer at the firing position, and the dialogue typing itself out.
#include "core/Math_Trig.h"
#include "game/Game_Assets.h"
#include "game/Game_Code.h"
#include "game/Game_Lists.h"
#include "game/Game_Round.h"
#include "game/Game_Routines.h"
#include "game/Game_Services.h"

using namespace game;

namespace {

constexpr double kPanelTop = 192, kPanelMiddle = 256, kPanelBottom = 284;
constexpr int32_t kFrameWidth = 4;
constexpr double kWordY = 224;
constexpr double kBarTop = 264, kBarBottom = 276, kBarInset = 16;
constexpr double kCylinderY = 80, kPointerY = 16, kSignY = 238;
constexpr double kHeadX = 286, kHeadY = 520, kHeadBob = 4;
constexpr double kGunX = 120, kGunY = 780;

void SetColour(CInstance* self, CInstance* other, double red, double green, double blue) {
    Call(self, other, f_draw_set_colour, {Call(self, other, f_make_colour_rgb, {red, green, blue})});
}

void DrawPanel(CInstance* self, CInstance* other, double centre, double sep) {
    const GameServices& services = GameServices_Get();
    const float left = float(centre - sep), right = float(centre + sep);
    SetColour(self, other, 28, 0, 24);
    services.drawRectangle(left, float(kPanelMiddle), right, float(kPanelBottom), false);
    SetColour(self, other, 73, 0, 69);
    services.drawRectangle(left, float(kPanelTop), right, float(kPanelMiddle), false);
    SetColour(self, other, 255, 0, 255);
    for (int32_t i = 0; i < kFrameWidth; ++i)
        services.drawRectangle(left - float(i), float(kPanelTop - i), right + float(i), float(kPanelBottom + i), true);
}

// The time spent on the word, filling the panel's inset width as the countdown reaches 0. Before
// the first countdown of a run (and after one that started at 0) there is no time to show: the
// fraction would be 0 divided by 0.
void DrawTimeBar(CInstance* self, CInstance* other, double centre, double sep) {
    SetColour(self, other, 0, 255, 255);
    const double from = OwnReal(self, v_timer_from);
    if (Le(from, 0)) return;
    const double x1 = centre - sep + kBarInset;
    const double x2 = x1 + (from - OwnReal(self, v_timer)) / from * (2 * sep - 2 * kBarInset);
    GameServices_Get().drawRectangle(float(x1), float(kBarTop), float(x2), float(kBarBottom), false);
}

void DrawCylinder(CInstance* self, double centre) {
    const GameServices& services = GameServices_Get();
    const int32_t white = int32_t(kWhite);
    services.drawSpriteExt(self, spr_rev, 0, float(centre), float(kCylinderY), 1, 1,
                           float(OwnReal(self, v_revolver_rot)), white, 1);
    for (int32_t i = 0; i < kChambers; ++i)
        if (Eq(OwnElementReal(self, v_ran_list, i), 1))
            services.drawSpriteExt(self, spr_rev, 1, float(centre), float(kCylinderY), 1, 1,
                                   float(OwnElementReal(self, v_revolver_slot_rot, i)), white, 1);
}

}  // namespace

void vsl_Object_obj_main_Draw_64(CInstance* self, CInstance* other) {
    Frame frame("vsl_Object_obj_main_Draw_64");
    const GameServices& services = GameServices_Get();
    const double width = RoomWidth(self), height = RoomHeight(self), centre = width / 2;
    frame.Line(1);
    services.drawSprite(self, spr_head, 0, float(kHeadX),
                        float(kHeadY + Math_LengthdirYFloat(float(kHeadBob), float(OwnReal(self, v_bob)))));
    services.drawSprite(self, spr_gun, 0, float(kGunX), float(kGunY));
    services.drawSprite(self, spr_sign2, 0, float(centre), float(kSignY));
    frame.Line(2);
    const double sep = OwnReal(self, v_sep);
    DrawPanel(self, other, centre, sep);
    frame.Line(3);
    Call(self, other, f_draw_set_colour, {kWhite});
    services.drawSetValign(kTop);
    // The finished lines keep the centred alignment the end of the previous frame left.
    for (double i = 0; Lt(i, List_Size(self, other, v_dia_string)); i += 1) {
        frame.Line(4);
        services.drawSetAlpha(float(List_Real(self, other, v_dia_alpha, i)));
        Call(self, other, f_draw_text,
             {centre, height / 2 - List_Real(self, other, v_dia_y, i), List_Value(self, other, v_dia_string, i)});
    }
    frame.Line(5);
    services.drawSetValign(kMiddle);
    services.drawSetAlpha(1);
    frame.Line(6);
    Value word = OwnElement(self, v_word_array, OwnReal(self, v_word_check));
    CallScript(vsl_Script_scr_roulettestring, self, other, {Own(self, v_disp_word), kWordY, word, Own(self, v_word_check)});
    frame.Line(7);
    DrawTimeBar(self, other, centre, sep);
    frame.Line(8);
    DrawCylinder(self, centre);
    services.drawSprite(self, spr_point, 0, float(centre), float(kPointerY));
    frame.Line(9);
    if (Eq(OwnReal(self, v_in_dialogue), 1)) {
        services.drawSetHalign(kCentre);
        services.drawSetValign(kTop);
        CallScript(vsl_Script_scr_dialogue, self, other, {centre, height / 2, width - 64, kWhite});
    }
    frame.Line(10);
    services.drawSetValign(kMiddle);
    services.drawSetHalign(kCentre);
    Call(self, other, f_draw_set_colour, {kWhite});
}
