/*
 * Gathers contacts while the world steps and hands them out last in, first out. The listeners pass
 * the library's callbacks to the world; Push then files each contact under its pair of fixture
 * groups, adding a manifold to a record that is already there. Records copy the manifolds but only
 * point at the groups, so a group must be forgotten here before it is freed.
 */
#include "physics/Physics_Contacts.h"

#include "core/Console.h"
#include "physics/Physics_Joint.h"
#include "physics/Physics_World.h"

namespace {

constexpr size_t kStackStep = 10;

PhysicsWorldManifold WorldManifoldOf(b2Contact* contact) {
    b2WorldManifold world;
    contact->GetWorldManifold(&world);
    return {world.normal.x, world.normal.y, world.points[0].x, world.points[0].y, world.points[1].x, world.points[1].y};
}

}  // namespace

// Walks the manifolds with a running total of the points passed. With manifolds of 2 and 1 points,
// n = 2 skips the first (0 + 2 is not above 2) and gives manifold 1, point 0. The outputs are left
// untouched when the answer is false.
bool PhysicsContact_FindPoint(const PhysicsContactRecord& record, int32_t n, int32_t& manifold, int32_t& point) {
    if (n < 0) return false;
    int32_t before = 0;
    for (int32_t i = 0; i < record.manifoldCount; ++i) {
        const int32_t points = record.manifolds[i].pointCount;
        if (before + points > n) {
            manifold = i;
            point = n - before;
            return true;
        }
        before += points;
    }
    return false;
}

int32_t PhysicsContact_PointCount(const PhysicsContactRecord& record) {
    int32_t count = 0;
    for (int32_t i = 0; i < record.manifoldCount; ++i) count += record.manifolds[i].pointCount;
    return count;
}

PhysicsContactStack::PhysicsContactStack() { m_records.reserve(kStackStep); }

void PhysicsContactStack::AddManifold(PhysicsContactRecord& record, const b2Manifold& manifold,
                                      const PhysicsWorldManifold& world) {
    // A ninth manifold is dropped with a warning; the eight already recorded stay.
    if (record.manifoldCount >= PHYSICS_MAX_MANIFOLDS) {
        dbg_printf("WARNING: Too many manifolds in collision\n");
        return;
    }
    record.manifolds[record.manifoldCount] = manifold;
    record.worldManifolds[record.manifoldCount] = world;
    ++record.manifoldCount;
}

void PhysicsContactStack::Push(b2Contact* contact) {
    PhysicsFixtureGroup* a = PhysicsAdapter_Group(contact->GetFixtureA());
    PhysicsFixtureGroup* b = PhysicsAdapter_Group(contact->GetFixtureB());
    const PhysicsWorldManifold world = WorldManifoldOf(contact);
    for (PhysicsContactRecord& record : m_records) {
        // The pair matches in either order, because the library may name the same two fixtures the
        // other way round.
        if ((record.fixtureA == a && record.fixtureB == b) || (record.fixtureA == b && record.fixtureB == a)) {
            AddManifold(record, *contact->GetManifold(), world);
            return;
        }
    }
    // The storage grows by ten records at a time and is kept between frames.
    if (m_records.size() == m_records.capacity()) m_records.reserve(m_records.size() + kStackStep);
    // Taken after the reserve, which can move the records and would leave an earlier reference
    // dangling.
    PhysicsContactRecord& record = m_records.emplace_back();
    record.fixtureA = a;
    record.fixtureB = b;
    AddManifold(record, *contact->GetManifold(), world);
}

bool PhysicsContactStack::Pop(PhysicsContactRecord& record) {
    if (m_records.empty()) return false;
    record = m_records.back();
    m_records.pop_back();
    return true;
}

void PhysicsContactStack::ForgetFixture(const PhysicsFixtureGroup* fixture) {
    // Clears the side rather than erasing the record, so the order and count of pending records
    // hold.
    for (PhysicsContactRecord& record : m_records) {
        if (record.fixtureA == fixture) record.fixtureA = nullptr;
        if (record.fixtureB == fixture) record.fixtureB = nullptr;
    }
}

void CRunnerContactListener::BeginContact(b2Contact* contact) {
    // The library does not solve sensor contacts, so PostSolve is not called for them and the
    // first touch is recorded here.
    if (contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor()) m_world->AddContact(contact);
}

void CRunnerContactListener::PostSolve(b2Contact* contact, const b2ContactImpulse*) { m_world->AddContact(contact); }

void CRunnerDestructionListener::SayGoodbye(b2Fixture* fixture) {
    if (const PhysicsFixtureGroup* group = PhysicsAdapter_Group(fixture)) m_world->ForgetFixture(group);
}

void CRunnerDestructionListener::SayGoodbye(b2Joint* joint) { PhysicsJoint_Forget(joint); }
