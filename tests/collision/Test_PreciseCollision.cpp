// Precise collisions against a sprite's mask, through the queries, in both modes: a ring whose
// hole its bounding box covers is met only on its rim.
#include <gtest/gtest.h>

#include <memory>
#include <span>

#include "Test_CollisionWorld.h"
#include "collision/Function_Collision.h"

namespace {

using namespace collisiontest;

// The values are passed to Make as object indices, so they must stay in the order of the Object
// calls in the fixture's constructor.
enum : int32_t { kRing, kProbe };

// A 16 x 16 ring one pixel wide, its mask from the frame's alpha.
int32_t RingSprite() {
    CBitmap32 frame = CBitmap32::CreateFilled(16, 16, 0);
    uint32_t* pixels = frame.GetPixelData();
    // Opaque pixels lie in rows and columns 0 and 15, which leaves a 14 x 14 hole at 1..14.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) pixels[y * 16 + x] = (x == 0 || y == 0 || x == 15 || y == 15) ? 0xFF000000 : 0;
    auto sprite = std::make_unique<CSprite>();
    sprite->m_width = sprite->m_height = 16;
    sprite->m_numb = 1;
    sprite->m_bitmaps = {frame};
    // Has to come after m_bitmaps is filled, since the masks are derived from the frame's alpha.
    sprite->BuildCollisionMasks(true, SPRITE_BBOX_FULL, {}, SPRITE_MASK_PRECISE, 0);
    return Sprite_Add(std::move(sprite), "spr_ring");
}

class PreciseCollision : public World {
protected:
    PreciseCollision() {
        Object("obj_ring", RingSprite());
        Object("obj_probe", BoxSprite(2));
        ring_ = Make(kRing, 100, 100);  // box 100..115
        // Starts well clear of the ring; the place cases try it elsewhere through their x and y
        // arguments.
        probe_ = Make(kProbe, 300, 300);
    }

    CInstance* ring_ = nullptr;
    CInstance* probe_ = nullptr;
};

}  // namespace

TEST_P(PreciseCollision, QueriesMeetTheRimAndNotTheHole) {
    struct Case {
        const char* what;
        Routine routine;
        std::vector<double> args;
        bool meets;
    };
    // With the ring at 100, the hole spans 101..114 on both axes. In the collision_ cases the last
    // two arguments are the precise flag and notme. The two-pixel probe tried at 106 covers
    // 106..107 and stays in the hole; tried at 114 it covers 114..115 and meets the rim's column
    // 115. The slanted line to (118, 110) passes that column near y = 108.7, while the one to
    // (112, 110) ends before it.
    const Case cases[] = {
        {"point in the hole", F_CollisionPoint, {108, 108, kRing, 1, 0}, false},
        {"point in the hole, box only", F_CollisionPoint, {108, 108, kRing, 0, 0}, true},
        {"point on the rim", F_CollisionPoint, {100, 108, kRing, 1, 0}, true},
        {"rectangle in the hole", F_CollisionRectangle, {104, 104, 110, 110, kRing, 1, 0}, false},
        {"rectangle over the rim", F_CollisionRectangle, {98, 104, 101, 110, kRing, 1, 0}, true},
        {"ellipse in the hole", F_CollisionEllipse, {103, 103, 112, 112, kRing, 1, 0}, false},
        {"circle on the corner", F_CollisionCircle, {100, 100, 3, kRing, 1, 0}, true},
        {"line in the hole", F_CollisionLine, {104, 108, 111, 108, kRing, 1, 0}, false},
        {"line into the rim", F_CollisionLine, {95, 108, 111, 108, kRing, 1, 0}, true},
        {"slanted line across the hole", F_CollisionLine, {102, 103, 112, 110, kRing, 1, 0}, false},
        {"slanted line through the rim", F_CollisionLine, {102, 103, 118, 110, kRing, 1, 0}, true},
        {"instance placed in the hole", F_InstancePlace, {106, 106, kRing}, false},
        {"instance placed over the rim", F_InstancePlace, {114, 106, kRing}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CallReal(c.routine, probe_, c.args), c.meets ? ring_->id : TARGET_NOONE) << c.what;
    // The same places as yes or no, the second now reaching the bottom rim row instead of the
    // right column.
    EXPECT_EQ(CallReal(F_PlaceMeeting, probe_, {106, 106, kRing}), 0);
    EXPECT_EQ(CallReal(F_PlaceMeeting, probe_, {106, 114, kRing}), 1);
}

INSTANTIATE_TEST_SUITE_P(BothModes, PreciseCollision, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Tree" : "Lists"; });
