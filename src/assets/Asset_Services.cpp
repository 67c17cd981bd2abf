// STAND-IN for particles and skeletons; see the header.
#include "assets/Asset_Services.h"

CSkeletonInstance* CSkeletonInstance::Create(const CSprite*) { return new CSkeletonInstance(); }
CSkeletonInstance* CSkeletonInstance::Clone() const { return new CSkeletonInstance(*this); }
bool CSkeletonInstance::GetBoundingBox(const SkeletonPose&, int32_t*) const { return false; }
bool CSkeletonInstance::CollidePoint(const SkeletonPose&, double, double) const { return true; }
bool CSkeletonInstance::CollideRectangle(const SkeletonPose&, double, double, double, double) const { return true; }
bool CSkeletonInstance::CollideEllipse(const SkeletonPose&, double, double, double, double) const { return true; }
bool CSkeletonInstance::CollideLine(const SkeletonPose&, double, double, double, double) const { return true; }
bool CSkeletonInstance::CollideInstance(const SkeletonPose&, const CSkeletonInstance&, const SkeletonPose&) const {
    return true;
}
bool CSkeletonInstance::CollideSprite(const SkeletonPose&, const CSprite&, const SpritePose&) const { return true; }

void Particle_FreeAll() {}
void Particle_InitShapes() {}
void Particle_UpdateAll() {}
void Particle_Shutdown() {}
void ParticleSystem_AttachLayers() {}
void ParticleSystem_DetachLayers() {}
void Effect_Clear() {}

void Particle_RegisterBuiltins() {}

namespace {
// The next index of each kind the stand-in hands out.
struct ParticleCounters {
    int32_t systems = 0;
    int32_t types = 0;
    int32_t emitters = 0;
} g_particleCounters;
}  // namespace

bool Sprite_ReplaceKeepingFlags(int32_t, const char*, int32_t) { return false; }
void Effect_Create(bool, int32_t, float, float, int32_t, int32_t) {}

int32_t Particle_SystemCreate() { return g_particleCounters.systems++; }
void ParticleSystem_Reset(int32_t) {}
void ParticleSystem_SetDepth(int32_t, float) {}
void ParticleSystem_Destroy(int32_t) {}
void ParticleSystem_ClearParticles(int32_t) {}
int32_t Particle_TypeCreate() { return g_particleCounters.types++; }
void ParticleType_SetShape(int32_t, int32_t) {}
void ParticleType_SetSprite(int32_t, int32_t, bool, bool, bool) {}
void ParticleType_SetSize(int32_t, float, float, float, float) {}
void ParticleType_SetColour2(int32_t, int32_t, int32_t) {}
void ParticleType_SetColourMix(int32_t, int32_t, int32_t) {}
void ParticleType_SetAlpha2(int32_t, float, float) {}
void ParticleType_SetLife(int32_t, int32_t, int32_t) {}
void ParticleType_SetSpeed(int32_t, float, float, float, float) {}
void ParticleType_SetDirection(int32_t, float, float, float, float) {}
void ParticleType_SetGravity(int32_t, float, float) {}
void ParticleType_SetStep(int32_t, int32_t, int32_t) {}
void ParticleType_SetDeath(int32_t, int32_t, int32_t) {}
int32_t ParticleEmitter_Create(int32_t) { return g_particleCounters.emitters++; }
void ParticleEmitter_SetRegion(int32_t, int32_t, float, float, float, float, int32_t, int32_t) {}
void ParticleEmitter_Destroy(int32_t, int32_t) {}
void ParticleEmitter_Burst(int32_t, int32_t, int32_t, int32_t) {}
void ParticleEmitter_SetStream(int32_t, int32_t, int32_t, int32_t) {}
