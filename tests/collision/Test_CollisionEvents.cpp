// The collision stage in a running game: which pairs get events, in which order, solid instances
// moved back, and the tree kept in step with the room.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Test_CollisionGame.h"
#include "instance/Collision_RTree.h"
#include "instance/Collision_State.h"
#include "instance/Instance_Collision.h"
#include "instance/Object_Resource.h"
#include "room/Command_Instance.h"
#include "room/Room_Run.h"
#include "runner/Runner_Loop.h"
#include "runner/Runner_LoopStages.h"

namespace {

using namespace collisiontest;
using Log = std::vector<std::string>;

class CollisionStage : public ::testing::TestWithParam<bool> {
protected:
    bool tree() const { return GetParam(); }
    // Leaves only `searcher` to search the tree at the next pass (without the tree: nothing).
    void OnlySearcher(CInstance* searcher) {
        if (!tree()) return;
        CollisionTree_Flush();
        Collision_State().check.Clear();
        CollisionCheckList_PushFront(searcher);
    }
};

TEST_P(CollisionStage, OverlappingPairPerformsBothEventsFirstThenSecond) {
    CollisionGame game({{"obj_a", {1}}, {"obj_b", {0}}, {"obj_c", {}}}, tree());
    ASSERT_TRUE(game.Started());
    CInstance* a = game.Make(0, 0, 0);
    CInstance* b = game.Make(1, 8, 8);
    game.Make(2, 4, 4);  // no event with anyone
    game.Make(1, 100, 100);  // far away
    OnlySearcher(a);
    Event_Collisions();
    const std::string ab = std::to_string(a->id) + " " + std::to_string(b->id);
    const std::string ba = std::to_string(b->id) + " " + std::to_string(a->id);
    EXPECT_EQ(game.TakeLog(), (Log{"obj_a>obj_b " + ab, "obj_b>obj_a " + ba}));
}

// Six instances of four objects (one inheriting its events) crossing each other for eight
// frames; each frame's events, sorted, since the order of pairs is the mode's own.
Log RunCrossingScene(bool tree) {
    CollisionGame game({{"obj_a", {1, 2}}, {"obj_b", {}}, {"obj_c", {}}, {"obj_d", {}, false, 0}}, tree);
    EXPECT_TRUE(game.Started());
    for (int32_t i = 0; i < 6; ++i) {
        CInstance* mover = game.Make(i % 4, float(i * 12), float(i % 3) * 10);
        mover->SetHSpeed(float(3 - i));
    }
    Log all;
    for (int frame = 0; frame < 8; ++frame) {
        game.Frames(1);
        Log log = game.TakeLog();
        std::sort(log.begin(), log.end());
        all.push_back("frame " + std::to_string(frame));
        all.insert(all.end(), log.begin(), log.end());
    }
    return all;
}

TEST(CollisionStageModes, BothModesFindTheSamePairsFrameAfterFrame) {
    const Log lists = RunCrossingScene(false);
    EXPECT_GT(lists.size(), 12u);  // pairs met in several frames
    EXPECT_EQ(RunCrossingScene(true), lists);
}

TEST_P(CollisionStage, SolidPairThatStillOverlapsEndsAtThePreviousPlaces) {
    struct Case {
        float hspeed;
        float endX;
    };
    for (const Case& c : {Case{20, -20}, Case{5, -15}}) {
        CollisionGame game({{"obj_a", {1}, true}, {"obj_b", {}}}, tree());
        ASSERT_TRUE(game.Started());
        CInstance* a = game.Make(0, 0, 0);
        CInstance* b = game.Make(1, 8, 0);
        a->xprevious = -20;
        a->SetHSpeed(c.hspeed);
        b->xprevious = 8;
        OnlySearcher(a);
        Event_Collisions();
        EXPECT_EQ(game.TakeLog().size(), 1u);
        EXPECT_EQ(a->x, c.endX) << c.hspeed;
        EXPECT_EQ(b->x, 8) << c.hspeed;
    }
}

TEST_P(CollisionStage, DeactivatedAndDestroyedInstancesMeetNobody) {
    CollisionGame game({{"obj_a", {1}}, {"obj_b", {}}}, tree());
    ASSERT_TRUE(game.Started());
    CInstance* a = game.Make(0, 0, 0);
    CInstance* b = game.Make(1, 8, 8);
    b->deactivated = true;  // its tree entry stays until the lists are updated
    OnlySearcher(a);
    Event_Collisions();
    EXPECT_TRUE(game.TakeLog().empty());
    b->deactivated = false;
    b->marked = true;
    OnlySearcher(a);
    Event_Collisions();
    EXPECT_TRUE(game.TakeLog().empty());
}

TEST(CollisionStageTree, APairIsRecordedOnceWhenBothSearch) {
    CollisionGame game({{"obj_a", {1}}, {"obj_b", {0}}}, true);
    ASSERT_TRUE(game.Started());
    CInstance* a = game.Make(0, 0, 0);
    CInstance* b = game.Make(1, 8, 8);
    ASSERT_TRUE(CollisionCheckList_Contains(a) && CollisionCheckList_Contains(b));
    Event_Collisions();
    EXPECT_EQ(game.TakeLog().size(), 2u);
    // Resolving the pair queued the second instance, so the pair is met again next pass.
    EXPECT_TRUE(CollisionCheckList_Contains(a) != CollisionCheckList_Contains(b));
    Event_Collisions();
    EXPECT_EQ(game.TakeLog().size(), 2u);
}

TEST(CollisionStageLists, AnObjectCollidingWithItselfMeetsEachPairTwice) {
    CollisionGame game({{"obj_s", {0}}}, false);
    ASSERT_TRUE(game.Started());
    game.Make(0, 0, 0);
    game.Make(0, 8, 8);
    Event_Collisions();
    EXPECT_EQ(game.TakeLog().size(), 4u);
}

// Collision code that rebuilds the pair table or deletes an object of the pair being walked:
// the pass goes on over the pairs it began with and stops walking a deleted object's instances.
TEST(CollisionStageLists, EventCodeMayRebuildThePairsOrDeleteTheirObjects) {
    for (bool deleteFirst : {false, true}) {
        CollisionGame game({{"obj_a", {1}}, {"obj_b", {}}, {"obj_c", {1}}}, false);
        ASSERT_TRUE(game.Started());
        CInstance* a1 = game.Make(0, 0, 0);
        CInstance* a2 = game.Make(0, 4, 4);
        CInstance* b = game.Make(1, 8, 8);
        CInstance* c = game.Make(2, 2, 2);
        game.OnEvent([deleteFirst](CInstance*, CInstance*) {
            if (deleteFirst && Object_Exists(0)) Object_Delete(0);
            else Object_BuildEventLists();
        });
        Event_Collisions();
        const auto pair = [](const char* names, CInstance* self, CInstance* other) {
            return std::string(names) + " " + std::to_string(self->id) + " " + std::to_string(other->id);
        };
        Log expected = {pair("obj_a>obj_b", a1, b)};
        if (!deleteFirst) expected.push_back(pair("obj_a>obj_b", a2, b));
        expected.push_back(pair("obj_c>obj_b", c, b));
        EXPECT_EQ(game.TakeLog(), expected) << (deleteFirst ? "object_delete" : "lists rebuilt");
    }
}

int32_t g_treesMade = 0;

TEST(CollisionStageTree, AMassPurgeRebuildsTheTree) {
    for (int32_t destroyed : {250, 251}) {
        CollisionGame game({{"obj_a", {}}}, true);
        ASSERT_TRUE(game.Started());
        Collision_SetTreeHook([](CollisionTreeEvent event) { g_treesMade += event == CollisionTreeEvent::TreeMade; });
        std::vector<CInstance*> made;
        for (int32_t i = 0; i < 300; ++i) made.push_back(game.Make(0, float(i % 20) * 20, float(i / 20) * 20));
        CollisionTree_Flush();
        const int32_t treesBefore = g_treesMade;
        for (int32_t i = 0; i < destroyed; ++i) Command_Destroy(made[size_t(i)]);
        Room_Current()->RemoveDeadInstances();
        EXPECT_EQ(g_treesMade - treesBefore, destroyed > 250 ? 1 : 0) << destroyed;
        const int32_t left = CollisionTree_Get()->Search(
            {-1000, -1000, 1000, 1000}, [](CInstance*, void*) { return true; }, nullptr);
        EXPECT_EQ(left, 300 - destroyed);
    }
}

INSTANTIATE_TEST_SUITE_P(BothModes, CollisionStage, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Tree" : "Lists"; });

}  // namespace
