// The records of a room's layers: the layer, the element head and its six kinds, the owned data
// of a background element, the intrusive lists that hold them and the layer state every room
// carries. The operations on them are in Layer_Core.h (layers and elements), Layer_Room.h (a
// room's run-time layers) and Tilemap_Data.h (tile words).
#pragma once
#include <cstdint>

#include "core/HashMap.h"
#include "core/Timing_Clock.h"

class CInstance;

enum LayerElementKind : int32_t {
    LAYERELEMENT_BACKGROUND = 1,
    LAYERELEMENT_INSTANCE = 2,
    // 3 is reserved: no element of that kind is ever made.
    LAYERELEMENT_SPRITE = 4,
    LAYERELEMENT_TILEMAP = 5,
    LAYERELEMENT_PARTICLESYSTEM = 6,
    LAYERELEMENT_TILE = 7,
};

// An intrusive doubly linked list {first, last, count} of nodes with `next` and `previous`. It
// owns nothing: nodes come from and go back to their pools.
template <typename T>
struct LayerList {
    T* first = nullptr;
    T* last = nullptr;
    int32_t count = 0;

    void Append(T* node) { InsertAfter(last, node); }
    void Prepend(T* node) { InsertAfter(nullptr, node); }
    // After `at`; a null `at` puts the node at the front.
    void InsertAfter(T* at, T* node) {
        node->previous = at;
        node->next = at ? at->next : first;
        (node->next ? node->next->previous : last) = node;
        (at ? at->next : first) = node;
        ++count;
    }
    void Unlink(T* node) {
        (node->previous ? node->previous->next : first) = node->next;
        (node->next ? node->next->previous : last) = node->previous;
        node->next = node->previous = nullptr;
        --count;
    }
    // Moves every node of `other` to this list's end, in order.
    void AppendAll(LayerList& other) {
        while (other.first) {
            T* node = other.first;
            other.Unlink(node);
            Append(node);
        }
    }
};

struct CLayer;

// The head every element kind shares.
struct CLayerElement {
    explicit CLayerElement(int32_t elementKind) : kind(elementKind) {}

    int32_t kind;
    int32_t id = -1;       // unique among all elements; -1 while pooled
    bool bound = false;    // its run-time link (an instance element's instance) is made
    const char* name = nullptr;  // not owned: the layer's name or a text of the data image
    CLayer* layer = nullptr;
    CLayerElement* next = nullptr;
    CLayerElement* previous = nullptr;
};

// What a background element draws: a sprite over the room, tiled or stretched.
struct LayerBackgroundData {
    bool visible = true;
    bool foreground = false;
    int32_t sprite = -1;
    bool htiled = false, vtiled = false;
    float xscale = 1, yscale = 1;
    uint32_t blend = 0xFFFFFFFF;
    float alpha = 1;
    float imageIndex = 0;
    float imageSpeed = 0;
};

struct CLayerBackgroundElement : CLayerElement {
    CLayerBackgroundElement() : CLayerElement(LAYERELEMENT_BACKGROUND) {}
    LayerBackgroundData* data = nullptr;  // owned
};

struct CLayerInstanceElement : CLayerElement {
    CLayerInstanceElement() : CLayerElement(LAYERELEMENT_INSTANCE) {}
    int32_t instanceId = -1;
    CInstance* instance = nullptr;  // while bound
};

struct CLayerSpriteElement : CLayerElement {
    CLayerSpriteElement() : CLayerElement(LAYERELEMENT_SPRITE) {}
    int32_t sprite = -1;
    float imageIndex = 0, imageSpeed = 1;
    float xscale = 1, yscale = 1;
    float angle = 0;  // degrees
    uint32_t blend = 0xFFFFFFFF;
    float alpha = 1;
    float x = 0, y = 0;
};

struct CLayerTilemapElement : CLayerElement {
    CLayerTilemapElement() : CLayerElement(LAYERELEMENT_TILEMAP) {}
    int32_t tileset = -1;  // a background index
    float x = 0, y = 0;
    int32_t width = 0, height = 0;  // cells
    int32_t frame = 0;
    // width x height words, row-major; null for a tilemap of size 0. Words read from the data
    // image are used in place in the runner's copy of it; others are owned.
    uint32_t* tiles = nullptr;
    bool ownsTiles = false;
    uint32_t mask = 0x7FFFFFFF;
};

struct CLayerParticleElement : CLayerElement {
    CLayerParticleElement() : CLayerElement(LAYERELEMENT_PARTICLESYSTEM) {}
    int32_t system = -1;
};

struct CLayerTileElement : CLayerElement {
    CLayerTileElement() : CLayerElement(LAYERELEMENT_TILE) {}
    bool visible = true;
    int32_t sprite = -1;
    float x = 0, y = 0;
    int32_t width = 0, height = 0;
    float xscale = 1, yscale = 1;
    uint32_t blend = 0xFFFFFFFF;
    float alpha = 1;
    int32_t left = 0, top = 0;
};

struct CLayer {
    int32_t id = -1;    // unique among the layers of a room; -1 while pooled
    int32_t depth = 0;  // a smaller depth is nearer the viewer
    float x = 0, y = 0;
    float hspeed = 0, vspeed = 0;
    bool visible = true;
    bool dynamic = false;  // made for an instance depth or a particle system; never named
    // Null for an unnamed layer; a name of the data image is used in place, any other is owned.
    const char* name = nullptr;
    bool ownsName = false;
    int32_t beginScript = -1, endScript = -1;
    int32_t shader = -1;
    CFrameTimer timer;
    LayerList<CLayerElement> elements;
    CLayer* next = nullptr;
    CLayer* previous = nullptr;
};

// The layer state of a room: its layers sorted by ascending depth, the maps from layer and
// element ids, and the element found by id last.
struct RoomLayers {
    static constexpr uint32_t kMapSlots = 128;

    LayerList<CLayer> list;
    CHashMap<int32_t, CLayer*> layerMap{kMapSlots};
    CHashMap<int32_t, CLayerElement*> elementMap{kMapSlots};
    CLayerElement* lastFound = nullptr;
};
