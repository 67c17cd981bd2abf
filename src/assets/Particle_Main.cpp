// Particle types, systems and emitters: tables by index, one step of a system, bursts.
#include "assets/Particle_Main.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/Console.h"
#include "core/Error_Runtime.h"
#include "core/Profiler_Core.h"
#include "core/Random_Well512.h"
#include "render/GR_Colour.h"
#include "render/GR_Transform.h"

namespace {

constexpr float PI_F = 3.14159265f;

// Particles stay in order of creation, since they are appended and removal keeps the order;
// drawing relies on this. Emitters are addressed by their index, so a destroyed one keeps its
// place.
struct ParticleSystem {
    std::vector<Particle> particles;
    std::vector<ParticleEmitter> emitters;
    bool oldToNew;
    float depth, x, y;
    bool autoUpdate, autoDraw;
    // -1 means the system has no element on a layer.
    int32_t elementId = -1;
};

// The whole module's state: the two tables, an empty slot null, and each type's serial. The serial
// count goes on across a freeing, so no later type repeats a serial.
struct ParticleState {
    std::vector<std::unique_ptr<ParticleType>> types;
    std::vector<uint32_t> typeSerials;
    uint32_t lastSerial = 0;
    std::vector<std::unique_ptr<ParticleSystem>> systems;
} g_particles;

// Empty until Particle_InstallRoomHooks is called, which is why each hook is tested before use.
ParticleRoomHooks g_roomHooks;

// Gives null both for an index out of range and for an empty slot, so callers need a single test.
template <typename T>
T* SlotAt(std::vector<std::unique_ptr<T>>& table, int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(table.size())) return nullptr;
    return table[index].get();
}

// The lowest empty slot, or one appended.
template <typename T>
int32_t TakeSlot(std::vector<std::unique_ptr<T>>& table) {
    // Indexes of destroyed entries are handed out again, so an index kept too long can mean a
    // newer entry. For types the serial tells the two apart.
    for (size_t i = 0; i < table.size(); ++i) {
        if (!table[i]) {
            table[i] = std::make_unique<T>();
            return static_cast<int32_t>(i);
        }
    }
    table.push_back(std::make_unique<T>());
    return static_cast<int32_t>(table.size() - 1);
}

ParticleType* TypeAt(int32_t type) { return SlotAt(g_particles.types, type); }
ParticleSystem* SystemAt(int32_t system) { return SlotAt(g_particles.systems, system); }

// Also returns emitters that were destroyed; EmitterInUse is the stricter lookup. The pointer
// holds only until the emitter list grows or is cleared.
ParticleEmitter* EmitterAt(int32_t system, int32_t emitter) {
    ParticleSystem* ps = SystemAt(system);
    if (!ps || emitter < 0 || emitter >= static_cast<int32_t>(ps->emitters.size())) return nullptr;
    return &ps->emitters[emitter];
}

ParticleEmitter* EmitterInUse(int32_t system, int32_t emitter) {
    ParticleEmitter* e = EmitterAt(system, emitter);
    return e && e->inUse ? e : nullptr;
}

float RandomUnit() { return static_cast<float>(Random_Real(1)); }

// x from the bell curve over [-3, 3).
float GaussianX() {
    for (;;) {
        // Rejection sampling: an even x is kept with probability exp(-x²/2), nearly always close
        // to 0 and about 0.135 at 2. Some 42 percent of tries succeed, so the count of random
        // numbers used varies from call to call.
        const float x = (RandomUnit() - 0.5f) * 6;
        const float y = std::exp(-0.5f * x * x);
        if (y > RandomUnit()) return x;
    }
}

// The real result is truncated, so 5 and 8 give 5, 6 or 7, and the upper bound is practically
// never reached. Equal bounds give that value.
int32_t RandomIntIn(int32_t min, int32_t max) {
    return static_cast<int32_t>(Particle_RandomByDistribution(static_cast<float>(min), static_cast<float>(max), 0));
}

// Modes 3 and 4 read the six colour words as three pairs of minimum and maximum, the other modes
// read them as whole colours. Modes 0, 1 and 2 begin with the first word.
int32_t ColourOfNew(const ParticleType& t) {
    switch (t.colourMode) {
    case 3: {
        const int32_t r = RandomIntIn(t.colour[0], t.colour[1]);
        const int32_t g = RandomIntIn(t.colour[2], t.colour[3]);
        const int32_t b = RandomIntIn(t.colour[4], t.colour[5]);
        // The mask keeps a component from spilling into its neighbour, so 256 wraps to 0. Red sits
        // in the low byte.
        return (r & 255) | (g & 255) << 8 | (b & 255) << 16;
    }
    case 4: {
        const int32_t h = RandomIntIn(t.colour[0], t.colour[1]);
        const int32_t s = RandomIntIn(t.colour[2], t.colour[3]);
        const int32_t v = RandomIntIn(t.colour[4], t.colour[5]);
        return static_cast<int32_t>(GR_MakeColourHSV(GR_HSVToColour(h, s, v)));
    }
    case 5: return static_cast<int32_t>(GR_MergeColour(t.colour[0], t.colour[1], RandomUnit()));
    default: return t.colour[0];
    }
}

// Called at birth and again on each step. Only modes 1 and 2 change the colour later on; the
// others keep what was drawn at birth.
void UpdateColour(Particle& p, const ParticleType& t) {
    // Age 0 is the birth case. The test on life also keeps the division below from dividing by
    // zero.
    if (p.age <= 0 || p.life <= 0) {
        p.colour = ColourOfNew(t);
        return;
    }
    const float f = static_cast<float>(p.age) / static_cast<float>(p.life);
    if (t.colourMode == 1) p.colour = static_cast<int32_t>(GR_MergeColour(t.colour[0], t.colour[1], std::fmin(f, 1.0f)));
    if (t.colourMode != 2) return;
    // Runs from 0 to 2 over the life, 1 being the middle colour. At age 25 of 100 it is 0.5,
    // halfway from the first to the second; at 75 it is 1.5, halfway from the second to the third.
    const float e = 2 * f;
    if (e < 1) p.colour = static_cast<int32_t>(GR_MergeColour(t.colour[0], t.colour[1], e));
    else p.colour = static_cast<int32_t>(GR_MergeColour(t.colour[1], t.colour[2], e > 2 ? 1.0f : e - 1));
}

// The random numbers are drawn in a fixed order, so moving these lines changes which particles a
// given random sequence yields. A range whose maximum isn't above its minimum draws none.
Particle NewParticle(float x, float y, int32_t type, const ParticleType& t) {
    Particle p{};
    p.alive = true;
    p.type = type;
    p.x = x;
    p.y = y;
    p.speed = Particle_RandomByDistribution(t.speedMin, t.speedMax, 0);
    p.direction = Particle_RandomByDistribution(t.directionMin, t.directionMax, 0);
    p.angle = Particle_RandomByDistribution(t.orientationMin, t.orientationMax, 0);
    p.life = RandomIntIn(t.lifeMin, t.lifeMax);
    // Needs the life set above, and the age still at 0, to choose a birth colour.
    UpdateColour(p, t);
    p.alpha = t.alphaStart;
    p.size = Particle_RandomByDistribution(t.sizeMin, t.sizeMax, 0);
    p.frameOffset = t.randomFrame ? static_cast<int32_t>(Random_Int(10000)) : 0;
    // Fixed for the whole life; it shifts the phase of the wiggles so that particles born together
    // move differently.
    p.seed = static_cast<int32_t>(Random_Int(100000));
    return p;
}

// Whether a spawn of 1 in |n| (n < 0) or n spawns (n > 0) happens, and how many.
int32_t SpawnCount(int32_t n) {
    if (n > 0) return n;
    // For -4 the random number times 4 is truncated, and it is 0 in one case of four.
    if (n < 0) return static_cast<int32_t>(Random_Real(1) * std::abs(n)) == 0 ? 1 : 0;
    return 0;
}

void Spawn(int32_t system, const Particle& p, int32_t type, int32_t number) {
    // The test comes first because Particle_CreateParticles reports a missing type even when the
    // number is 0, and a type that spawns nothing needs no valid spawn type.
    if (number > 0) Particle_CreateParticles(system, p.x, p.y, type, number);
}

// Ages each particle, spawns what its step or death calls for, and removes the dead at the end.
// Spawned particles join the same list and are visited in this very pass, so they are aged at once
// and may spawn in turn.
void LivePass(int32_t system, ParticleSystem& ps) {
    // Stops a chain of spawning types from running on without end. Particles beyond the limit stay
    // in the list and are aged in the next step.
    const size_t limit = ps.particles.size() + PARTICLE_SPAWNS_PER_PASS;
    for (size_t i = 0; i < ps.particles.size() && i < limit; ++i) {
        // A copy, because a spawn appends to this vector and may move its storage, which would
        // leave a reference dangling.
        Particle p = ps.particles[i];
        ++p.age;
        const ParticleType* t = TypeAt(p.type);
        if (p.age >= p.life) p.alive = false;
        // Written back before any spawn, so the new age and the dead mark are in the list whatever
        // happens next.
        ps.particles[i] = p;
        // A particle whose type is gone still ages and dies, but spawns nothing.
        if (!t) continue;
        if (!p.alive) {
            // A dying particle may spawn its own type, which the step below refuses; a dead
            // particle spawns nothing for its step.
            Spawn(system, p, t->deathType, SpawnCount(t->deathNumber));
            continue;
        }
        const int32_t n = SpawnCount(t->stepNumber);
        if (n > 0 && t->stepType == p.type) {
            Error_ReportRuntime("Error: a particle cannot spawn another of the same type", false);
            continue;
        }
        Spawn(system, p, t->stepType, n);
    }
    // Removal waits until the loop is over so that no index shifts under it. The order of the
    // survivors is kept.
    std::erase_if(ps.particles, [](const Particle& p) { return !p.alive; });
}

// For t in [0, 4) this rises from -1 to 1 at t = 2 and falls back, giving a wiggle its sign and
// share.
float Triangle(float t) { return (t > 2 ? 4 - t : t) - 1; }

void SetFromVector(Particle& p, float vx, float vy) {
    // No movement has no direction, so the old one is kept and only the speed drops to 0.
    if (vx == 0 && vy == 0) {
        p.speed = 0;
        return;
    }
    float d;
    if (vx != 0) {
        // Directions run counter-clockwise while y grows downwards, hence the change of sign: (1,
        // 1) gives 45 and becomes 315, and (1, -1) gives -45 and becomes 45.
        const float c = std::atan2(vy, vx) * 180 / PI_F;
        d = c <= 0 ? -c : 360 - c;
    } else {
        d = vy > 0 ? 270.0f : 90.0f;
    }
    // Brings the angle into 0 up to 360, so a value rounded to exactly 360 becomes 0.
    p.direction = d - std::floor(d / 360) * 360;
    p.speed = std::sqrt(vx * vx + vy * vy);
}

// Increments come first, then gravity, then the wiggles and the position. Speed and direction as
// changed by increments and gravity are stored and carry over to the next step.
void Move(Particle& p, const ParticleType& t) {
    // Held at 0 so that a negative increment brings the particle to rest and doesn't send it
    // backwards.
    p.speed = std::fmax(p.speed + t.speedIncrement, 0.0f);
    p.direction += t.directionIncrement;
    p.angle += t.orientationIncrement;
    // Skipped without gravity, which spares the trip through a vector and its rounding. Speed 3 at
    // direction 0 with gravity 4 at 270 gives the vector (3, 4), so the speed becomes 5 and the
    // direction about 306.9.
    if (t.gravityAmount != 0) {
        const float d = p.direction * PI_F / 180, a = t.gravityDirection * PI_F / 180;
        const float vx = t.gravityAmount * std::cos(a) + p.speed * std::cos(d);
        const float vy = -t.gravityAmount * std::sin(a) - p.speed * std::sin(d);
        SetFromVector(p, vx, vy);
    }
    // Cycles of 24 and 20 steps, each scaled to the 0..4 that Triangle expects. Different lengths
    // and seed factors keep the direction and speed wiggles from running in step.
    const float pw = static_cast<float>((p.age + 3 * p.seed) % 24) / 6;
    const float qw = static_cast<float>((p.age + 4 * p.seed) % 20) / 5;
    // The wiggles bend this step's movement only. Storing them in the particle would add them up
    // from step to step.
    const float dir = (p.direction + t.directionWiggle * Triangle(pw)) * PI_F / 180;
    const float speed = p.speed + t.speedWiggle * Triangle(qw);
    p.x += std::cos(dir) * speed;
    p.y -= std::sin(dir) * speed;
}

void Look(Particle& p, const ParticleType& t) {
    p.size = std::fmax(p.size + t.sizeIncrement, 0.0f);
    UpdateColour(p, t);
    // Runs from 0 to 2 over the life, like the three-colour blend. With alphas 1, 0.5 and 0, age
    // 25 of 100 gives 0.75 and age 75 gives 0.25. A life below 1 takes the middle alpha.
    const float c = p.life < 1 ? 1.0f : 2.0f * static_cast<float>(p.age) / static_cast<float>(p.life);
    p.alpha = c < 1 ? (1 - c) * t.alphaStart + c * t.alphaMiddle : (2 - c) * t.alphaMiddle + (c - 1) * t.alphaEnd;
}

// In the layer format a system's element sits at its depth on the current room.
void AttachElement(int32_t system, ParticleSystem& ps) {
    // Overwrites elementId, so a system that already has an element must be detached first.
    if (Layers_InUse && g_roomHooks.addElement) ps.elementId = g_roomHooks.addElement(system, ps.depth);
}

// Clears the id even when no hook is installed, so a second call does nothing.
void DetachElement(ParticleSystem& ps) {
    if (ps.elementId != -1 && g_roomHooks.removeElement) g_roomHooks.removeElement(ps.elementId);
    ps.elementId = -1;
}

// Detaching must come before the assignment, which sets elementId to -1 and would lose track of
// the element. Particles and emitters go too. No new element is attached here;
// Particle_SystemCreate does that itself.
void ResetSystem(ParticleSystem& ps) {
    DetachElement(ps);
    ps = ParticleSystem{};
    ps.oldToNew = true;
    ps.autoUpdate = ps.autoDraw = true;
}

// A pair in [0, 1)² accepted by the region's shape.
void RegionPoint(const ParticleEmitter& e, float* d, float* f) {
    for (;;) {
        *d = Particle_RandomByDistribution(0, 1, e.distribution);
        *f = Particle_RandomByDistribution(0, 1, e.distribution);
        // Distribution 2 favours the ends of each axis, which for two axes together would crowd
        // the corners. Drawing one axis again evenly spreads the points along the edges. The line,
        // shape 3, has one free axis and doesn't need it.
        if (e.distribution == 2 && e.shape != 3) {
            if (RandomUnit() < 0.5f) *d = RandomUnit();
            else *f = RandomUnit();
        }
        const float dx = *d - 0.5f, dy = *f - 0.5f;
        // Shape 1 keeps the ellipse inscribed in the region and shape 2 the diamond; points
        // outside are drawn again.
        if (e.shape == 1 && dx * dx + dy * dy > 0.25f) continue;
        if (e.shape == 2 && std::fabs(dx) + std::fabs(dy) > 0.5f) continue;
        // Ties both axes together, which gives the diagonal from (xmin, ymin) to (xmax, ymax).
        if (e.shape == 3) *f = *d;
        return;
    }
}

}  // namespace

// Distribution 1 is a bell curve that favours the middle, 2 the same curve turned over to favour
// both ends, and other values are even.
float Particle_RandomByDistribution(float min, float max, int32_t distribution) {
    const float range = max - min;
    // Equal or reversed bounds give the minimum without using a random number.
    if (range <= 0) return min;
    // Shifts [-3, 3) to [0, 6) and divides by 6, so x = 0 lands midway.
    if (distribution == 1) return min + (GaussianX() + 3) * 0.16666667f * range;
    if (distribution == 2) {
        float x = GaussianX();
        // Moves the left half of the curve to the far end: -0.1 becomes 5.9, near the maximum,
        // while 0.1 stays near the minimum.
        if (x < 0) x += 6;
        return min + x * 0.16666667f * range;
    }
    return min + RandomUnit() * range;
}

// ---- types ----

int32_t Particle_TypeCreate() {
    const int32_t index = TakeSlot(g_particles.types);
    *g_particles.types[index] = ParticleType{};
    if (g_particles.typeSerials.size() <= size_t(index)) g_particles.typeSerials.resize(size_t(index) + 1);
    // Counting starts at 1, which leaves 0 free as the answer of ParticleType_Serial for a type
    // that doesn't exist. A reused slot gets a new serial.
    g_particles.typeSerials[size_t(index)] = ++g_particles.lastSerial;
    ParticleType_Reset(index);
    return index;
}

// Particles of this type stay alive and hold only the index. They go undrawn and unmoved until
// they die, or until a new type takes the slot and with it these particles.
void ParticleType_Destroy(int32_t type) {
    if (TypeAt(type)) g_particles.types[type].reset();
}

bool ParticleType_Exists(int32_t type) { return TypeAt(type) != nullptr; }
uint32_t ParticleType_Serial(int32_t type) { return TypeAt(type) ? g_particles.typeSerials[size_t(type)] : 0; }
const ParticleType* ParticleType_Get(int32_t type) { return TypeAt(type); }

// Goes back to the defaults but carries over the last three colour words and the blend choice,
// which are copied from the current type before it is overwritten.
void ParticleType_Reset(int32_t type) {
    ParticleType* t = TypeAt(type);
    if (!t) return;
    ParticleType d{};
    d.sprite = -1;
    d.animate = true;
    d.sizeMin = d.sizeMax = 1;
    d.xscale = d.yscale = 1;
    d.lifeMin = d.lifeMax = 100;
    // 270 degrees points down the screen. The amount decides whether gravity acts at all.
    d.gravityDirection = 270;
    d.colour[0] = d.colour[1] = d.colour[2] = 0xFFFFFF;
    for (int i = 3; i < 6; ++i) d.colour[i] = t->colour[i];
    d.alphaStart = d.alphaMiddle = d.alphaEnd = 1;
    d.additive = t->additive;
    *t = d;
}

void ParticleType_SetShape(int32_t type, int32_t shape) {
    if (ParticleType* t = TypeAt(type)) {
        t->shape = shape;
        // Drawing prefers a sprite to a shape, so the sprite has to go for the shape to show.
        // Setting a sprite keeps the shape, which is drawn if that sprite no longer exists.
        t->sprite = -1;
    }
}

void ParticleType_SetSprite(int32_t type, int32_t sprite, bool animate, bool stretch, bool random) {
    if (ParticleType* t = TypeAt(type)) {
        t->sprite = sprite;
        t->animate = animate;
        t->stretch = stretch;
        t->randomFrame = random;
    }
}

void ParticleType_SetSize(int32_t type, float min, float max, float increment, float wiggle) {
    if (ParticleType* t = TypeAt(type)) {
        t->sizeMin = min, t->sizeMax = max, t->sizeIncrement = increment, t->sizeWiggle = wiggle;
    }
}

void ParticleType_SetScale(int32_t type, float xscale, float yscale) {
    if (ParticleType* t = TypeAt(type)) t->xscale = xscale, t->yscale = yscale;
}

void ParticleType_SetLife(int32_t type, int32_t min, int32_t max) {
    if (ParticleType* t = TypeAt(type)) t->lifeMin = min, t->lifeMax = max;
}

// A positive number spawns that many on each step, a negative one spawns a single particle with a
// chance of one in its size, and 0 spawns none. The same holds for ParticleType_SetDeath.
void ParticleType_SetStep(int32_t type, int32_t number, int32_t stepType) {
    if (ParticleType* t = TypeAt(type)) t->stepNumber = number, t->stepType = stepType;
}

void ParticleType_SetDeath(int32_t type, int32_t number, int32_t deathType) {
    if (ParticleType* t = TypeAt(type)) t->deathNumber = number, t->deathType = deathType;
}

void ParticleType_SetSpeed(int32_t type, float min, float max, float increment, float wiggle) {
    if (ParticleType* t = TypeAt(type)) {
        t->speedMin = min, t->speedMax = max, t->speedIncrement = increment, t->speedWiggle = wiggle;
    }
}

void ParticleType_SetDirection(int32_t type, float min, float max, float increment, float wiggle) {
    if (ParticleType* t = TypeAt(type)) {
        t->directionMin = min, t->directionMax = max, t->directionIncrement = increment, t->directionWiggle = wiggle;
    }
}

void ParticleType_SetOrientation(int32_t type, float min, float max, float increment, float wiggle, bool relative) {
    if (ParticleType* t = TypeAt(type)) {
        t->orientationMin = min, t->orientationMax = max, t->orientationIncrement = increment;
        // The relative flag is stored only; the direction is added to the angle when the particle
        // is drawn.
        t->orientationWiggle = wiggle, t->orientationRelative = relative;
    }
}

void ParticleType_SetGravity(int32_t type, float amount, float direction) {
    if (ParticleType* t = TypeAt(type)) t->gravityAmount = amount, t->gravityDirection = direction;
}

namespace {
// Stores the words a colour mode uses.
void SetColours(int32_t type, int32_t mode, std::initializer_list<int32_t> words) {
    // Words beyond those given keep their old values, as a mode reads only its own. Callers pass
    // at most six.
    ParticleType* t = TypeAt(type);
    if (!t) return;
    t->colourMode = mode;
    int i = 0;
    for (int32_t w : words) t->colour[i++] = w;
}
}  // namespace

// The mode numbers here and below must match the cases in ColourOfNew and UpdateColour.
void ParticleType_SetColour1(int32_t type, int32_t c1) { SetColours(type, 0, {c1}); }
void ParticleType_SetColour2(int32_t type, int32_t c1, int32_t c2) { SetColours(type, 1, {c1, c2}); }
void ParticleType_SetColour3(int32_t type, int32_t c1, int32_t c2, int32_t c3) { SetColours(type, 2, {c1, c2, c3}); }
void ParticleType_SetColourRGB(int32_t type, int32_t rmin, int32_t rmax, int32_t gmin, int32_t gmax, int32_t bmin,
                               int32_t bmax) {
    SetColours(type, 3, {rmin, rmax, gmin, gmax, bmin, bmax});
}
void ParticleType_SetColourHSV(int32_t type, int32_t hmin, int32_t hmax, int32_t smin, int32_t smax, int32_t vmin,
                               int32_t vmax) {
    SetColours(type, 4, {hmin, hmax, smin, smax, vmin, vmax});
}
void ParticleType_SetColourMix(int32_t type, int32_t c1, int32_t c2) { SetColours(type, 5, {c1, c2}); }

void ParticleType_SetAlpha3(int32_t type, float start, float middle, float end) {
    if (ParticleType* t = TypeAt(type)) t->alphaStart = start, t->alphaMiddle = middle, t->alphaEnd = end;
}
void ParticleType_SetAlpha1(int32_t type, float alpha) { ParticleType_SetAlpha3(type, alpha, alpha, alpha); }
// The average in the middle makes the two halves of the fade one straight line: 1 and 0 get 0.5.
void ParticleType_SetAlpha2(int32_t type, float a1, float a2) { ParticleType_SetAlpha3(type, a1, (a1 + a2) / 2, a2); }

void ParticleType_SetBlend(int32_t type, bool additive) {
    if (ParticleType* t = TypeAt(type)) t->additive = additive;
}

// ---- systems ----

int32_t Particle_SystemCreate() {
    const int32_t index = TakeSlot(g_particles.systems);
    ParticleSystem& ps = *g_particles.systems[index];
    ResetSystem(ps);
    AttachElement(index, ps);
    return index;
}

void ParticleSystem_Destroy(int32_t system) {
    if (ParticleSystem* ps = SystemAt(system)) {
        // Must happen while the system still exists, since the element's id is stored in it.
        DetachElement(*ps);
        g_particles.systems[system].reset();
    }
}

bool ParticleSystem_Exists(int32_t system) { return SystemAt(system) != nullptr; }

void ParticleSystem_Reset(int32_t system) {
    if (ParticleSystem* ps = SystemAt(system)) ResetSystem(*ps);
}

void ParticleSystem_SetDrawOrder(int32_t system, bool oldToNew) {
    if (ParticleSystem* ps = SystemAt(system)) ps->oldToNew = oldToNew;
}

void ParticleSystem_SetDepth(int32_t system, float depth) {
    ParticleSystem* ps = SystemAt(system);
    if (!ps) return;
    ps->depth = depth;
    if (!Layers_InUse) return;
    // The depth is handed over when an element is added, so a new depth needs a new element, and
    // the element id may change.
    DetachElement(*ps);
    AttachElement(system, *ps);
}

void ParticleSystem_SetPosition(int32_t system, float x, float y) {
    if (ParticleSystem* ps = SystemAt(system)) ps->x = x, ps->y = y;
}

void ParticleSystem_SetAutoUpdate(int32_t system, bool on) {
    if (ParticleSystem* ps = SystemAt(system)) ps->autoUpdate = on;
}

void ParticleSystem_SetAutoDraw(int32_t system, bool on) {
    if (ParticleSystem* ps = SystemAt(system)) ps->autoDraw = on;
}

// Fills the output only when it returns true.
bool ParticleSystem_GetSettings(int32_t system, ParticleSystemSettings* out) {
    const ParticleSystem* ps = SystemAt(system);
    if (!ps) return false;
    *out = {ps->oldToNew, ps->depth, ps->x, ps->y, ps->autoUpdate, ps->autoDraw};
    return true;
}

int32_t ParticleSystem_ElementId(int32_t system) {
    const ParticleSystem* ps = SystemAt(system);
    return ps ? ps->elementId : -1;
}

// The pointer holds only until particles are added or removed. A missing system gives null and a
// count of 0.
const Particle* ParticleSystem_Particles(int32_t system, int32_t* count) {
    const ParticleSystem* ps = SystemAt(system);
    *count = ps ? static_cast<int32_t>(ps->particles.size()) : 0;
    return ps ? ps->particles.data() : nullptr;
}

// One step: ageing and spawning, then movement, then size, colour and alpha, and streams last.
// Particles spawned by others are therefore moved in this step, while those from streams stay at
// age 0 where they were born until the next one.
void ParticleSystem_Update(int32_t system) {
    ParticleSystem* ps = SystemAt(system);
    if (!ps) return;
    LivePass(system, *ps);
    for (Particle& p : ps->particles) {
        if (const ParticleType* t = TypeAt(p.type)) Move(p, *t);
    }
    for (Particle& p : ps->particles) {
        if (const ParticleType* t = TypeAt(p.type)) Look(p, *t);
    }
    // Streams may create emitters' particles only; the list of emitters does not change here.
    for (size_t i = 0; i < ps->emitters.size(); ++i) {
        const ParticleEmitter e = ps->emitters[i];
        if (e.inUse && e.streamNumber != 0)
            ParticleEmitter_Burst(system, static_cast<int32_t>(i), e.streamType, e.streamNumber);
    }
}

void ParticleSystem_ClearParticles(int32_t system) {
    if (ParticleSystem* ps = SystemAt(system)) ps->particles.clear();
}

int32_t ParticleSystem_ParticleCount(int32_t system) {
    const ParticleSystem* ps = SystemAt(system);
    return ps ? static_cast<int32_t>(ps->particles.size()) : 0;
}

// ---- particles ----

void Particle_CreateParticles(int32_t system, float x, float y, int32_t type, int32_t number) {
    ParticleSystem* ps = SystemAt(system);
    if (!ps) {
        dbg_printf("part_particles_create :: particle system does not exist!");
        return;
    }
    const ParticleType* t = TypeAt(type);
    if (!t) {
        dbg_printf("part_particles_create :: particle type does not exist!");
        return;
    }
    if (number <= 0) return;
    for (int32_t i = 0; i < number; ++i) ps->particles.push_back(NewParticle(x, y, type, *t));
}

void Particle_CreateParticlesColour(int32_t system, float x, float y, int32_t type, int32_t colour, int32_t number) {
    // New particles are appended, so those from this count onwards are the ones to recolour. If
    // nothing was created the loop doesn't run. A type in colour mode 1 or 2 overwrites this
    // colour at its next update.
    const int32_t before = ParticleSystem_ParticleCount(system);
    Particle_CreateParticles(system, x, y, type, number);
    ParticleSystem* ps = SystemAt(system);
    if (!ps) return;
    for (size_t i = before; i < ps->particles.size(); ++i) ps->particles[i].colour = colour;
}

// ---- emitters ----

int32_t ParticleEmitter_Create(int32_t system) {
    ParticleSystem* ps = SystemAt(system);
    if (!ps) return -1;
    size_t i = 0;
    while (i < ps->emitters.size() && ps->emitters[i].inUse) ++i;
    if (i == ps->emitters.size()) ps->emitters.push_back({});
    // A reused slot is wiped, so neither the region nor the stream of its former owner survives.
    ps->emitters[i] = ParticleEmitter{};
    ps->emitters[i].inUse = true;
    return static_cast<int32_t>(i);
}

void ParticleEmitter_Destroy(int32_t system, int32_t emitter) {
    // Only the mark is cleared, because erasing the entry would shift the indexes of the emitters
    // after it.
    if (ParticleEmitter* e = EmitterAt(system, emitter)) e->inUse = false;
}

void ParticleEmitter_DestroyAll(int32_t system) {
    if (ParticleSystem* ps = SystemAt(system)) ps->emitters.clear();
}

bool ParticleEmitter_Exists(int32_t system, int32_t emitter) { return EmitterInUse(system, emitter) != nullptr; }

// Returns region and stream to their defaults; the emitter keeps its index and stays in use.
void ParticleEmitter_Clear(int32_t system, int32_t emitter) {
    if (ParticleEmitter* e = EmitterInUse(system, emitter)) {
        *e = ParticleEmitter{};
        e->inUse = true;
    }
}

void ParticleEmitter_SetRegion(int32_t system, int32_t emitter, float xmin, float xmax, float ymin, float ymax,
                               int32_t shape, int32_t distribution) {
    if (ParticleEmitter* e = EmitterInUse(system, emitter)) {
        e->xmin = xmin, e->xmax = xmax, e->ymin = ymin, e->ymax = ymax;
        e->shape = shape, e->distribution = distribution;
    }
}

// Takes effect in ParticleSystem_Update, which bursts this number on each step. 0 stops the stream
// and a negative number makes it a matter of chance.
void ParticleEmitter_SetStream(int32_t system, int32_t emitter, int32_t type, int32_t number) {
    if (!SystemAt(system)) {
        dbg_printf("part_emitter_stream :: particle system does not exist!");
        return;
    }
    ParticleEmitter* e = EmitterAt(system, emitter);
    if (!e) {
        dbg_printf("part_emitter_stream :: specified emitter does not exist");
        return;
    }
    e->streamType = type;
    e->streamNumber = number;
}

void ParticleEmitter_Burst(int32_t system, int32_t emitter, int32_t type, int32_t number) {
    const ParticleEmitter* found = EmitterInUse(system, emitter);
    if (!found) return;
    const ParticleEmitter e = *found;
    int32_t n = number;
    // For -5 one particle appears in one call out of five on average.
    if (n < 0) n = Random_Int(-n) == 0 ? 1 : 0;
    for (int32_t i = 0; i < n; ++i) {
        float d, f;
        RegionPoint(e, &d, &f);
        // Maps the unit pair onto the region, so with xmin 100, xmax 200 and d = 0.25 x is 125.
        // Each particle draws its own point.
        Particle_CreateParticles(system, e.xmin + (e.xmax - e.xmin) * d, e.ymin + (e.ymax - e.ymin) * f, type, 1);
    }
}

// ---- module ----

void Particle_UpdateAll() {
    ProfileRegion region(PROFILE_KIND_RUNNER, PROFILE_ParticleSystem_UpdateAll);
    for (size_t i = 0; i < g_particles.systems.size(); ++i) {
        const ParticleSystem* ps = g_particles.systems[i].get();
        if (ps && ps->autoUpdate) ParticleSystem_Update(static_cast<int32_t>(i));
    }
}

// Leaves the serial count and the room hooks as they are.
void Particle_FreeAll() {
    g_particles.types.clear();
    g_particles.typeSerials.clear();
    g_particles.systems.clear();
}

void Particle_Shutdown() {
    Particle_FreeAll();
    Particle_FreeShapes();
}

// ---- legacy rooms ----

namespace {
// The highest automatic-draw depth below `limit`.
float HighestAutoDrawDepthBelow(float limit) {
    // Also the answer when no system qualifies, so it has to lie below the depths in use.
    float best = PARTICLE_NO_DEPTH;
    for (const auto& ps : g_particles.systems) {
        if (ps && ps->autoDraw && ps->depth < limit && ps->depth > best) best = ps->depth;
    }
    return best;
}
}  // namespace

// With infinity as the limit this gives the greatest finite depth. The caller goes on with
// ParticleSystem_NextAutoDrawDepth, passing the depth just drawn, until PARTICLE_NO_DEPTH comes
// back.
float ParticleSystem_MaxAutoDrawDepth() { return HighestAutoDrawDepthBelow(INFINITY); }
float ParticleSystem_NextAutoDrawDepth(float depth) { return HighestAutoDrawDepthBelow(depth); }

void ParticleSystem_DrawAtDepth(float depth) {
    for (size_t i = 0; i < g_particles.systems.size(); ++i) {
        const ParticleSystem* ps = g_particles.systems[i].get();
        // Systems at one depth are drawn in index order. The autoDraw flag is tested here, so the
        // plain render call is enough.
        if (ps && ps->autoDraw && std::fabs(ps->depth - depth) < 0.01f) ParticleSystem_Render(static_cast<int32_t>(i));
    }
}

// ---- layer binding ----

void Particle_InstallRoomHooks(const ParticleRoomHooks& hooks) { g_roomHooks = hooks; }
const ParticleRoomHooks& Particle_RoomHooks() { return g_roomHooks; }

void ParticleSystem_AttachLayers() {
    for (size_t i = 0; i < g_particles.systems.size(); ++i) {
        ParticleSystem* ps = g_particles.systems[i].get();
        // Systems that already have an element are passed over, so calling this twice adds no
        // second one.
        if (ps && ps->elementId == -1) AttachElement(static_cast<int32_t>(i), *ps);
    }
}

void ParticleSystem_DetachLayers() {
    for (const auto& ps : g_particles.systems) {
        if (ps) DetachElement(*ps);
    }
}
