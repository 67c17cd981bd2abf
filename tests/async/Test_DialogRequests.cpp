// Asynchronous dialog requests through whole frames of a compiled test game with the scripted
// dialog back end: one dialog on screen at a time, answers delivered as event 63 in order with
// their ids and maps, login answers split at the name's length, and requests outliving a room.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "common/Test_LoopGame.h"
#include "core/Run_State.h"
#include "data/DS_Map.h"
#include "input/IO_Dialog.h"
#include "instance/Event_Perform.h"
#include "input/IO_DialogRequest.h"
#include "os/OS_Clock.h"
#include "os/OS_Dialogs.h"
#include "runner/Async_Requests.h"

namespace {

using namespace looptest;
using Members = std::map<std::string, std::string>;

// Turns a map value into text so that whole maps can be compared in one EXPECT_EQ. A string keeps
// its text, with a null pointer read as "". Other kinds go through the real number and lose their
// fraction, so a status of 1.0 becomes "1".
std::string MemberText(const ScriptValue& value) {
    if (value.Kind() == VALUE_STRING) return value.GetText() ? value.GetText() : "";
    return std::to_string(int64_t(value.real));
}

// Copies the current event map into plain strings. It has to run inside the event handler, because
// no map is loaded once the event is over; without a map the result is empty.
Members LoadMembers() {
    Members members;
    if (const CDS_Map* map = DS_GetMap(Async_LoadMap())) {
        for (const DS_MapNode* node = map->First(); node; node = map->Next(node))
            members[node->value.key.GetText()] = MemberText(node->value.value);
    }
    return members;
}

OS_DialogAnswer Accepted(std::string text = "", std::string password = "") {
    return {OS_DialogResult::Accepted, std::move(text), std::move(password)};
}
OS_DialogAnswer Refused() { return {OS_DialogResult::Refused, "", ""}; }

// One watcher of event 63 in each of two rooms.
GameSpec DialogGame() {
    GameSpec spec;
    // Both rooms use the same object, so only the instance id (100001 or 100002) tells in the log
    // which room's instance ran the event.
    spec.objects = {{"obj_a", {{ev_other, ASYNC_DIALOG}}}};
    RoomSpecNamed first;
    first.name = "room0";
    first.instances = {{0, 0, "obj_a", 100001}};
    RoomSpecNamed second;
    second.name = "room1";
    second.instances = {{0, 0, "obj_a", 100002}};
    spec.rooms = {first, second};
    return spec;
}

class DialogRequests : public ::testing::Test {
protected:
    // The resets come before the game starts, so no request, script or event from an earlier test
    // can reach its first frames.
    void SetUp() override {
        Async_Reset();
        OS_Dialogs_Reset();
        Dialog_Reset();
        DialogRequest_Reset();
        // Each run of the event adds one copied map, so seen_ holds the deliveries in the order
        // they arrived.
        game_.On("obj_a_7_63", [this](CInstance*, CInstance*) { seen_.push_back(LoadMembers()); });
        ASSERT_TRUE(game_.Start());
        // Drops what the start logged, leaving the test with only the lines of its own frames.
        game_.TakeLog();
    }
    void TearDown() override {
        DialogRequest_Reset();
        Dialog_Reset();
        OS_Dialogs_Reset();
        Async_Reset();
    }
    // Frames until an event has been seen (the scripted back end answers on its own time).
    void FramesUntilDelivered(size_t count) {
        // The deadline turns an answer that never comes into a failed count below instead of an
        // endless loop.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (seen_.size() < count && std::chrono::steady_clock::now() < until) {
            game_.Frames(1);
            OS_SleepMicros(5000);
        }
        // The count is the total held in seen_, not the number of new events, and one delivery too
        // many fails as well.
        ASSERT_EQ(seen_.size(), count);
    }

    LoopGame game_{DialogGame()};
    std::vector<Members> seen_;
};

TEST_F(DialogRequests, TwoPromptsOpenOneAfterTheOtherAndArriveInOrder) {
    OS_Dialogs_SetScript({Accepted("first"), Refused()});
    const int32_t a = Dialog_GetStringAsync("C", "one", "d");
    const int32_t b = Dialog_GetStringAsync("C", "two", nullptr);
    EXPECT_NE(a, b);
    // Both requests count from the moment they are made, although the second dialog waits for the
    // first to be answered.
    EXPECT_EQ(DialogRequest_Count(), 2);
    FramesUntilDelivered(1);
    // "first" does not begin with a number, so value is 0 while status 1 still marks the prompt as
    // accepted.
    EXPECT_EQ(seen_[0], (Members{{"id", std::to_string(a)}, {"result", "first"}, {"value", "0"}, {"status", "1"}}));
    // Cancel: an empty result, value 0, status 0.
    FramesUntilDelivered(2);
    EXPECT_EQ(seen_[1], (Members{{"id", std::to_string(b)}, {"result", ""}, {"value", "0"}, {"status", "0"}}));
    EXPECT_EQ(DialogRequest_Count(), 0);
    EXPECT_EQ(Async_LoadMap(), -1);
}

TEST_F(DialogRequests, AnswersGiveTheirResultValueAndStatus) {
    // A message reports status 1 even when refused. Both three-character login names give status
    // 4, and an empty name gives 0 although a password was typed. The # in "a#b" stays part of the
    // name.
    const struct {
        const char* what;
        OS_DialogAnswer answer;
        int32_t (*open)();
        Members expected;  // without the id
    } cases[] = {
        {"a number with letters after it", Accepted("12abc"), [] { return Dialog_GetStringAsync("C", "n", "0"); },
         {{"result", "12abc"}, {"value", "12"}, {"status", "1"}}},
        {"yes", Accepted(), [] { return Dialog_ShowQuestionAsync("C", "q"); },
         {{"result", "1"}, {"value", "1"}, {"status", "1"}}},
        {"no", Refused(), [] { return Dialog_ShowQuestionAsync("C", "q"); },
         {{"result", ""}, {"value", "0"}, {"status", "0"}}},
        {"message", Refused(), [] { return Dialog_ShowMessageAsync("C", "m"); }, {{"status", "1"}}},
        {"login with a three-letter name", Accepted("bob", "pw#1"), [] { return Dialog_GetLoginAsync("", ""); },
         {{"username", "bob"}, {"password", "pw#1"}, {"status", "4"}}},
        {"login with an empty name", Accepted("", "typed"), [] { return Dialog_GetLoginAsync("", ""); },
         {{"username", ""}, {"password", "typed"}, {"status", "0"}}},
        {"login with a # in the name", Accepted("a#b", "pw"), [] { return Dialog_GetLoginAsync("x", "y"); },
         {{"username", "a#b"}, {"password", "pw"}, {"status", "4"}}},
        {"login cancelled", Refused(), [] { return Dialog_GetLoginAsync("x", "y"); },
         {{"username", ""}, {"password", ""}, {"status", "0"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each case, since the wait below counts everything in seen_ and the checks
        // read entry 0.
        seen_.clear();
        OS_Dialogs_SetScript({c.answer});
        const int32_t id = c.open();
        FramesUntilDelivered(1);
        Members expected = c.expected;
        expected["id"] = std::to_string(id);
        EXPECT_EQ(seen_[0], expected);
    }
}

TEST_F(DialogRequests, ARequestOutlivesARoomChangeAndReachesTheNewRoomsInstances) {
    OS_Dialogs_SetScript({Accepted("later")});
    const int32_t id = Dialog_GetStringAsync("C", "m", "");
    // The change is asked for while the request is still pending, and the next frame carries it
    // out.
    New_Room = 1;
    game_.Frames(1);
    FramesUntilDelivered(1);
    EXPECT_EQ(seen_[0]["id"], std::to_string(id));
    EXPECT_EQ(seen_[0]["result"], "later");
    bool newRoom = false;
    // A log line is the event's name followed by the instance id; 100002 exists only in the second
    // room.
    for (const std::string& line : game_.TakeLog()) newRoom |= line == "obj_a_7_63 100002";
    EXPECT_TRUE(newRoom);
}

TEST_F(DialogRequests, IdsComeFromTheListsSharedCounter) {
    const int32_t next = Async_NextId();
    Async_PostEvent(DS_CreateMapFromPairs({{"id", 0, nullptr}}), 0);
    OS_Dialogs_SetScript({Refused()});
    // The two calls above move the counter by one between them, so the dialog gets next + 1. Ids
    // counted separately for dialogs would not follow it.
    EXPECT_EQ(Dialog_ShowMessageAsync("C", "m"), next + 1);
}

}  // namespace
