// HTTP results as a game sees them: through whole frames of a compiled test game, the HTTP event
// with its map in async_load (progress first, then the result, its headers map alive during the
// event), and backgrounds fetched from a loopback URL arriving with their image-loaded event.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

#include "assets/Background_Table.h"
#include "common/Test_HttpServer.h"
#include "common/Test_LoopGame.h"
#include "common/Test_BuiltinCall.h"
#include "common/Test_Support.h"
#include "data/DS_Map.h"
#include "instance/Event_Perform.h"
#include "runner/Async_Requests.h"

namespace {

using namespace looptest;

// What an event saw of async_load: its members as text, and the headers map's when it has one.
struct Seen {
    // The async event that was caught, ASYNC_IMAGE_LOADED or ASYNC_HTTP, so one list can hold both
    // kinds.
    int32_t subtype;
    std::map<std::string, std::string> members;
    // Stays empty when async_load has no response_headers member.
    std::map<std::string, std::string> headers;
};

// Walks the map node by node and copies it into plain strings, so the result can be read after the
// map is gone. An index with no map gives an empty result, not a failure.
std::map<std::string, std::string> Members(int32_t index) {
    std::map<std::string, std::string> members;
    if (const CDS_Map* map = DS_GetMap(index)) {
        for (const DS_MapNode* node = map->First(); node; node = map->Next(node)) {
            const ScriptValue& value = node->value.value;
            // A string value without text becomes "". Numbers lose their fraction through int64_t,
            // so a status of 200.0 reads "200" and -1.0 reads "-1", the texts the tests compare
            // with.
            members[node->value.key.GetText()] = value.Kind() == VALUE_STRING ? (value.GetText() ? value.GetText() : "")
                                                                              : std::to_string(int64_t(value.real));
        }
    }
    return members;
}

// Binary mode keeps the picture's bytes unchanged. A file that can't be opened gives an empty
// string, so the caller has to check for that.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class HttpGame : public ::testing::Test {
protected:
    // Switches proxies off for every host, so a proxy set in the environment can't catch the
    // loopback requests.
    void SetUp() override { setenv("no_proxy", "*", 1); }

    // Hooks both async events before the game starts. It returns void because ASSERT_TRUE can be
    // used only in such functions.
    void Start(LoopGame& game) {
        for (int32_t subtype : {ASYNC_IMAGE_LOADED, ASYNC_HTTP}) {
            // The name joins the object, 7 and the subtype, and has to match an event that Game()
            // gives obj_a. The subtype is captured by value because the loop variable ends with
            // its pass.
            game.On("obj_a_7_" + std::to_string(subtype), [this, subtype](CInstance*, CInstance*) {
                Seen seen{subtype, Members(Async_LoadMap()), {}};
                // The member is the index of a second map, turned to text by Members and back to a
                // number here. It is read inside the handler, while that map still exists.
                if (seen.members.count("response_headers"))
                    seen.headers = Members(std::atoi(seen.members["response_headers"].c_str()));
                // Adding may move the whole vector, so a pointer got from RunUntilResult holds
                // only until more events come or the list is cleared.
                seen_.push_back(seen);
            });
        }
        ASSERT_TRUE(game.Start());
    }
    // Runs frames until an event of the subtype with a final status (0 or -1) was seen.
    const Seen* RunUntilResult(LoopGame& game, int32_t subtype) {
        // Bounds the wait: 2000 turns with 2 ms of sleep each come to at least 4 seconds before
        // the result is given up as nullptr.
        for (int i = 0; i < 2000; ++i) {
            game.Frames(1);
            // Searches from the oldest event each time, so an earlier final result of the same
            // subtype is found first. A test that waits for a second one has to clear seen_
            // before.
            for (const Seen& seen : seen_)
                if (seen.subtype == subtype && seen.members.at("status") != "1") return &seen;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return nullptr;
    }

    // The smallest game that can hear the events: one object with both of them and one instance of
    // it in the only room.
    static GameSpec Game() {
        GameSpec spec;
        spec.objects = {{"obj_a", {{ev_other, ASYNC_IMAGE_LOADED}, {ev_other, ASYNC_HTTP}}}};
        RoomSpecNamed room;
        room.name = "room0";
        room.instances = {{0, 0, "obj_a", 100001}};
        spec.rooms = {room};
        return spec;
    }

    std::vector<Seen> seen_;
};

TEST_F(HttpGame, AGetArrivesAsTheHttpEventWithItsHeadersMap) {
    httptest::Server server([](const httptest::Request&) { return httptest::Response(200, "hello game", "X-Game: 1\r\n"); });
    LoopGame game(Game());
    Start(game);
    // The call object is kept because its return value is the request's id, compared below with
    // the id in the event.
    calltest::Call call("http_get", {calltest::Str(server.Url("/g").c_str())});
    const Seen* result = RunUntilResult(game, ASYNC_HTTP);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->members.at("id"), std::to_string(int64_t(call.Real())));
    EXPECT_EQ(result->members.at("result"), "hello game");
    EXPECT_EQ(result->members.at("status"), "0");
    EXPECT_EQ(result->members.at("http_status"), "200");
    EXPECT_EQ(result->headers.at("X-Game"), "1") << "the headers map lives through the event";
    // The result is told apart by its address, which still holds because no frame has run since it
    // was found.
    for (const Seen& seen : seen_)
        if (&seen != result) {
            EXPECT_EQ(seen.members.at("status"), "1") << "only progress comes before the result";
        }
}

TEST_F(HttpGame, BackgroundsFromUrlsArriveWithTheImageLoadedEvent) {
    const std::string png = ReadFile(std::string(QX_SOURCE_DIR) + "/content/backgrounds/menu_back.png");
    ASSERT_FALSE(png.empty());
    // The handler refers to png without copying it. png is declared first and so outlives the
    // server.
    httptest::Server server([&](const httptest::Request& r) {
        return r.target == "/menu.png" ? httptest::Response(200, png) : httptest::Response(404, "no such picture");
    });
    LoopGame game(Game());
    Start(game);

    calltest::Call add("background_add", {calltest::Str(server.Url("/menu.png").c_str()), calltest::Num(0), calltest::Num(0)});
    // The index is valid as soon as the call returns, before any frame has run.
    const int32_t added = int32_t(add.Real());
    ASSERT_TRUE(Background_IsValid(added));
    EXPECT_EQ(Background_Get(added)->GetWidth(), 0) << "empty until the picture arrives";
    const Seen* loaded = RunUntilResult(game, ASYNC_IMAGE_LOADED);
    ASSERT_NE(loaded, nullptr);
    // Compares the whole map, so an extra or lacking member fails the test too.
    EXPECT_EQ(loaded->members, (std::map<std::string, std::string>{{"filename", server.Url("/menu.png")},
                                                                   {"id", std::to_string(added)},
                                                                   {"http_status", "200"},
                                                                   {"status", "0"}}));
    EXPECT_EQ(Background_Get(added)->GetWidth(), 640);
    EXPECT_EQ(Background_Get(added)->GetHeight(), 480);

    // A missing picture: the event still comes; the background keeps what it had.
    seen_.clear();
    calltest::Call replace("background_replace",
                           {calltest::Num(added), calltest::Str(server.Url("/gone.png").c_str()), calltest::Num(0), calltest::Num(0)});
    // Without the clear above, this would return the first picture's event at once.
    const Seen* missing = RunUntilResult(game, ASYNC_IMAGE_LOADED);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->members.at("http_status"), "404");
    EXPECT_EQ(missing->members.at("id"), std::to_string(added));
    EXPECT_EQ(Background_Get(added)->GetWidth(), 640);
}

}  // namespace
