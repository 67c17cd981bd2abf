// The sprite and background drawing builtins. A sprite frame below 0 means the calling instance's
// frame; a background of the layer format is a sprite, drawn at frame 0.
#include <cmath>
#include <string>

#include "assets/Background_Table.h"
#include "assets/Function_Draw.h"
#include "assets/Function_DrawArgs.h"
#include "assets/Function_DrawRoutines.h"
#include "assets/Skeleton_Instance.h"
#include "assets/Sprite_Table.h"
#include "core/Error_Runtime.h"
#include "render/GR_Primitive.h"
#include "render/GR_Transform.h"

namespace {

// The blend of the forms that take no colour argument; their alpha is passed separately, from the
// current draw alpha.
constexpr uint32_t kWhite = 0xFFFFFF;

// The pointers are null until Draw_InstallHooks runs, so each use in this file tests its pointer
// first.
DrawHooks g_hooks;

// False with no instance, with no hook installed or when the hook finds no pose; the pose is to be
// used only on true.
bool PoseOf(CInstance* self, DrawInstancePose& pose) {
    return self && g_hooks.instancePose && g_hooks.instancePose(self, pose);
}

struct RoomArea {
    float width = 0, height = 0;
};
// Without the hook the area stays 0 x 0 and is passed on to the tiled drawing like that.
RoomArea RoomSize() {
    RoomArea area;
    if (g_hooks.roomSize) g_hooks.roomSize(area.width, area.height);
    return area;
}

// Returns nothing, so a routine can report and leave in one statement with return Report(...).
void Report(const char* text) { Error_ReportRuntime(text, false); }

// A negative frame is the instance's image_index rounded down.
int32_t FrameOf(CInstance* self, int32_t frame) {
    // Zero and above are taken as they are, without looking at the instance.
    if (frame >= 0) return frame;
    DrawInstancePose pose;
    // Floor and truncation differ below zero: an image_index of 2.7 gives 2, and -0.5 gives -1,
    // not 0. With no instance the negative frame goes on unchanged.
    return PoseOf(self, pose) ? int32_t(std::floor(pose.imageIndex)) : frame;
}

// The sprite of argument 0 with the frame of argument 1 resolved; null after the report.
CSprite* SpriteOf(CInstance* self, const DrawArgs& a, int32_t& frame) {
    // Set before the sprite is looked up, so the caller's uninitialised frame has a value on every
    // path.
    frame = FrameOf(self, a.I(1));
    CSprite* sprite = Sprite_Get(a.I(0));
    if (!sprite) Report("Trying to draw non-existing sprite.");
    return sprite;
}

// The routines that draw only bitmap sprites name themselves in their refusal.
bool BitmapOnly(const CSprite& sprite, const char* routine) {
    // The caller must draw only on true, which bitmap sprites alone give; the two kinds named here
    // are reported first, with the builtin's script name in front.
    if (sprite.m_kind == SPRITE_KIND_VECTOR)
        Report((std::string(routine) + ": not supported for vector sprites").c_str());
    else if (sprite.m_kind == SPRITE_KIND_SKELETON)
        Report((std::string(routine) + ": not supported for skeleton based sprites").c_str());
    return sprite.m_kind == SPRITE_KIND_BITMAP;
}

// Argument 0 names a sprite (layer format, drawn at frame 0) or a background; one of the two
// operations draws it.
template <typename BySprite, typename ByBackground>
void DrawBackground(const DrawArgs& a, BySprite bySprite, ByBackground byBackground) {
    // Layers_InUse decides which table the index belongs to. While it is set, an index that names
    // no sprite is not tried as a background; a miss in either table falls through to the same
    // report.
    if (Layers_InUse) {
        if (CSprite* sprite = Sprite_Get(a.I(0))) return bySprite(*sprite);
    } else if (const CBackground* background = Background_Get(a.I(0))) {
        return byBackground(*background);
    }
    Report("Trying to draw non-existing background.");
}

}  // namespace

// Replaces the whole set, so a hook left null in the new one is switched off even if it was
// installed before.
void Draw_InstallHooks(const DrawHooks& hooks) { g_hooks = hooks; }
// The reference is to the live set, so a later install shows through it.
const DrawHooks& Draw_Hooks() { return g_hooks; }

DRAW_ROUTINE(F_DrawSelf) {
    DrawInstancePose pose;
    // Without a pose Sprite_Get is not called. A missing instance and a missing sprite end in the
    // same report.
    CSprite* sprite = PoseOf(self, pose) ? Sprite_Get(pose.sprite) : nullptr;
    if (!sprite) return Report("Trying to draw non-existing sprite.");
    // It has to be a named local: a temporary would be destroyed at the end of its own statement,
    // before DrawExt runs.
    const SkeletonDrawnScope drawn(self);  // a skeleton sprite draws with the instance's own state
    sprite->DrawExt(int32_t(std::floor(pose.imageIndex)), pose.x, pose.y, pose.xscale, pose.yscale, pose.angle,
                    pose.blend, pose.alpha);
}

DRAW_ROUTINE(F_DrawSprite) {
    int32_t frame;
    // On a null sprite the report has already been made in SpriteOf, so the forms built this way
    // need no else branch.
    if (CSprite* sprite = SpriteOf(self, a, frame)) sprite->Draw(frame, a.F(2), a.F(3));
}

DRAW_ROUTINE(F_DrawSpriteExt) {
    int32_t frame;
    // Scales are arguments 4 and 5, the angle 6, the colour 7 and the alpha 8.
    if (CSprite* sprite = SpriteOf(self, a, frame))
        sprite->DrawExt(frame, a.F(2), a.F(3), a.F(4), a.F(5), a.F(6), uint32_t(a.I(7)), a.F(8));
}

// The frame goes on as given, negative or not.
DRAW_ROUTINE(F_DrawSpritePos) {
    // Looks the sprite up itself, because SpriteOf would replace a negative frame with the
    // instance's.
    CSprite* sprite = Sprite_Get(a.I(0));
    if (!sprite) return Report("Trying to draw non-existing sprite.");
    // Arguments 2 to 9 are four x, y pairs, one for each corner, and the alpha follows at 10.
    if (BitmapOnly(*sprite, "draw_sprite_pos"))
        sprite->DrawPos(a.I(1), a.F(2), a.F(3), a.F(4), a.F(5), a.F(6), a.F(7), a.F(8), a.F(9), 0xFFFFFFFFu, a.F(10));
}

DRAW_ROUTINE(F_DrawSpriteStretched) {
    int32_t frame;
    // With no colour or alpha argument, the blend is white and the alpha is the current draw
    // alpha.
    if (CSprite* sprite = SpriteOf(self, a, frame))
        sprite->DrawStretched(frame, a.F(2), a.F(3), a.F(4), a.F(5), kWhite, GR_Draw_GetAlpha());
}

DRAW_ROUTINE(F_DrawSpriteStretchedExt) {
    int32_t frame;
    if (CSprite* sprite = SpriteOf(self, a, frame))
        sprite->DrawStretched(frame, a.F(2), a.F(3), a.F(4), a.F(5), uint32_t(a.I(6)), a.F(7));
}

DRAW_ROUTINE(F_DrawSpritePart) {
    int32_t frame;
    CSprite* sprite = SpriteOf(self, a, frame);
    // The null test must come first, as BitmapOnly takes a reference. Arguments 2 to 5 choose the
    // part of the frame, 6 and 7 the place; the scale is fixed at 1.
    if (sprite && BitmapOnly(*sprite, "draw_sprite_part"))
        sprite->DrawPart(frame, a.F(2), a.F(3), a.F(4), a.F(5), a.F(6), a.F(7), 1, 1, kWhite, GR_Draw_GetAlpha());
}

DRAW_ROUTINE(F_DrawSpritePartExt) {
    int32_t frame;
    CSprite* sprite = SpriteOf(self, a, frame);
    if (sprite && BitmapOnly(*sprite, "draw_sprite_part_ext"))
        sprite->DrawPart(frame, a.F(2), a.F(3), a.F(4), a.F(5), a.F(6), a.F(7), a.F(8), a.F(9), uint32_t(a.I(10)),
                         a.F(11));
}

DRAW_ROUTINE(F_DrawSpriteGeneral) {
    int32_t frame;
    CSprite* sprite = SpriteOf(self, a, frame);
    // Four colours at 11 to 14 push the alpha to 15.
    if (sprite && BitmapOnly(*sprite, "draw_sprite_general"))
        sprite->DrawGeneral(frame, a.F(2), a.F(3), a.F(4), a.F(5), a.F(6), a.F(7), a.F(8), a.F(9), a.F(10),
                            uint32_t(a.I(11)), uint32_t(a.I(12)), uint32_t(a.I(13)), uint32_t(a.I(14)), a.F(15));
}

DRAW_ROUTINE(F_DrawSpriteTiled) {
    int32_t frame;
    const RoomArea room = RoomSize();
    // Tiled both ways over the area from 0, 0 to the room's size.
    if (CSprite* sprite = SpriteOf(self, a, frame))
        sprite->DrawTiled(frame, a.F(2), a.F(3), 1, 1, true, true, 0, 0, room.width, room.height, kWhite,
                          GR_Draw_GetAlpha());
}

DRAW_ROUTINE(F_DrawSpriteTiledExt) {
    int32_t frame;
    const RoomArea room = RoomSize();
    if (CSprite* sprite = SpriteOf(self, a, frame))
        sprite->DrawTiled(frame, a.F(2), a.F(3), a.F(4), a.F(5), true, true, 0, 0, room.width, room.height,
                          uint32_t(a.I(6)), a.F(7));
}

DRAW_ROUTINE(F_DrawBackground) {
    const float x = a.F(1), y = a.F(2);
    // The lambdas capture by reference, which holds because DrawBackground calls one of them
    // before it returns and keeps neither. Argument 0 is the background itself, so the position
    // starts at 1, and no frame is read.
    DrawBackground(
        a, [&](CSprite& s) { s.Draw(0, x, y); }, [&](const CBackground& b) { b.Draw(x, y); });
}

DRAW_ROUTINE(F_DrawBackgroundExt) {
    // The alpha is argument 7, after the colour at 6, though it is read first here.
    const float x = a.F(1), y = a.F(2), xs = a.F(3), ys = a.F(4), angle = a.F(5), alpha = a.F(7);
    const int32_t colour = a.I(6);
    DrawBackground(
        a, [&](CSprite& s) { s.DrawExt(0, x, y, xs, ys, angle, uint32_t(colour), alpha); },
        [&](const CBackground& b) { b.DrawExt(x, y, xs, ys, angle, colour, alpha); });
}

// The plain and the coloured stretched forms.
static void DrawBackgroundStretched(const DrawArgs& a, int32_t colour, float alpha) {
    const float x = a.F(1), y = a.F(2), w = a.F(3), h = a.F(4);
    DrawBackground(
        a, [&](CSprite& s) { s.DrawStretched(0, x, y, w, h, uint32_t(colour), alpha); },
        [&](const CBackground& b) { b.DrawStretched(x, y, w, h, colour, alpha); });
}
// 0xFFFFFF fits an int32 as 16777215, so passing it as a signed colour changes nothing.
DRAW_ROUTINE(F_DrawBackgroundStretched) { DrawBackgroundStretched(a, kWhite, GR_Draw_GetAlpha()); }
DRAW_ROUTINE(F_DrawBackgroundStretchedExt) { DrawBackgroundStretched(a, a.I(5), a.F(6)); }

// The plain and the extended part forms.
static void DrawBackgroundPart(const DrawArgs& a, float xs, float ys, int32_t colour, float alpha) {
    // The part's left, top, width and height come before the place it is drawn at.
    const float l = a.F(1), t = a.F(2), w = a.F(3), h = a.F(4), x = a.F(5), y = a.F(6);
    DrawBackground(
        a, [&](CSprite& s) { s.DrawPart(0, l, t, w, h, x, y, xs, ys, uint32_t(colour), alpha); },
        [&](const CBackground& b) { b.DrawPart(l, t, w, h, x, y, xs, ys, colour, alpha); });
}
DRAW_ROUTINE(F_DrawBackgroundPart) { DrawBackgroundPart(a, 1, 1, kWhite, GR_Draw_GetAlpha()); }
// The script's scales start at argument 7, after the seven that both forms share.
DRAW_ROUTINE(F_DrawBackgroundPartExt) { DrawBackgroundPart(a, a.F(7), a.F(8), a.I(9), a.F(10)); }

DRAW_ROUTINE(F_DrawBackgroundGeneral) {
    // The alpha is argument 14, behind the four colours at 10 to 13.
    const float l = a.F(1), t = a.F(2), w = a.F(3), h = a.F(4), x = a.F(5), y = a.F(6), xs = a.F(7), ys = a.F(8),
                angle = a.F(9), alpha = a.F(14);
    const int32_t c1 = a.I(10), c2 = a.I(11), c3 = a.I(12), c4 = a.I(13);
    DrawBackground(
        a,
        [&](CSprite& s) {
            s.DrawGeneral(0, l, t, w, h, x, y, xs, ys, angle, uint32_t(c1), uint32_t(c2), uint32_t(c3), uint32_t(c4),
                          alpha);
        },
        [&](const CBackground& b) { b.DrawGeneral(l, t, w, h, x, y, xs, ys, angle, c1, c2, c3, c4, alpha); });
}

// Tiled both ways over the room, in the plain and the extended forms.
static void DrawBackgroundTiled(const DrawArgs& a, float xs, float ys, int32_t colour, float alpha) {
    const float x = a.F(1), y = a.F(2);
    // Read on each call, so the tiling follows the room that is current when the script draws.
    const RoomArea room = RoomSize();
    DrawBackground(
        a,
        [&](CSprite& s) {
            s.DrawTiled(0, x, y, xs, ys, true, true, 0, 0, room.width, room.height, uint32_t(colour), alpha);
        },
        [&](const CBackground& b) { b.DrawTiled(x, y, xs, ys, true, true, 0, 0, room.width, room.height, colour, alpha); });
}
DRAW_ROUTINE(F_DrawBackgroundTiled) { DrawBackgroundTiled(a, 1, 1, kWhite, GR_Draw_GetAlpha()); }
// Scales are at 3 and 4, which puts the colour at 5 and the alpha at 6.
DRAW_ROUTINE(F_DrawBackgroundTiledExt) { DrawBackgroundTiled(a, a.F(3), a.F(4), a.I(5), a.F(6)); }
