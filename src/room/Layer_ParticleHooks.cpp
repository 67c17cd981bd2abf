// The particle module sits below the room and cannot reach its layers itself: these hooks put a
// system's element on the current room and take it off again, and answer the room's speed.
#include "room/Layer_ParticleHooks.h"

#include "assets/Particle_Main.h"
#include "core/Value_Convert.h"
#include "room/Layer_Core.h"
#include "room/Room_Run.h"

namespace {

int32_t AddElement(int32_t system, float depth) {
    CRoom* room = Room_Current();
    if (!room) return -1;
    CLayerParticleElement* element = Layer_NewParticleSystemElement();
    element->system = system;
    return Layer_AddElementAtDepth(room, Value_RealToInt32(depth), element, true, true);
}

void RemoveElement(int32_t id) { Layer_RemoveElement(Room_Current(), id, true); }

int32_t RoomSpeed() {
    const CRoom* room = Room_Current();
    return room ? room->speed : 0;
}

}  // namespace

void Layer_InstallParticleHooks() {
    ParticleRoomHooks hooks;
    hooks.addElement = AddElement;
    hooks.removeElement = RemoveElement;
    hooks.roomSpeed = RoomSpeed;
    Particle_InstallRoomHooks(hooks);
}
