// Instance commands with the compiled test game: creating, destroying, changing, copying, counting
// and finding, with the events they perform and the lists that follow after the stage.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "assets/Asset_Services.h"
#include "commands/Test_CommandSupport.h"
#include "common/Test_LoopGame.h"
#include "core/Error_Runtime.h"
#include "core/Object_Base.h"
#include "instance/Event_Perform.h"
#include "instance/Instance_List.h"
#include "room/Command_Instance.h"
#include "room/Command_InstanceBuiltins.h"

namespace {

using namespace looptest;
using commandtest::Call;
using commandtest::Ids;
using Log = std::vector<std::string>;

// Each event shows in the log as object name, type, subtype and instance id, so the destroy event
// of 100001 reads obj_a_1_0 100001.
const std::vector<EventSpec> kLifeEvents = {{ev_create, 0}, {ev_destroy, 0}, {ev_step, ev_step_normal}};

// obj_a (0) and obj_b (1) with create, destroy and step events; obj_child (2) below obj_a; obj_c
// (3) with no events.
GameSpec Spec() {
    GameSpec spec;
    spec.objects = {{"obj_a", kLifeEvents}, {"obj_b", kLifeEvents}, {"obj_child", {}, 0}, {"obj_c", {}}};
    spec.rooms = {commandtest::RoomOfFour()};
    return spec;
}

constexpr int32_t kObjA = 0, kObjB = 1, kObjChild = 2, kObjC = 3;

class InstanceCommands : public commandtest::GameTest {
protected:
    InstanceCommands() : GameTest(Spec()) {}

    // Runs `hook` in obj_b's step event of the next frame.
    void InStep(Hook hook) {
        // The hook stays registered after the frame, so a test that runs more frames would run it
        // again. It is called once per stepping obj_b, which at the start of a test is 100004
        // alone.
        game_.On("obj_b_3_0", std::move(hook));
        game_.Frames(1);
    }

    // Answers the captured error, or an empty string when none is pending, and clears the flag so
    // that the next check can't pick up an old message. It relies on the capture that
    // GameTest::SetUp switches on.
    std::string TakeError() {
        std::string text = Runtime_Error_Flag() ? Runtime_Error_Text() : "";
        Runtime_Error_ClearFlag();
        return text;
    }
};

TEST_F(InstanceCommands, DestroyTwicePerformsTheDestroyEventOnceAndThePurgeFollowsTheFrame) {
    InStep([](CInstance*, CInstance*) {
        CInstance* a = Find(100001);
        Call(F_InstanceDestroy, a, a);
        Call(F_InstanceDestroy, a, a);
        EXPECT_TRUE(a->marked);
        EXPECT_EQ(Instance_DestroyedCount, 1);
        EXPECT_EQ(Call(F_InstanceExists, a, a, {100001}), 0);
        EXPECT_EQ(Room_Current()->active.count, 4);  // still listed until the purge
    });
    const Log log = game_.TakeLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "obj_a_1_0 100001"), 1);
    EXPECT_EQ(Find(100001), nullptr);
    EXPECT_EQ(Instance_DestroyedCount, 0);
}

TEST_F(InstanceCommands, ChangeRunsTheOldDestroyAndTheNewCreateButNotIntoItsOwnObject) {
    InStep([this](CInstance*, CInstance*) {
        CInstance* a = Find(100001);
        // The second argument asks for the events. Changing into its own object must do nothing,
        // so no change is queued.
        Call(F_InstanceChange, a, a, {kObjA, 1});
        EXPECT_TRUE(ObjectChangeList().empty());
        Call(F_InstanceChange, a, a, {99, 1});
        EXPECT_EQ(TakeError(), "Asking to change into non-existing object: 99");
        Call(F_InstanceChange, a, a, {kObjB, 1});
        // The index changes at once; membership in the objects' lists follows after the stage,
        // which InstancesOf checks below.
        EXPECT_EQ(a->object_index, kObjB);
    });
    const Log log = game_.TakeLog();
    // The two lines have to be adjacent and in this order, since the search looks for the pair as
    // one run.
    const Log changed = {"obj_a_1_0 100001", "obj_b_0_0 100001"};
    EXPECT_NE(std::search(log.begin(), log.end(), changed.begin(), changed.end()), log.end());
    EXPECT_EQ(InstancesOf("obj_b").size(), 2u);
}

TEST_F(InstanceCommands, InstanceNumberCountsAChangedInstanceAtOnceAndOnlyOnce) {
    InStep([](CInstance*, CInstance*) {
        CInstance* a = Find(100001);
        CInstance* child = Find(100003);
        Call(F_InstanceChange, a, a, {kObjB, 0});
        EXPECT_EQ(Call(F_InstanceNumber, a, a, {kObjB}), 2);
        // Into its own ancestor: already in obj_a's lists, so it must not count twice.
        Call(F_InstanceChange, child, child, {kObjA, 0});
        // obj_a's lists hold 100001, 100002 and 100003, the child being there through its parent.
        // Counting the pending change of 100003 on top would give 4.
        EXPECT_EQ(Call(F_InstanceNumber, child, child, {kObjA}), 3);  // 100001 leaves obj_a after the stage
    });
    EXPECT_EQ(Instance_Count(kObjB), 2);
    EXPECT_EQ(Instance_Count(kObjA), 2);
    EXPECT_EQ(Instance_Count(kObjChild), 0);
}

TEST_F(InstanceCommands, NumberAndExistsAnswerForEveryKindOfTarget) {
    CInstance* a = Find(100001);
    CInstance* b = Find(100004);
    struct Case {
        int32_t target;
        int32_t number;
        int32_t exists;
    };
    // obj_a's 3 includes the child. Besides noone, the zero rows cover a negative number that
    // names no target, an object without instances, an unknown object and an unused id.
    const Case cases[] = {
        {TARGET_SELF, 1, 1}, {TARGET_OTHER, 1, 1}, {TARGET_ALL, 4, 1}, {TARGET_NOONE, 0, 0}, {-7, 0, 0},
        {kObjA, 3, 1},       {kObjChild, 1, 1},    {kObjC, 0, 0},      {99, 0, 0},           {100004, 1, 1},
        {100099, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Call(F_InstanceNumber, a, b, {double(c.target)}), c.number) << c.target;
        EXPECT_EQ(Call(F_InstanceExists, a, b, {double(c.target)}), c.exists) << c.target;
    }
    // A marked instance stays in the lists until the purge, so the counts have to skip it: obj_a
    // falls from 3 to 2 and all from 4 to 3.
    a->marked = true;
    EXPECT_EQ(Call(F_InstanceNumber, a, b, {TARGET_SELF}), 0);
    EXPECT_EQ(Call(F_InstanceExists, a, b, {TARGET_SELF}), 0);
    EXPECT_EQ(Call(F_InstanceNumber, a, b, {kObjA}), 2);
    EXPECT_EQ(Call(F_InstanceNumber, a, b, {TARGET_ALL}), 3);
}

TEST_F(InstanceCommands, FindCountsLiveInstancesAndAnswersTheLastPastTheEnd) {
    Find(100002)->deactivated = true;
    struct Case {
        int32_t target, n;
        double answer;
    };
    // With 100002 deactivated, obj_a's live instances are 100001 and 100003, so n = 1 answers
    // 100003, and so does an n past the end or below 0. An id acts as a list of one without that
    // fallback: n = 1 answers noone, as does the deactivated 100002.
    const Case cases[] = {
        {kObjA, 0, 100001}, {kObjA, 1, 100003},  {kObjA, 2, 100003},    {kObjA, 5, 100003},
        {kObjA, -1, 100003}, {TARGET_ALL, 0, 100001}, {TARGET_ALL, 2, 100004}, {TARGET_ALL, 9, 100004},
        {100004, 0, 100004}, {100004, 1, TARGET_NOONE}, {100002, 0, TARGET_NOONE}, {kObjC, 0, TARGET_NOONE},
        {99, 0, TARGET_NOONE}, {TARGET_SELF, 0, TARGET_NOONE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Call(F_InstanceFind, nullptr, nullptr, {double(c.target), double(c.n)}), c.answer)
            << c.target << " " << c.n;
}

TEST_F(InstanceCommands, CreationPerformsTheCreateEventAndSortsByTheGivenDepth) {
    const double made = Call(F_InstanceCreate, nullptr, nullptr, {5, 6, kObjB});
    EXPECT_EQ(made, 100005);
    EXPECT_EQ(game_.TakeLog(), (Log{"obj_b_0_0 100005"}));
    CInstance* instance = Find(100005);
    EXPECT_TRUE(instance->create_performed);
    EXPECT_EQ(instance->x, 5);

    // The active list runs from low depth to high, so -5 goes to the front and 7 to the back.
    EXPECT_EQ(Call(F_InstanceCreateDepth, nullptr, nullptr, {0, 0, -5, kObjC}), 100006);
    EXPECT_EQ(Call(F_InstanceCreateDepth, nullptr, nullptr, {0, 0, 7, kObjC}), 100007);
    const std::vector<int32_t> ids = Ids(Room_Current()->active);
    EXPECT_EQ(ids.front(), 100006);
    EXPECT_EQ(ids.back(), 100007);
    EXPECT_EQ(Find(100006)->depth, -5);

    EXPECT_EQ(Call(F_InstanceCreate, nullptr, nullptr, {0, 0, 42}), -1);
    EXPECT_EQ(TakeError(), "Creating instance for non-existing object: 42");
    // The failed creation above used up no id: 100007 is followed by 100008.
    EXPECT_EQ(Command_InstanceCreateId(0, 0, kObjC), 100008);
}

TEST_F(InstanceCommands, CreationOnALayerTakesItsDepthOrReportsTheMissingLayer) {
    // A layer may be given by number or by name; neither exists here, and each failure writes one
    // console line, which makes the 2 below.
    EXPECT_EQ(Call(F_InstanceCreateLayer, nullptr, nullptr, {0, 0, 3, kObjC}), -1);
    EXPECT_EQ(Call(F_InstanceCreateLayer, nullptr, nullptr, {0, 0, "Instances", kObjC}), -1);
    EXPECT_EQ(commandtest::CountOf(game_.Console(), "Specified layer does not exist\n"), 2);

    // A layer passed by pointer spares the test a room with layers. Its depth of -100 is what puts
    // the instance at the head of the active list.
    const InstanceLayer layer{12, -100};
    CInstance* instance = Command_InstanceCreateOnLayer(kObjB, 1, 2, &layer);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->layer, 12);
    EXPECT_TRUE(instance->on_layer);
    EXPECT_EQ(Room_Current()->active.head, instance);
    EXPECT_EQ(game_.TakeLog(), (Log{"obj_b_0_0 " + std::to_string(instance->id)}));
}

TEST_F(InstanceCommands, CopyTakesTheStateUnderANewIdWithTheCreateEventWhenAsked) {
    CInstance* a = Find(100001);
    a->SetPosition(70, 80);
    a->SetAlarm(3, 9);
    // The argument decides whether the create event runs: 0 makes a silent copy, 1 logs the event,
    // so just 100006 appears in the log.
    const double plain = Call(F_InstanceCopy, a, a, {0});
    const double created = Call(F_InstanceCopy, a, a, {1});
    EXPECT_EQ(plain, 100005);
    EXPECT_EQ(created, 100006);
    EXPECT_EQ(game_.TakeLog(), (Log{"obj_a_0_0 100006"}));
    CInstance* copy = Find(100005);
    EXPECT_EQ(copy->id, 100005);
    EXPECT_EQ(copy->x, 70);
    EXPECT_EQ(copy->GetAlarm(3), 9);
    EXPECT_FALSE(copy->create_performed);
    EXPECT_TRUE(Find(100006)->create_performed);
    EXPECT_EQ(Instance_Count(kObjA), 5);
}

TEST_F(InstanceCommands, WithTheObjectModelInstancesAreAnsweredAsObjects) {
    ObjectModel_SetOn(true);
    // Calls the routine directly because commandtest::Call reduces an answer that isn't a real to
    // 0, and the kind and the object pointer matter here.
    auto answer = [](BuiltinRoutine routine, std::vector<ScriptValue> args) {
        ScriptValue result = ScriptValue::OfKind(VALUE_UNDEFINED);
        routine(result, nullptr, nullptr, int32_t(args.size()), args.data());
        return result;
    };
    const ScriptValue made = answer(F_InstanceCreate, {ScriptValue::FromReal(0), ScriptValue::FromReal(0),
                                                       ScriptValue::FromReal(kObjC)});
    ASSERT_EQ(made.Kind(), VALUE_OBJECT);
    EXPECT_EQ(made.obj, Find(100005));
    // A failed creation answers a null value in this mode, not the -1 of the plain one.
    EXPECT_EQ(answer(F_InstanceCreate, {ScriptValue::FromReal(0), ScriptValue::FromReal(0), ScriptValue::FromReal(42)})
                  .Kind(),
              VALUE_NULL);
    const ScriptValue found = answer(F_InstanceFind, {ScriptValue::FromReal(kObjB), ScriptValue::FromReal(0)});
    ASSERT_EQ(found.Kind(), VALUE_OBJECT);
    EXPECT_EQ(found.obj, Find(100004));
    const ScriptValue last = answer(F_InstanceFind, {ScriptValue::FromReal(kObjC), ScriptValue::FromReal(5)});
    EXPECT_EQ(last.obj, made.obj);  // past the end: the last of obj_c
    EXPECT_EQ(answer(F_InstanceFind, {ScriptValue::FromReal(99), ScriptValue::FromReal(0)}).real, TARGET_NOONE);
}

TEST_F(InstanceCommands, SpriteSetNeedsAnExistingSprite) {
    auto sprite = std::make_unique<CSprite>();
    sprite->m_numb = 2;
    const int32_t index = Sprite_Add(std::move(sprite), "spr_two");
    CInstance* a = Find(100001);
    // One past the sprite just added names no sprite. The failed call must leave sprite_index at
    // -1.
    Call(F_InstanceSprite, a, a, {double(index + 1)});
    EXPECT_EQ(TakeError(), "Setting instance to non-existing sprite: " + std::to_string(index + 1));
    EXPECT_EQ(a->sprite_index, -1);
    Call(F_InstanceSprite, a, a, {double(index)});
    EXPECT_EQ(a->sprite_index, index);
}

TEST_F(InstanceCommands, IdGetWalksTheActiveListInOrder) {
    // Pairs of position and expected id: positions 0 to 3 cover the four instances, and one
    // outside at either end answers noone.
    const double cases[][2] = {{0, 100001}, {3, 100004}, {4, TARGET_NOONE}, {-1, TARGET_NOONE}};
    for (const auto& c : cases) EXPECT_EQ(Call(F_InstanceIdGet, nullptr, nullptr, {c[0]}), c[1]) << c[0];
}

}  // namespace
