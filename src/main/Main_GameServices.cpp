/*
 * Fills a table of function pointers with the engine's instance, variable, drawing and
 * game-control calls and installs it in the game code, which reaches the engine through it. Most
 * entries point straight at engine functions. The adapters in the anonymous namespace supply the
 * rest, where a member has to be read, a loop driven or a frame number resolved first.
 */
#include "main/Main_GameServices.h"

#include "assets/Sprite_Table.h"
#include "core/Value_Convert.h"
#include "game/Game_Services.h"
#include "instance/Code_With.h"
#include "instance/Instance_Core.h"
#include "instance/Variable_Access.h"
#include "render/GR_Primitive.h"
#include "render/GR_Text.h"
#include "room/Command_Instance.h"
#include "room/Command_Room.h"

namespace {

ScriptValue* OwnSlot(CInstance* self, int32_t slot) { return self->GetSlot(slot); }
int32_t InstanceId(CInstance* self) { return self->id; }

void WithTarget(CInstance* self, CInstance* other, int32_t target, void (*body)(CInstance*, CInstance*)) {
    WithIterator with;
    // Begin already stands on the first instance, so the body runs before Next; calling Next first
    // would skip one. End is called even when Begin finds no target.
    if (with.Begin(self, other, target) > 0) {
        do body(self, other);
        while (with.Next(self));
    }
    with.End(self, other);
}

// A frame below 0 is the calling instance's image_index truncated towards zero, where the
// builtins round it down.
int32_t FrameOf(const CInstance* self, int32_t frame) {
    // Frame -1 with an image_index of 2.7 draws frame 2; without a calling instance the negative
    // frame passes through unchanged.
    return frame >= 0 || !self ? frame : Value_RealToInt32(self->image_index);
}

void DrawSprite(CInstance* self, int32_t sprite, int32_t frame, float x, float y) {
    if (CSprite* drawn = Sprite_Get(sprite)) drawn->Draw(FrameOf(self, frame), x, y);
}

void DrawSpriteExt(CInstance* self, int32_t sprite, int32_t frame, float x, float y, float xscale, float yscale,
                   float angle, int32_t colour, float alpha) {
    Sprite_DrawExt(sprite, FrameOf(self, frame), x, y, xscale, yscale, angle, colour, alpha);
}

}  // namespace

void Main_InstallGameServices() {
    game::GameServices services;
    services.ownSlot = OwnSlot;
    services.instanceId = InstanceId;
    services.getObjectSlot = Variable_GetSlotOnTarget;
    services.setObjectSlot = Variable_SetSlotOnTarget;
    services.instanceExists = Instance_Exists;
    services.instanceCreate = Command_InstanceCreateId;
    services.instanceDestroy = Command_InstanceDestroy;
    services.withTarget = WithTarget;
    services.gameEnd = Run_RequestGameEnd;
    services.gameRestart = Run_RequestGameRestart;
    services.drawSetFont = GR_Text_SetFont;
    services.drawSetHalign = GR_Text_SetHAlign;
    services.drawSetValign = GR_Text_SetVAlign;
    services.drawSetAlpha = GR_Draw_SetAlpha;
    services.drawRectangle = GR_Draw_Rectangle;
    services.drawSprite = DrawSprite;
    services.drawSpriteExt = DrawSpriteExt;
    game::GameServices_Install(services);
}
