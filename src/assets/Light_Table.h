// The eight script lights and the ambient colour, with the lighting switch.
//
// The direction, position, colour and enabled values live in g_GRShaderLights, where the built-in
// shader uniforms read them; the light kind and the lighting switch are kept here. Every change
// is also handed to the device's fixed-function lights (GR_Light_*). Colours are 0xBBGGRR.
// Main thread only.
#pragma once
#include <cstdint>

inline constexpr int32_t LIGHT_COUNT = 8;
inline constexpr int32_t LIGHT_DIRECTION = 0;
inline constexpr int32_t LIGHT_POINT = 1;

struct GR_LightTable {
    uint8_t lighting = 0;
    int32_t type[LIGHT_COUNT] = {};
};
extern GR_LightTable g_GRLightTable;

// False for an index outside 0..7 (negative ones included).
bool Light_IndexValid(int32_t index);
void Light_SetAmbient(uint32_t colour);
uint32_t Light_GetAmbient();
// The direction is stored as given divided by its length; a zero direction is stored as zero and
// lights nothing (no division by its length).
void Light_DefineDirection(int32_t index, float dx, float dy, float dz, uint32_t colour);
void Light_DefinePoint(int32_t index, float x, float y, float z, float range, uint32_t colour);
void Light_Enable(int32_t index, bool on);
void Light_SetLighting(bool on);
bool Light_GetLighting();
// enabled, kind, the four position-and-range values of a point light or the direction of a
// directional one, and the colour packed red in the low byte, alpha in the high one.
void Light_Get(int32_t index, double out[7]);
// Both records back to their start.
void Light_ResetState();
