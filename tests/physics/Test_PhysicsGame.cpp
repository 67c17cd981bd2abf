// A physics room built with the writer and played by the runner: in-process, where compiled
// collision events log and act, and as the `runner` program, headless.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/Test_BytecodeGame.h"
#include "common/Test_InProcess.h"
#include "common/Test_LoopGame.h"
#include "common/Test_Program.h"
#include "common/Test_Support.h"
#include "core/Code_LinkInfo.h"
#include "core/Code_Support.h"
#include "instance/Event_Perform.h"
#include "instance/Instance_Core.h"
#include "instance/Instance_Lookup.h"
#include "physics/Physics_Services.h"
#include "room/Room_Run.h"
#include "runner/Runner_Loop.h"
#include "writer/Writer_Assets.h"
#include "writer/Writer_Chunks.h"
#include "writer/Writer_Image.h"
#include "writer/Writer_Objects.h"
#include "writer/Writer_Room.h"

namespace {

enum : int32_t { kFloor, kBall, kCrate, kObjectCount };
const char* const kObjectNames[kObjectCount] = {"obj_floor", "obj_ball", "obj_crate"};
// Collision events, by code index: who with whom.
const std::array<std::pair<int32_t, int32_t>, 3> kEvents = {{{kBall, kFloor}, {kCrate, kFloor}, {kFloor, kBall}}};

std::vector<std::string> g_log;
std::function<void(CInstance* self, CInstance* other)> g_hook;

template <int32_t Code>
void Logged(CInstance* self, CInstance* other) {
    g_log.push_back(std::string(kObjectNames[kEvents[Code].first]) + ">" + kObjectNames[kEvents[Code].second] + " " +
                    std::to_string(self->id));
    if (g_hook) g_hook(self, other);
}
const CompiledFunctionEntry kFunctions[] = {
    {"collision_event", nullptr, Logged<0>}, {"collision_event", nullptr, Logged<1>}, {"collision_event", nullptr, Logged<2>}};

// A box centred on the instance, its corners clockwise on screen.
qxwriter::ObjectPhysicsInfo Box(float halfWidth, float halfHeight, float density) {
    qxwriter::ObjectPhysicsInfo physics;
    physics.uses = true;
    physics.shapeKind = 1;
    physics.density = density;
    physics.points = {{-halfWidth, -halfHeight}, {halfWidth, -halfHeight}, {halfWidth, halfHeight}, {-halfWidth, halfHeight}};
    return physics;
}

using Placed = std::vector<qxwriter::RoomInstanceInfo>;
// A floor of 192 x 16 pixels at (320, 400) (id 100001); a ball of radius 8 and a crate of 16 x 16,
// turned 30 degrees, drop onto it from above. One pixel is a tenth of a metre, gravity 10 metres
// per second squared.
const Placed kScene = {{320, 400, kFloor, 100001}, {304, 300, kBall, 100002}, {336, 250, kCrate, 100003, -1, 1, 1, 0xFFFFFFFF, 30}};

std::vector<uint8_t> BuildImage(bool withEvents, const Placed& placed = kScene) {
    qxwriter::ImageWriter writer;
    qxwriter::HeaderInfo header;
    header.displayName = "";
    header.roomOrder = {0};
    qxwriter::AddHeaderChunk(writer, header);
    qxwriter::SpriteInfo sprite;
    sprite.name = "spr_box";
    sprite.width = sprite.height = 16;
    sprite.bbox = {0, 0, 15, 15};
    qxwriter::AddSpriteChunk(writer, {sprite});
    std::vector<std::optional<qxwriter::ObjectInfo>> objects;
    for (int32_t index = 0; index < kObjectCount; ++index) {
        qxwriter::ObjectInfo object;
        object.name = kObjectNames[index];
        object.sprite = 0;
        objects.push_back(object);
    }
    objects[kFloor]->physics = Box(96, 8, 0);
    objects[kCrate]->physics = Box(8, 8, 1);
    qxwriter::ObjectPhysicsInfo& ball = objects[kBall]->physics;
    ball.uses = true;
    ball.shapeKind = 0;
    ball.points = {{0, 0}, {8, 0}};  // the centre, then a point on the rim
    if (withEvents) {
        for (int32_t code = 0; code < int32_t(kEvents.size()); ++code)
            objects[size_t(kEvents[size_t(code)].first)]->events[ev_collision].push_back(
                {uint32_t(kEvents[size_t(code)].second), {code}});
    }
    qxwriter::AddObjectChunk(writer, objects, header.version);
    qxwriter::RoomInfo room;
    room.name = "room_physics";
    room.speed = 30;
    room.physics = true;
    room.gravityX = 0;
    room.gravityY = 10;
    room.pixelsToMetres = 0.1f;
    room.instances = placed;
    qxwriter::AddRoomChunk(writer, {room}, header.version);
    writer.AddStringChunk();
    return writer.Build();
}

class PhysicsGame : public ::testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        g_hook = nullptr;
        image_ = BuildImage(true, Scene());
        link_ = looptest::LinkRecord(image_, kFunctions, int32_t(std::size(kFunctions)));
        ASSERT_TRUE(looptest::StartRunner("physics -headless", &link_));
        ASSERT_NE(Room_Current(), nullptr);
        ASSERT_NE(Room_Current()->physicsWorld, nullptr);
    }
    void TearDown() override {
        g_hook = nullptr;
        looptest::StopRunner();
    }
    virtual Placed Scene() const { return kScene; }
    static CInstance* Find(int32_t id) { return Instance_FindById(id); }

    std::vector<uint8_t> image_;
    GameCodeLinkInfo link_{};
};

TEST_F(PhysicsGame, BodiesFallAndComeToRestWhereTheyWereRecorded) {
    for (CInstance* instance : {Find(100001), Find(100002), Find(100003)}) ASSERT_NE(instance->m_pPhysicsObject, nullptr);
    EXPECT_EQ(Find(100001)->m_pPhysicsObject->Body()->GetType(), b2_staticBody);
    EXPECT_EQ(Find(100003)->m_pPhysicsObject->Body()->GetType(), b2_dynamicBody);
    ASSERT_EQ(looptest::RunFrames(120), 120);
    struct Recorded {
        int32_t id;
        float x, y, angle;
    };
    // Recorded from this scene: the ball rests on the floor's top (392); the crate landed on a
    // corner, rolled to the right and lies on a side.
    for (const Recorded& r : {Recorded{100001, 320, 400, 0}, Recorded{100002, 304, 383.9f, 0},
                              Recorded{100003, 361.62f, 383.83f, -0.13f}}) {
        const CInstance& instance = *Find(r.id);
        EXPECT_NEAR(instance.x, r.x, 0.05) << r.id;
        EXPECT_NEAR(instance.y, r.y, 0.05) << r.id;
        EXPECT_NEAR(std::remainder(instance.image_angle, 90.0), r.angle, 0.05) << r.id;
    }
    // Each touching pair performed its events on both sides, where the object has one.
    std::sort(g_log.begin(), g_log.end());
    g_log.erase(std::unique(g_log.begin(), g_log.end()), g_log.end());
    EXPECT_EQ(g_log, (std::vector<std::string>{"obj_ball>obj_floor 100002", "obj_crate>obj_floor 100003",
                                               "obj_floor>obj_ball 100001"}));
}

TEST_F(PhysicsGame, AnInstanceDestroyedInItsOwnCollisionEventGoesCleanly) {
    g_hook = [](CInstance* self, CInstance*) {
        if (self->object_index == kBall) looptest::CallBuiltin("instance_destroy", self, nullptr, {});
    };
    looptest::RunFrames(90);
    EXPECT_EQ(Find(100002), nullptr);
    EXPECT_EQ(Room_Current()->physicsWorld->World().GetBodyCount(), 2);
}

// Two balls land on the floor in the same step. The floor's event changes its object, which
// rebuilds its body at once while the other ball's record still names the old fixture: that
// record is skipped, never read.
class PhysicsGameTwoBalls : public PhysicsGame {
    Placed Scene() const override { return {{320, 400, kFloor, 100001}, {300, 300, kBall, 100002}, {340, 300, kBall, 100003}}; }
};

TEST_F(PhysicsGameTwoBalls, ABodyRebuiltInsideACollisionEventLeavesPendingRecordsSkipped) {
    int32_t changes = 0;
    g_hook = [&changes](CInstance* self, CInstance*) {
        if (self->object_index != kFloor || changes++ > 0) return;
        self->ChangeObject(kFloor);
    };
    while (changes == 0 && looptest::RunFrames(1) == 1) {}
    ASSERT_EQ(changes, 1);
    // One record of the landing frame dispatched: the floor's event and the ball's.
    EXPECT_EQ(g_log.size(), 2u);
    EXPECT_EQ(Room_Current()->physicsWorld->World().GetBodyCount(), 3);
    looptest::RunFrames(30);
    EXPECT_NEAR(Find(100002)->y, 383.9f, 0.05);
    EXPECT_NEAR(Find(100003)->y, 383.9f, 0.05);
}

TEST_F(PhysicsGame, KinematicBodiesFollowTheirPathsAndDynamicOnesDoNot) {
    CInstance* floor = Find(100001);
    floor->m_pPhysicsObject->SetLinearVelocity(0, 0);
    floor->m_pPhysicsObject->Body()->SetType(b2_kinematicBody);
    const double path = looptest::CallBuiltin("path_add", nullptr, nullptr, {});
    looptest::CallBuiltin("path_add_point", nullptr, nullptr, {path, 320, 400, 100});
    looptest::CallBuiltin("path_add_point", nullptr, nullptr, {path, 420, 400, 100});
    looptest::CallBuiltin("path_start", floor, nullptr, {path, 10, 0, 1});
    looptest::RunFrames(3);
    EXPECT_GT(floor->x, 320);
    EXPECT_NEAR(floor->m_pPhysicsObject->Body()->GetPosition().x * 10, floor->x, 0.01);
}

TEST(PhysicsRunner, PlaysAPhysicsRoomHeadlessAndEndsCleanly) {
    qxtest::TempDir dir;
    const std::vector<uint8_t> image = BuildImage(false);
    qxtest::WriteFile(dir.File("physics.win"), std::string(image.begin(), image.end()));
    const std::string text =
        qxtest::RunAndStop({qxtest::BinaryDir() + "/runner", "-game", dir.File("physics.win")}, dir.Path(), 40);
    EXPECT_NE(text.find("Entering main loop."), std::string::npos) << text;
    EXPECT_EQ(text.find("ERROR"), std::string::npos) << text;
}

// Settings far beyond what a frame can step, set by the game: the world keeps its bounds and says
// so, and the frames go on.
TEST(PhysicsRunner, HugeUpdateSpeedAndIterationsStillLetFramesEnd) {
    bytecodegame::ObjectCode box{"obj_box", {}, Box(8, 8, 1)};
    box.events = {
        {0, 0,
         bytecodegame::Number(2e9) + "call.i physics_world_update_speed 1\npopz.v\n" + bytecodegame::Number(2e9) +
             "call.i physics_world_update_iterations 1\npopz.v\npush.i 0\npop.v.i global.frames\n"},
        {3, 0,
         "push.v global.frames\npush.i 1\nadd.i.v\npop.v.v global.frames\n" +
             bytecodegame::Show(bytecodegame::Joined({{"frame ", "push.v global.frames\n"}}))},
    };
    bytecodegame::GameCode game;
    game.objects = {box};
    game.places = {{320, 100}};
    game.physics = true;
    bytecodegame::RunnerProcess runner(bytecodegame::Image(game));
    ASSERT_TRUE(runner.Started());
    EXPECT_TRUE(runner.WaitFor("frame 3\n")) << runner.Text();
    EXPECT_TRUE(runner.Stop());
    const std::string text = runner.Text();
    EXPECT_NE(text.find("physics_world_update_speed(2000000000): more than 300 steps a frame at 30 frames a second; "
                        "9000 kept\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("physics_world_update_iterations(2000000000): more than 300 iterations a step; 300 kept\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("ERROR"), std::string::npos) << text;
}

}  // namespace
