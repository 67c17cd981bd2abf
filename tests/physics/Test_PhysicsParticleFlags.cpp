// What the particle flags beyond water, walls and pairs do over steps, each beside plain water:
// tensile drops hold together and keep their dome, colour-mixing groups blend where they touch,
// repulsive particles and solid groups keep other groups off, and reactive particles bond where
// they touch.
#include <algorithm>
#include <cmath>
#include <utility>

#include "physics/Test_PhysicsParticleSupport.h"

namespace {

using physicstest::PhysicsParticles;

// The closest two particles of the two groups, in pixels.
float Gap(const PhysicsParticleSystem& p, const PhysicsParticleGroup& a, const PhysicsParticleGroup& b) {
    float least = 1e9f;
    for (int32_t i = a.first; i < a.first + a.count; ++i)
        for (int32_t j = b.first; j < b.first + b.count; ++j)
            least = std::min(least, b2Distance(p.Positions()[size_t(i)], p.Positions()[size_t(j)]));
    return 10 * least;
}

class ParticleFlags : public PhysicsParticles {
protected:
    // A square group of half size `half` pixels centred at (x, y), moving along x at `speed` pixels
    // a second, in one script colour; its number.
    static int32_t Square(double x, double y, double half, uint32_t particleFlags, uint32_t groupFlags = 0,
                          double speed = 0, int32_t colour = 0xFFFFFF) {
        Call("physics_particle_group_box", {half, half, 0});
        Call("physics_particle_group_begin",
             {double(particleFlags), double(groupFlags), x, y, 0, speed, 0, 0, double(colour), 1, 1, 0});
        return int32_t(Call("physics_particle_group_end", {}));
    }
    static const PhysicsParticleGroup& GroupOf(int32_t number) { return *Particles().Group(number); }
    // The box around the group's particles, in pixels: width and height.
    static std::pair<float, float> Extent(const PhysicsParticleGroup& group) {
        b2Vec2 low(1e9f, 1e9f), high(-1e9f, -1e9f);
        for (int32_t i = group.first; i < group.first + group.count; ++i) {
            low = b2Min(low, Pixels(i));
            high = b2Max(high, Pixels(i));
        }
        return {high.x - low.x, high.y - low.y};
    }
    // The root mean square of the particles' distances from their centre, in pixels.
    static float Spread(const PhysicsParticleGroup& group) {
        const b2Vec2 centre = 10.0f * Particles().Motion(group).centre;
        float sum = 0;
        for (int32_t i = group.first; i < group.first + group.count; ++i) sum += (Pixels(i) - centre).LengthSquared();
        return std::sqrt(sum / float(group.count));
    }
    static void Clear() {
        Call("physics_particle_delete_region_box", {0, 0, 1e6, 1e6});
        Frames(1);
        ASSERT_EQ(Call("physics_particle_count", {}), 0);
    }
};

TEST_F(ParticleFlags, ATensileDropKeepsItsDomeWhereWaterFlattens) {
    Ground(200, 400, 300, 10);
    struct Case {
        const char* what;
        uint32_t flags;
        float leastHeight, mostHeight;  // of the drop over its width, after four seconds
    };
    const Case cases[] = {
        {"water", PHYSICS_PARTICLE_WATER, 0, 0.1f},
        {"tensile", PHYSICS_PARTICLE_TENSILE, 0.35f, 1},
    };
    for (const Case& c : cases) {
        // A round drop of radius 30 pixels resting on the ground.
        Call("physics_particle_group_circle", {30});
        Call("physics_particle_group_begin", {double(c.flags), 0, 200, 358, 0, 0, 0, 0, 0xFF0000, 1, 1, 0});
        const int32_t drop = int32_t(Call("physics_particle_group_end", {}));
        Frames(240);
        const auto [width, height] = Extent(GroupOf(drop));
        EXPECT_GE(height / width, c.leastHeight) << c.what << " " << width << " x " << height;
        EXPECT_LE(height / width, c.mostHeight) << c.what << " " << width << " x " << height;
        Clear();
    }
}

TEST_F(ParticleFlags, ASpinningTensileDropHoldsTogetherWhereWaterFliesApart) {
    Call("physics_world_gravity", {0, 0});
    for (const auto& [flags, holds] : {std::pair{uint32_t(PHYSICS_PARTICLE_WATER), false},
                                       std::pair{uint32_t(PHYSICS_PARTICLE_TENSILE), true}}) {
        Call("physics_particle_group_box", {30, 30, 0});
        Call("physics_particle_group_begin", {double(flags), 0, 200, 200, 0, 0, 0, 90, 0xFF0000, 1, 1, 0});
        const int32_t drop = int32_t(Call("physics_particle_group_end", {}));
        const float start = Spread(GroupOf(drop));
        Frames(240);
        const float spread = Spread(GroupOf(drop)) / start;
        if (holds) EXPECT_LT(spread, 1.25f) << flags;
        else EXPECT_GT(spread, 3.0f) << flags;
        Clear();
    }
}

TEST_F(ParticleFlags, ColourMixingGroupsBlendWhereTheyTouch) {
    Call("physics_world_gravity", {0, 0});
    // Blue and red squares side by side, a fill's spacing apart.
    for (const auto& [flags, blends] : {std::pair{uint32_t(PHYSICS_PARTICLE_WATER), false},
                                        std::pair{uint32_t(PHYSICS_PARTICLE_COLOUR_MIXING), true}}) {
        const int32_t blue = Square(200, 200, 20, flags, 0, 0, 0xFF0000);
        const int32_t red = Square(242, 200, 20, flags, 0, 0, 0x0000FF);
        Frames(60);
        const auto mixed = [](int32_t group) {
            int32_t count = 0;
            const PhysicsParticleGroup& g = GroupOf(group);
            for (int32_t i = g.first; i < g.first + g.count; ++i) {
                const uint32_t colour = Particles().Colours()[size_t(i)];
                count += (colour & 0xFF) > 40 && (colour >> 16 & 0xFF) > 40;
            }
            return count;
        };
        if (blends) {
            EXPECT_GT(mixed(blue), 5) << "red reached the blue square";
            EXPECT_GT(mixed(red), 5) << "blue reached the red square";
        } else {
            EXPECT_EQ(mixed(blue) + mixed(red), 0);
        }
        // The far edges, a square's width from the other colour, keep the most of their own.
        const PhysicsParticleGroup& b = GroupOf(blue);
        const uint32_t farBlue = Particles().Colours()[size_t(b.first)];
        EXPECT_GT(farBlue >> 16 & 0xFF, farBlue & 0xFF) << flags;
        Clear();
    }
    // One colour alone stays as it is.
    const int32_t alone = Square(200, 200, 20, PHYSICS_PARTICLE_COLOUR_MIXING, 0, 0, 0x336699);
    Frames(30);
    for (int32_t i = 0; i < GroupOf(alone).count; ++i) EXPECT_EQ(Particles().Colours()[size_t(i)] & 0xFFFFFF, 0x336699u);
}

TEST_F(ParticleFlags, RepulsiveParticlesAndSolidGroupsKeepOtherGroupsOff) {
    Call("physics_world_gravity", {0, 0});
    struct Case {
        const char* what;
        uint32_t particleFlags, groupFlags;  // of the left square
        bool keepsOff;
    };
    const Case cases[] = {
        {"water meets water", PHYSICS_PARTICLE_WATER, 0, false},
        {"repulsive particles meet water", PHYSICS_PARTICLE_REPULSIVE, 0, true},
        {"a solid group meets water", PHYSICS_PARTICLE_WATER, PHYSICS_GROUP_SOLID, true},
    };
    for (const Case& c : cases) {
        // Two squares meet head on at 2 metres a second each.
        const int32_t left = Square(180, 200, 20, c.particleFlags, c.groupFlags, 20);
        const int32_t right = Square(262, 200, 20, PHYSICS_PARTICLE_WATER, 0, -20);
        float least = 1e9f;
        for (int frame = 0; frame < 120; ++frame) {
            Frames(1);
            least = std::min(least, Gap(Particles(), GroupOf(left), GroupOf(right)));
        }
        // A fill's spacing is 6 pixels.
        if (c.keepsOff) EXPECT_GT(least, 6.0f) << c.what;
        else EXPECT_LT(least, 4.5f) << c.what;
        Clear();
    }
}

TEST_F(ParticleFlags, ReactiveParticlesBondWhereTheyTouch) {
    Call("physics_world_gravity", {0, 0});
    struct Case {
        const char* what;
        uint32_t flags;
        bool bonds;
    };
    const Case cases[] = {
        {"water", PHYSICS_PARTICLE_WATER, false},
        {"reactive", PHYSICS_PARTICLE_REACTIVE, true},
        {"reactive and elastic", PHYSICS_PARTICLE_REACTIVE | PHYSICS_PARTICLE_ELASTIC, true},
    };
    for (const Case& c : cases) {
        // Two squares a fill's spacing apart; the right one leaves at 2 metres a second.
        const int32_t left = Square(200, 200, 20, c.flags);
        const int32_t right = Square(242, 200, 20, c.flags, 0, 20);
        Frames(60);
        const float gap = Gap(Particles(), GroupOf(left), GroupOf(right));
        if (c.bonds) EXPECT_LT(gap, 8.0f) << c.what;
        else EXPECT_GT(gap, 16.0f) << c.what;
        Clear();
    }
}

}  // namespace
