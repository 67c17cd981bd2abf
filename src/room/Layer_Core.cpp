/*
 * Keeps three views of a room in step: a layer list ordered by ascending depth, a map from layer
 * id to layer, and a map from element id to element with the last element found cached beside it.
 * Layers enter through Layer_Insert and elements through Layer_AppendElement, both with their ids
 * already set. An element is destroyed in the other direction: lookups first, then its instance
 * and owned data, then the list, and last the pool. Layers and elements are pooled, so a pointer
 * kept past that point must not be used.
 */
#include "room/Layer_Core.h"

#include <algorithm>
#include <cstring>

#include "instance/Instance_Core.h"
#include "instance/Instance_IdMap.h"
#include "room/Layer_Pool.h"
#include "room/Room_Run.h"

int32_t Layer_MaxLoadedId = 0;
int32_t Layer_LastCreatedId = 0;
int32_t LayerElement_NextId = 0;

namespace {

CLayer* NewLayer(CRoom* room, int32_t depth, const char* name, bool dynamic) {
    if (!room) return nullptr;
    CLayer* layer = Layer_LayerPool().Take();
    // Continues above both the loaded ids and those already given: with 40 the largest loaded and
    // none made yet, the first new layer gets 41 and the next 42.
    Layer_LastCreatedId = std::max(Layer_MaxLoadedId, Layer_LastCreatedId) + 1;
    layer->id = Layer_LastCreatedId;
    layer->depth = depth;
    layer->dynamic = dynamic;
    if (name) {
        layer->name = Layer_CopyName(name);
        layer->ownsName = true;
    }
    Layer_Insert(room, layer);
    return layer;
}

void ReturnLayer(CLayer* layer) {
    // Only a name copied by Layer_CopyName is freed; a name the layer does not own is left alone.
    if (layer->ownsName) delete[] layer->name;
    Layer_LayerPool().Return(layer);
}

// Destroys the layer's elements, takes it out of the list and returns it.
void DiscardLayer(CRoom* room, CLayer* layer) {
    while (layer->elements.first) Layer_DestroyElement(room, layer, layer->elements.first);
    // The id map is left to the callers: Layer_Destroy removes the one entry, Layer_DestroyAll
    // clears the whole map.
    room->layers.list.Unlink(layer);
    ReturnLayer(layer);
}

void ForgetElement(CRoom* room, CLayerElement* element) {
    RoomLayers& layers = room->layers;
    CLayerElement** mapped = layers.elementMap.FindValue(element->id);
    // The entry goes only if it still leads to this element, so another element entered under the
    // same id stays findable. The cache must be cleared too, or Layer_FindElement could hand out
    // an element that is back in its pool.
    if (mapped && *mapped == element) layers.elementMap.Remove(element->id);
    if (layers.lastFound == element) layers.lastFound = nullptr;
}

void LeaveLayer(CInstance* instance) {
    instance->layer = -1;
    instance->on_layer = false;
}

// The dynamic layer that `element` moved away from becomes the target's elements' home.
void MergeInto(CRoom* room, CLayer* layer, CLayer* target) {
    // Both back references are changed while the elements still hang on the old layer, since after
    // AppendAll they can't be told from the target's own. Their ids and map entries stay valid, as
    // the elements themselves are kept.
    for (CLayerElement* e = layer->elements.first; e; e = e->next) {
        e->layer = target;
        if (e->kind != LAYERELEMENT_INSTANCE) continue;
        CInstance* instance = static_cast<CLayerInstanceElement*>(e)->instance;
        if (instance) instance->layer = target->id;
    }
    target->elements.AppendAll(layer->elements);
    room->layers.list.Unlink(layer);
    room->layers.layerMap.Remove(layer->id);
    ReturnLayer(layer);
}

void MoveNearer(CRoom* room, CLayer* layer, int32_t depth) {
    LayerList<CLayer>& list = room->layers.list;
    // Passes every layer of the new depth or deeper, so the layer lands before its equals: in 0,
    // 100, 100, 200, moving the 200 to 100 stops at 0 and puts it ahead of both 100s. A null `at`
    // means that no layer is nearer.
    CLayer* at = layer->previous;
    while (at && at->depth >= depth) at = at->previous;
    if (at == layer->previous) return;
    list.Unlink(layer);
    list.InsertAfter(at, layer);
}

void MoveFurther(CRoom* room, CLayer* layer, int32_t depth, bool mergeDynamic) {
    LayerList<CLayer>& list = room->layers.list;
    for (CLayer* at = layer->next; at; at = at->next) {
        if (at->depth > depth) {
            // The next layer is already deeper, so the order holds. Going on would also be wrong,
            // because at->previous is then the layer being moved.
            if (at == layer->next) return;
            list.Unlink(layer);
            list.InsertAfter(at->previous, layer);
            return;
        }
        // Equal depths are passed over otherwise, so the layer ends up after them: in 0, 50, 100,
        // 200, moving the 0 to 100 stops at 200 and inserts after the 100.
        if (at->depth == depth && mergeDynamic && at->dynamic && layer->dynamic) return MergeInto(room, layer, at);
    }
    list.Unlink(layer);
    list.Append(layer);
}

// Frees what an element owns before it goes back to its pool.
void ReleaseOwned(CLayerElement* element) {
    if (element->kind == LAYERELEMENT_BACKGROUND) {
        auto* background = static_cast<CLayerBackgroundElement*>(element);
        delete background->data;
        background->data = nullptr;
    } else if (element->kind == LAYERELEMENT_INSTANCE) {
        CInstance* instance = static_cast<CLayerInstanceElement*>(element)->instance;
        if (instance) LeaveLayer(instance);
    } else if (element->kind == LAYERELEMENT_TILEMAP) {
        auto* tilemap = static_cast<CLayerTilemapElement*>(element);
        // Tile words the element does not own are left alone, but the pointer is cleared either
        // way before the element is pooled.
        if (tilemap->ownsTiles) delete[] tilemap->tiles;
        tilemap->tiles = nullptr;
    }
}

// The instance element of that instance on the layer, other than `except`.
CLayerInstanceElement* InstanceElementOn(CLayer* layer, int32_t instanceId, const CLayerElement* except) {
    for (CLayerElement* e = layer->elements.first; e; e = e->next) {
        // `except` lets binding look for an older element of the same instance while the new one
        // is already on the layer. The match is on the stored id, so unbound elements are found
        // too.
        if (e == except || e->kind != LAYERELEMENT_INSTANCE) continue;
        auto* element = static_cast<CLayerInstanceElement*>(e);
        if (element->instanceId == instanceId) return element;
    }
    return nullptr;
}

}  // namespace

char* Layer_CopyName(const char* name) {
    const size_t length = std::strlen(name);
    char* copy = new char[length + 1];
    std::memcpy(copy, name, length + 1);
    return copy;
}

bool Layer_NamesMatch(const char* a, const char* b) {
    if (!a || !b) return false;
    for (;; ++a, ++b) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(*a) != lower(*b)) return false;
        // Reached only when both characters are equal, so both names end here. "Ab" against "abc"
        // has already failed on the end mark against 'c'.
        if (*a == 0) return true;
    }
}

CLayer* Layer_Create(CRoom* room, int32_t depth, const char* name) { return NewLayer(room, depth, name, false); }

CLayer* Layer_CreateDynamic(CRoom* room, int32_t depth) { return NewLayer(room, depth, nullptr, true); }

void Layer_Insert(CRoom* room, CLayer* layer) {
    if (!room || !layer) return;
    LayerList<CLayer>& list = room->layers.list;
    // Searches from the deep end and stops at the first layer not deeper, so a new 100 goes after
    // the 100s already there. Layer_SetDepth differs: a layer coming from deeper goes before its
    // equals.
    CLayer* after = list.last;
    while (after && after->depth > layer->depth) after = after->previous;
    list.InsertAfter(after, layer);
    room->layers.layerMap.Insert(layer->id, layer);
}

void Layer_SetDepth(CRoom* room, CLayer* layer, int32_t depth, bool mergeDynamic) {
    if (!room || !layer || depth == layer->depth) return;
    const int32_t old = layer->depth;
    // The depth is stored before the list is re-ordered; the two movers compare only the other
    // layers with it. After a merge `layer` is back in its pool, so a caller that allows merging
    // must not use it again.
    layer->depth = depth;
    if (depth < old) MoveNearer(room, layer, depth);
    else MoveFurther(room, layer, depth, mergeDynamic);
}

void Layer_Destroy(CRoom* room, int32_t id) {
    CLayer* layer = Layer_FindById(room, id);
    if (!layer) return;
    room->layers.layerMap.Remove(id);
    DiscardLayer(room, layer);
}

void Layer_DestroyAll(CRoom* room) {
    if (!room) return;
    while (room->layers.list.first) DiscardLayer(room, room->layers.list.first);
    // Emptied in one go at its present capacity, once no layer is left for it to lead to.
    room->layers.layerMap.Init(room->layers.layerMap.Capacity());
}

CLayer* Layer_FindById(CRoom* room, int32_t id) {
    if (!room) return nullptr;
    CLayer** found = room->layers.layerMap.FindValue(id);
    return found ? *found : nullptr;
}

CLayer* Layer_FindByName(CRoom* room, const char* name) {
    if (!room || !name) return nullptr;
    for (CLayer* layer = room->layers.list.first; layer; layer = layer->next)
        if (Layer_NamesMatch(layer->name, name)) return layer;
    return nullptr;
}

CLayer* Layer_FindByDepth(CRoom* room, int32_t depth, bool dynamicOnly) {
    if (!room) return nullptr;
    for (CLayer* layer = room->layers.list.first; layer; layer = layer->next)
        if (layer->depth == depth && (layer->dynamic || !dynamicOnly)) return layer;
    return nullptr;
}

int32_t Layer_FindInstanceLayer(CRoom* room, int32_t instanceId) {
    if (!room) return -1;
    for (CLayer* layer = room->layers.list.first; layer; layer = layer->next)
        if (InstanceElementOn(layer, instanceId, nullptr)) return layer->id;
    return -1;
}

void Layer_AppendElement(CRoom* room, CLayer* layer, CLayerElement* element) {
    if (!room || !layer || !element) return;
    layer->elements.Append(element);
    element->layer = layer;
    room->layers.elementMap.Insert(element->id, element);
}

int32_t Layer_AddElement(CRoom* room, CLayer* layer, CLayerElement* element, bool bindNow) {
    if (!room || !layer || !element) return -1;
    // The id must be set before the append, which enters the element in the map under it.
    element->id = LayerElement_NextId++;
    Layer_AppendElement(room, layer, element);
    if (bindNow) Layer_BindElement(room, layer, element);
    return element->id;
}

int32_t Layer_AddElementAtDepth(CRoom* room, int32_t depth, CLayerElement* element, bool bindNow, bool dynamicOnly) {
    if (!room || !element) return -1;
    CLayer* layer = Layer_FindByDepth(room, depth, dynamicOnly);
    // Only a dynamic layer is made on demand; a search open to all layers that finds none adds
    // nothing.
    if (!layer && !dynamicOnly) return -1;
    if (!layer) layer = Layer_CreateDynamic(room, depth);
    return Layer_AddElement(room, layer, element, bindNow);
}

void Layer_BindElement(CRoom* room, CLayer* layer, CLayerElement* element) {
    if (!element || element->bound) return;
    if (element->kind < LAYERELEMENT_BACKGROUND || element->kind > LAYERELEMENT_TILE) return;
    if (element->kind == LAYERELEMENT_INSTANCE)
        return Layer_BindInstanceElement(room, layer, static_cast<CLayerInstanceElement*>(element));
    element->bound = true;
}

void Layer_BindInstanceElement(CRoom* room, CLayer* layer, CLayerInstanceElement* element) {
    if (!room || !layer || !element) return;
    CInstance* instance = Instance_FindById(element->instanceId);
    // The element stays on the layer unbound, and a later bind can try again.
    if (!instance) return;
    if (instance->on_layer && instance->layer != -1) {
        CLayer* current = Layer_FindById(room, instance->layer);
        CLayerInstanceElement* old = current ? InstanceElementOn(current, instance->id, element) : nullptr;
        // Destroying the old element also marks the instance as on no layer, so this must come
        // before the new layer is written below. The old layer stays even if this empties it.
        if (old) Layer_DestroyElement(room, current, old);
    }
    element->instance = instance;
    instance->layer = layer->id;
    instance->on_layer = true;
    element->bound = true;
}

void Layer_UnbindElement(CLayerElement* element) {
    if (!element) return;
    if (element->kind == LAYERELEMENT_INSTANCE) {
        auto* instanceElement = static_cast<CLayerInstanceElement*>(element);
        // Looked up by id and not through the stored pointer, so an instance that can no longer be
        // found is not touched.
        CInstance* instance = Instance_FindById(instanceElement->instanceId);
        if (instance) LeaveLayer(instance);
        instanceElement->instance = nullptr;
    }
    element->bound = false;
}

void Layer_DestroyElement(CRoom* room, CLayer* layer, CLayerElement* element) {
    if (!room || !layer || !element) return;
    // The order matters: the map entry is found by the element's id, unbinding needs the kind and
    // instance id, and the return to the pool comes last because `element` may not be used after
    // it.
    ForgetElement(room, element);
    Layer_UnbindElement(element);
    ReleaseOwned(element);
    layer->elements.Unlink(element);
    Layer_ReturnElement(element);
}

void Layer_RemoveElement(CRoom* room, int32_t id, bool destroyEmptyDynamic) {
    CLayer* layer = nullptr;
    CLayerElement* element = Layer_FindElement(room, id, &layer);
    if (!element) return;
    Layer_DestroyElement(room, layer, element);
    // The count is read after the element is gone, so removing the last element of a dynamic layer
    // takes the layer along.
    if (destroyEmptyDynamic && layer->dynamic && layer->elements.count == 0) Layer_Destroy(room, layer->id);
}

CLayerElement* Layer_FindElement(CRoom* room, int32_t id, CLayer** outLayer) {
    if (!room) return nullptr;
    RoomLayers& layers = room->layers;
    CLayerElement* element = layers.lastFound;
    if (!element || element->id != id) {
        CLayerElement** found = layers.elementMap.FindValue(id);
        element = found ? *found : nullptr;
        // A failed search leaves the cache as it was. `outLayer` is written only on success, so
        // the caller must set its own value for the other case.
        if (element) layers.lastFound = element;
    }
    if (element && outLayer) *outLayer = element->layer;
    return element;
}

CLayerElement* Layer_FindElementByName(CLayer* layer, const char* name) {
    if (!layer || !name) return nullptr;
    for (CLayerElement* e = layer->elements.first; e; e = e->next)
        if (Layer_NamesMatch(e->name, name)) return e;
    return nullptr;
}

CLayerElement* Layer_FindElementOnLayer(CLayer* layer, int32_t id) {
    if (!layer) return nullptr;
    for (CLayerElement* e = layer->elements.first; e; e = e->next)
        if (e->id == id) return e;
    return nullptr;
}

void Layer_MoveElement(CRoom* room, CLayerElement* element, CLayer* target) {
    // A move to the layer it is already on changes nothing, not even its place in the order. The
    // id map needs no update, as id and element stay the same.
    if (!room || !element || !target || element->layer == target) return;
    if (element->layer) element->layer->elements.Unlink(element);
    if (element->kind == LAYERELEMENT_INSTANCE) {
        CInstance* instance = static_cast<CLayerInstanceElement*>(element)->instance;
        if (instance) {
            instance->layer = target->id;
            instance->on_layer = true;
        }
    }
    target->elements.Append(element);
    element->layer = target;
}

CLayerParticleElement* Layer_NewParticleSystemElement() { return Layer_ParticlePool().Take(); }
