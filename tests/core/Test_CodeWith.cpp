// The with-statement of compiled code, run by the test game's with event.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "common/TestGame_Code.h"
#include "common/Test_InstanceWorld.h"
#include "core/Code_Support.h"
#include "instance/Code_With.h"

namespace {

using Visit = std::pair<CInstance*, CInstance*>;

// The world has one instance per object: A of obj_base, B of obj_child, whose parent is obj_base,
// and C of obj_other. They are added in the order A, B, C, which the expected visits run through
// backwards.
class With : public testing::Test {
protected:
    void SetUp() override {
        base_ = Object_StandInAdd("obj_base", -1);
        child_ = Object_StandInAdd("obj_child", base_);
        other_ = Object_StandInAdd("obj_other", -1);
        a_ = Room_StandInAddInstance(base_);
        b_ = Room_StandInAddInstance(child_);
        c_ = Room_StandInAddInstance(other_);
    }

    // Runs the with event for `target` with A as self and C as other; the passes it made.
    std::vector<Visit> RunWith(int32_t target) {
        // The log is replaced first, so the visits returned belong to this run alone.
        testgame::GameLog() = testgame::Log{};
        testgame::SetWithTarget(target);
        CCode event(testgame::kObjWith, 0);
        ScopedValue result(ScriptValue::OfKind(VALUE_UNDEFINED));
        Code_Main_Execute(a_, c_, &event, *result, 0);
        // The event records self and other once more after its loop. They must be the caller's
        // again whatever the target was, even when no pass ran.
        EXPECT_EQ(testgame::GameLog().afterWith, Visit(a_, c_)) << target;
        EXPECT_EQ(testgame::ChainHead(), nullptr);
        return testgame::GameLog().withVisits;
    }

    testgame::Session game_;
    int32_t base_ = -1;
    int32_t child_ = -1;
    int32_t other_ = -1;
    CInstance* a_ = nullptr;
    CInstance* b_ = nullptr;
    CInstance* c_ = nullptr;
};

TEST_F(With, AllVisitsLiveInstancesInReverseListOrderWithOtherTheCaller) {
    // Both extra instances come last in the list, so they would be the first visits if they were
    // not skipped. They are left out of the count too, which stays at 3.
    CInstance* destroyed = Room_StandInAddInstance(other_);
    destroyed->marked = true;
    CInstance* asleep = Room_StandInAddInstance(base_);
    asleep->deactivated = true;

    EXPECT_EQ(RunWith(-3), (std::vector<Visit>{{c_, a_}, {b_, a_}, {a_, a_}}));
    EXPECT_EQ(testgame::GameLog().withCount, 3);
}

TEST_F(With, SelfOtherAndTargetsThatRunNothing) {
    struct Case {
        int32_t target;
        int32_t count;
        std::vector<Visit> visits;
    };
    // A count of -1 and one of 0 both run no pass, but they differ: -4, -5 and -7 give -1, while
    // targets that match nothing give 0. For -2 the passes swap roles, with C as self and A as
    // other.
    const Case cases[] = {
        {-1, 1, {{a_, a_}}},
        {-6, 1, {{a_, a_}}},
        {-2, 1, {{c_, a_}}},
        {-4, -1, {}},  // noone
        {-5, -1, {}},  // global
        {-7, -1, {}},  // local
        {-8, 0, {}},
        {-99999, 0, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunWith(c.target), c.visits) << c.target;
        EXPECT_EQ(testgame::GameLog().withCount, c.count) << c.target;
    }
}

TEST_F(With, InstanceIdRunsOnceForALiveInstanceOnly) {
    CInstance* asleep = Room_StandInAddInstance(other_);
    asleep->deactivated = true;
    CInstance* destroyed = Room_StandInAddInstance(other_);
    destroyed->marked = true;

    EXPECT_EQ(RunWith(b_->id), (std::vector<Visit>{{b_, a_}}));
    EXPECT_EQ(RunWith(asleep->id), std::vector<Visit>{});
    EXPECT_EQ(testgame::GameLog().withCount, 0);
    EXPECT_EQ(RunWith(destroyed->id), std::vector<Visit>{});
    EXPECT_EQ(RunWith(999999), std::vector<Visit>{});
}

TEST_F(With, ObjectGathersDescendantsThenPendingInstancesEachOnce) {
    // Changed to obj_base during this stage: still in obj_other's lists.
    CInstance* changed = Room_StandInAddInstance(other_);
    changed->object_index = base_;
    // Activated during this stage: not yet back in obj_base's lists.
    CInstance* woken = Instance_StandInAdd(base_);
    // obj_child's instances count for obj_base through the lists, never through the tables.
    CInstance* pendingChild = Room_StandInAddInstance(other_);
    pendingChild->object_index = child_;
    CInstance* destroyed = Room_StandInAddInstance(base_);
    destroyed->marked = true;

    // For obj_base the lists give A and B, the object change table adds changed and the activation
    // table adds woken. B and changed appear a second time but are gathered once, and the visits
    // run in reverse: woken, changed, B, A. The destroyed instance is dropped.
    ObjectChangeList() = {changed, b_, pendingChild, destroyed};
    ActivationChangeList() = {woken, changed};

    EXPECT_EQ(RunWith(base_), (std::vector<Visit>{{woken, a_}, {changed, a_}, {b_, a_}, {a_, a_}}));
    EXPECT_EQ(testgame::GameLog().withCount, 4);
    // For obj_child, B comes from the lists and pendingChild from the change table, because its
    // object_index already names obj_child.
    EXPECT_EQ(RunWith(child_), (std::vector<Visit>{{pendingChild, a_}, {b_, a_}}));
    EXPECT_EQ(RunWith(42), std::vector<Visit>{});  // no such object
    EXPECT_EQ(testgame::GameLog().withCount, 0);
}

TEST_F(With, IteratorStaysAtTheEndAndRestoresSelfAndOther) {
    CInstance* self = a_;
    CInstance* other = c_;
    WithIterator with;
    // Begin already moves to the first target: self becomes C and other becomes the caller A. Two
    // calls of Next then reach B and A, and further calls return false and leave self on A.
    ASSERT_EQ(with.Begin(self, other, -3), 3);
    EXPECT_EQ(self, c_);
    EXPECT_EQ(other, a_);
    EXPECT_TRUE(with.Next(self));
    EXPECT_TRUE(with.Next(self));
    EXPECT_EQ(self, a_);
    EXPECT_FALSE(with.Next(self));
    EXPECT_FALSE(with.Next(self));
    with.End(self, other);
    EXPECT_EQ(self, a_);
    EXPECT_EQ(other, c_);

    // End without targets (noone) restores as well.
    ASSERT_EQ(with.Begin(self, other, -4), -1);
    EXPECT_FALSE(with.Next(self));
    with.End(self, other);
    EXPECT_EQ(other, c_);
}

}  // namespace
