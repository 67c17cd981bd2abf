/*
 * Runs one room's physics on top of a Box2D world and carries the results back to the instances
 * through installed hooks. Binding a fixture checks it, gives the instance's object a collision
 * category, makes a body if there is none in this world, and adds the shapes. Each frame, Update
 * steps the library world, writes body places back to the instances, and only then hands out the
 * queued contacts. Contact queries answer from the record being dispatched, so they yield nothing
 * outside a collide hook. Bodies work in metres and radians; instances use pixels and degrees of
 * the opposite sign.
 */
#include "physics/Physics_World.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "core/Console.h"
#include "core/Error_Runtime.h"
#include "core/Format_Number.h"
#include "core/Math_Trig.h"
#include "core/Profiler_Core.h"
#include "physics/Physics_Checks.h"
#include "physics/Physics_Joint.h"

namespace {

PhysicsHooks g_hooks;

const b2Vec2 kDefaultGravity(0.0f, 10.0f);

// MakeBody stores the object's address in the body's user data, and this reads it back. Callers
// test for null before using the result.
CPhysicsObject* ObjectOf(const b2Body* body) {
    return reinterpret_cast<CPhysicsObject*>(const_cast<b2Body*>(body)->GetUserData().pointer);
}

// Without the hook the list is empty, which GetObjectCategory takes to mean that the object needs
// no category.
std::vector<int32_t> Partners(int32_t object) {
    std::vector<int32_t> partners;
    if (g_hooks.objectPartners) g_hooks.objectPartners(object, partners);
    return partners;
}

std::string ObjectName(int32_t object) { return g_hooks.objectName ? g_hooks.objectName(object) : "<undefined>"; }

// Density wins over the kinematic flag: density 0.5 with the flag set is still dynamic, and the
// flag counts only at density 0 or less. MakeBody asks this of the first fixture only; later
// fixtures join the body with the type it has.
b2BodyType BodyTypeFor(const CPhysicsFixture& fixture) {
    if (fixture.m_definition.density > 0) return b2_dynamicBody;
    return fixture.m_kinematic ? b2_kinematicBody : b2_staticBody;
}

bool FixtureValuesUsable(const CPhysicsFixture& fixture) {
    const b2FixtureDef& d = fixture.m_definition;
    return Physics_CheckDensity(d.density) && Physics_CheckReal({d.friction, d.restitution}, "a fixture's material") &&
           Physics_CheckNotNegative(fixture.m_linearDamping, "a fixture's damping") &&
           Physics_CheckNotNegative(fixture.m_angularDamping, "a fixture's damping");
}

// The library would stop the program on a body whose inertia about its centre ends at 0 or less
// (a small shape far from the body's origin loses it to rounding).
bool KeepsInertia(const CPhysicsFixture& fixture, const CPhysicsObject* object) {
    const b2Body* body = object ? object->Body() : nullptr;
    // An existing body keeps its own type, so that is the one to test with; without a body, the
    // type is what MakeBody would choose.
    const b2BodyType type = body ? body->GetType() : BodyTypeFor(fixture);
    std::vector<PhysicsNewPart> parts;
    // A chain has no mass in Box2D, so it brings no part to the sum.
    if (fixture.Kind() != PhysicsShapeKind::Chain) parts.push_back({fixture.m_definition.shape, fixture.m_definition.density});
    if (PhysicsAdapter_InertiaStaysPositive(body, type, parts, nullptr, 0, body && body->IsFixedRotation())) return true;
    Physics_Refuse("Physics: the fixture would leave its body without rotational inertia");
    return false;
}

void ReportAssertion(bool condition, const wchar_t* expression) {
    if (condition) return;
    char text[1024];
    std::snprintf(text, sizeof text, "%ls %s", expression, "");
    Error_ReportRuntime(text, false);
}

}  // namespace

void Physics_InstallHooks(const PhysicsHooks& hooks) { g_hooks = hooks; }
const PhysicsHooks& Physics_Hooks() { return g_hooks; }

// Turns an offset by `angle` radians: (10, 0) at a quarter turn becomes about (0, 10). MakeBody
// subtracts the result and SyncInstances adds it, so both must go through here to cancel out.
b2Vec2 Physics_RotateOffset(float x, float y, float angle) {
    if (x == 0 && y == 0) return b2Vec2(0, 0);
    const float c = std::cos(angle), s = std::sin(angle);
    return b2Vec2(x * c - y * s, x * s + y * c);
}

// ---- life ----

void CPhysicsWorld::Build(float scale, int32_t updateSpeed, const b2Vec2& gravity) {
    m_updateSpeed = updateSpeed;
    m_pixelToMetre = scale;
    m_world = std::make_unique<b2World>(gravity);
    // The library world keeps only raw pointers to the listeners, the filter and the debug drawer,
    // so this object holds them for as long as the world may call them.
    m_listener = std::make_unique<CRunnerContactListener>(this);
    m_destructionListener = std::make_unique<CRunnerDestructionListener>(this);
    m_world->SetContactListener(m_listener.get());
    m_world->SetDestructionListener(m_destructionListener.get());
    m_world->SetContactFilter(&m_filter);
    m_debugRender = std::make_unique<CPhysicsDebugRender>(this);
    m_world->SetDebugDraw(m_debugRender.get());
}

CPhysicsWorld::CPhysicsWorld(float scale, int32_t updateSpeed) { Build(scale, updateSpeed, kDefaultGravity); }

// Takes over the settings only: scale, update speed, gravity and iterations. Bodies, categories,
// contacts and particles start afresh, since they are tied to the instances of the source world.
CPhysicsWorld::CPhysicsWorld(const CPhysicsWorld& from) {
    Build(from.m_pixelToMetre, from.m_updateSpeed, from.m_world->GetGravity());
    m_iterations = from.m_iterations;
}

CPhysicsWorld::~CPhysicsWorld() {
    // Detached first, so that nothing in the teardown below calls back into a half-destroyed
    // object.
    m_world->SetContactListener(nullptr);
    m_world->SetDestructionListener(nullptr);
    // The bodies go with the library world; their instances drop their physics objects.
    for (b2Body* body = m_world->GetBodyList(); body;) {
        b2Body* next = body->GetNext();
        if (CPhysicsObject* object = ObjectOf(body)) {
            // Fetched before Orphan, and the object is not read again after it, so the hook is
            // free to dispose of the object.
            CInstance* instance = object->Instance();
            object->Orphan();
            if (instance && g_hooks.dropBody) g_hooks.dropBody(instance);
        }
        body = next;
    }
    // Must come before the reset: the library world frees its joints with itself, and the joint
    // records would be left pointing at them.
    PhysicsJoint_ForgetWorld(this);
    m_world.reset();
}

// ---- the frame ----

void CPhysicsWorld::Update(int32_t rate, bool anyOnPath) {
    ProfileRegion region(PROFILE_KIND_RUNNER, PROFILE_PhysicsWorldUpdate);
    if (rate <= 0) return;
    // Comes before the pause test, so instances on paths go on being stepped while the world is
    // paused.
    if (anyOnPath && g_hooks.stepPaths) g_hooks.stepPaths(*this);
    if (m_paused) return;
    RecordPreviousPositions();
    // Update speed per frame rate in whole steps of 1 / update speed, and the rest as a part of one.
    float e = float(m_updateSpeed) / float(rate);
    // An update speed of 0 or less takes no steps and avoids the division below. The forces are
    // still cleared, the instances synced and the contacts dispatched.
    if (e > 0) {
        float dt = 1.0f / float(m_updateSpeed);
        // However the settings came about, a frame takes a bounded number of steps: past the
        // bound the steps get longer, so the frame still covers its share of game time.
        if (e > float(PHYSICS_MAX_SUBSTEPS)) {
            // The product of step length and count stays the same: twice the bound in steps
            // becomes the bound in steps of double length.
            dt *= e / float(PHYSICS_MAX_SUBSTEPS);
            e = float(PHYSICS_MAX_SUBSTEPS);
        }
        const int32_t iterations = std::min(m_iterations, PHYSICS_MAX_ITERATIONS);
        for (; e > 0; e -= 1.0f) {
            // The last pass takes what is left. At update speed 90 and rate 60, e is 1.5, giving
            // one step of 1/90 and one of 0.5/90, together 1/60 of a second.
            const float step = e > 1.0f ? dt : e * dt;
            // The one setting serves as both the velocity and the position iterations.
            m_world->Step(step, iterations, iterations);
            m_particles.Step(*m_world, step);
        }
    }
    m_world->ClearForces();
    // Instances get their new places before any collide hook runs, so the hooks see the state
    // after the step.
    SyncInstances();
    DispatchCollisionEvents();
}

// Runs once a frame before the first step, so the previous position is that of the last frame, not
// of the last substep. It is kept in metres.
void CPhysicsWorld::RecordPreviousPositions() {
    for (b2Body* body = m_world->GetBodyList(); body; body = body->GetNext()) {
        CPhysicsObject* object = ObjectOf(body);
        if (!object || !object->Instance()) continue;
        object->m_previousX = body->GetPosition().x;
        object->m_previousY = body->GetPosition().y;
    }
}

void CPhysicsWorld::SyncInstances() {
    if (!g_hooks.writeBack) return;
    const float toPixels = float(1.0 / double(m_pixelToMetre));
    for (b2Body* body = m_world->GetBodyList(); body; body = body->GetNext()) {
        CPhysicsObject* object = ObjectOf(body);
        if (!object || !object->Instance()) continue;
        const float angle = body->GetAngle();
        // Undoes the placing in MakeBody. At scale 0.1 and angle 0, an instance at x 60 with
        // offset 10 has its body at (60 - 10) * 0.1 = 5 metres, and 5 * 10 + 10 gives 60 again.
        const b2Vec2 offset = Physics_RotateOffset(object->m_offsetX, object->m_offsetY, angle);
        g_hooks.writeBack(object->Instance(), body->GetPosition().x * toPixels + offset.x,
                          body->GetPosition().y * toPixels + offset.y, -Math_RadToDegStepwise(angle));
    }
}

void CPhysicsWorld::SetUpdateSpeed(int32_t speed, int32_t rate) {
    rate = std::max(rate, 1);
    // Worked out in 64 bits, as the bound times a large rate could overflow 32. The limit holds
    // for the rate given here; should the rate drop later, Update lengthens its steps instead.
    const int64_t most = std::min<int64_t>(int64_t(PHYSICS_MAX_SUBSTEPS) * rate, INT32_MAX);
    m_updateSpeed = int32_t(std::min<int64_t>(speed, most));
    if (speed > most)
        out_printf("physics_world_update_speed(%d): more than %d steps a frame at %d frames a second; %d kept\n", speed,
                   PHYSICS_MAX_SUBSTEPS, rate, m_updateSpeed);
}

void CPhysicsWorld::SetIterations(int32_t iterations) {
    m_iterations = std::min(iterations, PHYSICS_MAX_ITERATIONS);
    if (iterations > PHYSICS_MAX_ITERATIONS)
        out_printf("physics_world_update_iterations(%d): more than %d iterations a step; %d kept\n", iterations,
                   PHYSICS_MAX_ITERATIONS, m_iterations);
}

void CPhysicsWorld::SetGravity(float x, float y) {
    if (!Physics_CheckReal({x, y}, "gravity")) return;
    m_world->SetGravity(b2Vec2(x, y));
    if (x == 0 && y == 0) return;
    // Box2D does not apply gravity to sleeping bodies, so a resting one would hang in place under
    // the new pull. Zero gravity starts no motion, hence the return above.
    for (b2Body* body = m_world->GetBodyList(); body; body = body->GetNext())
        if (body->GetType() == b2_dynamicBody && !body->IsAwake()) body->SetAwake(true);
}

void CPhysicsWorld::DestroyBody(CPhysicsObject* object) {
    // An object of another world is left alone, because its body belongs to that world's library
    // instance.
    if (object && object->World() == this) object->Destroy();
}

bool CPhysicsWorld::TestOverlap(const CPhysicsObject* object, const CPhysicsObject* other, float x, float y,
                                float angle) const {
    if (!object || !other || !object->Body() || !other->Body()) return false;
    if (!Physics_CheckReal({x, y, angle}, "an overlap test's place")) return false;
    // The first object is tested as if it stood here, in metres and radians, without its body
    // being moved. The other one is tested where it is.
    const b2Transform place(b2Vec2(x, y), b2Rot(angle));
    for (const b2Fixture* mine = object->Body()->GetFixtureList(); mine; mine = mine->GetNext()) {
        for (const b2Fixture* theirs = other->Body()->GetFixtureList(); theirs; theirs = theirs->GetNext())
            if (b2TestOverlap(mine->GetShape(), 0, theirs->GetShape(), 0, place, other->Body()->GetTransform()))
                return true;
    }
    return false;
}

void CPhysicsWorld::DrawDebug(uint32_t flags) {
    static const std::pair<uint32_t, uint32_t> kBits[] = {
        {PHYSICS_DEBUG_SHAPES, b2Draw::e_shapeBit},
        {PHYSICS_DEBUG_JOINTS, b2Draw::e_jointBit},
        {PHYSICS_DEBUG_COMS, b2Draw::e_centerOfMassBit},
        {PHYSICS_DEBUG_AABB, b2Draw::e_aabbBit},
        {PHYSICS_DEBUG_COLLISION_PAIRS, b2Draw::e_pairBit},
    };
    uint32_t bits = 0;
    // Translates the script's flags one by one, so the two sets of bits need not share values.
    for (const auto& [script, library] : kBits)
        if (flags & script) bits |= library;
    m_debugRender->SetFlags(bits);
    m_world->DebugDraw();
    m_debugRender->SetFlags(0);
    // The particles are kept beside the library world, so DebugDraw does not reach them and they
    // are drawn separately, under the shapes flag.
    if (!(flags & PHYSICS_DEBUG_SHAPES) || m_particles.Count() == 0) return;
    std::vector<int32_t> colours;
    for (uint32_t colour : m_particles.Colours()) colours.push_back(int32_t(colour & 0xFFFFFF));
    m_debugRender->DrawParticles(m_particles.Positions().data(), m_particles.Radius(), colours.data(),
                                 m_particles.Count());
}

// ---- binding ----

CPhysicsObject* CPhysicsWorld::MakeBody(CPhysicsFixture* fixture, const PhysicsBindTarget& target, int32_t category,
                                        float ox, float oy) {
    // The sign is flipped here and flipped back in SyncInstances; changing one alone would mirror
    // every rotation.
    const float angle = Math_DegToRadStepwise(-target.imageAngle);
    const b2Vec2 offset = Physics_RotateOffset(ox, oy, angle);
    b2BodyDef definition;
    definition.type = BodyTypeFor(*fixture);
    definition.angle = angle;
    definition.position.Set((target.x - offset.x) * m_pixelToMetre, (target.y - offset.y) * m_pixelToMetre);
    definition.linearDamping = fixture->m_linearDamping;
    definition.angularDamping = fixture->m_angularDamping;
    definition.awake = fixture->m_awake;
    // Tests the scaled results and not the inputs, so a value spoilt by the arithmetic is caught
    // before the library sees it.
    if (!Physics_CheckReal({definition.angle, definition.position.x, definition.position.y}, "a body's place"))
        return nullptr;
    // Made before the body because its address goes into the body definition. Until the release at
    // the end, the unique_ptr frees it if no body comes about.
    auto object = std::make_unique<CPhysicsObject>(this, target.instance, category, ox, oy);
    definition.userData.pointer = reinterpret_cast<uintptr_t>(object.get());
    b2Body* body = PhysicsAdapter_CreateBody(m_world.get(), definition);
    if (!body) return nullptr;
    object->AttachBody(body);
    return object.release();
}

// Returns the index of the new fixture group, or -1 when refused. The checks come before the old
// object is deleted, so a fixture that fails them leaves the instance's present body untouched.
int32_t CPhysicsWorld::BindFixture(CPhysicsFixture* fixture, const PhysicsBindTarget& target, float offsetX,
                                   float offsetY) {
    if (!fixture->FinishShape(target.objectName)) return -1;
    if (fixture->Kind() == PhysicsShapeKind::None) {
        Error_Show(Format_Printf("No fixture shape data present for %s\n", target.objectName).c_str(), true);
        return -1;
    }
    if (!FixtureValuesUsable(*fixture) || !Physics_CheckReal({offsetX, offsetY}, "a fixture's offset")) return -1;
    CPhysicsObject* object = *target.body;
    const bool made = !object || object->World() != this || !object->Body();
    if (!KeepsInertia(*fixture, made ? nullptr : object)) return -1;
    const int32_t category = GetObjectCategory(target.objectIndex);
    // With no category, both bit sets come from this default entry, and the binding still goes
    // ahead.
    const PhysicsCategory none;
    const PhysicsCategory& bits = category >= 0 ? m_categories[category] : none;
    if (made) {
        // A body left from another world (or none left at all) gives way to one in this world.
        delete object;
        *target.body = nullptr;
        // The field was cleared just before, so if this fails the instance holds null and not a
        // pointer to the deleted object.
        object = MakeBody(fixture, target, category, offsetX, offsetY);
        if (!object) return -1;
        *target.body = object;
    }
    PhysicsFixtureGroup& group = object->AddFixtureGroup();
    group.categoryBits = bits.categoryBits;
    group.maskBits = bits.maskBits;
    PhysicsAdapter_CreateFixtures(object->Body(), fixture->m_definition, fixture->ShapeSource(), group);
    // Finding the category may have widened the masks of partners already in the room, and their
    // fixtures keep the old bits until this passes the new ones on.
    if (made) RefreshFilters();
    return group.index;
}

// ---- categories ----

int32_t CPhysicsWorld::FindCategoryOwner(int32_t object, size_t partnerCount) {
    int32_t owner = object;
    for (int32_t guard = 0; g_hooks.objectParent && guard < 1000000; ++guard) {
        const int32_t parent = g_hooks.objectParent(owner);
        if (parent < 0 || Partners(parent).size() != partnerCount) break;
        owner = parent;
    }
    return owner;
}

int32_t CPhysicsWorld::GetObjectCategory(int32_t object) {
    const std::vector<int32_t> partners = Partners(object);
    if (partners.empty()) return -1;
    const int32_t index = AssignCategory(FindCategoryOwner(object, partners.size()));
    if (index < 0) return -1;
    PhysicsCategory& own = m_categories[index];
    // Links both ways, so binding order does not matter. Say 4 holds bit 1 and 7, newly given bit
    // 2, lists 4: 7's mask gains 1 and 4's gains 2. A partner without an entry yet is passed over.
    for (int32_t partner : partners) {
        for (PhysicsCategory& entry : m_categories) {
            if (entry.object != partner) continue;
            own.maskBits |= entry.categoryBits;
            entry.maskBits |= own.categoryBits;
        }
    }
    return index;
}

int32_t CPhysicsWorld::AssignCategory(int32_t object) {
    // Looks for an existing entry before taking a free one, so an owner keeps a single bit. An
    // entry with object -1 is free, and slot 3 stands for bit 8.
    for (int32_t i = 0; i < PHYSICS_CATEGORY_COUNT; ++i)
        if (m_categories[i].object == object) return i;
    for (int32_t i = 0; i < PHYSICS_CATEGORY_COUNT; ++i) {
        if (m_categories[i].object != -1) continue;
        m_categories[i] = {object, 1u << i, 0};
        return i;
    }
    char text[1024];
    std::snprintf(text, sizeof text,
                  "Unable to assign a collision category for object %s.\nConsider using parenting to reduce collision "
                  "overheads where possible.",
                  ObjectName(object).c_str());
    // Running out of bits is reported but does not stop the binding: BindFixture goes on with the
    // default filter.
    Error_ReportRuntime(text, false);
    return -1;
}

void CPhysicsWorld::RefreshFilters() {
    for (b2Body* body = m_world->GetBodyList(); body; body = body->GetNext()) {
        CPhysicsObject* object = ObjectOf(body);
        if (object && object->Category() >= 0) object->SetFilter(m_categories[object->Category()].categoryBits, m_categories[object->Category()].maskBits);
    }
}

// ---- contacts ----

void CPhysicsWorld::DispatchCollisionEvents() {
    PhysicsContactRecord record;
    // Contacts are queued and handed out here because Box2D locks its world during a step, when
    // bodies may not be made or destroyed; hooks run from here are free to do so.
    while (m_contacts.Pop(record)) {
        // Tested as each record comes up, since an earlier hook may have removed a fixture that a
        // later record names.
        if (!record.fixtureA || !record.fixtureB || record.fixtureA->parts.empty() || record.fixtureB->parts.empty())
            continue;
        CurrentContact current{record, record.fixtureA->owner->Instance(), record.fixtureB->owner->Instance()};
        // Points at a local, so it must be cleared before the pass ends.
        m_current = &current;
        if (current.a && current.b && g_hooks.collide) g_hooks.collide(current.a, current.b);
        m_current = nullptr;
    }
}

void CPhysicsWorld::ForgetFixture(const PhysicsFixtureGroup* fixture) { m_contacts.ForgetFixture(fixture); }

// False outside a dispatch, and for an instance that is not one of the colliding pair.
bool CPhysicsWorld::IsCurrentFor(const CInstance* instance) const {
    return m_current && (instance == m_current->a || instance == m_current->b);
}

int32_t CPhysicsWorld::GetContactPointCount(const CInstance* instance) const {
    return IsCurrentFor(instance) ? PhysicsContact_PointCount(m_current->record) : 0;
}

bool CPhysicsWorld::GetContactPoint(const CInstance* instance, int32_t n, float& x, float& y) const {
    int32_t manifold = 0, point = 0;
    // `n` counts through the points of all manifolds in the record; the search turns it into a
    // manifold and a point within it. On false, x and y are left as they were.
    if (!IsCurrentFor(instance) || !PhysicsContact_FindPoint(m_current->record, n, manifold, point)) return false;
    const PhysicsWorldManifold& world = m_current->record.worldManifolds[manifold];
    const float toPixels = float(1.0 / double(m_pixelToMetre));
    x = (point == 0 ? world.point1X : world.point2X) * toPixels;
    y = (point == 0 ? world.point1Y : world.point2Y) * toPixels;
    return true;
}

bool CPhysicsWorld::GetContactNormal(const CInstance* instance, int32_t n, float& x, float& y) const {
    int32_t manifold = 0, point = 0;
    if (!IsCurrentFor(instance) || !PhysicsContact_FindPoint(m_current->record, n, manifold, point)) return false;
    // A direction, so unlike the contact point it is not scaled to pixels.
    x = m_current->record.worldManifolds[manifold].normalX;
    y = m_current->record.worldManifolds[manifold].normalY;
    return true;
}

// ---- module ----

void Physics_InstallAssertHandler() { PhysicsAdapter_SetAssertHook(ReportAssertion); }

void Physics_StartHook() {}

void Physics_Reset() {
    PhysicsFixture_DeleteAll();
    PhysicsJoint_DeleteAll();
    // Goes last, so that an assertion raised while the fixtures and joints are deleted is still
    // reported.
    PhysicsAdapter_SetAssertHook(nullptr);
}
