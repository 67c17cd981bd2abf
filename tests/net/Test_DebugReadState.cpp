// The debugger's view of the game's state, asked for by direct calls with crafted requests: values
// and their handles, instances, script objects, array windows and the state of the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "assets/Sprite_Resource.h"
#include "assets/Sprite_Table.h"
#include "common/Test_InstanceWorld.h"
#include "core/MemoryManager.h"
#include "core/Object_Base.h"
#include "core/Value_Script.h"
#include "data/Buffer_Core.h"
#include "instance/Instance_Core.h"
#include "instance/Instance_Physics.h"
#include "physics/Physics_Services.h"
#include "room/Room_Run.h"
#include "runner/Runner_Startup.h"
#include "runner/Variable_Lists.h"
#include "script/JS_Object.h"
#include "net/Debug_FrameHooks.h"
#include "net/Debug_Link.h"
#include "net/Debug_Read.h"
#include "net/Debug_Values.h"
#include "net/Debug_Wire.h"
#include "net/Test_DebugReadStateSupport.h"

namespace {

using namespace debugtest;

// Checks the debugger's view of values, instances, objects, arrays and frames by decoding the
// bytes of each reply. Value tests write straight into a fresh buffer; the others send a numbered
// command through Ask, which also records whether the request held together. Arrays and objects
// travel as handles from one global table that keeps a reference to each array, so the fixtures
// reset it on their way out. Frame tests add fake frame hooks fed from a global that is filled
// before the request is sent. Replies are read strictly in order, skipping the fields a test does
// not check.
class DebugValues : public ::testing::Test {
protected:
    // The handle table outlives a test and holds references to arrays, so entries left in it would
    // change the counts the next test sees.
    void TearDown() override { Debug_ResetHandles(); }
    // The reply's bytes for one value.
    ReplyReader Written(const ScriptValue& v) {
        // Each call replaces the buffer of the call before it, so finish reading one reply before
        // asking for the next.
        buffer_ = std::make_unique<IBuffer>();
        DebugReply reply(buffer_.get());
        Debug_WriteValue(reply, v);
        return ReplyReader(*buffer_);
    }
    std::unique_ptr<IBuffer> buffer_;
};

TEST_F(DebugValues, EachKindIsSentAsTheTableSays) {
    ReplyReader real = Written(ScriptValue::FromReal(2.5));
    EXPECT_EQ(real.U32(), VALUE_REAL);
    EXPECT_EQ(real.F64(), 2.5);
    ReplyReader i32 = Written(ScriptValue::FromInt32(-7));
    EXPECT_EQ(i32.U32(), VALUE_INT32);
    EXPECT_EQ(i32.S32(), -7);
    // A value past 32 bits shows that the payload is sent in full: the low word of 1 << 40 is 0.
    ReplyReader i64 = Written(ScriptValue::FromInt64(int64_t(1) << 40));
    EXPECT_EQ(i64.U32(), VALUE_INT64);
    EXPECT_EQ(i64.U64(), uint64_t(1) << 40);
    ScriptValue text;
    text.InitString("abc");
    ReplyReader s = Written(text);
    EXPECT_EQ(s.U32(), VALUE_STRING);
    EXPECT_EQ(s.Text(), "abc");
    text.FreePayload();
    // Undefined, unset and the other kinds without a payload are their kind word alone.
    for (uint32_t kind : {VALUE_UNDEFINED, VALUE_UNSET, VALUE_NULL, VALUE_VEC3}) {
        ReplyReader r = Written(ScriptValue::OfKind(kind));
        EXPECT_EQ(r.U32(), kind);
        EXPECT_EQ(r.Left(), 0u) << kind;
    }
    // The kind word goes whole, flag bits included.
    ScriptValue marked = ScriptValue::FromReal(3);
    // The flag changes the kind word but not the payload, so the real's eight bytes must still
    // follow it.
    marked.kind |= VALUE_MARK_LIST;
    ReplyReader m = Written(marked);
    EXPECT_EQ(m.U32(), VALUE_REAL | VALUE_MARK_LIST);
    EXPECT_EQ(m.F64(), 3.0);
}

TEST_F(DebugValues, ReferencesAreHandlesNotAddresses) {
    ScriptValue a = ScriptValue::OfKind(VALUE_ARRAY);
    a.arr = ScriptArray_Create(&a);
    ScriptValue p = ScriptValue::FromPointer(&a);
    ReplyReader first = Written(a);
    EXPECT_EQ(first.U32(), VALUE_ARRAY);
    const uint64_t handle = first.U64();
    EXPECT_NE(handle, 0u);
    // The handle must not give away where the array lies in memory.
    EXPECT_NE(handle, uint64_t(reinterpret_cast<uintptr_t>(a.arr)));
    EXPECT_EQ(HandleOf(a), handle) << "the same array keeps its handle";
    ReplyReader pointer = Written(p);
    EXPECT_EQ(pointer.U32(), VALUE_PTR);
    const uint64_t pointerHandle = pointer.U64();
    EXPECT_NE(pointerHandle, uint64_t(reinterpret_cast<uintptr_t>(&a)));
    EXPECT_NE(pointerHandle, handle);
    EXPECT_EQ(Debug_FindArray(handle), a.arr);
    // A handle of another kind, and forged ones, name nothing.
    EXPECT_EQ(Debug_FindArray(pointerHandle), nullptr);
    // Lookups check the kind: an array's handle finds no object, just as the pointer's handle
    // finds no array.
    EXPECT_EQ(Debug_FindObject(handle), nullptr);
    // Zero, a small number, the array's real address and all bits set: none was given out as a
    // handle, so each must find nothing.
    for (uint64_t forged : {uint64_t(0), uint64_t(12345), uint64_t(reinterpret_cast<uintptr_t>(a.arr)), ~uint64_t(0)})
        EXPECT_EQ(Debug_FindArray(forged), nullptr) << forged;
    // Null references are 0.
    ScriptValue none = ScriptValue::OfKind(VALUE_ARRAY);
    EXPECT_EQ(HandleOf(none), 0u);
    a.FreePayload();
}

TEST_F(DebugValues, AHandleHoldsItsArrayOnlyWhileTheGameDoes) {
    ScriptValue text;
    text.InitString("kept");
    ScriptString* string = text.str;
    ScriptValue a = ScriptValue::OfKind(VALUE_ARRAY);
    a.arr = ScriptArray_Create(&a);
    a.arr->SetElement(text, 0);
    // One reference is held by text and one by the array's element, so the count falls to 1 when
    // the array frees its items.
    ASSERT_EQ(string->refCount, 2);
    ScriptArray* array = a.arr;
    const uint64_t handle = HandleOf(a);
    EXPECT_EQ(array->refCount, 2) << "the table holds one reference";
    // A second holder keeps it live after the first lets go.
    ScriptValue b;
    // With b the array has three holders: a, b and the table. Freeing a leaves two, so the handle
    // still finds it.
    b.Assign(a);
    a.FreePayload();
    EXPECT_EQ(Debug_FindArray(handle), array);
    // Once only the table holds it, it reads as null and is freed with its items.
    b.FreePayload();
    // This must be read before the lookup below, because that lookup frees the array and leaves
    // the pointer dangling.
    EXPECT_EQ(array->refCount, 1);
    EXPECT_EQ(Debug_FindArray(handle), nullptr);
    // Back to the one reference of text: the array's items went with it.
    EXPECT_EQ(string->refCount, 1);
    EXPECT_EQ(Debug_HandleCount(), 0);
    text.FreePayload();
}

TEST_F(DebugValues, ASweepAndAResetLetGoOfTheArrays) {
    ScriptValue a = ScriptValue::OfKind(VALUE_ARRAY);
    a.arr = ScriptArray_Create(&a);
    ScriptValue c = ScriptValue::OfKind(VALUE_ARRAY);
    c.arr = ScriptArray_Create(&c);
    ScriptArray* kept = c.arr;
    const uint64_t gone = HandleOf(a);
    const uint64_t live = HandleOf(c);
    a.FreePayload();
    // The sweep drops the array that only the table still holds. The one c also holds stays, with
    // its two references.
    Debug_SweepHandles();
    EXPECT_EQ(Debug_HandleCount(), 1);
    EXPECT_EQ(Debug_FindArray(gone), nullptr);
    EXPECT_EQ(kept->refCount, 2);
    Debug_ResetHandles();
    // The reset gives back the table's reference, leaving the one held by c.
    EXPECT_EQ(kept->refCount, 1);
    EXPECT_EQ(Debug_FindArray(live), nullptr) << "a handle from before the reset";
    EXPECT_NE(HandleOf(c), live) << "numbers are not given out again";
    c.FreePayload();
}

TEST_F(DebugValues, AnObjectHandleReadsAsNullOnceTheObjectIsReleased) {
    QxObjectBase* object = QxObjectBase_Create(2, VALUE_UNSET, true);
    ScriptValue v = ScriptValue::OfKind(VALUE_OBJECT);
    // The value only carries the pointer to HandleOf. The test releases the object itself and does
    // not call FreePayload on v.
    v.obj = object;
    const uint64_t handle = HandleOf(v);
    EXPECT_EQ(Debug_FindObject(handle), object);
    QxObjectBase_Release(object);
    // Unlike an array, an object is not kept alive by its handle: one release ends it and the
    // handle finds nothing.
    EXPECT_EQ(Debug_FindObject(handle), nullptr);
    // A new object at the same address gets a handle of its own.
    QxObjectBase* again = QxObjectBase_Create(2, VALUE_UNSET, true);
    v.obj = again;
    const uint64_t second = HandleOf(v);
    // This holds whether or not the allocator reuses the address, so the table must not take the
    // new object for the old one.
    EXPECT_NE(second, handle);
    EXPECT_EQ(Debug_FindObject(second), again);
    EXPECT_EQ(Debug_FindObject(handle), nullptr);
    QxObjectBase_Release(again);
}

// Starts and ends each test with reset modules, so instances, sprites and rooms of one test do not
// reach the next.
class DebugReadState : public ::testing::Test {
protected:
    DebugReadState() { Runner_ResetModules(); }
    ~DebugReadState() override {
        // The handles go first, so the table lets go of its arrays before the modules are reset.
        Debug_ResetHandles();
        Runner_ResetModules();
    }
    // The reply's payload to one command, and whether the request held together.
    ReplyReader Ask(uint32_t command, const std::string& payload, int32_t replySize = 0) {
        // The qualified name is needed: a plain Ask would find this member. The result is kept in
        // asked_ so that its buffer outlives the call.
        asked_ = debugtest::Ask(command, payload, replySize);
        ok_ = asked_.ok;
        return ReplyReader(*asked_.buffer);
    }
    Asked asked_;
    bool ok_ = false;
};

TEST_F(DebugReadState, AnInstanceIsSentAsItsRecordAndAMissingOneAsNotFound) {
    auto sprite = std::make_unique<CSprite>();
    sprite->m_width = 32;
    sprite->m_height = 16;
    sprite->m_xOrigin = 8;
    sprite->m_yOrigin = 4;
    sprite->m_bboxRight = 31;
    sprite->m_bboxBottom = 15;
    sprite->m_numb = 3;
    const int32_t spriteIndex = Sprite_Add(std::move(sprite), "spr_debug");
    // The first object added gets index 0, which is the index the instance is made with and the
    // object_index its record must show.
    Object_StandInAdd("obj_debug", -1);
    CInstance* i = Room_StandInAddInstance(0);
    i->SetPosition(100, 50);
    i->SetSpriteIndex(spriteIndex);
    i->SetImageXScale(2);
    i->SetAlarm(3, 7);
    i->timeline_running = true;
    i->GetSlot(4)->Assign(ScriptValue::FromReal(9));

    // Two ids are asked for: the instance's and one that no instance has.
    ReplyReader r = Ask(7, Words({2, uint32_t(i->id), 99999}));
    ASSERT_TRUE(ok_);
    EXPECT_EQ(r.U32(), 2u);
    EXPECT_EQ(r.U32(), uint32_t(i->id));
    // 1 says that a record follows. For the missing id at the end this word is 0 and nothing comes
    // after it.
    EXPECT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.U32(), uint32_t(i->id));   // 1 id
    EXPECT_EQ(r.U32(), 0u);                // 2 object_index
    EXPECT_EQ(r.F32(), 100.0f);            // 3 x
    EXPECT_EQ(r.F32(), 50.0f);             // 4 y
    // Record fields are four bytes each, so a skip is four times the number of fields passed over.
    // The numbers beside the checks are positions in the record, from 1.
    r.Skip(4 * 9);                         // 5-13
    EXPECT_EQ(r.U32(), uint32_t(spriteIndex));  // 14
    r.Skip(4 * 4);                         // 15-18
    EXPECT_EQ(r.U32(), 3u);                // 19 image_number
    r.Skip(4 * 3);                         // 20-22
    for (int32_t k = 0; k < 12; ++k) EXPECT_EQ(r.S32(), k == 3 ? 7 : -1) << "alarm " << k;
    EXPECT_EQ(r.S32(), -1);                // 35 path_index
    r.Skip(4 * 13);                        // 36-48
    // The box is brought up to date first: 32 wide at scale 2 from origin 8 (x 2) at x 100.
    EXPECT_EQ(r.S32(), 46);                // 49 bbox_top
    EXPECT_EQ(r.S32(), 61);                // 50 bbox_bottom
    EXPECT_EQ(r.S32(), 84);                // 51 bbox_left
    EXPECT_EQ(r.S32(), 147);               // 52 bbox_right
    EXPECT_EQ(r.F32(), 64.0f);             // 53 width x xscale
    EXPECT_EQ(r.F32(), 16.0f);             // 54
    EXPECT_EQ(r.F32(), 16.0f);             // 55 x origin x xscale
    EXPECT_EQ(r.F32(), 4.0f);              // 56
    for (int32_t k = 57; k <= 74; ++k) EXPECT_EQ(r.U32(), 0u) << "no body: field " << k;
    EXPECT_EQ(r.S32(), -1);                // 75 timeline_index
    EXPECT_EQ(r.U32(), 1u);                // 76 timeline_running
    r.Skip(4 * 3);                         // 77-79
    // After the 79 fixed fields comes the number of variables set, then an id and a value for
    // each. An instance variable's id is 100000 plus its slot, so slot 4 gives 100004.
    EXPECT_EQ(r.U32(), 1u) << "one instance variable is set";
    EXPECT_EQ(r.S32(), 100004);
    EXPECT_EQ(r.U32(), VALUE_REAL);
    EXPECT_EQ(r.F64(), 9.0);
    EXPECT_EQ(r.U32(), 99999u);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.Left(), 0u);
}

// Fields 57 to 74 of a record: the body's switches, speeds, place, angles and mass.
TEST_F(DebugReadState, APhysicsBodyFillsThePhysicsFields) {
    Variable_RegisterInstancePhysics();
    Object_StandInAdd("obj_body", -1);
    CInstance* i = Room_StandInAddInstance(0);
    auto* world = new CPhysicsWorld(0.5f, 20);
    Room_Current()->physicsWorld = world;
    CPhysicsFixture* fixture = PhysicsFixture_Create();
    fixture->SetCircleShape(1);
    // The density gives the circle its mass and rotational inertia, which the checks of fields 72
    // and 73 need.
    fixture->m_definition.density = 1;
    ASSERT_EQ(Instance_BindFixture(*world, fixture, i, 0, 0), 0);
    // The fixture can go once it is bound; the body made from it stays with the instance.
    PhysicsFixture_Delete(fixture->m_id);
    b2Body& body = *i->m_pPhysicsObject->Body();
    // A quarter turn in radians, to be reported as 90 degrees. The angular velocity of pi below
    // comes back as 180 degrees per second.
    body.SetTransform(b2Vec2(5, 0), 3.1415927410125732f / 2);
    body.SetAngularVelocity(3.1415927410125732f);

    ReplyReader r = Ask(7, Words({1, uint32_t(i->id)}));
    // Twelve bytes for the count, the id and the found word, then fields 1 to 56 at four bytes
    // each.
    r.Skip(12 + 56 * 4);
    EXPECT_EQ(r.U32(), 1u);                   // 57 phy_active
    EXPECT_EQ(r.U32(), 0u);                   // 58 phy_fixed_rotation
    EXPECT_NEAR(r.F32(), 180.0f, 1e-3);       // 59 degrees per second
    r.Skip(4 * 4);                            // 60-63
    EXPECT_EQ(r.F32(), 10.0f);                // 64 phy_position_x: 5 metres at 0.5 a pixel
    EXPECT_EQ(r.F32(), 0.0f);                 // 65
    EXPECT_NEAR(r.F32(), 90.0f, 1e-3);        // 66 phy_rotation
    EXPECT_EQ(r.U32(), 0u);                   // 67 phy_bullet
    r.Skip(2 * 4);                            // 68-69
    EXPECT_EQ(r.U32(), 1u);                   // 70 phy_dynamic
    EXPECT_EQ(r.U32(), 0u);                   // 71 phy_kinematic
    EXPECT_GT(r.F32(), 0.0f);                 // 72 phy_inertia
    EXPECT_NEAR(r.F32(), body.GetMass(), 1e-6);  // 73 phy_mass
    EXPECT_EQ(r.U32(), body.IsAwake() ? 0u : 1u);  // 74 phy_sleeping
    // The test made the world, so it deletes it and clears the room's pointer before the fixture
    // resets the modules, which would otherwise meet a dangling one.
    delete Room_Current()->physicsWorld;
    Room_Current()->physicsWorld = nullptr;
}

TEST_F(DebugReadState, ACountBeyondTheRequestIsRefusedBeforeAnythingIsWritten) {
    for (uint32_t command : {7u, 8u, 12u}) {
        // The count claims a million entries but only four bytes follow it.
        ReplyReader r = Ask(command, Words({1000000, 1}));
        EXPECT_FALSE(ok_) << command;
        EXPECT_EQ(r.Left(), 0u) << command;
    }
}

TEST_F(DebugReadState, AnObjectIsSentAsItsNamedPropertiesWithoutInternalOnes) {
    QxObjectBase* object = JS_NewObject();
    object->AddRealProperty("speed", 2.5, VALUE_FLAG_ENUMERABLE);
    object->AddRealProperty("[[Hidden]]", 1, 0);
    // This property and the hidden one both have flags 0, yet this one is sent. So the bracketed
    // name, not the missing enumerable flag, keeps a property back.
    object->AddStringProperty("name", "box", 0);
    ScriptValue v = ScriptValue::OfKind(VALUE_OBJECT);
    v.obj = object;
    const uint64_t handle = HandleOf(v);

    // The object's handle, the null handle and a number that was not given out.
    ReplyReader r = Ask(8, Words({3}) + U64(handle) + U64(0) + U64(handle + 1000));
    ASSERT_TRUE(ok_);
    EXPECT_EQ(r.U32(), 3u);
    EXPECT_EQ(r.U64(), handle);
    EXPECT_EQ(r.U32(), 1u);
    const uint32_t count = r.U32();
    ASSERT_EQ(count, 2u);
    // Collected by name, so the test does not depend on the order in which properties are sent.
    std::map<std::string, std::string> seen;
    for (uint32_t k = 0; k < count; ++k) {
        const std::string name = r.Text();
        const uint32_t kind = r.U32();
        // The kind word decides how many bytes to read next. Both sides of the comparison for a
        // real go through std::to_string, so they are formatted alike.
        seen[name] = kind == VALUE_STRING ? r.Text() : kind == VALUE_REAL ? std::to_string(r.F64()) : "?";
    }
    EXPECT_EQ(seen["speed"], std::to_string(2.5));
    EXPECT_EQ(seen["name"], "box");
    EXPECT_EQ(seen.count("[[Hidden]]"), 0u);
    // Null and forged references: not found.
    EXPECT_EQ(r.U64(), 0u);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.U64(), handle + 1000);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.Left(), 0u);
    QxObjectBase_Release(object);
}

// An array of `rows` rows of one element each (the row's number), and its handle.
uint64_t ArrayHandle(ScriptValue& a, int32_t rows) {
    a = ScriptValue::OfKind(VALUE_ARRAY);
    a.arr = ScriptArray_Create(&a);
    // The index packs row and column: r * ARRAY_ROW_STRIDE is column 0 of row r.
    for (int32_t r = 0; r < rows; ++r) a.arr->SetElement(ScriptValue::FromReal(r), r * ARRAY_ROW_STRIDE);
    return HandleOf(a);
}

TEST_F(DebugReadState, ArrayWindowsFollowTheFirstRowAsked) {
    ScriptValue big, small;
    const uint64_t bigHandle = ArrayHandle(big, 25);
    const uint64_t smallHandle = ArrayHandle(small, 4);
    struct Case {
        uint64_t handle;
        int32_t first;
        uint32_t rows, start, count;
    };
    // Start 20 of 25 rows leaves 25 - 20 = 5, and start 3 leaves 22, cut to 10. A negative start
    // is echoed as 0, a start past the end as it was asked.
    const Case cases[] = {
        {bigHandle, -1, 25, 0, 0},   // more than ten rows: none from a negative row
        {bigHandle, 20, 25, 20, 5},  // what is left
        {bigHandle, 3, 25, 3, 10},   // at most ten
        {bigHandle, 30, 25, 30, 0},  // past the end
        {smallHandle, -1, 4, 0, 4},  // ten or fewer: all of them
        {12345, 0, 0, 0, 0},         // forged: no rows
    };
    for (const Case& c : cases) {
        ReplyReader r = Ask(12, Words({1}) + U64(c.handle) + Words({uint32_t(c.first)}));
        ASSERT_TRUE(ok_);
        EXPECT_EQ(r.U32(), 1u);
        EXPECT_EQ(r.U64(), c.handle);
        EXPECT_EQ(r.U32(), c.rows) << c.first;
        EXPECT_EQ(r.U32(), c.start) << c.first;
        ASSERT_EQ(r.U32(), c.count) << c.first;
        for (uint32_t k = 0; k < c.count; ++k) {
            // A row is sent as its length, here 1, and then its values. The value is the row
            // number, so row k of the window must hold start + k.
            EXPECT_EQ(r.U32(), 1u);
            EXPECT_EQ(r.U32(), VALUE_REAL);
            EXPECT_EQ(r.F64(), double(c.start + k));
        }
        EXPECT_EQ(r.Left(), 0u);
    }
    // A freed array's handle reads as an array without rows.
    small.FreePayload();
    // Only the table still holds the small array now, so the lookup gives it up and the answer has
    // 0 rows.
    ReplyReader r = Ask(12, Words({1}) + U64(smallHandle) + Words({uint32_t(-1)}));
    // Passes the count word and the eight-byte handle.
    r.Skip(12);
    EXPECT_EQ(r.U32(), 0u);
    big.FreePayload();
}

// The frame state reads the running bytecode through the frame hooks; these stand in for the
// interpreter with one frame and one call record.
struct FakeBytecode {
    // While false, the hook leaves the frame untouched and reports that no bytecode is running.
    bool running = false;
    DebugCallFrame current;
    // The callers only; the running frame is in current and is not repeated here.
    std::vector<DebugCallFrame> records;
};
// The hooks capture nothing and read this on each call, so a test can fill it after the
// constructor has installed them.
FakeBytecode g_bytecode;

// Adds a known world to the reset modules: one global, one object and two instances of it. The
// base constructor has run by then, so its reset does not wipe them.
class DebugFrameState : public DebugReadState {
protected:
    DebugFrameState() {
        // The fake is global and still holds the last test's frame, whose locals have been
        // released.
        g_bytecode = {};
        Debug_InstallFrameHooks({[](DebugCallFrame* f) {
                                     if (g_bytecode.running) *f = g_bytecode.current;
                                     return g_bytecode.running;
                                 },
                                 [](std::vector<DebugCallFrame>& out) { out = g_bytecode.records; }});
        GlobalVariableObject = QxObjectBase_Create(4, VALUE_UNSET, true);
        GlobalVariableObject->GetSlot(2)->Assign(ScriptValue::FromReal(42));
        Object_StandInAdd("obj_debug", -1);
        first_ = Room_StandInAddInstance(0);
        second_ = Room_StandInAddInstance(0);
    }
    ~DebugFrameState() override {
        // Hooks and pause flag are global too, and are put back before the base destructor resets
        // handles and modules.
        Debug_InstallFrameHooks({});
        Debug_SetPaused(false);
    }
    // The globals list of the test: slot 2 holds 42.
    void ExpectGlobals(ReplyReader& r) {
        ASSERT_EQ(r.U32(), 1u);
        // A global's id is its bare slot number, without the 100000 added for instance variables
        // or the 200000 for locals.
        EXPECT_EQ(r.S32(), 2);
        EXPECT_EQ(r.U32(), VALUE_REAL);
        EXPECT_EQ(r.F64(), 42.0);
    }
    void ExpectInstanceList(ReplyReader& r) {
        // Each entry is an instance id and its object index, 0 for both instances.
        ASSERT_EQ(r.U32(), 2u);
        EXPECT_EQ(r.U32(), uint32_t(first_->id));
        EXPECT_EQ(r.U32(), 0u);
        EXPECT_EQ(r.U32(), uint32_t(second_->id));
        EXPECT_EQ(r.U32(), 0u);
    }
    // The seven low bits, one for each part that can be switched; a mask of 0 leaves the optional
    // parts out.
    static constexpr uint32_t kAll = 0x7F;
    CInstance* first_ = nullptr;
    CInstance* second_ = nullptr;
};

TEST_F(DebugFrameState, RunningItSendsGlobalsPoolCountsAndInstancesEachByItsBit) {
    ReplyReader r = Ask(11, Words({kAll}));
    ASSERT_TRUE(ok_);
    // The first word tells running, 0, from paused, 1, and what follows depends on it.
    EXPECT_EQ(r.U32(), 0u);
    ExpectGlobals(r);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(r.U32(), 0u) << "no ds pools yet";
    ExpectInstanceList(r);
    EXPECT_EQ(r.Left(), 0u);
    // Switched off, a list is its count 0 alone.
    ReplyReader off = Ask(11, Words({0}));
    EXPECT_EQ(off.U32(), 0u);
    EXPECT_EQ(off.U32(), 0u);
    // The six pool counts have no switch: they are sent even with a mask of 0.
    off.Skip(24);
    EXPECT_EQ(off.U32(), 0u);
    EXPECT_EQ(off.Left(), 0u);
}

TEST_F(DebugFrameState, PausedWithoutBytecodeItSendsAllBitsSetThenTheGlobals) {
    Debug_SetPaused(true);
    ReplyReader r = Ask(11, Words({kAll}));
    ASSERT_TRUE(ok_);
    EXPECT_EQ(r.U32(), 1u);
    const uint32_t memory = r.U32();
    EXPECT_GT(memory, 0u);
    EXPECT_LE(memory, MemoryManager_BytesInUse());
    EXPECT_EQ(r.U64(), 0u);
    // All bits set stand where the running code's word would be. Offset, self, other, locals and
    // call stack are then left out, so the globals come next.
    EXPECT_EQ(r.U64(), ~uint64_t(0));
    ExpectGlobals(r);
    EXPECT_EQ(r.Text(), "") << "console text only with -debugconsole";
    r.Skip(24);
    ExpectInstanceList(r);
    // A count of 38 and as many words, which are passed over unchecked.
    EXPECT_EQ(r.U32(), 38u);
    r.Skip(4 * 38);
    const int32_t slots = r.S32();
    if (slots > 0) {
        r.S32();
        // The inner U32 reads the count before Skip moves on, so the skip starts just after the
        // count word.
        r.Skip(4 * r.U32());
    }
    EXPECT_EQ(r.Text(), "") << "no error is being shown";
    EXPECT_EQ(r.Left(), 0u);
}

TEST_F(DebugFrameState, PausedInBytecodeItSendsTheFrameSelfAndEachRecordWithItsOwnLocals) {
    Debug_SetPaused(true);
    QxObjectBase* locals = QxObjectBase_Create(3, VALUE_UNSET, true);
    locals->GetSlot(1)->Assign(ScriptValue::FromInt32(5));
    QxObjectBase* callerLocals = QxObjectBase_Create(3, VALUE_UNSET, true);
    callerLocals->GetSlot(0)->Assign(ScriptValue::FromReal(-1));
    ScriptValue args[2] = {ScriptValue::FromReal(1), ScriptValue::FromReal(2)};
    ScriptValue callerArgs[1] = {ScriptValue::FromReal(7)};
    g_bytecode.running = true;
    // The fields are the code word, the offset, self, other, the argument count, the arguments and
    // the locals; the reply gives them in nearly that order.
    g_bytecode.current = {uint64_t(2) << 32, 24, first_, second_, 2, args, locals};
    // The caller has a null other, which must be sent as id 0.
    g_bytecode.records = {{uint64_t(1) << 32, 8, second_, nullptr, 1, callerArgs, callerLocals}};

    ReplyReader r = Ask(11, Words({kAll}));
    ASSERT_TRUE(ok_);
    EXPECT_EQ(r.U32(), 1u);
    // Four bytes of memory in use and an eight-byte word, both looked at in the test without
    // bytecode.
    r.Skip(12);
    EXPECT_EQ(r.U64(), uint64_t(2) << 32);
    EXPECT_EQ(r.U32(), 24u);
    EXPECT_EQ(r.U32(), uint32_t(first_->id));
    EXPECT_EQ(r.U32(), uint32_t(second_->id));
    ASSERT_EQ(r.U32(), 1u) << "one local is set";
    // Local ids are 200000 plus the slot: slot 1 gives 200001, and the caller's slot 0 gives
    // 200000.
    EXPECT_EQ(r.S32(), 200001);
    EXPECT_EQ(r.U32(), VALUE_INT32);
    EXPECT_EQ(r.S32(), 5);
    EXPECT_EQ(r.U32(), 1u) << "self's record follows";
    EXPECT_EQ(r.U32(), uint32_t(first_->id));
    // The record has 79 fields and the id was the first, so 78 are left before its variables.
    r.Skip(4 * 78);
    EXPECT_EQ(r.U32(), 0u) << "self holds no variables";
    // The call stack: the running script's arguments, then the caller's record.
    ASSERT_EQ(r.U32(), 2u);
    for (double v : {1.0, 2.0}) {
        EXPECT_EQ(r.U32(), VALUE_REAL);
        EXPECT_EQ(r.F64(), v);
    }
    ASSERT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.U64(), uint64_t(1) << 32);
    EXPECT_EQ(r.U32(), 8u);
    EXPECT_EQ(r.U32(), uint32_t(second_->id));
    EXPECT_EQ(r.U32(), 0u) << "no other";
    ASSERT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.U32(), VALUE_REAL);
    EXPECT_EQ(r.F64(), 7.0);
    ASSERT_EQ(r.U32(), 1u) << "the caller's own locals";
    EXPECT_EQ(r.S32(), 200000);
    EXPECT_EQ(r.U32(), VALUE_REAL);
    EXPECT_EQ(r.F64(), -1.0);
    ExpectGlobals(r);

    // Switched off: no locals, no self, the call stack as all bits set.
    ReplyReader off = Ask(11, Words({0}));
    // The state word, memory with the eight-byte word, the code word, then offset, self and other:
    // the place in the code is sent whatever the mask.
    off.Skip(4 + 12 + 8 + 12);
    EXPECT_EQ(off.U32(), 0u);
    EXPECT_EQ(off.U32(), 0u);
    // An empty call stack would look like a script without arguments, so all bits set mark one
    // that was not asked for.
    EXPECT_EQ(off.U32(), 0xFFFFFFFFu);
    EXPECT_EQ(off.U32(), 0u) << "no globals";
    QxObjectBase_Release(locals);
    QxObjectBase_Release(callerLocals);
}

TEST_F(DebugFrameState, MemoryInUseLeavesOutTheReplyBuffer) {
    // A reply buffer of a megabyte (from the runtime heap) is the debugger's, not the game's.
    const uint32_t small = Ask(1, Words({0x54455354, 0}), 0).Skip(12).U32();
    const uint32_t large = Ask(1, Words({0x54455354, 0}), 1 << 20).Skip(12).U32();
    EXPECT_GT(small, 0u);
    // Taking the smaller from the larger keeps the unsigned difference from wrapping. Counting the
    // megabyte buffer would put the two about 1048576 apart, far over the 4096 allowed for other
    // allocations.
    EXPECT_LT(std::max(small, large) - std::min(small, large), 4096u);
}

}  // namespace
