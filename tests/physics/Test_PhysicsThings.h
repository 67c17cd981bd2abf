// Stand-in instances and logging hooks for a physics world on its own; nothing here needs the
// test framework, so the fuzz target uses it too.
#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "physics/Physics_Services.h"

namespace physicstest {

// Stands in for an instance: the world never looks inside one.
struct Thing {
    int32_t object = 0;
    float x = 0, y = 0, imageAngle = 0;
    CPhysicsObject* body = nullptr;
    int32_t writeBacks = 0;
    CInstance* AsInstance() { return reinterpret_cast<CInstance*>(this); }
};
inline Thing& ThingOf(CInstance* instance) { return *reinterpret_cast<Thing*>(instance); }

struct Log {
    std::vector<std::pair<int32_t, int32_t>> pairs;  // the collision-pair table
    std::vector<int32_t> parents;                    // by object; -1 none
    std::vector<std::pair<Thing*, Thing*>> collisions;
    std::function<void(Thing&, Thing&)> onCollide;
    int32_t pathPasses = 0;
};
inline Log& TheLog() {
    static Log log;
    return log;
}

inline void InstallHooks() {
    TheLog() = Log{};
    PhysicsHooks hooks;
    hooks.objectPartners = [](int32_t object, std::vector<int32_t>& partners) {
        for (auto [a, b] : TheLog().pairs) {
            if (a == object) partners.push_back(b);
            else if (b == object) partners.push_back(a);
        }
    };
    hooks.objectParent = [](int32_t object) {
        const auto& parents = TheLog().parents;
        return object >= 0 && size_t(object) < parents.size() ? parents[size_t(object)] : -1;
    };
    hooks.objectName = [](int32_t object) { return "object" + std::to_string(object); };
    hooks.writeBack = [](CInstance* instance, float x, float y, float angle) {
        Thing& thing = ThingOf(instance);
        thing.x = x;
        thing.y = y;
        thing.imageAngle = angle;
        ++thing.writeBacks;
    };
    hooks.collide = [](CInstance* a, CInstance* b) {
        TheLog().collisions.emplace_back(&ThingOf(a), &ThingOf(b));
        if (TheLog().onCollide) TheLog().onCollide(ThingOf(a), ThingOf(b));
    };
    hooks.stepPaths = [](CPhysicsWorld&) { ++TheLog().pathPasses; };
    hooks.dropBody = [](CInstance* instance) {
        Thing& thing = ThingOf(instance);
        delete thing.body;
        thing.body = nullptr;
    };
    Physics_InstallHooks(hooks);
}

// What binding needs of the thing, as the instance layer fills it for an instance.
inline void FillTarget(Thing& thing, PhysicsBindTarget& target) {
    target.instance = thing.AsInstance();
    target.objectIndex = thing.object;
    target.objectName = "thing";
    target.x = thing.x;
    target.y = thing.y;
    target.imageAngle = thing.imageAngle;
    target.body = &thing.body;
}

inline int32_t Bind(CPhysicsWorld& world, CPhysicsFixture* fixture, Thing& thing, float ox = 0, float oy = 0) {
    PhysicsBindTarget target;
    FillTarget(thing, target);
    return world.BindFixture(fixture, target, ox, oy);
}

}  // namespace physicstest
