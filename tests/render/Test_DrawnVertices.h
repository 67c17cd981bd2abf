// What the recording device drew, vertex by vertex: the batch is flushed and each draw call's
// vertices are read back as positions, colours and texture coordinates. And the layer format
// with room hooks of a test's own.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "os/OS_GfxRecord.h"
#include "render/GR_Batch.h"
#include "render/GR_RoomHooks.h"
#include "render/GR_Transform.h"

namespace rendertest {

struct DrawnVertex {
    float x = 0, y = 0, z = 0;
    uint32_t colour = 0;
    float u = 0, v = 0;
};

struct Drawn {
    int32_t kind = 0;
    uint32_t stride = 0;
    std::vector<DrawnVertex> vertices;
};

// The draws since the last call; 16-byte vertices have no texture coordinates.
inline std::vector<Drawn> TakeDrawn() {
    GR_Batch_Flush();
    std::vector<Drawn> drawn;
    for (const OS_GfxRecordDraw& draw : OS_GfxRecord_TakeDraws()) {
        Drawn d{draw.kind, draw.stride, {}};
        for (size_t at = 0; draw.stride >= 16 && at + draw.stride <= draw.vertices.size(); at += draw.stride) {
            DrawnVertex v;
            std::memcpy(&v, &draw.vertices[at], draw.stride >= sizeof(DrawnVertex) ? sizeof(DrawnVertex) : 16);
            d.vertices.push_back(v);
        }
        drawn.push_back(d);
    }
    return drawn;
}

// The layer format with room hooks installed, for as long as it lives.
class LayerFormat {
public:
    explicit LayerFormat(const GR_RoomHooks& hooks) {
        Layers_InUse = true;
        GR_InstallRoomHooks(hooks);
    }
    ~LayerFormat() {
        Layers_InUse = false;
        GR_InstallRoomHooks({});
    }
    LayerFormat(const LayerFormat&) = delete;
    LayerFormat& operator=(const LayerFormat&) = delete;
};

struct XY {
    float x, y;
};

// The positions, each within a thousandth of a pixel.
inline void ExpectPositions(const std::vector<DrawnVertex>& vertices, const std::vector<XY>& expected) {
    ASSERT_EQ(vertices.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(vertices[i].x, expected[i].x, 1e-3) << "vertex " << i;
        EXPECT_NEAR(vertices[i].y, expected[i].y, 1e-3) << "vertex " << i;
    }
}

}  // namespace rendertest
