// Shared by the layer tests: a room test in the layer format with a room of its own, and
// instances made into that room on no layer.
#pragma once
#include "instance/Instance_IdMap.h"
#include "render/GR_Transform.h"
#include "room/Layer_Core.h"
#include "room/Layer_Pool.h"
#include "room/Layer_Room.h"
#include "room/Room_Services.h"
#include "room/Test_RoomSupport.h"
#include "room/Tilemap_Data.h"

namespace roomtest {

// The room's layers, first to last, as (id, depth).
inline std::vector<std::pair<int32_t, int32_t>> Order(const CRoom& room) {
    std::vector<std::pair<int32_t, int32_t>> order;
    for (const CLayer* l = room.layers.list.first; l; l = l->next) order.emplace_back(l->id, l->depth);
    return order;
}

inline std::vector<int32_t> ElementIds(const CLayer* layer) {
    std::vector<int32_t> ids;
    for (const CLayerElement* e = layer->elements.first; e; e = e->next) ids.push_back(e->id);
    return ids;
}

class LayerTest : public RoomTest {
protected:
    LayerTest() { Layers_InUse = true; }
    ~LayerTest() override { Layers_InUse = false; }

    // An instance in the room's lists and the id map, on no layer.
    CInstance* Unplaced(float depth, CRoom* room = nullptr) {
        auto* instance = new CInstance(0, 0, Room_TakeNextInstanceId(), 0, true);
        instance->depth = depth;
        (room ? room : &room_)->active.InsertByDepth(instance);
        InstanceIdMap_Insert(instance);
        return instance;
    }
    // An instance element of the instance id on the layer, added unbound.
    int32_t ElementFor(CLayer* layer, int32_t instanceId) {
        CLayerInstanceElement* element = Layer_InstancePool().Take();
        element->instanceId = instanceId;
        return Layer_AddElement(&room_, layer, element, false);
    }

    CRoom room_;
};

}  // namespace roomtest
