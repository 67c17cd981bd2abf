// Effects: twelve ready-made particle displays in three sizes and any colour, made in two particle
// systems of their own (one drawn below everything, one above) with 35 particle types that they
// create once and set up anew on every call. Main thread only.
#pragma once
#include <cstdint>

inline constexpr int32_t EFFECT_TYPES = 35;
inline constexpr float EFFECT_BELOW_DEPTH = 100000, EFFECT_BELOW_LAYER_DEPTH = 50, EFFECT_ABOVE_DEPTH = -100000;

// An effect of a kind 0..11 (ef_explosion .. ef_snow) at (x, y); size 0 small, 2 large, anything
// else medium; colour 0xBBGGRR. Other kinds make the systems and types but no particles.
void Effect_Create(bool above, int32_t kind, float x, float y, int32_t size, int32_t colour);
// Every effect particle gone; the systems stay.
void Effect_Clear();
// The two systems made when missing, and the types when any of them is gone.
void Effect_Setup();
// Effects are tuned for 30 steps a second: speeds are multiplied by this and lives divided.
float Effect_SpeedFactor();
// The systems (-1 before the first effect) and the types in their order (-1 before).
int32_t Effect_BelowSystem();
int32_t Effect_AboveSystem();
int32_t Effect_Type(int32_t n);
// Forgets the systems and types (they stay in the particle tables).
void Effect_ResetState();
