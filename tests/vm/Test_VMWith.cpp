// With-loops in bytecode: the passes each kind of target makes, in their order, the stack and
// self and other afterwards, the refused targets, and the target arrays freed on every way out
// (arrays of many targets are large blocks, whose life the memory manager tells).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "common/Test_InstanceWorld.h"
#include "core/MemoryManager.h"
#include "core/Object_Base.h"
#include "core/Variable_BuiltIn.h"
#include "runner/Variable_Lists.h"
#include "script/JS_Global.h"
#include "script/JS_Object.h"
#include "script/JS_Standard.h"
#include "vm/Test_VMSupport.h"

using vmtest::Game;
using vmtest::Record;
using vmtest::VMTest;

namespace {

using Visit = std::pair<CInstance*, CInstance*>;

// A with-loop over `target` whose body records self and other, then one record after the loop
// and a result that shows the stack as it was.
std::string Loop(int32_t target) {
    return "push.i 7\npush.i " + std::to_string(target) +
           "\npushenv end\nbody: call.i vmtest_visit 0\npopz.v\nend: popenv body\n"
           "call.i vmtest_visit 0\npopz.v\nconv.i.v\nret.v";
}

class VMWith : public VMTest {
protected:
    void SetUp() override {
        VMTest::SetUp();
        BuildWorld();
    }
    void TearDown() override {
        Instance_StandInReset();
        JS_ResetState();
        ObjectModel_SetOn(false);
        VMTest::TearDown();
        ObjectBase_ResetState();  // the model's builtin objects, which only the collector would free
    }

    // Objects with 0 to 4 instances, and one with many; loading a game takes the objects away,
    // so each game gets the world anew, with the same object indices.
    void BuildWorld() {
        Instance_StandInReset();
        objects_[0] = Object_StandInAdd("obj_none", -1);
        for (int k = 1; k < 5; ++k) {
            objects_[k] = Object_StandInAdd(("obj_" + std::to_string(k)).c_str(), -1);
            instances_[k].clear();
            for (int n = 0; n < k; ++n) instances_[k].push_back(Room_StandInAddInstance(objects_[k]));
        }
        many_ = Object_StandInAdd("obj_many", -1);
        for (int n = 0; n < 40; ++n) Room_StandInAddInstance(many_);
        self_ = instances_[1][0];
        other_ = instances_[2][0];
    }

    // A new game for the world.
    bool Reload(const std::string& listing) { return Reload({{"main", listing}}, nullptr); }
    // With scripts (unit k + 1 is script k) and more builtins when `more` is given.
    bool Reload(const std::vector<qxwriter::AssemblyUnit>& units, void (*more)()) {
        VMTest::TearDown();
        VMTest::SetUp();
        const bool loaded = more ? LoadWith(Game(units), more) : Load(Game(units));
        BuildWorld();
        return loaded;
    }

    // The passes of a loop over `target`, without the record made after it.
    std::vector<Visit> Passes(int32_t target) {
        EXPECT_TRUE(Reload(Loop(target)));
        EXPECT_EQ(RunMain(self_, other_), "real 7") << target;
        EXPECT_EQ(Error(), "") << target;
        std::vector<Visit> visits = Record().visits;
        EXPECT_FALSE(visits.empty());
        if (visits.empty()) return visits;
        EXPECT_EQ(visits.back(), Visit(self_, other_)) << "self and other are restored";
        visits.pop_back();
        return visits;
    }

    // The passes over one of the small objects, as (self, other) of its instances by number.
    std::vector<Visit> Expected(int k, const std::vector<int>& order) const {
        std::vector<Visit> visits;
        for (int n : order) visits.emplace_back(instances_[k][size_t(n)], self_);
        return visits;
    }

    int32_t objects_[5] = {};
    int32_t many_ = -1;
    std::vector<CInstance*> instances_[5];
    CInstance* self_ = nullptr;
    CInstance* other_ = nullptr;
};

TEST_F(VMWith, TargetsRunInTheirOrder) {
    EXPECT_EQ(Passes(objects_[0]), std::vector<Visit>{});
    std::vector<Visit> visits = Passes(objects_[1]);
    EXPECT_EQ(visits, Expected(1, {0}));
    // Two run in the order they were gathered; three or more from the last gathered to the first.
    visits = Passes(objects_[2]);
    EXPECT_EQ(visits, Expected(2, {0, 1}));
    visits = Passes(objects_[3]);
    EXPECT_EQ(visits, Expected(3, {2, 1, 0}));
    visits = Passes(objects_[4]);
    EXPECT_EQ(visits, Expected(4, {3, 2, 1, 0}));
}

TEST_F(VMWith, SelectorsAndInstances) {
    std::vector<Visit> visits = Passes(-1);
    EXPECT_EQ(visits, (std::vector<Visit>{{self_, self_}}));
    visits = Passes(-6);
    EXPECT_EQ(visits, (std::vector<Visit>{{self_, self_}}));
    visits = Passes(-2);
    EXPECT_EQ(visits, (std::vector<Visit>{{other_, self_}}));
    const int32_t id = instances_[3][1]->id;
    visits = Passes(id);
    EXPECT_EQ(visits, Expected(3, {1}));
    EXPECT_EQ(Passes(-4), std::vector<Visit>{});
    EXPECT_EQ(Passes(-8), std::vector<Visit>{});
    EXPECT_EQ(Passes(999999), std::vector<Visit>{});
    EXPECT_EQ(Passes(-3).size(), 50u);  // every instance of the room
}

TEST_F(VMWith, GlobalAndLocalTargetsAreRefused) {
    for (const auto& [target, text] : {std::pair{-5, "Cannot use global in with statement"},
                                       std::pair{-7, "Cannot use local in with statement"}}) {
        ASSERT_TRUE(Reload(Loop(target)));
        EXPECT_EQ(RunMain(self_, other_), "undefined");
        EXPECT_NE(Error().find(text), std::string::npos) << Error();
        EXPECT_TRUE(Record().visits.empty());
    }
}

// The object model's form (pushenv with bit 23, here to the popenv four words on): one pass with
// the script object as self and the old self as other. A value that is no object is refused.
TEST_F(VMWith, AScriptObjectIsSelfForOnePass) {
    const char* listing =
        "push.i 7\ncall.i @@NewObject@@ 0\npop.v.v global.o\npush.v global.o\n.word 0xBA800004\n"
        "body: call.i vmtest_visit 0\npopz.v\nend: popenv body\ncall.i vmtest_visit 0\npopz.v\nconv.i.v\nret.v";
    ASSERT_TRUE(Reload({{"main", listing}}, vmtest::StartModel));
    JS_InitBuiltinObjects();
    EXPECT_EQ(RunMain(self_, other_), "real 7");
    EXPECT_EQ(Error(), "");
    const QxObjectBase* object = GlobalVariableObject->GetSlot(0)->obj;
    ASSERT_EQ(Record().visits.size(), 2u);
    EXPECT_EQ(Record().visits[0], Visit(JS_AsInstance(const_cast<QxObjectBase*>(object)), self_));
    EXPECT_EQ(Record().visits[1], Visit(self_, other_));

    ASSERT_TRUE(Reload({{"main", "push.d 1\nconv.d.v\n.word 0xBA800004\nbody: call.i vmtest_visit 0\npopz.v\n"
                                 "end: popenv body\nexit.i"}},
                       vmtest::StartModel));
    RunMain(self_, other_);
    EXPECT_NE(Error().find("FOo"), std::string::npos) << Error();
    EXPECT_TRUE(Record().visits.empty());
}

// Inside a with-block over a script object, self's builtin variables are refused, not read from
// fields the object does not have; its user variables are the object's.
TEST_F(VMWith, AScriptObjectAsSelfHoldsNoBuiltinVariables) {
    const char* listing =
        "call.i @@NewObject@@ 0\n.word 0xBA80000A\nbody: push.d 3\npop.v.d self.v\npush.v self.v\n"
        "pop.v.v global.seen\nend: popenv body\ncall.i @@NewObject@@ 0\n.word 0xBA800004\n"
        "body2: push.v self.@x\npopz.v\nend2: popenv body2\nexit.i";
    ASSERT_TRUE(Reload({{"main", listing}}, [] {
        vmtest::StartModel();
        Variable_BuiltIn_Init();
    }));
    JS_InitBuiltinObjects();
    RunMain(self_, other_);
    EXPECT_EQ(vmtest::Describe(*GlobalVariableObject->GetSlot(0)), "real 3");
    EXPECT_NE(Error().find("Variable Get"), std::string::npos) << Error();
    Variable_BuiltIn_Free();
}

// Many targets: the array is a large block, which the memory manager knows while it lives.
class VMWithMany : public VMWith {
protected:
    void TearDown() override {
        EXPECT_NE(Record().withTargets, nullptr);
        EXPECT_FALSE(MemoryManager_IsAllocated(Record().withTargets)) << "the target array is freed";
        VMWith::TearDown();
    }
};

TEST_F(VMWithMany, BreakingOutFreesTheTargetsAndRestoresSelfAndOther) {
    const std::string listing = "push.i " + std::to_string(many_) +
                                "\npushenv end\nbody: call.i vmtest_with_targets 0\npopz.v\ncall.i vmtest_visit 0\npopz.v\nb out\nend: popenv body\nb after\n"
                                "out: .word 0xBBF00000\nafter: call.i vmtest_visit 0\npopz.v\npush.i 1\nconv.i.v\nret.v";
    ASSERT_TRUE(Reload(listing));
    EXPECT_EQ(RunMain(self_, other_), "real 1");
    EXPECT_EQ(Error(), "");
    ASSERT_EQ(Record().visits.size(), 2u);
    EXPECT_EQ(Record().visits.back(), Visit(self_, other_));
}

TEST_F(VMWithMany, AnErrorInTheBodyFreesTheTargets) {
    const std::string listing = "push.i " + std::to_string(many_) +
                                "\npushenv end\nbody: call.i vmtest_with_targets 0\npopz.v\npush.v global.missing\npopz.v\nend: popenv body\nexit.i";
    ASSERT_TRUE(Reload(listing));
    RunMain(self_, other_);
    EXPECT_NE(Error().find("not set before reading it"), std::string::npos) << Error();
}

TEST_F(VMWithMany, ReturningFromTheBodyFreesTheTargets) {
    const std::string listing = "push.i " + std::to_string(many_) +
                                "\npushenv end\nbody: call.i vmtest_with_targets 0\npopz.v\npush.i 3\nconv.i.v\nret.v\nend: popenv body\nexit.i";
    ASSERT_TRUE(Reload(listing));
    EXPECT_EQ(RunMain(self_, other_), "real 3");
    EXPECT_EQ(Error(), "");
}

// A script exception thrown by a script called in the loop's body and caught after the loop
// (at byte 92) closes the loop: the catch sees self and other restored.
TEST_F(VMWithMany, AThrowOutOfTheBodyClosesTheLoop) {
    const std::string listing = "push.i -1\nconv.i.v\npush.i 92\nconv.i.v\ncall.i @@try_hook@@ 2\npopz.v\npush.i " +
                                std::to_string(many_) +
                                "\npushenv end\nbody: call.i vmtest_with_targets 0\npopz.v\ncall.i scr_throw 0\npopz.v\n"
                                "end: popenv body\npush.i 1\nconv.i.v\nret.v\n"
                                "call.i vmtest_visit 0\npopz.v\ncall.i @@finish_catch@@ 0\npopz.v\nret.v";
    const std::string thrower = "push.i 7\nconv.i.v\ncall.i @@throw@@ 1\npopz.v\npush.i 4\nconv.i.v\nret.v";
    ASSERT_TRUE(Reload({{"main", listing}, {"scr_throw", thrower}}, vmtest::StartModel));
    JS_InitBuiltinObjects();
    EXPECT_EQ(RunMain(self_, other_), "real 7");
    EXPECT_EQ(Error(), "");
    ASSERT_EQ(Record().visits.size(), 1u);
    EXPECT_EQ(Record().visits.back(), Visit(self_, other_));
}

}  // namespace

namespace {

TEST_F(VMWithMany, ATryInTheBodyCatchesInEachPassAndKeepsTheLoop) {
    const std::string loop = vmtest::TryInEachPass("push.i 6", many_, "call.i vmtest_with_targets 0\npopz.v", "push.i 7\nconv.i.v",
                                                   "call.i vmtest_log 1\npopz.v\ncall.i vmtest_visit 0\npopz.v");
    ASSERT_TRUE(Reload({{"main", loop + "\nconv.i.v\nret.v"}}, vmtest::StartModel));
    JS_InitBuiltinObjects();
    EXPECT_EQ(RunMain(self_, other_), "real 6");
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(Record().log, std::vector<std::string>(40, "log: real 7"));
    ASSERT_EQ(Record().visits.size(), 40u);
    std::set<CInstance*> selves;
    for (const Visit& visit : Record().visits) {
        selves.insert(visit.first);
        EXPECT_EQ(visit.second, self_) << "other is the loop's caller";
    }
    EXPECT_EQ(selves.size(), 40u) << "each target once";
}

}  // namespace
