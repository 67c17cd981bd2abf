// The particle builtins through the call gate (their names in order, results, missing indices)
// and the effects: the speed factor, the explosion's lives and last black particle, rain and snow
// placed along the top of the room, the effect types' slots, and a script's type that took a
// destroyed effect type's slot never being set up by an effect.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "assets/Effect_Main.h"
#include "assets/Function_Draw.h"
#include "assets/Particle_Main.h"
#include "common/Test_BuiltinCall.h"
#include "common/Test_Registry.h"
#include "core/Code_Builtins.h"
#include "core/Random_Well512.h"
#include "core/Timing_Clock.h"
#include "core/Variable_BuiltIn.h"
#include "render/GR_Transform.h"

namespace {

using calltest::Call;
using calltest::Num;

// Runs the particle and effect builtins by name with plain numbers, then reads the particle types
// and systems directly to see what they did. World stands for the room and the fps variable: the
// fixture's hooks and getter read it at each call, so a test changes the speed by assigning to it
// before making an effect. Types, systems, effect state, hooks and the function table are global,
// so the fixture clears them on both sides of a test. Expected slot numbers count from that empty
// state.
double Real(const char* name, std::initializer_list<double> values = {}) {
    std::vector<ScriptValue> args;
    for (double v : values) args.push_back(Num(v));
    return Call(name, args).Real();
}

// What the effects read of the runner: the room's size and speed, and the builtin variable fps.
struct World {
    // Static, so that the captureless hooks and the getter can reach them. Values survive from one
    // test to the next, which is why SetUp puts speed and fps back to 30.
    static inline int32_t speed = 30, fps = 30;
    static inline float width = 640, height = 480;
};

// Reads World::fps anew each time, so a test can change it without adding the variable again. The
// instance and the array index play no part.
bool FpsGetter(CInstance*, int32_t, ScriptValue* out) {
    *out = ScriptValue::FromReal(World::fps);
    return true;
}

class ParticleBuiltins : public ::testing::Test {
protected:
    void SetUp() override {
        // The table has to be empty before registering: the order test expects part_type_create at
        // index 0.
        Code_Function_Free();
        Particle_RegisterBuiltins();
        Particle_FreeAll();
        Effect_ResetState();
        // A fixed seed makes the drawn lives repeatable. The explosion test needs this, as it
        // expects the exact smallest and largest life among just 20 particles.
        Random_Seed(99);
        World::speed = World::fps = 30;
        Variable_BuiltIn_Add("fps", FpsGetter, nullptr);
        ParticleRoomHooks hooks;
        hooks.roomSpeed = [] { return World::speed; };
        Particle_InstallRoomHooks(hooks);
        // The current hooks are copied and one member is changed, so the other drawing hooks stay
        // as they were. TearDown takes the room size out again in the same way.
        DrawHooks draw = Draw_Hooks();
        draw.roomSize = [](float& w, float& h) { w = World::width, h = World::height; };
        Draw_InstallHooks(draw);
    }
    void TearDown() override {
        Particle_InstallRoomHooks({});
        DrawHooks draw = Draw_Hooks();
        draw.roomSize = nullptr;
        Draw_InstallHooks(draw);
        Variable_BuiltIn_Free();
        Effect_ResetState();
        Particle_FreeAll();
        Code_Function_Free();
    }
};

// Returns a copy, so a test can go on reading it after later calls change or destroy the system.
// The count starts at 0, which gives an empty vector if nothing is filled in.
std::vector<Particle> ParticlesOf(int32_t ps) {
    int32_t n = 0;
    const Particle* p = ParticleSystem_Particles(ps, &n);
    return std::vector<Particle>(p, p + n);
}

TEST_F(ParticleBuiltins, SixtyOneNamesRegisterInOrderWithTheirArgumentCounts) {
    // The position in this table is the expected function index, so the order matters: the 58
    // part_ names take 0 to 57 and the effects 58 to 60. Both spellings of colour are entries of
    // their own.
    const struct Name {
        const char* name;
        int32_t argc;
    } names[] = {
        {"part_type_create", 0}, {"part_type_destroy", 1}, {"part_type_exists", 1}, {"part_type_clear", 1},
        {"part_type_shape", 2}, {"part_type_sprite", 5}, {"part_type_size", 5}, {"part_type_scale", 3},
        {"part_type_life", 3}, {"part_type_step", 3}, {"part_type_death", 3}, {"part_type_speed", 5},
        {"part_type_direction", 5}, {"part_type_orientation", 6}, {"part_type_gravity", 3},
        {"part_type_color_mix", 3}, {"part_type_colour_mix", 3}, {"part_type_color_rgb", 7},
        {"part_type_colour_rgb", 7}, {"part_type_color_hsv", 7}, {"part_type_colour_hsv", 7},
        {"part_type_color1", 2}, {"part_type_colour1", 2}, {"part_type_color2", 3}, {"part_type_colour2", 3},
        {"part_type_color3", 4}, {"part_type_color", 4}, {"part_type_colour3", 4}, {"part_type_colour", 4},
        {"part_type_alpha1", 2}, {"part_type_alpha2", 3}, {"part_type_alpha3", 4}, {"part_type_alpha", 4},
        {"part_type_blend", 2}, {"part_system_create", 0}, {"part_system_destroy", 1}, {"part_system_exists", 1},
        {"part_system_clear", 1}, {"part_system_draw_order", 2}, {"part_system_depth", 2},
        {"part_system_position", 3}, {"part_system_automatic_update", 2}, {"part_system_automatic_draw", 2},
        {"part_system_update", 1}, {"part_system_drawit", 1}, {"part_particles_create", 5},
        {"part_particles_create_color", 6}, {"part_particles_create_colour", 6}, {"part_particles_clear", 1},
        {"part_particles_count", 1}, {"part_emitter_create", 1}, {"part_emitter_destroy", 2},
        {"part_emitter_destroy_all", 1}, {"part_emitter_exists", 2}, {"part_emitter_clear", 2},
        {"part_emitter_region", 8}, {"part_emitter_burst", 4}, {"part_emitter_stream", 4},
        {"effect_create_below", 5}, {"effect_create_above", 5}, {"effect_clear", 0},
    };
    ASSERT_EQ(std::size(names), 61u);
    for (size_t i = 0; i < std::size(names); ++i) {
        const qxtest::BuiltinEntry entry = qxtest::FindBuiltin(names[i].name);
        EXPECT_EQ(entry.index, int32_t(i)) << names[i].name;
        EXPECT_EQ(entry.argCount, names[i].argc) << names[i].name;
        EXPECT_EQ(entry.flag, 1) << names[i].name;
    }
}

TEST_F(ParticleBuiltins, ExistenceCountsAndMissingIndices) {
    const double type = Real("part_type_create"), system = Real("part_system_create");
    struct Case {
        const char* name;
        std::initializer_list<double> args;
        double expected;
    } cases[] = {
        {"part_type_exists", {type}, 1},
        {"part_type_exists", {-1}, 0},
        {"part_system_exists", {system}, 1},
        {"part_system_exists", {-3}, 0},
        {"part_emitter_create", {system + 5}, -1},
        {"part_emitter_create", {system}, 0},
        {"part_emitter_exists", {system, 0}, 1},
        {"part_emitter_exists", {system, 1}, 0},
        {"part_particles_count", {system + 5}, 0},
    };
    // The rows run in order and build on each other: emitter 0 exists because the row before the
    // emitter checks created it. Index system + 5 was never made, and gives -1 for a new emitter
    // and 0 for a count.
    for (const Case& c : cases) EXPECT_EQ(Real(c.name, c.args), c.expected) << c.name;
    Real("part_particles_create", {system, 10, 10, type, 7});
    Real("part_particles_create_colour", {system, 10, 10, type, 0x123456, 2});
    // 7 + 2 = 9 particles. The coloured ones were made last and sit at the end, which is why the
    // next check looks at back().
    EXPECT_EQ(Real("part_particles_count", {system}), 9);
    EXPECT_EQ(ParticlesOf(int32_t(system)).back().colour, 0x123456);
    Real("part_type_destroy", {type});
    Real("part_system_destroy", {system});
    EXPECT_EQ(Real("part_type_exists", {type}), 0);
    EXPECT_EQ(Real("part_system_exists", {system}), 0);
}

TEST_F(ParticleBuiltins, TheColourNamesWithoutANumberTakeThreeColours) {
    const double type = Real("part_type_create");
    for (const char* name : {"part_type_color", "part_type_colour"}) {
        Real(name, {type, 1, 2, 3});
        const ParticleType* t = ParticleType_Get(int32_t(type));
        EXPECT_EQ(t->colourMode, 2) << name;
        EXPECT_EQ(t->colour[2], 3) << name;
        // Clearing the type keeps the first spelling's colours from making the second one pass.
        Real("part_type_clear", {type});
    }
}

// ---- effects ----

TEST_F(ParticleBuiltins, TheSpeedFactorFollowsRoomSpeedAndFps) {
    struct Case {
        int32_t speed, fps;
        float factor;
    } cases[] = {{30, 30, 1}, {60, 30, 1}, {30, 60, 1}, {60, 60, 0.5f}, {60, 40, 0.75f}, {60, 55, 0.5f}};
    // The factor drops below 1 only in the rows where both speed and fps are above 30. It is not a
    // plain ratio: 60 at 40 fps gives 0.75, which is 30 / 40, but 60 at 55 gives 0.5, where 30 /
    // 55 would be about 0.545.
    for (const Case& c : cases) {
        World::speed = c.speed, World::fps = c.fps;
        EXPECT_FLOAT_EQ(Effect_SpeedFactor(), c.factor) << c.speed << " / " << c.fps;
    }
}

TEST_F(ParticleBuiltins, AnExplosionsLivesFollowTheSpeedAndItEndsInOneBlackParticle) {
    struct Case {
        int32_t speed, fps;
        int32_t low, high;
        float firstSpeed;
    } cases[] = {{30, 30, 10, 14, 2}, {60, 60, 20, 29, 1}};
    for (const Case& c : cases) {
        // The speeds must be set before the effect is made, since its lives and speeds are fixed
        // at that point. At factor 0.5 lives of 10 to 14 become 20 to 29, and the speed of 2
        // becomes 1, so the particles cover a like distance in twice the steps.
        World::speed = c.speed, World::fps = c.fps;
        Real("effect_clear");
        Real("effect_create_above", {0, 50, 60, 0, 0x00FF00});
        const std::vector<Particle> p = ParticlesOf(Effect_AboveSystem());
        ASSERT_EQ(p.size(), 21u);
        // Both start outside the expected ranges, so the first particle replaces them.
        int32_t low = 1000, high = 0;
        for (size_t i = 0; i < 20; ++i) {
            low = std::min(low, p[i].life), high = std::max(high, p[i].life);
            EXPECT_EQ(p[i].colour, 0x00FF00);
            EXPECT_FLOAT_EQ(p[i].speed, c.firstSpeed);
        }
        EXPECT_EQ(low, c.low);
        EXPECT_EQ(high, c.high);
        EXPECT_EQ(p[20].colour, 0) << "the last particle is black";
        // The effect was created above, so the system below must stay empty.
        EXPECT_EQ(ParticleSystem_ParticleCount(Effect_BelowSystem()), 0);
    }
}

TEST_F(ParticleBuiltins, RainAndSnowIgnoreThePlaceAndSizesOtherThanZeroAndTwoAreMedium) {
    struct Case {
        int32_t kind, size;
        size_t count;
        // The right end is exclusive. 768 is 1.2 times the room's width of 640; kind 11 spans the
        // same width moved 60 to the left, which ends at 708.
        float left, right;
    } cases[] = {{10, 0, 2, 0, 768}, {10, 1, 5, 0, 768}, {10, 3, 5, 0, 768}, {10, -1, 5, 0, 768},
                 {10, 2, 9, 0, 768}, {11, 2, 7, -60, 708}};
    for (const Case& c : cases) {
        Real("effect_clear");
        // 5000 lies far outside the room, so a particle that used the given place would fail the
        // bounds below.
        Real("effect_create_below", {double(c.kind), 5000, 5000, double(c.size), 0xFFFFFF});
        const std::vector<Particle> p = ParticlesOf(Effect_BelowSystem());
        ASSERT_EQ(p.size(), c.count) << c.kind << " size " << c.size;
        for (const Particle& q : p) {
            EXPECT_GE(q.x, c.left);
            EXPECT_LT(q.x, c.right);
            EXPECT_GE(q.y, -30);
            EXPECT_LT(q.y, -10);
        }
    }
}

TEST_F(ParticleBuiltins, EffectSystemsSitBelowAndAboveAndAnUnknownKindMakesOnlyThem) {
    // Kind 12 is one past the last kind used here, 11. No particle appears, but the two systems
    // and the effect types are set up all the same.
    Real("effect_create_above", {12, 0, 0, 1, 0});
    ParticleSystemSettings below{}, above{};
    ASSERT_TRUE(ParticleSystem_GetSettings(Effect_BelowSystem(), &below));
    ASSERT_TRUE(ParticleSystem_GetSettings(Effect_AboveSystem(), &above));
    EXPECT_EQ(below.depth, EFFECT_BELOW_DEPTH);
    EXPECT_EQ(above.depth, EFFECT_ABOVE_DEPTH);
    EXPECT_EQ(ParticleSystem_ParticleCount(Effect_AboveSystem()), 0);
    EXPECT_NE(Effect_Type(0), -1);
}

// In the layer format the below system sits at 50, and the speed is the game timer's.
TEST_F(ParticleBuiltins, TheLayerFormatPutsTheBelowSystemAtFiftyAndTakesTheGameTimersSpeed) {
    Layers_InUse = true;
    // World::speed stays at 30, which would give a factor of 1 at 60 fps. The expected 0.5 can
    // therefore come only from the timer's rate.
    g_GameTimer.SetRate(60);
    World::fps = 60;
    // The layer flag has to be set before this call, because the below system gets its depth when
    // it is set up.
    Effect_Setup();
    ParticleSystemSettings below{};
    ASSERT_TRUE(ParticleSystem_GetSettings(Effect_BelowSystem(), &below));
    EXPECT_EQ(below.depth, EFFECT_BELOW_LAYER_DEPTH);
    EXPECT_FLOAT_EQ(Effect_SpeedFactor(), 0.5f);
    Timing_Reset();
    Layers_InUse = false;
}

TEST_F(ParticleBuiltins, EffectTypesTakeTheSlotsAfterTheScriptsTypes) {
    for (int i = 0; i < 5; ++i) Real("part_type_create");
    Real("effect_create_below", {1, 0, 0, 0, 0});
    // A single effect makes the whole set of types, in one run from slot 5 behind the script's 0
    // to 4.
    for (int32_t n = 0; n < EFFECT_TYPES; ++n) EXPECT_EQ(Effect_Type(n), 5 + n);
}

// A script destroys an effect type and its next type takes that slot: the next effect makes its
// types anew instead of setting up the script's type.
TEST_F(ParticleBuiltins, AScriptsTypeInADestroyedEffectTypesSlotIsNeverSetUpByAnEffect) {
    Real("effect_create_below", {6, 0, 0, 0, 0});
    const int32_t star = Effect_Type(21);
    Real("part_type_destroy", {double(star)});
    const double mine = Real("part_type_create");
    // Checks the premise: the script's new type really got the freed slot. Otherwise the rest
    // would prove nothing.
    ASSERT_EQ(mine, star);
    Real("part_type_shape", {mine, 1});
    // The second effect of kind 6 needs type 21 again, whose remembered slot now holds the
    // script's type with shape 1. Shape 4 has to appear in a new slot instead.
    Real("effect_create_below", {6, 0, 0, 0, 0});
    EXPECT_EQ(ParticleType_Get(star)->shape, 1) << "the script's type keeps its disk";
    EXPECT_NE(Effect_Type(21), star);
    EXPECT_EQ(ParticleType_Get(Effect_Type(21))->shape, 4);
}

TEST_F(ParticleBuiltins, EffectClearEmptiesBothSystemsAndADestroyedSystemIsMadeAgain) {
    Real("effect_create_below", {4, 100, 100, 2, 0});
    Real("effect_create_above", {3, 100, 100, 0, 0});
    EXPECT_EQ(ParticleSystem_ParticleCount(Effect_BelowSystem()), 16);
    EXPECT_EQ(ParticleSystem_ParticleCount(Effect_AboveSystem()), 75);
    Real("effect_clear");
    EXPECT_EQ(ParticleSystem_ParticleCount(Effect_BelowSystem()), 0);
    EXPECT_EQ(ParticleSystem_ParticleCount(Effect_AboveSystem()), 0);
    Real("part_system_destroy", {double(Effect_AboveSystem())});
    Real("effect_create_above", {1, 0, 0, 0, 0});
    // The index is asked for again after the effect, because the destroyed system's old one need
    // not be that of its replacement.
    EXPECT_EQ(ParticleSystem_ParticleCount(Effect_AboveSystem()), 1);
}

}  // namespace
