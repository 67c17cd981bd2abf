// Bytes become a sequence of the operations the physics builtins and variables perform, with
// arbitrary reals (NaN, infinities, huge and tiny values), and frames of stepping in between.
// Collision events may remove fixtures or destroy bodies while the frame's records are pending.
// Nothing may crash or read freed memory.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>

#include "../physics/Test_PhysicsThings.h"
#include "core/Error_Runtime.h"
#include "core/Value_Convert.h"

namespace {

using physicstest::Thing;
using physicstest::TheLog;

class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool More() const { return at_ < size_; }
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    // A real as a builtin receives it: special values, small numbers, or any double's bits.
    double Real() {
        static const double kSpecial[] = {std::numeric_limits<double>::quiet_NaN(),
                                          std::numeric_limits<double>::infinity(),
                                          -std::numeric_limits<double>::infinity(),
                                          1e300, -1e300, 3.5e38, -3.5e38, 1e-300, 0.0, -0.0, 1e-7, 1e7};
        const uint8_t kind = Byte();
        if (kind < 64) return kSpecial[kind % std::size(kSpecial)];
        if (kind < 192) return double(int8_t(Byte())) / 4.0;
        double real = 0;
        for (size_t i = 0; i < sizeof real; ++i) reinterpret_cast<uint8_t*>(&real)[i] = Byte();
        return real;
    }
    float Float() { return Value_RealToFloat(Real()); }
    int32_t Small(int32_t count) { return Byte() % count; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

constexpr int32_t kThings = 6;
constexpr int32_t kFixtures = 4;

struct Session {
    std::unique_ptr<CPhysicsWorld> world;
    Thing things[kThings];
    int32_t fixtures[kFixtures] = {0, 0, 0, 0};
    uint8_t eventMode = 0;

    CPhysicsFixture* Fixture(Bytes& in) { return PhysicsFixture_Find(fixtures[in.Small(kFixtures)]); }
    CPhysicsObject* Body(Bytes& in) { return things[in.Small(kThings)].body; }
    float Metres(Bytes& in) { return Value_RealToFloat(in.Real() * world->m_pixelToMetre); }
};

void Shape(Session& s, Bytes& in) {
    CPhysicsFixture* fixture = s.Fixture(in);
    if (!fixture) return;
    switch (in.Small(8)) {
        case 0: fixture->SetCircleShape(s.Metres(in)); break;
        case 1: fixture->SetBoxShape(s.Metres(in), s.Metres(in)); break;
        case 2: fixture->SetEdgeShape(s.Metres(in), s.Metres(in), s.Metres(in), s.Metres(in)); break;
        case 3: fixture->SetPolygonShape(); break;
        case 4: fixture->SetChainShape(in.Byte() & 1); break;
        case 5: fixture->AddPoint(s.Metres(in), s.Metres(in)); break;
        case 6: fixture->m_definition.density = in.Float(); break;
        default:
            fixture->m_definition.friction = in.Float();
            fixture->m_definition.restitution = in.Float();
            fixture->m_definition.isSensor = in.Byte() & 1;
            fixture->m_definition.filter.groupIndex = int16_t(in.Byte()) - 128;
            fixture->m_kinematic = in.Byte() & 1;
            fixture->m_linearDamping = in.Float();
            fixture->m_angularDamping = in.Float();
            break;
    }
}

void Bind(Session& s, Bytes& in) {
    CPhysicsFixture* fixture = s.Fixture(in);
    Thing& thing = s.things[in.Small(kThings)];
    thing.x = in.Float();
    thing.y = in.Float();
    thing.imageAngle = in.Float();
    if (fixture) physicstest::Bind(*s.world, fixture, thing, in.Float(), in.Float());
}

void Move(Session& s, Bytes& in) {
    CPhysicsObject* body = s.Body(in);
    const int32_t what = in.Small(12);
    const float a = s.Metres(in), b = s.Metres(in), c = in.Float(), d = in.Float();
    if (!body) return;
    switch (what) {
        case 0: body->SetPosition(a, b); break;
        case 1: body->SetRotation(c); break;
        case 2: body->SetLinearVelocity(a, b); break;
        case 3: body->SetAngularVelocity(c); break;
        case 4: body->ApplyForce(a, b, c, d); break;
        case 5: body->ApplyImpulse(a, b, c, d); break;
        case 6: body->ApplyLocalForce(a, b, c, d); break;
        case 7: body->ApplyLocalImpulse(a, b, c, d); break;
        case 8: body->ApplyTorque(c); body->ApplyAngularImpulse(d); break;
        case 9: body->SetMassProperties(c, a, b, d); break;
        case 10: body->SetLinearDamping(c); body->SetAngularDamping(d); break;
        default:
            body->SetDensity(int32_t(in.Byte()) - 1, c);
            body->SetFriction(int32_t(in.Byte()) - 1, d);
            body->SetRestitution(int32_t(in.Byte()) - 1, c);
            break;
    }
}

// The world builtins. Update speed and iterations are loop counts of every frame: they are kept
// to what a game could run, so that a run measures faults rather than patience.
void World(Session& s, Bytes& in) {
    switch (in.Small(6)) {
        case 0: s.world->SetGravity(in.Float(), in.Float()); break;
        case 1: s.world->m_updateSpeed = int32_t(in.Byte()) * 3 - 30; break;
        case 2: s.world->m_iterations = in.Small(40) - 5; break;
        case 3: s.world->m_paused = in.Byte() & 1; break;
        case 4: s.world->m_pixelToMetre = in.Float(); break;
        default:
            if (CPhysicsObject* body = s.Body(in)) s.world->DestroyBody(body);
            break;
    }
}

void Step(Session& s, Bytes& in) {
    s.eventMode = in.Byte();
    s.world->Update(int32_t(in.Byte()) - 10, in.Byte() & 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Runtime_Error_SetCapture(true);
    physicstest::InstallHooks();
    Bytes in(data, size);
    Session s;
    for (int32_t i = 0; i < kThings; ++i) s.things[i].object = i % 4;
    TheLog().pairs = {{0, 1}, {1, 1}, {2, 3}, {0, 3}};
    TheLog().parents = {-1, -1, 0, -1};
    s.world = std::make_unique<CPhysicsWorld>(0.1f, 60);
    TheLog().onCollide = [&s](Thing& a, Thing& b) {
        float x = 0, y = 0;
        s.world->GetContactPoint(a.AsInstance(), s.eventMode % 5 - 1, x, y);
        s.world->GetContactNormal(b.AsInstance(), s.eventMode % 3, x, y);
        s.world->GetContactPointCount(a.AsInstance());
        if (s.eventMode & 0x10 && a.body) a.body->RemoveFixture(s.eventMode % 3);
        if (s.eventMode & 0x20 && b.body) b.body->Destroy();
        if (s.eventMode & 0x40) {
            delete a.body;
            a.body = nullptr;
        }
    };
    for (int32_t op = 0; in.More() && op < 200; ++op) {
        switch (in.Small(7)) {
            case 0: s.fixtures[in.Small(kFixtures)] = PhysicsFixture_Create()->m_id; break;
            case 1: PhysicsFixture_Delete(s.fixtures[in.Small(kFixtures)]); break;
            case 2: Shape(s, in); break;
            case 3: Bind(s, in); break;
            case 4: Move(s, in); break;
            case 5: World(s, in); break;
            default: Step(s, in); break;
        }
    }
    s.world.reset();
    // A body destroyed by the sequence leaves its object with the thing, as with an instance.
    for (Thing& thing : s.things) delete thing.body;
    TheLog().onCollide = nullptr;
    PhysicsFixture_DeleteAll();
    Runtime_Error_ClearFlag();
    return 0;
}
