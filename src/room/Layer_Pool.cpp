/*
 * Holds one free list for each concrete layer and element type and hands them out by reference, so
 * that loading, cloning and play draw on the same stock. Objects are taken through the typed
 * accessors; an element known only by its base type goes back through Layer_ReturnElement, which
 * picks the list by the element's kind.
 */
#include "room/Layer_Pool.h"

namespace {

// The sizes a pool starts with: a room holds many tiles and instances, few of anything else.
struct Pools {
    LayerPool<CLayer> layers{32};
    LayerPool<CLayerBackgroundElement> backgrounds{32};
    LayerPool<CLayerInstanceElement> instances{256};
    LayerPool<CLayerSpriteElement> sprites{64};
    LayerPool<CLayerTilemapElement> tilemaps{32};
    LayerPool<CLayerParticleElement> particles{32};
    // The first take makes 1024 tiles; if all are in use at the next growth, 2048 more follow,
    // 3072 in total.
    LayerPool<CLayerTileElement> tiles{1024};
};

Pools& ThePools() {
    // Made on first use and deliberately not deleted, so the pools outlast any static that still
    // returns objects to them.
    static Pools* pools = new Pools();
    return *pools;
}

}  // namespace

LayerPool<CLayer>& Layer_LayerPool() { return ThePools().layers; }
LayerPool<CLayerBackgroundElement>& Layer_BackgroundPool() { return ThePools().backgrounds; }
LayerPool<CLayerInstanceElement>& Layer_InstancePool() { return ThePools().instances; }
LayerPool<CLayerSpriteElement>& Layer_SpritePool() { return ThePools().sprites; }
LayerPool<CLayerTilemapElement>& Layer_TilemapPool() { return ThePools().tilemaps; }
LayerPool<CLayerParticleElement>& Layer_ParticlePool() { return ThePools().particles; }
LayerPool<CLayerTileElement>& Layer_TilePool() { return ThePools().tiles; }

// The kind must match the real type: the cast relies on it, and Return then overwrites the object
// with that type's defaults. An element of another kind is left alone.
void Layer_ReturnElement(CLayerElement* element) {
    switch (element->kind) {
        case LAYERELEMENT_BACKGROUND:
            return Layer_BackgroundPool().Return(static_cast<CLayerBackgroundElement*>(element));
        case LAYERELEMENT_INSTANCE: return Layer_InstancePool().Return(static_cast<CLayerInstanceElement*>(element));
        case LAYERELEMENT_SPRITE: return Layer_SpritePool().Return(static_cast<CLayerSpriteElement*>(element));
        case LAYERELEMENT_TILEMAP: return Layer_TilemapPool().Return(static_cast<CLayerTilemapElement*>(element));
        case LAYERELEMENT_PARTICLESYSTEM:
            return Layer_ParticlePool().Return(static_cast<CLayerParticleElement*>(element));
        case LAYERELEMENT_TILE: return Layer_TilePool().Return(static_cast<CLayerTileElement*>(element));
        default: break;
    }
}

// Objects still in use are on no free list, so they survive this and can be returned afterwards.
void Layer_FreePools() {
    Pools& pools = ThePools();
    pools.layers.Free();
    pools.backgrounds.Free();
    pools.instances.Free();
    pools.sprites.Free();
    pools.tilemaps.Free();
    pools.particles.Free();
    pools.tiles.Free();
}
