// The current room's layers as instance creation sees them.
#include "room/Command_Instance.h"
#include "room/Layer_Core.h"
#include "room/Room_Run.h"

namespace {

// Copies the wanted fields out on a hit. On a miss `layer` is not written, so callers must test
// the answer before reading it.
bool Found(const CLayer* found, InstanceLayer& layer) {
    if (!found) return false;
    layer.id = found->id;
    layer.depth = float(found->depth);
    return true;
}

}  // namespace

// The room is looked up anew on each call.
bool InstanceLayer_FindById(int32_t id, InstanceLayer& layer) {
    return Found(Layer_FindById(Room_Current(), id), layer);
}

bool InstanceLayer_FindByName(const char* name, InstanceLayer& layer) {
    return Found(Layer_FindByName(Room_Current(), name), layer);
}
