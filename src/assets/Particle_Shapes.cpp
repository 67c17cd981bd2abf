// The fourteen particle shapes: 64 x 64 white images with the shape in alpha, built-in images 1
// to 14 (made by content/tools/particle_shapes.py), turned into textures once the device exists.
// They live in texture slots, so that a device texture freed with the texture table is never
// drawn from: a slot that no longer holds the texture made for it draws nothing.
#include <array>

#include "assets/BuiltinImages_Table.h"
#include "assets/Particle_Main.h"
#include "render/GR_Texture.h"

namespace {

// Each shape's slot and the device texture made for it (null when it could not be made).
struct ShapeTexture {
    int32_t slot = -1;
    DeviceTexture* texture = nullptr;
};
std::array<ShapeTexture, PARTICLE_SHAPES> g_shapes;

}  // namespace

void Particle_InitShapes() {
    Particle_FreeShapes();
    for (int32_t n = 0; n < PARTICLE_SHAPES; ++n) {
        const int32_t slot = BuiltinImages_CreateTexture(BUILTIN_IMAGE_FIRST_SHAPE + n);
        g_shapes[size_t(n)] = {slot, GR_Texture_GetDevice(slot)};
    }
}

DeviceTexture* Particle_ShapeTexture(int32_t shape) {
    if (shape < 0 || shape >= PARTICLE_SHAPES) return nullptr;
    const ShapeTexture& s = g_shapes[size_t(shape)];
    if (!s.texture || GR_Texture_GetDevice(s.slot) != s.texture) return nullptr;
    return s.texture;
}

void Particle_FreeShapes() {
    for (int32_t n = 0; n < PARTICLE_SHAPES; ++n) {
        if (Particle_ShapeTexture(n)) GR_Texture_Free(g_shapes[size_t(n)].slot);
        g_shapes[size_t(n)] = {};
    }
}
