// Debug drawing of a world: the library draws its shapes, joints, centres of mass and bounding
// boxes through CPhysicsDebugRender, which turns metres into room pixels with the world's scale
// and draws with the runner's primitives at once (so it belongs in a draw event). The world's
// particles are drawn in the same pass, with the shapes. And an instance's own fixtures and
// joints, outlined in the current draw colour.
#pragma once
#include <cstdint>

#include "physics/Physics_Adapter.h"

class CPhysicsWorld;
class CPhysicsObject;

// The flags scripts give physics_world_draw_debug.
enum : uint32_t {
    PHYSICS_DEBUG_SHAPES = 1,
    PHYSICS_DEBUG_JOINTS = 2,
    PHYSICS_DEBUG_COMS = 4,
    PHYSICS_DEBUG_AABB = 8,
    PHYSICS_DEBUG_OBB = 16,         // draws nothing
    PHYSICS_DEBUG_CORE_SHAPES = 32, // draws nothing
    PHYSICS_DEBUG_COLLISION_PAIRS = 64,
};

class CPhysicsDebugRender : public b2Draw {
public:
    explicit CPhysicsDebugRender(const CPhysicsWorld* world) : m_world(world) {}
    void DrawPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) override;
    void DrawSolidPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) override;
    void DrawCircle(const b2Vec2& centre, float radius, const b2Color& colour) override;
    void DrawSolidCircle(const b2Vec2& centre, float radius, const b2Vec2& axis, const b2Color& colour) override;
    void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& colour) override;
    void DrawTransform(const b2Transform& transform) override;
    // Points are not drawn.
    void DrawPoint(const b2Vec2& p, float size, const b2Color& colour) override;
    // Outlined circles of `radius` (metres) in each particle's own colour (0xBBGGRR).
    void DrawParticles(const b2Vec2* centres, float radius, const int32_t* colours, int32_t count);

private:
    float ToPixels() const;
    const CPhysicsWorld* m_world;
};

// The script colour of a library colour: each component of 0..1 times 256, truncated, at most
// 255 (so a full component stays full rather than wrapping to 0).
int32_t PhysicsDebug_Colour(const b2Color& colour);

// The body's fixtures (circles about the body's origin, polygons) and its joints, in the current
// draw colour; `toPixels` is 1 / the world's scale.
void PhysicsDebug_DrawObject(const CPhysicsObject& object, float toPixels);
