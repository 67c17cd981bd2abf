// The particle tests' room: a world of scale 0.1 stepping at 60 a second, particles of radius 4
// pixels, and groups, fixtures and frames made in script units.
#pragma once
#include "physics/Test_PhysicsCalls.h"
#include "data/Buffer_Table.h"
#include "data/DS_Pool.h"

namespace physicstest {

constexpr uint32_t kWall = 1u << 2;
constexpr uint32_t kRigid = 1u << 1;

class PhysicsParticles : public PhysicsCalls {
protected:
    void SetUp() override {
        PhysicsCalls::SetUp();
        object_ = Object_StandInAdd("obj", -1);
        RoomWithWorld(object_, 0.1f);
        Call("physics_world_update_speed", {60});
        Call("physics_particle_set_radius", {4});
    }
    void TearDown() override {
        Buffer_Reset();
        DS_ResetState();
        PhysicsCalls::TearDown();
    }
    // A group of the template's shape at (x, y) pixels.
    static double Group(double x, double y, uint32_t particleFlags = 0, uint32_t groupFlags = 0, double angle = 0) {
        Call("physics_particle_group_begin", {double(particleFlags), double(groupFlags), x, y, angle, 0, 0, 0, 0xFF8040, 1, 1, 7});
        return Call("physics_particle_group_end", {});
    }
    static double Box(double x, double y, double hw, double hh, uint32_t particleFlags = 0, uint32_t groupFlags = 0) {
        Call("physics_particle_group_box", {hw, hh, 0});
        return Group(x, y, particleFlags, groupFlags);
    }
    // A static box fixture, centre and half sizes in pixels.
    void Ground(float x, float y, float hw, float hh) {
        CInstance* ground = At(Room_StandInAddInstance(object_), x, y);
        const double fixture = Call("physics_fixture_create", {});
        Call("physics_fixture_set_box_shape", {fixture, hw, hh});
        Call("physics_fixture_bind", {fixture, double(ground->id)});
    }
    static void Frames(int frames) {
        for (int i = 0; i < frames; ++i) World()->Update(60, false);
    }
    static const PhysicsParticleSystem& Particles() { return World()->m_particles; }
    static b2Vec2 Pixels(int32_t i) { return 10.0f * Particles().Positions()[size_t(i)]; }

    int32_t object_ = -1;
};

}  // namespace physicstest
