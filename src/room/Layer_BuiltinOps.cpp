/*
 * Splits its work by whether the room is the current one: there instances are found, moved and
 * bound, while in another room only elements that hold ids are changed. The element makers share
 * one path: take a record from the pool of its kind, fill it, and pass it to AddNew, which leads
 * to its id, its place on the layer and its binding. The two id listings read their argument
 * without a null check, so callers must have found the room or layer first.
 */
#include "room/Layer_BuiltinOps.h"

#include "instance/Instance_Core.h"
#include "instance/Instance_IdMap.h"
#include "instance/Instance_List.h"
#include "room/Layer_Core.h"
#include "room/Layer_Pool.h"
#include "room/Layer_Room.h"
#include "room/Room_Run.h"
#include "room/Room_Services.h"
#include "room/Tilemap_Data.h"

namespace {

// Bound at once only in the current room: another room's instances do not exist yet.
int32_t AddNew(CRoom* room, CLayer* layer, CLayerElement* element) {
    return Layer_AddElement(room, layer, element, room == Room_Current());
}

}  // namespace

bool Layer_PutInstance(CRoom* room, CLayer* layer, int32_t instanceId) {
    if (room == Room_Current()) {
        CInstance* instance = Instance_FindById(instanceId);
        if (!instance) return false;
        // Taking it off first would destroy a dynamic layer it is alone on: this very layer.
        if (instance->on_layer && instance->layer == layer->id) return true;
        Layer_RemoveInstance(room, instance);
        Layer_AddInstanceToLayer(room, layer, instance);
        return true;
    }
    // With no instance to ask, the holder is found by the id stored in the elements. If layer 5
    // holds the id and layer 7 is asked for, the element on 5 goes and a new one is made on 7.
    const int32_t holder = Layer_FindInstanceLayer(room, instanceId);
    if (holder == layer->id) return true;
    if (holder != -1) Layer_RemoveInstanceElement(room, Layer_FindById(room, holder), instanceId);
    CLayerInstanceElement* element = Layer_InstancePool().Take();
    element->instanceId = instanceId;
    Layer_AddElement(room, layer, element, false);
    return true;
}

void Layer_ChangeDepth(CRoom* room, CLayer* layer, int32_t depth) {
    if (!room || !layer || depth == layer->depth) return;
    // Merging stays off because a merge would return `layer` to its pool, and the loop below still
    // walks its elements.
    Layer_SetDepth(room, layer, depth, false);
    for (CLayerElement* e = layer->elements.first; e; e = e->next) {
        if (e->kind != LAYERELEMENT_INSTANCE) continue;
        CInstance* instance = static_cast<CLayerInstanceElement*>(e)->instance;
        // An element not yet bound has no instance to take the depth.
        if (!instance) continue;
        instance->depth = float(depth);
        InstanceArray::AddUnique(DepthChangeList(), instance);
    }
}

std::vector<double> Layer_StaticLayerIds(const CRoom* room) {
    std::vector<double> ids;
    for (const CLayer* l = room->layers.list.first; l; l = l->next)
        if (!l->dynamic) ids.push_back(l->id);
    return ids;
}

std::vector<double> Layer_ElementIdList(const CLayer* layer) {
    std::vector<double> ids;
    ids.reserve(size_t(layer->elements.count));
    for (const CLayerElement* e = layer->elements.first; e; e = e->next) ids.push_back(e->id);
    return ids;
}

int32_t Layer_NewBackgroundElement(CRoom* room, CLayer* layer, int32_t sprite) {
    CLayerBackgroundElement* element = Layer_BackgroundPool().Take();
    // The element owns this record; it is deleted when Layer_DestroyElement releases the element.
    element->data = new LayerBackgroundData();
    element->data->sprite = sprite;
    element->data->imageSpeed = 1;
    return AddNew(room, layer, element);
}

int32_t Layer_NewSpriteElement(CRoom* room, CLayer* layer, float x, float y, int32_t sprite) {
    CLayerSpriteElement* element = Layer_SpritePool().Take();
    element->sprite = sprite;
    element->x = x;
    element->y = y;
    return AddNew(room, layer, element);
}

int32_t Layer_NewTilemapElement(CRoom* room, CLayer* layer, float x, float y, int32_t tileset, int32_t width,
                                int32_t height) {
    CLayerTilemapElement* element = Layer_TilemapPool().Take();
    element->tileset = tileset;
    element->x = x;
    element->y = y;
    Tilemap_MakeWords(element, width, height);
    return AddNew(room, layer, element);
}

int32_t Layer_NewTileElement(CRoom* room, CLayer* layer, float x, float y, int32_t sprite, const int32_t region[4]) {
    CLayerTileElement* element = Layer_TilePool().Take();
    element->visible = true;
    element->sprite = sprite;
    element->x = x;
    element->y = y;
    // {16, 32, 8, 8} is an 8 by 8 piece that starts 16 across and 32 down.
    element->left = region[0];
    element->top = region[1];
    element->width = region[2];
    element->height = region[3];
    return AddNew(room, layer, element);
}
