// The contacts of one frame: the listener records every solved contact (and a sensor's first
// touch) while the world steps; after the steps the world takes the records off, newest first,
// and performs the collision events. Records are merged by fixture pair, so a pair touching in
// several sub-steps gives one record with one manifold per sub-step (at most 8).
#pragma once
#include <cstdint>
#include <vector>

#include "physics/Physics_Adapter.h"

constexpr int32_t PHYSICS_MAX_MANIFOLDS = 8;

struct PhysicsWorldManifold {
    float normalX = 0, normalY = 0;
    float point1X = 0, point1Y = 0;
    float point2X = 0, point2Y = 0;
};

// One fixture pair's contacts in this frame. A fixture side is cleared when the fixture goes
// (removed, or its body destroyed): such records are skipped.
struct PhysicsContactRecord {
    int32_t manifoldCount = 0;
    PhysicsFixtureGroup* fixtureA = nullptr;
    PhysicsFixtureGroup* fixtureB = nullptr;
    b2Manifold manifolds[PHYSICS_MAX_MANIFOLDS];
    PhysicsWorldManifold worldManifolds[PHYSICS_MAX_MANIFOLDS];
};

// Point n of the record counted across its manifolds in order: the manifold that holds it and its
// place there. False for n < 0 or beyond the last point.
bool PhysicsContact_FindPoint(const PhysicsContactRecord& record, int32_t n, int32_t& manifold, int32_t& point);
int32_t PhysicsContact_PointCount(const PhysicsContactRecord& record);

class PhysicsContactStack {
public:
    PhysicsContactStack();
    void Push(b2Contact* contact);
    // False when the stack is empty.
    bool Pop(PhysicsContactRecord& record);
    void ForgetFixture(const PhysicsFixtureGroup* fixture);
    int32_t Count() const { return int32_t(m_records.size()); }
    void Clear() { m_records.clear(); }

    static void AddManifold(PhysicsContactRecord& record, const b2Manifold& manifold, const PhysicsWorldManifold& world);

private:
    std::vector<PhysicsContactRecord> m_records;
};

class CPhysicsWorld;

// Records contacts on its world's stack.
class CRunnerContactListener : public b2ContactListener {
public:
    explicit CRunnerContactListener(CPhysicsWorld* world) : m_world(world) {}
    void BeginContact(b2Contact* contact) override;
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;

private:
    CPhysicsWorld* m_world;
};

// Forgets the fixtures the library destroys with their bodies, so pending records skip them.
class CRunnerDestructionListener : public b2DestructionListener {
public:
    explicit CRunnerDestructionListener(CPhysicsWorld* world) : m_world(world) {}
    void SayGoodbye(b2Joint* joint) override;
    void SayGoodbye(b2Fixture* fixture) override;

private:
    CPhysicsWorld* m_world;
};
