// The actions that draw, configure the action particle system, play CD audio, and switch the
// cursor, full screen, the web page and the screen shot.
#include <string>

#include "actions/Action_Commands.h"
#include "actions/Action_Rules.h"
#include "actions/Action_State.h"
#include "actions/Function_ActionRoutines.h"
#include "assets/Asset_Services.h"
#include "audio/Audio_Services.h"
#include "core/Code_Colours.h"
#include "core/Error_Runtime.h"
#include "core/Game_Globals.h"
#include "core/Run_State.h"
#include "core/Value_Convert.h"
#include "input/IO_Services.h"
#include "os/OS_Process.h"
#include "render/GR_Services.h"
#include "room/Command_Room.h"
#include "room/Room_Run.h"

namespace {

constexpr int32_t kDefault = -1;  // text separation and width

float F(const ScriptValue* args, int32_t i) { return Arg_GetFloat(args, i); }
int32_t I(const ScriptValue* args, int32_t i) { return Arg_GetInt32(args, i); }

// Two corners from arguments 0-3, both moved by self's position when relative.
struct ActionBox {
    // The corners are kept in argument order and are not sorted, so a may lie to the right of or
    // below b.
    ActionPoint a, b;
};
// Each corner is shifted on its own by the same amount, so a relative box moves without changing
// size: with self at (100, 50), arguments 0, 0, 32, 16 give (100, 50) to (132, 66). Without self
// the corners are taken as room positions.
ActionBox Box(const CInstance* self, const ScriptValue* args) {
    return {Action_Point(self, args, 0, 1), Action_Point(self, args, 2, 3)};
}

// xi is the index of the x argument and y is the one after it. This lets actions that take the
// text first (xi 1) and those that take the position first (xi 0) share the routine.
void DrawText(const CInstance* self, const ScriptValue* args, int32_t xi, const std::string& text) {
    const ActionPoint p = Action_Point(self, args, xi, xi + 1);
    GR_Text_Draw(p.x, p.y, text.c_str(), kDefault, kDefault);
}

// The caption ('#' made line breaks) followed by the number.
void DrawCaptioned(const CInstance* self, const ScriptValue* args, double number) {
    // The number is made a whole one before it becomes text, so no decimals appear: the caption
    // "Score: " with a score of 150 draws "Score: 150".
    DrawText(self, args, 0, Action_DisplayText(args[2]) + std::to_string(Value_RealToInt32(number)));
}

}  // namespace

// ---- score, lives, health and the highscores ----

ACTION_ROUTINE(F_ActionDrawVariable) { DrawText(self, args, 1, Action_PlainText(args[0])); }

// Score and lives are held as doubles; DrawCaptioned takes them as such and does the conversion
// for both actions.
ACTION_ROUTINE(F_ActionDrawScore) { DrawCaptioned(self, args, g_RunnerGlobals.score); }

ACTION_ROUTINE(F_ActionDrawLife) { DrawCaptioned(self, args, g_RunnerGlobals.lives); }

// Draws the table in a 200 by 200 box centred in the room. A 640 by 480 room has halves 320 and
// 240, so the box runs from (220, 140) to (420, 340).
ACTION_ROUTINE(F_ActionHighscoreShow) {
    // With no current room both halves are 0 and the box is centred on the origin. The shift
    // halves in whole numbers, so a width of 641 gives 320.
    const int32_t halfWidth = Room_Current() ? Room_Current()->width >> 1 : 0;
    const int32_t halfHeight = Room_Current() ? Room_Current()->height >> 1 : 0;
    Score_Draw(float(halfWidth - 100), float(halfHeight - 100), float(halfWidth + 100), float(halfHeight + 100));
}

// Draws frame 0 of the sprite once for each life, in a row going right from the position. With 3
// lives, a width of 16 and x at 10, the copies stand at 10, 26 and 42.
ACTION_ROUTINE(F_ActionDrawLifeImages) {
    const int32_t index = I(args, 2);
    const CSprite* sprite = Sprite_Get(index);
    // A missing sprite ends the action without a report, unlike F_ActionDrawSprite. The test must
    // also come before m_width is read in the loop.
    if (!sprite) return;
    const ActionPoint p = Action_Point(self, args, 0, 1);
    // Zero or negative lives make the loop run no times, so nothing is drawn.
    const int32_t lives = Value_RealToInt32(g_RunnerGlobals.lives);
    for (int32_t i = 0; i < lives; ++i)
        Sprite_DrawExt(index, 0, p.x + float(i) * float(sprite->m_width), p.y, 1, 1, 0, c_white, 1);
}

ACTION_ROUTINE(F_ActionDrawHealth) {
    const ActionBox box = Box(self, args);
    // Argument 4 is used twice: as a number it picks the back colour here, and as a flag it is
    // passed to the bar itself below.
    const int32_t backSelector = I(args, 4);
    // Argument 5 picks a set of three colours, for the bar at 0, 50 and 100.
    const HealthBarColours bar = Action_HealthBarColours(I(args, 5));
    GR_Draw_Healthbar(box.a.x, box.a.y, box.b.x, box.b.y, float(g_RunnerGlobals.health),
                      Action_HealthBackColour(backSelector), bar.at0, bar.at50, bar.at100, 0, Arg_GetBool(args, 4),
                      true);
}

// ---- the action particle system ----

ACTION_ROUTINE(F_ActionPartSystCreate) { Action_ParticleSystemCreate(F(args, 0)); }
ACTION_ROUTINE(F_ActionPartSystDestroy) { Action_ParticleSystemDestroy(); }
ACTION_ROUTINE(F_ActionPartSystClear) { Action_ParticleSystemClear(); }

// The action type number comes first, as in all the particle type actions. The sizes are read as
// floats, the shape and the two colours as whole numbers.
ACTION_ROUTINE(F_ActionPartTypeCreateOld) {
    Action_ParticleTypeOld(I(args, 0), I(args, 1), F(args, 2), F(args, 3), I(args, 4), I(args, 5));
}

ACTION_ROUTINE(F_ActionPartTypeCreate) {
    Action_ParticleTypeCreate(I(args, 0), I(args, 1), I(args, 2), F(args, 3), F(args, 4), F(args, 5));
}

ACTION_ROUTINE(F_ActionPartTypeColour) {
    Action_ParticleTypeColour(I(args, 0), I(args, 1), I(args, 2), I(args, 3), F(args, 4), F(args, 5));
}

ACTION_ROUTINE(F_ActionPartTypeLife) { Action_ParticleTypeLife(I(args, 0), I(args, 1), I(args, 2)); }

// Arguments 1-2 are the speed range, 3-4 the direction range and 5 the friction; only the type
// number is read as a whole number.
ACTION_ROUTINE(F_ActionPartTypeSpeed) {
    Action_ParticleTypeSpeed(I(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5));
}

ACTION_ROUTINE(F_ActionPartTypeGravity) { Action_ParticleTypeGravity(I(args, 0), F(args, 1), F(args, 2)); }

ACTION_ROUTINE(F_ActionPartTypeSecondary) {
    Action_ParticleTypeSecondary(I(args, 0), I(args, 1), I(args, 2), I(args, 3), I(args, 4));
}

ACTION_ROUTINE(F_ActionPartEmitCreate) {
    Action_EmitterCreate(I(args, 0), I(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5));
}

ACTION_ROUTINE(F_ActionPartEmitDestroy) { Action_EmitterDestroy(I(args, 0)); }
// Burst and stream read the same three arguments: emitter number, type number and particle count.
ACTION_ROUTINE(F_ActionPartEmitBurst) { Action_EmitterBurst(I(args, 0), I(args, 1), I(args, 2)); }
ACTION_ROUTINE(F_ActionPartEmitStream) { Action_EmitterStream(I(args, 0), I(args, 1), I(args, 2)); }

// ---- CD audio ----

ACTION_ROUTINE(F_ActionCdPlay) { CDAudio_Play(I(args, 0), I(args, 1)); }
ACTION_ROUTINE(F_ActionCdStop) { CDAudio_Stop(); }
ACTION_ROUTINE(F_ActionCdPause) { CDAudio_Pause(); }
ACTION_ROUTINE(F_ActionCdResume) { CDAudio_Resume(); }
// This and F_ActionCdPlaying answer through result; the other CD actions leave result untouched.
ACTION_ROUTINE(F_ActionCdPresent) { Result_SetBool(result, CDAudio_Present()); }
ACTION_ROUTINE(F_ActionCdPlaying) { Result_SetBool(result, CDAudio_Playing()); }

// ---- cursor, web page, full screen, screen shot ----

ACTION_ROUTINE(F_ActionSetCursor) {
    // Only a value above zero shows the cursor, so a negative argument hides it just as 0 does.
    const bool shown = F(args, 1) > 0;
    // The cursor sprite is set whatever the flag says, so a sprite and the system cursor can be in
    // use together, or neither.
    g_RunnerGlobals.cursorSprite = I(args, 0);
    // The choice is recorded in the action state as well as applied to the window; change both
    // together or the two disagree.
    Action_SetCursorShown(shown);
    GR_Window_SetCursor(shown ? 0 : -1);
}

// Only web and mail addresses are handed to the desktop's opener, as one argument; nothing goes
// through a shell.
ACTION_ROUTINE(F_ActionWebpage) {
    // A null address, an empty one and a failed opening all end in the same report. The tests run
    // left to right, so OS_OpenURL is not called with a null or empty address.
    const char* address = Arg_GetString(args, 0);
    if (!address || !*address || !OS_OpenURL(address)) Error_ReportRuntime("Failed to open the webpage.", false);
}

ACTION_ROUTINE(F_ActionFullscreen) {
    // Mode 1 asks for a window and mode 2 for full screen; any other value switches to the
    // opposite of the present state.
    const int32_t mode = I(args, 0);
    GR_Window_SetFullscreen(mode == 1 ? false : mode == 2 ? true : !GR_Window_GetFullscreen());
}

// The shot is written only into the save area.
ACTION_ROUTINE(F_ActionSnapshot) { Command_ScreenSave(Arg_GetString(args, 0)); }

// The flag in argument 5 is the last argument of the action but the first of Effect_Create. The
// position sits in arguments 1 and 2, after the effect kind.
ACTION_ROUTINE(F_ActionEffect) {
    const ActionPoint p = Action_Point(self, args, 1, 2);
    Effect_Create(Arg_GetBool(args, 5), I(args, 0), p.x, p.y, I(args, 3), I(args, 4));
}

// ---- drawing ----

ACTION_ROUTINE(F_ActionDrawSprite) {
    const int32_t sprite = I(args, 0);
    // The sprite is checked before self's frame or the position is worked out. The call can be
    // returned because both functions return void.
    if (!Sprite_IsValid(sprite)) return Error_ReportRuntime("Trying to draw a non-existing sprite.", false);
    int32_t frame = I(args, 3);
    // A negative frame stands for self's current one, taken from image_index as a whole number;
    // without self it becomes frame 0.
    if (frame < 0) frame = self ? Value_RealToInt32(self->image_index) : 0;
    const ActionPoint p = Action_Point(self, args, 1, 2);
    Sprite_DrawExt(sprite, frame, p.x, p.y, 1, 1, 0, c_white, 1);
}

ACTION_ROUTINE(F_ActionDrawBackground) {
    const int32_t background = I(args, 0);
    if (!Background_IsValid(background))
        return Error_ReportRuntime("Trying to draw a non-existing background.", false);
    const ActionPoint p = Action_Point(self, args, 1, 2);
    // One flag serves both axes, so the background is tiled across and down or not at all.
    const bool tiled = F(args, 3) > 0;
    // The room's size is passed as the area to cover; with no current room it is 0 by 0.
    const float width = Room_Current() ? float(Room_Current()->width) : 0;
    const float height = Room_Current() ? float(Room_Current()->height) : 0;
    Background_DrawTiled(background, p.x, p.y, 1, 1, tiled, tiled, 0, 0, width, height, c_white, 1);
}

// The text goes through Action_DisplayText, where F_ActionDrawVariable uses Action_PlainText. It
// comes first in the arguments, so the position starts at index 1.
ACTION_ROUTINE(F_ActionDrawText) { DrawText(self, args, 1, Action_DisplayText(args[0])); }

ACTION_ROUTINE(F_ActionDrawTextTransformed) {
    const ActionPoint p = Action_Point(self, args, 1, 2);
    // The temporary string lives until the end of this statement, so the pointer from c_str()
    // holds for the whole call. Do not store it in a variable first.
    GR_Text_DrawTransformed(p.x, p.y, Action_DisplayText(args[0]).c_str(), kDefault, kDefault, F(args, 3), F(args, 4),
                            F(args, 5));
}

ACTION_ROUTINE(F_ActionDrawRectangle) {
    const ActionBox box = Box(self, args);
    // Argument 4 counts as set only above zero, while the ellipse action reads its flag with
    // Arg_GetBool.
    GR_Draw_Rectangle(box.a.x, box.a.y, box.b.x, box.b.y, F(args, 4) > 0);
}

// Left to right: the left corners take the first colour.
ACTION_ROUTINE(F_ActionDrawGradientHor) {
    const ActionBox box = Box(self, args);
    // The colours go to the corners in order round the box, starting at the top left and going
    // clockwise, hence c1, c2, c2, c1.
    const int32_t c1 = I(args, 4), c2 = I(args, 5);
    GR_Draw_RectangleColour(box.a.x, box.a.y, box.b.x, box.b.y, c1, c2, c2, c1, false);
}

// Top to bottom: the top corners take the first colour.
ACTION_ROUTINE(F_ActionDrawGradientVert) {
    const ActionBox box = Box(self, args);
    const int32_t c1 = I(args, 4), c2 = I(args, 5);
    GR_Draw_RectangleColour(box.a.x, box.a.y, box.b.x, box.b.y, c1, c1, c2, c2, false);
}

ACTION_ROUTINE(F_ActionDrawEllipse) {
    const ActionBox box = Box(self, args);
    GR_Draw_Ellipse(box.a.x, box.a.y, box.b.x, box.b.y, Arg_GetBool(args, 4));
}

ACTION_ROUTINE(F_ActionDrawEllipseGradient) {
    const ActionBox box = Box(self, args);
    GR_Draw_EllipseColour(box.a.x, box.a.y, box.b.x, box.b.y, I(args, 4), I(args, 5), false);
}

ACTION_ROUTINE(F_ActionDrawLine) {
    const ActionBox box = Box(self, args);
    GR_Draw_Line(box.a.x, box.a.y, box.b.x, box.b.y);
}

ACTION_ROUTINE(F_ActionDrawArrow) {
    const ActionBox box = Box(self, args);
    GR_Draw_Arrow(box.a.x, box.a.y, box.b.x, box.b.y, F(args, 4));
}

ACTION_ROUTINE(F_ActionColour) { GR_Draw_SetColour(I(args, 0)); }

// Sets the font and the horizontal alignment together; the vertical alignment is not touched here.
ACTION_ROUTINE(F_ActionFont) {
    GR_Text_SetFont(I(args, 0));
    GR_Text_SetHAlign(I(args, 1));
}
