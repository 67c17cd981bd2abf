/*
 * Keeps the script lights in two places at once: a record that shaders read and the device's own
 * lights. Each setter writes the record first and then passes the same change to the device, so a
 * new setter has to do both. Reads are answered from the records and never ask the device. Apart
 * from Light_IndexValid nothing here checks an index, so callers must do that before they define,
 * enable or read a light.
 */
#include "assets/Light_Table.h"

#include <cmath>

#include "render/GR_Shader.h"
#include "render/GR_State.h"

GR_LightTable g_GRLightTable;

namespace {

// The single-precision number nearest 1/255: every byte comes back unchanged through Light_Get.
constexpr float kByteToUnit = 0.003921568859368563f;

// Red, green and blue of the 0xBBGGRR colour with an opaque alpha, each in 0..1.
void StoreColour(int32_t index, uint32_t colour) {
    // The index must already be within 0..7, as it goes straight into the array.
    float* out = g_GRShaderLights.colour[index];
    // For 0x0080FF red is 255 and gives 1.0, green is 128 and gives about 0.502, and blue is 0.
    out[0] = float(colour & 0xFF) * kByteToUnit;
    out[1] = float(colour >> 8 & 0xFF) * kByteToUnit;
    out[2] = float(colour >> 16 & 0xFF) * kByteToUnit;
    // The top byte of the given colour is ignored, in step with the 0xFF000000 that the define
    // functions add for the device.
    out[3] = 255.0f * kByteToUnit;
}

void Store4(float* out, float a, float b, float c, float d) {
    out[0] = a, out[1] = b, out[2] = c, out[3] = d;
}

uint32_t PackedColour(int32_t index) {
    uint32_t packed = 0;
    // Slot 0 lands in the low byte and slot 3, the alpha, in the high one. The conversion
    // truncates, so it relies on the exact value of kByteToUnit to get each byte back.
    for (int32_t i = 0; i < 4; ++i) packed |= uint32_t(uint8_t(g_GRShaderLights.colour[index][i] * 255.0f)) << (8 * i);
    return packed;
}

}  // namespace

// The cast turns a negative index into a huge number, -1 into 4294967295, so one comparison covers
// both ends.
bool Light_IndexValid(int32_t index) { return uint32_t(index) < uint32_t(LIGHT_COUNT); }

void Light_SetAmbient(uint32_t colour) {
    g_GRShaderLights.ambient = colour;
    GR_Light_SetAmbient(colour);
}

uint32_t Light_GetAmbient() { return g_GRShaderLights.ambient; }

void Light_DefineDirection(int32_t index, float dx, float dy, float dz, uint32_t colour) {
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    // For (0, 3, 4) the length is 5. The device gets (0, 0.6, 0.8), and the shader record holds
    // the reversed vector with 1 as its fourth value.
    if (length > 0) dx /= length, dy /= length, dz /= length;
    Store4(g_GRShaderLights.direction[index], -dx, -dy, -dz, 1.0f);
    // Clears what an earlier point light left in this slot, so that only one of the two arrays
    // describes the light.
    Store4(g_GRShaderLights.posRange[index], 0, 0, 0, 0);
    StoreColour(index, colour);
    g_GRLightTable.type[index] = LIGHT_DIRECTION;
    GR_Light_DefineDirection(index, dx, dy, dz, colour | 0xFF000000u);
}

// The mirror of the directional case: position and range are filled and the direction is zeroed,
// its fourth value included.
void Light_DefinePoint(int32_t index, float x, float y, float z, float range, uint32_t colour) {
    Store4(g_GRShaderLights.posRange[index], x, y, z, range);
    Store4(g_GRShaderLights.direction[index], 0, 0, 0, 0);
    StoreColour(index, colour);
    g_GRLightTable.type[index] = LIGHT_POINT;
    GR_Light_DefinePoint(index, x, y, z, range, colour | 0xFF000000u);
}

// Touches only the switch, so a light can be turned off and on again without being defined anew.
// It is a float because shaders read it.
void Light_Enable(int32_t index, bool on) {
    g_GRShaderLights.enabled[index] = on ? 1.0f : 0.0f;
    GR_Light_Enable(index, on);
}

void Light_SetLighting(bool on) {
    g_GRLightTable.lighting = on ? 1 : 0;
    GR_State_SetLighting(on);
}

bool Light_GetLighting() { return g_GRLightTable.lighting != 0; }

void Light_Get(int32_t index, double out[7]) {
    // The kind decides which array holds the values; the other one is zero for this light.
    const bool point = g_GRLightTable.type[index] == LIGHT_POINT;
    const float* where = point ? g_GRShaderLights.posRange[index] : g_GRShaderLights.direction[index];
    out[0] = g_GRShaderLights.enabled[index] != 0 ? 1 : 0;
    out[1] = point ? 1 : 0;
    for (int32_t i = 0; i < 4; ++i) out[2 + i] = where[i];
    out[6] = PackedColour(index);
}

// Resets the two records in memory and makes no device call.
void Light_ResetState() {
    g_GRLightTable = GR_LightTable{};
    g_GRShaderLights = GR_ShaderLightSources{};
}
