// An instance's body: the library body plus what the runner keeps beside it (the offset it was
// bound at, its position before the frame's steps, its collision category and its numbered
// fixtures). Positions are metres, angles as each call says. Values that are not finite are
// refused with a report before the library sees them.
#pragma once
#include <cstdint>
#include <map>
#include <memory>

#include "physics/Physics_Adapter.h"

class CInstance;
class CPhysicsWorld;

class CPhysicsObject {
public:
    CPhysicsObject(CPhysicsWorld* world, CInstance* instance, int32_t category, float offsetX, float offsetY);
    ~CPhysicsObject();
    CPhysicsObject(const CPhysicsObject&) = delete;
    CPhysicsObject& operator=(const CPhysicsObject&) = delete;

    // Gives the body to the object (its user data points back here) and records its position.
    void AttachBody(b2Body* body);
    // A new fixture index: the next one, whatever the library made of the group (even nothing).
    PhysicsFixtureGroup& AddFixtureGroup();

    void SetPosition(float x, float y);
    void SetRotation(float degrees);
    // A non-zero velocity turns a static body kinematic first.
    void SetLinearVelocity(float vx, float vy);
    void SetAngularVelocity(float degreesPerSecond);
    void SetLinearDamping(float damping);
    void SetAngularDamping(float damping);
    // Refused (reported) when turning free would leave the body without inertia.
    void SetFixedRotation(bool fixed);
    // Dynamic bodies only; each wakes the body.
    void ApplyForce(float px, float py, float fx, float fy);
    void ApplyImpulse(float px, float py, float ix, float iy);
    void ApplyLocalForce(float px, float py, float fx, float fy);
    void ApplyLocalImpulse(float px, float py, float ix, float iy);
    void ApplyTorque(float torque);
    void ApplyAngularImpulse(float impulse);
    void SetMassProperties(float mass, float centreX, float centreY, float inertia);

    // Per fixture index: 0 (getters) or nothing (setters) for an index without fixture.
    float GetFriction(int32_t index) const;
    float GetDensity(int32_t index) const;
    float GetRestitution(int32_t index) const;
    void SetFriction(int32_t index, float value);
    void SetDensity(int32_t index, float value);
    void SetRestitution(int32_t index, float value);
    // False for an index without fixture; indices are never reused.
    bool RemoveFixture(int32_t index);

    // Every fixture's 32-bit filter.
    void SetFilter(uint32_t categoryBits, uint32_t maskBits);

    // Destroys the body in its world; the object stays, without a body.
    void Destroy();
    // The world is going away and takes the body with it.
    void Orphan();

    b2Body* Body() const { return m_body; }
    CInstance* Instance() const { return m_instance; }
    CPhysicsWorld* World() const { return m_world; }
    int32_t Category() const { return m_category; }
    int32_t FixtureCount() const { return int32_t(m_fixtures.size()); }

    float m_offsetX = 0, m_offsetY = 0;      // pixels
    float m_previousX = 0, m_previousY = 0;  // metres

private:
    const PhysicsFixtureGroup* FindGroup(int32_t index) const;
    b2Body* DynamicBody();
    void FreeFixtures();

    CPhysicsWorld* m_world;
    CInstance* m_instance;
    b2Body* m_body = nullptr;
    int32_t m_category;
    int32_t m_nextFixture = 0;
    std::map<int32_t, std::unique_ptr<PhysicsFixtureGroup>> m_fixtures;
};
