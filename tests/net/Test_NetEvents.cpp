// Networking events through whole frames of a compiled test game: performed during the frame's
// network stage on every instance of the objects that have "other" event 68, with the shared map
// in async_load only while they run.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/Test_LoopGame.h"
#include "core/Async_EventKind.h"
#include "data/DS_Map.h"
#include "data/DS_Pool.h"
#include "instance/Event_Perform.h"
#include "net/Net_Api.h"
#include "net/Net_Table.h"
#include "net/Test_NetSupport.h"
#include "runner/Async_Requests.h"

namespace {

using namespace looptest;
using Log = std::vector<std::string>;

// Plays a one-room game with two instances of obj_net, which has the event, and one of obj_plain,
// which does not, so the log shows which instances a networking event reaches and in what order.
// The test hooks the event's code, connects a peer to a raw server, runs one frame, and then
// checks both the log and what the hook saw.
GameSpec NetworkGame() {
    GameSpec spec;
    spec.objects = {{"obj_net", {{ev_other, ASYNC_NETWORKING}}}, {"obj_plain", {}}};
    RoomSpecNamed room;
    room.name = "room0";
    room.instances = {{0, 0, "obj_net", 100001}, {0, 0, "obj_plain", 100002}, {0, 0, "obj_net", 100003}};
    spec.rooms = {room};
    return spec;
}

TEST(NetEvents, ARawServersConnectionReachesEachInstanceWithTheMapInAsyncLoad) {
    LoopGame game(NetworkGame());
    std::vector<std::map<std::string, double>> seen;
    int32_t map = -1;
    game.On("obj_net_7_68", [&](CInstance*, CInstance*) {
        map = Async_LoadMap();
        std::map<std::string, double> reals;
        // Text entries are skipped. The reals are copied here because async_load is -1 again by
        // the time the checks run.
        if (const CDS_Map* m = DS_GetMap(map))
            for (const DS_MapNode* node = m->First(); node; node = m->Next(node))
                if (node->value.value.Kind() == VALUE_REAL) reals[node->value.key.GetText()] = node->value.value.real;
        seen.push_back(reals);
    });
    ASSERT_TRUE(game.Start());
    // Drops what start-up logged, so the next TakeLog holds the events of the one frame below.
    game.TakeLog();

    const int32_t port = nettest::FreePort();
    const int32_t server = Network_CreateServer(0, port, 4, true);
    ASSERT_GE(server, 0);
    nettest::Peer peer = nettest::ConnectTo(port);
    game.Frames(1);
    EXPECT_EQ(game.TakeLog(), (Log{"obj_net_7_68 100001", "obj_net_7_68 100003"}));
    // One copy for each obj_net instance: the single connection event ran twice.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0]["type"], NETWORK_EVENT_CONNECT);
    EXPECT_EQ(seen[0]["id"], server);
    EXPECT_EQ(seen[0]["port"], port);
    EXPECT_EQ(Async_LoadMap(), -1);
    EXPECT_NE(DS_GetMap(map), nullptr) << "the shared map stays for the next event";
    EXPECT_EQ(DS_GetMap(map)->BucketCount(), 8);
}

}  // namespace
