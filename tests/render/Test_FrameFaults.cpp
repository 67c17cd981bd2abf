// Frames that scripts leave in a bad state or feed with numbers beyond any pixel, played by the
// real runner on OpenGL (headless): a surface left as the target, an image_index no frame number
// holds, a GUI scale of 0. Each frame after the fault must draw as usual.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "assets/Sprite_Resource.h"
#include "assets/Sprite_Table.h"
#include "common/Test_LoopGame.h"
#include "instance/Instance_Core.h"
#include "render/GR_Primitive.h"
#include "render/GR_ReadBack.h"
#include "render/GR_Surface.h"
#include "render/GR_Texture.h"
#include "render/GR_View.h"
#include "room/Room_Draw.h"

namespace {

constexpr int32_t kWidth = 640, kHeight = 480;
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

uint32_t ScreenAt(int32_t x, int32_t y) {
    int32_t w = kWidth, h = kHeight;
    const std::vector<uint32_t> screen = GR_ReadBackbuffer(kWidth, kHeight, 0, 0, w, h);
    return screen.empty() ? 0 : screen[size_t(y * kWidth + x)];
}

size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

looptest::GameSpec OneObject(std::vector<looptest::EventSpec> events) {
    looptest::GameSpec spec;
    spec.objects = {looptest::ObjectSpec("obj_a", std::move(events))};
    looptest::RoomSpecNamed room;
    room.name = "rm_a";
    room.width = kWidth;
    room.height = kHeight;
    room.instances = {{100, 100, "obj_a", 100001}};
    spec.rooms = {room};
    return spec;
}

// A script that sets a surface as the target (once, or twice nested) and never resets it: the
// unbalanced stack is reported at the end of that frame's drawing, once, and the next frame draws
// its rectangle onto the screen again.
TEST(FrameFaults, ASurfaceLeftAsTheTargetIsLetGoAtTheFrameEnd) {
    looptest::LoopGame game(OneObject({{8, 0}}));
    int32_t sets = 0, surface = -1;
    game.On("obj_a_8_0", [&](CInstance*, CInstance*) {
        if (!GR_Surface_Exists(surface)) surface = GR_Surface_Create(16, 16, -1);
        for (; sets > 0; --sets) ASSERT_TRUE(GR_Surface_SetTarget(0, surface));
        GR_Draw_SetColour(0x00FF00);
        GR_Draw_Rectangle(10, 10, 29, 29, false);
    });
    ASSERT_TRUE(game.Start());
    for (int32_t nested : {1, 2}) {
        SCOPED_TRACE(nested);
        sets = nested;
        ASSERT_EQ(game.Frames(3), 3);
        EXPECT_EQ(GR_Surface_StackDepth(), 0);
        EXPECT_EQ(GR_D3D_RenderTargetDepth(), 0);
        EXPECT_EQ(GR_Surface_CurrentTarget(0), -1);
        EXPECT_EQ(ScreenAt(20, 20), kGreen);
    }
    EXPECT_EQ(Count(game.Console(), "Unbalanced surface stack"), 2u) << game.Console();
}

// image_index is the script's real: one beyond every frame number, or not a number, picks the
// frame the processor's conversion names (the lowest int32, frame 1 of 3), as plain or
// transformed drawing, and frames after it draw as usual.
TEST(FrameFaults, AnImageIndexBeyondAnyFrameNumberDrawsAFrame) {
    looptest::LoopGame game(OneObject({}));
    ASSERT_TRUE(game.Start());
    auto sprite = std::make_unique<CSprite>();
    sprite->m_numb = 3;
    sprite->m_width = sprite->m_height = 8;
    sprite->m_boundingRadius = 6;
    for (uint32_t colour : {kRed, kGreen, kBlue}) {
        const std::vector<uint32_t> pixels(64, colour);
        sprite->m_textures.push_back(GR_Texture_Create(8, 8, pixels.data(), uint32_t(pixels.size() * 4)));
    }
    const std::vector<CInstance*> instances = looptest::InstancesOf("obj_a");
    ASSERT_EQ(instances.size(), 1u);
    CInstance* self = instances[0];
    self->SetSpriteIndex(Sprite_Add(std::move(sprite), "spr_three"));
    self->image_speed = 0;
    struct Case {
        float index, xscale;
        uint32_t expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Case& c : {Case{1e20f, 1, kGreen}, Case{nan, 1, kGreen}, Case{2.7f, 1, kBlue},
                          Case{-1e20f, 1.5f, kGreen}, Case{nan, 1.5f, kGreen}, Case{0, 1.5f, kRed}}) {
        SCOPED_TRACE(std::to_string(c.index) + " at scale " + std::to_string(c.xscale));
        self->image_index = c.index;
        self->image_xscale = c.xscale;
        ASSERT_EQ(game.Frames(1), 1);
        EXPECT_EQ(ScreenAt(104, 104), c.expected);
    }
}

// A GUI scale of 0 puts the GUI area's edges at infinity or makes them not numbers: the area comes
// out empty and the frame goes on.
TEST(FrameFaults, AGUIScaleOfZeroLeavesAnEmptyGUIArea) {
    looptest::LoopGame game(OneObject({{8, 64}}));
    game.On("obj_a_8_64", [](CInstance*, CInstance*) {
        GR_Draw_SetColour(0x00FF00);
        GR_Draw_Rectangle(10, 10, 29, 29, false);
    });
    ASSERT_TRUE(game.Start());
    GUI_SetMaximise(0, 0, 0, 0);
    ASSERT_EQ(game.Frames(1), 1);
    GUI_Begin();
    const GR_IntRect area = g_GRView.viewRect;
    EXPECT_LE(area.right, area.left);
    EXPECT_LE(area.bottom, area.top);
    GUI_SetSize(-1, -1);
    ASSERT_EQ(game.Frames(1), 1);
    EXPECT_EQ(ScreenAt(20, 20), kGreen);
}

}  // namespace
