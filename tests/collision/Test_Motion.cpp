// Motion: friction and gravity, the move_* builtins against a solid wall, paths, and the planners,
// with and without the collision tree.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "Test_CollisionWorld.h"
#include "common/Test_RecordBytes.h"
#include "room/Command_Instance.h"
#include "runner/Runner_Loop.h"
#include "actions/Function_ActionRoutines.h"
#include "collision/Function_Collision.h"
#include "collision/Function_Motion.h"
#include "core/Error_Runtime.h"
#include "core/Random_Well512.h"

namespace {

using namespace collisiontest;

// Object indices, which hold because the constructor adds the objects in this order after World
// has reset everything.
enum : int32_t { kMe, kWall };

// Me (16 pixels square) at (0, 100) and a solid wall covering 100..115 on both axes.
class Motion : public World {
protected:
    Motion() {
        Object("obj_me", sprite16_);
        Object("obj_wall", sprite16_, true);
        me_ = Make(kMe, 0, 100);
        wall_ = Make(kWall, 100, 100);
    }
    // Moves the instance without a trace of the move: the previous position follows, so a case
    // doesn't start with the place where the last one ended.
    void Place(float x, float y) {
        me_->SetPosition(x, y);
        me_->xprevious = x;
        me_->yprevious = y;
    }
    // Makes an open path, so its length is that of the given points alone: (0, 0) to (100, 0) is
    // 100 pixels. One point or none gives a path without length, which some tests want.
    int32_t StraightPath(std::vector<PathPoint> points) {
        const int32_t index = Path_Add();
        Path_Data(index)->SetClosed(false);
        for (const PathPoint& p : points) Path_Data(index)->AddPoint(p.x, p.y, p.speed);
        return index;
    }

    CInstance* me_ = nullptr;
    CInstance* wall_ = nullptr;
};

// The box covers x to x + 15, so 84 is the last free place before the wall: it covers 84..99, and
// the wall starts at 100. The arguments are a direction and a greatest distance, where 0 doesn't
// mean standing still but moving until the wall decides. From 110 the box is still inside the wall
// at 113, so there it is the distance of 3 that ends the move.
TEST_P(Motion, MoveContactAndOutsideStopAtTheWall) {
    struct Case {
        const char* what;
        Routine routine;
        float startX;
        std::vector<double> args;
        float endX;
    };
    const Case cases[] = {
        {"contact moves until the next pixel is blocked", F_MoveContactSolid, 0, {0, 0}, 84},
        {"contact stops after the distance", F_MoveContactSolid, 0, {0, 10}, 10},
        {"contact does not move from inside", F_MoveContactSolid, 95, {0, 0}, 95},
        {"contact with everything counts non-solid too", F_MoveContactAll, 0, {0, 0}, 84},
        {"outside moves until free", F_MoveOutsideSolid, 95, {180, 0}, 84},
        {"outside from a free place does not move", F_MoveOutsideAll, 50, {180, 0}, 50},
        {"outside stops after the distance", F_MoveOutsideSolid, 110, {0, 3}, 113},
        {"move_contact moves into contact when free", F_MoveContact, 0, {0}, 84},
        {"move_contact moves out when blocked", F_MoveContact, 95, {180}, 84},
    };
    for (const Case& c : cases) {
        Place(c.startX, 100);
        CallReal(c.routine, me_, c.args);
        EXPECT_FLOAT_EQ(me_->x, c.endX) << c.what;
        EXPECT_FLOAT_EQ(me_->y, 100) << c.what;
    }
}

// Each component is tried by itself. At (84, 100) a step of 3 right would cover 87..102 and hit
// the wall, so only hspeed turns. At (84, 84) neither a step right nor a step down touches the
// wall, only the two together do, so both turn.
TEST_P(Motion, BounceReversesTheBlockedComponents) {
    struct Case {
        const char* what;
        float x, y, hspeed, vspeed;
        float endH, endV;
    };
    const Case cases[] = {
        {"wall to the right", 84, 100, 3, 0, -3, 0},
        {"wall below", 100, 84, 0, 2, 0, -2},
        {"corner only", 84, 84, 2, 2, -2, -2},
        {"free way", 0, 0, 2, 1, 2, 1},
    };
    for (const Case& c : cases) {
        Place(c.x, c.y);
        me_->SetHSpeed(c.hspeed);
        me_->SetVSpeed(c.vspeed);
        // 0 asks for the plain bounce, 1 for the advanced one tested below.
        CallReal(F_MoveBounceSolid, me_, {0});
        EXPECT_FLOAT_EQ(me_->hspeed, c.endH) << c.what;
        EXPECT_FLOAT_EQ(me_->vspeed, c.endV) << c.what;
    }
}

// The wall's left face is upright, so the horizontal part of the heading turns and the vertical
// part stays: 30 becomes 180 - 30 = 150, and straight on, 0 becomes 180.
TEST_P(Motion, AdvancedBounceMirrorsTheHeadingOffTheWall) {
    const struct {
        float heading, bounced;
    } cases[] = {{0, 180}, {30, 150}};
    for (const auto& c : cases) {
        Place(84, 100);
        me_->SetDirection(c.heading);
        me_->SetSpeed(3);
        CallReal(F_MoveBounceSolid, me_, {1});
        EXPECT_FLOAT_EQ(me_->direction, c.bounced) << c.heading;
    }
    Place(0, 0);
    me_->SetDirection(0);
    CallReal(F_MoveBounceAll, me_, {1});
    EXPECT_EQ(me_->direction, 0);  // nothing in the way: no change
}

// The builtins that set a place or a motion directly, each checked by hand-worked numbers. The
// wall plays no part.
TEST_P(Motion, SnapWrapTowardsAndMotion) {
    Place(21, 40);
    CallReal(F_MoveSnap, me_, {16, 16});
    EXPECT_EQ(me_->x, 16);
    EXPECT_EQ(me_->y, 32);  // 2.5 rounds to the even 2

    // The room is 640 by 480, so -5 + 640 = 635 and 490 - 480 = 10. The arguments are the
    // horizontal flag, the vertical flag and the margin; with a margin of 20 the box would have to
    // pass 500 to wrap.
    Place(-5, 490);
    CallReal(F_MoveWrap, me_, {1, 1, 0});
    EXPECT_EQ(me_->x, 635);
    EXPECT_EQ(me_->y, 10);
    Place(-5, 490);
    CallReal(F_MoveWrap, me_, {0, 1, 20});
    EXPECT_EQ(me_->x, -5);
    EXPECT_EQ(me_->y, 490);  // within the margin

    Place(0, 100);
    // From (0, 100) to (3, 96) is (3, -4), 5 pixels long; at speed 10 that doubles to (6, -8). The
    // second call aims at the instance's own place, which has no direction and gives 0.
    CallReal(F_MoveTowardsPoint, me_, {3, 96, 10});
    EXPECT_FLOAT_EQ(me_->hspeed, 6);
    EXPECT_FLOAT_EQ(me_->vspeed, -8);
    CallReal(F_MoveTowardsPoint, me_, {0, 100, 10});
    EXPECT_EQ(me_->direction, 0);

    // y grows downwards, so heading 90 is a negative vspeed. Adding 2 along heading 0 to (0, -2)
    // gives (2, -2): heading 45 and length sqrt(8).
    CallReal(F_MotionSet, me_, {90, 2});
    EXPECT_EQ(me_->hspeed, 0);
    EXPECT_EQ(me_->vspeed, -2);
    CallReal(F_MotionAdd, me_, {0, 2});
    EXPECT_FLOAT_EQ(me_->direction, 45);
    EXPECT_FLOAT_EQ(me_->speed, std::sqrt(8.0f));
}

// Friction takes from the size of the speed, whatever its sign, and stops at zero: 3 becomes 2, -3
// becomes -2, and 0.5 becomes 0 rather than -0.5.
TEST_P(Motion, FrictionStopsWithoutTurningAndGravityPulls) {
    struct Case {
        float speed, friction, gravity;
        float endSpeed, endVSpeed;
    };
    const Case cases[] = {
        {3, 1, 0, 2, 0},
        {0.5f, 1, 0, 0, 0},
        {-3, 1, 0, -2, 0},
        {0, 0, 1, 1, 1},  // gravity points down by default
    };
    for (const Case& c : cases) {
        // The components are cleared and the heading set before the speed, so each case moves
        // along heading 0 whatever the last one left.
        me_->SetHSpeed(0);
        me_->SetVSpeed(0);
        me_->SetDirection(0);
        me_->SetSpeed(c.speed);
        me_->SetFriction(c.friction);
        me_->SetGravity(c.gravity);
        me_->ApplyFrictionGravity();
        EXPECT_FLOAT_EQ(me_->speed, c.endSpeed) << c.speed;
        EXPECT_FLOAT_EQ(me_->vspeed, c.endVSpeed) << c.speed;
    }
}

// The place is random, so the test checks what must hold for each draw: a multiple of the grid on
// both axes, and a box that doesn't stick out on the right or at the bottom.
TEST_P(Motion, MoveRandomStaysInTheRoomOnTheGrid) {
    for (int i = 0; i < 20; ++i) {
        CallReal(F_MoveRandom, me_, {16, 8});
        EXPECT_EQ(std::fmod(me_->x, 16.0f), 0);
        EXPECT_EQ(std::fmod(me_->y, 8.0f), 0);
        EXPECT_GE(me_->x, 0);
        EXPECT_LE(me_->x + 16, 640);
        EXPECT_LE(me_->y + 16, 480);
    }
    // A room exactly as wide and tall as the box leaves only the start.
    Room_Current()->width = Room_Current()->height = 15;
    // 15 is the box's right and bottom edge, size - 1, so the range to draw from is zero wide on
    // both axes.
    Place(0, 0);
    CallReal(F_MoveRandom, me_, {0, 0});
    EXPECT_EQ(me_->x, 0);
    EXPECT_EQ(me_->y, 0);
}

// move_random gives up after 100 tries and action_move_random after 99: the random draws they
// made, two a try, tell.
TEST_P(Motion, MoveRandomTries100TimesAndTheActionTries99) {
    // From -100 a mask of 1000 pixels reaches 899 on both axes, past the room's 640 by 480.
    wall_->SetMaskIndex(BoxSprite(1000));
    wall_->SetPosition(-100, -100);  // solid over the whole room: no place is free
    const struct {
        Routine routine;
        int tries;
    } cases[] = {{F_MoveRandom, 100}, {F_ActionMoveRandom, 99}};
    for (const auto& c : cases) {
        Place(0, 100);
        Random_Seed(7);
        CallReal(c.routine, me_, {0, 0});
        // The draw that follows the routine's own marks how far it got in the sequence. Replaying
        // the seed and dropping two draws a try, 200 or 198, must lead to the same number; one try
        // more or less would shift it.
        const uint32_t next = Random_Next();
        Random_Seed(7);
        for (int i = 0; i < 2 * c.tries; ++i) Random_Next();
        EXPECT_EQ(Random_Next(), next) << c.tries;
        // When no try succeeds the instance stays where it was.
        EXPECT_EQ(me_->x, 0);
        EXPECT_EQ(me_->y, 100);
    }
}

// F_PathStart takes the path, the speed, the end action and whether the path is absolute. StepPath
// answers true only on the step that reaches the end. The line is 100 pixels long, so the speeds
// 10, 50 and 60 need ten, two and two steps.
TEST_P(Motion, PathsStartStepAndEnd) {
    const int32_t line = StraightPath({{0, 0, 100}, {100, 0, 100}});
    const int32_t empty = StraightPath({{5, 5, 100}});

    Place(50, 50);
    CallReal(F_PathStart, me_, {double(line), 10, 0, 0});  // relative
    EXPECT_EQ(me_->path_index, line);
    EXPECT_TRUE(me_->FollowsPath());
    EXPECT_FALSE(me_->StepPath());
    EXPECT_FLOAT_EQ(me_->x, 60);
    EXPECT_FLOAT_EQ(me_->y, 50);
    EXPECT_FLOAT_EQ(me_->direction, 0);
    EXPECT_EQ(me_->speed, 0);  // the path moves the instance, not its speed

    // A negative speed starts at the far end, so the position is 1 before any step.
    CallReal(F_PathStart, me_, {double(line), -10, 0, 1});  // absolute, backwards
    EXPECT_FLOAT_EQ(me_->x, 100);
    EXPECT_EQ(me_->path_position, 1);

    CallReal(F_PathStart, me_, {double(line), 50, 0, 1});
    EXPECT_FALSE(me_->StepPath());
    EXPECT_TRUE(me_->StepPath());  // reached the end: stop
    EXPECT_EQ(me_->path_index, -1);
    EXPECT_FALSE(me_->FollowsPath());
    EXPECT_FLOAT_EQ(me_->x, 100);

    // The second StepPath runs only if the first answers false: 60 pixels, then past the end. The
    // reverse action keeps the path and turns the sign of the speed.
    CallReal(F_PathStart, me_, {double(line), 60, 3, 1});  // reverse
    EXPECT_TRUE(me_->StepPath() || me_->StepPath());
    EXPECT_LT(me_->path_speed, 0);
    EXPECT_EQ(me_->path_index, line);

    // A path of one point has no length and 99 doesn't exist. Neither can be followed, and the
    // path followed until now is let go as well.
    for (double path : {double(empty), 99.0}) {
        CallReal(F_PathStart, me_, {path, 10, 0, 0});
        EXPECT_EQ(me_->path_index, -1) << path;
    }
    CallReal(F_PathStart, me_, {double(line), 10, 0, 0});
    CallReal(F_PathEnd, me_, {});
    EXPECT_EQ(me_->path_index, -1);
    EXPECT_FALSE(me_->FollowsPath());
}

// A 100-pixel line at 60 pixels a step passes its end on the second step, 20 pixels beyond it.
TEST_P(Motion, PassingTheEndRestartsOrContinuesByTheOverrun) {
    // Two steps make 120 pixels, 20 too many. Action 1 starts the line again where it lay, giving
    // x = 20; action 2 lays it on from its end, giving 100 + 20 = 120. The position along the line
    // is 0.2 in both.
    const int32_t line = StraightPath({{0, 0, 100}, {100, 0, 100}});
    const struct {
        int32_t endAction;
        float x;
    } cases[] = {{1, 20}, {2, 120}};
    for (const auto& c : cases) {
        Place(0, 0);
        CallReal(F_PathStart, me_, {double(line), 60, double(c.endAction), 1});
        EXPECT_FALSE(me_->StepPath());
        EXPECT_FLOAT_EQ(me_->x, 60) << c.endAction;
        EXPECT_TRUE(me_->StepPath()) << c.endAction;
        EXPECT_FLOAT_EQ(me_->x, c.x) << c.endAction;
        EXPECT_FLOAT_EQ(me_->y, 0) << c.endAction;
        EXPECT_EQ(me_->path_index, line) << c.endAction;
        EXPECT_NEAR(me_->path_position, 0.2, 1e-6) << c.endAction;
    }
}

// A step answers 1 once the instance is at the goal. Ten pixels in steps of 4 go to 4, 8 and 10:
// the last step is cut short so that it doesn't overshoot.
TEST_P(Motion, LinearStepsReachTheGoalAndStopAtTheWall) {
    Place(0, 0);
    EXPECT_EQ(CallReal(F_MpLinearStep, me_, {10, 0, 4, 0}), 0);
    EXPECT_FLOAT_EQ(me_->x, 4);
    EXPECT_EQ(CallReal(F_MpLinearStep, me_, {10, 0, 4, 0}), 0);
    EXPECT_EQ(CallReal(F_MpLinearStep, me_, {10, 0, 4, 0}), 1);
    EXPECT_FLOAT_EQ(me_->x, 10);
    EXPECT_EQ(CallReal(F_MpLinearStep, me_, {10, 0, 4, 0}), 1);  // at the goal

    // A step of 8 would cover 88..103 and touch the wall at 100, so the instance isn't moved at
    // all, not even part of the way.
    Place(80, 100);
    EXPECT_EQ(CallReal(F_MpLinearStep, me_, {200, 100, 8, 0}), 0);
    EXPECT_FLOAT_EQ(me_->x, 80);  // the wall is in the way
    EXPECT_EQ(CallReal(F_MpLinearStepObject, me_, {200, 100, 8, kMe}), 0);
    EXPECT_FLOAT_EQ(me_->x, 88);  // only obj_me counts, and I am no obstacle to myself
}

// The planner moves along the route only in thought: place and heading must be as before. The
// point the path already held is replaced, so the count is the start plus 50 / 10 = 5 steps.
TEST_P(Motion, LinearPathLaysTheRouteAndLeavesTheInstance) {
    const int32_t path = StraightPath({{1, 1, 50}});
    Place(0, 100);
    me_->SetDirection(123);
    EXPECT_EQ(CallReal(F_MpLinearPath, me_, {double(path), 50, 100, 10, 0}), 1);
    EXPECT_EQ(me_->x, 0);
    EXPECT_EQ(me_->y, 100);
    EXPECT_FLOAT_EQ(me_->direction, 123);
    const CPath* route = Path_Data(path);
    ASSERT_EQ(route->GetCount(), 6);  // every 10 pixels from the start to the goal
    EXPECT_EQ(route->GetPoint(0).x, 0);
    EXPECT_EQ(route->GetPoint(2).x, 20);
    EXPECT_EQ(route->GetPoint(5).x, 50);
    EXPECT_EQ(route->GetPoint(5).y, 100);
    EXPECT_EQ(route->GetPoint(3).speed, 100);
    EXPECT_EQ(route->GetKind(), 0);
    EXPECT_FALSE(route->GetClosed());

    EXPECT_EQ(CallReal(F_MpLinearPath, me_, {double(path), 300, 100, 10, 0}), 0);  // through the wall

    // Capture lets the test read the error's text and flag. The flag is cleared between the calls,
    // so that the one checked last comes from the grid call, and capture is switched off again for
    // whatever runs next.
    Runtime_Error_SetCapture(true);
    const ScriptValue none = Call(F_MpLinearPath, me_, {Real(99), Real(10), Real(10), Real(1), Real(0)});
    EXPECT_EQ(none.Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Runtime_Error_Text(), "Trying to assign to a non-existing path.");
    Runtime_Error_ClearFlag();
    const ScriptValue grid = Call(F_MpGridPath, me_, {Real(0), Real(99), Real(0), Real(0), Real(5), Real(5), Real(1)});
    EXPECT_EQ(grid.Kind(), VALUE_UNDEFINED);
    EXPECT_TRUE(Runtime_Error_Flag());
    Runtime_Error_SetCapture(false);
}

// The straight way from 60 to 160 runs through the wall, so a route is only right if the box is
// free at each of its points and the last one is the goal. The exact way round is left open.
TEST_P(Motion, PotentialPlannerGoesAroundTheWall) {
    const int32_t path = StraightPath({});
    Place(60, 100);
    EXPECT_EQ(CallReal(F_MpPotentialPath, me_, {double(path), 160, 100, 4, 4, 0}), 1);
    EXPECT_EQ(me_->x, 60);
    const CPath* route = Path_Data(path);
    ASSERT_GT(route->GetCount(), 10);
    for (int32_t i = 0; i < route->GetCount(); ++i)
        EXPECT_EQ(CallReal(F_PlaceFree, me_, {route->GetPoint(i).x, route->GetPoint(i).y}), 1);
    EXPECT_EQ(route->GetPoint(route->GetCount() - 1).x, 160);

    // One step in the open goes straight at the goal.
    Place(0, 0);
    // Already facing the goal, which lies straight down, the instance needs no turn, so the limit
    // on rotation can't bend the step.
    me_->SetDirection(270);
    EXPECT_EQ(CallReal(F_MpPotentialStep, me_, {0, 50, 5, 0}), 0);
    EXPECT_FLOAT_EQ(me_->y, 5);
    EXPECT_FLOAT_EQ(me_->direction, 270);
}

// The motion stage passes by the instances with nothing to move; however an instance is set
// moving, the next stage moves it. Each case sets a still instance at (300, 300) moving and
// answers the instance to watch.
TEST_P(Motion, TheMotionStageMovesAnInstanceHoweverItWasSetMoving) {
    // Started relative in the path case, so the first step adds 10 to the instance's x wherever
    // the line itself lies.
    const int32_t line = StraightPath({{0, 0, 100}, {100, 0, 100}});
    struct Case {
        const char* how;
        std::function<CInstance*(CInstance*)> setMoving;
        float dx, dy;
    };
    const Case cases[] = {
        {"hspeed", [](CInstance* i) { i->SetHSpeed(3); return i; }, 3, 0},
        {"speed, then direction", [](CInstance* i) {
             i->SetSpeed(2);
             i->SetDirection(90);
             return i;
         }, 0, -2},
        {"the gravity action", [](CInstance* i) { CallReal(F_ActionSetGravity, i, {270, 1}); return i; }, 0, 1},
        {"gravity after friction stopped it and was taken off", [](CInstance* i) {
             // Speed 1 less friction 1 is 0 after the first stage. The second runs with neither
             // speed nor friction, so the instance has nothing left to move it when gravity is
             // set.
             i->SetSpeed(1);
             CallReal(F_ActionSetFriction, i, {1});
             Run_MotionStage(false);
             CallReal(F_ActionSetFriction, i, {0});
             Run_MotionStage(false);
             i->SetGravity(2);
             return i;
         }, 0, 2},
        {"a path", [line](CInstance* i) { CallReal(F_PathStart, i, {double(line), 10, 0, 0}); return i; }, 10, 0},
        {"a copy of a moving instance", [](CInstance* i) {
             i->SetHSpeed(4);
             // The copy must move by itself: the original is stopped afterwards, and the copy is
             // the one watched.
             CInstance* copy = Command_InstanceCopy(i, false);
             i->SetHSpeed(0);
             return copy;
         }, 4, 0},
        {"a saved record of a moving instance", [](CInstance* i) {
             i->SetVSpeed(5);
             qxtest::RecordBytes record;
             // The record is taken at vspeed 5 and read back after the instance was stopped, so
             // the motion can only come from the record.
             i->Serialise(record);
             i->SetVSpeed(0);
             EXPECT_TRUE(i->Deserialise(record, true));
             return i;
         }, 0, 5},
    };
    for (const Case& c : cases) {
        CInstance* still = Make(kMe, 300, 300);
        // This stage sees the new instance at rest, so each case starts from one that the stage
        // has already passed by, and not from one that is merely new.
        Run_MotionStage(false);
        ASSERT_EQ(still->x, 300) << c.how;
        CInstance* watched = c.setMoving(still);
        // Read after setMoving, since that may run stages itself or answer another instance; only
        // the last stage's move is measured.
        const float x = watched->x, y = watched->y;
        Run_MotionStage(false);
        EXPECT_FLOAT_EQ(watched->x - x, c.dx) << c.how;
        EXPECT_FLOAT_EQ(watched->y - y, c.dy) << c.how;
    }
}

// The arguments are the greatest rotation, the rotation step, the look-ahead and the on-spot flag.
// Zeros are raised to 1 for the first three, while the flag stays off.
TEST_P(Motion, PotentialSettingsAreAtLeastOne) {
    CallReal(F_MpPotentialSettings, me_, {0, 0, 0, 0});
    const MotionSettings& s = Motion_Settings();
    EXPECT_EQ(s.maxRotation, 1);
    EXPECT_EQ(s.rotationStep, 1);
    EXPECT_EQ(s.ahead, 1);
    EXPECT_FALSE(s.onSpot);
    CallReal(F_MpPotentialSettings, me_, {45, 5, 2, 1});
    // The reference shows the current settings, so the second call's values appear without asking
    // again.
    EXPECT_EQ(s.maxRotation, 45);
    EXPECT_TRUE(s.onSpot);
}

// Headings run against the clock with y downwards, so a point below is at 270, and two equal
// points give 0. The difference is the shorter way round: from 350 to 10 is 20, not 340, and it
// doesn't exceed 180. At 1e30 a float can't even register 360 being taken off, so removing turns
// one by one would never end.
TEST(MotionAngles, PointDirectionAndAngleDifference) {
    EXPECT_EQ(Motion_PointDirection(0, 0, 0, 5), 270);
    EXPECT_EQ(Motion_PointDirection(0, 0, 0, -5), 90);
    EXPECT_EQ(Motion_PointDirection(0, 0, 0, 0), 0);
    EXPECT_FLOAT_EQ(Motion_PointDirection(0, 0, -5, 0), 180);
    EXPECT_FLOAT_EQ(Motion_AngleDifference(350, 10), 20);
    EXPECT_FLOAT_EQ(Motion_AngleDifference(-90, 90), 180);
    EXPECT_FLOAT_EQ(Motion_AngleDifference(720, 0), 0);
    EXPECT_LE(Motion_AngleDifference(1e30f, 0), 180);  // whole turns come off at once
}

// Runs each Motion test twice; World's constructor reads the parameter and switches the tree.
// MotionAngles needs no room and runs once.
INSTANTIATE_TEST_SUITE_P(BothModes, Motion, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Tree" : "Lists"; });

}  // namespace
