#include "main/Main_GameServices.h"

#include "assets/Sprite_Table.h"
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
    if (with.Begin(self, other, target) > 0) {
        do body(self, other);
        while (with.Next(self));
    }
    with.End(self, other);
}

void DrawSprite(CInstance*, int32_t sprite, int32_t frame, float x, float y) {
    if (CSprite* drawn = Sprite_Get(sprite)) drawn->Draw(frame, x, y);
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
    services.drawSpriteExt = Sprite_DrawExt;
    game::GameServices_Install(services);
}
