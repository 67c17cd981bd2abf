// The fourteen particle shapes: 64 x 64 white images with the shape in alpha, compiled into the
// program (made by content/tools/particle_shapes.py) and turned into textures once the device
// exists. They live in texture slots, so that a device texture freed with the texture table is
// never drawn from: a slot that no longer holds the texture made for it draws nothing.
#include <array>

#include "assets/Particle_Main.h"
#include "render/GR_Texture.h"

#ifndef QX_PARTICLE_SHAPES_DIR
#error "QX_PARTICLE_SHAPES_DIR names the folder of the particle shapes"
#endif

// The assembler takes the images in whole, one after the other; each label starts one and the
// last one ends them.
#define QX_SHAPE(n)                                                                                                 \
    ".globl qx_particle_shape_" #n "\n"                                                                              \
    "qx_particle_shape_" #n ":\n"                                                                                    \
    ".incbin \"" QX_PARTICLE_SHAPES_DIR "/shape_" #n ".png\"\n"
asm(".section .rodata\n" QX_SHAPE(0) QX_SHAPE(1) QX_SHAPE(2) QX_SHAPE(3) QX_SHAPE(4) QX_SHAPE(5) QX_SHAPE(6)
        QX_SHAPE(7) QX_SHAPE(8) QX_SHAPE(9) QX_SHAPE(10) QX_SHAPE(11) QX_SHAPE(12) QX_SHAPE(13)
    ".globl qx_particle_shapes_end\n"
    "qx_particle_shapes_end:\n"
    ".previous\n");
#undef QX_SHAPE

extern "C" const uint8_t qx_particle_shape_0[], qx_particle_shape_1[], qx_particle_shape_2[], qx_particle_shape_3[],
    qx_particle_shape_4[], qx_particle_shape_5[], qx_particle_shape_6[], qx_particle_shape_7[], qx_particle_shape_8[],
    qx_particle_shape_9[], qx_particle_shape_10[], qx_particle_shape_11[], qx_particle_shape_12[],
    qx_particle_shape_13[], qx_particle_shapes_end[];

namespace {

// Where each image starts; the next one's start ends it.
const std::array<const uint8_t*, PARTICLE_SHAPES + 1> kImages = {
    qx_particle_shape_0,  qx_particle_shape_1,  qx_particle_shape_2,  qx_particle_shape_3, qx_particle_shape_4,
    qx_particle_shape_5,  qx_particle_shape_6,  qx_particle_shape_7,  qx_particle_shape_8, qx_particle_shape_9,
    qx_particle_shape_10, qx_particle_shape_11, qx_particle_shape_12, qx_particle_shape_13, qx_particle_shapes_end};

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
        const auto size = static_cast<uint32_t>(kImages[size_t(n) + 1] - kImages[size_t(n)]);
        const int32_t slot = GR_Texture_CreateFromPNG(kImages[size_t(n)], size, false);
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
