// The device's fixed-function lights, and the light values the built-in uniforms read.
#include "render/GR_Batch.h"
#include "render/GR_Device.h"
#include "render/GR_Shader.h"

GR_ShaderLightSources g_GRShaderLights;

namespace {

int32_t LightIndex(int32_t index) { return ((index % GFX_MAX_LIGHTS) + GFX_MAX_LIGHTS) % GFX_MAX_LIGHTS; }

// The colour's red, green and blue bytes (0xBBGGRR), alpha 0.
GfxColourValue Diffuse(uint32_t colour) {
    return GfxColourValue{float(colour & 0xFF) / 255.0f, float(colour >> 8 & 0xFF) / 255.0f,
                          float(colour >> 16 & 0xFF) / 255.0f, 0.0f};
}

// The device, with the vertices batched so far drawn under the lights they were batched with.
IGfxDevice* LightDevice() {
    IGfxDevice* device = GR_Device();
    if (device) GR_Batch_Flush();
    return device;
}

// Sends a light with the colour's diffuse part.
void DefineLight(int32_t index, GfxLight light, uint32_t colour) {
    IGfxDevice* device = LightDevice();
    if (!device) return;
    light.diffuse = Diffuse(colour);
    device->SetLight(LightIndex(index), light);
}

}  // namespace

void GR_Light_SetAmbient(uint32_t colour) {
    IGfxDevice* device = LightDevice();
    if (!device) return;
    GfxMaterial material;
    material.diffuse = material.ambient = material.specular = GfxColourValue{1, 1, 1, 1};
    material.power = 1;
    device->SetMaterial(material);
    device->SetRenderState(GFX_RS_AMBIENT, (colour & 0xFF00FF00u) | (colour & 0xFF) << 16 | (colour >> 16 & 0xFF));
}

void GR_Light_DefineDirection(int32_t index, float x, float y, float z, uint32_t colour) {
    GfxLight light;
    light.type = GFX_LIGHT_DIRECTIONAL;
    light.direction[0] = x, light.direction[1] = y, light.direction[2] = z;
    DefineLight(index, light, colour);
}

void GR_Light_DefinePoint(int32_t index, float x, float y, float z, float range, uint32_t colour) {
    GfxLight light;
    light.type = GFX_LIGHT_POINT;
    light.position[0] = x, light.position[1] = y, light.position[2] = z;
    light.range = range;
    light.attenuation0 = 1.0f;
    light.attenuation1 = range > 0 ? 1.0f / range : 0.0f;
    DefineLight(index, light, colour);
}

void GR_Light_Enable(int32_t index, bool on) {
    if (IGfxDevice* device = LightDevice()) device->LightEnable(LightIndex(index), on);
}
