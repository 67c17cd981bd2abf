// The debug overlay's frame on the real runner: it begins with the scene, after the frame's
// pacing wait, so that neither that wait nor the frames the debugger holds count in the rate it
// measures, which is the rate fps_real reads.
#include <gtest/gtest.h>

#include <cstring>

#include "common/Test_LoopGame.h"
#include "core/Variable_BuiltIn.h"
#include "instance/Variable_Access.h"
#include "net/DebugOverlay_Markers.h"
#include "net/Debug_Link.h"
#include "runner/Runner_LoopState.h"

namespace {

using looptest::GameSpec;
using looptest::LoopGame;

// The frame just drawn began after its wait ended and holds no wait of its own.
void ExpectBegunAfterTheWait(const char* what) {
    const DebugOverlayFrame frame = DebugOverlay_CurrentFrame();
    ASSERT_GT(frame.count, 0) << what;
    EXPECT_STREQ(frame.markers[0].name, "Total") << what;
    for (int32_t i = 0; i < frame.count; ++i) EXPECT_STRNE(frame.markers[i].name, "TimingWait") << what << " " << i;
    EXPECT_GE(frame.frameStart, g_Loop.lastFrameEnd) << what;
}

TEST(LoopOverlayFrame, TheRateLeavesOutThePacingWaitAndTheDebuggersHoldAndFpsRealReadsIt) {
    GameSpec spec;
    looptest::RoomSpecNamed room;
    room.name = "room0";
    room.speed = 1000;  // a wait of about a millisecond
    spec.rooms = {room};
    LoopGame game(spec);
    ASSERT_TRUE(game.Start());
    g_Loop.sleepEnabled = true;
    ASSERT_EQ(game.Frames(1), 1);
    ExpectBegunAfterTheWait("a paced frame");
    ScriptValue fps = ScriptValue::OfKind(VALUE_UNDEFINED);
    ASSERT_TRUE(Variable_Get(nullptr, Variable_BuiltIn_Find("fps_real"), ARRAY_INDEX_NONE, fps));
    EXPECT_GT(fps.real, 0.0);
    EXPECT_EQ(fps.real, double(DebugOverlay_FrameRate()));

    // Held, frames only wait; the first one after is measured on its own.
    Debug_SetPaused(true);
    game.Frames(3);
    Debug_SetPaused(false);
    game.Frames(1);
    ExpectBegunAfterTheWait("the first frame after a hold");
    Debug_ResetLink();
}

}  // namespace
