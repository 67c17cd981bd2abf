// STAND-IN for particles; see the header.
#include "assets/Asset_Services.h"

// These five calls do nothing and change no state, so a caller may make them in whatever order
// suits it.
void Particle_InitShapes() {}
void ParticleSystem_AttachLayers() {}
void ParticleSystem_DetachLayers() {}
void Effect_Clear() {}
void ParticleSystem_Draw(int32_t) {}

void Particle_RegisterBuiltins() {}

bool Sprite_ReplaceKeepingFlags(int32_t, const char*, int32_t) { return false; }
void Effect_Create(bool, int32_t, float, float, int32_t, int32_t) {}

