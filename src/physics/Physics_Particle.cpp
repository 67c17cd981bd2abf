// Particles and groups: making, marking, joining, and the buffers kept in step.
#include "physics/Physics_Particle.h"

#include <algorithm>
#include <cmath>

#include "physics/Physics_Checks.h"

namespace {

// The spacing of particles that fill a shape, in diameters.
constexpr float kStride = 0.75f;
// The most grid points a shape may ask to be tried.
constexpr double kFillPointLimit = 4.0 * PHYSICS_PARTICLE_LIMIT;

// The first byte lands lowest, so {255, 128, 0, 255} packs to 0xFF0080FF.
uint32_t PackColour(const uint8_t c[4]) {
    return uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16 | uint32_t(c[3]) << 24;
}

// Entry i of the result is the old entry order[i], and an old index missing from the order is
// dropped: {2, 0} over three values keeps the third, then the first. Each index in the order must
// lie within the buffer.
template <typename T>
void Permute(std::vector<T>& values, const std::vector<int32_t>& order) {
    std::vector<T> kept;
    kept.reserve(order.size());
    for (int32_t old : order) kept.push_back(values[size_t(old)]);
    values.swap(kept);
}

// The template's polygon as the library takes it: clockwise on screen, or the other way round.
bool MakePolygon(const std::vector<b2Vec2>& points, b2PolygonShape& polygon) {
    if (PhysicsAdapter_SetPolygon(polygon, points)) return true;
    return PhysicsAdapter_SetPolygon(polygon, std::vector<b2Vec2>(points.rbegin(), points.rend()));
}

}  // namespace

PhysicsParticleSystem::PhysicsParticleSystem() = default;

// A particle stands for a square one stride wide, the spacing FillShape uses, so a filled group
// weighs about its area times the density. With radius 1 and density 1 the stride is 1.5 and the
// mass 2.25.
float PhysicsParticleSystem::ParticleMass() const {
    const float stride = kStride * 2 * m_radius;
    return m_density * stride * stride;
}

void PhysicsParticleSystem::SetRadius(float metres) {
    if (Physics_CheckSize(metres, "a particle's radius")) m_radius = metres;
}

void PhysicsParticleSystem::SetDensity(float density) {
    if (Physics_CheckSize(density, "a particle's density")) m_density = density;
}

void PhysicsParticleSystem::SetDamping(float damping) {
    if (Physics_CheckNotNegative(damping, "a particle's damping")) m_damping = damping;
}

void PhysicsParticleSystem::SetGravityScale(float scale) {
    if (Physics_CheckReal({scale}, "a particle's gravity scale")) m_gravityScale = scale;
}

// A maximum above the hard limit is cut down to it. Zombies still count here, so destroying
// particles makes no room until the next step removes them.
bool PhysicsParticleSystem::HasRoom() const {
    const int32_t limit = m_maxCount > 0 ? std::min(m_maxCount, PHYSICS_PARTICLE_LIMIT) : PHYSICS_PARTICLE_LIMIT;
    return Count() < limit;
}

// All seven buffers grow together, since one index reads them all and Count() looks at the flags
// alone. A buffer added to the class has to be extended here and permuted in Reorder. The local
// position stays zero unless FillShape sets it afterwards.
void PhysicsParticleSystem::Append(uint32_t flags, b2Vec2 position, b2Vec2 velocity, uint32_t colour,
                                   int32_t userData, int32_t group) {
    m_flags.push_back(flags);
    m_positions.push_back(position);
    m_velocities.push_back(velocity);
    m_colours.push_back(colour);
    m_userData.push_back(userData);
    m_group.push_back(group);
    m_local.push_back(b2Vec2(0, 0));
}

int32_t PhysicsParticleSystem::CreateParticle(uint32_t flags, b2Vec2 position, b2Vec2 velocity,
                                              const uint8_t colour[4], int32_t userData) {
    if (!Physics_CheckReal({position.x, position.y, velocity.x, velocity.y}, "a particle's place") || !HasRoom())
        return -1;
    // A loose particle goes at the end, behind all group ranges, so it splits none of them.
    Append(flags, position, velocity, PackColour(colour), userData, -1);
    return Count() - 1;
}

void PhysicsParticleSystem::DestroyParticle(int32_t index) {
    if (index >= 0 && index < Count()) m_flags[size_t(index)] |= PHYSICS_PARTICLE_ZOMBIE;
}

void PhysicsParticleSystem::DestroyInShape(const b2Shape& shape, const b2Transform& place) {
    // Only the particle's centre is tested: one that merely overlaps the region's edge stays.
    for (int32_t i = 0; i < Count(); ++i)
        if (shape.TestPoint(place, m_positions[size_t(i)])) m_flags[size_t(i)] |= PHYSICS_PARTICLE_ZOMBIE;
}

void PhysicsParticleSystem::DestroyInCircle(b2Vec2 centre, float radius) {
    b2CircleShape circle;
    circle.m_radius = radius;
    // The circle shape is centred on its own origin, so the transform alone carries the centre.
    DestroyInShape(circle, b2Transform(centre, b2Rot(0)));
}

void PhysicsParticleSystem::DestroyInBox(b2Vec2 centre, float halfWidth, float halfHeight) {
    b2PolygonShape box;
    box.SetAsBox(halfWidth, halfHeight);
    DestroyInShape(box, b2Transform(centre, b2Rot(0)));
}

void PhysicsParticleSystem::DestroyInPolygon(const std::vector<b2Vec2>& points) {
    b2PolygonShape polygon;
    // Points past the eighth are ignored, so ten points give the polygon of the first eight.
    // Taking the smaller of the two counts keeps the end iterator inside a shorter list.
    const std::vector<b2Vec2> used(points.begin(), points.begin() + std::ptrdiff_t(std::min<size_t>(points.size(), 8)));
    if (MakePolygon(used, polygon)) DestroyInShape(polygon, b2Transform(b2Vec2(0, 0), b2Rot(0)));
}

void PhysicsParticleSystem::SetFlags(int32_t index, uint32_t flags) {
    // The whole word is replaced, not merged, and the zombie bit is part of it: flags that include
    // it mark the particle for removal.
    if (index >= 0 && index < Count()) m_flags[size_t(index)] = flags;
}

void PhysicsParticleSystem::SetCategoryFlags(int32_t category, uint32_t flags) {
    for (int32_t i = 0; i < Count(); ++i)
        if (category == 0 || m_userData[size_t(i)] == category) m_flags[size_t(i)] = flags;
}

// ---- groups ----

int32_t PhysicsParticleSystem::FreeSlot() {
    // The lowest empty slot is taken first, so a number kept after its group has gone may later
    // name another group.
    for (size_t i = 0; i < m_groups.size(); ++i)
        if (!m_groups[i]) return int32_t(i);
    // Growing the table may move the pointers in it but not the groups they own. The new slot
    // stays null until CreateGroup fills it.
    m_groups.emplace_back();
    return int32_t(m_groups.size()) - 1;
}

const PhysicsParticleGroup* PhysicsParticleSystem::Group(int32_t number) const {
    return number >= 0 && size_t(number) < m_groups.size() ? m_groups[size_t(number)].get() : nullptr;
}

// Walks a square grid in the group's own frame and appends a particle at each point inside the
// shape. CreateGroup must already have put the group in its slot, because its transform is read
// here.
void PhysicsParticleSystem::FillShape(const b2Shape& shape, const PhysicsParticleGroupTemplate& from, int32_t group) {
    const b2Transform identity(b2Vec2(0, 0), b2Rot(0));
    b2AABB box;
    shape.ComputeAABB(&box, identity, 0);
    const float stride = kStride * 2 * m_radius;
    // The extra column is needed because the grid starts at or before the box's edge. For a circle
    // of radius 3 and a stride of 1.5 this gives 6 / 1.5 + 1 = 5 columns, from -3 to 3; the one at
    // 3 is then skipped as lying on the upper bound.
    const double columns = std::ceil((double(box.upperBound.x) - box.lowerBound.x) / stride) + 1;
    const double rows = std::ceil((double(box.upperBound.y) - box.lowerBound.y) / stride) + 1;
    // Written as a negated comparison so that a NaN is refused as well. The group then simply
    // stays empty.
    if (!(columns * rows <= kFillPointLimit)) {
        Physics_Refuse("Physics: a particle group's shape is too large for its particles");
        return;
    }
    const PhysicsParticleGroup& made = *m_groups[size_t(group)];
    const uint32_t colour = PackColour(from.colour);
    // Counted, not accumulated: far from the origin a float would not move by one stride.
    const float left = std::floor(box.lowerBound.x / stride) * stride;
    // The start is rounded down to a multiple of the stride: a bound of -2 with stride 1.5 starts
    // at -3.
    const float top = std::floor(box.lowerBound.y / stride) * stride;
    for (int64_t row = 0; row < int64_t(rows); ++row) {
        for (int64_t column = 0; column < int64_t(columns); ++column) {
            const b2Vec2 local(left + float(column) * stride, top + float(row) * stride);
            if (local.x >= box.upperBound.x || local.y >= box.upperBound.y) continue;
            if (!shape.TestPoint(identity, local)) continue;
            // When the system fills up, the particles placed so far stay and the group is left
            // smaller than its shape.
            if (!HasRoom()) return;
            const b2Vec2 p = b2Mul(made.transform, local);
            // Each particle starts with the group's spin about the template's position: an angular
            // velocity of 2 at an offset of (1, 0) adds (0, 2).
            const b2Vec2 v = from.linearVelocity + b2Cross(from.angularVelocity, p - from.position);
            Append(from.particleFlags, p, v, colour, from.userData, group);
            // SnapRigidGroups later fits these local places to the moved particles, so they must
            // be the untransformed grid points.
            m_local.back() = local;
        }
    }
}

// The group is put in its slot before it is filled, and counted afterwards. A number comes back
// even when nothing could be placed; such an empty group goes at the next step unless its settings
// let it stay.
int32_t PhysicsParticleSystem::CreateGroup(const PhysicsParticleGroupTemplate& from) {
    const int32_t number = FreeSlot();
    auto group = std::make_unique<PhysicsParticleGroup>();
    // New particles are appended at the end, so the group's range starts at the present count and
    // is contiguous.
    group->first = Count();
    group->flags = from.groupFlags;
    group->strength = from.strength;
    group->destroyAutomatically = from.destroyAutomatically;
    group->userData = from.userData;
    group->transform.Set(from.position, from.angle);
    m_groups[size_t(number)] = std::move(group);
    const bool placed = Physics_CheckReal({from.position.x, from.position.y, from.angle, from.linearVelocity.x,
                                           from.linearVelocity.y, from.angularVelocity},
                                          "a particle group's place");
    b2CircleShape circle;
    b2PolygonShape polygon;
    const b2Shape* shape = nullptr;
    if (from.shape == PhysicsParticleShape::Circle && std::isfinite(from.radius)) {
        circle.m_radius = from.radius;
        shape = &circle;
    } else if (from.shape == PhysicsParticleShape::Box && std::isfinite(from.halfWidth) && std::isfinite(from.halfHeight)) {
        polygon.SetAsBox(from.halfWidth, from.halfHeight);
        shape = &polygon;
    } else if (from.shape == PhysicsParticleShape::Polygon && MakePolygon(from.vertices, polygon)) {
        shape = &polygon;
    }
    if (shape && placed) FillShape(*shape, from, number);
    PhysicsParticleGroup& made = *m_groups[size_t(number)];
    // Counted from what was really appended, which covers a refused shape and a full system: 10
    // particles before and 14 after give first 10, count 4.
    made.count = Count() - made.first;
    // Needs the final count, as it searches just the group's own range for neighbours.
    MakePairs(made);
    return number;
}

void PhysicsParticleSystem::SetGroupFlags(int32_t number, uint32_t flags) {
    if (Group(number)) m_groups[size_t(number)]->flags = flags;
}

void PhysicsParticleSystem::JoinGroups(int32_t a, int32_t b) {
    if (a == b || !Group(a) || !Group(b)) return;
    const PhysicsParticleGroup& ga = *m_groups[size_t(a)];
    const PhysicsParticleGroup& gb = *m_groups[size_t(b)];
    // b's range moves to just after a's (to the end when a has none).
    std::vector<int32_t> order;
    order.reserve(size_t(Count()));
    size_t at = 0;
    // Everything but b's particles is listed in its old order, and `at` ends just behind a's last
    // one. With a at 0 and 1, another group at 2 and b at 3 and 4, `at` is 2 and the final order
    // is 0, 1, 3, 4, 2.
    for (int32_t i = 0; i < Count(); ++i) {
        if (m_group[size_t(i)] == b) continue;
        order.push_back(i);
        if (m_group[size_t(i)] == a) at = order.size();
    }
    if (ga.count == 0) at = order.size();
    std::vector<int32_t> joining;
    for (int32_t j = gb.first; j < gb.first + gb.count; ++j) joining.push_back(j);
    order.insert(order.begin() + std::ptrdiff_t(at), joining.begin(), joining.end());
    // These are old indices, so this has to run before Reorder, which also rebuilds a's range from
    // the slot numbers written here. The local places are recomputed in a's frame so that a rigid
    // a carries the newcomers along where they are.
    for (int32_t i = gb.first; i < gb.first + gb.count; ++i) {
        m_group[size_t(i)] = a;
        m_local[size_t(i)] = b2MulT(ga.transform, m_positions[size_t(i)]);
    }
    m_groups[size_t(b)].reset();
    Reorder(order);
}

void PhysicsParticleSystem::DestroyGroup(int32_t number) {
    if (!Group(number)) return;
    const PhysicsParticleGroup& group = *m_groups[size_t(number)];
    for (int32_t i = group.first; i < group.first + group.count; ++i) {
        m_flags[size_t(i)] |= PHYSICS_PARTICLE_ZOMBIE;
        // The slot can be reused before the marked particles are gone; with the old number left in
        // place, a Reorder in between would count them into the new group.
        m_group[size_t(i)] = -1;
    }
    m_groups[size_t(number)].reset();
}

PhysicsParticleGroupMotion PhysicsParticleSystem::Motion(const PhysicsParticleGroup& group) const {
    PhysicsParticleGroupMotion m;
    // An empty group reports zeros, which also avoids dividing by its count.
    if (group.count <= 0) return m;
    const float mass = ParticleMass();
    const auto begin = size_t(group.first), end = size_t(group.first + group.count);
    for (size_t i = begin; i < end; ++i) {
        m.centre += m_positions[i];
        m.velocity += m_velocities[i];
    }
    // All particles weigh the same, so plain means give the centre of mass and its velocity.
    m.centre *= 1.0f / float(group.count);
    m.velocity *= 1.0f / float(group.count);
    float momentum = 0;
    // A second pass, because the offsets need the finished centre. Two particles of mass 2.25 at
    // (-1, 0) and (1, 0) with velocities (0, -1) and (0, 1) give inertia 4.5 and momentum 4.5, so
    // an angular velocity of 1.
    for (size_t i = begin; i < end; ++i) {
        const b2Vec2 r = m_positions[i] - m.centre;
        m.inertia += mass * b2Dot(r, r);
        momentum += mass * b2Cross(r, m_velocities[i] - m.velocity);
    }
    m.mass = mass * float(group.count);
    // A lone particle sits on its own centre and has no inertia, hence the guard.
    m.angularVelocity = m.inertia > 0 ? momentum / m.inertia : 0;
    return m;
}

// ---- keeping the buffers in step ----

void PhysicsParticleSystem::Reorder(const std::vector<int32_t>& order) {
    // Maps old index to new, with -1 for dropped particles: order {0, 2} out of three gives {0,
    // -1, 1}. It must be sized before the buffers shrink, since Count() follows the flags.
    std::vector<int32_t> moved(size_t(Count()), -1);
    for (size_t i = 0; i < order.size(); ++i) moved[size_t(order[i])] = int32_t(i);
    Permute(m_flags, order);
    Permute(m_positions, order);
    Permute(m_velocities, order);
    Permute(m_colours, order);
    Permute(m_userData, order);
    Permute(m_group, order);
    Permute(m_local, order);
    // Pairs hold indices too: they are renumbered, and one that lost either end is dropped.
    std::erase_if(m_pairs, [&](Pair& pair) {
        pair.a = moved[size_t(pair.a)];
        pair.b = moved[size_t(pair.b)];
        return pair.a < 0 || pair.b < 0;
    });
    // Ranges are rebuilt from nothing. Starting `first` at the count lets the minimum below find
    // the lowest member, and a group without members keeps it there.
    for (auto& group : m_groups) {
        if (!group) continue;
        group->first = Count();
        group->count = 0;
    }
    // A first index and a count describe the group only if its members are adjacent, so callers
    // must pass an order that keeps each group together.
    for (int32_t i = 0; i < Count(); ++i) {
        const int32_t slot = m_group[size_t(i)];
        if (slot < 0 || !m_groups[size_t(slot)]) continue;
        PhysicsParticleGroup& group = *m_groups[size_t(slot)];
        group.first = std::min(group.first, i);
        ++group.count;
    }
}

void PhysicsParticleSystem::RemoveZombies() {
    const bool any = std::any_of(m_flags.begin(), m_flags.end(), [](uint32_t f) { return f & PHYSICS_PARTICLE_ZOMBIE; });
    if (!any) {
        // Groups can be empty without any zombie, for instance one made without a usable shape, so
        // they are looked at here too.
        RemoveEmptyGroups();
        return;
    }
    // Survivors keep their relative order, which keeps each group's range contiguous.
    std::vector<int32_t> order;
    order.reserve(size_t(Count()));
    for (int32_t i = 0; i < Count(); ++i)
        if (!(m_flags[size_t(i)] & PHYSICS_PARTICLE_ZOMBIE)) order.push_back(i);
    Reorder(order);
    RemoveEmptyGroups();
}

// Emptied groups go, unless they may stay empty.
void PhysicsParticleSystem::RemoveEmptyGroups() {
    // Slots are emptied, not erased, so the numbers of the other groups stay valid.
    for (auto& group : m_groups)
        if (group && group->count == 0 && group->destroyAutomatically && !(group->flags & PHYSICS_GROUP_CAN_BE_EMPTY))
            group.reset();
}
