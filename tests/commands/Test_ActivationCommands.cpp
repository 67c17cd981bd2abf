// Deactivation and activation with the compiled test game: the flag answers at once, the room's
// lists follow after the stage, and the region tests use the box when there is a sprite.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "assets/Asset_Services.h"
#include "commands/Test_CommandSupport.h"
#include "common/Test_LoopGame.h"
#include "instance/Event_Perform.h"
#include "room/Command_Activation.h"
#include "room/Command_Instance.h"
#include "room/Command_InstanceBuiltins.h"

namespace {

using namespace looptest;
using commandtest::Call;
using commandtest::Ids;
using Ids_ = std::vector<int32_t>;

constexpr int32_t kObjA = 0, kObjChild = 2;

// obj_a (0) and obj_b (1) with step events, obj_b with an end step too; obj_child (2) below
// obj_a.
GameSpec Spec() {
    GameSpec spec;
    // Hooks are keyed by object name, event type and subtype, so the two events of obj_b are
    // reached as obj_b_3_0 and obj_b_3_2. The trailing 0 of obj_child is its parent's index,
    // obj_a.
    spec.objects = {{"obj_a", {{ev_step, ev_step_normal}}},
                    {"obj_b", {{ev_step, ev_step_normal}, {ev_step, ev_step_end}}},
                    {"obj_child", {}, 0}};
    spec.rooms = {commandtest::RoomOfFour()};
    return spec;
}

class ActivationCommands : public commandtest::GameTest {
protected:
    ActivationCommands() : GameTest(Spec()) {}

    // The ids whose deactivated flag is set, in id order.
    static Ids_ Deactivated() {
        Ids_ ids;
        // Looks instances up by id instead of walking the room's lists, so the answer is the flag
        // alone, whichever list an instance stands in. All four must still be findable, since each
        // result is dereferenced.
        for (int32_t id = 100001; id <= 100004; ++id)
            if (Find(id)->deactivated) ids.push_back(id);
        return ids;
    }

    // Every instance active again and back in the active list.
    static void ActivateAllNow() {
        Instance_ActivateAll();
        // The call above clears the flags; this pass moves the instances back between the lists,
        // so the next case starts with nothing pending.
        Run_ProcessDeferred();
    }
};

TEST_F(ActivationCommands, ADeactivatedInstanceIsGoneAtOnceAndLeavesTheActiveListAfterTheStage) {
    Ids_ activeAtEndStep;
    game_.On("obj_b_3_0", [](CInstance* self, CInstance* other) {
        Call(F_InstanceDeactivateObject, self, other, {100001});
        EXPECT_EQ(Call(F_InstanceExists, self, other, {100001}), 0);
        // obj_a counts its child too: of 100001, 100002 and 100003 the first drops out at once,
        // which leaves 2.
        EXPECT_EQ(Call(F_InstanceNumber, self, other, {kObjA}), 2);
        EXPECT_EQ(Ids(Room_Current()->active).front(), 100001);
    });
    // The end step belongs to the same frame as the step, so this snapshot shows that the list was
    // updated between the two. It writes to a local by reference, so frames have to run inside
    // this body.
    game_.On("obj_b_3_2", [&](CInstance*, CInstance*) { activeAtEndStep = Ids(Room_Current()->active); });
    game_.Frames(1);
    EXPECT_EQ(activeAtEndStep, (Ids_{100002, 100003, 100004}));
    EXPECT_EQ(Ids(Room_Current()->deactivated), (Ids_{100001}));
}

TEST_F(ActivationCommands, AnActivatedInstanceExistsBeforeItIsBackInItsObjectsLists) {
    Instance_DeactivateObject(nullptr, nullptr, kObjChild);
    Run_ProcessDeferred();
    EXPECT_EQ(Ids(Room_Current()->deactivated), (Ids_{100003}));
    EXPECT_FALSE(Instance_Exists(nullptr, nullptr, kObjChild));
    Instance_ActivateObject(nullptr, nullptr, kObjA);  // an ancestor's index reaches the child
    EXPECT_TRUE(Instance_Exists(nullptr, nullptr, kObjChild));
    // The flag is cleared but the instance still stands in the deactivated list; the deferred pass
    // below moves it.
    EXPECT_EQ(Room_Current()->deactivated.count, 1);
    Run_ProcessDeferred();
    EXPECT_EQ(Ids(Room_Current()->active), (Ids_{100001, 100002, 100004, 100003}));  // after its equals in depth
}

TEST_F(ActivationCommands, TargetsChooseWhatIsDeactivatedAndActivated) {
    CInstance* self = Find(100001);
    CInstance* other = Find(100004);
    // act is a plain function pointer, so the lambdas can't capture; self and other reach them as
    // parameters.
    struct Case {
        const char* what;
        void (*act)(CInstance* self, CInstance* other);
        Ids_ deactivated;
    };
    const Case cases[] = {
        {"all", [](CInstance* s, CInstance*) { Instance_DeactivateAll(s, false); }, {100001, 100002, 100003, 100004}},
        {"all but me", [](CInstance* s, CInstance*) { Instance_DeactivateAll(s, true); }, {100002, 100003, 100004}},
        {"other", [](CInstance* s, CInstance* o) { Instance_DeactivateObject(s, o, TARGET_OTHER); }, {100004}},
        {"object and child", [](CInstance* s, CInstance* o) { Instance_DeactivateObject(s, o, kObjA); },
         {100001, 100002, 100003}},
        {"missing object", [](CInstance* s, CInstance* o) { Instance_DeactivateObject(s, o, 77); }, {}},
        {"noone", [](CInstance* s, CInstance* o) { Instance_DeactivateObject(s, o, TARGET_NOONE); }, {}},
        {"all, self back",
         [](CInstance* s, CInstance* o) {
             // No deferred pass runs between the two calls, so the activation has to work on an
             // instance that is flagged but still in the active list.
             Instance_DeactivateObject(s, o, TARGET_ALL);
             Instance_ActivateObject(s, o, TARGET_SELF);
         },
         {100002, 100003, 100004}},
        {"all, one id back",
         [](CInstance* s, CInstance* o) {
             Instance_DeactivateAll(s, false);
             Instance_ActivateObject(s, o, 100003);
         },
         {100001, 100002, 100004}},
    };
    for (const Case& c : cases) {
        c.act(self, other);
        EXPECT_EQ(Deactivated(), c.deactivated) << c.what;
        ActivateAllNow();
    }
}

TEST_F(ActivationCommands, RegionsTestPositionsOrTheBoxWithTheEdgesInside) {
    auto sprite = std::make_unique<CSprite>();
    sprite->m_numb = 1;
    sprite->m_bboxRight = sprite->m_bboxBottom = 9;
    Find(100004)->SetSpriteIndex(Sprite_Add(std::move(sprite), "spr_box"));  // box (40, 40) to (49, 49)
    CInstance* self = Find(100001);
    struct Case {
        ActivationRegion region;
        bool inside, notme;
        Ids_ deactivated;
    };
    // Regions are left, top, width and height: {15, 15, 10, 10} spans 15 to 25 and holds just the
    // point (20, 20) of 100002. With inside false the others are chosen, and notme takes 100001,
    // the self passed in, out of them. The last region starts at 50, one past the box's edge at
    // 49, so nothing is hit.
    const Case cases[] = {
        {{15, 15, 10, 10}, false, false, {100001, 100003, 100004}},
        {{15, 15, 10, 10}, true, false, {100002}},
        {{15, 15, 10, 10}, false, true, {100003, 100004}},
        {{20, 20, 10, 10}, true, false, {100002, 100003}},  // both on the region's edges
        {{45, 45, 20, 20}, true, false, {100004}},          // the box reaches in; the position does not
        {{50, 50, 5, 5}, true, false, {}},
    };
    for (const Case& c : cases) {
        Instance_DeactivateRegion(self, c.region, c.inside, c.notme);
        EXPECT_EQ(Deactivated(), c.deactivated) << c.region.left << " " << c.inside << " " << c.notme;
        ActivateAllNow();
    }
    Instance_DeactivateAll(nullptr, false);
    Instance_ActivateRegion({15, 15, 10, 10}, true);
    EXPECT_EQ(Deactivated(), (Ids_{100001, 100003, 100004}));
}

TEST_F(ActivationCommands, DestroyedInstancesAreNeitherDeactivatedNorActivated) {
    CInstance* gone = Find(100002);
    // Marked by hand, so the instance is still in the room's lists and the calls below have to
    // skip it by its mark.
    gone->marked = true;
    Instance_DeactivateAll(nullptr, false);
    EXPECT_FALSE(gone->deactivated);
    // The flag is forced on to show that neither the activation by target nor the one for all
    // clears it on a marked instance.
    gone->deactivated = true;
    Instance_ActivateObject(gone, nullptr, TARGET_SELF);
    Instance_ActivateAll();
    EXPECT_TRUE(gone->deactivated);
    gone->deactivated = false;
}

}  // namespace
