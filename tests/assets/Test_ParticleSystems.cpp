// Particle types, systems and emitters: seeded tables of lives and ranges, defaults, spawns by
// step and death (with the per-pass cap on mutual spawning), emitter regions, destroyed types.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "assets/Particle_Main.h"
#include "common/Test_BuiltinCall.h"
#include "core/Error_Runtime.h"
#include "core/Options_Runner.h"
#include "core/Random_Well512.h"

namespace {

// Fixture without a device, as nothing is drawn here. Runtime errors are captured so that tests
// can read them, and the fixed seed makes the statistical tests give the same counts on every run.
// Types, systems and particles are cleared on both sides of a test.
class ParticleSystems : public ::testing::Test {
protected:
    void SetUp() override {
        Particle_FreeAll();
        Random_Seed(12345);
        Runtime_Error_SetCapture(true);
        Runtime_Error_ClearFlag();
    }
    void TearDown() override {
        Runtime_Error_SetCapture(false);
        Particle_FreeAll();
    }
};

// Returns the particles oldest first and writes their number to n. The tests fetch the list again
// after an update instead of using a pointer from before it, since an update can add and remove
// particles.
const Particle* Particles(int32_t ps, int32_t* n) { return ParticleSystem_Particles(ps, n); }

TEST_F(ParticleSystems, LivesAndReversedRangesFollowTheTruncatedRange) {
    // The value drawn is truncated, so the upper end of 10 to 20 is not reached and lives run from
    // 10 to 19. Equal or reversed ends give the first value: 30 to 5 is always 30, just as size
    // 0.4 to 0.3 below is always 0.4.
    struct Case {
        int32_t lifeMin, lifeMax, low, high;
    } cases[] = {{10, 20, 10, 19}, {100, 100, 100, 100}, {30, 5, 30, 30}};
    for (const Case& c : cases) {
        const int32_t ps = Particle_SystemCreate();
        const int32_t pt = Particle_TypeCreate();
        ParticleType_SetLife(pt, c.lifeMin, c.lifeMax);
        ParticleType_SetSize(pt, 0.4f, 0.3f, 0, 0);
        // With 2000 particles over ten possible lives, both ends of the range are as good as
        // certain to turn up, so low and high can be compared exactly.
        Particle_CreateParticles(ps, 0, 0, pt, 2000);
        int32_t n = 0;
        const Particle* p = Particles(ps, &n);
        ASSERT_EQ(n, 2000);
        int32_t low = 1 << 30, high = -1;
        for (int32_t i = 0; i < n; ++i) {
            low = std::min(low, p[i].life), high = std::max(high, p[i].life);
            EXPECT_FLOAT_EQ(p[i].size, 0.4f);
        }
        EXPECT_EQ(low, c.low) << c.lifeMin << ".." << c.lifeMax;
        EXPECT_EQ(high, c.high) << c.lifeMin << ".." << c.lifeMax;
    }
}

TEST_F(ParticleSystems, NewSystemDefaultsAndTypeResetKeepsBlendAndUpperColourWords) {
    const int32_t ps = Particle_SystemCreate();
    ParticleSystemSettings s{};
    ASSERT_TRUE(ParticleSystem_GetSettings(ps, &s));
    EXPECT_TRUE(s.oldToNew && s.autoUpdate && s.autoDraw);
    EXPECT_EQ(s.depth, 0);
    EXPECT_EQ(s.x, 0);
    EXPECT_EQ(s.y, 0);

    const int32_t pt = Particle_TypeCreate();
    // Fills the six colour words with 1 to 6, so that after the reset it can be seen which were
    // overwritten: the lower ones are white again, while words 3 and 5 still hold 4 and 6.
    ParticleType_SetColourRGB(pt, 1, 2, 3, 4, 5, 6);
    ParticleType_SetBlend(pt, true);
    ParticleType_SetLife(pt, 5, 6);
    ParticleType_SetShape(pt, 4);
    ParticleType_Reset(pt);
    const ParticleType* t = ParticleType_Get(pt);
    EXPECT_TRUE(t->additive);
    EXPECT_EQ(t->colourMode, 0);
    EXPECT_EQ(t->colour[0], 0xFFFFFF);
    EXPECT_EQ(t->colour[2], 0xFFFFFF);
    EXPECT_EQ(t->colour[3], 4);
    EXPECT_EQ(t->colour[5], 6);
    EXPECT_EQ(t->lifeMin, 100);
    EXPECT_EQ(t->shape, 0);
    EXPECT_EQ(t->sprite, -1);
    EXPECT_EQ(t->gravityDirection, 270);

    // Slots are reused lowest first.
    ParticleType_Destroy(pt);
    EXPECT_FALSE(ParticleType_Exists(pt));
    EXPECT_EQ(Particle_TypeCreate(), pt);
    // A new type in a reused slot starts clean. Creating clears the blend setting that a reset
    // keeps, so the additive flag of the destroyed type does not carry over.
    EXPECT_FALSE(ParticleType_Get(pt)->additive);
}

// Spawn numbers and the share of spawns per parent and step they give: the same for step and
// death spawns.
struct SpawnShare {
    // A positive number spawns that many, and 0 spawns none. A negative number n spawns one with a
    // chance of 1 in |n|: -4 gives a share near 0.25, for which 0.22 to 0.28 leaves room, while -1
    // spawns one each time.
    int32_t number;
    double low, high;
};
constexpr SpawnShare kSpawnShares[] = {{-4, 0.22, 0.28}, {-1, 1, 1}, {0, 0, 0}, {2, 2, 2}};

// A fresh system with `count` parents of that life, whose children live `childLife` steps;
// `spawns` gives the parent type its spawns of the child type.
template <typename Spawns>
int32_t Parents(int32_t count, int32_t life, int32_t childLife, Spawns&& spawns) {
    // Both tests call this once for each row of the table, so what the row before left behind has
    // to go first. The random sequence is not restarted and runs on from row to row.
    Particle_FreeAll();
    const int32_t ps = Particle_SystemCreate();
    const int32_t parent = Particle_TypeCreate();
    const int32_t child = Particle_TypeCreate();
    ParticleType_SetLife(parent, life, life);
    ParticleType_SetLife(child, childLife, childLife);
    spawns(parent, child);
    Particle_CreateParticles(ps, 0, 0, parent, count);
    return ps;
}

TEST_F(ParticleSystems, StepSpawnsByNumber) {
    for (const SpawnShare& c : kSpawnShares) {
        // The parent's life of 20000 outlasts the 10000 steps, so it is always the one particle to
        // subtract from the count. With number 2 each count is 3, which adds 2 spawns.
        const int32_t ps = Parents(1, 20000, 2, [&](int32_t parent, int32_t child) {
            ParticleType_SetStep(parent, c.number, child);
        });
        int32_t spawned = 0;
        for (int i = 0; i < 10000; ++i) {
            ParticleSystem_Update(ps);
            spawned += ParticleSystem_ParticleCount(ps) - 1;
        }
        // A child of life 2 is aged once in the pass that makes it and dies in the next, so each
        // step's count shows that step's spawns.
        EXPECT_GE(spawned / 10000.0, c.low) << c.number;
        EXPECT_LE(spawned / 10000.0, c.high) << c.number;
    }
}

// A negative death number follows the step rule: one particle with a chance of 1 in |n|.
TEST_F(ParticleSystems, DeathSpawnsByNumberFollowTheStepRule) {
    for (const SpawnShare& c : kSpawnShares) {
        // A parent life of 1 makes all 2000 die in the first update. The children live 50 steps,
        // so they are all still there to be counted.
        const int32_t ps = Parents(2000, 1, 50, [&](int32_t parent, int32_t child) {
            ParticleType_SetDeath(parent, c.number, child);
        });
        ParticleSystem_Update(ps);
        // Every parent died in this step; what is left are the children.
        const double share = ParticleSystem_ParticleCount(ps) / 2000.0;
        EXPECT_GE(share, c.low) << c.number;
        EXPECT_LE(share, c.high) << c.number;
    }
}

// Gravity that cancels the motion exactly leaves the particle still, facing the way it went.
TEST_F(ParticleSystems, GravityThatStopsAParticleKeepsItsDirection) {
    struct Case {
        // Speed 1 at 20 degrees plus gravity 1 at 200 degrees sums to nothing: x stays 10 and the
        // direction must stay 20 instead of being worked out from a zero vector. Gravity along the
        // motion gives speed 2 and x = 10 + 2 x cos 20 = 11.88, so it acts before the particle
        // moves in that step.
        float gravityDirection, speed, x;
    } cases[] = {
        {200, 0, 10},                                        // cancels exactly in single precision
        {20, 2, 10 + 2 * std::cos(20 * 3.14159265f / 180)},  // along the motion: twice as fast
    };
    for (const Case& c : cases) {
        Particle_FreeAll();
        const int32_t ps = Particle_SystemCreate();
        const int32_t pt = Particle_TypeCreate();
        ParticleType_SetSpeed(pt, 1, 1, 0, 0);
        ParticleType_SetDirection(pt, 20, 20, 0, 0);
        ParticleType_SetGravity(pt, 1, c.gravityDirection);
        Particle_CreateParticles(ps, 10, 10, pt, 1);
        ParticleSystem_Update(ps);
        int32_t n = 0;
        const Particle* p = Particles(ps, &n);
        ASSERT_EQ(n, 1);
        EXPECT_NEAR(p[0].speed, c.speed, 1e-5) << c.gravityDirection;
        EXPECT_NEAR(p[0].direction, 20, 1e-3) << c.gravityDirection;
        EXPECT_NEAR(p[0].x, c.x, 1e-4) << c.gravityDirection;
    }
}

// One pass also examines the particles it spawns. The single a dies and leaves three b; these are
// reached in the same pass, die at once and leave one c each. The three c are then aged too, which
// is why their age is already 1.
TEST_F(ParticleSystems, DeathSpawnOfLifeOneDiesInTheSameStep) {
    const int32_t ps = Particle_SystemCreate();
    const int32_t a = Particle_TypeCreate();
    const int32_t b = Particle_TypeCreate();
    const int32_t c = Particle_TypeCreate();
    ParticleType_SetLife(a, 1, 1);
    ParticleType_SetLife(b, 1, 1);
    ParticleType_SetLife(c, 50, 50);
    ParticleType_SetDeath(a, 3, b);
    ParticleType_SetDeath(b, 1, c);
    Particle_CreateParticles(ps, 7, 8, a, 1);
    ParticleSystem_Update(ps);
    int32_t n = 0;
    const Particle* p = Particles(ps, &n);
    ASSERT_EQ(n, 3);
    for (int32_t i = 0; i < n; ++i) {
        EXPECT_EQ(p[i].type, c);
        EXPECT_EQ(p[i].age, 1);
    }
}

TEST_F(ParticleSystems, SpawningItsOwnTypeIsAnErrorEachTime) {
    const int32_t ps = Particle_SystemCreate();
    const int32_t a = Particle_TypeCreate();
    // The type is accepted as its own spawn here without complaint; the error comes when a
    // particle would actually spawn. Nothing is added then, so the count stays at 2.
    ParticleType_SetStep(a, 1, a);
    Particle_CreateParticles(ps, 0, 0, a, 2);
    ParticleSystem_Update(ps);
    EXPECT_TRUE(Runtime_Error_Flag());
    EXPECT_NE(Runtime_Error_Text().find("a particle cannot spawn another of the same type"), std::string::npos);
    EXPECT_EQ(ParticleSystem_ParticleCount(ps), 2);
}

// Captured errors keep only the last one: shown errors are counted where they are printed.
int32_t Reports(const std::string& printed) {
    // Steps one character past each match and searches again until none is left, so text without
    // the message gives 0.
    int32_t n = 0;
    for (size_t at = printed.find("cannot spawn another of the same type"); at != std::string::npos;
         at = printed.find("cannot spawn another of the same type", at + 1))
        ++n;
    return n;
}

TEST_F(ParticleSystems, EverySpawnThatWouldHappenIsReportedInEveryStep) {
    // Capture is turned off so that each error is printed and can be counted. The options are
    // global, so they are saved first and put back at the end; dialogs are off so that the reports
    // do not wait for an answer.
    Runtime_Error_SetCapture(false);
    const RunnerOptions saved = g_Options;
    g_Options.errorDialogs = false;
    // Reports go by particle, not by spawn: two particles with number 3 report twice, not six
    // times. Number -1 is a chance of 1 in 1, so all three report, and number 0 would spawn
    // nothing and reports nothing.
    struct Case {
        int32_t particles, stepNumber, reportsPerStep;
    } cases[] = {{2, 1, 2}, {3, -1, 3}, {2, 3, 2}, {2, 0, 0}};
    for (const Case& c : cases) {
        Particle_FreeAll();
        const int32_t ps = Particle_SystemCreate();
        const int32_t a = Particle_TypeCreate();
        ParticleType_SetStep(a, c.stepNumber, a);
        Particle_CreateParticles(ps, 0, 0, a, c.particles);
        // The second step shows that an error already reported is reported again. The console text
        // is collected anew for each step, so the counts do not add up.
        for (int step = 1; step <= 2; ++step) {
            calltest::ConsoleText console;
            ParticleSystem_Update(ps);
            EXPECT_EQ(Reports(console.Text()), c.reportsPerStep)
                << c.particles << " of step number " << c.stepNumber << ", step " << step;
            EXPECT_EQ(ParticleSystem_ParticleCount(ps), c.particles);
        }
    }
    Runtime_Error_Reset();
    g_Options = saved;
}

TEST_F(ParticleSystems, TypesSpawningEachOtherFinishEachStepWithBoundedGrowth) {
    const int32_t ps = Particle_SystemCreate();
    const int32_t a = Particle_TypeCreate();
    const int32_t b = Particle_TypeCreate();
    // Each spawned particle would spawn another of the other type within the same pass, so without
    // a cap the pass would never end.
    ParticleType_SetStep(a, 1, b);
    ParticleType_SetStep(b, 1, a);
    Particle_CreateParticles(ps, 0, 0, a, 1);
    int32_t before = 1;
    for (int step = 0; step < 3; ++step) {
        ParticleSystem_Update(ps);
        const int32_t after = ParticleSystem_ParticleCount(ps);
        // Every examined particle spawns one: those present and at most the cap spawned in the pass.
        EXPECT_LE(after - before, before + PARTICLE_SPAWNS_PER_PASS);
        EXPECT_GT(after, before);
        before = after;
    }
    // Later spawns wait with age 0; those examined were aged.
    int32_t n = 0;
    const Particle* p = Particles(ps, &n);
    // The first particle was there from the start and was aged in all three steps. The last one
    // was spawned after the cap was reached, so no pass has examined it yet.
    EXPECT_EQ(p[0].age, 3);
    EXPECT_EQ(p[n - 1].age, 0);
}

TEST_F(ParticleSystems, InverseGaussianEllipseCrowdsTheEdges) {
    const int32_t ps = Particle_SystemCreate();
    const int32_t pt = Particle_TypeCreate();
    const int32_t em = ParticleEmitter_Create(ps);
    // The region runs from 0 to 100 both ways, so the ellipse is a circle of radius 50 around (50,
    // 50). The last two arguments choose the ellipse and the inverse Gaussian spread.
    ParticleEmitter_SetRegion(ps, em, 0, 100, 0, 100, 1, 2);
    ParticleEmitter_Burst(ps, em, pt, 4000);
    int32_t n = 0;
    const Particle* p = Particles(ps, &n);
    ASSERT_EQ(n, 4000);
    int32_t outer = 0, inner = 0;
    for (int32_t i = 0; i < n; ++i) {
        const float dx = p[i].x - 50, dy = p[i].y - 50;
        // The squared radius is 2500; the extra 0.5 allows for single-precision rounding at the
        // very edge.
        EXPECT_LE(dx * dx + dy * dy, 2500.5f);
        const float r = std::sqrt(dx * dx + dy * dy);
        if (r > 35) ++outer;
        if (r < 15) ++inner;
    }
    // Uniform over the disc puts about 51% beyond radius 35 and 9% inside 15.
    EXPECT_GT(outer, n * 6 / 10);
    EXPECT_LT(inner, n * 6 / 100);
}

TEST_F(ParticleSystems, DestroyedTypeParticlesStayCountedStillAndDie) {
    const int32_t ps = Particle_SystemCreate();
    const int32_t pt = Particle_TypeCreate();
    ParticleType_SetLife(pt, 3, 3);
    ParticleType_SetSpeed(pt, 5, 5, 0, 0);
    Particle_CreateParticles(ps, 10, 10, pt, 4);
    // Particles carry their own life, so they still age and die without their type. Motion needs
    // the type: after two updates x is still 10 despite speed 5, and the third update reaches life
    // 3 and removes all four.
    ParticleType_Destroy(pt);
    ParticleSystem_Update(ps);
    ParticleSystem_Update(ps);
    int32_t n = 0;
    const Particle* p = Particles(ps, &n);
    ASSERT_EQ(n, 4);
    EXPECT_EQ(p[0].x, 10);
    ParticleSystem_Update(ps);
    EXPECT_EQ(ParticleSystem_ParticleCount(ps), 0);
}

TEST_F(ParticleSystems, EmittersReuseSlotsAndStreamReportsMissingOnes) {
    const int32_t ps = Particle_SystemCreate();
    const int32_t pt = Particle_TypeCreate();
    EXPECT_EQ(ParticleEmitter_Create(-1), -1);
    const int32_t e0 = ParticleEmitter_Create(ps);
    const int32_t e1 = ParticleEmitter_Create(ps);
    EXPECT_EQ(e1, e0 + 1);
    ParticleEmitter_Destroy(ps, e0);
    // The slot is empty at this point, so the stream must not be kept. Had it stayed, the emitter
    // created next in the same slot would send out 5 particles in the following update instead of
    // none.
    ParticleEmitter_SetStream(ps, e0, pt, 5);
    EXPECT_EQ(ParticleEmitter_Create(ps), e0);
    ParticleSystem_Update(ps);
    EXPECT_EQ(ParticleSystem_ParticleCount(ps), 0);
    // The same call on a live emitter takes effect: one update adds the 5 particles, which shows
    // that the zero before came from the missing emitter and not from the stream settings.
    ParticleEmitter_SetStream(ps, e1, pt, 5);
    ParticleSystem_Update(ps);
    EXPECT_EQ(ParticleSystem_ParticleCount(ps), 5);
}

}  // namespace
