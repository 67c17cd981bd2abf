// A room's physics world: the library world plus the runner's state beside it (the frame's
// contact records, the step settings, the 32 collision categories, the particle-group template).
// The world works in metres, scripts in room pixels (metres = pixels x scale); angles are radians
// in the world, degrees for scripts.
//
// The world sits below the instances: what it needs of them (the collision pairs and parents of
// objects, writing a body's place back to its instance, performing collision events, stepping
// paths) comes through the hooks the instance layer installs.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "physics/Physics_Contacts.h"
#include "physics/Physics_Debug.h"
#include "physics/Physics_Fixture.h"
#include "physics/Physics_Object.h"
#include "physics/Physics_Particle.h"

class CInstance;
class CPhysicsJoint;
class IBuffer;

struct PhysicsHooks {
    // The objects that share a collision pair with `object` (itself for a pair with itself), in
    // the pair table's order.
    void (*objectPartners)(int32_t object, std::vector<int32_t>& partners) = nullptr;
    // The object's parent when it has one that exists, else -1.
    int32_t (*objectParent)(int32_t object) = nullptr;
    std::string (*objectName)(int32_t object) = nullptr;
    // The body's place for its instance: pixels and the image angle in degrees.
    void (*writeBack)(CInstance* instance, float x, float y, float imageAngle) = nullptr;
    // The collision events of a pair of instances, both ways.
    void (*collide)(CInstance* a, CInstance* b) = nullptr;
    // The pre-pass of a frame in which instances follow paths.
    void (*stepPaths)(CPhysicsWorld& world) = nullptr;
    // The world is going away: the instance's physics object (already without body) is deleted.
    void (*dropBody)(CInstance* instance) = nullptr;
};
void Physics_InstallHooks(const PhysicsHooks& hooks);
const PhysicsHooks& Physics_Hooks();

// What binding needs to know of the instance a fixture is bound to.
struct PhysicsBindTarget {
    CInstance* instance = nullptr;
    int32_t objectIndex = -1;
    const char* objectName = "";
    float x = 0, y = 0;      // pixels
    float imageAngle = 0;    // degrees
    CPhysicsObject** body = nullptr;  // the instance's physics object, made here when null
};

struct PhysicsCategory {
    int32_t object = -1;  // -1: free
    uint32_t categoryBits = 0;
    uint32_t maskBits = 0;
};
constexpr int32_t PHYSICS_CATEGORY_COUNT = 32;

// The most steps one frame takes, and the most iterations of a step: far beyond what a game needs,
// and few enough that no setting stalls a frame.
constexpr int32_t PHYSICS_MAX_SUBSTEPS = 300;
constexpr int32_t PHYSICS_MAX_ITERATIONS = 300;

class CPhysicsWorld {
public:
    CPhysicsWorld(float scale, int32_t updateSpeed);
    // Settings and gravity of the template; no bodies, categories or pause.
    explicit CPhysicsWorld(const CPhysicsWorld& from);
    ~CPhysicsWorld();
    CPhysicsWorld& operator=(const CPhysicsWorld&) = delete;

    // One frame: the path pre-pass, the sub-steps, write-back and collision events.
    void Update(int32_t rate, bool anyOnPath);
    // The settings of physics_world_update_speed and physics_world_update_iterations: an update
    // speed that would take more than PHYSICS_MAX_SUBSTEPS steps a frame at `rate` frames a second,
    // or more than PHYSICS_MAX_ITERATIONS iterations, keeps the bound, and the console says so.
    void SetUpdateSpeed(int32_t speed, int32_t rate);
    void SetIterations(int32_t iterations);
    // A non-zero gravity wakes every sleeping dynamic body.
    void SetGravity(float x, float y);
    void DestroyBody(CPhysicsObject* object);

    // Whether a fixture of `object`'s body, placed at (x, y) metres turned by `angle` radians,
    // overlaps a fixture of `other`'s body where that body is now; false when either has none.
    bool TestOverlap(const CPhysicsObject* object, const CPhysicsObject* other, float x, float y, float angle) const;

    // The fixture index on the target's body (made first when it has none), or -1.
    int32_t BindFixture(CPhysicsFixture* fixture, const PhysicsBindTarget& target, float offsetX, float offsetY);

    int32_t GetObjectCategory(int32_t object);
    int32_t AssignCategory(int32_t object);
    void RefreshFilters();
    const PhysicsCategory& Category(int32_t index) const { return m_categories[index]; }

    // ---- joints: positions and lengths in pixels, angles in degrees; the new joint's id, or -1
    // (reported) for a value the library cannot take ----
    int32_t CreateDistanceJoint(CPhysicsObject* a, CPhysicsObject* b, float x1, float y1, float x2, float y2,
                                bool collide);
    int32_t CreateRopeJoint(CPhysicsObject* a, CPhysicsObject* b, float x1, float y1, float x2, float y2,
                            float maxLength, bool collide);
    int32_t CreateRevoluteJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float lower, float upper,
                                bool limit, float maxTorque, float speed, bool motor, bool collide);
    int32_t CreatePrismaticJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float axisX, float axisY,
                                 float lower, float upper, bool limit, float maxForce, float speed, bool motor,
                                 bool collide);
    // The local anchors are metres in each body's frame.
    int32_t CreatePulleyJoint(CPhysicsObject* a, CPhysicsObject* b, float ground1X, float ground1Y, float ground2X,
                              float ground2Y, float local1X, float local1Y, float local2X, float local2Y, float ratio,
                              bool collide);
    int32_t CreateWheelJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float axisX, float axisY,
                             bool motor, float maxTorque, float speed, float frequency, float dampingRatio,
                             bool collide);
    // -1 without a message unless both joints are revolute or prismatic.
    int32_t CreateGearJoint(CPhysicsObject* a, CPhysicsObject* b, const CPhysicsJoint& joint1,
                            const CPhysicsJoint& joint2, float ratio);
    int32_t CreateWeldJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float referenceAngle,
                            float frequency, float dampingRatio, bool collide);
    int32_t CreateFrictionJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float maxForce,
                                float maxTorque, bool collide);
    // Nothing for an id without a record.
    void DeleteJoint(int32_t id);

    // The library draws what the flags (PHYSICS_DEBUG_*) ask for, at once; it never draws on its
    // own.
    void DrawDebug(uint32_t flags);

    // ---- particles (Physics_ParticleDraw.cpp) ----
    // Writes the particles first .. end - 1 (the chosen values of each, in pixels) and puts the
    // buffer's cursor back; nothing unless 0 <= first < count and first <= end <= count.
    void WriteParticleData(IBuffer& buffer, uint32_t flags, int32_t first, int32_t end) const;
    // The matching particles (flags 0 or meeting the mask, of the category unless it is 0) as the
    // sprite's frame, in each particle's colour; or, in the Ext form, scaled, turned (degrees) and
    // in one colour and alpha.
    void DrawParticles(uint32_t typeMask, int32_t category, int32_t sprite, int32_t subImage) const;
    void DrawParticlesExt(uint32_t typeMask, int32_t category, int32_t sprite, int32_t subImage, float xScale,
                          float yScale, float angle, int32_t colour, float alpha) const;

    // ---- contacts ----
    void AddContact(b2Contact* contact) { m_contacts.Push(contact); }
    void DispatchCollisionEvents();
    void ForgetFixture(const PhysicsFixtureGroup* fixture);
    int32_t GetContactPointCount(const CInstance* instance) const;
    bool GetContactPoint(const CInstance* instance, int32_t n, float& x, float& y) const;
    bool GetContactNormal(const CInstance* instance, int32_t n, float& x, float& y) const;

    b2World& World() { return *m_world; }
    const PhysicsContactStack& Contacts() const { return m_contacts; }

    int32_t m_updateSpeed = 0;
    int32_t m_iterations = 10;
    float m_pixelToMetre = 0.1f;  // the scale: metres per pixel
    bool m_paused = false;
    PhysicsParticleGroupTemplate m_particleGroupTemplate;
    PhysicsParticleSystem m_particles;

private:
    struct CurrentContact {
        PhysicsContactRecord record;
        CInstance* a = nullptr;
        CInstance* b = nullptr;
    };

    void Build(float scale, int32_t updateSpeed, const b2Vec2& gravity);
    int32_t FindCategoryOwner(int32_t object, size_t partnerCount);
    void RecordPreviousPositions();
    void SyncInstances();
    // Whether the instance is one of the current contact's two.
    bool IsCurrentFor(const CInstance* instance) const;
    CPhysicsObject* MakeBody(CPhysicsFixture* fixture, const PhysicsBindTarget& target, int32_t category, float ox,
                             float oy);

    PhysicsContactStack m_contacts;
    const CurrentContact* m_current = nullptr;
    std::unique_ptr<b2World> m_world;
    std::unique_ptr<CRunnerContactListener> m_listener;
    std::unique_ptr<CRunnerDestructionListener> m_destructionListener;
    std::unique_ptr<CPhysicsDebugRender> m_debugRender;
    PhysicsContactFilter m_filter;
    PhysicsCategory m_categories[PHYSICS_CATEGORY_COUNT];
};

// The offset (pixels) turned by `angle` radians.
b2Vec2 Physics_RotateOffset(float x, float y, float angle);

// The "-debug" hook: a failed check of the library's becomes a non-fatal runtime error.
void Physics_InstallAssertHandler();
// Start-up calls it once; nothing to do.
void Physics_StartHook();
void Physics_RegisterFunctions();
// Back to the start: no hooks' state to keep, fixture definitions deleted, the assertion hook
// removed.
void Physics_Reset();
