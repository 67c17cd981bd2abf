// obj_intro: the title screen. Its opening (the intro voice, the menu after 218 steps and the
// title music after 240), the choice of a difficulty, Escape, and what it draws: the opening's
// white wipe, confetti and logo, the glowing menu with its sparks, the bottom line, the fade to
// black and the block that uncovers the menu.
#include "core/Math_Random.h"
#include "core/Math_Trig.h"
#include "game/Game_Assets.h"
#include "game/Game_Code.h"
#include "game/Game_Intro.h"
#include "game/Game_Lists.h"
#include "game/Game_Routines.h"
#include "game/Game_Services.h"
#include "game/Game_Sound.h"

using namespace game;

namespace {

constexpr double kWhiteLines = 769;  // one per pixel row of the room, 0 to 768
constexpr double kWhiteLineSpread = 512;
constexpr int32_t kMenuStartRows = 8;  // zeros added to menu_x and menu_xtarget before the texts
constexpr double kOpeningSteps = 90;
constexpr double kMenuDelay = 128;     // after the opening: the menu shows 218 steps after creation
constexpr double kMusicDelay = 240;
constexpr double kVoiceDelay = 60;     // after a difficulty was chosen
constexpr double kBlockTarget = 318;
constexpr double kBlockShown = 317;    // the block over the menu area is drawn while block_x is below
constexpr double kBlockTop = 450;
constexpr double kLogoZoom = 10;       // the logo's scale once a difficulty was chosen
constexpr double kGhostAlpha = 0.25;   // the logo's trail, drawn fainter than its own alpha
// The logo rests this far above the middle of the room: swaying, its lowest pixel stays above the
// menu's first row (the picture reaches 130 pixels below its centre, the rows start at 456).
constexpr double kLogoLift = 80;

void AddZeros(CInstance* self, CInstance* other, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        List_Add(self, other, v_menu_x, {0});
        List_Add(self, other, v_menu_xtarget, {0});
    }
}

void FillMenus(CInstance* self, CInstance* other) {
    const auto t = Value::Text;
    List_Add(self, other, v_menu_string, {t("START"), t("OPTIONS"), t("CREDITS"), t("EXIT")});
    List_Add(self, other, v_option_string, {t("VOLUME: ON"), t("CHEAT: OFF"), t("BACK")});
    List_Add(self, other, v_difficulty_string, {t("DIFFICULTY: SLOTH"), t("DIFFICULTY: TORTOISE"),
                                                t("DIFFICULTY: HARE"), t("DIFFICULTY: CHEETAH"), t("BACK")});
    List_Add(self, other, v_credit_string, {t(kCreditsText[0]), t(kCreditsText[1]), t(kCreditsText[2]),
                                            t(kCreditsText[3]), t("BACK")});
}

// The white wipe of the opening, the confetti and the logo with its trail: the state the step
// event keeps for them, shown behind the menu. Once the fade to the round covers the screen they
// are not drawn: the logo has grown to ten times the screen by then. Its trail is drawn only
// while the logo is no larger than at rest: twenty copies of the zooming logo, each soon larger
// than the window, would cost a software renderer several frames' time in every frame of the
// fade, and copies that big lie almost on the logo itself.
void DrawOpening(CInstance* self, CInstance* other) {
    if (Ge(OwnReal(self, v_fade_out_alpha), 1)) return;
    const GameServices& services = GameServices_Get();
    Call(self, other, f_draw_set_colour, {kWhite});
    // draw_line lights from one pixel right of where it starts: from -1, the lines reach the
    // left edge.
    for (double i = 0; Lt(i, List_Size(self, other, v_white_line)); i += 1) {
        const double reach = List_Real(self, other, v_white_line, i);
        if (Gt(reach, 0)) Call(self, other, f_draw_line, {-1, i, reach, i});
    }
    for (double k = 0; Lt(k, List_Size(self, other, v_confet_x)); k += 1) {
        const auto piece = [&](OwnSlot slot) { return float(List_Real(self, other, slot, k)); };
        services.drawSpriteExt(self, spr_confet, CaseOf(piece(v_confet_img)), piece(v_confet_x), piece(v_confet_y),
                               piece(v_confet_xscale), piece(v_confet_yscale), piece(v_confet_rot),
                               CaseOf(piece(v_confet_col)), 1);
    }
    const int32_t tint = CaseOf(
        Call(self, other, f_make_colour_rgb, {Own(self, v_ran_r), Own(self, v_ran_g), Own(self, v_ran_b)}).Real());
    const float xscale = float(OwnReal(self, v_logo_xscale)), yscale = float(OwnReal(self, v_logo_yscale));
    const bool trail = Le(xscale, 1) && Le(yscale, 1);
    for (double k = 0; trail && Lt(k, List_Size(self, other, v_logo_x_ghost)); k += 1) {
        const auto ghost = [&](OwnSlot slot) { return float(List_Real(self, other, slot, k)); };
        services.drawSpriteExt(self, spr_logo, 0, ghost(v_logo_x_ghost), ghost(v_logo_y_ghost), xscale, yscale,
                               ghost(v_logo_rot_ghost), tint, float(kGhostAlpha) * ghost(v_logo_alpha_ghost));
    }
    services.drawSpriteExt(self, spr_logo, 0, float(OwnReal(self, v_logo_x)), float(OwnReal(self, v_logo_y)), xscale,
                           yscale, float(OwnReal(self, v_logo_rot)), tint, 1);
}

}  // namespace

OwnSlot game::Intro_MenuList(double menu) {
    switch (CaseOf(menu)) {
        case kOptionsMenu: return v_option_string;
        case kDifficultyMenu: return v_difficulty_string;
        case kCreditsMenu: return v_credit_string;
        default: return v_menu_string;
    }
}

Value game::Intro_ChooseColour() { return Choose({255, 32768, 16711680, 128, 8388736, 16711935, 65535}); }

void vsl_Object_obj_intro_Create_0(CInstance* self, CInstance* other) {
    Frame frame("vsl_Object_obj_intro_Create_0");
    frame.Line(1);
    GameServices_Get().drawSetFont(font_main);
    Call(self, other, f_randomize);
    frame.Line(2);
    SetOwn(self, v_back_text_dir, 0);
    SetOwn(self, v_line_x, 0);
    SetOwn(self, v_line_target, 0);
    frame.Line(3);
    // The intro voice plays whatever the sound setting: the player has had no say yet.
    Call(self, other, f_audio_play_sound, {double(vo_intro), kPriority, 0});
    frame.Line(4);
    SetOwn(self, v_volume, 1);
    frame.Line(5);
    List_CreateOwn(self, other, v_white_line);
    for (double i = 0; i < kWhiteLines; ++i) List_Add(self, other, v_white_line, {-Math_Random(kWhiteLineSpread)});
    frame.Line(6);
    SetAlarm(self, 2, kMusicDelay);
    SetAlarm(self, 0, kOpeningSteps);
    frame.Line(7);
    SetOwn(self, v_block_target, kBlockTarget);
    SetOwn(self, v_block_x, 0);
    SetOwn(self, v_stage, 0);
    frame.Line(8);
    SetOwn(self, v_logo_rot, 0);
    SetOwn(self, v_logo_rot_dir, 0);
    for (OwnSlot component : {v_ran_r, v_ran_g, v_ran_b}) SetOwn(self, component, 255);
    SetOwn(self, v_logo_x, RoomWidth(self) / 2);
    SetOwn(self, v_logo_xtarget, RoomWidth(self) / 2);
    SetOwn(self, v_logo_y, RoomHeight(self) / 2 - kLogoLift);
    SetOwn(self, v_logo_ytarget, RoomHeight(self) / 2 - kLogoLift);
    for (OwnSlot list : {v_logo_x_ghost, v_logo_y_ghost, v_logo_alpha_ghost, v_logo_rot_ghost})
        List_CreateOwn(self, other, list);
    frame.Line(9);
    SetOwn(self, v_difficulty, 2);
    SetOwn(self, v_enter, 0);
    SetOwn(self, v_fade_out_alpha, -2);
    SetOwn(self, v_cheat, 0);
    frame.Line(10);
    for (OwnSlot list : {v_confet_x, v_confet_y, v_confet_col, v_confet_img, v_confet_xscale, v_confet_yscale,
                         v_confet_rot, v_confet_rotval, v_confet_xspeed, v_confet_yspeed})
        List_CreateOwn(self, other, list);
    SetOwn(self, v_logo_xscale, 0);
    SetOwn(self, v_logo_yscale, 0);
    SetOwn(self, v_logo_scaletarget, 1);
    frame.Line(11);
    for (OwnSlot list : {v_menu_string, v_option_string, v_difficulty_string, v_credit_string, v_menu_x, v_menu_xtarget})
        List_CreateOwn(self, other, list);
    AddZeros(self, other, kMenuStartRows);
    frame.Line(12);
    for (OwnSlot list : {v_mnu_x, v_mnu_xspeed, v_mnu_y, v_mnu_yspeed, v_mnu_col}) List_CreateOwn(self, other, list);
    frame.Line(13);
    SetOwn(self, v_show_menu, 0);
    frame.Line(14);
    FillMenus(self, other);
    frame.Line(15);
    AddZeros(self, other, kMenuRows - kMenuStartRows);
    frame.Line(16);
    SetOwn(self, v_menu, kMainMenu);
}

// The opening is over.
void vsl_Object_obj_intro_Alarm_0(CInstance* self, CInstance* other) {
    Frame frame("vsl_Object_obj_intro_Alarm_0");
    frame.Line(1);
    Call(self, other, f_ds_list_clear, {Own(self, v_white_line)});
    SetOwn(self, v_stage, 1);
    SetAlarm(self, 1, kMenuDelay);
}

void vsl_Object_obj_intro_Alarm_1(CInstance* self, CInstance*) {
    Frame frame("vsl_Object_obj_intro_Alarm_1");
    frame.Line(1);
    SetOwn(self, v_show_menu, 1);
}

// The title music, looped, at the gain the sound setting asks for.
void vsl_Object_obj_intro_Alarm_2(CInstance* self, CInstance* other) {
    Frame frame("vsl_Object_obj_intro_Alarm_2");
    frame.Line(1);
    Sound_StartTracked(self, other, kTitleMusic, snd_intro, true, kTitleMusic);
    frame.Line(2);
    Sound_GainTracked(self, other, kTitleMusic, 1);
}

// A voice line a second after the difficulty was chosen.
void vsl_Object_obj_intro_Alarm_3(CInstance* self, CInstance* other) {
    Frame frame("vsl_Object_obj_intro_Alarm_3");
    frame.Line(1);
    Value r = Choose({0, 1, 2});
    constexpr Sound kLines[] = {vo_start, vo_begin, vo_ganbate};
    frame.Line(2);
    if (const int32_t line = CaseOf(r.Real()); line >= 0 && line <= 2 && SoundOn())
        Call(self, other, f_audio_play_sound, {double(kLines[line]), kPriority, 0});
}

// A difficulty was chosen: the menu goes, the logo zooms away and the fade to black starts.
void vsl_Object_obj_intro_Other_10(CInstance* self, CInstance*) {
    Frame frame("vsl_Object_obj_intro_Other_10");
    frame.Line(1);
    SetOwn(self, v_show_menu, 0);
    SetOwn(self, v_enter, 1);
    SetOwn(self, v_logo_scaletarget, kLogoZoom);
    SetAlarm(self, 3, kVoiceDelay);
}

void vsl_Object_obj_intro_KeyPress_1(CInstance* self, CInstance* other) {
    Frame frame("vsl_Object_obj_intro_KeyPress_1");
    frame.Line(1);
    if (Truth(Call(self, other, f_keyboard_check_pressed, {kKeyEscape}))) GameServices_Get().gameEnd();
}

void vsl_Object_obj_intro_Draw_0(CInstance* self, CInstance* other) {
    Frame frame("vsl_Object_obj_intro_Draw_0");
    const GameServices& services = GameServices_Get();
    const double width = RoomWidth(self), height = RoomHeight(self);
    frame.Line(1);
    services.drawSetHalign(kLeft);
    services.drawSetValign(kMiddle);
    services.drawSetAlpha(1);
    frame.Line(2);
    DrawOpening(self, other);
    frame.Line(3);
    if (Eq(OwnReal(self, v_show_menu), 1)) {
        const OwnSlot list = Intro_MenuList(OwnReal(self, v_menu));
        for (SetOwn(self, v_a, 0); Lt(OwnReal(self, v_a), List_Size(self, other, list)); AddOwn(self, v_a, 1)) {
            frame.Line(4);
            const double a = OwnReal(self, v_a);
            const double offset = List_Real(self, other, v_menu_x, a);
            const double y = kMenuTop + kRowHeight * a;
            CallScript(vsl_Script_draw_text_glow, self, other, {64 + offset, y, kWhite, List_Value(self, other, list, a)});
            frame.Line(5);
            if (Gt(offset, 1)) {
                Call(self, other, f_draw_set_colour, {kWhite});
                Call(self, other, f_draw_line, {0, y + kRowHeight / 2, 10 * offset, y + kRowHeight / 2});
            }
        }
    }
    frame.Line(6);
    services.drawSetAlpha(1);
    for (double k = 0; Lt(k, List_Size(self, other, v_mnu_x)); k += 1)
        services.drawSpriteExt(self, spr_mnuspark, 0, float(List_Real(self, other, v_mnu_x, k)),
                               float(List_Real(self, other, v_mnu_y, k)), 1, 1, 0,
                               CaseOf(List_Real(self, other, v_mnu_col, k)), 1);
    frame.Line(7);
    if (Eq(OwnReal(self, v_stage), 1) && Eq(OwnReal(self, v_show_menu), 1)) {
        services.drawSetHalign(kCentre);
        const float turn = float(OwnReal(self, v_back_text_dir));
        Value text = Value::Text(kBottomText);
        CallScript(vsl_Script_draw_text_glow, self, other,
                   {width / 2 + Math_LengthdirXFloat(2, turn), height - 32 + Math_LengthdirYFloat(2, turn), kWhite, text});
        CallScript(vsl_Script_draw_text_glow, self, other, {width / 2, height - 32, kWhite, text});
    }
    frame.Line(8);
    services.drawSetAlpha(float(OwnReal(self, v_fade_out_alpha)));
    Call(self, other, f_draw_set_colour, {0});
    services.drawRectangle(0, 0, float(width), float(height), false);
    frame.Line(9);
    services.drawSetAlpha(1);
    if (Lt(OwnReal(self, v_block_x), kBlockShown))
        services.drawRectangle(float(kBlockTarget), float(kBlockTop), float(OwnReal(self, v_block_x)), float(height), false);
    frame.Line(10);
    Call(self, other, f_draw_set_colour, {kWhite});
    services.drawSetAlpha(1);
    const double line = OwnReal(self, v_line_x);
    if (Eq(OwnReal(self, v_show_menu), 1) && Gt(line, 1))
        Call(self, other, f_draw_line, {width / 2 - line, height - 12, width / 2 + line, height - 12});
}
