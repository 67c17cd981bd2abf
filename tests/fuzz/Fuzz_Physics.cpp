// Bytes become a sequence of the operations the physics builtins and variables perform, with
// arbitrary reals (NaN, infinities, huge and tiny values), and frames of stepping in between:
// fixtures, bodies, joints (gears among them, with the joints and bodies under them going) and
// particles, on the classes and through the builtins themselves (instance numbers, joint ids, ds
// lists and buffers among their arguments), and debug and particle drawing on the recording
// device. Collision events may remove fixtures or destroy bodies while the frame's records are
// pending. Nothing may crash or read freed memory.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "../physics/Test_PhysicsDevice.h"
#include "../physics/Test_PhysicsThings.h"
#include "assets/Sprite_Table.h"
#include "core/Code_Builtins.h"
#include "core/Error_Runtime.h"
#include "core/Value_Convert.h"
#include "data/Buffer_Core.h"
#include "data/Buffer_Table.h"
#include "data/DS_List.h"
#include "data/DS_Pool.h"
#include "os/OS_GfxRecord.h"
#include "physics/Physics_Debug.h"
#include "physics/Physics_Joint.h"
#include "physics/Physics_Scene.h"
#include "render/GR_Batch.h"

namespace {

using physicstest::Thing;
using physicstest::TheLog;

// Hands out the input as a stream of choices. Every operation draws from the same cursor, so the
// order of the reads decides what the bytes mean, and moving one read shifts the meaning of
// everything after it in a saved input.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool More() const { return at_ < size_; }
    // Past the end this gives 0 without moving on, so an operation cut short still finishes. A
    // real read there is NaN, because kind 0 picks the first special value.
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    // A real as a builtin receives it: special values, small numbers, or any double's bits.
    double Real() {
        static const double kSpecial[] = {std::numeric_limits<double>::quiet_NaN(),
                                          std::numeric_limits<double>::infinity(),
                                          -std::numeric_limits<double>::infinity(),
                                          1e300, -1e300, 3.5e38, -3.5e38, 1e-300, 0.0, -0.0, 1e-7, 1e7};
        const uint8_t kind = Byte();
        // Takes one byte in all. Kinds wrap around the twelve values: kind 13 gives 13 % 12 = 1,
        // which is infinity.
        if (kind < 64) return kSpecial[kind % std::size(kSpecial)];
        // Takes two bytes. The signed byte counts quarters, from -32 to 31.75, so 0xFE is -2 and
        // gives -0.5. Half of all kinds land here, which keeps many values in a range where bodies
        // really meet.
        if (kind < 192) return double(int8_t(Byte())) / 4.0;
        double real = 0;
        // Takes nine bytes with the kind. The eight are used as the double's own bits, so any bit
        // pattern can come out, NaNs and denormals included.
        for (size_t i = 0; i < sizeof real; ++i) reinterpret_cast<uint8_t*>(&real)[i] = Byte();
        return real;
    }
    // The reals include values no float can hold: 3.5e38 is just above the largest float, about
    // 3.4e38.
    float Float() { return Value_RealToFloat(Real()); }
    // The count must be above zero, since it divides. One byte is drawn, so the result is from 0
    // to count - 1 and never above 255.
    int32_t Small(int32_t count) { return Byte() % count; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

constexpr int32_t kThings = 6;
// Fewer objects than things, so that some things share an object: thing i gets object i % 4, which
// puts things 0 and 4 in object 0, and things 1 and 5 in object 1.
constexpr int32_t kObjects = 4;
constexpr int32_t kFixtures = 4;
constexpr int32_t kJoints = 6;
constexpr int32_t kResults = 4;
// Far above the object numbers, so that one number cannot name both a thing and an object.
constexpr int32_t kFirstId = 100000;

// All that one input's operations work on. It lives on the stack of a single run, and both the
// scene's callbacks and the collision hook reach into it, so they must be detached before it goes.
struct Session {
    std::unique_ptr<CPhysicsWorld> world;
    // The builtins see no world while set, as in a room without one.
    bool worldHidden = false;
    // Each thing holds the pointer to its body object, which stays until the collision hook or the
    // end of the run deletes it, even when the body has left the world.
    Thing things[kThings];
    // Numbers are kept instead of pointers, because a fixture may be deleted while its slot still
    // names it. Each use looks the number up again, and old numbers are tried on purpose.
    int32_t fixtures[kFixtures] = {0, 0, 0, 0};
    int32_t joints[kJoints] = {0, 0, 0, 0, 0, 0};
    // What builtins returned lately: fixture, joint, particle and group numbers for later calls.
    double results[kResults] = {0, 0, 0, 0};
    int32_t sprite = -1;
    // Drawn before each step and read by the collision hook during it, to choose what the event
    // does.
    uint8_t eventMode = 0;

    CPhysicsFixture* Fixture(Bytes& in) { return PhysicsFixture_Find(fixtures[in.Small(kFixtures)]); }
    CPhysicsObject* Body(Bytes& in) { return things[in.Small(kThings)].body; }
    // Scales a length as a builtin does before it reaches the world: with m_pixelToMetre at 0.1, a
    // real of 20 becomes 2. The World operation can set the scale to any float, so NaN, zero or a
    // negative scale spreads to later lengths.
    float Metres(Bytes& in) { return Value_RealToFloat(in.Real() * world->m_pixelToMetre); }
};

void Shape(Session& s, Bytes& in) {
    // Nothing more is read when the slot's fixture is gone, so the next byte then starts a new
    // operation.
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
            // Centres the byte on zero, giving groups from -128 to 127, so that negative, zero and
            // positive groups all occur.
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
    // The thing is moved and turned even if there is no fixture to bind, so a thing that already
    // has a body can end up away from it.
    thing.x = in.Float();
    thing.y = in.Float();
    thing.imageAngle = in.Float();
    if (fixture) physicstest::Bind(*s.world, fixture, thing, in.Float(), in.Float());
}

void Move(Session& s, Bytes& in) {
    CPhysicsObject* body = s.Body(in);
    const int32_t what = in.Small(12);
    // The values are read before the body is checked and whether or not the case uses them. They
    // are separate declarations, not call arguments, because the order in which arguments are
    // evaluated is not fixed.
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
            // The first argument runs from -1 to 254, which takes in a negative number and many
            // more than a body has fixtures.
            body->SetDensity(int32_t(in.Byte()) - 1, c);
            body->SetFriction(int32_t(in.Byte()) - 1, d);
            body->SetRestitution(int32_t(in.Byte()) - 1, c);
            break;
    }
}

// A body that is still in the world, as the joint builtins insist.
CPhysicsObject* LiveBody(Session& s, Bytes& in) {
    CPhysicsObject* body = s.Body(in);
    // The object may outlive its body, when Destroy has run, and may belong to an earlier world,
    // when a builtin has attached a new one. Both cases count as no body here.
    return body && body->Body() && body->World() == s.world.get() ? body : nullptr;
}

void MakeJoint(Session& s, Bytes& in) {
    CPhysicsObject* a = LiveBody(s, in);
    // Drawn independently, so both ends may be the same body.
    CPhysicsObject* b = LiveBody(s, in);
    const int32_t kind = in.Small(9);
    float v[9];
    // Filled in a loop, so the order of the reads is fixed whichever joint is made.
    for (float& value : v) value = in.Float();
    const bool flag = in.Byte() & 1;
    if (!a || !b) return;
    CPhysicsWorld& w = *s.world;
    // The slot's former number is overwritten but its joint is not deleted. It stays without a
    // slot until something else removes it or PhysicsJoint_DeleteAll runs.
    int32_t& slot = s.joints[in.Small(kJoints)];
    switch (kind) {
        case 0: slot = w.CreateDistanceJoint(a, b, v[0], v[1], v[2], v[3], flag); break;
        case 1: slot = w.CreateRopeJoint(a, b, v[0], v[1], v[2], v[3], v[4], flag); break;
        case 2: slot = w.CreateRevoluteJoint(a, b, v[0], v[1], v[2], v[3], flag, v[4], v[5], !flag, flag); break;
        case 3: slot = w.CreatePrismaticJoint(a, b, v[0], v[1], v[2], v[3], v[4], v[5], flag, v[6], v[7], flag, !flag); break;
        case 4: slot = w.CreatePulleyJoint(a, b, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], flag); break;
        case 5: slot = w.CreateWheelJoint(a, b, v[0], v[1], v[2], v[3], flag, v[4], v[5], v[6], v[7], flag); break;
        case 6: slot = w.CreateWeldJoint(a, b, v[0], v[1], v[2], v[3], v[4], flag); break;
        case 7: slot = w.CreateFrictionJoint(a, b, v[0], v[1], v[2], v[3], flag); break;
        default: {
            // A gear refers to two existing joints, which may be one and the same. Slots with old
            // numbers find nothing, and then the chosen slot keeps what it had. Deleting one of
            // the two later, through UseJoint or with a body, tries a gear whose parts are going.
            const CPhysicsJoint* one = PhysicsJoint_Find(s.joints[in.Small(kJoints)]);
            const CPhysicsJoint* two = PhysicsJoint_Find(s.joints[in.Small(kJoints)]);
            if (one && two) slot = w.CreateGearJoint(a, b, *one, *two, v[0]);
            break;
        }
    }
}

void UseJoint(Session& s, Bytes& in) {
    const int32_t id = s.joints[in.Small(kJoints)];
    // The field runs from -1 to 25.
    const int32_t what = in.Small(4), field = in.Small(27) - 1;
    const float value = in.Float();
    CPhysicsJoint* joint = PhysicsJoint_Find(id);
    // Deletes by number and before the null check, so that numbers of joints already gone are
    // passed in too.
    if (what == 3) {
        s.world->DeleteJoint(id);
        return;
    }
    if (!joint) return;
    if (what == 0) joint->SetValue(field, value);
    if (what == 1) joint->GetValue(field);
    // NaN compares false here, so it turns the motor off.
    if (what == 2) joint->EnableMotor(value > 0);
}

void Particles(Session& s, Bytes& in) {
    PhysicsParticleSystem& p = s.world->m_particles;
    PhysicsParticleGroupTemplate& t = s.world->m_particleGroupTemplate;
    // Moves the byte up by 0 to 7 bits, so the flags reach as far as 255 << 7 = 32640.
    const uint32_t flags = uint32_t(in.Byte()) << in.Small(8);
    // From -8 to 247, so negative indices and ones past the last particle are tried as well.
    const int32_t index = int32_t(in.Byte()) - 8;
    const float a = in.Float(), b = in.Float(), c = in.Float(), d = in.Float();
    const uint8_t colour[4] = {in.Byte(), in.Byte(), in.Byte(), in.Byte()};
    switch (in.Small(12)) {
        case 0: p.CreateParticle(flags, b2Vec2(a, b), b2Vec2(c, d), colour, index); break;
        case 1: p.DestroyParticle(index); break;
        case 2: p.DestroyInCircle(b2Vec2(a, b), c); break;
        case 3: p.DestroyInBox(b2Vec2(a, b), c, d); break;
        case 4: p.DestroyInPolygon({b2Vec2(a, b), b2Vec2(c, d), b2Vec2(b, c), b2Vec2(d, a)}); break;
        case 5:
            // The template belongs to the world and keeps its values between operations, so
            // several of these build up the shape that a later CreateGroup uses.
            t.shape = PhysicsParticleShape(in.Small(4));
            t.radius = a;
            t.halfWidth = b;
            t.halfHeight = c;
            // Vertices are only ever added here, so this bound keeps the operation from growing
            // the polygon without end.
            if (t.vertices.size() < 8) t.vertices.emplace_back(c, d);
            break;
        case 6:
            t.particleFlags = flags;
            t.groupFlags = in.Byte();
            t.position.Set(a, b);
            t.angle = c;
            t.angularVelocity = d;
            t.strength = in.Float();
            p.CreateGroup(t);
            break;
        // Group numbers run from -1 to 3, and both may be the same.
        case 7: p.JoinGroups(in.Small(5) - 1, in.Small(5) - 1); break;
        case 8: p.DestroyGroup(in.Small(5) - 1); break;
        case 9:
            p.SetFlags(index, flags);
            p.SetCategoryFlags(index, flags);
            p.SetGroupFlags(in.Small(5) - 1, in.Byte());
            break;
        case 10:
            // The maximum count keeps a run's steps short.
            p.m_maxCount = in.Small(400) + 1;
            p.SetRadius(a);
            p.SetDensity(b);
            p.SetDamping(c);
            p.SetGravityScale(d);
            break;
        default: {
            if (const PhysicsParticleGroup* group = p.Group(in.Small(5) - 1)) p.Motion(*group);
            IBuffer buffer(16, in.Small(3), 1 << in.Small(4));
            // The end lies between index - 2 and index + 17, so reversed and empty ranges come up
            // as well as ones longer than the 16 bytes the buffer starts with.
            s.world->WriteParticleData(buffer, in.Byte(), index, index + in.Small(20) - 2);
            break;
        }
    }
}

// The world builtins. Update speed and iterations take any number: the world's own bounds keep
// a frame short.
void World(Session& s, Bytes& in) {
    switch (in.Small(7)) {
        case 0: s.world->SetGravity(in.Float(), in.Float()); break;
        case 1: s.world->m_updateSpeed = Value_RealToInt32(in.Real()); break;
        case 2: s.world->m_iterations = Value_RealToInt32(in.Real()); break;
        case 3: s.world->m_paused = in.Byte() & 1; break;
        case 4: s.world->m_pixelToMetre = in.Float(); break;
        case 5: s.worldHidden = !s.worldHidden; break;
        default:
            // Any body object goes in, without the check LiveBody makes, so one that was destroyed
            // before may be passed again.
            if (CPhysicsObject* body = s.Body(in)) s.world->DestroyBody(body);
            break;
    }
}

// ---- the builtins, through the call gate, in a room of the session's things ----

Session* g_session = nullptr;

// The things as the builtins find instances: ids from kFirstId, objects 0 to kObjects - 1.
void InstallScene() {
    // The callbacks capture nothing and look up g_session when they are called, so it must point
    // to the running session whenever a builtin or a step can reach them.
    PhysicsScene scene;
    scene.hasRoom = [] { return true; };
    scene.world = [] { return g_session->worldHidden ? nullptr : g_session->world.get(); };
    scene.attachWorld = [](CPhysicsWorld* world) {
        // The session takes ownership and the world before it is deleted. Things may still hold
        // body objects from that one, which is why LiveBody compares worlds.
        g_session->world.reset(world);
        g_session->worldHidden = false;
    };
    scene.roomSpeed = [] { return 60; };
    // Gives the address of the thing's pointer, not a copy, so that whoever asks can also set or
    // clear it.
    scene.bodyField = [](CInstance* instance) { return &physicstest::ThingOf(instance).body; };
    scene.findById = [](int32_t id) -> CInstance* {
        const int32_t at = id - kFirstId;
        // Number 100006 gives 6, one past the last thing, and finds no instance.
        return at >= 0 && at < kThings ? g_session->things[at].AsInstance() : nullptr;
    };
    scene.objectInstances = [](int32_t object, bool, std::vector<CInstance*>& out) {
        // An unknown object returns false and leaves the list alone, which the caller can tell
        // from a known one.
        if (object < 0 || object >= kObjects) return false;
        for (Thing& thing : g_session->things)
            if (thing.object == object) out.push_back(thing.AsInstance());
        return true;
    };
    scene.roomInstances = [](std::vector<CInstance*>& out) {
        for (Thing& thing : g_session->things) out.push_back(thing.AsInstance());
    };
    scene.bindTarget = [](CInstance* instance, PhysicsBindTarget& target) {
        physicstest::FillTarget(physicstest::ThingOf(instance), target);
    };
    Physics_InstallScene(scene);
}

// A builtin's argument: a number the builtins look things up by, or any real or a string.
ScriptValue Argument(Session& s, Bytes& in) {
    switch (in.Small(8)) {
        case 0: return ScriptValue::FromReal(kFirstId + in.Small(kThings + 1));  // one past the things too
        case 1: return ScriptValue::FromReal(in.Small(kObjects + 4) - 3);        // other, self, all, objects
        case 2: {
            // Either kind of number goes to any builtin, so a joint's number may arrive where a
            // fixture's is wanted.
            const int32_t id = in.Byte() & 1 ? s.joints[in.Small(kJoints)] : s.fixtures[in.Small(kFixtures)];
            return ScriptValue::FromReal(id);
        }
        case 3: return ScriptValue::FromReal(s.results[in.Small(kResults)]);
        case 4: return ScriptValue::FromReal(in.Small(4) - 1);  // lists, buffers, sprites, sub-images
        case 5: {
            ScriptValue text = ScriptValue::OfKind(VALUE_UNDEFINED);
            // The string carries a payload, which Builtin frees after the call.
            text.InitString("7");
            return text;
        }
        default: return ScriptValue::FromReal(in.Real());
    }
}

// The particle count as the class operations keep it.
void KeepShort(CPhysicsWorld& world) { world.m_particles.m_maxCount = std::clamp(world.m_particles.m_maxCount, 1, 400); }

// Any of the family's builtins (the registry holds no others), with arguments as many as it takes.
void Builtin(Session& s, Bytes& in, int32_t first) {
    // The physics builtins run from first to the end of the table, so the offset alone picks one.
    const int32_t index = first + in.Small(Code_Function_Table().count - first);
    const char* name = nullptr;
    BuiltinRoutine routine = nullptr;
    int32_t argc = 0;
    uint8_t flag = 0;
    Code_Function_GetInfo(index, name, routine, argc, flag);
    std::vector<ScriptValue> args;
    for (int32_t i = 0; i < argc; ++i) args.push_back(Argument(s, in));
    std::vector<ScriptValue*> pointers;
    // The pointers are taken only once the list is full, because a push_back may move the values
    // and leave earlier pointers dangling.
    for (ScriptValue& arg : args) pointers.push_back(&arg);
    // The number kThings stands for no instance, so self and other may each be null.
    const int32_t self = in.Small(kThings + 1), other = in.Small(kThings + 1);
    auto instance = [&](int32_t at) { return at < kThings ? s.things[at].AsInstance() : nullptr; };
    ScriptValue result = ScriptValue::OfKind(VALUE_UNDEFINED);
    Code_CallBuiltin(instance(self), instance(other), result, argc, index, pointers.data());
    // Saved before the payload is freed, and only for reals. This is how a number returned by one
    // builtin becomes an argument of a later one.
    if (result.Kind() == VALUE_REAL) s.results[in.Small(kResults)] = result.real;
    result.FreePayload();
    for (ScriptValue& arg : args) arg.FreePayload();
    // Checked after every call, because the builtin may have changed the count or attached another
    // world.
    if (s.world) KeepShort(*s.world);
}

// A ds list of reals for the region builtin, or a buffer for the data builtins.
void Data(Bytes& in) {
    if (in.Byte() & 1) {
        auto* list = new CDS_List();
        for (int32_t i = in.Small(12); i > 0; --i) list->Add(ScriptValue::FromReal(in.Real()));
        // The pool holds the list from here on. DS_ResetState clears it at the end of the run.
        g_DS.lists.Put(list);
    } else {
        Buffer_Create(in.Small(64) + 1, in.Small(3), 1 << in.Small(4));
    }
}

// ---- drawing, on the recording device ----

void Draw(Session& s, Bytes& in) {
    const uint32_t mask = in.Byte();
    // Each runs one below and one above a usual value, so the sprites next to the session's own
    // are asked for as well.
    const int32_t category = in.Small(3) - 1, sprite = s.sprite + in.Small(3) - 1, subImage = in.Small(3) - 1;
    switch (in.Small(3)) {
        case 0: s.world->DrawDebug(mask); break;
        case 1:
            if (CPhysicsObject* body = s.Body(in)) PhysicsDebug_DrawObject(*body, in.Float());
            break;
        default:
            s.world->DrawParticles(mask, category, sprite, subImage);
            s.world->DrawParticlesExt(mask, category, sprite, subImage, in.Float(), in.Float(), in.Float(),
                                      int32_t(in.Byte()) << 16, in.Float());
            break;
    }
}

void Step(Session& s, Bytes& in) {
    // Must be set before Update, which raises the collision events that read it.
    s.eventMode = in.Byte();
    s.world->Update(int32_t(in.Byte()) - 10, in.Byte() & 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Runs once per process, on the first input: the device and the builtins are set up a single
    // time, and the number of the first physics builtin is kept for all later inputs.
    static const int32_t first = [] {
        physicstest::StartRecordingDevice();
        Physics_RegisterFunctions();
        int32_t id = -1;
        Code_Function_Find("physics_world_create", id);
        return id;
    }();
    Runtime_Error_SetCapture(true);
    physicstest::InstallHooks();
    InstallScene();
    Bytes in(data, size);
    Session s;
    g_session = &s;
    // Made afresh for each input, as the textures go with it.
    s.sprite = physicstest::AddParticleSprite();
    for (int32_t i = 0; i < kThings; ++i) s.things[i].object = i % kObjects;
    // Pairs of object numbers. The pair {1, 1} can be met by two different things, since things 1
    // and 5 are both of object 1.
    TheLog().pairs = {{0, 1}, {1, 1}, {2, 3}, {0, 3}};
    TheLog().parents = {-1, -1, 0, -1};
    s.world = std::make_unique<CPhysicsWorld>(0.1f, 60);
    s.world->m_particles.m_maxCount = 200;
    // Runs inside Update, while the frame's contacts are still being handed out. Mode 0x31 (49)
    // asks for contact point 49 % 5 - 1 = 3 and normal 49 % 3 = 1, then removes fixture 1 from the
    // first thing and destroys the second thing's body. The body checks are needed because an
    // earlier event of the same step may have deleted one.
    TheLog().onCollide = [&s](Thing& a, Thing& b) {
        float x = 0, y = 0;
        s.world->GetContactPoint(a.AsInstance(), s.eventMode % 5 - 1, x, y);
        s.world->GetContactNormal(b.AsInstance(), s.eventMode % 3, x, y);
        s.world->GetContactPointCount(a.AsInstance());
        if (s.eventMode & 0x10 && a.body) a.body->RemoveFixture(s.eventMode % 3);
        if (s.eventMode & 0x20 && b.body) b.body->Destroy();
        if (s.eventMode & 0x40) {
            delete a.body;
            // Cleared at once, so that later events see no body and the final clean-up does not
            // delete it twice.
            a.body = nullptr;
        }
    };
    // The limit of 200 operations bounds the time a long input takes; bytes after that are
    // ignored. The end of the input is checked only between operations, so the last one may run on
    // zeros.
    for (int32_t op = 0; in.More() && op < 200; ++op) {
        switch (in.Small(13)) {
            case 0: s.fixtures[in.Small(kFixtures)] = PhysicsFixture_Create()->m_id; break;
            case 1: PhysicsFixture_Delete(s.fixtures[in.Small(kFixtures)]); break;
            case 2: Shape(s, in); break;
            case 3: Bind(s, in); break;
            case 4: Move(s, in); break;
            case 5: World(s, in); break;
            case 6: MakeJoint(s, in); break;
            case 7: UseJoint(s, in); break;
            case 8: Particles(s, in); break;
            case 9: Builtin(s, in, first); break;
            case 10: Data(in); break;
            case 11: Draw(s, in); break;
            default: Step(s, in); break;
        }
    }
    // Pushes out what is still batched, so that the draws taken next include it and none is left
    // for the next input or refers to a sprite freed below.
    GR_Batch_Flush();
    OS_GfxRecord_TakeDraws();
    OS_GfxRecord_TakeLog();
    // The world goes first, while the hook and the session pointer are still set, and the body
    // objects after it.
    s.world.reset();
    // A body destroyed by the sequence leaves its object with the thing, as with an instance.
    for (Thing& thing : s.things) delete thing.body;
    // The hook captured the session by reference, so it must not outlast this function.
    TheLog().onCollide = nullptr;
    g_session = nullptr;
    Physics_InstallScene({});
    // These registries are global. Emptying them removes fixtures and joints no slot names any
    // more, so that each input starts alike and a failure can be repeated from its own bytes.
    PhysicsFixture_DeleteAll();
    PhysicsJoint_DeleteAll();
    Sprite_FreeAll();
    DS_ResetState();
    Buffer_Reset();
    Runtime_Error_ClearFlag();
    return 0;
}
