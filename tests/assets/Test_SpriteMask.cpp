// Collision masks built from bitmaps, shapes and run-length data, and the precise tests that place
// a room position in a frame with their own rounding.
#include <gtest/gtest.h>

#include <span>

#include "Test_AssetsSupport.h"

namespace {

using namespace assetstest;

SpritePose At(int32_t x, int32_t y, int32_t width, int32_t height, float scale = 1, float angle = 0,
              int32_t frame = 0) {
    return {frame, x, y, x + width - 1, y + height - 1, x, y, scale, scale, angle};
}

std::vector<uint8_t> Rows(const CSprite& sprite, int32_t frame) {
    return *sprite.FrameMask(frame);
}

// An 8 x 8 transparent bitmap with the listed pixels' alpha set.
CBitmap32 Dots(std::initializer_list<std::pair<int, uint32_t>> pixels) {
    CBitmap32 bitmap = CBitmap32::CreateFilled(8, 8, 0);
    for (uint32_t& p : std::span(bitmap.GetPixelData(), 64)) p = 0;
    for (const auto& [at, alpha] : pixels) bitmap.GetPixelData()[at] = alpha << 24 | 0x123456;
    return bitmap;
}

// A sprite made at run time: frame bitmaps, no page entries.
std::unique_ptr<CSprite> RunTimeSprite(int32_t size, std::vector<CBitmap32> frames) {
    auto sprite = std::make_unique<CSprite>();
    sprite->m_width = sprite->m_height = size;
    sprite->m_numb = int32_t(frames.size());
    sprite->m_bitmaps = std::move(frames);
    return sprite;
}

}  // namespace

TEST(SpriteMask, WithoutMasksEveryTestAnswersTrueAndTheInstanceTestSeesASolidFrame) {
    CSprite bare;
    bare.m_width = bare.m_height = 4;
    bare.m_numb = 1;
    const SpritePose pose = At(0, 0, 4, 4);
    EXPECT_TRUE(bare.CollidePoint(pose, 3, 3));
    EXPECT_TRUE(bare.CollideRectangle(pose, 0, 0, 1, 1));
    EXPECT_TRUE(bare.CollideEllipse(pose, 0, 0, 3, 3));
    EXPECT_TRUE(bare.CollideLine(pose, 0, 0, 3, 2));

    // Against a mask with one solid pixel at (3, 3): only where that pixel lies.
    const auto dot = MaskedSprite(4, 4, 1, {MaskOf({"....", "....", "....", "...#"})});
    EXPECT_TRUE(dot->PreciseCollision(At(10, 10, 4, 4), bare, At(13, 13, 4, 4)));
    EXPECT_FALSE(dot->PreciseCollision(At(10, 10, 4, 4), bare, At(12, 14, 4, 4)));
    EXPECT_TRUE(bare.PreciseCollision(At(13, 13, 4, 4), *dot, At(10, 10, 4, 4)));

    CSprite empty;  // no frames
    EXPECT_FALSE(empty.PreciseCollision(pose, bare, pose));
    EXPECT_FALSE(bare.PreciseCollision(pose, empty, pose));
}

TEST(SpriteMask, FramesPickTheirMaskModuloTheMaskCount) {
    const auto s = MaskedSprite(3, 1, 8, {MaskOf({"#.."}), MaskOf({".#."}), MaskOf({"..#"})});
    struct Case {
        int32_t frame, solidColumn;
    };
    for (const Case c : {Case{0, 0}, Case{7, 1}, Case{-1, 2}, Case{-3, 0}, Case{5, 2}}) {
        for (int32_t x = 0; x < 3; ++x)
            EXPECT_EQ(s->CollidePoint(At(0, 0, 3, 1, 1, 0, c.frame), x, 0), x == c.solidColumn)
                << "frame " << c.frame << " column " << x;
    }
}

TEST(SpriteMask, PointsFloorWhileTheInstanceTestTruncates) {
    const auto s = MaskedSprite(2, 2, 1, {MaskOf({"##", "##"})});
    CSprite pixel;
    pixel.m_numb = 1;  // 1 x 1, no masks: solid
    // Scale 2 at (10, 10): one pixel left maps to floor(-0.5) = -1 for a point ...
    EXPECT_FALSE(s->CollidePoint(At(10, 10, 4, 4, 2), 9, 10));
    EXPECT_TRUE(s->CollidePoint(At(10, 10, 4, 4, 2), 10, 10));
    // ... but to trunc(-0.5) = 0 between instances.
    const SpritePose wide{0, 9, 10, 13, 13, 10, 10, 2, 2, 0};
    EXPECT_TRUE(s->PreciseCollision(wide, pixel, At(9, 10, 1, 1)));
}

TEST(SpriteMask, RotatedPlacementsTurnTheFrameAboutItsOrigin) {
    // Origin at the centre pixel; the solid pixels are the centre and the one right of it.
    auto s = MaskedSprite(3, 3, 1, {MaskOf({"...", ".##", "..."})});
    s->m_xOrigin = s->m_yOrigin = 1;
    const SpritePose turned{0, 9, 9, 11, 11, 10, 10, 1, 1, 180};
    EXPECT_TRUE(s->CollidePoint(turned, 9, 10));  // half a turn puts the right pixel on the left
    EXPECT_FALSE(s->CollidePoint(turned, 11, 10));
    EXPECT_TRUE(s->CollideRectangle(turned, 8, 8, 9, 12));
    EXPECT_FALSE(s->CollideRectangle(turned, 11, 8, 12, 12));
    const SpritePose upright{0, 9, 9, 11, 11, 10, 10, 1, 1, 0};
    EXPECT_TRUE(s->CollideRectangle(upright, 11, 8, 12, 12));

    CSprite pixel;
    pixel.m_numb = 1;
    EXPECT_TRUE(s->PreciseCollision(turned, pixel, At(9, 10, 1, 1)));
    EXPECT_FALSE(s->PreciseCollision(turned, pixel, At(11, 10, 1, 1)));
}

TEST(SpriteMask, RectanglesEllipsesAndLinesMeetOnlySolidPixels) {
    const auto diagonal = MaskedSprite(4, 4, 1, {MaskOf({"#...", ".#..", "..#.", "...#"})});
    const SpritePose pose = At(0, 0, 4, 4);
    struct Case {
        const char* what;
        bool (CSprite::*test)(const SpritePose&, int32_t, int32_t, int32_t, int32_t) const;
        int32_t x1, y1, x2, y2;
        bool expect;
    };
    const Case cases[] = {
        {"rectangle over the diagonal", &CSprite::CollideRectangle, 2, 0, 3, 1, false},
        {"rectangle on (1, 1)", &CSprite::CollideRectangle, 1, 1, 3, 1, true},
        {"ellipse whose box holds (1, 1) and (2, 2) outside it", &CSprite::CollideEllipse, 1, -2, 5, 2, false},
        {"the rectangle of that box", &CSprite::CollideRectangle, 1, -2, 5, 2, true},
        {"ellipse around (1, 1)", &CSprite::CollideEllipse, 0, 0, 2, 2, true},
        {"horizontal line beside the diagonal", &CSprite::CollideLine, 1, 0, 3, 0, false},
        {"shallow line from (0, 0)", &CSprite::CollideLine, 0, 0, 3, 1, true},
        {"anti-diagonal crossing between pixels", &CSprite::CollideLine, 0, 3, 3, 0, false},
        {"steep line missing", &CSprite::CollideLine, 0, 1, 1, 3, false},
        {"steep line through (1, 1)", &CSprite::CollideLine, 1, 0, 2, 3, true},
    };
    for (const Case& c : cases) EXPECT_EQ((diagonal.get()->*c.test)(pose, c.x1, c.y1, c.x2, c.y2), c.expect) << c.what;
}

TEST(SpriteMask, ShapesFillTheBoundingBox) {
    auto s = RunTimeSprite(5, {Dots({})});
    s->BuildCollisionMasks(true, SPRITE_BBOX_FULL, {}, SPRITE_MASK_ELLIPSE, 0);
    EXPECT_EQ(Rows(*s, 0), MaskOf({".###.", "#####", "#####", "#####", ".###."}));
    s->BuildCollisionMasks(true, SPRITE_BBOX_FULL, {}, SPRITE_MASK_DIAMOND, 0);
    EXPECT_EQ(Rows(*s, 0), MaskOf({"..#..", ".###.", "#####", ".###.", "..#.."}));
    // A one-pixel-wide ellipse keeps its centre column; the manual box is clamped to the frame.
    s->BuildCollisionMasks(true, SPRITE_BBOX_MANUAL, {2, -3, 2, 4}, SPRITE_MASK_ELLIPSE, 0);
    EXPECT_EQ(Rows(*s, 0), MaskOf({"..#..", "..#..", "..#..", "..#..", "..#.."}));
    EXPECT_EQ(s->m_bboxTop, 0);
    s->BuildCollisionMasks(true, SPRITE_BBOX_MANUAL, {1, 1, 3, 2}, SPRITE_MASK_RECTANGLE, 0);
    EXPECT_EQ(Rows(*s, 0), MaskOf({".....", ".###.", ".###.", ".....", "....."}));
    s->BuildCollisionMasks(true, SPRITE_BBOX_MANUAL, {1, 1, 3, 2}, 9, 0);
    EXPECT_EQ(Rows(*s, 0), std::vector<uint8_t>(25, 0));
    EXPECT_TRUE(s->MasksReady());
}

TEST(SpriteMask, AlphaMasksAndMasksThatAreNotSeparate) {
    auto s = RunTimeSprite(8, {Dots({{0, 0xFF}}), Dots({{1, 0x01}}), Dots({{2, 0x80}})});
    s->BuildCollisionMasks(false, SPRITE_BBOX_FULL, {}, SPRITE_MASK_PRECISE, 0);
    const auto solid = [&](int32_t frame) {
        std::vector<int> columns;
        for (int x = 0; x < 8; ++x)
            if (Rows(*s, frame)[size_t(x)]) columns.push_back(x);
        return columns;
    };
    EXPECT_EQ(solid(0), (std::vector<int>{0}));
    EXPECT_EQ(solid(1), (std::vector<int>{0, 1}));  // frame 1 with frame 0's pixels
    EXPECT_EQ(solid(2), (std::vector<int>{0, 2}));  // not frame 1's
    s->BuildCollisionMasks(true, SPRITE_BBOX_FULL, {}, SPRITE_MASK_PRECISE, 0);
    EXPECT_EQ(solid(1), (std::vector<int>{1}));
    // The tolerance compares with the alpha byte in place, as an unsigned number.
    s->BuildCollisionMasks(true, SPRITE_BBOX_FULL, {}, SPRITE_MASK_PRECISE, 0x7FFFFFFF);
    EXPECT_EQ(solid(0), (std::vector<int>{0}));
    EXPECT_EQ(solid(2), (std::vector<int>{2}));
    EXPECT_EQ(solid(1), (std::vector<int>{}));
    s->BuildCollisionMasks(true, SPRITE_BBOX_FULL, {}, SPRITE_MASK_PRECISE, -1);
    EXPECT_EQ(solid(0), (std::vector<int>{}));

    // Precise masks come from alpha above 0 and follow the precise flag.
    s->SetPrecise(false);
    EXPECT_FALSE(s->MasksReady());
    s->SetPrecise(true);
    ASSERT_TRUE(s->MasksReady());
    EXPECT_EQ(solid(1), (std::vector<int>{1}));
    s->m_transparent = false;
    s->BuildPreciseMasks();
    EXPECT_FALSE(s->MasksReady());
}

TEST(SpriteMask, RunLengthMasksStopAtTheirEnd) {
    CSprite s;
    s.m_width = 4;
    s.m_height = 2;
    s.m_numb = 2;
    s.SetVectorMasks({{0x85, 0x00, 0x80}, {0x01, 0xFF, 0xFF, 0xFF}});
    ASSERT_EQ(s.MaskCount(), 2);
    EXPECT_EQ(Rows(s, 0), MaskOf({"####", "##.#"}));
    EXPECT_EQ(Rows(s, 1), MaskOf({"..##", "####"}));  // the long runs end with the mask
    s.SetVectorMasks({{0x00}});  // a short run leaves the rest empty
    EXPECT_EQ(Rows(s, 0), std::vector<uint8_t>(8, 0));
    s.m_preciseCollision = false;
    s.SetVectorMasks({{0x85}});
    EXPECT_FALSE(s.MasksReady());
}
