// STAND-IN for sprites, particles and skeletons; see the header.
#include "assets/Asset_Services.h"

#include <cstddef>
#include <cstring>
#include <vector>

namespace {
std::vector<CSprite> g_sprites;
}  // namespace

bool CSprite::CollidePoint(const SpritePose&, int32_t, int32_t) const { return true; }
bool CSprite::CollideRectangle(const SpritePose&, int32_t, int32_t, int32_t, int32_t) const { return true; }
bool CSprite::CollideEllipse(const SpritePose&, int32_t, int32_t, int32_t, int32_t) const { return true; }
bool CSprite::CollideLine(const SpritePose&, int32_t, int32_t, int32_t, int32_t) const { return true; }
bool CSprite::PreciseCollision(const SpritePose&, const CSprite&, const SpritePose&) const { return true; }

bool Sprite_IsValid(int32_t index) { return index >= 0 && size_t(index) < g_sprites.size(); }

const CSprite* Sprite_Get(int32_t index) { return Sprite_IsValid(index) ? &g_sprites[size_t(index)] : nullptr; }

int32_t Sprite_FindByName(const char* name) {
    for (size_t i = 0; name && i < g_sprites.size(); ++i)
        if (g_sprites[i].m_pName && std::strcmp(g_sprites[i].m_pName, name) == 0) return int32_t(i);
    return -1;
}

const char* Sprite_GetName(int32_t index) {
    const CSprite* sprite = Sprite_Get(index);
    return sprite && sprite->m_pName ? sprite->m_pName : "<undefined>";
}

int32_t Sprite_StandInAdd(const CSprite& sprite) {
    g_sprites.push_back(sprite);
    return int32_t(g_sprites.size() - 1);
}

void Sprite_FreeAll() { g_sprites.clear(); }
void Sprite_InitTextures() {}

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

void Graphics_RegisterBuiltins() {}
void D3D_RegisterBuiltins() {}
void Particle_RegisterBuiltins() {}

namespace {
// The next index of each kind the stand-in hands out.
struct ParticleCounters {
    int32_t systems = 0;
    int32_t types = 0;
    int32_t emitters = 0;
} g_particleCounters;
}  // namespace

void Sprite_DrawExt(int32_t, int32_t, float, float, float, float, float, int32_t, float) {}
void Sprite_DrawGeneral(int32_t, int32_t, float, float, float, float, float, float, float, float, float,
                        const uint32_t*, float) {}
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
