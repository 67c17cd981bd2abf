// Paths, grids and timelines in a running game built with the writer: an instance follows a smooth
// path from the image at its speed, one routed by mp_grid_path goes round a wall to its goal, and
// a timeline from the image runs its event and a script added at run time at their steps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/Test_LoopGame.h"
#include "core/Error_Runtime.h"
#include "core/Event_Context.h"
#include "instance/Event_Perform.h"
#include "instance/Instance_Core.h"
#include "instance/Instance_IdMap.h"
#include "room/Room_Path.h"
#include "writer/Writer_Paths.h"
#include "writer/Writer_Timelines.h"

namespace {

using namespace looptest;

constexpr int32_t kWalker = 100001, kRouter = 100002, kClock = 100003;
constexpr double kWalkSpeed = 4, kRouteSpeed = 8;

void AddChunks(qxwriter::ImageWriter& writer, const std::function<int32_t(const std::string&)>& code) {
    qxwriter::PathInfo smooth;
    smooth.name = "path_smooth";
    smooth.kind = 1;
    smooth.closed = false;
    smooth.points = {{100, 100, 100}, {300, 100, 100}, {300, 300, 100}};
    qxwriter::PathInfo route;
    route.name = "path_route";
    qxwriter::AddPathChunk(writer, {smooth, route});

    qxwriter::TimelineInfo timeline;
    timeline.name = "tl_main";
    timeline.moments = {{3, qxwriter::ObjectEventInfo{0, {code("tl_main_3")}}}};
    qxwriter::AddTimelineChunk(writer, {timeline});
}

struct Moment {
    std::string code;
    float position;
    int32_t eventType;
};

TEST(RouteGame, PathsGridsAndTimelinesDriveInstances) {
    GameSpec spec;
    spec.objects = {{"obj_walker", {{ev_create, 0}}}, {"obj_router", {{ev_create, 0}}}, {"obj_clock", {{ev_create, 0}}}};
    RoomSpecNamed room;
    room.name = "room_routes";
    room.instances = {{0, 0, "obj_walker", kWalker}, {40, 40, "obj_router", kRouter}, {0, 0, "obj_clock", kClock}};
    spec.rooms = {room};
    spec.scripts = {"scr_moment"};
    spec.chunks = AddChunks;
    LoopGame game(spec);

    const int32_t smooth = 0, route = 1;
    game.On("obj_walker_0_0", [](CInstance* self, CInstance*) {
        CallBuiltin("path_start", self, self, {0, kWalkSpeed, 0, 1});
    });
    double found = -1;
    game.On("obj_router_0_0", [&](CInstance* self, CInstance*) {
        // 20 x 20 cells of 16 pixels; a wall down column 10 with a gap in the last four rows.
        const double grid = CallBuiltin("mp_grid_create", self, self, {0, 0, 20, 20, 16, 16});
        CallBuiltin("mp_grid_add_rectangle", self, self, {grid, 160, 0, 175, 255});
        found = CallBuiltin("mp_grid_path", self, self, {grid, double(route), self->x, self->y, 280, 40, 1});
        CallBuiltin("path_start", self, self, {double(route), kRouteSpeed, 0, 1});
    });
    game.On("obj_clock_0_0", [](CInstance* self, CInstance*) {
        CallBuiltin("timeline_moment_add_script", self, self, {0, 6, 0});
        self->timeline_index = 0;
        self->timeline_running = true;
    });
    std::vector<Moment> moments;
    auto record = [&](const std::string& code) {
        return [&moments, code](CInstance* self, CInstance*) {
            moments.push_back({code, self->timeline_position, g_EventContext.type});
        };
    };
    game.On("tl_main_3", record("tl_main_3"));
    game.On("scr_moment", record("scr_moment"));
    ASSERT_TRUE(game.Start()) << game.Console();
    EXPECT_EQ(found, 1);
    EXPECT_STREQ(ErrorServices_Get().timelineName(0), "tl_main");

    const CPath& path = *Path_Data(smooth);
    ASSERT_GT(path.Computed().size(), 3u) << "a smooth path bends through computed points";
    CInstance* walker = Instance_FindById(kWalker);
    CInstance* router = Instance_FindById(kRouter);
    EXPECT_EQ(walker->x, 100);
    EXPECT_EQ(walker->y, 100);
    const auto frames = int32_t(std::ceil(path.GetLength() / kWalkSpeed));
    for (int32_t frame = 1; frame <= frames; ++frame) {
        game.Frames(1);
        const float t = std::min(1.0f, float(frame * kWalkSpeed / path.GetLength()));
        EXPECT_NEAR(walker->x, path.GetX(t), 0.01) << "frame " << frame;
        EXPECT_NEAR(walker->y, path.GetY(t), 0.01) << "frame " << frame;
    }
    EXPECT_EQ(walker->x, 300);
    EXPECT_EQ(walker->y, 300);

    // The route went through the gap below the wall; the router gets there by its speed.
    const CPath& routed = *Path_Data(route);
    bool belowTheWall = false;
    for (int32_t i = 0; i < routed.GetCount(); ++i) belowTheWall |= routed.GetPoint(i).y >= 256;
    EXPECT_TRUE(belowTheWall);
    game.Frames(int32_t(std::ceil(routed.GetLength() / kRouteSpeed)) + 1);
    EXPECT_EQ(router->x, 280);
    EXPECT_EQ(router->y, 40);

    ASSERT_EQ(moments.size(), 2u);
    EXPECT_EQ(moments[0].code, "tl_main_3");
    EXPECT_EQ(moments[0].position, 3);
    EXPECT_EQ(moments[0].eventType, EVENT_TYPE_TIMELINE);
    EXPECT_EQ(moments[1].code, "scr_moment");
    EXPECT_EQ(moments[1].position, 6);
}

}  // namespace
