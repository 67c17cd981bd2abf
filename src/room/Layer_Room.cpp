/*
 * Copies a room's layers into another room and keeps instances and their layer elements in step
 * while that room runs. Cloned elements keep their ids but start unbound; Layer_RoomStart binds
 * them and then places the instances that still have no layer, and Layer_RoomEnd unbinds them. In
 * between, an instance's on_layer and layer fields and the element pointing at it form a two-way
 * link, which the add, remove and depth functions change together. Layer_ResetState clears the
 * state shared by all rooms.
 */
#include "room/Layer_Room.h"

#include <cmath>
#include <cstring>

#include "instance/Instance_Core.h"
#include "render/GR_Transform.h"
#include "room/Layer_Core.h"
#include "room/Layer_Pool.h"
#include "room/Room_Run.h"
#include "room/Room_Services.h"
#include "room/Room_Table.h"
#include "room/Tilemap_Data.h"

// Index of the room that layer functions work on; -1 means the current room.
int32_t Layer_TargetRoom = -1;
bool Layer_ForceDepth = false;
int32_t Layer_ForcedDepth = 0;
// Exists from Layer_RoomStart until Layer_RoomEnd or Layer_ResetState deletes it; null otherwise.
CInstance* Layer_ScriptInstance = nullptr;

namespace {

// With a copy of the data it owns; one without data is not copied.
CLayerElement* CloneBackground(const CLayerBackgroundElement& from) {
    if (!from.data) return nullptr;
    CLayerBackgroundElement* to = Layer_BackgroundPool().Take();
    // A separate copy, so that changes to the clone don't reach the source and each element owns
    // its own data.
    to->data = new LayerBackgroundData(*from.data);
    return to;
}

// Carries over the id alone. The pointer to a live instance is left at its default, for binding to
// fill in for the new room.
CLayerElement* CloneInstance(const CLayerInstanceElement& from) {
    CLayerInstanceElement* to = Layer_InstancePool().Take();
    to->instanceId = from.instanceId;
    return to;
}

// The run-time copy owns its words and starts with the default mask and frame 0.
CLayerElement* CloneTilemap(const CLayerTilemapElement& from) {
    CLayerTilemapElement* to = Layer_TilemapPool().Take();
    to->tileset = from.tileset;
    to->x = from.x;
    to->y = from.y;
    // A source without words gives a map of 0 by 0, whatever size it claims, so the copy below
    // never reads from null.
    Tilemap_MakeWords(to, from.tiles ? from.width : 0, from.tiles ? from.height : 0);
    if (to->tiles) std::memcpy(to->tiles, from.tiles, size_t(Tilemap_CellCount(to->width, to->height)) * 4);
    return to;
}

// For kinds whose fields can be copied as they stand. Backgrounds and tilemaps own allocated data
// and instances hold a live pointer, so those have functions of their own.
template <typename T>
CLayerElement* CloneWhole(LayerPool<T>& pool, const CLayerElement& from) {
    T* to = pool.Take();
    *to = static_cast<const T&>(from);
    // The assignment also copied the source's layer and list links; left in place, they would tie
    // the clone into the source's list.
    to->layer = nullptr;
    to->next = to->previous = nullptr;
    return to;
}

CLayerElement* CloneElement(const CLayerElement& from) {
    switch (from.kind) {
        case LAYERELEMENT_BACKGROUND: return CloneBackground(static_cast<const CLayerBackgroundElement&>(from));
        case LAYERELEMENT_INSTANCE: return CloneInstance(static_cast<const CLayerInstanceElement&>(from));
        case LAYERELEMENT_SPRITE: return CloneWhole(Layer_SpritePool(), from);
        case LAYERELEMENT_TILEMAP: return CloneTilemap(static_cast<const CLayerTilemapElement&>(from));
        case LAYERELEMENT_PARTICLESYSTEM: return CloneWhole(Layer_ParticlePool(), from);
        case LAYERELEMENT_TILE: return CloneWhole(Layer_TilePool(), from);
        default: return nullptr;
    }
}

CLayer* CloneLayer(CRoom* room, const CLayer& from) {
    CLayer* to = Layer_LayerPool().Take();
    to->id = from.id;
    to->depth = from.depth;
    to->x = from.x;
    to->y = from.y;
    to->hspeed = from.hspeed;
    to->vspeed = from.vspeed;
    to->visible = from.visible;
    to->beginScript = from.beginScript;
    to->endScript = from.endScript;
    to->shader = from.shader;
    // An owned name is duplicated so that each layer has its own to release; a name that isn't
    // owned is simply shared.
    to->name = from.ownsName ? Layer_CopyName(from.name) : from.name;
    to->ownsName = from.ownsName;
    for (const CLayerElement* e = from.elements.first; e; e = e->next) {
        CLayerElement* copy = CloneElement(*e);
        if (!copy) continue;
        // The same id as in the source, so an id known from the room resource finds the matching
        // element in the running room.
        copy->id = e->id;
        // An element that used the layer's name must follow the clone's copy, or it would point at
        // a string the source layer owns.
        copy->name = e->name == from.name ? to->name : e->name;
        // CloneWhole may have copied a true here, and Layer_RoomStart would then skip the element.
        copy->bound = false;
        Layer_AppendElement(room, to, copy);
    }
    return to;
}

// Takes the element of the instance off the layer and back to its pool, without touching the
// instance; a dynamic layer left empty goes.
void DropInstanceElement(CRoom* room, CLayer* layer, CLayerInstanceElement* element) {
    RoomLayers& layers = room->layers;
    // Map entry, cached lookup and list link all go before the element is returned: the pool
    // resets its id and links and may soon hand the object out again.
    layers.elementMap.Remove(element->id);
    if (layers.lastFound == element) layers.lastFound = nullptr;
    layer->elements.Unlink(element);
    Layer_ReturnElement(element);
    // After this the layer may be gone, so callers must not touch it again.
    if (layer->dynamic && layer->elements.count == 0) Layer_Destroy(room, layer->id);
}

template <typename Match>
CLayerInstanceElement* FindInstanceElement(CLayer* layer, Match match) {
    for (CLayerElement* e = layer->elements.first; e; e = e->next) {
        if (e->kind != LAYERELEMENT_INSTANCE) continue;
        auto* element = static_cast<CLayerInstanceElement*>(e);
        if (match(*element)) return element;
    }
    return nullptr;
}

// Rounds toward zero: 100.9 gives 100 and -3.7 gives -3. The negated test below also catches NaN,
// which becomes INT32_MIN, so the cast only sees values that fit.
int32_t TruncatedDepth(const CInstance* instance) {
    const float depth = std::trunc(instance->depth);
    // Depths beyond the layers' range pile up at its ends.
    if (!(depth > -2147483648.0f)) return INT32_MIN;
    return depth >= 2147483648.0f ? INT32_MAX : int32_t(depth);
}

// Visits active instances, then deactivated ones. The successor is read first, so a visit may
// unlink the instance it is given.
template <typename Visit>
void ForEachInstance(CRoom* room, Visit visit) {
    for (CInstance* i = room->active.head; i;) {
        CInstance* next = i->m_pNext;
        visit(i);
        i = next;
    }
    for (CInstance* i = room->deactivated.head; i;) {
        CInstance* next = i->m_pNext;
        visit(i);
        i = next;
    }
}

}  // namespace

// The rooms must be different, since the target's own layers are destroyed before the copying
// starts. Appending in the source's order keeps the layers sorted without a search by depth.
void Layer_CloneRoomLayers(CRoom* room, const CRoom* source) {
    if (!room || !source) return;
    Layer_DestroyAll(room);
    for (const CLayer* from = source->layers.list.first; from; from = from->next) {
        CLayer* copy = CloneLayer(room, *from);
        room->layers.list.Append(copy);
        room->layers.layerMap.Insert(copy->id, copy);
    }
}

// Falls back to the current room when no target is set or the target has no data; the result is
// null if there is no current room either.
CRoom* Layer_GetTargetRoom() {
    CRoom* target = Layer_TargetRoom == -1 ? nullptr : Room_Data(Layer_TargetRoom);
    return target ? target : Room_Current();
}

void Layer_RoomStart(CRoom* room) {
    if (!Layers_InUse || !room) return;
    for (CLayer* layer = room->layers.list.first; layer; layer = layer->next) {
        layer->timer.Reset();
        for (CLayerElement* e = layer->elements.first; e;) {
            // Binding an instance element may destroy the instance's earlier element.
            CLayerElement* next = e->next;
            if (!e->bound) Layer_BindElement(room, layer, e);
            e = next;
        }
    }
    // Runs after the binding, because Layer_AddInstance turns away instances already on a layer:
    // only those left over are placed, on new dynamic layers if need be.
    ForEachInstance(room, [room](CInstance* instance) { Layer_AddInstance(room, instance); });
    if (!Layer_ScriptInstance) Layer_ScriptInstance = new CInstance(0, 0, 0, -1, false);
}

void Layer_RoomEnd(CRoom* room) {
    if (room)
        for (CLayer* layer = room->layers.list.first; layer; layer = layer->next)
            for (CLayerElement* e = layer->elements.first; e; e = e->next) Layer_UnbindElement(e);
    delete Layer_ScriptInstance;
    Layer_ScriptInstance = nullptr;
}

// An instance without a layer goes by depth: at 50.6 it joins a layer at depth 50, or gets a new
// dynamic one there. An instance that names a layer gets no such fallback: if that layer is
// missing, it stays off the layers and the result is null.
CLayerInstanceElement* Layer_AddInstance(CRoom* room, CInstance* instance) {
    if (!Layers_InUse || !room || !instance || instance->on_layer) return nullptr;
    CLayer* layer = nullptr;
    if (instance->layer == -1) {
        const int32_t depth = TruncatedDepth(instance);
        layer = Layer_FindByDepth(room, depth, true);
        if (!layer) layer = Layer_CreateDynamic(room, depth);
    } else {
        layer = Layer_FindById(room, instance->layer);
    }
    return layer ? Layer_AddInstanceToLayer(room, layer, instance) : nullptr;
}

// The on_layer test keeps an instance to one element. Both sides of the link are set here, so the
// element is marked bound and needs no later binding.
CLayerInstanceElement* Layer_AddInstanceToLayer(CRoom* room, CLayer* layer, CInstance* instance) {
    if (!room || !layer || !instance || instance->on_layer) return nullptr;
    CLayerInstanceElement* element = Layer_InstancePool().Take();
    element->instanceId = instance->id;
    element->instance = instance;
    element->id = LayerElement_NextId++;
    instance->layer = layer->id;
    instance->on_layer = true;
    element->bound = true;
    Layer_AppendElement(room, layer, element);
    return element;
}

void Layer_RemoveInstance(CRoom* room, CInstance* instance) {
    if (!instance || !instance->on_layer) return;
    CLayer* layer = Layer_FindById(room, instance->layer);
    if (layer) return Layer_RemoveInstanceFromLayer(room, layer, instance);
    // The layer has already gone, so only the instance's side of the link is left to clear.
    instance->on_layer = false;
    instance->layer = -1;
}

void Layer_RemoveInstanceFromLayer(CRoom* room, CLayer* layer, CInstance* instance) {
    if (!room || !layer || !instance || !instance->on_layer) return;
    CLayerInstanceElement* element =
        FindInstanceElement(layer, [instance](const CLayerInstanceElement& e) { return e.instance == instance; });
    // Cleared even when no element is found, so the instance can be added again.
    instance->on_layer = false;
    instance->layer = -1;
    if (element) DropInstanceElement(room, layer, element);
}

// Matches the stored id rather than the pointer, so elements not yet bound are found too. The
// instance's own layer and on_layer are left unchanged.
void Layer_RemoveInstanceElement(CRoom* room, CLayer* layer, int32_t instanceId) {
    if (!room || !layer) return;
    CLayerInstanceElement* element =
        FindInstanceElement(layer, [instanceId](const CLayerInstanceElement& e) { return e.instanceId == instanceId; });
    if (element) DropInstanceElement(room, layer, element);
}

// Compares whole depths, so a move from 10.2 to 10.9 changes nothing. An instance alone on its
// layer takes the layer along to the new depth, and the layer keeps its id; one that shares a
// layer leaves it and is placed again by depth.
void Layer_InstanceDepthChanged(CRoom* room, CInstance* instance) {
    if (!room || !instance || !instance->on_layer) return;
    CLayer* layer = Layer_FindById(room, instance->layer);
    if (!layer) return;
    const int32_t depth = TruncatedDepth(instance);
    if (depth == layer->depth) return;
    if (layer->elements.count == 1) {
        const CLayerElement* only = layer->elements.first;
        const bool mine = only->kind == LAYERELEMENT_INSTANCE &&
                          static_cast<const CLayerInstanceElement*>(only)->instance == instance;
        if (mine) Layer_SetDepth(room, layer, depth, true);
        return;
    }
    // Removal has to come first: it clears on_layer, without which Layer_AddInstance would refuse,
    // and a layer of -1 makes it choose by depth.
    Layer_RemoveInstance(room, instance);
    instance->layer = -1;
    Layer_AddInstance(room, instance);
}

// Element ids start again from 0, so an id kept from before this call may later name a different
// element.
void Layer_ResetState() {
    Layer_MaxLoadedId = 0;
    Layer_LastCreatedId = 0;
    LayerElement_NextId = 0;
    Layer_TargetRoom = -1;
    Layer_ForceDepth = false;
    Layer_ForcedDepth = 0;
    delete Layer_ScriptInstance;
    Layer_ScriptInstance = nullptr;
    Tilemap_GlobalMask = TILEMAP_DEFAULT_MASK;
    Layer_FreePools();
}
