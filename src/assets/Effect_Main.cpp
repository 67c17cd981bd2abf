// Effects: each builder sets up its type for the size asked, scaled to the game's speed, and
// makes its particles in the chosen system.
#include "assets/Effect_Main.h"

#include <array>
#include <cmath>

#include "assets/Function_Draw.h"
#include "assets/Particle_Main.h"
#include "core/Random_Well512.h"
#include "core/Timing_Clock.h"
#include "core/Value_Convert.h"
#include "core/Variable_BuiltIn.h"
#include "render/GR_Transform.h"

namespace {

// The types in their order: explosion (two per size), then three per size for each kind from
// ring to cloud, then rain and snow.
enum TypeBase : int32_t {
    // For the kinds with three types, the size's index is added to the base: medium smoke is 15 +
    // 1 = 16. Explosions take pairs instead, so a large one uses 4 and 5.
    kExplosion = 0,
    kRing = 6,
    kEllipse = 9,
    kFirework = 12,
    kSmoke = 15,
    kSmokeUp = 18,
    kStar = 21,
    kSpark = 24,
    kFlare = 27,
    kCloud = 30,
    kRain = 33,
    kSnow = 34,
};

// The types are known by their serials too: a type destroyed by a script, whose slot a later type
// of the script's own took, is never mistaken for an effect type.
struct EffectState {
    int32_t below = -1, above = -1;
    std::array<int32_t, EFFECT_TYPES> types{};
    std::array<uint32_t, EFFECT_TYPES> serials{};
} g_effects;

constexpr int32_t kShapeLine = 3, kShapeStar = 4, kShapeRing = 6, kShapeFlare = 8, kShapeSpark = 9,
                  kShapeExplosion = 10, kShapeSnow = 13;

// A serial of 0 marks a type that was not created yet, so this is false before the first
// CreateTypes and again after a reset.
bool TypesIntact() {
    for (int32_t i = 0; i < EFFECT_TYPES; ++i) {
        const uint32_t serial = g_effects.serials[size_t(i)];
        if (serial == 0 || ParticleType_Serial(g_effects.types[size_t(i)]) != serial) return false;
    }
    return true;
}

// Fills all 35 entries anew even when only one was gone. Ids are stored one by one, so they need
// not be consecutive, and each serial is taken right after creation for TypesIntact to compare
// later.
void CreateTypes() {
    for (int32_t i = 0; i < EFFECT_TYPES; ++i) {
        const int32_t type = Particle_TypeCreate();
        g_effects.types[size_t(i)] = type;
        g_effects.serials[size_t(i)] = ParticleType_Serial(type);
    }
}

// The depth is set only on a system made here; one that still exists keeps the depth it has.
int32_t EnsureSystem(int32_t system, float depth) {
    if (ParticleSystem_Exists(system)) return system;
    const int32_t made = Particle_SystemCreate();
    ParticleSystem_SetDepth(made, depth);
    return made;
}

// The game's rate of frames per second as scripts read it (the builtin variable); 0 without it.
int32_t ScriptFps() {
    const BuiltinVariable* fps = Variable_BuiltIn_Entry(Variable_BuiltIn_Find("fps"));
    ScriptValue value{};
    // A missing variable, a missing getter and a failed read all give 0, which makes
    // Effect_SpeedFactor answer 1.
    if (!fps || !fps->getter || !fps->getter(nullptr, 0, &value)) return 0;
    return Value_RealToInt32(value.AsReal());
}

int32_t RoomSpeed() {
    // With layers in use the speed comes from the game timer, otherwise from the room hook;
    // without a hook it is 0, which also leads to a factor of 1.
    if (Layers_InUse) return Value_RealToInt32(g_GameTimer.GetRate());
    const ParticleRoomHooks& hooks = Particle_RoomHooks();
    return hooks.roomSpeed ? hooks.roomSpeed() : 0;
}

void RoomSize(float& width, float& height) {
    // Without the hook both stay 0, and Weather then computes a life of 0 steps.
    width = height = 0;
    if (Draw_Hooks().roomSize) Draw_Hooks().roomSize(width, height);
}

// What a builder works with: the system, the place, the size's index (0 small, 1 medium,
// 2 large), the colour and the speed factor.
struct Call {
    int32_t system;
    float x, y;
    int32_t size;
    int32_t colour;
    // Comes from Effect_SpeedFactor, so it is above 0 and at most 1, and Life can divide by it. At
    // 0.5 a life of 15 steps becomes 30, while a speed of 4 becomes 2: the same distance in twice
    // the steps.
    float f;
    int32_t Type(int32_t base) const { return g_effects.types[size_t(base + size)]; }
    // Steps scaled to the speed, to the nearest integer (ties to even).
    int32_t Life(float steps) const { return Value_RealToInt32(std::nearbyint(steps / f)); }
    void SetLife(int32_t type, float min, float max) const { ParticleType_SetLife(type, Life(min), Life(max)); }
    void Make(int32_t type, float px, float py, int32_t number) const {
        Particle_CreateParticlesColour(system, px, py, type, colour, number);
    }
};

template <typename T>
T Pick(const Call& c, T small, T medium, T large) {
    return c.size == 0 ? small : c.size == 2 ? large : medium;
}

// Twenty coloured fragments fly out of the place while one puff grows there twice as fast. Both
// types are set up before any particle is made.
void Explosion(const Call& c) {
    const int32_t first = g_effects.types[size_t(kExplosion + 2 * c.size)];
    const int32_t second = g_effects.types[size_t(kExplosion + 2 * c.size + 1)];
    const float size = Pick(c, 0.1f, 0.3f, 0.4f);
    const float speed = Pick(c, 2.0f, 4.0f, 7.0f) * c.f;
    ParticleType_SetShape(first, kShapeExplosion);
    ParticleType_SetSize(first, size, size, Pick(c, 0.05f, 0.1f, 0.2f) * c.f, 0);
    ParticleType_SetOrientation(first, 0, 360, 0, 0, false);
    ParticleType_SetDirection(first, 0, 360, 0, 0);
    // The fragments slow down but are still moving when they die: at factor 1 and the longest
    // life, a small one ends at 2 - 0.1 * 15 = 0.5 and a medium one at 4 - 0.18 * 17 = 0.94.
    ParticleType_SetSpeed(first, speed, speed, Pick(c, -0.1f, -0.18f, -0.2f) * c.f, 0);
    ParticleType_SetAlpha2(first, 0.6f, 0);
    c.SetLife(first, Pick(c, 10.0f, 12.0f, 15.0f), Pick(c, 15.0f, 17.0f, 20.0f));
    ParticleType_SetShape(second, kShapeExplosion);
    ParticleType_SetSize(second, size, size, Pick(c, 0.1f, 0.2f, 0.4f) * c.f, 0);
    ParticleType_SetOrientation(second, 0, 360, 0, 0, false);
    ParticleType_SetAlpha2(second, 0.8f, 0);
    const float life = Pick(c, 15.0f, 17.0f, 20.0f);
    c.SetLife(second, life, life);
    c.Make(first, c.x, c.y, 20);
    // The puff ignores the colour asked for: it is made with 0, which is black.
    Particle_CreateParticlesColour(c.system, c.x, c.y, second, 0, 1);
}

// A ring or an ellipse: one growing outline that fades.
void GrowingRing(const Call& c, int32_t base, float increment, float yscale) {
    const int32_t t = c.Type(base);
    ParticleType_SetShape(t, kShapeRing);
    ParticleType_SetAlpha2(t, 1, 0);
    // Starts from nothing, and the final size does not depend on the factor. A medium ring reaches
    // 0.25 * 13 = 3.25 to 0.25 * 15 = 3.75 at factor 1; at 0.5 it grows 0.125 a step over 26 to 30
    // steps, to the same sizes.
    ParticleType_SetSize(t, 0, 0, increment * c.f, 0);
    // Rings and ellipses have types of their own, so the ellipse's flattening does not carry over
    // to a ring and needs no undoing here.
    if (yscale != 1) ParticleType_SetScale(t, 1, yscale);
    c.SetLife(t, Pick(c, 10.0f, 13.0f, 18.0f), Pick(c, 12.0f, 15.0f, 20.0f));
    c.Make(t, c.x, c.y, 1);
}

void Ring(const Call& c) { GrowingRing(c, kRing, Pick(c, 0.15f, 0.25f, 0.4f), 1); }
void Ellipse(const Call& c) { GrowingRing(c, kEllipse, Pick(c, 0.2f, 0.35f, 0.6f), 0.5f); }

void Firework(const Call& c) {
    // All three sizes set up this one type, 13; the size shows only in the speed, life, gravity
    // and number.
    const int32_t t = g_effects.types[size_t(kFirework + 1)];
    ParticleType_SetShape(t, kShapeFlare);
    ParticleType_SetSize(t, 0.1f, 0.2f, 0, 0);
    ParticleType_SetSpeed(t, 0.5f * c.f, Pick(c, 3.0f, 6.0f, 8.0f) * c.f, 0, 0);
    ParticleType_SetDirection(t, 0, 360, 0, 0);
    ParticleType_SetAlpha2(t, 1, 0.4f);
    c.SetLife(t, Pick(c, 15.0f, 20.0f, 30.0f), Pick(c, 25.0f, 30.0f, 40.0f));
    // Direction 270 is down the screen, so the sparks, thrown out all round, bend into a fall.
    ParticleType_SetGravity(t, Pick(c, 0.1f, 0.15f, 0.17f) * c.f, 270);
    c.Make(t, c.x, c.y, Pick(c, 75, 150, 250));
}

// Smoke, rising when asked: particles scattered over a square around the place.
void Smoke(const Call& c, int32_t base, bool rising) {
    const int32_t t = c.Type(base);
    ParticleType_SetShape(t, kShapeExplosion);
    ParticleType_SetSize(t, Pick(c, 0.2f, 0.4f, 0.4f), Pick(c, 0.4f, 0.7f, 1.0f), -0.01f * c.f, 0);
    ParticleType_SetAlpha2(t, 0.4f, 0);
    const float life = Pick(c, 25.0f, 30.0f, 50.0f);
    c.SetLife(t, life, life);
    if (rising) {
        // Plain smoke sets no speed. It uses types 15 to 17 and rising smoke 18 to 20, so this
        // upward motion does not leak into it.
        ParticleType_SetSpeed(t, Pick(c, 3.0f, 5.0f, 6.0f) * c.f, Pick(c, 4.0f, 6.0f, 7.0f) * c.f, 0, 0);
        ParticleType_SetDirection(t, 90, 90, 0, 0);
    }
    const int32_t spread = Pick(c, 5, 15, 30);
    for (int32_t n = Pick(c, 6, 11, 16); n > 0; --n) {
        // The offset is centred on the place: for medium, 15 is taken off and Random_Int(30)
        // added. The vertical draw comes before the horizontal one; swapping them would change the
        // pattern a given random sequence produces.
        const float py = c.y - float(spread) + float(Random_Int(2 * spread));
        const float px = c.x - float(spread) + float(Random_Int(2 * spread));
        c.Make(t, px, py, 1);
    }
}

// A star, spark or flare: one turned shape that shrinks.
void Twinkle(const Call& c, int32_t base, int32_t shape) {
    const int32_t t = c.Type(base);
    ParticleType_SetShape(t, shape);
    // The small star's range is reversed, so it always starts at its minimum.
    const float max = shape == kShapeStar && c.size == 0 ? 0.3f : Pick(c, 0.4f, 0.75f, 1.2f);
    // The shrinking is matched to the life below, so a shape starting at its minimum reaches size
    // 0 just as it dies: 0.02 * 20 = 0.4, 0.03 * 25 = 0.75 and 0.04 * 30 = 1.2. The factor cancels
    // out, so a change to either number needs one to the other.
    ParticleType_SetSize(t, Pick(c, 0.4f, 0.75f, 1.2f), max, Pick(c, -0.02f, -0.03f, -0.04f) * c.f, 0);
    ParticleType_SetOrientation(t, 0, 360, 0, 0, false);
    const float life = Pick(c, 20.0f, 25.0f, 30.0f);
    c.SetLife(t, life, life);
    c.Make(t, c.x, c.y, 1);
}

void Cloud(const Call& c) {
    const int32_t t = c.Type(kCloud);
    ParticleType_SetShape(t, kShapeExplosion);
    const float size = Pick(c, 2.0f, 4.0f, 8.0f);
    ParticleType_SetSize(t, size, size, 0, 0);
    ParticleType_SetScale(t, 1, 0.5f);
    // Fades in from nothing to 0.3 at mid-life and out again, so the cloud neither pops up nor
    // vanishes at once.
    ParticleType_SetAlpha3(t, 0, 0.3f, 0);
    c.SetLife(t, 100, 100);
    c.Make(t, c.x, c.y, 1);
}

// Rain or snow: particles along the top of the room, wherever the effect was asked for.
void Weather(const Call& c, int32_t t, float lifeShare, float left, int32_t number) {
    float width = 0, height = 0;
    RoomSize(width, height);
    // The life follows the room's height so that particles last through the fall. In a room 600
    // high at factor 1, rain lives 600 * 0.2 = 120 steps and travels 120 * 7 = 840 pixels; snow
    // lives 300 steps and travels 750 to 900.
    const int32_t life = Value_RealToInt32(std::nearbyint(height * lifeShare / c.f));
    ParticleType_SetLife(t, life, life);
    for (int32_t n = number; n > 0; --n) {
        // Between 10 and 30 pixels above the top edge, so particles enter the room from outside
        // it.
        const auto py = static_cast<float>(Random_Real(20) - 30);
        // The span is 1.2 times the room's width. Rain starts at 0 and drifts left, so the extra
        // part on the right feeds the right-hand side; snow, which drifts both ways, is shifted 60
        // pixels left.
        const auto px = static_cast<float>(Random_Real(1) * 1.2 * width) - left;
        c.Make(t, px, py, 1);
    }
}

void Rain(const Call& c) {
    const int32_t t = g_effects.types[kRain];
    ParticleType_SetShape(t, kShapeLine);
    ParticleType_SetSize(t, 0.2f, 0.3f, 0, 0);
    // The last argument turns each line with its direction of motion, so a drop lies along its
    // fall.
    ParticleType_SetOrientation(t, 0, 0, 0, 0, true);
    ParticleType_SetSpeed(t, 7 * c.f, 7 * c.f, 0, 0);
    ParticleType_SetDirection(t, 260, 260, 0, 0);
    ParticleType_SetAlpha1(t, 0.4f);
    // One call makes only these few drops, so lasting rain needs repeated calls; Snow works the
    // same way.
    Weather(c, t, 0.2f, 0, Pick(c, 2, 5, 9));
}

void Snow(const Call& c) {
    const int32_t t = g_effects.types[kSnow];
    ParticleType_SetShape(t, kShapeSnow);
    ParticleType_SetSize(t, 0.1f, 0.25f, 0, 0);
    ParticleType_SetAlpha1(t, 0.6f);
    ParticleType_SetOrientation(t, 0, 360, 0, 0, false);
    ParticleType_SetSpeed(t, 2.5f * c.f, 3 * c.f, 0, 0);
    ParticleType_SetDirection(t, 240, 300, 0, 20);
    Weather(c, t, 0.5f, 60, Pick(c, 1, 3, 7));
}

// The kind is the public number 0 to 11, not a TypeBase value; the builders turn it into types.
void Build(int32_t kind, const Call& c) {
    switch (kind) {
    case 0: return Explosion(c);
    case 1: return Ring(c);
    case 2: return Ellipse(c);
    case 3: return Firework(c);
    case 4: return Smoke(c, kSmoke, false);
    case 5: return Smoke(c, kSmokeUp, true);
    case 6: return Twinkle(c, kStar, kShapeStar);
    case 7: return Twinkle(c, kSpark, kShapeSpark);
    case 8: return Twinkle(c, kFlare, kShapeFlare);
    case 9: return Cloud(c);
    case 10: return Rain(c);
    case 11: return Snow(c);
    default: return;
    }
}

}  // namespace

float Effect_SpeedFactor() {
    const int32_t s = RoomSpeed(), f = ScriptFps();
    // Also covers the zeros that stand for an unknown speed or rate, so the division below cannot
    // be by zero.
    if (s <= 30 || f <= 30) return 1;
    // The room's speed counts while the real rate keeps near it, the real rate once it lags. At
    // speed 60, 55 frames give a ratio of 1.09 and a factor of 30 / 60 = 0.5; 40 frames give 1.5
    // and 30 / 40 = 0.75.
    return 30.0f / static_cast<float>(static_cast<double>(s) / f < 1.2 ? s : f);
}

void Effect_Setup() {
    g_effects.below = EnsureSystem(g_effects.below, Layers_InUse ? EFFECT_BELOW_LAYER_DEPTH : EFFECT_BELOW_DEPTH);
    g_effects.above = EnsureSystem(g_effects.above, EFFECT_ABOVE_DEPTH);
    if (!TypesIntact()) CreateTypes();
}

void Effect_Create(bool above, int32_t kind, float x, float y, int32_t size, int32_t colour) {
    Effect_Setup();
    const int32_t index = size == 0 ? 0 : size == 2 ? 2 : 1;
    // The system ids are read only after Effect_Setup, which may just have replaced them.
    Build(kind, {above ? g_effects.above : g_effects.below, x, y, index, colour, Effect_SpeedFactor()});
}

void Effect_Clear() {
    ParticleSystem_ClearParticles(g_effects.below);
    ParticleSystem_ClearParticles(g_effects.above);
}

int32_t Effect_BelowSystem() { return g_effects.below; }
int32_t Effect_AboveSystem() { return g_effects.above; }
// One missing type makes every number answer -1 until Effect_Setup has made the set again.
int32_t Effect_Type(int32_t n) { return n >= 0 && n < EFFECT_TYPES && TypesIntact() ? g_effects.types[size_t(n)] : -1; }
void Effect_ResetState() { g_effects = EffectState{}; }
