// A physics world on its own, without rooms or instances: stand-in instances that only hold a
// place and a body, and hooks that log what the world asks of the layer above.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "core/Error_Runtime.h"
#include "physics/Test_PhysicsThings.h"

namespace physicstest {

// Errors are captured, not shown, while a test runs; and every thing's body goes with the test.
class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallHooks();
        Runtime_Error_SetCapture(true);
        Runtime_Error_ClearFlag();
    }
    void TearDown() override {
        for (Thing& thing : things_) {
            delete thing.body;
            thing.body = nullptr;
        }
        Runtime_Error_ClearFlag();
        Runtime_Error_SetCapture(false);
        Physics_InstallHooks({});
    }
    Thing& Make(int32_t object, float x, float y) {
        Thing& thing = things_.emplace_back();
        thing.object = object;
        thing.x = x;
        thing.y = y;
        return thing;
    }
    // A body of the object at (x, y) pixels from a circle of `radius` pixels (scale 1 world).
    Thing& Ball(CPhysicsWorld& world, int32_t object, float x, float y, float radius = 1, float density = 1) {
        Thing& thing = Make(object, x, y);
        CPhysicsFixture* fixture = PhysicsFixture_Create();
        fixture->SetCircleShape(radius * world.m_pixelToMetre);
        fixture->m_definition.density = density;
        Bind(world, fixture, thing);
        PhysicsFixture_Delete(fixture->m_id);
        return thing;
    }
    Thing& Box(CPhysicsWorld& world, int32_t object, float x, float y, float half, float density) {
        Thing& thing = Make(object, x, y);
        CPhysicsFixture* fixture = PhysicsFixture_Create();
        fixture->SetBoxShape(half * world.m_pixelToMetre, half * world.m_pixelToMetre);
        fixture->m_definition.density = density;
        Bind(world, fixture, thing);
        PhysicsFixture_Delete(fixture->m_id);
        return thing;
    }
    std::string ErrorText() const { return Runtime_Error_Flag() ? Runtime_Error_Text() : ""; }

    std::deque<Thing> things_;
};

}  // namespace physicstest
