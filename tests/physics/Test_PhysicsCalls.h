// The physics builtins called as scripts call them, in a current room of stand-in objects and
// instances, with the instance layer's scene and hooks in place.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "common/Test_BuiltinCall.h"
#include "common/Test_InstanceWorld.h"
#include "core/Error_Runtime.h"
#include "instance/Instance_Physics.h"
#include "physics/Physics_Services.h"
#include "physics/Test_PhysicsDevice.h"
#include "render/Test_RenderSupport.h"

namespace physicstest {

class PhysicsCalls : public ::testing::Test {
protected:
    void SetUp() override {
        Code_Function_Free();
        Physics_RegisterFunctions();
        Instance_InstallPhysicsHooks(nullptr);
        Runtime_Error_SetCapture(true);
        Runtime_Error_ClearFlag();
    }
    void TearDown() override {
        Instance_StandInReset();
        Physics_Reset();
        Code_Function_Free();
        Runtime_Error_Reset();
        Physics_InstallHooks({});
        Physics_InstallScene({});
    }

    // The builtin's result (-12345 when it is not a real).
    static double Call(const char* name, std::initializer_list<double> values, CInstance* self = nullptr) {
        std::vector<ScriptValue> args;
        for (double v : values) args.push_back(calltest::Num(v));
        return calltest::Call(name, std::move(args), self).Real();
    }
    // The builtin's result and the error it reported ("" for none).
    static std::string Error(const char* name, std::initializer_list<double> values, CInstance* self = nullptr) {
        Runtime_Error_ClearFlag();
        Call(name, values, self);
        return TakeError();
    }
    static std::string TakeError() {
        const std::string text = Runtime_Error_Flag() ? Runtime_Error_Text() : "";
        Runtime_Error_ClearFlag();
        return text;
    }

    // A device on the recording back end for 640 x 480, as start-up makes it, and back to OpenGL.
    static void StartRecording() { ASSERT_TRUE(StartRecordingDevice()); }
    static void StopRecording() {
        GR_ResetState();
        Runner_ResetOptions();
        OS_Gfx_UseBackend(OS_GfxBackend::OpenGL);
    }

    // A room (made by the first instance) with a world of the scale.
    CInstance* RoomWithWorld(int32_t object, float scale = 0.1f) {
        CInstance* first = Room_StandInAddInstance(object);
        Call("physics_world_create", {scale});
        return first;
    }
    static CPhysicsWorld* World() { return Room_Current() ? Room_Current()->physicsWorld : nullptr; }
    static CInstance* At(CInstance* instance, float x, float y) {
        instance->x = x;
        instance->y = y;
        return instance;
    }
    // A box fixture of half size `half` pixels and the density, bound to the instance; its index.
    static double BindBox(CInstance* instance, float half, float density) {
        const double fixture = Call("physics_fixture_create", {});
        Call("physics_fixture_set_box_shape", {fixture, half, half});
        Call("physics_fixture_set_density", {fixture, density});
        const double index = Call("physics_fixture_bind", {fixture, double(instance->id)});
        Call("physics_fixture_delete", {fixture});
        return index;
    }
};

}  // namespace physicstest
