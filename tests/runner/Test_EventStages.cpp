// The event stages with the compiled test game: alarms, steps, keyboard, other and user events,
// nested performs and the filter of a pending room change.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "assets/Asset_Services.h"
#include "common/Test_LoopGame.h"
#include "input/IO_Services.h"
#include "instance/Event_Perform.h"
#include "instance/Instance_Core.h"
#include "instance/Instance_IdMap.h"
#include "room/Room_Run.h"
#include "runner/Runner_Loop.h"

namespace {

using namespace looptest;
using Log = std::vector<std::string>;

// Runs small games through LoopGame and checks which events reach which instances, in what order.
// A test describes objects and rooms in a GameSpec, hooks handlers by log name, starts the game,
// runs frames and compares the log. An entry reads object_type_subtype and the instance id, and
// names the object that owns the event, so a child running an inherited step logs its parent's
// name. The entry is written before the handler runs, which puts nested events after the one that
// performed them. TakeLog empties the log, so the call after Start drops what entering the room
// logged.
RoomSpecNamed RoomWith(std::vector<InstanceSpec> instances, std::string name = "room0") {
    RoomSpecNamed room;
    room.name = std::move(name);
    room.instances = std::move(instances);
    return room;
}

TEST(EventStages, AlarmsCountDownOnlyForObjectsWithTheEvent) {
    GameSpec spec;
    spec.objects = {{"obj_a", {{ev_create, 0}, {ev_alarm, 0}, {ev_alarm, 1}}}, {"obj_b", {{ev_create, 0}}}};
    spec.rooms = {RoomWith({{0, 0, "obj_a", 100001}, {0, 0, "obj_b", 100002}})};
    LoopGame game(spec);
    // Hooked before Start, because the create events already run while the first room is entered.
    game.On("obj_a_0_0", [](CInstance* self, CInstance*) {
        self->SetAlarm(0, 1);  // fires at the next alarm stage
        self->SetAlarm(1, 0);  // becomes -1 without an event
    });
    game.On("obj_b_0_0", [](CInstance* self, CInstance*) { self->SetAlarm(0, 1); });
    ASSERT_TRUE(game.Start());
    game.TakeLog();

    game.Frames(1);
    EXPECT_EQ(game.TakeLog(), Log{"obj_a_2_0 100001"});
    CInstance* a = Instance_FindById(100001);
    // The alarm that fired rests on 0 for the rest of its frame: 1 counts down to 0 with the
    // event, then 0 to -1 without one. The three frames below cover that last step and show that
    // -1 stays put.
    EXPECT_EQ(a->GetAlarm(0), 0);
    EXPECT_EQ(a->GetAlarm(1), -1);
    EXPECT_EQ(Instance_FindById(100002)->GetAlarm(0), 1);  // obj_b has no alarm event
    game.Frames(3);
    EXPECT_TRUE(game.TakeLog().empty());
    EXPECT_EQ(a->GetAlarm(0), -1);
    // Index 12 is past the last alarm, 11, and reads as -1, the same as an alarm that is off.
    EXPECT_EQ(a->GetAlarm(12), -1);
}

// Each stage passes over all instances before the next stage begins, so both begin steps come
// before either normal step. The child has no events of its own; the 0 in its spec makes obj_a its
// parent, whose code then runs with the child's id.
TEST(EventStages, StepsRunBeginNormalEndForEveryInstanceInListOrder) {
    GameSpec spec;
    spec.objects = {{"obj_a", {{ev_step, ev_step_begin}, {ev_step, ev_step_normal}, {ev_step, ev_step_end}}},
                    {"obj_child", {}, 0}};
    spec.rooms = {RoomWith({{0, 0, "obj_a", 100001}, {0, 0, "obj_child", 100002}})};
    LoopGame game(spec);
    ASSERT_TRUE(game.Start());
    game.TakeLog();
    // Frames returns how many frames really ran; a smaller number would mean that the game ended
    // early.
    ASSERT_EQ(game.Frames(2), 2);
    const Log once = {"obj_a_3_1 100001", "obj_a_3_1 100002", "obj_a_3_0 100001",
                      "obj_a_3_0 100002", "obj_a_3_2 100001", "obj_a_3_2 100002"};
    Log twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(game.TakeLog(), twice);
}

// Without a sprite an instance ends its animation every step, through its object or a parent;
// one given a sprite later ends it as its frames wrap.
TEST(EventStages, AnimationEndsEveryStepWithoutASpriteAndAtTheWrapWithOne) {
    GameSpec spec;
    spec.objects = {{"obj_a", {{ev_other, ev_animation_end}}}, {"obj_child", {}, 0}, {"obj_b", {}}};
    spec.rooms = {RoomWith({{0, 0, "obj_a", 100001}, {0, 0, "obj_child", 100002}, {0, 0, "obj_b", 100003}})};
    LoopGame game(spec);
    ASSERT_TRUE(game.Start());
    game.TakeLog();
    // The third instance is absent from the log because neither obj_b nor a parent of it has the
    // event.
    game.Frames(2);
    const Log once = {"obj_a_7_7 100001", "obj_a_7_7 100002"};
    Log twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(game.TakeLog(), twice);

    auto sprite = std::make_unique<CSprite>();
    // Three images, starting from 0 and moving on one per step, wrap at the third and the sixth
    // step.
    sprite->m_numb = 3;
    sprite->m_width = sprite->m_height = 16;
    CInstance* a = Instance_FindById(100001);
    a->SetSpriteIndex(Sprite_Add(std::move(sprite), "spr_three"));
    a->image_index = 0;
    game.Frames(6);
    // Frame by frame: 100002 alone, 100002 alone, then both, and the same again. Only 100001 was
    // given a sprite, so its child-object neighbour still ends its animation in all six frames.
    EXPECT_EQ(game.TakeLog(), (Log{"obj_a_7_7 100002", "obj_a_7_7 100002", "obj_a_7_7 100001", "obj_a_7_7 100002",
                                   "obj_a_7_7 100002", "obj_a_7_7 100002", "obj_a_7_7 100001", "obj_a_7_7 100002"}));
}

// Subtype 0 runs while no key is in the state asked about, 1 when some key is, and 65 for that key
// alone. The events for the key itself come first, then the 0 or 1 events in the order keyboard,
// press, release.
TEST(EventStages, KeyboardSubtypesFollowPressHoldAndRelease) {
    constexpr int32_t kKeyA = 65;
    GameSpec spec;
    // Three types times three subtypes give nine events, so an event that runs when it should not
    // would show up in the log.
    std::vector<EventSpec> events;
    for (int32_t type : {ev_keyboard, ev_keypress, ev_keyrelease})
        for (int32_t subtype : {0, 1, kKeyA}) events.push_back({type, subtype});
    spec.objects = {{"obj_k", events}};
    spec.rooms = {RoomWith({{0, 0, "obj_k", 100001}})};
    LoopGame game(spec);
    ASSERT_TRUE(game.Start());
    game.TakeLog();

    game.Frames(1);
    EXPECT_EQ(game.TakeLog(), (Log{"obj_k_5_0 100001", "obj_k_9_0 100001", "obj_k_10_0 100001"}));

    Input_OnKeyDown(kKeyA, false);
    game.Frames(1);
    EXPECT_EQ(game.TakeLog(), (Log{"obj_k_5_65 100001", "obj_k_9_65 100001", "obj_k_5_1 100001", "obj_k_9_1 100001",
                                   "obj_k_10_0 100001"}));

    game.Frames(1);  // held: the keyboard event again, no press
    EXPECT_EQ(game.TakeLog(), (Log{"obj_k_5_65 100001", "obj_k_5_1 100001", "obj_k_9_0 100001", "obj_k_10_0 100001"}));

    Input_OnKeyUp(kKeyA);
    game.Frames(1);
    // On the release frame the key no longer counts as held, so the keyboard event falls back to
    // subtype 0 while the release event runs for 65 and then for 1.
    EXPECT_EQ(game.TakeLog(), (Log{"obj_k_10_65 100001", "obj_k_5_0 100001", "obj_k_9_0 100001", "obj_k_10_1 100001"}));
}

// Subtypes 0, 4 and 7 need the pointer over the instance; 50, 53 and 56 are their global
// counterparts. Subtype 11 is defined but absent from all three logs, as the pointer does not
// leave the box.
TEST(EventStages, MouseEventsUnderThePointerGlobalAndEnter) {
    GameSpec spec;
    std::vector<EventSpec> events;
    for (int32_t subtype : {0, 3, 4, 7, 10, 11, 12, 13, 50, 53, 56, 60}) events.push_back({ev_mouse, subtype});
    spec.objects = {{"obj_m", events}};
    spec.rooms = {RoomWith({{0, 0, "obj_m", 100001}})};  // under the pointer, which stays at (0, 0)
    LoopGame game(spec);
    ASSERT_TRUE(game.Start());
    game.TakeLog();
    // Only an instance with a collision sprite can be under the pointer.
    auto sprite = std::make_unique<CSprite>();
    // The box edges are inclusive, so 0 to 15 spans the 16 pixels and covers the pointer at (0,
    // 0).
    sprite->m_numb = 1;
    sprite->m_width = sprite->m_height = 16;
    sprite->m_bboxRight = sprite->m_bboxBottom = 15;
    Instance_FindById(100001)->SetSpriteIndex(Sprite_Add(std::move(sprite), "spr_box"));

    game.Frames(1);
    // Subtype 10 runs in this frame only: the instance has just got its box, and so the pointer
    // has just come over it.
    EXPECT_EQ(game.TakeLog(), (Log{"obj_m_6_3 100001", "obj_m_6_10 100001"}));
    Input_OnMouseDown(1, 0, 0);
    game.Frames(1);
    EXPECT_EQ(game.TakeLog(), (Log{"obj_m_6_0 100001", "obj_m_6_50 100001", "obj_m_6_4 100001", "obj_m_6_12 100001",
                                   "obj_m_6_53 100001"}));
    // The release and the wheel are fed in before the same frame, so one log must show both.
    Input_OnMouseUp(1, 0, 0);
    bool handled = false;
    Input_OnWheelUp(handled);
    game.Frames(1);
    EXPECT_EQ(game.TakeLog(), (Log{"obj_m_6_3 100001", "obj_m_6_7 100001", "obj_m_6_13 100001", "obj_m_6_56 100001",
                                   "obj_m_6_60 100001"}));
}

TEST(EventStages, UserEventsRunThroughEventUserAndEventPerform) {
    GameSpec spec;
    spec.objects = {{"obj_u", {{ev_step, 0}, {ev_other, ev_user0 + 3}, {ev_other, ev_user0}}}};
    spec.rooms = {RoomWith({{0, 0, "obj_u", 100001}})};
    LoopGame game(spec);
    game.On("obj_u_3_0", [](CInstance* self, CInstance* other) {
        // event_user counts from the first user event, so 3 becomes subtype 10 + 3 = 13.
        // event_perform takes the full subtype, which is why the next call adds ev_user0 itself.
        CallBuiltin("event_user", self, other, {3});
        CallBuiltin("event_perform", self, other, {ev_other, ev_user0});
        CallBuiltin("event_perform", self, other, {ev_other, ev_user0 + 5});  // no such event
    });
    ASSERT_TRUE(game.Start());
    game.TakeLog();
    game.Frames(1);
    EXPECT_EQ(game.TakeLog(), (Log{"obj_u_3_0 100001", "obj_u_7_13 100001", "obj_u_7_10 100001"}));
}

// Each user event performs itself again from inside its own handler, so only the depth limit can
// end the chain.
TEST(EventStages, NestedPerformsStopAt32WithTheRecursionErrorAndTheGameEnds) {
    GameSpec spec;
    spec.objects = {{"obj_r", {{ev_step, 0}, {ev_other, ev_user0}}}};
    spec.rooms = {RoomWith({{0, 0, "obj_r", 100001}})};
    LoopGame game(spec);
    int32_t deepest = 0;
    game.On("obj_r_3_0", [](CInstance* self, CInstance* other) { CallBuiltin("event_user", self, other, {0}); });
    game.On("obj_r_7_10", [&deepest](CInstance* self, CInstance* other) {
        deepest = std::max(deepest, Event_Depth());
        CallBuiltin("event_user", self, other, {0});
    });
    ASSERT_TRUE(game.Start());
    game.TakeLog();
    // Five frames are asked for but one is run: the recursion error ends the game within the
    // first.
    EXPECT_EQ(game.Frames(5), 1);
    EXPECT_EQ(deepest, EVENT_MAX_DEPTH);
    const Log log = game.TakeLog();
    // The step event takes the first level, which leaves 32 - 1 = 31 levels for the user event.
    EXPECT_EQ(std::count(log.begin(), log.end(), "obj_r_7_10 100001"), EVENT_MAX_DEPTH - 1);
    EXPECT_NE(game.Console().find("PerformEvent recursion depth failure - check for infinite loops, check objects for parenting"),
              std::string::npos);
    EXPECT_FALSE(Run_Running);
    // The depth must unwind to 0 even after the error, or events performed later would start with
    // fewer levels left.
    EXPECT_EQ(Event_Depth(), 0);
}

// The filter looks at both the event and the instance: a step is dropped even for a persistent
// instance, and other events are dropped for one that will not outlive the room.
TEST(EventStages, APendingRoomChangeLetsOnlyEventsOfSurvivingInstancesRun) {
    GameSpec spec;
    const std::vector<EventSpec> events = {{ev_step, ev_step_begin}, {ev_step, 0}, {ev_alarm, 0}, {ev_other, ev_user0}};
    // -100 names no parent, and true makes obj_keep persistent.
    spec.objects = {{"obj_keep", events, -100, true}, {"obj_lose", events}};
    spec.rooms = {RoomWith({{0, 0, "obj_keep", 100001}, {0, 0, "obj_lose", 100002}}), RoomWith({}, "room1")};
    LoopGame game(spec);
    game.On("obj_keep_3_1", [](CInstance* self, CInstance* other) {
        // From here on a room change is pending, although the current room stays until the stage
        // is over.
        New_Room = 1;
        CallBuiltin("event_perform", self, other, {ev_step, 0});          // a step: filtered
        CallBuiltin("event_perform", self, other, {ev_alarm, 0});         // persistent: runs
        CInstance* lose = Instance_FindById(100002);
        CallBuiltin("event_perform", lose, lose, {ev_other, ev_user0});  // not persistent: filtered
    });
    ASSERT_TRUE(game.Start());
    game.TakeLog();
    game.Frames(1);
    // The stage ends with the pending room: obj_lose's begin step never runs.
    EXPECT_EQ(game.TakeLog(), (Log{"obj_keep_3_1 100001", "obj_keep_2_0 100001"}));
    // The change is carried out in the same frame, before Frames returns.
    EXPECT_EQ(Room_CurrentIndex, 1);
}

TEST(EventStages, InstancesMadeDuringAStageWaitForTheNextPass) {
    GameSpec spec;
    spec.objects = {{"obj_spawner", {{ev_step, 0}}}, {"obj_new", {{ev_create, 0}, {ev_step, 0}, {ev_step, ev_step_end}}}};
    spec.rooms = {RoomWith({{0, 0, "obj_spawner", 100001}})};
    LoopGame game(spec);
    game.On("obj_spawner_3_0", [](CInstance* self, CInstance*) {
        // Room ids end at 100001, so the first instance made gets 100002. Finding it keeps later
        // steps from making more.
        if (Instance_FindById(100002)) return;
        CInstance* made = Room_Current()->CreateInstance(10, 20, 1);
        // CreateInstance runs no create event by itself; the log holds just the one performed
        // here.
        Event_PerformObject(made, made, made->object_index, ev_create, 0);
        (void)self;
    });
    ASSERT_TRUE(game.Start());
    game.TakeLog();
    game.Frames(1);
    // Its create event runs at once; the step stage that made it skips it; end step is a new pass.
    EXPECT_EQ(game.TakeLog(), (Log{"obj_spawner_3_0 100001", "obj_new_0_0 100002", "obj_new_3_2 100002"}));
    game.Frames(1);
    EXPECT_EQ(game.TakeLog(), (Log{"obj_spawner_3_0 100001", "obj_new_3_0 100002", "obj_new_3_2 100002"}));
}

// The handler marks and counts the instance by hand. From then on stages skip it, but it can still
// be found by id until the purge later in the frame.
TEST(EventStages, DestroyedInstancesAreSkippedAndPurgedAtDraw) {
    GameSpec spec;
    spec.objects = {{"obj_a", {{ev_step, ev_step_begin}, {ev_step, 0}}}};
    spec.rooms = {RoomWith({{0, 0, "obj_a", 100001}, {0, 0, "obj_a", 100002}})};
    LoopGame game(spec);
    bool seenMarked = false;
    game.On("obj_a_3_1", [&seenMarked](CInstance* self, CInstance*) {
        if (self->id != 100001) return;
        CInstance* other = Instance_FindById(100002);
        other->marked = true;
        ++Instance_DestroyedCount;
        seenMarked = Instance_FindById(100002) == other;  // still there until the purge
    });
    ASSERT_TRUE(game.Start());
    game.TakeLog();
    game.Frames(1);
    EXPECT_TRUE(seenMarked);
    EXPECT_EQ(game.TakeLog(), (Log{"obj_a_3_1 100001", "obj_a_3_0 100001"}));
    // After the purge the id finds nothing, the active list is one shorter and the count of
    // destroyed instances is back at 0.
    EXPECT_EQ(Instance_FindById(100002), nullptr);
    EXPECT_EQ(Room_Current()->active.count, 1);
    EXPECT_EQ(Instance_DestroyedCount, 0);
}

// Step code that rebuilds the per-event lists (object_set_parent, object_event_clear) or deletes
// the very object whose instances the stage walks (object_delete): the walk goes on over what
// it began with and reads nothing freed.
TEST(EventStages, StepCodeMayRebuildTheListsTheStageWalks) {
    struct Case {
        const char* builtin;
        std::vector<double> args;  // object indices: 0 obj_a, 1 obj_b, 2 obj_p
        Log expected;
    };
    // Giving obj_b a parent changes nothing, as it has its own step. Clearing obj_a's step does
    // not reach 100002 in the running stage, while deleting obj_a does skip it. In all three cases
    // the walk must still get to obj_b.
    const Case cases[] = {
        {"object_set_parent", {1, 2}, {"obj_a_3_0 100001", "obj_a_3_0 100002", "obj_b_3_0 100003"}},
        {"object_event_clear", {0, ev_step, 0}, {"obj_a_3_0 100001", "obj_a_3_0 100002", "obj_b_3_0 100003"}},
        {"object_delete", {0}, {"obj_a_3_0 100001", "obj_b_3_0 100003"}},
    };
    for (const Case& c : cases) {
        GameSpec spec;
        spec.objects = {{"obj_a", {{ev_step, 0}}}, {"obj_b", {{ev_step, 0}}}, {"obj_p", {{ev_step, 0}}}};
        spec.rooms = {RoomWith({{0, 0, "obj_a", 100001}, {0, 0, "obj_a", 100002}, {0, 0, "obj_b", 100003}})};
        LoopGame game(spec);
        bool done = false;
        game.On("obj_a_3_0", [&](CInstance* self, CInstance* other) {
            // exchange returns the old value, so only the first step, that of 100001, makes the
            // call, while 100002 and 100003 are still to come.
            if (!std::exchange(done, true)) CallBuiltin(c.builtin, self, other, c.args);
        });
        ASSERT_TRUE(game.Start()) << c.builtin;
        game.TakeLog();
        game.Frames(1);
        EXPECT_EQ(game.TakeLog(), c.expected) << c.builtin;
    }
}

}  // namespace
