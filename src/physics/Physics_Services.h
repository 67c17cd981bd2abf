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

class CPhysicsObject {
public:
    // Destroys the body's joints, then the body.
    void Destroy() {}
};

class CPhysicsWorld {
public:
    // Makes the instance's body when it has none and adds a fixture made from the given one.
    void BindFixture(CPhysicsFixture* fixture, CInstance* instance, float offsetX, float offsetY);
    void DestroyBody(CPhysicsObject* body);
    // Steps the world and writes positions and angles back to the instances.
    void Update(int32_t speed, bool hasPaths);

    float m_pixelToMetre = 0.1f;
};

void Physics_RegisterFunctions();
