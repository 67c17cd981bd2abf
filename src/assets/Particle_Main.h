// Particle types, systems and emitters: the records, the tables that hold them by index, one step
// of a system and the emitters' bursts. Types, systems and emitters live until destroyed or until
// shut-down, across room changes. Every operation ignores a missing index. Main thread only.
// Drawing, the shape textures and layer binding are still to come (Asset_Services).
#pragma once
#include <cstdint>

// Shapes and sprites, size, motion, colour and alpha over the life, and the spawns.
struct ParticleType {
    int32_t sprite;
    bool animate, stretch, randomFrame;
    int32_t shape;
    float sizeMin, sizeMax, sizeIncrement, sizeWiggle;
    float xscale, yscale;
    int32_t lifeMin, lifeMax;
    int32_t deathType, deathNumber;
    int32_t stepType, stepNumber;
    float speedMin, speedMax, speedIncrement, speedWiggle;
    float directionMin, directionMax, directionIncrement, directionWiggle;
    float gravityAmount, gravityDirection;
    float orientationMin, orientationMax, orientationIncrement, orientationWiggle;
    bool orientationRelative;
    int32_t colourMode;
    int32_t colour[6];
    float alphaStart, alphaMiddle, alphaEnd;
    bool additive;
};

struct Particle {
    bool alive;
    int32_t type;
    int32_t age, life;
    float x, y, speed, direction, angle;
    int32_t colour;
    float alpha, size;
    int32_t frameOffset, seed;
};

struct ParticleEmitter {
    bool inUse;
    int32_t streamNumber;
    float xmin, xmax, ymin, ymax;
    int32_t distribution, shape, streamType;
};

// The most particles one life pass examines beyond those present at its start: particles spawned
// later wait for the next pass, so types that spawn each other every step cannot hang the frame.
constexpr int32_t PARTICLE_SPAWNS_PER_PASS = 10000;

// ---- types ----
int32_t Particle_TypeCreate();
void ParticleType_Destroy(int32_t type);
bool ParticleType_Exists(int32_t type);
// Restores the defaults, keeping the additive flag and colour words 4 to 6.
void ParticleType_Reset(int32_t type);
// The record, null when missing.
const ParticleType* ParticleType_Get(int32_t type);
void ParticleType_SetShape(int32_t type, int32_t shape);
void ParticleType_SetSprite(int32_t type, int32_t sprite, bool animate, bool stretch, bool random);
void ParticleType_SetSize(int32_t type, float min, float max, float increment, float wiggle);
void ParticleType_SetScale(int32_t type, float xscale, float yscale);
void ParticleType_SetLife(int32_t type, int32_t min, int32_t max);
void ParticleType_SetStep(int32_t type, int32_t number, int32_t stepType);
void ParticleType_SetDeath(int32_t type, int32_t number, int32_t deathType);
void ParticleType_SetSpeed(int32_t type, float min, float max, float increment, float wiggle);
void ParticleType_SetDirection(int32_t type, float min, float max, float increment, float wiggle);
void ParticleType_SetOrientation(int32_t type, float min, float max, float increment, float wiggle, bool relative);
void ParticleType_SetGravity(int32_t type, float amount, float direction);
void ParticleType_SetColour1(int32_t type, int32_t colour1);
void ParticleType_SetColour2(int32_t type, int32_t colour1, int32_t colour2);
void ParticleType_SetColour3(int32_t type, int32_t colour1, int32_t colour2, int32_t colour3);
void ParticleType_SetColourRGB(int32_t type, int32_t rmin, int32_t rmax, int32_t gmin, int32_t gmax, int32_t bmin,
                               int32_t bmax);
void ParticleType_SetColourHSV(int32_t type, int32_t hmin, int32_t hmax, int32_t smin, int32_t smax, int32_t vmin,
                               int32_t vmax);
void ParticleType_SetColourMix(int32_t type, int32_t colour1, int32_t colour2);
void ParticleType_SetAlpha1(int32_t type, float alpha);
void ParticleType_SetAlpha2(int32_t type, float alpha1, float alpha2);
void ParticleType_SetAlpha3(int32_t type, float start, float middle, float end);
void ParticleType_SetBlend(int32_t type, bool additive);

// ---- systems ----
int32_t Particle_SystemCreate();
void ParticleSystem_Destroy(int32_t system);
bool ParticleSystem_Exists(int32_t system);
// Frees the particles and emitters and restores the defaults.
void ParticleSystem_Reset(int32_t system);
void ParticleSystem_SetDrawOrder(int32_t system, bool oldToNew);
void ParticleSystem_SetDepth(int32_t system, float depth);
void ParticleSystem_SetPosition(int32_t system, float x, float y);
void ParticleSystem_SetAutoUpdate(int32_t system, bool on);
void ParticleSystem_SetAutoDraw(int32_t system, bool on);
// One step, whatever the automatic update.
void ParticleSystem_Update(int32_t system);
void ParticleSystem_ClearParticles(int32_t system);
int32_t ParticleSystem_ParticleCount(int32_t system);
// The settings read back: draw order, depth, offset, automatic update and draw.
struct ParticleSystemSettings {
    bool oldToNew;
    float depth, x, y;
    bool autoUpdate, autoDraw;
};
bool ParticleSystem_GetSettings(int32_t system, ParticleSystemSettings* out);
// The live particles, oldest first (null when missing); valid until the system changes.
const Particle* ParticleSystem_Particles(int32_t system, int32_t* count);

// ---- particles ----
void Particle_CreateParticles(int32_t system, float x, float y, int32_t type, int32_t number);
void Particle_CreateParticlesColour(int32_t system, float x, float y, int32_t type, int32_t colour, int32_t number);
// A value from [min, max) by distribution (0 linear, 1 gaussian, 2 inverse gaussian); min when
// the range is empty or reversed.
float Particle_RandomByDistribution(float min, float max, int32_t distribution);

// ---- emitters ----
int32_t ParticleEmitter_Create(int32_t system);
void ParticleEmitter_Destroy(int32_t system, int32_t emitter);
void ParticleEmitter_DestroyAll(int32_t system);
bool ParticleEmitter_Exists(int32_t system, int32_t emitter);
void ParticleEmitter_Clear(int32_t system, int32_t emitter);
void ParticleEmitter_SetRegion(int32_t system, int32_t emitter, float xmin, float xmax, float ymin, float ymax,
                               int32_t shape, int32_t distribution);
void ParticleEmitter_SetStream(int32_t system, int32_t emitter, int32_t type, int32_t number);
void ParticleEmitter_Burst(int32_t system, int32_t emitter, int32_t type, int32_t number);

// ---- module ----
// Every system with automatic update advances one step, in index order.
void Particle_UpdateAll();
// Every type and system freed.
void Particle_FreeAll();
void Particle_Shutdown();
