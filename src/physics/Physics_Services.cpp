// STAND-IN for physics; see the header.
#include "physics/Physics_Services.h"

#include <map>
#include <memory>

#include "core/Math_Trig.h"

namespace {
// The map owns every fixture, so the raw pointer handed out by PhysicsFixture_Create stays good
// until PhysicsFixture_Delete erases its id. Erasing an id that is not there does nothing.
std::map<int32_t, std::unique_ptr<CPhysicsFixture>> g_fixtures;
// Ids count up from 0 and are not taken again after a deletion: create, delete, create gives 0 and
// then 1.
int32_t g_nextFixtureId = 0;
}  // namespace

CPhysicsFixture* PhysicsFixture_Create() {
    auto fixture = std::make_unique<CPhysicsFixture>();
    fixture->m_id = g_nextFixtureId++;
    // Taken before the move below, which leaves `fixture` empty.
    CPhysicsFixture* made = fixture.get();
    g_fixtures[made->m_id] = std::move(fixture);
    return made;
}

void PhysicsFixture_Delete(int32_t id) { g_fixtures.erase(id); }

void CPhysicsWorld::BindFixture(CPhysicsFixture*, CInstance*, float, float) {}
void CPhysicsWorld::DestroyBody(CPhysicsObject*) {}
void CPhysicsWorld::Update(int32_t, bool) {}
int32_t CPhysicsWorld::GetContactPointCount(const CInstance*) const { return 0; }
bool CPhysicsWorld::GetContactPoint(const CInstance*, int32_t, float&, float&) const { return false; }
bool CPhysicsWorld::GetContactNormal(const CInstance*, int32_t, float&, float&) const { return false; }

void CPhysicsObject::SetRotation(float degrees) {
    m_angle = Math_DegToRadStepwise(degrees);
    m_awake = true;
}

void CPhysicsObject::SetPosition(float x, float y) {
    m_x = x;
    m_y = y;
    m_awake = true;
}

void CPhysicsObject::SetAngularVelocity(float degreesPerSecond) {
    m_angularVelocity = Math_DegToRadStepwise(degreesPerSecond);
    // Stopping does not wake the object: a zero speed leaves m_awake as it was, whereas
    // SetRotation and SetPosition set it whatever the values.
    if (m_angularVelocity != 0) m_awake = true;
}

void CPhysicsObject::SetLinearVelocity(float vx, float vy) {
    m_vx = vx;
    m_vy = vy;
    if (vx != 0 || vy != 0) m_awake = true;
}

void Physics_RegisterFunctions() {}
