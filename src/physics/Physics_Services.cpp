// STAND-IN for physics; see the header.
#include "physics/Physics_Services.h"

#include <map>
#include <memory>

namespace {
std::map<int32_t, std::unique_ptr<CPhysicsFixture>> g_fixtures;
int32_t g_nextFixtureId = 0;
}  // namespace

CPhysicsFixture* PhysicsFixture_Create() {
    auto fixture = std::make_unique<CPhysicsFixture>();
    fixture->m_id = g_nextFixtureId++;
    CPhysicsFixture* made = fixture.get();
    g_fixtures[made->m_id] = std::move(fixture);
    return made;
}

void PhysicsFixture_Delete(int32_t id) { g_fixtures.erase(id); }

void CPhysicsWorld::BindFixture(CPhysicsFixture*, CInstance*, float, float) {}
void CPhysicsWorld::DestroyBody(CPhysicsObject*) {}
void CPhysicsWorld::Update(int32_t, bool) {}

void Physics_RegisterFunctions() {}
