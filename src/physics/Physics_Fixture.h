// Fixture definitions: a shape and material that scripts build step by step and then bind to
// instances, any number of times. Binding copies what the definition holds, so changing or
// deleting a definition never touches bodies already made. Definitions live in one table keyed
// by id; ids start at 1 and are never reused while the program runs.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "physics/Physics_Adapter.h"

class CPhysicsFixture {
public:
    CPhysicsFixture();

    // Each shape replaces the previous one and its points. Sizes are metres; a non-finite value or
    // a size of 0 or less is refused (reported) and leaves the fixture as it was.
    void SetCircleShape(float radius);
    void SetBoxShape(float halfWidth, float halfHeight);
    void SetEdgeShape(float x1, float y1, float x2, float y2);
    // An empty polygon or chain that takes its points from AddPoint.
    void SetPolygonShape();
    void SetChainShape(bool closed);

    // Polygon: at most 8 points, the answer is whether the list is still convex and clockwise.
    // Chain: any number. Other shapes take no points. A point that is not finite, or that lies
    // on top of another (polygon) or of the previous one (chain), is refused with a report.
    bool AddPoint(float x, float y);
    // Whether the points run clockwise on screen without a concave corner; a concave corner is a
    // fatal error naming the fixture.
    bool CheckConvex();
    // Turns the points into the shape at bind time; false (reported) when they cannot make one.
    bool FinishShape(const char* objectName);

    // What binding hands the library: the shape, or the chain's points.
    PhysicsShapeSource ShapeSource() const;
    PhysicsShapeKind Kind() const { return m_kind; }
    const std::vector<b2Vec2>& Points() const { return m_points; }

    float m_linearDamping = 0;
    float m_angularDamping = 0;
    bool m_awake = true;
    bool m_kinematic = false;
    bool m_closedChain = false;
    int32_t m_id = 0;
    // Friction 0.2, restitution 0, density 0, not a sensor, group 0.
    b2FixtureDef m_definition;

private:
    void ClearShape(PhysicsShapeKind kind);
    bool IsConvex() const;
    bool FinishPolygon(const char* objectName);
    bool FinishChain();

    PhysicsShapeKind m_kind = PhysicsShapeKind::None;
    std::unique_ptr<b2Shape> m_shape;
    std::vector<b2Vec2> m_points;  // metres
};

// A new definition with the next id, filed in the table.
CPhysicsFixture* PhysicsFixture_Create();
CPhysicsFixture* PhysicsFixture_Find(int32_t id);
// False when no definition has the id.
bool PhysicsFixture_Delete(int32_t id);
// Empties the table; the id counter goes on.
void PhysicsFixture_DeleteAll();
