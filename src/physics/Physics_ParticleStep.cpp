// One step of the particle system: neighbours, forces, pairs, rigid groups, walls and fixtures.
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "physics/Physics_Particle.h"

namespace {

// Strengths of the interactions, per step.
constexpr float kPressureStrength = 0.02f;
constexpr float kMaxPressure = 0.25f;  // of the critical pressure
constexpr float kViscousStrength = 0.25f;
constexpr float kWaterViscosity = 0.1f;
constexpr float kPowderStrength = 0.5f;
constexpr float kSpringStrength = 0.25f;
constexpr float kElasticStrength = 0.25f;
constexpr float kMinWeight = 1.0f;        // neighbours' weight below which there is no pressure
constexpr float kPowderMinWeight = 0.25f;
constexpr float kMaxDamping = 0.5f;
constexpr float kSurfaceFriction = 0.1f;  // of the sliding speed, per step of touching
// A neighbour's weight at the spacing a group is filled at (three quarters of a diameter).
constexpr float kFillWeight = 0.25f;
// Surface tension: how hard tensile neighbours keep to the fill's spacing; and how hard particles
// of different groups part where one repels; of the critical speed, per step and weight.
constexpr float kTensileCohesion = 0.5f;
constexpr float kRepulsion = 0.25f;
// Of two touching colours' difference, per step and weight.
constexpr float kColourMixing = 0.5f;

// A grid cell, on either axis, of a coordinate in diameters; held inside int32 whatever the
// coordinate.
int32_t Cell(float coordinate, float inverseDiameter) {
    const double cell = std::floor(double(coordinate) * inverseDiameter);
    constexpr double kEdge = 1 << 30;
    if (!(cell > -kEdge)) return -(1 << 30);
    if (!(cell < kEdge)) return 1 << 30;
    return int32_t(cell);
}

uint64_t Key(int32_t x, int32_t y) {
    return uint64_t(uint32_t(y) ^ 0x80000000u) << 32 | uint64_t(uint32_t(x) ^ 0x80000000u);
}

// The fixtures whose boxes meet a box, sensors left out.
class FixtureQuery : public b2QueryCallback {
public:
    bool ReportFixture(b2Fixture* fixture) override {
        if (!fixture->IsSensor()) found.push_back(fixture);
        return true;
    }
    std::vector<b2Fixture*> found;
};

void Query(b2World& world, const b2AABB& box, FixtureQuery& query) {
    query.found.clear();
    world.QueryAABB(&query, box);
}

// The circle of the particle against the fixture's child: false when they are apart; else the
// normal from the fixture to the particle and their separation (negative when overlapping).
bool Touch(b2Fixture& fixture, int32 child, b2Vec2 p, float radius, b2Vec2& normal, float& separation) {
    b2CircleShape circle;
    circle.m_radius = radius;
    const b2Transform at(p, b2Rot(0));
    const b2Transform& place = fixture.GetBody()->GetTransform();
    const b2Shape* shape = fixture.GetShape();
    b2Manifold manifold;
    switch (fixture.GetType()) {
        case b2Shape::e_circle:
            b2CollideCircles(&manifold, static_cast<const b2CircleShape*>(shape), place, &circle, at);
            break;
        case b2Shape::e_polygon:
            b2CollidePolygonAndCircle(&manifold, static_cast<const b2PolygonShape*>(shape), place, &circle, at);
            break;
        case b2Shape::e_edge:
            b2CollideEdgeAndCircle(&manifold, static_cast<const b2EdgeShape*>(shape), place, &circle, at);
            break;
        case b2Shape::e_chain: {
            b2EdgeShape edge;
            static_cast<const b2ChainShape*>(shape)->GetChildEdge(&edge, child);
            b2CollideEdgeAndCircle(&manifold, &edge, place, &circle, at);
            break;
        }
        default: return false;
    }
    if (manifold.pointCount == 0) return false;
    b2WorldManifold world;
    world.Initialize(&manifold, place, shape->m_radius, at, radius);
    normal = world.normal;
    separation = world.separations[0];
    return normal.IsValid() && std::isfinite(separation);
}

// Each fixture child that a circle of `radius` about the particle touches, with the normal from
// the fixture to the particle and their separation. The place is read again for each, so a visit
// may move it.
template <typename Visit>
void ForEachTouch(b2World& world, FixtureQuery& query, const b2Vec2& p, float radius, Visit&& visit) {
    b2AABB box;
    box.lowerBound = p - b2Vec2(radius, radius);
    box.upperBound = p + b2Vec2(radius, radius);
    Query(world, box, query);
    for (b2Fixture* fixture : query.found) {
        for (int32 child = 0; child < fixture->GetShape()->GetChildCount(); ++child) {
            b2Vec2 normal;
            float separation = 0;
            if (Touch(*fixture, child, p, radius, normal, separation)) visit(*fixture, normal, separation);
        }
    }
}

}  // namespace

void PhysicsParticleSystem::FindContacts(int32_t first, int32_t end, std::vector<Contact>& out) {
    out.clear();
    const float diameter = 2 * m_radius;
    const float inverse = 1.0f / diameter;
    std::vector<Proxy>& proxies = m_proxies;
    proxies.clear();
    for (int32_t i = first; i < end; ++i) {
        const int32_t x = Cell(m_positions[size_t(i)].x, inverse), y = Cell(m_positions[size_t(i)].y, inverse);
        proxies.push_back({Key(x, y), i, x, y});
    }
    std::sort(proxies.begin(), proxies.end());
    const float reach = diameter * diameter;
    auto consider = [&](int32_t a, int32_t b) {
        const b2Vec2 d = m_positions[size_t(b)] - m_positions[size_t(a)];
        const float squared = b2Dot(d, d);
        if (!(squared < reach)) return;
        const float distance = std::sqrt(squared);
        // Two particles at one place have no direction between them, and every push is along
        // it: they are parted along x, or they would stay as one for good.
        const b2Vec2 normal = distance > 0 ? (1.0f / distance) * d : b2Vec2(1, 0);
        out.push_back({a, b, 1 - distance * inverse, normal});
    };
    size_t below = 0;
    for (size_t i = 0; i < proxies.size(); ++i) {
        const Proxy& a = proxies[i];
        // This cell and the one to the right.
        const uint64_t rowEnd = Key(a.x + 1, a.y);
        for (size_t j = i + 1; j < proxies.size() && proxies[j].key <= rowEnd; ++j) consider(a.index, proxies[j].index);
        // The three cells of the next row.
        if (a.y >= (1 << 30)) continue;
        const uint64_t from = Key(a.x - 1, a.y + 1), to = Key(a.x + 1, a.y + 1);
        while (below < proxies.size() && proxies[below].key < from) ++below;
        for (size_t j = below; j < proxies.size() && proxies[j].key <= to; ++j) consider(a.index, proxies[j].index);
    }
}

void PhysicsParticleSystem::MakePairs(const PhysicsParticleGroup& group) {
    std::vector<Contact> near;
    FindContacts(group.first, group.first + group.count, near);
    for (const Contact& c : near) {
        const uint32_t both = m_flags[size_t(c.a)] | m_flags[size_t(c.b)];
        if (!(both & (PHYSICS_PARTICLE_SPRING | PHYSICS_PARTICLE_ELASTIC))) continue;
        const float length = b2Distance(m_positions[size_t(c.a)], m_positions[size_t(c.b)]);
        m_pairs.push_back({c.a, c.b, length, group.strength, (both & PHYSICS_PARTICLE_ELASTIC) != 0});
    }
}

void PhysicsParticleSystem::FindBodyContacts(b2World& world) {
    m_bodyContacts.clear();
    FixtureQuery query;
    const float diameter = 2 * m_radius;
    for (int32_t i = 0; i < Count(); ++i) {
        // A circle of a diameter about the particle: what it overlaps is within reach.
        ForEachTouch(world, query, m_positions[size_t(i)], diameter, [&](b2Fixture& fixture, b2Vec2 normal, float separation) {
            const float distance = std::max(separation + diameter, 0.0f);
            m_bodyContacts.push_back({i, fixture.GetBody(), 1 - distance / diameter, -normal});
        });
    }
}

void PhysicsParticleSystem::ApplyForces(const b2World& world, float dt) {
    const size_t n = size_t(Count());
    const float diameter = 2 * m_radius;
    const float critical = diameter / dt;
    const float criticalPressure = m_density * critical * critical;
    const float perWeight = kPressureStrength * criticalPressure;
    const float perPressure = dt / (m_density * diameter);
    const float mass = ParticleMass();

    const b2Vec2 gravity = dt * m_gravityScale * world.GetGravity();
    for (size_t i = 0; i < n; ++i)
        if (!(m_flags[i] & PHYSICS_PARTICLE_WALL)) m_velocities[i] += gravity;

    m_weights.assign(n, 0.0f);
    for (const Contact& c : m_contacts) {
        m_weights[size_t(c.a)] += c.weight;
        m_weights[size_t(c.b)] += c.weight;
    }
    for (const BodyContact& c : m_bodyContacts) m_weights[size_t(c.index)] += c.weight;
    m_pressures.assign(n, 0.0f);
    for (size_t i = 0; i < n; ++i)
        if (!(m_flags[i] & PHYSICS_PARTICLE_POWDER))
            m_pressures[i] = std::min(perWeight * std::max(0.0f, m_weights[i] - kMinWeight), kMaxPressure * criticalPressure);

    for (const Contact& c : m_contacts) {
        b2Vec2& va = m_velocities[size_t(c.a)];
        b2Vec2& vb = m_velocities[size_t(c.b)];
        const uint32_t both = m_flags[size_t(c.a)] | m_flags[size_t(c.b)];
        {
            // All water is a little viscous, which calms it; viscous particles much more so.
            const float viscosity = both & PHYSICS_PARTICLE_VISCOUS ? kViscousStrength : kWaterViscosity;
            const b2Vec2 f = viscosity * 0.5f * c.weight * (vb - va);
            va += f;
            vb -= f;
        }
        if ((both & PHYSICS_PARTICLE_POWDER) && c.weight > kPowderMinWeight) {
            const b2Vec2 f = kPowderStrength * critical * dt * (c.weight - kPowderMinWeight) * c.normal;
            va -= f;
            vb += f;
        }
        const b2Vec2 push = perPressure * c.weight * (m_pressures[size_t(c.a)] + m_pressures[size_t(c.b)]) * c.normal;
        va -= push;
        vb += push;
        const float vn = b2Dot(vb - va, c.normal);
        if (vn < 0) {
            const float damping = std::max(m_damping * c.weight, std::min(-vn / critical, kMaxDamping));
            const b2Vec2 f = 0.5f * damping * vn * c.normal;
            va += f;
            vb -= f;
        }
    }
    // Against fixtures: the particle's pressure pushes it off and is damped as it closes in, and
    // the body takes the other side of both.
    for (const BodyContact& c : m_bodyContacts) {
        const size_t i = size_t(c.index);
        b2Vec2 push = perPressure * c.weight * m_pressures[i] * c.normal;
        const float vn = b2Dot(c.body->GetLinearVelocityFromWorldPoint(m_positions[i]) - m_velocities[i], c.normal);
        if (vn < 0) push += std::max(m_damping * c.weight, std::min(-vn / critical, kMaxDamping)) * vn * c.normal;
        m_velocities[i] -= push;
        if (c.body->GetType() == b2_dynamicBody) c.body->ApplyLinearImpulse(mass * push, m_positions[i], true);
    }
}

void PhysicsParticleSystem::SolveTensile(float dt) {
    // Tensile neighbours keep to the spacing a group is filled at: farther apart they pull
    // together, closer they part. A drop so holds together, and one resting on the ground keeps
    // its dome where water would flatten into a puddle.
    const float strength = 0.5f * kTensileCohesion * 2 * m_radius / dt;
    for (const Contact& c : m_contacts) {
        if (!((m_flags[size_t(c.a)] | m_flags[size_t(c.b)]) & PHYSICS_PARTICLE_TENSILE)) continue;
        const b2Vec2 pull = strength * (kFillWeight - c.weight) * c.normal;
        m_velocities[size_t(c.a)] += pull;
        m_velocities[size_t(c.b)] -= pull;
    }
}

bool PhysicsParticleSystem::Repels(int32_t index) const {
    if (m_flags[size_t(index)] & PHYSICS_PARTICLE_REPULSIVE) return true;
    const PhysicsParticleGroup* group = Group(m_group[size_t(index)]);
    return group && (group->flags & PHYSICS_GROUP_SOLID);
}

void PhysicsParticleSystem::SolveRepulsion(float dt) {
    const float critical = 2 * m_radius / dt;
    for (const Contact& c : m_contacts) {
        if (m_group[size_t(c.a)] == m_group[size_t(c.b)] || !(Repels(c.a) || Repels(c.b))) continue;
        const b2Vec2 push = 0.5f * kRepulsion * critical * c.weight * c.normal;
        m_velocities[size_t(c.a)] -= push;
        m_velocities[size_t(c.b)] += push;
    }
}

// Reactive particles bond where they touch: a spring of the length they touch at, elastic when
// either particle is; each two once.
void PhysicsParticleSystem::React() {
    std::unordered_set<uint64_t> bonded;
    bool known = false;
    const auto key = [](int32_t a, int32_t b) { return uint64_t(uint32_t(std::min(a, b))) << 32 | uint32_t(std::max(a, b)); };
    for (const Contact& c : m_contacts) {
        const uint32_t both = m_flags[size_t(c.a)] & m_flags[size_t(c.b)];
        if (!(both & PHYSICS_PARTICLE_REACTIVE)) continue;
        if (!known) {
            for (const Pair& pair : m_pairs) bonded.insert(key(pair.a, pair.b));
            known = true;
        }
        if (!bonded.insert(key(c.a, c.b)).second) continue;
        const bool elastic = (m_flags[size_t(c.a)] | m_flags[size_t(c.b)]) & PHYSICS_PARTICLE_ELASTIC;
        m_pairs.push_back({c.a, c.b, b2Distance(m_positions[size_t(c.a)], m_positions[size_t(c.b)]), 1.0f, elastic});
    }
}

void PhysicsParticleSystem::MixColours() {
    for (const Contact& c : m_contacts) {
        if (!(m_flags[size_t(c.a)] & m_flags[size_t(c.b)] & PHYSICS_PARTICLE_COLOUR_MIXING)) continue;
        uint32_t& a = m_colours[size_t(c.a)];
        uint32_t& b = m_colours[size_t(c.b)];
        const float share = kColourMixing * c.weight;
        for (int shift = 0; shift < 32; shift += 8) {
            const int32_t from = int32_t(a >> shift & 0xFF), to = int32_t(b >> shift & 0xFF);
            const int32_t moved = int32_t(share * float(to - from));
            a = (a & ~(0xFFu << shift)) | uint32_t(from + moved) << shift;
            b = (b & ~(0xFFu << shift)) | uint32_t(to - moved) << shift;
        }
    }
}

void PhysicsParticleSystem::SolvePairs(float dt) {
    const float perStep = 1.0f / dt;
    for (const Pair& pair : m_pairs) {
        const b2Vec2 pa = m_positions[size_t(pair.a)] + dt * m_velocities[size_t(pair.a)];
        const b2Vec2 pb = m_positions[size_t(pair.b)] + dt * m_velocities[size_t(pair.b)];
        const b2Vec2 d = pb - pa;
        const float length = d.Length();
        if (!(length > 0)) continue;
        const float strength = perStep * (pair.elastic ? kElasticStrength : kSpringStrength) * pair.strength;
        const b2Vec2 f = 0.5f * strength * (pair.length - length) / length * d;
        m_velocities[size_t(pair.a)] -= f;
        m_velocities[size_t(pair.b)] += f;
    }
}

void PhysicsParticleSystem::LimitSpeeds(float dt) {
    const float critical = 2 * m_radius / dt;
    const float limit = critical * critical;
    for (size_t i = 0; i < m_velocities.size(); ++i) {
        b2Vec2& v = m_velocities[i];
        const float squared = b2Dot(v, v);
        if (squared > limit) v *= std::sqrt(limit / squared);
        if (m_flags[i] & PHYSICS_PARTICLE_WALL) v.SetZero();
    }
}

void PhysicsParticleSystem::MoveRigidGroups() {
    for (const auto& group : m_groups) {
        if (!group || !(group->flags & PHYSICS_GROUP_RIGID) || group->count == 0) continue;
        const PhysicsParticleGroupMotion motion = Motion(*group);
        for (int32_t i = group->first; i < group->first + group->count; ++i)
            m_velocities[size_t(i)] =
                motion.velocity + b2Cross(motion.angularVelocity, m_positions[size_t(i)] - motion.centre);
    }
}

void PhysicsParticleSystem::SnapRigidGroups() {
    for (const auto& group : m_groups) {
        if (!group || !(group->flags & PHYSICS_GROUP_RIGID) || group->count == 0) continue;
        const auto begin = size_t(group->first), end = size_t(group->first + group->count);
        b2Vec2 centre(0, 0), localCentre(0, 0);
        for (size_t i = begin; i < end; ++i) {
            centre += m_positions[i];
            localCentre += m_local[i];
        }
        centre *= 1.0f / float(group->count);
        localCentre *= 1.0f / float(group->count);
        float cross = 0, dot = 0;
        for (size_t i = begin; i < end; ++i) {
            const b2Vec2 q = m_local[i] - localCentre, p = m_positions[i] - centre;
            cross += b2Cross(q, p);
            dot += b2Dot(q, p);
        }
        const b2Rot turn(cross == 0 && dot == 0 ? group->transform.q.GetAngle() : std::atan2(cross, dot));
        group->transform.q = turn;
        group->transform.p = centre - b2Mul(turn, localCentre);
        for (size_t i = begin; i < end; ++i) m_positions[i] = b2Mul(group->transform, m_local[i]);
    }
}

// Paths that would cross a fixture within the step end on its surface.
void PhysicsParticleSystem::Collide(b2World& world, float dt) {
    FixtureQuery query;
    const float mass = ParticleMass();
    for (int32_t i = 0; i < Count(); ++i) {
        b2Vec2& v = m_velocities[size_t(i)];
        const b2Vec2 from = m_positions[size_t(i)];
        const b2Vec2 to = from + dt * v;
        b2AABB box;
        box.lowerBound = b2Min(from, to);
        box.upperBound = b2Max(from, to);
        Query(world, box, query);
        b2RayCastInput ray{from, to, 1.0f};
        for (b2Fixture* fixture : query.found) {
            for (int32 child = 0; child < fixture->GetShape()->GetChildCount(); ++child) {
                b2RayCastOutput hit;
                if (!fixture->RayCast(&hit, ray, child)) continue;
                const b2Vec2 at = from + hit.fraction * (to - from) + b2_linearSlop * hit.normal;
                b2Body* body = fixture->GetBody();
                const float vn = b2Dot(v - body->GetLinearVelocityFromWorldPoint(at), hit.normal);
                if (vn >= 0) continue;
                // What went into the surface goes to the body; the rest slides along it.
                const b2Vec2 stop = vn * hit.normal;
                v -= stop;
                if (body->GetType() == b2_dynamicBody) body->ApplyLinearImpulse(mass * stop, at, true);
                ray.p2 = from + dt * v;
            }
        }
    }
}

// Particles that overlap a fixture are put outside it.
void PhysicsParticleSystem::PushOut(b2World& world) {
    FixtureQuery query;
    const float mass = ParticleMass();
    for (int32_t i = 0; i < Count(); ++i) {
        b2Vec2& p = m_positions[size_t(i)];
        b2Vec2& v = m_velocities[size_t(i)];
        ForEachTouch(world, query, p, m_radius, [&](b2Fixture& fixture, b2Vec2 normal, float separation) {
            if (separation >= 0) return;
            p -= separation * normal;
            b2Body* body = fixture.GetBody();
            const float vn = b2Dot(v - body->GetLinearVelocityFromWorldPoint(p), normal);
            if (vn >= 0) return;
            // What went into the fixture goes to the body, and the touch slows the sliding.
            const b2Vec2 taken = vn * normal + kSurfaceFriction * (v - vn * normal - body->GetLinearVelocityFromWorldPoint(p));
            v -= taken;
            if (body->GetType() == b2_dynamicBody) body->ApplyLinearImpulse(mass * taken, p, true);
        });
    }
}

void PhysicsParticleSystem::Step(b2World& world, float dt) {
    RemoveZombies();
    if (Count() == 0 || !(dt > 0) || !(m_radius > 0)) return;
    FindContacts(0, Count(), m_contacts);
    FindBodyContacts(world);
    React();
    ApplyForces(world, dt);
    SolveTensile(dt);
    SolveRepulsion(dt);
    SolvePairs(dt);
    LimitSpeeds(dt);
    MoveRigidGroups();
    Collide(world, dt);
    for (size_t i = 0; i < m_positions.size(); ++i) m_positions[i] += dt * m_velocities[i];
    PushOut(world);
    SnapRigidGroups();
    MixColours();
}
