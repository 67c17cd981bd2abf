// The remote debugger's mouse picking while the game is held, on the real runner: a new press of
// the first button picks the first live, active instance under it; holding the button picks
// nothing new. And running the game from the debugger brings its window to the front.
#include <SDL.h>
#include <gtest/gtest.h>

#include "common/Test_LoopGame.h"
#include "input/IO_Main.h"
#include "instance/Instance_Core.h"
#include "net/Debug_Link.h"
#include "os/OS_Window.h"
#include "room/Room_Run.h"

namespace {

using looptest::GameSpec;
using looptest::LoopGame;
using looptest::RoomSpecNamed;

class DebugPick : public ::testing::Test {
protected:
    void SetUp() override {
        GameSpec spec;
        spec.objects = {{"obj_target", {}}};
        RoomSpecNamed room;
        room.name = "rm_pick";
        spec.rooms = {room};
        game_ = std::make_unique<LoopGame>(spec);
        ASSERT_TRUE(game_->Start());
        sprite_ = looptest::AddBoxSprite(16);
        Debug_Options().serverPort = 0;
        Debug_InitRemoteInterface();
        ASSERT_TRUE(Debug_ServerExists());
        Debug_SetPaused(true);
    }
    void TearDown() override {
        Debug_ResetLink();
        Debug_Options() = {};
        game_.reset();
    }
    CInstance* Make(float x, float y) {
        CInstance* instance = Room_Current()->CreateInstance(x, y, 0);
        instance->SetSpriteIndex(sprite_);
        return instance;
    }
    // A press or release of the first button at a window point, seen by the held game's tick.
    int32_t Button(bool down, int32_t x, int32_t y) {
        if (down)
            Input_OnMouseDown(1, x, y);
        else
            Input_OnMouseUp(1, x, y);
        Debug_Tick();
        return Debug_LinkRecord().pickedInstance;
    }

    std::unique_ptr<LoopGame> game_;
    int32_t sprite_ = -1;
};

TEST_F(DebugPick, ANewPressPicksTheFirstLiveInstanceUnderIt) {
    CInstance* below = Make(100, 100);
    CInstance* above = Make(104, 104);
    CInstance* aside = Make(300, 300);
    ASSERT_TRUE(below && above && aside);
    EXPECT_EQ(Debug_LinkRecord().pickedInstance, -1);

    // Both cover (110, 110); the first of the active list is taken.
    const int32_t first = Room_Current()->active.head == below ? below->id : above->id;
    EXPECT_EQ(Button(true, 110, 110), first);
    // Held down and moved, nothing new is picked; the next press is.
    Input_OnMouseDown(1, 305, 305);
    Debug_Tick();
    EXPECT_EQ(Debug_LinkRecord().pickedInstance, first);
    Button(false, 305, 305);
    EXPECT_EQ(Button(true, 305, 305), aside->id);
    Button(false, 0, 0);
    EXPECT_EQ(Button(true, 600, 20), -1);
    Button(false, 0, 0);

    // A destroyed or deactivated instance is passed over.
    CInstance* firstInstance = first == below->id ? below : above;
    CInstance* other = first == below->id ? above : below;
    firstInstance->marked = true;
    EXPECT_EQ(Button(true, 110, 110), other->id);
    Button(false, 0, 0);
    other->deactivated = true;
    EXPECT_EQ(Button(true, 110, 110), -1);
}

TEST(DebugRun, RunningTheGameBringsItsWindowToTheFront) {
    ASSERT_TRUE(OS_Window_Create(32, 32, 0));
    ASSERT_FALSE(SDL_GetWindowFlags(OS_Window_Sdl()) & SDL_WINDOW_SHOWN);
    Debug_SetPaused(true);
    Debug_SetPaused(false);
    const Uint32 flags = SDL_GetWindowFlags(OS_Window_Sdl());
    EXPECT_TRUE(flags & SDL_WINDOW_SHOWN);
    EXPECT_FALSE(flags & SDL_WINDOW_ALWAYS_ON_TOP);  // in front, not kept there
    OS_Window_Destroy();
    Debug_ResetLink();
}

}  // namespace
