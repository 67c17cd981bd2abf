// What the runner uses of physics: a room's world, an instance's body and the fixtures bodies are
// made from.
//
// STAND-IN: the physics work brings the worlds and bodies. Until then no room has a world, so no
// body is ever made; the fixture table exists so that bodies can be described. The physics work
// replaces this file and keeps these names.
#pragma once
#include <cstdint>

class CInstance;

class CPhysicsFixture {
public:
    void SetCircleShape(float radius) { m_radius = radius; }
    void SetPolygonShape() { m_points = 0; }
    void AddPoint(float, float) { ++m_points; }

    int32_t m_id = 0;
    float m_radius = 0;
    int32_t m_points = 0;
    float m_linearDamping = 0;
    float m_angularDamping = 0;
    bool m_sensor = false;
    int16_t m_collisionGroup = 0;
    float m_density = 0;
    float m_restitution = 0;
    float m_friction = 0;
    bool m_awake = true;
    bool m_kinematic = false;
};

// A new fixture with the next id, in the fixture table.
CPhysicsFixture* PhysicsFixture_Create();
void PhysicsFixture_Delete(int32_t id);

// The physics body of an instance. (Stand-in: a plain record of the body's state, which the
// builtin variables read and write; the setters keep the engine's waking rules.)
class CPhysicsObject {
public:
    // Destroys the body's joints, then the body.
    void Destroy() {}
    // The body's angle from degrees; wakes the body.
    void SetRotation(float degrees);
    // Moves the body (metres), keeping its angle; wakes it.
    void SetPosition(float x, float y);
    // Degrees per second; a non-zero velocity wakes the body.
    void SetAngularVelocity(float degreesPerSecond);
    // Metres per second; a non-zero velocity wakes the body.
    void SetLinearVelocity(float vx, float vy);

    enum BodyType : int32_t { kStatic = 0, kKinematic = 1, kDynamic = 2 };
    float m_angle = 0;  // radians
    float m_x = 0, m_y = 0;
    float m_vx = 0, m_vy = 0;
    float m_angularVelocity = 0;  // radians per second
    float m_linearDamping = 0, m_angularDamping = 0;
    bool m_bullet = false, m_fixedRotation = false, m_active = true, m_awake = true;
    int32_t m_type = kDynamic;
    float m_mass = 0;
    float m_inertia = 0;  // about the centre of mass
    float m_localComX = 0, m_localComY = 0;
    float m_worldComX = 0, m_worldComY = 0;
    float m_previousX = 0, m_previousY = 0;  // metres, kept each step
};

class CPhysicsWorld {
public:
    // Makes the instance's body when it has none and adds a fixture made from the given one.
    void BindFixture(CPhysicsFixture* fixture, CInstance* instance, float offsetX, float offsetY);
    void DestroyBody(CPhysicsObject* body);
    // Steps the world and writes positions and angles back to the instances.
    void Update(int32_t speed, bool hasPaths);
    // The contact points of the instance's current collision, in room pixels, and their normals.
    // (Stand-in: no collision is ever current.)
    int32_t GetContactPointCount(const CInstance* instance) const;
    bool GetContactPoint(const CInstance* instance, int32_t n, float& x, float& y) const;
    bool GetContactNormal(const CInstance* instance, int32_t n, float& x, float& y) const;

    float m_pixelToMetre = 0.1f;
};

void Physics_RegisterFunctions();
