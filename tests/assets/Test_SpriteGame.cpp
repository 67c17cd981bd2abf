// Sprites in a running game: the setters tell the room's instances of the sprite (active and
// deactivated, not those that only use it as their mask) to recompute their boxes, and the
// sprite-replace action loads new frames keeping the sprite's origin and flags.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/Sprite_Table.h"
#include "common/Test_BuiltinCall.h"
#include "common/Test_LoopGame.h"
#include "core/Error_Runtime.h"
#include "data/LoadSave_Files.h"
#include "instance/Event_Perform.h"
#include "instance/Instance_Core.h"
#include "instance/Instance_IdMap.h"
#include "render/Test_ImageFixtures.h"

namespace {

using namespace looptest;
using calltest::Call;
using calltest::Num;
using calltest::Str;

// Instance ids of the three in the room: one that will draw the sprite, one that will use it as
// its mask, and one that will draw it but be deactivated.
constexpr int32_t kUser = 100001, kMaskUser = 100002, kSleeper = 100003;

// One room with the three instances. obj_a is the one object with an event, a normal step, and the
// test hangs its handler on that event under the name obj_a_3_0.
GameSpec Spec() {
    GameSpec spec;
    spec.objects = {{"obj_a", {{ev_step, ev_step_normal}}}, {"obj_b", {}}, {"obj_c", {}}};
    RoomSpecNamed room;
    room.name = "room0";
    room.instances = {{100, 50, "obj_a", kUser}, {200, 50, "obj_b", kMaskUser}, {300, 50, "obj_c", kSleeper}};
    spec.rooms = {room};
    return spec;
}

TEST(SpriteGame, SettersMarkTheSpritesInstancesAndTheActionReplacesItsFrames) {
    LoopGame game(Spec());
    ASSERT_TRUE(game.Start());
    Runtime_Error_SetCapture(true);
    std::vector<uint32_t> pixels(32 * 16, 0xFFFF0000u);
    const imagefixture::Bytes png = imagefixture::EncodeRgbaPng(32, 16, pixels);
    ASSERT_TRUE(LoadSave_WriteFile("strip.png", png.data(), int32_t(png.size())));
    // One frame, no background removal, no smoothing, origin (0, 0). The sprite is therefore 32
    // wide and not transparent, which the checks after the replacement rely on.
    const int32_t sprite = int32_t(Call("sprite_add", {Str("strip.png"), Num(1), Num(0), Num(0), Num(0), Num(0)}).Real());
    ASSERT_GE(sprite, 0);

    CInstance* user = Instance_FindById(kUser);
    CInstance* maskUser = Instance_FindById(kMaskUser);
    CInstance* sleeper = Instance_FindById(kSleeper);
    ASSERT_TRUE(user && maskUser && sleeper);
    user->SetSpriteIndex(sprite);
    maskUser->SetMaskIndex(sprite);
    sleeper->SetSpriteIndex(sprite);
    // The deactivation runs inside a step event of obj_a. Object 2 is obj_c, third in the list of
    // Spec, so the sleeper leaves the active instances after it was given the sprite.
    game.On("obj_a_3_0", [](CInstance* self, CInstance*) { Call("instance_deactivate_object", {Num(2)}, self); });
    ASSERT_EQ(game.Frames(1), 1);
    game.On("obj_a_3_0", [](CInstance*, CInstance*) {});
    ASSERT_TRUE(sleeper->deactivated);
    // Every box is computed first, so a dirty flag seen later can come from nothing but the
    // setter.
    for (CInstance* instance : {user, maskUser, sleeper}) instance->EnsureBoundingBox();
    EXPECT_EQ(user->bbox_left, 100);

    // The origin moves 10 to the right, so the user at x 100 has its left edge at 100 - 10 = 90
    // once its box is computed again.
    Call("sprite_set_offset", {Num(sprite), Num(10), Num(0)});
    EXPECT_TRUE(user->bbox_dirty);
    EXPECT_TRUE(sleeper->bbox_dirty);
    EXPECT_FALSE(maskUser->bbox_dirty) << "a mask user keeps its box";
    user->EnsureBoundingBox();
    EXPECT_EQ(user->bbox_left, 90);
    for (CInstance* instance : {user, maskUser, sleeper}) instance->EnsureBoundingBox();
    Call("sprite_set_bbox", {Num(sprite), Num(1), Num(1), Num(2), Num(2)});  // automatic: unchanged, still told
    EXPECT_TRUE(user->bbox_dirty);
    user->EnsureBoundingBox();
    EXPECT_EQ(user->bbox_left, 90);

    // The same 32 pixel strip is now cut into two frames, each 32 / 2 = 16 wide.
    Call("action_replace_sprite", {Num(sprite), Str("strip.png"), Num(2)}, user);
    const CSprite& replaced = *Sprite_Get(sprite);
    EXPECT_EQ(replaced.m_numb, 2);
    EXPECT_EQ(replaced.m_width, 16);
    EXPECT_EQ(replaced.m_xOrigin, 10) << "the origin stays";
    EXPECT_FALSE(replaced.m_transparent) << "the flags stay";
    EXPECT_STREQ(Sprite_GetName(sprite), ("__newsprite" + std::to_string(sprite)).c_str());
    // A file that cannot be found leaves its message in the captured error text, and the sprite
    // keeps its two frames although one was asked for.
    Call("action_replace_sprite", {Num(sprite), Str("missing.png"), Num(1)}, user);
    EXPECT_NE(std::string(Runtime_Error_Text()).find("File does not exist."), std::string::npos);
    EXPECT_EQ(replaced.m_numb, 2);
    Runtime_Error_SetCapture(false);
}

}  // namespace
