/*
 * Wraps one library body on behalf of an instance and passes script values for its motion, forces,
 * mass and fixtures to the library. The body arrives through AttachBody after construction, and
 * the motion and force calls do nothing while there is none. Fixtures are held in groups, so one
 * script index can stand for several library fixtures. The object ends either through Destroy,
 * which removes the joints and the body from the library, or through Orphan, which only drops the
 * pointers.
 */
#include "physics/Physics_Object.h"

#include "core/Math_Trig.h"
#include "physics/Physics_Checks.h"
#include "physics/Physics_Joint.h"
#include "physics/Physics_World.h"

CPhysicsObject::CPhysicsObject(CPhysicsWorld* world, CInstance* instance, int32_t category, float offsetX,
                               float offsetY)
    : m_offsetX(offsetX), m_offsetY(offsetY), m_world(world), m_instance(instance), m_category(category) {}

// Destroy clears the body pointer, so this does no library work after an earlier Destroy or an
// Orphan.
CPhysicsObject::~CPhysicsObject() { Destroy(); }

void CPhysicsObject::AttachBody(b2Body* body) {
    m_body = body;
    m_previousX = body->GetPosition().x;
    m_previousY = body->GetPosition().y;
}

PhysicsFixtureGroup& CPhysicsObject::AddFixtureGroup() {
    auto group = std::make_unique<PhysicsFixtureGroup>();
    group->owner = this;
    // The counter only goes up here, so the index of a removed group is not given out again.
    group->index = m_nextFixture++;
    // The reference outlives the move below because the map takes over the same allocation. Until
    // parts are added, FindGroup treats the new group as missing.
    PhysicsFixtureGroup& added = *group;
    m_fixtures[added.index] = std::move(group);
    return added;
}

// ---- place and motion ----

void CPhysicsObject::SetPosition(float x, float y) {
    if (!m_body || !Physics_CheckReal({x, y}, "a body's position")) return;
    m_body->SetTransform(b2Vec2(x, y), m_body->GetAngle());
    // The library does not wake a body when its transform is set, so a sleeping one would stay
    // still at the new place.
    m_body->SetAwake(true);
}

void CPhysicsObject::SetRotation(float degrees) {
    if (!m_body || !Physics_CheckReal({degrees}, "a body's rotation")) return;
    m_body->SetTransform(m_body->GetPosition(), Math_DegToRadStepwise(degrees));
    m_body->SetAwake(true);
}

void CPhysicsObject::SetLinearVelocity(float vx, float vy) {
    if (!m_body || !Physics_CheckReal({vx, vy}, "a body's velocity")) return;
    // The library ignores a velocity on a static body, so the type must change before the velocity
    // is set. A zero velocity leaves the body static, and a later zero does not turn it back.
    if (vx * vx + vy * vy > 0 && m_body->GetType() == b2_staticBody) m_body->SetType(b2_kinematicBody);
    m_body->SetLinearVelocity(b2Vec2(vx, vy));
    m_body->SetAwake(true);
}

void CPhysicsObject::SetAngularVelocity(float degreesPerSecond) {
    if (!m_body || !Physics_CheckReal({degreesPerSecond}, "a body's angular velocity")) return;
    m_body->SetAngularVelocity(Math_DegToRadStepwise(degreesPerSecond));
    m_body->SetAwake(true);
}

void CPhysicsObject::SetLinearDamping(float damping) {
    if (m_body && Physics_CheckNotNegative(damping, "a body's damping")) m_body->SetLinearDamping(damping);
}

void CPhysicsObject::SetAngularDamping(float damping) {
    if (m_body && Physics_CheckNotNegative(damping, "a body's damping")) m_body->SetAngularDamping(damping);
}

void CPhysicsObject::SetFixedRotation(bool fixed) {
    if (!m_body) return;
    // Turning free resets the mass, which must leave the body some inertia.
    if (!fixed && !PhysicsAdapter_InertiaStaysPositive(m_body, m_body->GetType(), {}, nullptr, 0, false)) {
        Physics_Refuse("Physics: the body has no rotational inertia to turn with");
        return;
    }
    m_body->SetFixedRotation(fixed);
}

// ---- forces ----

b2Body* CPhysicsObject::DynamicBody() {
    // Only dynamic bodies respond to forces; for the others the callers do nothing. Waking is a
    // side effect, so callers check their values first.
    if (!m_body || m_body->GetType() != b2_dynamicBody) return nullptr;
    m_body->SetAwake(true);
    return m_body;
}

void CPhysicsObject::ApplyForce(float px, float py, float fx, float fy) {
    if (!Physics_CheckReal({px, py, fx, fy}, "a force")) return;
    // The point is in world coordinates, and a force off the centre of mass also turns the body:
    // (0, 10) applied 2 metres to the right of it adds a torque of 20.
    if (b2Body* body = DynamicBody()) body->ApplyForce(b2Vec2(fx, fy), b2Vec2(px, py), true);
}

void CPhysicsObject::ApplyImpulse(float px, float py, float ix, float iy) {
    if (!Physics_CheckReal({px, py, ix, iy}, "an impulse")) return;
    if (b2Body* body = DynamicBody()) body->ApplyLinearImpulse(b2Vec2(ix, iy), b2Vec2(px, py), true);
}

void CPhysicsObject::ApplyLocalForce(float px, float py, float fx, float fy) {
    if (!m_body) return;
    // A point is rotated and moved, a force only rotated. For a body at (5, 0) turned by 90
    // degrees, the point (1, 0) becomes (5, 1) and the force (1, 0) becomes (0, 1). ApplyForce
    // then checks the results.
    const b2Vec2 point = m_body->GetWorldPoint(b2Vec2(px, py));
    const b2Vec2 force = m_body->GetWorldVector(b2Vec2(fx, fy));
    ApplyForce(point.x, point.y, force.x, force.y);
}

void CPhysicsObject::ApplyLocalImpulse(float px, float py, float ix, float iy) {
    if (!m_body) return;
    const b2Vec2 point = m_body->GetWorldPoint(b2Vec2(px, py));
    const b2Vec2 impulse = m_body->GetWorldVector(b2Vec2(ix, iy));
    ApplyImpulse(point.x, point.y, impulse.x, impulse.y);
}

void CPhysicsObject::ApplyTorque(float torque) {
    if (!Physics_CheckReal({torque}, "a torque")) return;
    if (b2Body* body = DynamicBody()) body->ApplyTorque(torque, true);
}

void CPhysicsObject::ApplyAngularImpulse(float impulse) {
    if (!Physics_CheckReal({impulse}, "an angular impulse")) return;
    if (b2Body* body = DynamicBody()) body->ApplyAngularImpulse(impulse, true);
}

void CPhysicsObject::SetMassProperties(float mass, float centreX, float centreY, float inertia) {
    if (!m_body || !Physics_CheckReal({mass, centreX, centreY, inertia}, "a body's mass properties")) return;
    b2MassData data;
    data.mass = mass;
    data.center.Set(centreX, centreY);
    data.I = inertia;
    // The inertia is about the body's origin, and the library subtracts mass times the centre's
    // squared distance. With mass 2 and centre (3, 0) that is 18, so an inertia of 20 leaves 2.
    // Bodies that are not dynamic skip the test, as the library ignores mass data for them.
    if (m_body->GetType() == b2_dynamicBody && !PhysicsAdapter_MassDataUsable(data, m_body->IsFixedRotation())) {
        Physics_Refuse("Physics: the inertia must exceed the mass times the centre's squared distance");
        return;
    }
    m_body->SetMassData(&data);
}

// ---- fixtures ----

const PhysicsFixtureGroup* CPhysicsObject::FindGroup(int32_t index) const {
    auto found = m_fixtures.find(index);
    // A group without parts counts as missing, which lets the getters below take the first part
    // without a test.
    if (found == m_fixtures.end() || found->second->parts.empty()) return nullptr;
    return found->second.get();
}

float CPhysicsObject::GetFriction(int32_t index) const {
    const PhysicsFixtureGroup* group = FindGroup(index);
    // The setters give all parts of a group the same value, so the first can answer for the group.
    return group ? group->parts.front()->GetFriction() : 0.0f;
}

float CPhysicsObject::GetDensity(int32_t index) const {
    const PhysicsFixtureGroup* group = FindGroup(index);
    return group ? group->parts.front()->GetDensity() : 0.0f;
}

float CPhysicsObject::GetRestitution(int32_t index) const {
    const PhysicsFixtureGroup* group = FindGroup(index);
    return group ? group->parts.front()->GetRestitution() : 0.0f;
}

void CPhysicsObject::SetFriction(int32_t index, float value) {
    const PhysicsFixtureGroup* group = FindGroup(index);
    if (!group || !Physics_CheckReal({value}, "a fixture's friction")) return;
    // Contacts that already exist keep the friction they were created with; new ones use this
    // value.
    for (b2Fixture* part : group->parts) part->SetFriction(value);
}

void CPhysicsObject::SetDensity(int32_t index, float value) {
    const PhysicsFixtureGroup* group = FindGroup(index);
    if (!group || !Physics_CheckDensity(value)) return;
    // This pass only tests, so a refusal leaves every part with its old density.
    for (b2Fixture* part : group->parts) {
        if (PhysicsAdapter_InertiaStaysPositive(m_body, m_body->GetType(), {}, part, value, m_body->IsFixedRotation())) continue;
        Physics_Refuse("Physics: the density would leave the body without rotational inertia");
        return;
    }
    for (b2Fixture* part : group->parts) part->SetDensity(value);
    // The library only stores a new density; the body's mass follows on this call. It recomputes
    // from the fixtures, so values given through SetMassProperties are lost.
    m_body->ResetMassData();
}

void CPhysicsObject::SetRestitution(int32_t index, float value) {
    const PhysicsFixtureGroup* group = FindGroup(index);
    if (!group || !Physics_CheckReal({value}, "a fixture's restitution")) return;
    for (b2Fixture* part : group->parts) part->SetRestitution(value);
}

bool CPhysicsObject::RemoveFixture(int32_t index) {
    auto found = m_fixtures.find(index);
    if (found == m_fixtures.end() || found->second->parts.empty() || !m_body) return false;
    // The world is told while the group and its fixtures still exist; the group itself is erased
    // last, since the loop below reads its parts.
    m_world->ForgetFixture(found->second.get());
    for (b2Fixture* part : found->second->parts) PhysicsAdapter_DestroyFixture(m_body, part);
    m_fixtures.erase(found);
    return true;
}

void CPhysicsObject::SetFilter(uint32_t categoryBits, uint32_t maskBits) {
    // Reaches only the groups present now; a fixture added later is not touched by this call.
    for (auto& entry : m_fixtures) PhysicsAdapter_SetFilter(*entry.second, categoryBits, maskBits);
}

// ---- end ----

void CPhysicsObject::Destroy() {
    if (m_body) {
        // Must come before the body is destroyed, as the joints are found through the body's own
        // joint list.
        PhysicsJoint_DeleteAttached(m_body);
        PhysicsAdapter_DestroyBody(m_body->GetWorld(), m_body);
    }
    m_body = nullptr;
    m_fixtures.clear();
}

void CPhysicsObject::Orphan() {
    // No library call is made, so this suits a body the library is disposing of itself; the
    // destructor then finds nothing to destroy.
    m_body = nullptr;
    m_world = nullptr;
    m_fixtures.clear();
}
