/*
 * Stands between the physics code and Box2D. Calls that create, destroy or enable something first
 * pass Unlocked, which reports through the assert hook and skips them while the world is locked.
 * One definition may become several library fixtures; they share a PhysicsFixtureGroup, reached
 * through their user data, whose 32-bit filter bits PhysicsContactFilter reads. The polygon and
 * inertia checks repeat the library's arithmetic, so that callers learn of unusable values before
 * its asserts do.
 */
#include "physics/Physics_Adapter.h"

#include <cmath>

namespace {

// One hook for the whole process. While it is null, failed checks still return false but are not
// reported.
PhysicsAssertHook g_assertHook = nullptr;

bool Unlocked(const b2World* world) { return PhysicsAdapter_Check(!world->IsLocked(), L"IsLocked() == false"); }

void AddPart(b2Body* body, b2FixtureDef definition, const b2Shape& shape, PhysicsFixtureGroup& group) {
    // The definition is a copy, so these changes do not reach the caller. CreateFixture clones the
    // shape, which may therefore be a local; the group is kept by address and must stay in place
    // while the fixture lives.
    definition.shape = &shape;
    definition.userData.pointer = reinterpret_cast<uintptr_t>(&group);
    // The library's own mask is opened wide: our filter decides with the 32-bit bits.
    definition.filter.categoryBits = 0xFFFF;
    definition.filter.maskBits = 0xFFFF;
    if (b2Fixture* fixture = body->CreateFixture(&definition)) group.parts.push_back(fixture);
}

// A chain as separate edges, each solid from both sides; a closed chain also joins its ends.
void AddChain(b2Body* body, const b2FixtureDef& definition, const PhysicsShapeSource& source,
              PhysicsFixtureGroup& group) {
    const std::vector<b2Vec2>& points = *source.points;
    const size_t count = points.size();
    // Four points give three edges, or four when closed. A closed pair stays one edge, as the
    // second would only retrace it. For no points count - 1 wraps round, but the count >= 2 test
    // in the loop stops that.
    const size_t segments = source.closed && count > 2 ? count : count - 1;
    for (size_t i = 0; count >= 2 && i < segments; ++i) {
        b2EdgeShape edge;
        edge.SetTwoSided(points[i], points[(i + 1) % count]);
        AddPart(body, definition, edge, group);
    }
}

// Twice the library's bound, for room between its arithmetic and ours.
constexpr float kAreaFloor = 2 * b2_epsilon;
// Compared with squared lengths, so doubling the length bound makes it four times the square.
constexpr float kEdgeFloor = 4 * b2_epsilon * b2_epsilon;

// The area and centroid as the library works them: triangles fanned from the first vertex.
float FanArea(const b2Vec2* vertices, int32 count, b2Vec2* centroid) {
    // Counter-clockwise order gives a positive area: the square (0,0), (2,0), (2,2), (0,2) adds 0,
    // 2, 2 and 0 to make 4, with centroid (1, 1). Clockwise it gives -4, and the centroid is left
    // unwritten.
    const b2Vec2 s = vertices[0];
    const float third = 1.0f / 3.0f;
    float area = 0;
    b2Vec2 c(0, 0);
    for (int32 i = 0; i < count; ++i) {
        const b2Vec2 e1 = vertices[i] - s;
        const b2Vec2 e2 = (i + 1 < count ? vertices[i + 1] : vertices[0]) - s;
        const float triangle = 0.5f * b2Cross(e1, e2);
        area += triangle;
        c += triangle * third * (e1 + e2);
    }
    if (centroid && area > kAreaFloor) *centroid = (1.0f / area) * c + s;
    return area;
}

bool EdgesUsable(const b2Vec2* vertices, int32 count) {
    for (int32 i = 0; i < count; ++i)
        if (!((vertices[(i + 1) % count] - vertices[i]).LengthSquared() > kEdgeFloor)) return false;
    return true;
}

// The body's mass reset, as the library does it, up to its inertia about the centre.
float InertiaAboutCentre(float mass, b2Vec2 centre, float inertia) {
    // The centre comes in as a sum weighted by mass, so it is divided first; then the parallel
    // axis term is taken off.
    if (mass > 0) centre *= 1.0f / mass;
    return inertia - mass * b2Dot(centre, centre);
}

}  // namespace

PhysicsFixtureGroup* PhysicsAdapter_Group(const b2Fixture* fixture) {
    return reinterpret_cast<PhysicsFixtureGroup*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer);
}

void PhysicsAdapter_SetFilter(PhysicsFixtureGroup& group, uint32_t categoryBits, uint32_t maskBits) {
    group.categoryBits = categoryBits;
    group.maskBits = maskBits;
    // Without this, existing contacts would keep the decision made with the old bits.
    for (b2Fixture* part : group.parts) part->Refilter();
}

bool PhysicsContactFilter::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) {
    const int16 groupA = fixtureA->GetFilterData().groupIndex;
    if (groupA == fixtureB->GetFilterData().groupIndex && groupA != 0) return groupA > 0;
    const PhysicsFixtureGroup* a = PhysicsAdapter_Group(fixtureA);
    const PhysicsFixtureGroup* b = PhysicsAdapter_Group(fixtureB);
    if (!a || !b) return false;
    // Both sides must agree. With category 1 and mask 2 against category 2 and mask 4, the first
    // accepts the second but not the reverse, so there is no contact.
    return (a->maskBits & b->categoryBits) != 0 && (a->categoryBits & b->maskBits) != 0;
}

void PhysicsAdapter_CreateFixtures(b2Body* body, const b2FixtureDef& definition, const PhysicsShapeSource& source,
                                   PhysicsFixtureGroup& group) {
    if (!Unlocked(body->GetWorld())) return;
    if (source.kind == PhysicsShapeKind::Chain) AddChain(body, definition, source, group);
    else if (source.shape) AddPart(body, definition, *source.shape, group);
}

b2Body* PhysicsAdapter_CreateBody(b2World* world, const b2BodyDef& definition) {
    // Callers must expect null while the world is locked; the request is dropped, not queued.
    return Unlocked(world) ? world->CreateBody(&definition) : nullptr;
}

void PhysicsAdapter_DestroyBody(b2World* world, b2Body* body) {
    if (Unlocked(world)) world->DestroyBody(body);
}

void PhysicsAdapter_DestroyFixture(b2Body* body, b2Fixture* fixture) {
    if (Unlocked(body->GetWorld())) body->DestroyFixture(fixture);
}

b2Joint* PhysicsAdapter_CreateJoint(b2World* world, const b2JointDef& definition) {
    return Unlocked(world) ? world->CreateJoint(&definition) : nullptr;
}

void PhysicsAdapter_DestroyJoint(b2World* world, b2Joint* joint) {
    if (Unlocked(world)) world->DestroyJoint(joint);
}

bool PhysicsAdapter_SetPolygon(b2PolygonShape& shape, const std::vector<b2Vec2>& points) {
    const int32 count = int32(points.size());
    if (count < 3 || count > b2_maxPolygonVertices || !EdgesUsable(points.data(), count)) return false;
    b2Vec2 centroid(0, 0);
    const float area = FanArea(points.data(), count, &centroid);
    // The negated test also turns away NaN and clockwise points, whose area is negative. The shape
    // is written only after all checks have passed.
    if (!(area > kAreaFloor) || !std::isfinite(area) || !centroid.IsValid()) return false;
    shape.m_count = count;
    for (int32 i = 0; i < count; ++i) {
        shape.m_vertices[i] = points[size_t(i)];
        // Crossing the edge with 1 turns it outwards: the bottom edge (2, 0) gives (0, -2),
        // normalised to (0, -1).
        shape.m_normals[i] = b2Cross(points[size_t((i + 1) % count)] - points[size_t(i)], 1.0f);
        shape.m_normals[i].Normalize();
    }
    shape.m_centroid = centroid;
    return true;
}

bool PhysicsAdapter_PolygonUsable(const b2PolygonShape& shape) {
    if (shape.m_count < 3 || !EdgesUsable(shape.m_vertices, shape.m_count)) return false;
    const float area = FanArea(shape.m_vertices, shape.m_count, nullptr);
    return area > kAreaFloor && std::isfinite(area);
}

bool PhysicsAdapter_InertiaStaysPositive(const b2Body* body, b2BodyType type, const std::vector<PhysicsNewPart>& added,
                                         const b2Fixture* changed, float density, bool fixedRotation) {
    if (type != b2_dynamicBody || fixedRotation) return true;
    float mass = 0, inertia = 0;
    b2Vec2 centre(0, 0);
    auto add = [&](const b2Shape& shape, float partDensity) {
        if (partDensity == 0) return;
        b2MassData data;
        shape.ComputeMass(&data, partDensity);
        mass += data.mass;
        centre += data.mass * data.center;
        inertia += data.I;
    };
    // The library puts each new fixture at the head of the body's list.
    for (auto part = added.rbegin(); part != added.rend(); ++part) add(*part->shape, part->density);
    // The changed fixture is counted with its proposed density, so a change can be tested before
    // it is made. Without a body only the new parts count.
    for (const b2Fixture* fixture = body ? body->GetFixtureList() : nullptr; fixture; fixture = fixture->GetNext())
        add(*fixture->GetShape(), fixture == changed ? density : fixture->GetDensity());
    return !(inertia > 0) || InertiaAboutCentre(mass, centre, inertia) > 0;
}

bool PhysicsAdapter_MassDataUsable(const b2MassData& data, bool fixedRotation) {
    // A mass of 0 or less counts as 1, as in the library. With mass 2 and centre (1, 1), an
    // inertia of 5 leaves 1 and passes, while 4 leaves 0 and fails.
    const float mass = data.mass > 0 ? data.mass : 1.0f;
    return !(data.I > 0) || fixedRotation || data.I - mass * b2Dot(data.center, data.center) > 0;
}

void PhysicsAdapter_SetActive(b2Body* body, bool active) {
    if (Unlocked(body->GetWorld())) body->SetEnabled(active);
}

void PhysicsAdapter_SetAssertHook(PhysicsAssertHook hook) { g_assertHook = hook; }

bool PhysicsAdapter_Check(bool condition, const wchar_t* expression) {
    // The hook may return; the caller still gets false and skips its operation.
    if (!condition && g_assertHook) g_assertHook(condition, expression);
    return condition;
}
