// Objects: the "OBJT" chunk as the writer builds it and as damaged images carry it, parent chains
// (loops included), the per-event lists and collision pairs, and the object_* builtins.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/Test_InstanceWorld.h"
#include "common/Test_LoopGame.h"
#include "core/Code_Builtins.h"
#include "core/Code_LinkInfo.h"
#include "core/Code_Support.h"
#include "core/Error_Runtime.h"
#include "image/Image_Reader.h"
#include "instance/Event_Perform.h"
#include "instance/Function_Object.h"
#include "instance/Instance_Core.h"
#include "instance/Object_Resource.h"
#include "runner/Runner_Startup.h"
#include "writer/Writer_Objects.h"

namespace {

using qxwriter::ObjectInfo;

// The tests check which event is found and which code index it carries, not what the code does, so
// one empty function can serve for every entry.
void NoEvent(CInstance*, CInstance*) {}

// A game whose compiled code has `count` entries, so that events and rooms get code objects.
class ObjectTest : public ::testing::Test {
protected:
    // Eight entries make code indices 0 to 7 valid, which covers the 0 and 5 used by the events
    // below. The modules are reset first, so nothing an earlier test loaded or linked remains, and
    // only then is the new link information set.
    ObjectTest() {
        Runner_ResetModules();
        functions_.assign(8, CompiledFunctionEntry{"code", nullptr, NoEvent});
        link_.functionCount = int32_t(functions_.size());
        link_.functions = functions_.data();
        Code_SetLinkInfo(&link_);
        Runtime_Error_SetCapture(true);
    }
    // The body of a destructor runs before the members are destroyed, so the modules are reset
    // while the link information and the image bytes still exist.
    ~ObjectTest() override { Runner_ResetModules(); }

    // Builds the chunk and reads it; false when the reader recorded a fault.
    bool Load(const std::vector<std::optional<ObjectInfo>>& objects, uint8_t version = 15,
              const std::vector<uint8_t>& tail = {}) {
        qxwriter::ImageWriter writer;
        qxwriter::ChunkBody& body = qxwriter::AddObjectChunk(writer, objects, version);
        // The extra bytes land in the object chunk's body behind the records, because the string
        // chunk is added only afterwards.
        for (uint8_t byte : tail) body.U8(byte);
        writer.AddStringChunk();
        bytes_ = writer.Build();
        return Read(version);
    }
    // Reads whatever the image bytes hold now, so a test can load once, change single words and
    // read again without building anew. The fault lives only for this call, so its text is copied
    // to a member for the test to report.
    bool Read(uint8_t version) {
        ImageFault fault;
        ImageReader image(bytes_.data(), uint32_t(bytes_.size()), fault);
        // The object chunk is the first in the image: its length word is at offset 12 and its body
        // begins at 16.
        ImageReader body = image.View(16, image.U32At(12), "OBJT");
        Object_Load(body, version);
        fault_ = fault.text;
        return !fault.failed;
    }
    // Writes the low byte first, as the image stores its words: 13 becomes the bytes 13, 0, 0, 0.
    // An offset outside the image throws instead of writing past the end.
    void PutU32(size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes_.at(at + size_t(i)) = uint8_t(value >> (8 * i));
    }
    uint32_t U32(size_t at) const {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value |= uint32_t(bytes_.at(at + size_t(i))) << (8 * i);
        return value;
    }

    // A parent of -100 means none. An index may also point to a later object, which is how the
    // loop test makes two objects name each other.
    static ObjectInfo Named(std::string name, int32_t parent = -100) {
        ObjectInfo info;
        info.name = std::move(name);
        info.parent = parent;
        return info;
    }
    // Each code index stands for one action of the event, and an empty list makes an event without
    // actions. The type selects the row and must be one the writer has, or the access throws.
    static void AddEvent(ObjectInfo& info, int32_t type, uint32_t subtype, std::vector<int32_t> codes = {0}) {
        info.events.at(size_t(type)).push_back({subtype, std::move(codes)});
    }

    std::vector<uint8_t> bytes_;
    std::string fault_;
    // The link information holds a plain pointer to this vector's data, so it must not grow after
    // the constructor has run.
    std::vector<CompiledFunctionEntry> functions_;
    GameCodeLinkInfo link_{};
};

// The four slots cover an object with defaults, one with its fields set, an empty slot and a
// child. The empty slot still takes an index, so obj_end is 3 and the count is 4.
TEST_F(ObjectTest, TheGameLikeObjectsLoadWithTheirFieldsAndEventRows) {
    ObjectInfo intro = Named("obj_intro");
    ObjectInfo word = Named("obj_word");
    word.sprite = int32_t(0x80000003u);  // the overlay's marker bit is not part of the index
    word.solid = true;
    word.visible = false;
    word.depth = -7;
    word.persistent = true;
    word.mask = 2;
    AddEvent(word, ev_step, 0);
    AddEvent(word, ev_other, ev_user0 + 2, {5});
    ASSERT_TRUE(Load({intro, word, std::nullopt, Named("obj_end", 1)})) << fault_;

    EXPECT_EQ(Object_Count(), 4);
    const CObject* first = Object_FindByIndex(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_name, "obj_intro");
    EXPECT_EQ(first->m_spriteIndex, -1);
    EXPECT_EQ(first->m_flags, OBJECT_FLAG_VISIBLE | OBJECT_FLAG_COLLISIONS);
    EXPECT_EQ(first->m_depth, 0);
    EXPECT_EQ(first->m_parentIndex, OBJECT_NO_PARENT_RECORD);
    EXPECT_EQ(first->m_pParent, nullptr);

    CObject* second = Object_FindByIndex(1);
    EXPECT_EQ(second->m_spriteIndex, 3);
    EXPECT_EQ(second->m_flags, OBJECT_FLAG_SOLID | OBJECT_FLAG_PERSISTENT | OBJECT_FLAG_COLLISIONS);
    EXPECT_EQ(second->m_depth, -7);
    EXPECT_EQ(second->m_maskIndex, 2);
    ASSERT_NE(second->GetEvent(ev_other, ev_user0 + 2), nullptr);
    EXPECT_EQ(second->GetEvent(ev_other, ev_user0 + 2)->m_pCode->m_index, 5);
    EXPECT_EQ(second->GetEvent(ev_other, ev_user0 + 1), nullptr);
    // 500 lies beyond the end of the row, and the lookup must answer null there just as it does
    // for a gap inside the row.
    EXPECT_EQ(second->GetEvent(ev_other, 500), nullptr);

    EXPECT_FALSE(Object_Exists(2));
    EXPECT_STREQ(Object_GetName(2), "<undefined>");
    EXPECT_EQ(Object_FindByIndex(3)->m_pParent, second);
    // GetEvent looks at the object's own events, while FindEvent goes on to the parents. obj_end
    // has no step event, so it must find the very event of obj_word, not a copy.
    EXPECT_EQ(Object_FindByIndex(3)->FindEvent(ev_step, 0), second->GetEvent(ev_step, 0));
    EXPECT_EQ(Object_Find("obj_end"), 3);
    EXPECT_EQ(Object_Find("obj_nothing"), -1);
}

// Such an event counts as absent: it is neither found on the object nor reported by the check that
// includes parents.
TEST_F(ObjectTest, AnEventWithoutActionsHasNoCode) {
    ObjectInfo object = Named("obj_a");
    AddEvent(object, ev_create, 0, {});
    ASSERT_TRUE(Load({object})) << fault_;
    EXPECT_EQ(Object_FindByIndex(0)->GetEvent(ev_create, 0), nullptr);
    EXPECT_FALSE(Object_FindByIndex(0)->HasEventInherited(ev_create, 0));
}

TEST_F(ObjectTest, PhysicsWordsFollowTheBytecodeVersion) {
    ObjectInfo object = Named("obj_body");
    object.physics.uses = true;
    object.physics.shapeKind = 2;
    object.physics.friction = 0.75f;
    object.physics.kinematic = true;
    object.physics.points = {{1, 2}, {3, 4}, {5, 6}};
    AddEvent(object, ev_step, 0);
    struct Case {
        uint8_t version;
        bool uses;
        float friction;
        bool kinematic;
        size_t points;
    };
    // The same object is written and read at three versions. At 5 no physics setting arrives, at 8
    // the use flag and the three points do, and at 9 friction and the kinematic flag do too. Where
    // friction is not read, the object keeps its default of 0.2.
    for (const Case& c : {Case{5, false, 0.2f, false, 0}, Case{8, true, 0.2f, false, 3}, Case{9, true, 0.75f, true, 3}}) {
        ASSERT_TRUE(Load({object}, c.version)) << fault_;
        CObject* read = Object_FindByIndex(0);
        EXPECT_EQ(read->m_usesPhysics, c.uses) << int(c.version);
        EXPECT_EQ(read->m_friction, c.friction) << int(c.version);
        EXPECT_EQ(read->m_kinematic, c.kinematic) << int(c.version);
        EXPECT_EQ(read->m_shapePoints.size(), c.points) << int(c.version);
        EXPECT_NE(read->GetEvent(ev_step, 0), nullptr) << int(c.version);  // the event table follows either way
    }
}

TEST_F(ObjectTest, DamagedChunksAreRefusedWithoutACrash) {
    ObjectInfo object = Named("obj_a");
    AddEvent(object, ev_step, 0);
    ASSERT_TRUE(Load({object}));
    const std::vector<uint8_t> good = bytes_;
    const size_t body = 16;
    // The body starts with the object count, followed by one offset per object. Offsets count from
    // the start of the image, so they serve directly as positions in the bytes.
    const size_t record = U32(body + 4);
    // Eight words of fields and twelve of physics make 80 bytes, so the row count is at record +
    // 80. The shape point count damaged below is at record + 64, inside the physics words.
    const size_t rowTable = record + 8 * 4 + 12 * 4;  // name..mask, physics words (version 15)

    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
    };
    const Case cases[] = {
        {"object count beyond the chunk", body, 0x40000000},
        {"record offset past the image", body + 4, 0x7FFFFFF0},
        {"shape point count beyond the image", record + 16 * 4, 0x10000000},
        {"more than twelve event rows", rowTable, 13},
        {"row offset past the image", rowTable + 4, 0xFFFFFF00},
    };
    for (const Case& c : cases) {
        // Each case starts again from the intact image, so exactly one word is wrong and the
        // refusal can be put down to it.
        bytes_ = good;
        PutU32(c.at, c.value);
        EXPECT_FALSE(Read(15)) << c.what;
        EXPECT_FALSE(fault_.empty()) << c.what;
    }
    // A subtype far beyond any object index would grow its row to gigabytes.
    bytes_ = good;
    // The first 4 skips the row count and 4 * ev_step, with ev_step being 3, picks the step row's
    // offset. The row in turn starts with its event count, so its first event's offset is 4
    // further on, and that event begins with its subtype.
    const size_t firstRow = U32(rowTable + 4 + 4 * ev_step);
    const size_t event = U32(firstRow + 4);
    PutU32(event, 0x7FFFFFFF);
    EXPECT_FALSE(Read(15));
}

// obj_a and obj_b name each other as parent, so a walk that stops only at an object without a
// parent would never end. Lookups that find nothing are the hard case, since no match ends them
// early.
TEST_F(ObjectTest, AParentLoopEndsEveryWalk) {
    ObjectInfo a = Named("obj_a", 1);
    ObjectInfo b = Named("obj_b", 0);
    AddEvent(b, ev_step, 0);
    ASSERT_TRUE(Load({a, b, Named("obj_c")}));
    CObject* objectA = Object_FindByIndex(0);
    EXPECT_EQ(objectA->FindEvent(ev_step, 0), Object_FindByIndex(1)->GetEvent(ev_step, 0));
    EXPECT_EQ(objectA->FindEvent(ev_draw, 0), nullptr);
    EXPECT_EQ(objectA->FindEvent(ev_collision, 2), nullptr);
    EXPECT_TRUE(objectA->HasAncestor(0));  // the chain comes back round to it
    EXPECT_FALSE(objectA->HasAncestor(2));
    EXPECT_FALSE(Object_FindByIndex(2)->HasAncestor(2));

    // The instance enters the descendants of both objects in the loop, once each, although the
    // chain leads back to obj_a. Removing it must take it out of both again.
    CInstance* instance = Room_StandInAddInstance(0, 100001);
    EXPECT_EQ(objectA->m_ownInstances.count, 1);
    EXPECT_EQ(objectA->m_descendants.count, 1);
    EXPECT_EQ(Object_FindByIndex(1)->m_descendants.count, 1);
    Object_BuildEventLists();
    // obj_a is listed although the step event belongs to obj_b, because the lists include
    // inherited events.
    EXPECT_EQ(Object_EventList(ev_step, 0), (std::vector<int32_t>{0, 1}));
    CObject::RemoveInstance(instance);
    EXPECT_EQ(objectA->m_descendants.count, 0);
    EXPECT_EQ(Object_FindByIndex(1)->m_descendants.count, 0);
}

// obj_a and obj_b each have an event for the other, yet {0, 1} appears once, smaller index first.
// obj_child inherits from obj_c on either side: the event of obj_a with obj_c adds {0, 3}, and the
// event of obj_c with itself adds {2, 3} and {3, 3}.
TEST_F(ObjectTest, CollisionEventsMakeOnePairPerUnorderedPair) {
    ObjectInfo a = Named("obj_a");
    ObjectInfo b = Named("obj_b");
    ObjectInfo c = Named("obj_c");
    ObjectInfo child = Named("obj_child", 2);
    AddEvent(a, ev_collision, 1);
    AddEvent(b, ev_collision, 0);
    AddEvent(c, ev_collision, 2);
    AddEvent(a, ev_collision, 2);  // and through the parent, with obj_child
    ASSERT_TRUE(Load({a, b, c, child}));
    Object_BuildEventLists();
    std::vector<std::pair<int32_t, int32_t>> pairs;
    for (const ObjectCollisionPair& pair : Object_CollisionPairs()) pairs.emplace_back(pair.first, pair.second);
    EXPECT_EQ(pairs, (std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {0, 2}, {0, 3}, {2, 2}, {2, 3}, {3, 3}}));
    EXPECT_NE(Object_FindByIndex(0)->FindEvent(ev_collision, 3), nullptr);  // obj_child counts as obj_c
    // obj_child has no collision event of its own but must carry the flag too, as it is part of
    // three pairs.
    for (int32_t i = 0; i < 4; ++i) EXPECT_TRUE(Object_FindByIndex(i)->m_flags & OBJECT_FLAG_COLLISION_PAIR) << i;
}

class ObjectBuiltins : public ObjectTest {
protected:
    // The base constructor has reset the modules by the time this runs, so the functions are
    // registered after that reset and not before it.
    ObjectBuiltins() { Object_RegisterFunctions(); }
    double Call(const char* name, std::vector<double> args) { return looptest::CallBuiltin(name, nullptr, nullptr, args); }
    // The message of the last captured error (inside its framed report); empty when none.
    std::string TakeError() {
        const std::string text = Runtime_Error_Flag() ? Runtime_Error_Text() : "";
        // Clearing the flag makes each call report only what was raised since the last one, so an
        // empty answer means that the calls in between went through.
        Runtime_Error_ClearFlag();
        for (const char* message : {"Trying to delete non-existing object.", "Creating a cycle in the parent relation.",
                                    "Setting a non-existing parent."})
            if (text.find(message) != std::string::npos) return message;
        // An error with none of the known messages is returned whole, so that a failed comparison
        // shows what it was.
        return text;
    }
};

TEST_F(ObjectBuiltins, GettersAndSettersWithTheirDefaultsForAbsentObjects) {
    ObjectInfo a = Named("obj_a");
    a.sprite = 4;
    ASSERT_TRUE(Load({a, Named("obj_b", 0)}));
    EXPECT_EQ(Call("object_get_sprite", {0}), 4);
    EXPECT_EQ(Call("object_get_parent", {0}), -100);
    EXPECT_EQ(Call("object_get_parent", {1}), 0);
    EXPECT_EQ(Call("object_get_visible", {0}), 1);
    // Index 9 was never loaded. Its getters answer fixed defaults, -1 for the depth and 0 for
    // solid, and the setter further down must leave the loaded objects alone.
    EXPECT_EQ(Call("object_get_depth", {9}), -1);
    EXPECT_EQ(Call("object_get_solid", {9}), 0);
    Call("object_set_solid", {0, 1});
    Call("object_set_depth", {0, 12});
    Call("object_set_visible", {0, 0});
    Call("object_set_depth", {9, 12});
    EXPECT_EQ(Call("object_get_solid", {0}), 1);
    EXPECT_EQ(Call("object_get_depth", {0}), 12);
    EXPECT_EQ(Call("object_get_visible", {0}), 0);
    EXPECT_EQ(Call("object_exists", {1}), 1);
    EXPECT_EQ(Call("object_exists", {-1}), 0);
    // Two objects are loaded, so the new one gets index 2, which also ends its made-up name.
    EXPECT_EQ(Call("object_add", {}), 2);
    EXPECT_STREQ(Object_GetName(2), "__newobject2");
    EXPECT_EQ(Call("object_delete", {2}), 1);
    EXPECT_EQ(Call("object_delete", {2}), 0);
    EXPECT_EQ(TakeError(), "Trying to delete non-existing object.");
}

// The chain is 2 to 1 to 0. Giving 0 the parent 2 would close it into a loop, so the call is
// refused and 0 keeps its -100. Without a loop an object is not its own ancestor.
TEST_F(ObjectBuiltins, SetParentRefusesCyclesAndMissingParents) {
    ASSERT_TRUE(Load({Named("obj_a"), Named("obj_b", 0), Named("obj_c", 1)}));
    EXPECT_EQ(Call("object_is_ancestor", {2, 0}), 1);
    EXPECT_EQ(Call("object_is_ancestor", {0, 0}), 0);
    Call("object_set_parent", {0, 2});
    EXPECT_EQ(TakeError(), "Creating a cycle in the parent relation.");
    EXPECT_EQ(Call("object_get_parent", {0}), -100);
    Call("object_set_parent", {0, 7});
    EXPECT_EQ(TakeError(), "Setting a non-existing parent.");
    // A negative index detaches the object and is stored as -1, whatever its value, unlike the
    // -100 that a loaded object without a parent reports.
    Call("object_set_parent", {2, -5});
    EXPECT_EQ(Call("object_get_parent", {2}), -1);
    Call("object_set_parent", {2, 0});
    EXPECT_EQ(TakeError(), "");
    EXPECT_EQ(Object_FindByIndex(2)->m_pParent, Object_FindByIndex(0));
}

// The printed total counts the empty slot, but only slots that hold an object get a line, and each
// line keeps the object's real index. The capture starts after loading, so only the output of the
// preparation is compared.
TEST_F(ObjectTest, PreparingNamesEveryObject) {
    ASSERT_TRUE(Load({Named("obj_a"), std::nullopt, Named("obj_c")}));
    qxtest::ConsoleCapture console;
    EXPECT_TRUE(Object_Prepare());
    EXPECT_EQ(console.Text(), "Preparing 3 objects:\n\tObjects 0: obj_a\n\tObjects 2: obj_c\n");
}

}  // namespace
