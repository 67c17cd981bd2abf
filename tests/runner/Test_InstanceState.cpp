// Instances: the bounding box, speed and direction, the setters that keep them in step, the
// depth order of the active list, copying, the id map and the saved-game record.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "assets/Asset_Services.h"
#include "common/Test_InstanceWorld.h"
#include "common/Test_LoopGame.h"
#include "common/Test_RecordBytes.h"
#include "core/Value_Record.h"
#include "instance/Instance_Core.h"
#include "instance/Instance_IdMap.h"
#include "instance/Instance_List.h"
#include "instance/Object_Resource.h"
#include "room/Room_Run.h"
#include "runner/Runner_Startup.h"

namespace {

// Checks single instances without running frames: the setters and the values derived from them,
// then the containers that hold instances, and last the saved record. The fixture resets the
// runner's modules around each test and adds one object, which gets index 0, and one sprite. Make
// relies on that object being there. Instances a test creates with new belong to the test, unless
// it enters them in the id map and lets Instance_FreeAll delete them.
class InstanceTest : public ::testing::Test {
protected:
    InstanceTest() {
        Runner_ResetModules();
        Object_StandInAdd("obj_a", -1);
        auto sprite = std::make_unique<CSprite>();
        sprite->m_width = sprite->m_height = 32;
        // The origin is the centre, so a scaled or turned box stays around the instance's
        // position.
        sprite->m_xOrigin = sprite->m_yOrigin = 16;
        sprite->m_bboxRight = sprite->m_bboxBottom = 31;
        sprite->m_numb = 4;
        sprite_ = Sprite_Add(std::move(sprite), "spr_square");
    }
    ~InstanceTest() override { Runner_ResetModules(); }

    CInstance* Make() { return Room_StandInAddInstance(0); }

    int32_t sprite_;
};

struct Box {
    int32_t left, top, right, bottom;
    bool operator==(const Box&) const = default;
};
// The setters only mark the box as out of date; its fields are current after EnsureBoundingBox, so
// they are read through here.
Box BoxOf(CInstance* i) {
    i->EnsureBoundingBox();
    return {i->bbox_left, i->bbox_top, i->bbox_right, i->bbox_bottom};
}

TEST_F(InstanceTest, BoundingBoxesFollowSpriteScaleAndAngle) {
    struct Case {
        float x, y, xscale, yscale, angle;
        bool withSprite;
        Box box;
    };
    // The right edge is inclusive. At x 100 and scale 1 the box runs from 100 - 16 = 84 to 100 +
    // 16 - 1 = 115; at scale 2 from 100 - 32 = 68 to 100 + 32 - 1 = 131. Truncation goes towards
    // zero, so -3.2 gives -3 and not -4.
    const Case cases[] = {
        {100, 50, 1, 1, 0, true, {84, 34, 115, 65}},
        {100, 50, -1, 1, 0, true, {84, 34, 115, 65}},  // left and right swap before the -1
        {100, 50, 2, 0.5f, 0, true, {68, 42, 131, 57}},
        {100, 50, 1, 1, 90, true, {84, 34, 115, 65}},
        {10.7f, -3.2f, 1, 1, 0, false, {10, -3, 10, -3}},  // no sprite: a point box, truncated
    };
    for (const Case& c : cases) {
        CInstance* i = Make();
        if (c.withSprite) i->SetSpriteIndex(sprite_);
        i->SetPosition(c.x, c.y);
        i->SetImageXScale(c.xscale);
        i->SetImageYScale(c.yscale);
        i->SetImageAngle(c.angle);
        EXPECT_TRUE(i->bbox_dirty);
        EXPECT_EQ(BoxOf(i), c.box) << c.x << " " << c.xscale << " " << c.angle;
        EXPECT_FALSE(i->bbox_dirty);
    }
}

TEST_F(InstanceTest, SpeedAndDirectionStayInStep) {
    CInstance* i = Make();
    i->SetHSpeed(3);
    i->SetVSpeed(-4);
    EXPECT_EQ(i->speed, 5);
    // Angles run counterclockwise while y grows downwards, so a vertical speed of -4 points up and
    // gives about 53 degrees, not 307.
    EXPECT_NEAR(i->direction, 53.130, 0.001);
    i->SetHSpeed(0);
    i->SetVSpeed(0);
    EXPECT_EQ(i->speed, 0);
    EXPECT_EQ(i->direction, 0);
    i->SetSpeed(2);
    i->SetDirection(90);
    EXPECT_EQ(i->hspeed, 0);  // the cosine residue is snapped
    EXPECT_EQ(i->vspeed, -2);
    i->SetDirection(-30);
    // Directions are wrapped into 0 up to but not including 360: -30 becomes 330, and two full
    // turns become 0.
    EXPECT_EQ(i->direction, 330);
    i->SetDirection(720);
    EXPECT_EQ(i->direction, 0);
    i->SetHSpeed(0);
    i->SetVSpeed(5);
    EXPECT_EQ(i->direction, 270);
}

TEST_F(InstanceTest, FrictionStopsWithoutTurningAndGravityPulls) {
    CInstance* i = Make();
    i->SetSpeed(1);
    i->SetFriction(0.75f);
    i->ApplyFrictionGravity();
    EXPECT_EQ(i->speed, 0.25f);
    i->ApplyFrictionGravity();
    // 0.25 - 0.75 would be negative and send the instance backwards; the speed stops at 0 instead.
    EXPECT_EQ(i->speed, 0);
    // Friction goes off first, or it would eat into the 2 that gravity adds.
    i->SetFriction(0);
    i->SetGravity(2);
    i->ApplyFrictionGravity();
    EXPECT_EQ(i->vspeed, 2);  // gravity_direction 270 pulls down
    EXPECT_EQ(i->direction, 270);
}

TEST_F(InstanceTest, SpriteAndObjectSettersKeepTheirFieldsConsistent) {
    CInstance* i = Make();
    i->image_index = 5.5f;
    i->SetSpriteIndex(sprite_);
    // 5.5 lies past the sprite's four images and goes back to 0. Setting the same sprite again,
    // with 3.9 in range, leaves the image alone.
    EXPECT_EQ(i->image_index, 0);
    i->image_index = 3.9f;
    i->SetSpriteIndex(sprite_);
    EXPECT_EQ(i->image_index, 3.9f);
    EXPECT_EQ(i->GetImageNumber(), 4);
    i->SetSpriteIndex(-1);
    EXPECT_EQ(i->GetImageNumber(), 0);

    CInstance* loose = new CInstance(0, 0, 5, -1, false);
    EXPECT_EQ(loose->object_index, 0);  // -1 is stored as 0 ...
    EXPECT_EQ(loose->m_pObject, nullptr);  // ... and names no object
    delete loose;

    EXPECT_EQ(i->GetAlarm(12), -1);
    i->SetAlarm(-1, 3);
    i->SetAlarm(11, 3);
    EXPECT_EQ(i->GetAlarm(11), 3);
    i->SetPathPosition(1.5f);
    // Path positions are held to at most 1, the end of the path.
    EXPECT_EQ(i->path_position, 1);
}

TEST_F(InstanceTest, TheActiveListStaysInDepthOrderWithEqualDepthsInArrivalOrder) {
    InstanceList list;
    std::vector<CInstance*> made;
    for (float depth : {5.0f, -1.0f, 5.0f, 0.0f, -1.0f}) {
        // The id is the arrival number, so the order below can be read directly: depths -1, -1, 0,
        // 5, 5 are ids 1, 4, 3, 0, 2.
        auto* i = new CInstance(0, 0, int32_t(made.size()), 0, false);
        i->depth = depth;
        list.InsertByDepth(i);
        made.push_back(i);
    }
    std::vector<int32_t> order;
    for (CInstance* i = list.head; i; i = i->m_pNext) order.push_back(i->id);
    EXPECT_EQ(order, (std::vector<int32_t>{1, 4, 3, 0, 2}));
    EXPECT_EQ(list.count, 5);
    // The three removals take one from the middle, then the head, then the tail, the places where
    // the links are mended differently.
    list.Unlink(made[3]);
    list.Unlink(made[1]);
    list.Unlink(made[2]);
    order.clear();
    // Walking back from the tail checks the previous links, which the forward walk did not touch.
    for (CInstance* i = list.tail; i; i = i->m_pPrev) order.push_back(i->id);
    EXPECT_EQ(order, (std::vector<int32_t>{0, 4}));
    for (CInstance* i : made) delete i;
}

TEST_F(InstanceTest, CopyingTakesStateIdAndVariables) {
    CInstance* source = Make();
    source->SetPosition(3, 4);
    source->SetAlarm(2, 9);
    source->persistent = true;
    source->GetSlot(7)->SetString("kept");
    CInstance copy(0, 0, 0, 0, false);
    *copy.GetSlot(1) = ScriptValue::FromReal(1);
    copy.CopyFrom(*source, true);
    EXPECT_EQ(copy.id, source->id);
    EXPECT_EQ(copy.x, 3);
    EXPECT_EQ(copy.GetAlarm(2), 9);
    EXPECT_TRUE(copy.persistent);
    EXPECT_STREQ(copy.GetSlot(7)->GetText(), "kept");
    // Copying replaces the variables and does not merge them: slot 1 was set only in the copy and
    // is unset afterwards.
    EXPECT_EQ(copy.GetSlot(1)->Kind(), VALUE_UNSET);
    EXPECT_EQ(Object_FindByIndex(0)->m_ownInstances.count, 2);
    // The copy is a local, so it is taken off the object's list before it goes out of scope.
    CObject::RemoveInstance(&copy);
}

// An id entered twice finds the oldest instance, as a chained table walked from its head does;
// when that one leaves, the next oldest is found.
TEST_F(InstanceTest, TheIdMapFindsTheOldestInstanceOfAnId) {
    CInstance* first = Make();
    auto* second = new CInstance(0, 0, first->id, 0, false);
    auto* third = new CInstance(0, 0, first->id, 0, false);
    InstanceIdMap_Insert(second);
    InstanceIdMap_Insert(third);
    EXPECT_EQ(Instance_FindById(first->id), first);
    InstanceIdMap_Remove(third);  // a later one leaves: the oldest stays
    EXPECT_EQ(Instance_FindById(first->id), first);
    // Removal goes by instance and not by id, so the others entered under the same id stay.
    InstanceIdMap_Remove(first);
    EXPECT_EQ(Instance_FindById(first->id), second);
    InstanceIdMap_Remove(second);
    EXPECT_EQ(Instance_FindById(first->id), nullptr);
    EXPECT_EQ(Instance_FindById(-4), nullptr);
    delete third;
    // Shut-down deletes every entered instance, the later ones of an id too (the leak checker
    // would see one left).
    const int32_t id = second->id;
    // The id was saved beforehand because FreeAll deletes this instance, and the last check still
    // needs the number.
    InstanceIdMap_Insert(second);
    InstanceIdMap_Insert(new CInstance(0, 0, id, 0, false));
    Instance_FreeAll();
    EXPECT_EQ(Instance_FindById(id), nullptr);
}

TEST_F(InstanceTest, TheSavedRecordReadsBackAndTruncationIsRefused) {
    CInstance* source = Make();
    source->SetSpriteIndex(sprite_);
    source->SetPosition(12.5f, -3);
    source->SetAlarm(4, 17);
    source->image_blend = 0x123456;
    source->timeline_loop = true;
    qxtest::RecordBytes record;
    source->Serialise(record);
    // The sum counts four-byte fields: 63 of them make 252 bytes. A field added to the record has
    // to be added here too.
    EXPECT_EQ(record.bytes.size(), size_t(4 * (4 + 10 + 13 + 4 + 3 + 12 + 1 + 9 + 7)));

    CInstance read(0, 0, 0, 0, false);
    ASSERT_TRUE(read.Deserialise(record, false));
    EXPECT_EQ(read.id, source->id);
    EXPECT_EQ(read.x, 12.5f);
    EXPECT_EQ(read.GetAlarm(4), 17);
    EXPECT_EQ(read.image_blend, 0x123456u);
    EXPECT_EQ(read.bbox_left, -4);  // -3.5 rounds to the even neighbour
    EXPECT_TRUE(read.timeline_loop);
    // Reading must use up exactly what was written, or whatever follows in a saved game would be
    // read from the wrong place.
    EXPECT_EQ(record.Remaining(), 0u);

    // The cuts leave nothing, a piece ending inside the third field, and all but the last byte;
    // Deserialise has to report failure for each.
    for (size_t keep : {size_t(0), size_t(10), record.bytes.size() - 1}) {
        qxtest::RecordBytes cut;
        cut.bytes.assign(record.bytes.begin(), record.bytes.begin() + long(keep));
        CInstance target(0, 0, 0, 0, false);
        EXPECT_FALSE(target.Deserialise(cut, false)) << keep;
    }
}

}  // namespace
