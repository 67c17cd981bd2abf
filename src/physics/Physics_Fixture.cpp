/*
 * Keeps the table of fixture definitions and builds their shapes. Circles, boxes and edges are
 * complete once set. Polygons and chains start empty, collect points through AddPoint, and must
 * pass FinishShape before binding uses what ShapeSource returns. Points are checked as they arrive
 * and the whole list again at the end, because some faults only show then. The definition's shape
 * pointer borrows from the shape the fixture owns, so the two are changed together.
 */
#include "physics/Physics_Fixture.h"

#include <map>

#include "core/Error_Runtime.h"
#include "core/Format_Number.h"
#include "physics/Physics_Checks.h"

namespace {

constexpr size_t kMaxPolygonPoints = b2_maxPolygonVertices;
// Slightly below 0, so that three points in a line, whose cross product may round to just under 0,
// still count as convex.
constexpr float kConvexTolerance = -0.00001f;
// The library welds polygon points closer than half its slop and needs chain links longer than
// its slop; we refuse such points instead of letting it change the shape behind our back.
constexpr float kPolygonWeld = 0.5f * b2_linearSlop;
constexpr float kChainLink = b2_linearSlop;

// The table owns the definitions. The last id sits beside the map, not in it, so emptying the map
// does not restart the numbering.
struct FixtureTable {
    std::map<int32_t, std::unique_ptr<CPhysicsFixture>> fixtures;
    int32_t lastId = 0;
};
FixtureTable& Table() {
    static FixtureTable table;
    return table;
}

bool TooClose(const b2Vec2& a, const b2Vec2& b, float distance) {
    // Compares squares to avoid a square root. Points exactly `distance` apart are accepted.
    return b2DistanceSquared(a, b) < distance * distance;
}

void RefuseClosePoints(int32_t id) {
    Physics_Refuse(Format_Printf("Physics: points of fixture %d are too close together", id).c_str());
}

}  // namespace

CPhysicsFixture::CPhysicsFixture() {
    m_definition.friction = 0.2f;
    m_definition.restitution = 0;
    m_definition.density = 0;
    m_definition.isSensor = false;
}

// Drops the owned shape and the borrowed pointer to it together, so the definition never points at
// a freed shape. Callers run their checks first, since the old shape and points are lost here.
void CPhysicsFixture::ClearShape(PhysicsShapeKind kind) {
    m_kind = kind;
    m_shape.reset();
    m_definition.shape = nullptr;
    m_points.clear();
}

void CPhysicsFixture::SetCircleShape(float radius) {
    if (!Physics_CheckSize(radius, "a circle's radius")) return;
    ClearShape(PhysicsShapeKind::Circle);
    auto circle = std::make_unique<b2CircleShape>();
    circle->m_radius = radius;
    m_shape = std::move(circle);
    m_definition.shape = m_shape.get();
}

void CPhysicsFixture::SetBoxShape(float halfWidth, float halfHeight) {
    if (!Physics_CheckSize(halfWidth, "a box's half width") ||
        !Physics_CheckSize(halfHeight, "a box's half height"))
        return;
    auto box = std::make_unique<b2PolygonShape>();
    box->SetAsBox(halfWidth, halfHeight);
    // Two sides that pass on their own can still enclose too little area: half sizes of 0.00015
    // make a box of only 0.00000009 square metres. The box is built apart and tested before the
    // old shape is cleared.
    if (!PhysicsAdapter_PolygonUsable(*box)) {
        Physics_Refuse(Format_Printf("Physics: the box of fixture %d is too small", m_id).c_str());
        return;
    }
    ClearShape(PhysicsShapeKind::Box);
    m_shape = std::move(box);
    m_definition.shape = m_shape.get();
}

void CPhysicsFixture::SetEdgeShape(float x1, float y1, float x2, float y2) {
    if (!Physics_CheckReal({x1, y1, x2, y2}, "an edge's end")) return;
    const b2Vec2 from(x1, y1), to(x2, y2);
    if (TooClose(from, to, kChainLink)) return RefuseClosePoints(m_id);
    ClearShape(PhysicsShapeKind::Edge);
    auto edge = std::make_unique<b2EdgeShape>();
    edge->SetTwoSided(from, to);
    m_shape = std::move(edge);
    m_definition.shape = m_shape.get();
    // Set after ClearShape, which empties the list.
    m_points = {from, to};
}

// The polygon shape stays unfilled until FinishShape; until then only the point list grows.
void CPhysicsFixture::SetPolygonShape() {
    ClearShape(PhysicsShapeKind::Polygon);
    m_shape = std::make_unique<b2PolygonShape>();
    m_definition.shape = m_shape.get();
    m_points.reserve(kMaxPolygonPoints);
}

// A chain has no shape object, so the definition's shape stays null and binding works from the
// points.
void CPhysicsFixture::SetChainShape(bool closed) {
    ClearShape(PhysicsShapeKind::Chain);
    m_closedChain = closed;
}

// A chain point is compared only with the one before it, so a chain may cross or revisit itself; a
// polygon point is compared with every earlier one. A polygon point that breaks convexity stays in
// the list although the answer is false, while the other refusals leave the list unchanged.
bool CPhysicsFixture::AddPoint(float x, float y) {
    if (m_kind != PhysicsShapeKind::Polygon && m_kind != PhysicsShapeKind::Chain) return false;
    if (!Physics_CheckReal({x, y}, "a fixture's point")) return false;
    const b2Vec2 point(x, y);
    if (m_kind == PhysicsShapeKind::Chain) {
        if (!m_points.empty() && TooClose(point, m_points.back(), kChainLink)) {
            RefuseClosePoints(m_id);
            return false;
        }
        m_points.push_back(point);
        return true;
    }
    // A full polygon turns the point away without a report.
    if (m_points.size() >= kMaxPolygonPoints) return false;
    for (const b2Vec2& other : m_points) {
        if (!TooClose(point, other, kPolygonWeld)) continue;
        RefuseClosePoints(m_id);
        return false;
    }
    m_points.push_back(point);
    return CheckConvex();
}

bool CPhysicsFixture::CheckConvex() {
    if (IsConvex()) return true;
    Runtime_Error("ERROR: The polygon shape for fixture %d is concave or ordered anti-clockwise", m_id);
    return false;
}

// Every other point must lie on the same side of each edge. For (0,0), (1,0), (1,1), the first
// edge gives c = 1*1 - 1*0 = 1, which passes; in the order (0,0), (1,1), (1,0) it gives 0*1 - 1*1
// = -1, which fails. Up to two points pass, as they have no corner yet.
bool CPhysicsFixture::IsConvex() const {
    const size_t n = m_points.size();
    if (n <= 2) return true;
    for (size_t i = 0; i < n; ++i) {
        const b2Vec2& a = m_points[i];
        const b2Vec2& b = m_points[(i + 1) % n];
        for (size_t j = 0; j < n; ++j) {
            if (j == i || j == (i + 1) % n) continue;
            const b2Vec2& p = m_points[j];
            const float c = (p.y - a.y) * (b.x - a.x) - (p.x - a.x) * (b.y - a.y);
            if (c <= kConvexTolerance) return false;
        }
    }
    return true;
}

// Runs at each bind and fills the shape from the current points, so points added after one bind
// count in the next. The cast holds because the Polygon kind is set only together with a
// b2PolygonShape. Points all in one line pass the convexity test and are left to the area test.
bool CPhysicsFixture::FinishPolygon(const char* objectName) {
    if (m_points.size() < 3) {
        Error_ReportRuntime(Format_Printf("Too few vertices in polygon shape fixture for %s", objectName).c_str(), true);
        return false;
    }
    // Points that failed the convexity check stay in the list (it is a fatal error, but the
    // game may go on when errors are captured): they never reach the library.
    if (!IsConvex() || !PhysicsAdapter_SetPolygon(static_cast<b2PolygonShape&>(*m_shape), m_points)) {
        Physics_Refuse(Format_Printf("Physics: the polygon of fixture %d has no usable area", m_id).c_str());
        return false;
    }
    return true;
}

bool CPhysicsFixture::FinishChain() {
    // AddPoint has checked each neighbouring pair, but the segment that closes the loop is known
    // only now. With two points it is the pair already checked.
    const bool closesTooShort = m_closedChain && m_points.size() > 2 && TooClose(m_points.back(), m_points.front(), kChainLink);
    if (m_points.size() < 2 || closesTooShort) {
        Physics_Refuse(Format_Printf("Physics: the chain of fixture %d needs points further apart", m_id).c_str());
        return false;
    }
    return true;
}

bool CPhysicsFixture::FinishShape(const char* objectName) {
    switch (m_kind) {
        case PhysicsShapeKind::Polygon: return FinishPolygon(objectName);
        case PhysicsShapeKind::Chain: return FinishChain();
        default: return true;
    }
}

// The result borrows the shape and the point list, so use it before the fixture is changed or
// deleted.
PhysicsShapeSource CPhysicsFixture::ShapeSource() const {
    PhysicsShapeSource source;
    source.kind = m_kind;
    source.shape = m_shape.get();
    source.points = &m_points;
    source.closed = m_closedChain;
    return source;
}

CPhysicsFixture* PhysicsFixture_Create() {
    FixtureTable& table = Table();
    auto fixture = std::make_unique<CPhysicsFixture>();
    fixture->m_id = ++table.lastId;
    // Kept before the move empties `fixture`. The pointer stays good until the definition is
    // deleted, however the map grows.
    CPhysicsFixture* made = fixture.get();
    table.fixtures[made->m_id] = std::move(fixture);
    return made;
}

CPhysicsFixture* PhysicsFixture_Find(int32_t id) {
    auto found = Table().fixtures.find(id);
    return found == Table().fixtures.end() ? nullptr : found->second.get();
}

// Frees the definition too, so pointers from Create or Find must not be used afterwards.
bool PhysicsFixture_Delete(int32_t id) { return Table().fixtures.erase(id) != 0; }

void PhysicsFixture_DeleteAll() { Table().fixtures.clear(); }
