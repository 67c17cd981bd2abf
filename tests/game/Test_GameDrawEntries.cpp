// The two sprite entry points the program hands the compiled game, on the recording device: a
// frame below 0 is the calling instance's image_index truncated towards zero, where the builtins
// round it down.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "assets/Sprite_Table.h"
#include "assets/Test_FramePage.h"
#include "game/Game_Services.h"
#include "instance/Instance_Core.h"
#include "main/Main_GameServices.h"
#include "render/GR_View.h"
#include "render/Test_DrawnVertices.h"
#include "render/Test_RenderSupport.h"

namespace {

constexpr int32_t kFrames = 4;

// A sprite of four 8 x 8 frames, frame i the i-th quarter of a 32 x 8 page, in a 100 x 100 view.
class GameDrawEntries : public rendertest::RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        StartDevice();
        GR_View_Set(0, 0, 100, 100, 0);
        auto sprite = std::make_unique<CSprite>();
        sprite->m_width = sprite->m_height = 8;
        sprite->m_numb = kFrames;
        sprite->m_kind = SPRITE_KIND_BITMAP;
        sprite->m_pageEntries = assettest::FramePageEntries(kFrames);
        sprite->ComputeBoundingRadius();
        sprite_ = Sprite_Add(std::move(sprite), "spr_quarters");
        Main_InstallGameServices();
        rendertest::TakeDrawn();
    }
    void TearDown() override {
        game::GameServices_Reset();
        Sprite_UnloadAll();
        RecordingTest::TearDown();
    }
    // The frame the last draw showed, told by the page quarter its texture coordinates lie in.
    static int32_t FrameDrawn() {
        std::vector<float> us;
        for (const rendertest::Drawn& d : rendertest::TakeDrawn())
            for (const rendertest::DrawnVertex& v : d.vertices) us.push_back(v.u);
        if (us.empty()) return -100;
        float low = us[0], high = us[0];
        for (float u : us) low = std::min(low, u), high = std::max(high, u);
        return high - low < 0.3f ? int32_t(low * kFrames + 0.01f) : -200;
    }

    int32_t sprite_ = -1;
};

TEST_F(GameDrawEntries, AFrameBelowZeroIsTheInstancesImageIndexTruncatedTowardsZero) {
    struct Case {
        float imageIndex;
        int32_t frame;  // asked
        int32_t drawn;
    };
    const Case cases[] = {{2.7f, -1, 2}, {-0.5f, -1, 0}, {3.2f, -7, 3}, {2.7f, 1, 1}, {-1.5f, -1, 3}};
    CInstance self(0, 0, 100001, -1, false);
    const game::GameServices& services = game::GameServices_Get();
    for (const Case& c : cases) {
        SCOPED_TRACE("image_index " + std::to_string(c.imageIndex) + " frame " + std::to_string(c.frame));
        self.image_index = c.imageIndex;
        services.drawSprite(&self, sprite_, c.frame, 50, 50);
        EXPECT_EQ(FrameDrawn(), c.drawn) << "draw sprite";
        services.drawSpriteExt(&self, sprite_, c.frame, 50, 50, 1, 1, 0, 0xFFFFFF, 1);
        EXPECT_EQ(FrameDrawn(), c.drawn) << "draw sprite extended";
    }
    // Without an instance the frame goes on as asked, wrapped as every drawing wraps it.
    services.drawSprite(nullptr, sprite_, -1, 50, 50);
    EXPECT_EQ(FrameDrawn(), 3);
}

}  // namespace
