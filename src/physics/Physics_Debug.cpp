/*
 * Draws physics shapes as lines, ellipses and triangles by scaling metres to room pixels. There
 * are two ways in: the library's drawing callbacks, which set the colour they are given, and
 * PhysicsDebug_DrawObject, which walks one body's fixtures and joints and leaves the current
 * colour alone. Both end in the same line and circle helpers. The callbacks work the scale out
 * from the world at each call, while the object path is handed it.
 */
#include "physics/Physics_Debug.h"

#include <algorithm>

#include "physics/Physics_Joint.h"
#include "physics/Physics_World.h"
#include "render/GR_Primitive.h"

namespace {

void SetColour(const b2Color& colour) { GR_Draw_SetColour(PhysicsDebug_Colour(colour)); }

// 0.5 gives 128; 1.0 gives 256, which the clamp brings to 255, and a negative component ends at 0.
int32_t Component(float c) { return std::clamp(int32_t(c * 256.0f), 0, 255); }

void Line(const b2Vec2& a, const b2Vec2& b, float k) { GR_Draw_Line(a.x * k, a.y * k, b.x * k, b.y * k); }

// The ellipse is given by the corners of its bounding box: centre x 2, radius 0.5 and k 10 span x
// from 15 to 25.
void Circle(const b2Vec2& centre, float radius, float k, bool outline) {
    GR_Draw_Ellipse((centre.x - radius) * k, (centre.y - radius) * k, (centre.x + radius) * k, (centre.y + radius) * k,
                    outline);
}

// Only circles and polygons are drawn. Chains are bound as edges, so neither a chain nor an edge
// shows here.
void DrawFixture(const b2Fixture& fixture, const b2Body& body, float k) {
    const b2Transform& place = body.GetTransform();
    if (fixture.GetType() == b2Shape::e_circle) {
        // About the body's origin: the circle's own offset is left out.
        Circle(place.p, fixture.GetShape()->m_radius, k, true);
    } else if (fixture.GetType() == b2Shape::e_polygon) {
        const auto* polygon = static_cast<const b2PolygonShape*>(fixture.GetShape());
        // The remainder joins the last vertex back to the first, closing the outline.
        for (int32 i = 0; i < polygon->m_count; ++i)
            Line(b2Mul(place, polygon->m_vertices[i]), b2Mul(place, polygon->m_vertices[(i + 1) % polygon->m_count]), k);
    }
}

// Works from the side of `body`: a joint hangs in the lists of both its bodies, so it is drawn
// once for each when both objects are drawn. Joints without a record of ours are skipped.
void DrawJoint(b2Joint& joint, const b2Body& body, float k) {
    const CPhysicsJoint* record = PhysicsJoint_FindByB2Joint(&joint);
    if (!record) return;
    const b2Vec2 a = joint.GetAnchorA();
    switch (record->m_kind) {
        case PHYSICS_JOINT_REVOLUTE: {
            // The cross reaches 2 pixels each way whatever the world's scale, as the offset is
            // added after scaling.
            const float x = a.x * k, y = a.y * k;
            GR_Draw_Line(x - 2, y - 2, x + 2, y + 2);
            GR_Draw_Line(x - 2, y + 2, x + 2, y - 2);
            break;
        }
        case PHYSICS_JOINT_PRISMATIC: Line(a, body.GetPosition(), k); break;
        case PHYSICS_JOINT_DISTANCE: Line(a, joint.GetAnchorB(), k); break;
        case PHYSICS_JOINT_PULLEY: {
            const auto& pulley = static_cast<const b2PulleyJoint&>(joint);
            // The rope is drawn from this body's own anchor to the ground anchor on the same side;
            // the line between the two ground anchors follows.
            const bool isA = joint.GetBodyA() == &body;
            Line(isA ? a : joint.GetAnchorB(), isA ? pulley.GetGroundAnchorA() : pulley.GetGroundAnchorB(), k);
            Line(pulley.GetGroundAnchorA(), pulley.GetGroundAnchorB(), k);
            break;
        }
        default: break;
    }
}

}  // namespace

int32_t PhysicsDebug_Colour(const b2Color& colour) {
    return GR_MakeColour(Component(colour.r), Component(colour.g), Component(colour.b));
}

// The world stores metres per pixel, so this is the inverse: 0.1 gives 10 pixels to the metre.
float CPhysicsDebugRender::ToPixels() const { return float(1.0 / double(m_world->m_pixelToMetre)); }

void CPhysicsDebugRender::DrawPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) {
    SetColour(colour);
    const float k = ToPixels();
    for (int32 i = 0; i < count; ++i) Line(vertices[i], vertices[(i + 1) % count], k);
}

void CPhysicsDebugRender::DrawSolidPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) {
    SetColour(colour);
    const float k = ToPixels();
    // A fan around vertex 0, which fills a convex polygon: 5 vertices give the triangles 0-1-2,
    // 0-2-3 and 0-3-4. Fewer than 3 vertices draw nothing.
    for (int32 i = 1; i + 1 < count; ++i)
        GR_Draw_Triangle(vertices[0].x * k, vertices[0].y * k, vertices[i].x * k, vertices[i].y * k,
                         vertices[i + 1].x * k, vertices[i + 1].y * k, false);
}

void CPhysicsDebugRender::DrawCircle(const b2Vec2& centre, float radius, const b2Color& colour) {
    SetColour(colour);
    Circle(centre, radius, ToPixels(), true);
}

void CPhysicsDebugRender::DrawSolidCircle(const b2Vec2& centre, float radius, const b2Vec2&, const b2Color& colour) {
    SetColour(colour);
    Circle(centre, radius, ToPixels(), false);
}

void CPhysicsDebugRender::DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& colour) {
    SetColour(colour);
    Line(p1, p2, ToPixels());
}

void CPhysicsDebugRender::DrawTransform(const b2Transform& transform) {
    constexpr float kAxis = 0.4f;  // metres
    const float k = ToPixels();
    // Script colours keep red in the low byte, so the x axis is red and the y axis below is blue.
    GR_Draw_SetColour(0x0000FF);
    Line(transform.p, transform.p + kAxis * transform.q.GetXAxis(), k);
    GR_Draw_SetColour(0xFF0000);
    Line(transform.p, transform.p + kAxis * transform.q.GetYAxis(), k);
}

void CPhysicsDebugRender::DrawPoint(const b2Vec2&, float, const b2Color&) {}

void CPhysicsDebugRender::DrawParticles(const b2Vec2* centres, float radius, const int32_t* colours, int32_t count) {
    const float k = ToPixels();
    for (int32_t i = 0; i < count; ++i) {
        // The particle colours are already script colours and need no conversion from the
        // library's kind.
        GR_Draw_SetColour(colours[i]);
        Circle(centres[i], radius, k, true);
    }
}

void PhysicsDebug_DrawObject(const CPhysicsObject& object, float toPixels) {
    const b2Body* body = object.Body();
    if (!body) return;
    for (const b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext())
        DrawFixture(*fixture, *body, toPixels);
    for (const b2JointEdge* edge = body->GetJointList(); edge; edge = edge->next) DrawJoint(*edge->joint, *body, toPixels);
}
