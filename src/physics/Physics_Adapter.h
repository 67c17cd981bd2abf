// The one place that knows how the rigid-body library we link differs from the one the physics
// code was designed against:
// - its collision filter has 16-bit category and mask bits; ours are 32 bits wide, so they live
//   in the fixture group every library fixture points at (its user data) and a contact filter of
//   ours applies them, with the library's own group rule first;
// - its chains collide on one side only; a chain is bound as one two-sided edge per segment, and
//   one runner fixture index stands for all of them;
// - a few calls were renamed (a body is "enabled" where we say "active");
// - its assertions stay in Debian's build and a failed one ends the program: what it would assert
//   on is checked here first (polygons are filled here rather than by its Set, a body's inertia
//   is foreseen before its mass is reset), and a locked world is reported through the assertion
//   hook, which "-debug" installs.
#pragma once
#include <box2d/box2d.h>

#include <cstdint>
#include <vector>

class CPhysicsObject;

// One runner fixture: the library fixtures bound together under one index of a body, with the
// 32-bit filter they share. Owned by the body's physics object; every part's user data points
// here.
struct PhysicsFixtureGroup {
    CPhysicsObject* owner = nullptr;
    int32_t index = -1;
    uint32_t categoryBits = 0;
    uint32_t maskBits = 0;
    std::vector<b2Fixture*> parts;
};

// The group a library fixture belongs to; null for fixtures made elsewhere.
PhysicsFixtureGroup* PhysicsAdapter_Group(const b2Fixture* fixture);

// Sets the group's 32-bit filter and has the library filter its contacts again.
void PhysicsAdapter_SetFilter(PhysicsFixtureGroup& group, uint32_t categoryBits, uint32_t maskBits);

// Our filter: the library's group rule, then the 32-bit category and mask test both ways.
class PhysicsContactFilter : public b2ContactFilter {
public:
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;
};

// What a fixture definition describes, in metres.
enum class PhysicsShapeKind : int32_t { None, Circle, Box, Edge, Polygon, Chain };
struct PhysicsShapeSource {
    PhysicsShapeKind kind = PhysicsShapeKind::None;
    const b2Shape* shape = nullptr;      // circle, box, edge and polygon
    const std::vector<b2Vec2>* points = nullptr;  // chain
    bool closed = false;                 // chain
};

// The library fixtures for one bind: one for a shape, one two-sided edge per chain segment. Empty
// when the world is locked (reported through the assertion hook).
void PhysicsAdapter_CreateFixtures(b2Body* body, const b2FixtureDef& definition, const PhysicsShapeSource& source,
                                   PhysicsFixtureGroup& group);

// Calls that reach the world's lists; refused (null, or nothing done) while the world steps.
b2Body* PhysicsAdapter_CreateBody(b2World* world, const b2BodyDef& definition);
void PhysicsAdapter_DestroyBody(b2World* world, b2Body* body);
void PhysicsAdapter_DestroyFixture(b2Body* body, b2Fixture* fixture);
b2Joint* PhysicsAdapter_CreateJoint(b2World* world, const b2JointDef& definition);
void PhysicsAdapter_DestroyJoint(b2World* world, b2Joint* joint);

// Fills the polygon from points that run counter-clockwise in the library's sense (clockwise on
// screen) without a concave corner. False, leaving the shape alone, when an edge or the area is
// too small for the library's normal and mass computations.
bool PhysicsAdapter_SetPolygon(b2PolygonShape& shape, const std::vector<b2Vec2>& points);
// Whether the library can take the polygon's mass: its area, worked as the library works it,
// clear of the library's lower bound, and every edge long enough for a normal.
bool PhysicsAdapter_PolygonUsable(const b2PolygonShape& shape);

// A shape about to join a body, with its density.
struct PhysicsNewPart {
    const b2Shape* shape;
    float density;
};
// Whether a body's rotational inertia about its centre stays above 0, as the library asserts when
// it resets the mass, once `added` parts join it (in order) and `changed` (if any) takes
// `density`. `body` is null for one about to be made, of `type`. Always true unless dynamic and
// free to turn.
bool PhysicsAdapter_InertiaStaysPositive(const b2Body* body, b2BodyType type, const std::vector<PhysicsNewPart>& added,
                                         const b2Fixture* changed, float density, bool fixedRotation);
// The same for mass data set directly.
bool PhysicsAdapter_MassDataUsable(const b2MassData& data, bool fixedRotation);

// The renamed calls.
inline bool PhysicsAdapter_IsActive(const b2Body* body) { return body->IsEnabled(); }
void PhysicsAdapter_SetActive(b2Body* body, bool active);

// ---- the assertion hook ----

// The library's assertion report: the condition and the expression's text; then it goes on.
using PhysicsAssertHook = void (*)(bool condition, const wchar_t* expression);
// The hook in force (the default does nothing).
void PhysicsAdapter_SetAssertHook(PhysicsAssertHook hook);
// Reports `expression` through the hook when `condition` is false; gives back the condition.
bool PhysicsAdapter_Check(bool condition, const wchar_t* expression);
