// The world's particle system: fluid-like particles stepped with the world's bodies. It is our
// own, written for the particle builtins (the rigid-body library we link has no particles), so
// its numbers are its own and will not match another engine's frame for frame.
//
// Particles live in parallel buffers; a particle's number is its index. Groups are contiguous
// index ranges held in a table whose slot is the group's number; empty slots are reused.
// Destroying a particle only marks it (a zombie): marked particles go at the start of the next
// step, and the indices after them close up.
//
// A step: neighbours within a particle's diameter found on a grid; gravity times the gravity
// scale; viscosity, powder repulsion, pressure and damping between neighbours (and against
// fixtures); surface tension of tensile particles; particles of different groups pushed apart
// where one is repulsive or of a solid group; spring and elastic pairs (made when their group is
// made, and where reactive particles touch); speeds held below a diameter per step; rigid groups
// moved as one; wall particles held still; the particles kept out of fixtures, with the impulses
// handed back to dynamic bodies; and the colours of touching colour-mixing particles blended.
// The other flags a script may set (destruction and contact listeners and filters, barrier,
// static pressure) are kept and reported only.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "physics/Physics_Adapter.h"

// Particle flags, as scripts give them.
enum : uint32_t {
    PHYSICS_PARTICLE_WATER = 0,
    PHYSICS_PARTICLE_ZOMBIE = 1u << 1,
    PHYSICS_PARTICLE_WALL = 1u << 2,
    PHYSICS_PARTICLE_SPRING = 1u << 3,
    PHYSICS_PARTICLE_ELASTIC = 1u << 4,
    PHYSICS_PARTICLE_VISCOUS = 1u << 5,
    PHYSICS_PARTICLE_POWDER = 1u << 6,
    PHYSICS_PARTICLE_TENSILE = 1u << 7,
    PHYSICS_PARTICLE_COLOUR_MIXING = 1u << 8,
    PHYSICS_PARTICLE_REACTIVE = 1u << 12,
    PHYSICS_PARTICLE_REPULSIVE = 1u << 13,
};
// Group flags.
enum : uint32_t {
    PHYSICS_GROUP_SOLID = 1u << 0,
    PHYSICS_GROUP_RIGID = 1u << 1,
    PHYSICS_GROUP_CAN_BE_EMPTY = 1u << 2,
};

// No more particles than this, whatever the maximum count says: far beyond what a frame can step.
constexpr int32_t PHYSICS_PARTICLE_LIMIT = 1 << 20;

enum class PhysicsParticleShape : int32_t { None, Circle, Box, Polygon };

// What the next group is made from (metres and radians).
struct PhysicsParticleGroupTemplate {
    uint32_t particleFlags = 0;
    uint32_t groupFlags = 0;
    b2Vec2 position{0, 0};
    float angle = 0;
    b2Vec2 linearVelocity{0, 0};
    float angularVelocity = 0;
    uint8_t colour[4] = {0, 0, 0, 0};  // r, g, b, a
    float strength = 1.0f;
    bool destroyAutomatically = true;
    int32_t userData = 0;
    PhysicsParticleShape shape = PhysicsParticleShape::None;
    float radius = 0;                // circle
    float halfWidth = 0, halfHeight = 0;  // box
    std::vector<b2Vec2> vertices;    // polygon, at most 8
};

struct PhysicsParticleGroup {
    int32_t first = 0;
    int32_t count = 0;
    uint32_t flags = 0;
    float strength = 1;
    bool destroyAutomatically = true;
    int32_t userData = 0;
    b2Transform transform;  // where the group was made; rigid groups carry it along
};

// Mass properties of a group, from its particles.
struct PhysicsParticleGroupMotion {
    float mass = 0, inertia = 0;
    b2Vec2 centre{0, 0}, velocity{0, 0};
    float angularVelocity = 0;
};

class PhysicsParticleSystem {
public:
    PhysicsParticleSystem();

    int32_t Count() const { return int32_t(m_flags.size()); }
    // The new particle's index; -1 when the maximum count is reached or a value is not finite.
    int32_t CreateParticle(uint32_t flags, b2Vec2 position, b2Vec2 velocity, const uint8_t colour[4], int32_t userData);
    // Marks the particle; it goes at the next step. Nothing for an index out of range.
    void DestroyParticle(int32_t index);
    // Marks every particle inside the region. A polygon takes at most 8 points, clockwise on
    // screen or the other way round; with fewer than 3, or none that make a polygon, nothing.
    void DestroyInCircle(b2Vec2 centre, float radius);
    void DestroyInBox(b2Vec2 centre, float halfWidth, float halfHeight);
    void DestroyInPolygon(const std::vector<b2Vec2>& points);
    void SetFlags(int32_t index, uint32_t flags);
    // Every particle of the category (every particle for 0).
    void SetCategoryFlags(int32_t category, uint32_t flags);

    // The group's number, filling the template's shape; a template without a usable shape makes
    // an empty group.
    int32_t CreateGroup(const PhysicsParticleGroupTemplate& from);
    // Null for a number without a group.
    const PhysicsParticleGroup* Group(int32_t number) const;
    void SetGroupFlags(int32_t number, uint32_t flags);
    // b's particles join a (following a's); b's slot is emptied.
    void JoinGroups(int32_t a, int32_t b);
    // The group's particles are marked and its slot emptied.
    void DestroyGroup(int32_t number);
    PhysicsParticleGroupMotion Motion(const PhysicsParticleGroup& group) const;

    // One step of `dt` seconds in the world (its gravity and fixtures); impulses go to its bodies.
    void Step(b2World& world, float dt);

    float ParticleMass() const;

    const std::vector<uint32_t>& Flags() const { return m_flags; }
    const std::vector<b2Vec2>& Positions() const { return m_positions; }
    const std::vector<b2Vec2>& Velocities() const { return m_velocities; }
    const std::vector<uint32_t>& Colours() const { return m_colours; }  // r | g << 8 | b << 16 | a << 24
    const std::vector<int32_t>& UserData() const { return m_userData; }

    // The step divides by the radius and the density, so neither may be 0 or less; a value
    // refused is reported and changes nothing.
    void SetRadius(float metres);
    void SetDensity(float density);
    void SetDamping(float damping);
    void SetGravityScale(float scale);
    float Radius() const { return m_radius; }
    float Density() const { return m_density; }
    float Damping() const { return m_damping; }
    float GravityScale() const { return m_gravityScale; }

    int32_t m_maxCount = 0;  // 0 or less: no maximum

private:
    struct Contact {
        int32_t a, b;
        float weight;
        b2Vec2 normal;  // from a to b
    };
    struct BodyContact {
        int32_t index;
        b2Body* body;
        float weight;
        b2Vec2 normal;  // from the particle into the fixture
    };
    // A particle's grid cell, for finding neighbours.
    struct Proxy {
        uint64_t key;
        int32_t index;
        int32_t x, y;
        bool operator<(const Proxy& other) const { return key < other.key; }
    };
    struct Pair {
        int32_t a, b;
        float length;
        float strength;
        bool elastic;
    };

    bool HasRoom() const;
    void DestroyInShape(const b2Shape& shape, const b2Transform& place);
    void Append(uint32_t flags, b2Vec2 position, b2Vec2 velocity, uint32_t colour, int32_t userData, int32_t group);
    void FillShape(const b2Shape& shape, const PhysicsParticleGroupTemplate& from, int32_t group);
    void MakePairs(const PhysicsParticleGroup& group);
    int32_t FreeSlot();
    // Keeps the particles in `order` (old indices), in that order, and mends the groups and pairs.
    void Reorder(const std::vector<int32_t>& order);
    void RemoveZombies();
    void RemoveEmptyGroups();
    void FindContacts(int32_t first, int32_t end, std::vector<Contact>& out);
    void FindBodyContacts(b2World& world);
    void ApplyForces(const b2World& world, float dt);
    void SolveTensile(float dt);
    // Whether the particle pushes away particles of other groups.
    bool Repels(int32_t index) const;
    void SolveRepulsion(float dt);
    void React();
    void MixColours();
    void SolvePairs(float dt);
    void LimitSpeeds(float dt);
    void MoveRigidGroups();
    void SnapRigidGroups();
    void Collide(b2World& world, float dt);
    void PushOut(b2World& world);

    float m_radius = 1.0f;  // metres
    float m_density = 1.0f;
    float m_damping = 1.0f;
    float m_gravityScale = 1.0f;
    std::vector<uint32_t> m_flags;
    std::vector<b2Vec2> m_positions;
    std::vector<b2Vec2> m_velocities;
    std::vector<uint32_t> m_colours;
    std::vector<int32_t> m_userData;
    std::vector<int32_t> m_group;  // slot number, -1 for none
    std::vector<b2Vec2> m_local;   // rigid groups: the particle in its group's frame
    std::vector<std::unique_ptr<PhysicsParticleGroup>> m_groups;
    std::vector<Pair> m_pairs;
    // The step's scratch, kept between steps for its storage.
    std::vector<Proxy> m_proxies;
    std::vector<Contact> m_contacts;
    std::vector<BodyContact> m_bodyContacts;
    std::vector<float> m_weights;
    std::vector<float> m_pressures;
};
