// Ready-made layers and elements. Each sort has a free list that grows by a count that doubles
// at every growth, so that making and destroying elements during play allocates nothing once a
// pool has reached its working size. Pooled objects live until the pools are freed (a new game).
// The pools themselves are never destroyed: rooms that a program leaves behind at exit return
// their layers into them while the statics are torn down.
#pragma once
#include <cstdint>
#include <vector>

#include "room/Layer_Types.h"

template <typename T>
class LayerPool {
public:
    explicit LayerPool(int32_t initialCount) : initial_(initialCount) {}
    LayerPool(const LayerPool&) = delete;
    LayerPool& operator=(const LayerPool&) = delete;

    // An object at its defaults. An empty free list first gets growth-count new objects.
    T* Take() {
        if (free_.empty()) {
            if (growth_ == 0) growth_ = initial_;
            for (int32_t i = 0; i < growth_; ++i) free_.push_back(new T());
            growth_ *= 2;
        }
        T* object = free_.back();
        free_.pop_back();
        return object;
    }
    // Back to its defaults and onto the free list. What the object owns must be released first.
    void Return(T* object) {
        *object = T();
        free_.push_back(object);
    }
    // Frees the free list; the next take starts again from the initial count.
    void Free() {
        for (T* object : free_) delete object;
        free_.clear();
        growth_ = 0;
    }
    size_t FreeCount() const { return free_.size(); }

private:
    int32_t initial_;
    int32_t growth_ = 0;  // 0: not set up; set up at the first take
    std::vector<T*> free_;
};

LayerPool<CLayer>& Layer_LayerPool();
LayerPool<CLayerBackgroundElement>& Layer_BackgroundPool();
LayerPool<CLayerInstanceElement>& Layer_InstancePool();
LayerPool<CLayerSpriteElement>& Layer_SpritePool();
LayerPool<CLayerTilemapElement>& Layer_TilemapPool();
LayerPool<CLayerParticleElement>& Layer_ParticlePool();
LayerPool<CLayerTileElement>& Layer_TilePool();

// Returns an element (whose owned data is already released) to the pool of its kind.
void Layer_ReturnElement(CLayerElement* element);
// Frees every pool's free list.
void Layer_FreePools();
