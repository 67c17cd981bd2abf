// Particle types, systems and emitters: the records, the tables that hold them by index, one step
// of a system, the emitters' bursts, drawing with the fourteen shape textures, and the layer
// elements of systems in the layer format. Types, systems and emitters live until destroyed or
// until shut-down, across room changes. Every operation ignores a missing index. Main thread only.
#pragma once
#include <cstdint>

struct DeviceTexture;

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
// The id of the system's layer element, -1 for none or a missing system.
int32_t ParticleSystem_ElementId(int32_t system);
// Draws the particles now, whatever the automatic draw (Particle_Draw.cpp).
void ParticleSystem_Render(int32_t system);
// The same only while the system draws automatically (a particle-system layer element's draw).
void ParticleSystem_Draw(int32_t system);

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
// Every type and system freed and the shape textures released.
void Particle_Shutdown();
// A number no other type has had, given at creation: tells a type from one that later took its
// slot. 0 for a missing type.
uint32_t ParticleType_Serial(int32_t type);

// ---- legacy rooms: systems drawn automatically, merged with instances and tiles by depth ----
inline constexpr float PARTICLE_NO_DEPTH = -1e9f;
// The highest depth among the systems with automatic draw; PARTICLE_NO_DEPTH when none.
float ParticleSystem_MaxAutoDrawDepth();
// The highest such depth strictly below `depth`; PARTICLE_NO_DEPTH when none.
float ParticleSystem_NextAutoDrawDepth(float depth);
// Renders, in index order, every system with automatic draw within 0.01 of `depth`.
void ParticleSystem_DrawAtDepth(float depth);

// ---- shapes (Particle_Shapes.cpp) ----
inline constexpr int32_t PARTICLE_SHAPES = 14;
// The shape textures from the built-in images compiled into the program (after the device).
void Particle_InitShapes();
// The texture of a shape 0..13; null when it could not be made or the shapes are not made yet.
DeviceTexture* Particle_ShapeTexture(int32_t shape);
void Particle_FreeShapes();

// ---- layer binding (the layer format) ----
// What the particle module asks of the room, which sits above it: the room installs the hooks at
// start-up. With a hook left null systems get no layer elements and the room speed reads 0.
struct ParticleRoomHooks {
    // A particle-system element for the system added at that depth to the current room, on a
    // dynamic layer (made when missing); its id, -1 when there is no room.
    int32_t (*addElement)(int32_t system, float depth) = nullptr;
    // The element of that id taken off the current room, its dynamic layer too when left empty.
    void (*removeElement)(int32_t id) = nullptr;
    // The current room's speed; 0 without a room.
    int32_t (*roomSpeed)() = nullptr;
};
void Particle_InstallRoomHooks(const ParticleRoomHooks& hooks);
const ParticleRoomHooks& Particle_RoomHooks();
// Room entry: every system without an element gets one on the new room.
void ParticleSystem_AttachLayers();
// Room end: every system's element is taken off.
void ParticleSystem_DetachLayers();

// Registers the 61 particle and effect builtins in their order (Function_Particle*.cpp).
void Particle_RegisterBuiltins();
