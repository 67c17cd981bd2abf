// The particle layer through its builtins: groups and their numbers, the template, flags, group
// values, data into buffers, region deletion and drawing; and how water, walls, zombies, rigid
// groups, spring, elastic, viscous and powder particles, the bodies water meets and the maximum
// count behave over steps.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>
#include <vector>

#include "assets/Sprite_Table.h"
#include "common/Test_Registry.h"
#include "data/Buffer_Table.h"
#include "data/DS_List.h"
#include "data/DS_Pool.h"
#include "physics/Test_PhysicsParticleSupport.h"
#include "render/Test_DrawnVertices.h"
#include "render/Test_RenderSupport.h"

namespace {

using physicstest::PhysicsCalls;
using physicstest::PhysicsParticles;
using physicstest::kRigid;
using physicstest::kWall;

// Group numbers are slots that get used again, and the template keeps its shape from one group to
// the next until another shape builtin changes it.
TEST_F(PhysicsParticles, GroupNumbersAndTheTemplate) {
    Call("physics_particle_group_circle", {20, 99});
    const double first = Group(100, 100);
    EXPECT_EQ(first, 0);
    const double second = Group(200, 100);  // the circle is reused
    EXPECT_EQ(second, 1);
    const double each = Call("physics_particle_group_count", {first});
    // At a stride of 6 pixels a circle of radius 20 holds roughly 35 particles. The lower bound
    // matters because the equalities below would also hold for empty fills.
    EXPECT_GT(each, 10);
    EXPECT_EQ(Call("physics_particle_group_count", {second}), each);
    // Joining 1 into 0 empties slot 1.
    Call("physics_particle_group_join", {first, second});
    // The second group's number reads as empty after the join, and its particles are counted under
    // the first, so none are lost.
    EXPECT_EQ(Call("physics_particle_group_count", {second}), 0);
    EXPECT_EQ(Call("physics_particle_group_count", {first}), 2 * each);
    // A freed number is the next one given.
    Call("physics_particle_group_delete", {first});
    EXPECT_EQ(Call("physics_particle_group_count", {first}), 0);
    // Slots 0 and 1 are both free at this point, 1 since the join and 0 since the delete, and 0 is
    // the one given.
    EXPECT_EQ(Group(100, 100), 0);
    // Half extents of 0 count as 1 pixel; a 9th point is ignored.
    Call("physics_particle_group_box", {0, 0, 0});
    // The template stores metres: the smallest half extent of 1 pixel becomes 0.1 at the world's
    // scale.
    EXPECT_FLOAT_EQ(World()->m_particleGroupTemplate.halfWidth, 0.1f);
    EXPECT_FLOAT_EQ(World()->m_particleGroupTemplate.halfHeight, 0.1f);
    Call("physics_particle_group_polygon", {5});
    // The points lie on a parabola, so they form a convex outline, and the limit of eight is the
    // only reason for one to be dropped.
    for (int i = 0; i < 9; ++i) Call("physics_particle_group_add_point", {double(i), double(i * i), 0});
    EXPECT_EQ(World()->m_particleGroupTemplate.vertices.size(), 8u);
    // A group begun at 30 degrees reads -30; made without a shape it is empty.
    World()->m_particleGroupTemplate.shape = PhysicsParticleShape::None;
    const double empty = Group(50, 60, 0, 0, 30);
    // An empty group still owns a number and a placement, so its angle and position can be read
    // although it has no particles.
    EXPECT_EQ(Call("physics_particle_group_count", {empty}), 0);
    EXPECT_NEAR(Call("physics_particle_group_get_angle", {empty}), -30, 1e-3);
    EXPECT_NEAR(Call("physics_particle_group_get_x", {empty}), 50, 1e-3);
    // An unknown group number reads as 0 and raises no error, which the final TakeError confirms.
    EXPECT_EQ(Call("physics_particle_group_get_mass", {99}), 0);
    EXPECT_EQ(TakeError(), "");
}

// The data builtins write at the buffer's cursor and leave the cursor there. Marker values at both
// ends of the expected range show where writing begins and stops.
TEST_F(PhysicsParticles, DataGoesIntoBuffersWhereTheCursorWas) {
    const int32_t buffer = Buffer_Create(64, 0, 1);
    IBuffer& b = *Buffer_Get(buffer);
    auto peek = [&](int32_t at, int32_t type) {
        BufferReadResult read;
        b.Peek(at, type, read);
        return read.real;
    };
    // 777 sits where the data will begin and 999 just behind it. Mask 2 writes an x and a y of
    // four bytes each for three particles, 24 bytes, so bytes 4 to 27 may change and byte 28 may
    // not.
    b.Poke(4, 8, BufferOperand::OfFloat(777));
    b.Poke(28, 8, BufferOperand::OfFloat(999));
    b.Seek(0, 4);
    // Without particles the call returns -1 and raises no error.
    EXPECT_EQ(Call("physics_particle_get_data", {double(buffer), 2}), -1);
    EXPECT_EQ(peek(4, 8), 777);  // no particles: nothing written
    for (int i = 0; i < 3; ++i) Call("physics_particle_create", {0, 10.0 * i, 20, 0, 0, 0x0000FF, 0.5, 3});
    EXPECT_EQ(Call("physics_particle_count", {}), 3);
    Call("physics_particle_get_data", {double(buffer), 2});
    // The cursor is still at 4, so a script that reads from it finds the first particle's x at
    // once.
    EXPECT_EQ(b.m_cursor, 4);
    EXPECT_FLOAT_EQ(float(peek(4, 8)), 0.0f);
    // Each particle takes 8 bytes, so the third starts 16 bytes in. The value is 20 pixels as
    // given, not the 2 metres held inside.
    EXPECT_FLOAT_EQ(float(peek(4 + 16, 8)), 20.0f);  // the third x
    EXPECT_FLOAT_EQ(float(peek(4 + 20, 8)), 20.0f);  // the third y
    EXPECT_EQ(peek(28, 8), 999);                      // 24 bytes and no more
    // One particle's colour and category.
    b.Seek(0, 0);
    // Mask bits 8 and 16 add up to a record of two four-byte values, colour at 0 and category at
    // 4. The first argument is the particle's index.
    Call("physics_particle_get_data_particle", {1, double(buffer), 8 | 16});
    BufferReadResult colour, category;
    b.Peek(0, 5, colour);
    b.Peek(4, 6, category);
    // The channel order changes on the way: red is the low byte of a script colour but bits 16 to
    // 23 of the stored one, with alpha above it.
    EXPECT_EQ(uint32_t(colour.real), 0x7FFF0000u);  // alpha 0.5 -> 127, red
    EXPECT_EQ(category.real, 3);
    EXPECT_EQ(Error("physics_particle_get_data", {999, 2}), "Illegal Buffer Index");
    Call("physics_particle_get_data_particle", {3, double(buffer), 1});  // out of range: nothing
}

TEST_F(PhysicsParticles, RegionsDeleteAtTheNextStep) {
    // Wall particles do not move, so the five stay at x = 0, 20, 40, 60 and 80 over the steps and
    // each region can be aimed at exact places.
    for (int i = 0; i < 5; ++i) Call("physics_particle_create", {double(kWall), 20.0 * i, 0, 0, 0, 0, 1, 0});
    // The helper files a list of numbers in the global pool and returns its index as a script
    // would hold it. The lists are left to the DS_ResetState call in the fixture's teardown.
    auto list = [](std::initializer_list<double> values) {
        auto* made = new CDS_List();
        for (double v : values) made->Add(ScriptValue::FromReal(v));
        return double(g_DS.lists.Put(made));
    };
    // Five numbers make two whole points and one left over, and fewer than three points enclose
    // nothing.
    Call("physics_particle_delete_region_poly", {list({-5, -5, 5, 5, 9})});  // 2 points: nothing
    // The circle takes the particle at x = 20 and the box the one at x = 40. The index 99 in the
    // delete call is out of range and is ignored.
    Call("physics_particle_delete_region_circle", {20, 0, 5});
    Call("physics_particle_delete_region_box", {40, 0, 2, 2});
    Call("physics_particle_delete", {99});
    EXPECT_EQ(Call("physics_particle_count", {}), 5);  // marked, not yet gone
    Frames(1);
    EXPECT_EQ(Call("physics_particle_count", {}), 3);
    // The particles at 0, 60 and 80 remain, so index 1 now means a different particle than before.
    // An index is good only until the next step that removes something.
    EXPECT_NEAR(Pixels(1).x, 60, 1e-3);  // the indices closed up
    Call("physics_particle_delete_region_poly", {list({50, -10, 90, -10, 90, 10, 50, 10})});
    Frames(1);
    // The quad from x = 50 to 90 took the particles at 60 and 80 and left the one at 0.
    EXPECT_EQ(Call("physics_particle_count", {}), 1);
    // 7 numbers: a triangle over the particle at x = 0. Taken as a fourth point, (70, 0) would
    // reach the one at x = 60 as well.
    Call("physics_particle_create", {double(kWall), 60, 0, 0, 0, 0, 1, 0});
    Call("physics_particle_delete_region_poly", {list({-10, -10, 10, -10, 0, 10, 70})});
    Frames(1);
    EXPECT_EQ(Call("physics_particle_count", {}), 1);
    EXPECT_NEAR(Pixels(0).x, 60, 1e-3);
    EXPECT_EQ(Error("physics_particle_delete_region_poly", {77}), "Data structure with index does not exist.");
}

// The three static boxes form an open tub, and the block of water is dropped into it. The test
// checks that no water is lost, none passes through the floor and the motion dies down.
TEST_F(PhysicsParticles, WaterFallsAndSettlesOnABox) {
    Ground(200, 300, 100, 10);  // its top at y = 290, walls from 110 to 290 on both sides
    Ground(100, 250, 10, 50);
    Ground(300, 250, 10, 50);
    const double water = Box(200, 200, 30, 20);
    const int32_t count = int32_t(Call("physics_particle_group_count", {water}));
    ASSERT_GT(count, 20);
    // At 60 frames a second this is six seconds, enough for the splash to calm.
    Frames(360);
    EXPECT_EQ(Call("physics_particle_count", {}), count);
    float fastest = 0;
    for (int32_t i = 0; i < count; ++i) {
        // Y grows downwards, so a smaller y is above the floor's top. The block started between y
        // = 180 and 220, so every particle beyond 200 means the whole of it has sunk below its
        // starting middle.
        EXPECT_LT(Pixels(i).y, 290.0f) << i;
        EXPECT_GT(Pixels(i).y, 200.0f) << i;  // it fell
        fastest = std::max(fastest, Particles().Velocities()[size_t(i)].Length());
    }
    EXPECT_LT(fastest, 1.0f);  // metres per second: settled
}

TEST_F(PhysicsParticles, WallsStayAndRigidGroupsKeepTheirShape) {
    Ground(200, 300, 100, 10);
    // The wall particle stands at x = 50, left of the ground box, so nothing is beneath it and its
    // flag alone keeps it from falling. It is made first, and no particle is removed later, so its
    // index stays valid.
    const double wall = Call("physics_particle_create", {double(kWall), 50, 50, 0, 0, 0, 1, 0});
    const double rigid = Box(200, 200, 20, 10, 0, kRigid);
    const auto first = int32_t(Call("physics_particle_group_count", {rigid}));
    // With more than four particles, the first and last are different ones at far ends of the
    // fill, so their distance is a fair measure of the shape.
    ASSERT_GT(first, 4);
    const PhysicsParticleGroup* group = Particles().Group(int32_t(rigid));
    const int32_t a = group->first, b = group->first + group->count - 1;
    // The distance is taken before any step and must be the same to 0.05 pixels after two seconds
    // of falling and landing.
    const float span = b2Distance(Pixels(a), Pixels(b));
    Frames(120);
    EXPECT_NEAR(Pixels(int32_t(wall)).x, 50, 1e-4);
    EXPECT_NEAR(Pixels(int32_t(wall)).y, 50, 1e-4);
    EXPECT_NEAR(b2Distance(Pixels(a), Pixels(b)), span, 0.05);
    // The centre started at y = 200. Beyond 250 it has really fallen, and short of 290 it has not
    // sunk into the ground.
    EXPECT_GT(Call("physics_particle_group_get_centre_y", {rigid}), 250);
    EXPECT_LT(Call("physics_particle_group_get_centre_y", {rigid}), 290);
}

TEST_F(PhysicsParticles, WaterPushesTheDynamicBodiesItMeets) {
    // Without gravity, only the water can set a body moving.
    Call("physics_world_gravity", {0, 0});
    struct Case {
        const char* what;
        float bodyX, waterX, waterY;
        double xSpeed, ySpeed;  // the water's, pixels a second
    };
    // In both cases the water starts 50 pixels from the body's centre and moves at 100 pixels a
    // second, so it covers about 67 pixels in the 40 frames. The two scenes are 300 pixels apart
    // and share one world without meeting.
    const Case cases[] = {
        {"falling onto it", 200, 200, 150, 0, 100},
        {"coming from the left", 500, 450, 200, 100, 0},
    };
    std::vector<CInstance*> bodies;
    for (const Case& c : cases) {
        bodies.push_back(At(Room_StandInAddInstance(object_), c.bodyX, 200));
        BindBox(bodies.back(), 10, 1);
        Call("physics_particle_group_box", {20, 10, 0});
        Call("physics_particle_group_begin", {0, 0, c.waterX, c.waterY, 0, c.xSpeed, c.ySpeed, 0, 0xFF0000, 1, 1, 0});
        Call("physics_particle_group_end", {});
    }
    Frames(40);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const b2Vec2 v = bodies[i]->m_pPhysicsObject->Body()->GetLinearVelocity();
        b2Vec2 along(float(cases[i].xSpeed), float(cases[i].ySpeed));
        // Only the direction is wanted: once the vector has length 1, the dot product below is the
        // body's speed along the water's path in metres a second.
        along.Normalize();
        // Metres a second: the body moves off the way the water came, and mostly that way.
        EXPECT_GT(b2Dot(v, along), 1) << cases[i].what;
        // The cross product with a unit vector gives the sideways speed. Keeping it below the
        // forward speed means the body leaves within 45 degrees of the water's direction.
        EXPECT_LT(std::fabs(b2Cross(v, along)), b2Dot(v, along)) << cases[i].what;
    }
}

// The pairs of a group's particles closer than a diameter, with their distances.
struct Neighbours {
    // The two lists run in parallel, lengths[k] belonging to pairs[k]. The pairs hold particle
    // indices, so they are usable only as long as no particle is removed or moved to another
    // index.
    std::vector<std::pair<int32_t, int32_t>> pairs;
    std::vector<float> lengths;
    // How far the pairs are from those distances now, as a part of them on average.
    float Stretch(const PhysicsParticleSystem& particles) const {
        // A pair recorded at 0.6 metres and now 0.9 apart adds 0.5, and one squeezed to 0.3 also
        // adds 0.5. The recorded lengths must be above 0 because they divide; a record without
        // pairs gives 0.
        float sum = 0;
        for (size_t k = 0; k < pairs.size(); ++k)
            sum += std::fabs(b2Distance(particles.Positions()[size_t(pairs[k].first)],
                                        particles.Positions()[size_t(pairs[k].second)]) / lengths[k] - 1);
        return pairs.empty() ? 0 : sum / float(pairs.size());
    }
};

// Every pair in the group is compared once, in metres. With a radius of 0.4 the limit is 0.8, so
// neighbours one stride of 0.6 apart are kept and the diagonal ones of a square grid, at about
// 0.85, are not.
Neighbours NeighboursOf(const PhysicsParticleSystem& particles, const PhysicsParticleGroup& group) {
    Neighbours found;
    for (int32_t a = group.first; a < group.first + group.count; ++a) {
        for (int32_t b = a + 1; b < group.first + group.count; ++b) {
            const float d = b2Distance(particles.Positions()[size_t(a)], particles.Positions()[size_t(b)]);
            if (d >= 2 * particles.Radius()) continue;
            found.pairs.emplace_back(a, b);
            found.lengths.push_back(d);
        }
    }
    return found;
}

// Each kind of particle gets the same spinning square, and the pairs that were neighbours at the
// start are followed for one second.
TEST_F(PhysicsParticles, SpringAndElasticPairsHoldASpinningGroup) {
    // Spun at a turn a second with nothing to hold it, water flies apart; pairs hold the others.
    Call("physics_world_gravity", {0, 0});
    struct Case {
        const char* what;
        uint32_t flags;
        bool holds;
    };
    const Case cases[] = {
        {"water", PHYSICS_PARTICLE_WATER, false},
        {"spring", PHYSICS_PARTICLE_SPRING, true},
        {"elastic", PHYSICS_PARTICLE_ELASTIC, true},
    };
    for (const Case& c : cases) {
        Call("physics_particle_group_box", {20, 20, 0});
        Call("physics_particle_group_begin", {double(c.flags), 0, 200, 200, 0, 0, 0, 360, 0xFF0000, 1, 1, 0});
        const double group = Call("physics_particle_group_end", {});
        // The record is made before the first frame, while the fill is still in its regular
        // layout.
        const Neighbours start = NeighboursOf(Particles(), *Particles().Group(int32_t(group)));
        // An average over a handful of pairs would say little, and an empty record would report no
        // stretch at all.
        ASSERT_GT(start.pairs.size(), 20u);
        float most = 0;
        for (int frame = 0; frame < 60; ++frame) {
            Frames(1);
            // The peak is kept as well as the end state, so a group that is pulled apart and snaps
            // back still fails.
            most = std::max(most, start.Stretch(Particles()));
        }
        // Held pairs must stay under half their length of stretch in every frame. Water is judged
        // at the end only, where a value above 2 means pairs are on average more than three times
        // as far apart as they began.
        if (c.holds) EXPECT_LT(most, 0.5f) << c.what;
        else EXPECT_GT(start.Stretch(Particles()), 2.0f) << c.what;
        // The group is removed and the world stepped so that the next kind starts in an empty
        // world.
        Call("physics_particle_group_delete", {group});
        Frames(1);
    }
}

TEST_F(PhysicsParticles, ViscousNeighboursComeToOneSpeedSooner) {
    // A row of particles a stride apart, moving up and down in turn at 1 metre a second.
    Call("physics_world_gravity", {0, 0});
    // The helper runs one row and returns its mean vertical speed in metres a second, which is 1
    // at the start. Five particles go each way, so their common speed is 0 and a smaller result
    // means they have evened out further.
    auto spread = [](uint32_t flags) {
        for (int i = 0; i < 10; ++i)
            Call("physics_particle_create", {double(flags), 200.0 + 6 * i, 200, 0, i % 2 ? 10.0 : -10.0, 0, 1, 0});
        Frames(10);
        float sum = 0;
        // The sum runs over all particles in the world, so it is right only if the world was empty
        // before the row was made. The region deletion and the extra step restore that for the
        // next run.
        for (const b2Vec2& v : Particles().Velocities()) sum += std::fabs(v.y);
        Call("physics_particle_delete_region_box", {200, 200, 1000, 1000});
        Frames(1);
        return sum / 10;
    };
    const float water = spread(PHYSICS_PARTICLE_WATER);
    const float viscous = spread(PHYSICS_PARTICLE_VISCOUS);
    EXPECT_LT(water, 1.0f);  // water is a little viscous too
    // The comparison is with water under the same conditions, so the limit expresses what the flag
    // adds and not the friction water already has.
    EXPECT_LT(viscous, 0.7f * water);
    EXPECT_EQ(Call("physics_particle_count", {}), 0);
}

TEST_F(PhysicsParticles, PowderGrainsAndParticlesAtOnePlaceArePartedAsTheyPress) {
    // Powder pushes apart grains closer than the particles' stride (6 pixels), whatever their
    // number; water presses only where more than one neighbour's weight bears on a particle, so
    // two at one place would stay as one but three are parted.
    Call("physics_world_gravity", {0, 0});
    struct Case {
        const char* what;
        uint32_t flags;
        int count;
        float spacing;  // pixels
        float least;    // the closest two may be after 40 frames
    };
    // The least distance for powder is the whole stride of 6 pixels. For the three water particles
    // it is 2 pixels, enough to show that they no longer share one place.
    const Case cases[] = {
        {"a clump of powder a quarter diameter apart", PHYSICS_PARTICLE_POWDER, 25, 2, 6},
        {"two grains of powder at one place", PHYSICS_PARTICLE_POWDER, 2, 0, 6},
        {"three water particles at one place", PHYSICS_PARTICLE_WATER, 3, 0, 2},
    };
    for (const Case& c : cases) {
        // The particles are laid five to a row: 25 of them at a spacing of 2 make a square 8
        // pixels wide, and a spacing of 0 puts them all at (200, 200).
        for (int i = 0; i < c.count; ++i)
            Call("physics_particle_create",
                 {double(c.flags), 200 + c.spacing * float(i % 5), 200 + c.spacing * float(i / 5), 0, 0, 0, 1, 0});
        Frames(40);
        float closest = 1e9f;
        // Indices from 0 to count - 1 are this row's particles only because the world was emptied
        // after the row before.
        for (int32_t a = 0; a < c.count; ++a)
            for (int32_t b = a + 1; b < c.count; ++b) closest = std::min(closest, b2Distance(Pixels(a), Pixels(b)));
        EXPECT_GE(closest, c.least) << c.what;
        Call("physics_particle_delete_region_box", {200, 200, 1e6, 1e6});
        Frames(1);
        // A leftover particle would shift the indices that the next row compares, so the test
        // stops here if one remains.
        ASSERT_EQ(Call("physics_particle_count", {}), 0) << c.what;
    }
}

TEST_F(PhysicsParticles, TheMaximumCountHolds) {
    Call("physics_particle_set_max_count", {5});
    EXPECT_EQ(Call("physics_particle_get_max_count", {}), 5);
    // A square of 80 pixels would take well over a hundred particles at a stride of 6. The fill is
    // cut short at five and the group is still made.
    Box(100, 100, 40, 40);
    EXPECT_EQ(Call("physics_particle_count", {}), 5);
    // A single creation in a full world returns -1 and adds nothing.
    EXPECT_EQ(Call("physics_particle_create", {0, 0, 0, 0, 0, 0, 1, 0}), -1);
    EXPECT_NEAR(Call("physics_particle_get_radius", {}), 4, 1e-4);
    EXPECT_EQ(Error("physics_particle_set_radius", {0}), "Physics: a particle's radius must be greater than 0");
}

TEST_F(PhysicsParticles, FlagsAndCategoriesGoWhereTheyAreSent) {
    // Indices 0, 1 and 2 get categories 1, 2 and 1, so a target of 1 means the middle particle to
    // one builtin and the two outer ones to the other.
    for (int32_t category : {1, 2, 1}) Call("physics_particle_create", {0, 100.0 * category, 0, 0, 0, 0, 1, double(category)});
    struct Case {
        const char* name;
        double target, flags;
        std::vector<uint32_t> after;
    };
    // The flags carry over from row to row, and each row lists all three afterwards. New flags
    // replace the old: the last row turns the middle particle from a wall into 64. Category 5
    // shares a bit with category 1 but matches nothing, so categories are compared as whole
    // numbers.
    const Case cases[] = {
        {"physics_particle_set_flags", 1, kWall, {0, kWall, 0}},
        {"physics_particle_set_flags", 3, 32, {0, kWall, 0}},  // no such particle
        {"physics_particle_set_flags", -1, 32, {0, kWall, 0}},
        {"physics_particle_set_category_flags", 1, 32, {32, kWall, 32}},
        {"physics_particle_set_category_flags", 5, 8, {32, kWall, 32}},
        {"physics_particle_set_category_flags", 0, 64, {64, 64, 64}},  // every particle
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Error(c.name, {c.target, c.flags}), "") << c.name;
        // Comparing the whole list also catches a change to a particle that was not addressed.
        EXPECT_EQ(Particles().Flags(), c.after) << c.name << " " << c.target;
    }
}

TEST_F(PhysicsParticles, GroupValuesInScriptUnits) {
    // A box 40 x 20 pixels at (200, 100), moving at (30, -20) pixels a second and turning at 90
    // degrees a second.
    Call("physics_particle_group_box", {20, 10, 0});
    // After the angle come the velocity, the turning speed, colour, alpha, strength and category.
    Call("physics_particle_group_begin", {0, 0, 200, 100, 0, 30, -20, 90, 0xFFFFFF, 1, 1, 0});
    const double group = Call("physics_particle_group_end", {});
    const double mass = Call("physics_particle_group_get_mass", {group});
    // The inertia check scales both its value and its tolerance by the mass, so with a mass of 0
    // it would show nothing.
    ASSERT_GT(mass, 0);
    struct Case {
        const char* name;
        double value, tolerance;
    };
    // The box is 4 by 2 metres, so the inertia should be near mass * 20 / 12, about 1.67 times the
    // mass. The tenth of tolerance allows for a fill made of separate particles.
    const Case cases[] = {
        {"physics_particle_group_get_vel_x", 30, 1e-3},
        {"physics_particle_group_get_vel_y", -20, 1e-3},
        {"physics_particle_group_get_ang_vel", 90, 1e-2},  // not negated
        {"physics_particle_group_get_centre_x", 200, 1e-3},
        {"physics_particle_group_get_centre_y", 100, 1e-3},
        // About its centre, in metres: close to a solid box's m (w^2 + h^2) / 12.
        {"physics_particle_group_get_inertia", mass * (4 * 4 + 2 * 2) / 12, mass * 0.1},
    };
    for (const Case& c : cases) EXPECT_NEAR(Call(c.name, {group}), c.value, c.tolerance) << c.name;
    // Every bit of a flags word comes back, those above a float's 24 among them.
    Call("physics_particle_set_group_flags", {group, double(0x1000001)});
    // 0x1000001 is 2 to the 24th plus 1, the first whole number that a 32-bit float cannot hold.
    // Passed through one, the lowest bit would be lost.
    EXPECT_EQ(Call("physics_particle_get_group_flags", {group}), double(0x1000001));
    EXPECT_EQ(Call("physics_particle_get_group_flags", {99}), 0);
    // Setting flags on an unknown group is ignored without an error, just as reading them gives 0.
    Call("physics_particle_set_group_flags", {99, 1});
    EXPECT_EQ(TakeError(), "");
}

TEST_F(PhysicsParticles, DampingAndGravityScaleAreKeptOrRefused) {
    Call("physics_world_gravity", {0, 10});
    Call("physics_particle_set_damping", {0.5});
    EXPECT_EQ(Error("physics_particle_set_damping", {-1}), "Physics: a particle's damping must not be negative");
    // The refused -1 must not have touched the value set before it.
    EXPECT_EQ(Call("physics_particle_get_damping", {}), 0.5);
    Call("physics_particle_set_gravity_scale", {2});
    EXPECT_EQ(Call("physics_particle_get_gravity_scale", {}), 2);
    // A lone particle falls at twice the world's gravity: 20 m/s^2 for one 60th of a second.
    Call("physics_particle_create", {0, 100, 100, 0, 0, 0, 1, 0});
    Frames(1);
    // The damping of 0.5 set above takes nothing from this particle, which has no neighbour: its
    // speed is exactly gravity times time, about 0.333 metres a second.
    EXPECT_NEAR(Particles().Velocities()[0].y, 20.0f / 60, 1e-4);
    Call("physics_particle_set_gravity_scale", {0});
    Frames(1);
    // With a gravity scale of 0 the particle keeps the speed it has; it is neither pulled further
    // nor stopped.
    EXPECT_NEAR(Particles().Velocities()[0].y, 20.0f / 60, 1e-4);
}

// Besides the message, each row checks the value a script receives: -1 from those that return a
// number, and an untouched result from those that return none.
TEST_F(PhysicsParticles, EveryBuiltinReportsAMissingWorld) {
    delete Room_Current()->physicsWorld;
    Room_Current()->physicsWorld = nullptr;
    struct Case {
        const char* name;
        int args;
        double result;  // -12345: left undefined
        const char* prefix;
    };
    // The name in the report is often not the name of the builtin called:
    // physics_particle_set_flags reports as physics_particle_group_delete. The expected texts
    // follow the reports and not the names.
    const Case cases[] = {
        {"physics_particle_create", 8, -1, "physics_particle_create"},
        {"physics_particle_get_group_flags", 1, -1, "physics_particle_create"},
        {"physics_particle_set_flags", 2, -12345, "physics_particle_group_delete"},
        {"physics_particle_group_get_ang_vel", 1, -1, "physics_particle_group_get_x"},
        {"physics_particle_draw_ext", 9, -12345, "physics_particles_draw"},
        {"physics_particle_get_data", 2, -1, "physics_particle_data"},
        {"physics_particle_set_density", 1, -12345, "physics_particle_set_radius"},
        {"physics_particle_get_gravity_scale", 0, -1, "physics_particle_gravity_scale"},
        {"physics_particle_group_end", 0, -1, "physics_particle_group_end"},
        {"physics_particle_count", 0, -1, "physics_particle_count"},
    };
    for (const Case& c : cases) {
        // All arguments are zeros, in the number the builtin takes. The buffer and sprite numbers
        // among them are not complained about, so the world is checked first.
        std::vector<ScriptValue> args(size_t(c.args), calltest::Num(0));
        Runtime_Error_ClearFlag();
        EXPECT_EQ(calltest::Call(c.name, std::move(args)).Real(), c.result) << c.name;
        EXPECT_EQ(TakeError(), std::string(c.prefix) + "() The current room does not have a physics world representation");
    }
}

TEST_F(PhysicsCalls, AllNinetyEightNamesRegisterWithTheirCounts) {
    struct Row {
        const char* name;
        int32_t args;
        uint8_t flag;
    };
    // Scripts' builtin ids follow this order, so each row sits at the first's index plus its own.
    const Row rows[] = {
        {"physics_world_create", 1, 1}, {"physics_world_gravity", 2, 1}, {"physics_world_update_speed", 1, 1},
        {"physics_world_update_iterations", 1, 1}, {"physics_world_draw_debug", 1, 1},
        {"physics_pause_enable", 1, 1}, {"physics_fixture_create", 0, 1}, {"physics_fixture_set_kinematic", 1, 1},
        {"physics_fixture_set_awake", 2, 1}, {"physics_fixture_set_density", 2, 1},
        {"physics_fixture_set_restitution", 2, 1}, {"physics_fixture_set_friction", 2, 1},
        {"physics_fixture_set_collision_group", 2, 1}, {"physics_fixture_set_sensor", 2, 1},
        {"physics_fixture_set_linear_damping", 2, 1}, {"physics_fixture_set_angular_damping", 2, 1},
        {"physics_fixture_set_circle_shape", 2, 1}, {"physics_fixture_set_box_shape", 3, 1},
        {"physics_fixture_set_edge_shape", 5, 1}, {"physics_fixture_set_polygon_shape", 1, 1},
        {"physics_fixture_set_chain_shape", 2, 1}, {"physics_fixture_add_point", 3, 1},
        {"physics_fixture_bind", 2, 1}, {"physics_fixture_bind_ext", 4, 1}, {"physics_fixture_delete", 1, 1},
        {"physics_apply_force", 4, 1}, {"physics_apply_impulse", 4, 1}, {"physics_apply_angular_impulse", 1, 1},
        {"physics_apply_local_force", 4, 1}, {"physics_apply_local_impulse", 4, 1}, {"physics_apply_torque", 1, 1},
        {"physics_mass_properties", 4, 1}, {"physics_draw_debug", 0, 1}, {"physics_test_overlap", 4, 1},
        {"physics_remove_fixture", 2, 1}, {"physics_get_friction", 1, 1}, {"physics_get_density", 1, 1},
        {"physics_get_restitution", 1, 1}, {"physics_set_friction", 2, 1}, {"physics_set_density", 2, 1},
        {"physics_set_restitution", 2, 1}, {"physics_joint_distance_create", 7, 1},
        {"physics_joint_rope_create", 8, 1}, {"physics_joint_revolute_create", 11, 1},
        {"physics_joint_prismatic_create", 13, 1}, {"physics_joint_pulley_create", 12, 1},
        {"physics_joint_wheel_create", 12, 1}, {"physics_joint_gear_create", 5, 1},
        {"physics_joint_weld_create", 8, 1}, {"physics_joint_friction_create", 7, 0},
        {"physics_joint_enable_motor", 2, 1}, {"physics_joint_get_value", 2, 1}, {"physics_joint_set_value", 3, 1},
        {"physics_joint_delete", 1, 1}, {"physics_particle_create", 8, 1}, {"physics_particle_delete", 1, 1},
        {"physics_particle_delete_region_circle", 3, 0}, {"physics_particle_delete_region_box", 4, 0},
        {"physics_particle_delete_region_poly", 1, 0}, {"physics_particle_set_flags", 2, 0},
        {"physics_particle_set_category_flags", 2, 0}, {"physics_particle_draw", 4, 1},
        {"physics_particle_draw_ext", 9, 1}, {"physics_particle_count", 0, 1}, {"physics_particle_get_data", 2, 1},
        {"physics_particle_get_data_particle", 3, 1}, {"physics_particle_group_begin", 12, 1},
        {"physics_particle_group_circle", 2, 1}, {"physics_particle_group_box", 3, 1},
        {"physics_particle_group_polygon", 1, 1}, {"physics_particle_group_add_point", 3, 1},
        {"physics_particle_group_end", 0, 1}, {"physics_particle_group_join", 2, 1},
        {"physics_particle_group_delete", 1, 1}, {"physics_particle_group_count", 1, 1},
        {"physics_particle_group_get_data", 3, 1}, {"physics_particle_group_get_mass", 1, 0},
        {"physics_particle_group_get_inertia", 1, 0}, {"physics_particle_group_get_centre_x", 1, 0},
        {"physics_particle_group_get_centre_y", 1, 0}, {"physics_particle_group_get_vel_x", 1, 0},
        {"physics_particle_group_get_vel_y", 1, 0}, {"physics_particle_group_get_ang_vel", 1, 0},
        {"physics_particle_group_get_x", 1, 0}, {"physics_particle_group_get_y", 1, 0},
        {"physics_particle_group_get_angle", 1, 0}, {"physics_particle_set_group_flags", 2, 0},
        {"physics_particle_get_group_flags", 1, 0}, {"physics_particle_get_max_count", 0, 0},
        {"physics_particle_get_radius", 0, 0}, {"physics_particle_get_density", 0, 0},
        {"physics_particle_get_damping", 0, 0}, {"physics_particle_get_gravity_scale", 0, 0},
        {"physics_particle_set_max_count", 1, 0}, {"physics_particle_set_radius", 1, 0},
        {"physics_particle_set_density", 1, 0}, {"physics_particle_set_damping", 1, 0},
        {"physics_particle_set_gravity_scale", 1, 0},
    };
    // The first name anchors the whole table. If it cannot be found, the test stops, because every
    // other expected index is counted from it.
    const int32_t first = qxtest::FindBuiltin(rows[0].name).index;
    ASSERT_GE(first, 0);
    for (size_t i = 0; i < std::size(rows); ++i) {
        const qxtest::BuiltinEntry entry = qxtest::FindBuiltin(rows[i].name);
        // A name added, dropped or moved in the middle shifts every row after it, so the first
        // failing row points to the place of the change.
        EXPECT_EQ(entry.index, first + int32_t(i)) << rows[i].name;
        EXPECT_EQ(entry.argCount, rows[i].args) << rows[i].name;
        EXPECT_EQ(entry.flag, rows[i].flag) << rows[i].name;
    }
    // The rows are also 98, so the table holds these names and no others, and the first of them
    // sits at index 0.
    EXPECT_EQ(Code_Function_Table().count, 98);
}

// Draw calls are recorded and compared as vertices. Taking the record empties it, so each check
// sees only what was drawn since the last one.
class PhysicsParticleDrawing : public PhysicsParticles {
protected:
    void SetUp() override {
        PhysicsParticles::SetUp();
        StartRecording();
        sprite_ = physicstest::AddParticleSprite();
        // Whatever was recorded while the sprite was being set up is thrown away, so the first
        // count in a test starts from nothing.
        rendertest::TakeDrawn();
    }
    // The drawing state goes first and the base fixture last, the reverse of the setup.
    void TearDown() override {
        Sprite_FreeAll();
        StopRecording();
        PhysicsParticles::TearDown();
    }
    // A particle is drawn as two triangles, six vertices. The vertices are summed over all
    // recorded batches, so the result does not depend on how the quads were batched. Calling this
    // uses up the record.
    static size_t Quads() {
        size_t vertices = 0;
        for (const rendertest::Drawn& drawn : rendertest::TakeDrawn()) vertices += drawn.vertices.size();
        return vertices / 6;
    }
    int32_t sprite_ = -1;
};

TEST_F(PhysicsParticleDrawing, MasksAndCategoriesChooseTheParticles) {
    Call("physics_particle_create", {0, 100, 100, 0, 0, 0x0000FF, 1, 1});      // water, category 1
    Call("physics_particle_create", {double(kWall), 120, 100, 0, 0, 0, 1, 2});  // wall, category 2
    Call("physics_particle_create", {32, 140, 100, 0, 0, 0, 1, 1});             // viscous, category 1
    struct Case {
        uint32_t mask;
        int32_t category;
        int32_t subImage;
        size_t quads;
    };
    // A particle is drawn when the mask covers all its flags, so plain water with flags 0 passes
    // every mask and the wall needs its own bit. Category 0 lets every category through; any other
    // must match.
    const Case cases[] = {
        {0, 0, 0, 1},            // only the particle whose flags are 0
        {kWall, 0, 0, 2},        // and the wall
        {kWall | 32, 0, 0, 3},
        {kWall | 32, 1, 0, 2},   // category 1 only
        {kWall | 32, 5, 0, 0},
        {kWall | 32, 0, 1, 0},   // no such frame
        {kWall | 32, 0, -1, 0},
    };
    for (const Case& c : cases) {
        Call("physics_particle_draw", {double(c.mask), double(c.category), double(sprite_), double(c.subImage)});
        EXPECT_EQ(Quads(), c.quads) << c.mask << " " << c.category << " " << c.subImage;
    }
    Call("physics_particle_draw", {0, 0, double(sprite_), 0});
    const std::vector<rendertest::Drawn> drawn = rendertest::TakeDrawn();
    // With mask 0 only the water at (100, 100) is drawn, a square of 8 pixels about that point.
    ASSERT_EQ(drawn.size(), 1u);
    rendertest::ExpectPositions(drawn[0].vertices, {{96, 96}, {104, 96}, {104, 104}, {104, 104}, {96, 104}, {96, 96}});
    EXPECT_EQ(drawn[0].vertices[0].colour, 0xFFFF0000u);
    Call("physics_particle_draw_ext", {0, 0, double(sprite_), 0, 2, 1, 0, 0x00FF00, 0.5});
    const std::vector<rendertest::Drawn> ext = rendertest::TakeDrawn();
    ASSERT_EQ(ext.size(), 1u);
    rendertest::ExpectPositions(ext[0].vertices, {{92, 96}, {108, 96}, {108, 104}, {108, 104}, {92, 104}, {92, 96}});
    // The colour and alpha arguments replace the particle's own red: green with an alpha of 0.5
    // gives 0x7F in the top byte. The x scale of 2 widened the quad from 8 to 16 pixels about the
    // same centre.
    EXPECT_EQ(ext[0].vertices[0].colour, 0x7F00FF00u);
    // At 90 degrees the frame turns anticlockwise on screen: its right side now faces up.
    Call("physics_particle_draw_ext", {0, 0, double(sprite_), 0, 2, 1, 90, 0x00FF00, 0.5});
    const std::vector<rendertest::Drawn> turned = rendertest::TakeDrawn();
    ASSERT_EQ(turned.size(), 1u);
    // The vertices keep their order, so the turn can be followed: the top left corner, at (-8, -4)
    // from the centre, moves to (-4, 8), which is (96, 108) on screen.
    rendertest::ExpectPositions(turned[0].vertices,
                                {{96, 108}, {96, 92}, {104, 92}, {104, 92}, {104, 108}, {96, 108}});
}

}  // namespace
