// The asynchronous request list through whole frames of a compiled test game: results completed
// on other threads, posted results, progress, delivery order, async_load's lifetime, and buffer
// saves and loads delivering their event.
#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/Test_LoopGame.h"
#include "common/Test_Support.h"
#include "core/Thread_Lock.h"
#include "data/Buffer_Async.h"
#include "data/Buffer_Table.h"
#include "data/DS_Map.h"
#include "instance/Event_Perform.h"
#include "instance/Instance_Core.h"
#include "os/OS_Files.h"
#include "os/Test_OSEnv.h"
#include "room/Room_Run.h"
#include "runner/Async_Requests.h"
#include "runner/Runner_Loop.h"

namespace {

using namespace looptest;
using Log = std::vector<std::string>;

// What an event saw of async_load: the index, and its members as text or real.
struct Seen {
    // -1 is also what Async_LoadMap gives once no event is running, so a Seen that was never
    // filled names no map.
    int32_t map = -1;
    bool onMainThread = false;
    // Copied out during the event, because the map behind async_load is freed as soon as the event
    // has run.
    std::map<std::string, std::string> members;
};

// Null text becomes "", and a real loses its fraction on the way to text, so 404.0 gives "404".
// The result no longer tells a real 1 from the string "1".
std::string MemberText(const ScriptValue& value) {
    if (value.Kind() == VALUE_STRING) return value.GetText() ? value.GetText() : "";
    return std::to_string(int64_t(value.real));
}

// Has to run inside an event. Outside one the index is -1, DS_GetMap finds nothing, and members
// stays empty.
Seen Look() {
    Seen seen;
    seen.map = Async_LoadMap();
    seen.onMainThread = Thread_IsMainThread();
    if (const CDS_Map* map = DS_GetMap(seen.map)) {
        for (const DS_MapNode* node = map->First(); node; node = map->Next(node))
            seen.members[node->value.key.GetText()] = MemberText(node->value.value);
    }
    return seen;
}

// obj_a has the events; obj_child inherits them; obj_plain has none.
GameSpec AsyncGame(std::vector<int32_t> subtypes) {
    std::vector<EventSpec> events;
    for (int32_t subtype : subtypes) events.push_back({ev_other, subtype});
    GameSpec spec;
    // The 0 given for obj_child is its parent's index in this list, so obj_a has to stay first.
    spec.objects = {{"obj_a", events}, {"obj_plain", {}}, {"obj_child", {}, 0}};
    RoomSpecNamed room;
    room.name = "room0";
    // Three of the four instances react. The ids interleave the objects so that tests can tell
    // object order (100001, 100004, 100003) from id order.
    room.instances = {{0, 0, "obj_a", 100001},
                      {0, 0, "obj_plain", 100002},
                      {0, 0, "obj_child", 100003},
                      {0, 0, "obj_a", 100004}};
    spec.rooms = {room};
    return spec;
}

// Code(62) gives "obj_a_7_62". The child's runs are logged under this name too, since it runs the
// code it inherits.
std::string Code(int32_t subtype) { return "obj_a_7_" + std::to_string(subtype); }

// A request finished by a worker: its map carries the http status and the bytes it received.
class WorkerRequest : public HTTP_REQ_CONTEXT {
public:
    WorkerRequest() : HTTP_REQ_CONTEXT("http://localhost/x", 0, &Result, nullptr, nullptr) {}

private:
    // Builds the final event's map and picks its subtype through the return value. The map is
    // handed over: the request list frees it after the event. Progress events don't come through
    // here; their members are different ones.
    static int32_t Result(HTTP_REQ_CONTEXT* request, void*, int32_t* mapIndex) {
        // The received bytes carry no terminator, while the pair below takes a C string. The copy
        // supplies one and lives until the map has been built. With no bytes received, the result
        // is "".
        const std::string body(request->m_data.begin(), request->m_data.end());
        *mapIndex = DS_CreateMapFromPairs({{"id", double(request->m_id), nullptr},
                                           {"http_status", double(request->m_httpStatus.load()), nullptr},
                                           {"result", 0, body.c_str()}});
        return ASYNC_HTTP;
    }
};

class AsyncRequests : public ::testing::Test {
protected:
    // The request list and its id counter are shared by the whole program, so each test resets
    // them before and after itself and leaves no waiting request to the next.
    void SetUp() override { Async_Reset(); }
    void TearDown() override { Async_Reset(); }

    // Each event records what it saw; the game's log records who ran it.
    void Watch(LoopGame& game, int32_t subtype) {
        // Each run adds one entry to seen_ and one to the game's log, so the two line up as long
        // as only one subtype is watched and listed.
        game.On(Code(subtype), [this](CInstance*, CInstance*) { seen_.push_back(Look()); });
    }

    // In the order the events ran. With three reacting instances, entries 0 to 2 belong to the
    // first event delivered and 3 to 5 to the second.
    std::vector<Seen> seen_;
};

TEST_F(AsyncRequests, AWorkerThreadsResultReachesEveryListedInstanceOnTheMainThread) {
    LoopGame game(AsyncGame({ASYNC_HTTP}));
    Watch(game, ASYNC_HTTP);
    ASSERT_TRUE(game.Start());
    game.TakeLog();

    // The list takes ownership. The raw pointer is good only while the request is listed, which
    // ends with the delivery of its result.
    HTTP_REQ_CONTEXT* request = Async_AddRequest(std::make_unique<WorkerRequest>(), true);
    // Read now because the request must not be touched after delivery, yet the checks below still
    // need its id.
    const int32_t id = request->m_id;
    // Holds the worker back until one frame has surely run with the request unfinished.
    std::promise<void> go;
    std::thread worker([request, started = go.get_future()]() mutable {
        started.wait();
        const char body[] = "hello";
        // The body and http status go in before the status. If COMPLETE came first, a frame could
        // deliver the result without them and drop the request while the worker was still writing
        // to it.
        request->m_data.assign(body, body + 5);
        request->m_httpStatus = 404;
        request->m_status = ASYNC_STATUS_COMPLETE;  // the worker's last touch
    });
    game.Frames(1);
    // An EXPECT and not an ASSERT: returning from here would destroy a thread that is still
    // joinable, which terminates the program.
    EXPECT_TRUE(game.TakeLog().empty()) << "nothing is delivered before the worker finishes";
    go.set_value();
    // After the join the result is complete, so the very next frame has to deliver it.
    worker.join();

    game.Frames(1);
    // Object order, then each object's own instances in list order; the child inherits the event.
    EXPECT_EQ(game.TakeLog(), (Log{Code(62) + " 100001", Code(62) + " 100004", Code(62) + " 100003"}));
    ASSERT_EQ(seen_.size(), 3u);
    for (const Seen& seen : seen_) {
        EXPECT_TRUE(seen.onMainThread);
        // One delivery makes one map, and the instances share it.
        EXPECT_EQ(seen.map, seen_[0].map);
        EXPECT_EQ(seen.members, (std::map<std::string, std::string>{
                                    {"id", std::to_string(id)}, {"http_status", "404"}, {"result", "hello"}}));
    }
    EXPECT_EQ(Async_LoadMap(), -1);
    EXPECT_EQ(DS_GetMap(seen_[0].map), nullptr) << "the map is freed right after the event";
    EXPECT_EQ(Async_FindRequest(id), nullptr);
    game.Frames(1);
    EXPECT_TRUE(game.TakeLog().empty()) << "delivered once";
}

TEST_F(AsyncRequests, ResultsPostedFromAnotherThreadArriveInPostingOrderWithTheNextIds) {
    LoopGame game(AsyncGame({ASYNC_STEAM}));
    Watch(game, ASYNC_STEAM);
    ASSERT_TRUE(game.Start());
    game.TakeLog();

    // Only looks at the counter: the first post below still gets this same id.
    const int32_t first = Async_NextId();
    std::vector<int32_t> ids;
    std::thread poster([&ids] {
        // A pair holds a name, a real and an optional text. Without text the real is stored, so
        // "n" is a number and "who" a string.
        for (int32_t n : {1, 2}) ids.push_back(Async_PostResult(ASYNC_STEAM, {{"n", double(n), {}}, {"who", 0, "ext"}}));
    });
    // The join also makes it fine to read ids here without a lock.
    poster.join();
    EXPECT_EQ(ids, (std::vector<int32_t>{first, first + 1}));
    EXPECT_EQ(Async_FindRequest(first), nullptr) << "waits in the inbox until the stage";

    game.Frames(1);
    EXPECT_EQ(game.TakeLog().size(), 6u);
    ASSERT_EQ(seen_.size(), 6u);
    for (size_t i = 0; i < seen_.size(); ++i) {
        // Two posts times three instances make six entries: i = 0 to 2 saw n = 1, and i = 3 to 5
        // saw n = 2.
        EXPECT_EQ(seen_[i].members, (std::map<std::string, std::string>{{"n", i < 3 ? "1" : "2"}, {"who", "ext"}}));
        EXPECT_NE(seen_[i].map, -1);
        EXPECT_EQ(DS_GetMap(seen_[i].map), nullptr);
    }
}

TEST_F(AsyncRequests, OnlyTheListsSubtypesArePerformedAndEveryMapIsFreed) {
    struct Case {
        int32_t subtype;
        bool performed;
    };
    // The false cases from 60 up do get an event on obj_a, so their empty log shows that the stage
    // passes over the subtype, not that there was no code to run.
    const Case cases[] = {{ASYNC_DIALOG, true}, {64, true}, {ASYNC_SYSTEM_EVENT, true}, {50, false},
                          {65, false},          {66, false}, {ASYNC_NETWORKING, false}, {76, false}};
    std::vector<int32_t> subtypes;
    for (const Case& c : cases)
        if (c.subtype >= 60) subtypes.push_back(c.subtype);
    LoopGame game(AsyncGame(subtypes));
    ASSERT_TRUE(game.Start());
    game.TakeLog();
    for (const Case& c : cases) {
        // A fresh map and buffer for each case. Posting hands both over, and they must be gone
        // after the frame whether or not an event was performed.
        const int32_t map = DS_CreateMapFromPairs({{"k", 1, nullptr}});
        const int32_t buffer = Buffer_Create(4, buffer_fixed, 1);
        Async_PostEventWithBuffer(map, buffer, c.subtype);
        game.Frames(1);
        EXPECT_EQ(game.TakeLog().size(), c.performed ? 3u : 0u) << c.subtype;
        EXPECT_EQ(DS_GetMap(map), nullptr) << c.subtype;
        EXPECT_EQ(Buffer_Get(buffer), nullptr) << "the buffer goes with the event, " << c.subtype;
    }
}

TEST_F(AsyncRequests, ARequestInProgressGivesOneProgressEventPerFrame) {
    LoopGame game(AsyncGame({ASYNC_HTTP, ASYNC_DIALOG}));
    Watch(game, ASYNC_HTTP);
    ASSERT_TRUE(game.Start());
    game.TakeLog();

    HTTP_REQ_CONTEXT* request = Async_AddRequest(std::make_unique<WorkerRequest>(), true);
    request->m_contentLength = 1000;
    request->m_bytesReceived = 250;
    // In this state the request stays listed and gives an event on each frame, so the pointer
    // remains usable below.
    request->m_status = ASYNC_STATUS_IN_PROGRESS;
    // A result delivered after it in the same walk does not make the walk visit it again.
    Async_PostEvent(DS_CreateMap(), ASYNC_DIALOG);
    game.Frames(1);
    EXPECT_EQ(game.TakeLog(), (Log{Code(62) + " 100001", Code(62) + " 100004", Code(62) + " 100003", Code(63) + " 100001",
                                   Code(63) + " 100004", Code(63) + " 100003"}));
    ASSERT_EQ(seen_.size(), 3u);
    // These members are made by the list itself from the request's fields, not by WorkerRequest's
    // Result, which would have given http_status.
    EXPECT_EQ(seen_[0].members, (std::map<std::string, std::string>{{"id", std::to_string(request->m_id)},
                                                                    {"status", "1"},
                                                                    {"url", "http://localhost/x"},
                                                                    {"contentLength", "1000"},
                                                                    {"sizeDownloaded", "250"}}));
    EXPECT_EQ(DS_GetMap(seen_[0].map), nullptr);

    // Two frames times three instances give the six entries.
    game.Frames(2);
    EXPECT_EQ(game.TakeLog().size(), 6u) << "one progress event a frame";
    request->m_status = ASYNC_STATUS_COMPLETE;
    // The first of these frames delivers the final result and removes the request; the second adds
    // nothing, hence three entries and not six.
    game.Frames(2);
    EXPECT_EQ(game.TakeLog().size(), 3u);
    EXPECT_EQ(seen_.back().members["result"], "");
}

TEST_F(AsyncRequests, InstancesAndResultsMadeDuringTheEventWaitForTheirTurn) {
    LoopGame game(AsyncGame({ASYNC_DIALOG}));
    bool first = true;
    game.On(Code(ASYNC_DIALOG), [&first](CInstance*, CInstance*) {
        // exchange returns the old value and clears the flag, so only the very first run creates
        // and posts. Without it, each run would add another instance and another result.
        if (!std::exchange(first, false)) return;
        Room_Current()->CreateInstance(0, 0, 0);
        Async_PostEvent(DS_CreateMap(), ASYNC_DIALOG);
    });
    ASSERT_TRUE(game.Start());
    game.TakeLog();

    Async_PostEvent(DS_CreateMap(), ASYNC_DIALOG);
    Async_PostEvent(DS_CreateMap(), ASYNC_DIALOG);
    game.Frames(1);
    // The new instance misses the event it was made in but takes the next one; the result posted
    // during the walk waits for the next frame, so an event that always posts cannot hold a frame.
    EXPECT_EQ(game.TakeLog().size(), 3u + 4u);
    game.Frames(1);
    EXPECT_EQ(game.TakeLog().size(), 4u);
    game.Frames(1);
    EXPECT_TRUE(game.TakeLog().empty());
}

TEST_F(AsyncRequests, HeadersKeepTheFirstValueOfEachName) {
    LoopGame game(AsyncGame({}));
    ASSERT_TRUE(game.Start());
    HTTP_REQ_CONTEXT* request = Async_AddRequest(std::make_unique<WorkerRequest>(), false);
    // Lines may end in \r\n or a bare \n. The status line and NoColon have no ": " and add
    // nothing. The blank line does not end the parsing, so the second Set-Cookie is read and loses
    // to the first.
    Http_ParseResponseHeaders(request, "HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\n\r\nSet-Cookie: b=2\nX-Empty: \nNoColon\r\n");
    // Null text is accepted and leaves the headers gathered so far in place.
    Http_ParseResponseHeaders(request, nullptr);
    const CDS_Map* headers = DS_GetMap(request->m_headersMap);
    ASSERT_NE(headers, nullptr);
    std::map<std::string, std::string> found;
    for (const DS_MapNode* node = headers->First(); node; node = headers->Next(node))
        found[node->value.key.GetText()] = MemberText(node->value.value);
    EXPECT_EQ(found, (std::map<std::string, std::string>{{"Set-Cookie", "a=1"}, {"X-Empty", ""}}));

    const int32_t headersMap = request->m_headersMap;
    request->m_status = ASYNC_STATUS_COMPLETE;
    game.Frames(1);
    EXPECT_EQ(DS_GetMap(headersMap), nullptr) << "the headers go with the request";
}

// Buffer saves and loads: the request list works them and delivers their event.
class AsyncBufferGame : public AsyncRequests {
protected:
    // The fixture's members are built before SetUp and destroyed after TearDown, so both file
    // resets run while XDG_DATA_HOME points at the temporary directory.
    void SetUp() override {
        AsyncRequests::SetUp();
        OS_Files_Reset();
    }
    void TearDown() override {
        OS_Files_Reset();
        AsyncRequests::TearDown();
    }
    // The "async game" folder comes from the spec's displayName, so a test that reads files back
    // has to set that name. The argument includes the group's folder, as in "slot1/a.bin".
    std::string Saved(const std::string& name) { return qxtest::ReadFile(home_.Path() + "/async game/" + name); }

    qxtest::TempDir home_;
    // Must be declared after home_, whose path it reads while being built. Destruction runs in
    // reverse, so the variable is dealt with before the directory goes.
    ScopedEnv dataHome_{"XDG_DATA_HOME", home_.Path().c_str()};
};

TEST_F(AsyncBufferGame, SavesAndLoadsDeliverTheirEventWithIdStatusAndError) {
    GameSpec spec = AsyncGame({ASYNC_SAVE_LOAD});
    spec.displayName = "async game";
    LoopGame game(spec);
    Watch(game, ASYNC_SAVE_LOAD);
    ASSERT_TRUE(game.Start());
    game.TakeLog();

    const int32_t source = Buffer_Create(5, buffer_fixed, 1);
    std::memcpy(Buffer_Get(source)->GetData(), "abcde", 5);
    const int32_t next = Async_NextId();
    // Offset 1 and size 3 of "abcde" write "bcd". Outside a group the file goes to the "default"
    // folder.
    EXPECT_EQ(BufferAsync_Save(source, "lone.bin", 1, 3), next);
    // Saves up to GroupEnd form one request with one id and one event, and the group's name
    // becomes their folder.
    BufferAsync_GroupBegin("slot1");
    BufferAsync_Save(source, "a.bin", 0, 2);
    BufferAsync_Save(source, "b.bin", 2, 3);
    EXPECT_EQ(BufferAsync_GroupEnd(), next + 1);
    game.Frames(1);
    // Each request is one event; requests join at the head, so the newest comes first.
    EXPECT_EQ(game.TakeLog().size(), 6u);
    ASSERT_EQ(seen_.size(), 6u);
    const std::map<std::string, std::string> group = {{"id", std::to_string(next + 1)}, {"status", "1"}, {"error", "0"}};
    const std::map<std::string, std::string> lone = {{"id", std::to_string(next)}, {"status", "1"}, {"error", "0"}};
    EXPECT_EQ(seen_[0].members, group);
    EXPECT_EQ(seen_[3].members, lone);
    EXPECT_EQ(DS_GetMap(seen_[0].map), nullptr);
    EXPECT_EQ(DS_GetMap(seen_[3].map), nullptr);
    EXPECT_EQ(Saved("default/lone.bin"), "bcd");
    EXPECT_EQ(Saved("slot1/a.bin"), "ab");
    EXPECT_EQ(Saved("slot1/b.bin"), "cde");

    seen_.clear();
    // Starts at one byte, so loading the three bytes of lone.bin also has to grow it. The size of
    // -1 loads the whole file.
    const int32_t target = Buffer_Create(1, buffer_grow, 1);
    const int32_t loaded = BufferAsync_Load(target, "lone.bin", 0, -1);
    game.Frames(1);
    ASSERT_EQ(seen_.size(), 3u);
    EXPECT_EQ(seen_[0].members,
              (std::map<std::string, std::string>{{"id", std::to_string(loaded)}, {"status", "1"}, {"error", "0"}}));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(Buffer_Get(target)->GetData()), 3), "bcd");

    // Cleared so that the indexes below count from this load's own event.
    seen_.clear();
    BufferAsync_Load(target, "missing.bin", 0, -1);
    game.Frames(1);
    ASSERT_EQ(seen_.size(), 3u);
    // A file that can't be found still delivers its event, with status 0 where a success has 1.
    EXPECT_EQ(seen_[0].members["status"], "0");
}

TEST_F(AsyncBufferGame, AResetDropsWaitingRequestsAndLetsGoOfTheirTargets) {
    GameSpec spec = AsyncGame({ASYNC_SAVE_LOAD});
    spec.displayName = "async game";
    LoopGame game(spec);
    ASSERT_TRUE(game.Start());
    game.TakeLog();
    const int32_t target = Buffer_Create(1, buffer_grow, 1);
    BufferAsync_Load(target, "never.bin", 0, -1);
    // A waiting load holds its target buffer through the use count; the reset has to give that
    // hold back or the count would stay at 1.
    EXPECT_EQ(Buffer_Get(target)->m_useCount, 1);
    Async_PostResult(ASYNC_SYSTEM_EVENT, {});
    Async_Reset();
    EXPECT_EQ(Buffer_Get(target)->m_useCount, 0);
    // The counter starts over, so ids handed out before a reset will be given again after it.
    EXPECT_EQ(Async_NextId(), 0);
    game.Frames(1);
    EXPECT_TRUE(game.TakeLog().empty());
}

}  // namespace
