#include "physics/Physics_Adapter.h"

namespace {

PhysicsAssertHook g_assertHook = nullptr;

bool Unlocked(const b2World* world) { return PhysicsAdapter_Check(!world->IsLocked(), L"IsLocked() == false"); }

void AddPart(b2Body* body, b2FixtureDef definition, const b2Shape& shape, PhysicsFixtureGroup& group) {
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
    const size_t segments = source.closed && count > 2 ? count : count - 1;
    for (size_t i = 0; count >= 2 && i < segments; ++i) {
        b2EdgeShape edge;
        edge.SetTwoSided(points[i], points[(i + 1) % count]);
        AddPart(body, definition, edge, group);
    }
}

}  // namespace

PhysicsFixtureGroup* PhysicsAdapter_Group(const b2Fixture* fixture) {
    return reinterpret_cast<PhysicsFixtureGroup*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer);
}

void PhysicsAdapter_SetFilter(PhysicsFixtureGroup& group, uint32_t categoryBits, uint32_t maskBits) {
    group.categoryBits = categoryBits;
    group.maskBits = maskBits;
    for (b2Fixture* part : group.parts) part->Refilter();
}

bool PhysicsContactFilter::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) {
    const int16 groupA = fixtureA->GetFilterData().groupIndex;
    if (groupA == fixtureB->GetFilterData().groupIndex && groupA != 0) return groupA > 0;
    const PhysicsFixtureGroup* a = PhysicsAdapter_Group(fixtureA);
    const PhysicsFixtureGroup* b = PhysicsAdapter_Group(fixtureB);
    if (!a || !b) return false;
    return (a->maskBits & b->categoryBits) != 0 && (a->categoryBits & b->maskBits) != 0;
}

void PhysicsAdapter_CreateFixtures(b2Body* body, const b2FixtureDef& definition, const PhysicsShapeSource& source,
                                   PhysicsFixtureGroup& group) {
    if (!Unlocked(body->GetWorld())) return;
    if (source.kind == PhysicsShapeKind::Chain) AddChain(body, definition, source, group);
    else if (source.shape) AddPart(body, definition, *source.shape, group);
}

b2Body* PhysicsAdapter_CreateBody(b2World* world, const b2BodyDef& definition) {
    return Unlocked(world) ? world->CreateBody(&definition) : nullptr;
}

void PhysicsAdapter_DestroyBody(b2World* world, b2Body* body) {
    if (Unlocked(world)) world->DestroyBody(body);
}

void PhysicsAdapter_DestroyFixture(b2Body* body, b2Fixture* fixture) {
    if (Unlocked(body->GetWorld())) body->DestroyFixture(fixture);
}

void PhysicsAdapter_SetActive(b2Body* body, bool active) {
    if (Unlocked(body->GetWorld())) body->SetEnabled(active);
}

void PhysicsAdapter_SetAssertHook(PhysicsAssertHook hook) { g_assertHook = hook; }

bool PhysicsAdapter_Check(bool condition, const wchar_t* expression) {
    if (!condition && g_assertHook) g_assertHook(condition, expression);
    return condition;
}
