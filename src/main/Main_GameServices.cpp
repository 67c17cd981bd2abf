#include "main/Main_GameServices.h"

#include "assets/Asset_Services.h"
#include "game/Game_Services.h"
#include "render/GR_Primitive.h"
#include "instance/Instance_Core.h"
#include "instance/Variable_Access.h"
#include "room/Command_Instance.h"

namespace {

ScriptValue* OwnSlot(CInstance* self, int32_t slot) { return self->GetSlot(slot); }
int32_t InstanceId(CInstance* self) { return self->id; }

}  // namespace

void Main_InstallGameServices() {
    game::GameServices services;
    services.ownSlot = OwnSlot;
    services.instanceId = InstanceId;
    services.getObjectSlot = Variable_GetSlotOnTarget;
    services.setObjectSlot = Variable_SetSlotOnTarget;
    services.instanceExists = Instance_Exists;
    services.instanceCreate = Command_InstanceCreateId;
    services.drawSetAlpha = GR_Draw_SetAlpha;
    services.drawSpriteExt = Sprite_DrawExt;
    game::GameServices_Install(services);
}
