// obj_intro's step: the sparks, the menu answering the mouse (start with a difficulty, the sound
// and cheat options, the credits links, exit), the fade to black that ends in room_main, the
// bottom link, and the easing of what the draw event shows; and the opening's wipe, confetti and
// logo.
#include <initializer_list>

#include "core/Math_Random.h"
#include "game/Game_Assets.h"
#include "game/Game_Code.h"
#include "game/Game_Intro.h"
#include "game/Game_Lists.h"
#include "game/Game_Routines.h"
#include "game/Game_Services.h"
#include "game/Game_Sound.h"

using namespace game;

namespace {

constexpr double kSparksPerClick = 128;
constexpr double kSparkSlowest = 0.1;  // a spark this slow or slower is gone
constexpr double kHoverShift = 32;     // a hovered row slides this far right
constexpr double kHoverReach = 512;    // rows take the pointer from x 0 to this plus their offset
constexpr double kFadeStep = 0.05;
// FadeOut compares with Eq, so the fade has to land on this value: from -2 in steps of 0.05 it
// gets there after 80 steps. A start or step that jumps over 2 would leave the music's fade target
// untouched.
constexpr double kMusicOffAt = 2;      // the fade's value at which the title music fades out
constexpr double kRoomChangeAfter = 12;
constexpr double kBottomLineReach = 128;
constexpr double kTextTurn = 5;        // degrees per step of the bottom text's second copy
constexpr double kWipeSpeed = 32;
constexpr double kLogoHalfWidth = 404, kLogoHalfHeight = 128;
constexpr double kLogoSway = 5, kLogoSwaySpeed = 0.05;
constexpr double kGhostFade = 0.05;
constexpr double kLeftButton = 1;

// The entries at one index across these lists make up one spark, so adding or deleting must touch
// all of them. A namespace-scope initializer_list keeps its backing array as long as it lives
// itself, so passing it by value is fine.
const std::initializer_list<OwnSlot> kSparkLists = {v_mnu_x, v_mnu_y, v_mnu_xspeed, v_mnu_yspeed, v_mnu_col};
// KeepOpening adds one value to each of these ten lists per piece; a list left out here would fall
// out of step at the first deletion.
const std::initializer_list<OwnSlot> kConfettiLists = {v_confet_x,      v_confet_y,      v_confet_col,    v_confet_img,
                                                       v_confet_xscale, v_confet_yscale, v_confet_rot,    v_confet_rotval,
                                                       v_confet_xspeed, v_confet_yspeed};
const std::initializer_list<OwnSlot> kGhostLists = {v_logo_x_ghost, v_logo_y_ghost, v_logo_alpha_ghost, v_logo_rot_ghost};

void DeleteFromAll(CInstance* self, CInstance* other, std::initializer_list<OwnSlot> lists, double index) {
    for (OwnSlot list : lists) List_Delete(self, other, list, index);
}

bool LeftPressed(CInstance* self, CInstance* other) {
    return Truth(Call(self, other, f_mouse_check_button_pressed, {kLeftButton}));
}

void MoveSparks(CInstance* self, CInstance* other) {
    for (double k = 0; Lt(k, List_Size(self, other, v_mnu_x)); k += 1) {
        List_Set(self, other, v_mnu_xspeed, k, Ease(List_Real(self, other, v_mnu_xspeed, k), 0, 20));
        List_Set(self, other, v_mnu_x, k, List_Real(self, other, v_mnu_x, k) + List_Real(self, other, v_mnu_xspeed, k));
        List_Set(self, other, v_mnu_y, k, List_Real(self, other, v_mnu_y, k) + List_Real(self, other, v_mnu_yspeed, k));
        // Only the sideways speed decides a spark's end: it eases towards 0 while the vertical
        // speed stays as drawn at birth.
        if (Le(List_Real(self, other, v_mnu_xspeed, k), kSparkSlowest)) {
            DeleteFromAll(self, other, kSparkLists, k);
            // The deletion moves the next spark down to index k, so stepping back keeps the loop
            // from skipping it.
            k -= 1;
        }
    }
}

void BurstSparks(CInstance* self, CInstance* other) {
    for (double n = 0; n < kSparksPerClick; ++n) {
        // Sparks start up to 128 pixels left of the screen and fly in to the right. In a room 768
        // high, they start between rows 352 and 416.
        List_Add(self, other, v_mnu_x, {-Math_Random(128)});
        List_Add(self, other, v_mnu_y, {RoomHeight(self) / 2 - 32 + Math_Random(64)});
        List_Add(self, other, v_mnu_xspeed, {Math_Random(64)});
        List_Add(self, other, v_mnu_yspeed, {Math_Random(6) - 3});
        List_Add(self, other, v_mnu_col, {Intro_ChooseColour()});
    }
}

// 1 when the value is 0.5 or less, else 0.
double Flipped(double value) { return Le(value, 0.5) ? 1 : 0; }

// The row is the text's position in option_string as FillMenus wrote it: 0 for the volume, 1 for
// the cheat.
void ReplaceOption(CInstance* self, CInstance* other, double row, const char* text) {
    Call(self, other, f_ds_list_replace, {Own(self, v_option_string), row, Value::Text(text)});
}

void ToggleVolume(CInstance* self, CInstance* other) {
    SetOwn(self, v_volume, Flipped(OwnReal(self, v_volume)));
    // obj_constant gets its own copy of the setting, so both must change together.
    SetObjectVar(obj_constant, v_volume, Own(self, v_volume));
    // This is the same music_fade entry that FadeOut sets to 0 once a round is starting.
    SetObjectElement(obj_constant, v_music_fade, kTitleMusic, *Sound_TrackedOn(self, other, kTitleMusic));
    if (Eq(OwnReal(self, v_volume), 1)) ReplaceOption(self, other, 0, "VOLUME: ON");
    if (Eq(OwnReal(self, v_volume), 0)) ReplaceOption(self, other, 0, "VOLUME: OFF");
}

void ToggleCheat(CInstance* self, CInstance* other) {
    SetOwn(self, v_cheat, Flipped(OwnReal(self, v_cheat)));
    if (Eq(OwnReal(self, v_cheat), 1)) ReplaceOption(self, other, 1, "CHEAT: ON");
    if (Eq(OwnReal(self, v_cheat), 0)) ReplaceOption(self, other, 1, "CHEAT: OFF");
}

// What a click on row `row` of the menu shown does.
void ClickRow(CInstance* self, CInstance* other, int32_t row) {
    const auto go = [self](Menu menu) { SetOwn(self, v_menu, menu); };
    switch (CaseOf(OwnReal(self, v_menu))) {
        case kMainMenu:
            if (row == 0) go(kDifficultyMenu);
            if (row == 1) go(kOptionsMenu);
            if (row == 2) go(kCreditsMenu);
            if (row == 3) GameServices_Get().gameEnd();
            break;
        case kOptionsMenu:
            if (row == 0) ToggleVolume(self, other);
            if (row == 1) ToggleCheat(self, other);
            if (row == 2) go(kMainMenu);
            break;
        case kDifficultyMenu:
            // Rows 0 to 3 are stored directly as the difficulty, so their order in
            // difficulty_string matters. The user event is obj_intro's Other_10, which hides the
            // menu and sets enter, and with it starts FadeOut.
            if (row < 4) {
                SetOwn(self, v_difficulty, row);
                Call(self, other, f_event_perform, {kEventOther, kUserEvent0});
            }
            if (row == 4) go(kMainMenu);
            break;
        case kCreditsMenu:
            // The bound keeps the index inside kCreditsLinks; the row after the last link, 4, is
            // BACK.
            if (row < kCreditsLines) Call(self, other, f_url_open, {Value::Text(kCreditsLinks[row])});
            if (row == kCreditsLines) go(kMainMenu);
            break;
        default:
            break;
    }
}

// Hover and click over the rows of the menu shown; at most one click a step. A click that changes
// the menu is seen by the hit tests from the next step on.
void RunMenu(CInstance* self, CInstance* other) {
    // The list is chosen once, before a click can change the menu, so the loop finishes over the
    // rows it began with.
    const OwnSlot list = Intro_MenuList(OwnReal(self, v_menu));
    bool clicked = false;
    for (double i = 0; Lt(i, List_Size(self, other, list)); i += 1) {
        // Each row's target falls back to 0 every step and is raised again only under the pointer,
        // which makes a row slide back once the pointer leaves.
        List_Set(self, other, v_menu_xtarget, i, 0);
        const double x = Get(self, v_mouse_x).Real(), y = Get(self, v_mouse_y).Real();
        // Row 0 takes y between 456 and 488, row 1 between 488 and 520. Both comparisons are
        // strict, so y = 488 belongs to neither. The reach to the right grows with the row's
        // slide, up to 544 at an offset of 32.
        const bool hovered = Lt(kMenuTop - kRowHeight / 2 + kRowHeight * i, y) &&
                             Lt(y, kMenuTop + kRowHeight / 2 + kRowHeight * i) && Ge(x, 0) &&
                             Le(x, kHoverReach + List_Real(self, other, v_menu_x, i));
        if (hovered) List_Set(self, other, v_menu_xtarget, i, kHoverShift);
        if (hovered && LeftPressed(self, other) && !clicked) {
            clicked = true;
            ClickRow(self, other, CaseOf(i));
            // The offsets belong to row positions and are shared by all four menus; without this
            // the next menu would start with the slide of the one just left.
            for (double j = 0; Lt(j, List_Size(self, other, list)); j += 1) List_Set(self, other, v_menu_x, j, 0);
            BurstSparks(self, other);
        }
        List_Set(self, other, v_menu_x, i,
                 Ease(List_Real(self, other, v_menu_x, i), List_Real(self, other, v_menu_xtarget, i), 10));
    }
}

// The opening's white wipe, then confetti falling and the logo growing in.
void KeepOpening(CInstance* self, CInstance* other) {
    // Lines start between -512 and 0 and are drawn once above 0, so one starting at -512 first
    // shows on the 17th step, at 32. The ragged start gives the wipe its uneven edge. Alarm_0
    // empties the list and sets stage to 1.
    if (Eq(OwnReal(self, v_stage), 0))
        for (double i = 0; Lt(i, List_Size(self, other, v_white_line)); i += 1)
            List_Set(self, other, v_white_line, i, List_Real(self, other, v_white_line, i) + kWipeSpeed);
    if (!Eq(OwnReal(self, v_stage), 1)) return;
    const auto add = [&](OwnSlot list, const Arg& value) { List_Add(self, other, list, {value}); };
    // One piece is born per step, somewhere above the top edge. Every list gets exactly one value
    // here, which keeps the indices aligned.
    add(v_confet_x, Math_Random(RoomWidth(self)));
    add(v_confet_y, -Math_Random(512));
    add(v_confet_col, Intro_ChooseColour());
    add(v_confet_img, Choose({0, 1, 2, 3, 4, 5}));
    add(v_confet_xscale, Math_Random(2) + 0.5);
    add(v_confet_yscale, Math_Random(2) + 0.5);
    add(v_confet_rot, Math_Random(359));
    add(v_confet_rotval, Math_Random(16) - 8);
    add(v_confet_xspeed, Math_Random(4) - 2);
    add(v_confet_yspeed, Math_Random(8));
    for (double k = 0; Lt(k, List_Size(self, other, v_confet_x)); k += 1) {
        const auto move = [&](OwnSlot list, OwnSlot by) {
            List_Set(self, other, list, k, List_Real(self, other, list, k) + List_Real(self, other, by, k));
        };
        move(v_confet_x, v_confet_xspeed);
        move(v_confet_y, v_confet_yspeed);
        move(v_confet_rot, v_confet_rotval);
        const double x = List_Real(self, other, v_confet_x, k), y = List_Real(self, other, v_confet_y, k);
        // The top edge needs no test: pieces start above it and their vertical speed is not
        // negative.
        if (Lt(x, -128) || Gt(x, RoomWidth(self) + 128) || Gt(y, RoomHeight(self) + 64)) {
            DeleteFromAll(self, other, kConfettiLists, k);
            k -= 1;
        }
    }
    const double target = OwnReal(self, v_logo_scaletarget);
    // The target is 1 until Other_10 raises it to 10, so the same easing serves both the growing
    // in and the zoom away.
    SetOwn(self, v_logo_xscale, Ease(OwnReal(self, v_logo_xscale), target, 50));
    SetOwn(self, v_logo_yscale, Ease(OwnReal(self, v_logo_yscale), target, 50));
}

// The logo's tint wanders.
void WanderTint(CInstance* self) {
    for (OwnSlot component : {v_ran_r, v_ran_g, v_ran_b}) {
        double value = OwnReal(self, component) + Math_Random(4) - 2;
        // Clamping keeps the components within what make_colour_rgb takes: 254.5 plus 1.7 becomes
        // 255.
        if (Le(value, 0)) value = 0;
        if (Ge(value, 255)) value = 255;
        SetOwn(self, component, value);
    }
}

// Nothing moves until enter is 1. Counting from -2, the value reaches 0 after 40 steps and 1, full
// black, after 60; the room changes once it passes 12, after about 280, so the screen stays black
// for most of the wait.
void FadeOut(CInstance* self) {
    if (Eq(OwnReal(self, v_enter), 1)) AddOwn(self, v_fade_out_alpha, kFadeStep);
    if (Eq(OwnReal(self, v_fade_out_alpha), kMusicOffAt)) SetObjectElement(obj_constant, v_music_fade, kTitleMusic, ScriptValue::FromReal(0));
    if (Gt(OwnReal(self, v_fade_out_alpha), kRoomChangeAfter)) GotoRoom(self, room_main);
}

// The logo sways, follows a pointer that drags it, leaves a fading trail once grown, and drifts
// back to the middle.
void MoveLogo(CInstance* self, CInstance* other) {
    // The direction flips only at 5 and -5 degrees: about 100 steps from rest to the first turn,
    // then about 200 for each sweep.
    AddOwn(self, v_logo_rot, Eq(OwnReal(self, v_logo_rot_dir), 0) ? kLogoSwaySpeed : -kLogoSwaySpeed);
    if (Ge(OwnReal(self, v_logo_rot), kLogoSway)) SetOwn(self, v_logo_rot_dir, 1);
    if (Le(OwnReal(self, v_logo_rot), -kLogoSway)) SetOwn(self, v_logo_rot_dir, 0);
    const double x = Get(self, v_mouse_x).Real(), y = Get(self, v_mouse_y).Real();
    const double logoX = OwnReal(self, v_logo_x), logoY = OwnReal(self, v_logo_y);
    // The box is centred on the logo's position from the step before, so a pointer that leaps out
    // of it in one step loses the logo.
    if (Truth(Call(self, other, f_mouse_check_button, {kLeftButton})) && Lt(logoX - kLogoHalfWidth, x) &&
        Lt(x, logoX + kLogoHalfWidth) && Lt(logoY - kLogoHalfHeight, y) && Lt(y, logoY + kLogoHalfHeight)) {
        SetOwn(self, v_logo_x, x);
        SetOwn(self, v_logo_y, y);
    }
    // Copies are taken after the drag but before the drift back, and only near full size, so the
    // growing logo leaves none.
    if (Ge(OwnReal(self, v_logo_xscale), 0.98) && Ge(OwnReal(self, v_logo_yscale), 0.98)) {
        List_Add(self, other, v_logo_x_ghost, {Own(self, v_logo_x)});
        List_Add(self, other, v_logo_y_ghost, {Own(self, v_logo_y)});
        List_Add(self, other, v_logo_alpha_ghost, {1});
        List_Add(self, other, v_logo_rot_ghost, {Own(self, v_logo_rot)});
    }
    for (double k = 0; Lt(k, List_Size(self, other, v_logo_alpha_ghost)); k += 1) {
        // A copy loses 0.05 in the step that adds it too, so it is first drawn from 0.95 and lasts
        // about 20 steps.
        const double alpha = List_Real(self, other, v_logo_alpha_ghost, k) - kGhostFade;
        List_Set(self, other, v_logo_alpha_ghost, k, alpha);
        if (Le(alpha, 0)) {
            DeleteFromAll(self, other, kGhostLists, k);
            k -= 1;
        }
    }
    // The floor keeps the logo on whole pixels.
    const double floorX = Call(self, other, f_floor, {Ease(OwnReal(self, v_logo_x), OwnReal(self, v_logo_xtarget), 10)}).Real();
    SetOwn(self, v_logo_x, floorX);
    const double floorY = Call(self, other, f_floor, {Ease(OwnReal(self, v_logo_y), OwnReal(self, v_logo_ytarget), 10)}).Real();
    SetOwn(self, v_logo_y, floorY);
}

}  // namespace

void vsl_Object_obj_intro_Step_0(CInstance* self, CInstance* other) {
    Frame frame("vsl_Object_obj_intro_Step_0");
    frame.Line(1);
    MoveSparks(self, other);
    frame.Line(2);
    KeepOpening(self, other);
    frame.Line(3);
    // Running after MoveSparks, a click's new sparks are drawn once where they were born. Running
    // before FadeOut, a chosen difficulty starts the fade in the same step.
    if (Eq(OwnReal(self, v_show_menu), 1)) RunMenu(self, other);
    frame.Line(4);
    WanderTint(self);
    frame.Line(5);
    FadeOut(self);
    frame.Line(6);
    // The lowest menu row ends at y 616, above the band in a room 768 high, so one click cannot do
    // both.
    if (Eq(OwnReal(self, v_show_menu), 1) && Eq(OwnReal(self, v_stage), 1) && LeftPressed(self, other) &&
        Gt(Get(self, v_mouse_y).Real(), RoomHeight(self) - kBottomBand))
        Call(self, other, f_url_open, {Value::Text(kBottomLink)});
    frame.Line(7);
    MoveLogo(self, other);
    frame.Line(8);
    AddOwn(self, v_back_text_dir, kTextTurn);
    // At 5 degrees a step, a turn takes 72 steps.
    if (Ge(OwnReal(self, v_back_text_dir), 360)) SetOwn(self, v_back_text_dir, 0);
    frame.Line(9);
    if (Eq(OwnReal(self, v_show_menu), 1))
        SetOwn(self, v_block_x, Ease(OwnReal(self, v_block_x), OwnReal(self, v_block_target), 10));
    frame.Line(10);
    SetOwn(self, v_line_target, 0);
    // The target follows the pointer even while the menu is hidden; the draw event does the
    // hiding.
    if (Gt(Get(self, v_mouse_y).Real(), RoomHeight(self) - kBottomBand)) SetOwn(self, v_line_target, kBottomLineReach);
    SetOwn(self, v_line_x, Ease(OwnReal(self, v_line_x), OwnReal(self, v_line_target), 10));
}
