// The drag-and-drop actions with the compiled test game: their place in the builtin table, the
// relative flag around events, the if-actions, motion, score, lives and health with their events,
// creation, the action particle slots and the particles and effects they make.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "actions/Action_State.h"
#include "assets/Asset_Services.h"
#include "common/Test_BuiltinCall.h"
#include "common/Test_LoopGame.h"
#include "common/Test_RegistrationRows.h"
#include "core/Code_Builtins.h"
#include "core/Error_Runtime.h"
#include "core/Game_Globals.h"
#include "core/Variable_BuiltIn.h"
#include "instance/Event_Perform.h"
#include "instance/Instance_Core.h"
#include "instance/Instance_IdMap.h"
#include "instance/Object_Resource.h"
#include "room/Room_Run.h"
#include "runner/Runner_Loop.h"

namespace {

using namespace looptest;
using calltest::Num;
using calltest::Str;
using Log = std::vector<std::string>;

// Subtypes of ev_other. They show up as the last number of an event's name in the log, as in
// obj_a_7_6 and obj_a_7_9.
constexpr int32_t ev_no_more_lives = 6;
constexpr int32_t ev_no_more_health = 9;
constexpr int32_t kObjA = 0, kObjB = 1;
// The room uses ids 100001 and 100002, so the first instance a test creates gets 100003.
constexpr int32_t kSelf = 100001;

// obj_a (0) at (100, 50) with step, user 0 and the lives and health events; obj_b (1) with a create
// event, one at (200, 50).
GameSpec Spec() {
    GameSpec spec;
    spec.objects = {{"obj_a",
                     {{ev_step, ev_step_normal}, {ev_other, ev_user0}, {ev_other, ev_no_more_lives},
                      {ev_other, ev_no_more_health}}},
                    {"obj_b", {{ev_create, 0}}}};
    RoomSpecNamed room;
    room.name = "room0";
    room.instances = {{100, 50, "obj_a", kSelf}, {200, 50, "obj_b", 100002}};
    // A second room after room0 gives the room questions both answers: from room0 there is a next
    // room and no previous one.
    RoomSpecNamed next;
    next.name = "room1";
    spec.rooms = {room, next};
    return spec;
}

// Calls a builtin by name with self as the acting instance. A result that isn't a real comes back
// as -1, so it can't pass for a question's 0 or 1.
double Act(const char* name, std::vector<ScriptValue> args, CInstance* self) {
    calltest::Call call(name, std::move(args), self);
    return call.Kind() == VALUE_REAL ? call.Real() : -1;
}

// Reads the flag through the getter of the variable argument_relative instead of looking at
// g_ActionRelative. A missing entry fails the check before the getter is reached, because && stops
// at the null.
double ArgumentRelative() {
    const BuiltinVariable* entry = Variable_BuiltIn_Entry(Variable_BuiltIn_Find("argument_relative"));
    ScriptValue out;
    EXPECT_TRUE(entry && entry->getter(nullptr, ARRAY_INDEX_NONE, &out));
    return out.real;
}

class Actions : public ::testing::Test {
protected:
    Actions() : game_(Spec()) {}

    // The log is emptied after the start so that counts hold just the events a test causes. If the
    // game fails to start, the ASSERT ends SetUp and GoogleTest skips the test body.
    void SetUp() override {
        ASSERT_TRUE(game_.Start());
        game_.TakeLog();
        Runtime_Error_SetCapture(true);
    }

    // Runs `hook` as obj_a's step event of the next frame, with self the instance at (100, 50).
    void InStep(Hook hook) {
        // The room holds one obj_a, so the hook runs once. The rest of the frame still follows it,
        // motion included, so a position read after InStep may be one step further on. An empty
        // hook then takes its place, because the old one may hold references to the caller's
        // locals and must not run in a later frame.
        game_.On("obj_a_3_0", std::move(hook));
        game_.Frames(1);
        game_.On("obj_a_3_0", [](CInstance*, CInstance*) {});
    }

    // Gives the pending error's text, or an empty string when there is none, and clears the flag.
    // A check thus sees what was raised since the last TakeError, and comparing with "" proves
    // that nothing was.
    static std::string TakeError() {
        std::string text = Runtime_Error_Flag() ? Runtime_Error_Text() : "";
        Runtime_Error_ClearFlag();
        return text;
    }

    static int32_t Count(const Log& log, const std::string& line) {
        return int32_t(std::count(log.begin(), log.end(), line));
    }

    LoopGame game_;
};

// The family's 136 rows in their order.
const char* const kActionFamily[] = {
    // the empty routine
    "action_path_old 3 0, action_draw_font 1 0, action_draw_font_old 6 0, action_fill_color 1 0, "
    "action_fill_colour 1 0, action_line_color 1 0, action_line_colour 1 0, action_highscore 0 0",
    // motion
    "action_set_sprite 2 0, action_set_relative 1 0, action_move 2 0, action_set_motion 2 0, "
    "action_set_hspeed 1 0, action_set_vspeed 1 0, action_set_gravity 2 0, action_set_friction 1 0, "
    "action_move_point 3 0, action_move_to 2 0, action_move_start 0 0, action_move_random 2 0, action_snap 2 0, "
    "action_wrap 1 0, action_reverse_xdir 0 0, action_reverse_ydir 0 0, action_move_contact 3 0, "
    "action_bounce 2 0, action_path 4 0, action_path_end 0 0, action_path_position 1 0, action_path_speed 1 0, "
    "action_linear_step 4 0, action_potential_step 4 0",
    // instances, sprites, sounds, rooms, timing
    "action_kill_object 0 0, action_create_object 3 0, action_create_object_motion 5 0, "
    "action_create_object_random 6 0, action_change_object 2 0, action_kill_position 2 0, action_sprite_set 3 0, "
    "action_sprite_transform 4 1, action_sprite_color 2 1, action_sprite_colour 2 1, action_sound 2 0, "
    "action_end_sound 1 0, action_if_sound 1 0, action_another_room 1 0, action_current_room 0 0, "
    "action_previous_room 0 0, action_next_room 0 0, action_if_previous_room 0 0, action_if_next_room 0 0, "
    "action_set_alarm 2 0, action_sleep 2 0, action_set_timeline 2 0, action_set_timeline_position 1 0, "
    "action_set_timeline_speed 1 0, action_timeline_set 4 0, action_timeline_start 0 0, "
    "action_timeline_pause 0 0, action_timeline_stop 0 0",
    // information, the game, resources
    "action_message 1 0, action_show_info 0 0, action_show_video 3 1, action_end_game 0 0, "
    "action_restart_game 0 0, action_save_game 1 0, action_load_game 1 0, action_replace_sprite 3 1, "
    "action_replace_sound 2 1, action_replace_background 2 1",
    // questions and code
    "action_if_empty 3 0, action_if_collision 3 0, action_if 1 0, action_if_number 3 0, action_if_object 3 0, "
    "action_if_question 1 0, action_if_dice 1 0, action_if_mouse 1 0, action_if_aligned 2 0, "
    "action_execute_script 6 0, action_inherited 0 0, action_if_variable 3 0, action_draw_variable 3 0",
    // score, lives, health
    "action_set_score 1 0, action_if_score 2 0, action_draw_score 3 0, action_highscore_show 11 0, "
    "action_highscore_clear 0 0, action_set_life 1 0, action_if_life 2 0, action_draw_life 3 0, "
    "action_draw_life_images 3 0, action_set_health 1 0, action_if_health 2 0, action_draw_health 6 0, "
    "action_set_caption 6 0",
    // particles, CD audio, cursor, web page
    "action_partsyst_create 1 1, action_partsyst_destroy 0 1, action_partsyst_clear 0 1, "
    "action_parttype_create_old 6 1, action_parttype_create 6 1, action_parttype_color 6 1, "
    "action_parttype_colour 6 1, action_parttype_life 3 1, action_parttype_speed 6 1, "
    "action_parttype_gravity 3 1, action_parttype_secondary 5 1, action_partemit_create 6 1, "
    "action_partemit_destroy 1 1, action_partemit_burst 3 1, action_partemit_stream 3 1, action_cd_play 2 1, "
    "action_cd_stop 0 1, action_cd_pause 0 1, action_cd_resume 0 1, action_cd_present 0 1, "
    "action_cd_playing 0 1, action_set_cursor 2 1, action_webpage 1 1",
    // drawing
    "action_draw_sprite 4 0, action_draw_background 4 0, action_draw_text 3 0, "
    "action_draw_text_transformed 6 1, action_draw_rectangle 5 0, action_draw_gradient_hor 6 1, "
    "action_draw_gradient_vert 6 1, action_draw_ellipse 5 0, action_draw_ellipse_gradient 6 1, "
    "action_draw_line 4 0, action_draw_arrow 5 0, action_color 1 0, action_colour 1 0, action_font 2 0, "
    "action_fullscreen 1 0, action_snapshot 1 1, action_effect 6 1",
};

TEST_F(Actions, All136RowsAreRegisteredInOrderBetweenTheGraphicAndFileFamilies) {
    const std::vector<qxtest::RegistrationRow> rows =
        qxtest::RegistrationRows({std::begin(kActionFamily), std::end(kActionFamily)});
    ASSERT_EQ(rows.size(), 136u);
    const int32_t first = qxtest::RegisteredIndex("action_path_old");
    ASSERT_GE(first, 0);
    // draw_set_colour just has to come somewhere before the family, but the end is exact: the
    // index returned for the compared rows must be that of file_bin_open, so no other builtin can
    // sit between the two.
    EXPECT_LT(qxtest::RegisteredIndex("draw_set_colour"), first);
    EXPECT_EQ(qxtest::ExpectRegisteredRows(first, rows), qxtest::RegisteredIndex("file_bin_open"));
}

TEST_F(Actions, TheRelativeFlagMovesByTheInstanceAndIsClearInEveryNewEvent) {
    // Both start at -1, which neither check expects, so a nested event that didn't run fails the
    // test instead of reading as 0.
    double inNested = -1, afterNested = -1;
    game_.On("obj_a_7_10", [&](CInstance*, CInstance*) { inNested = ArgumentRelative(); });
    InStep([&](CInstance* self, CInstance*) {
        EXPECT_EQ(ArgumentRelative(), 0);
        Act("action_set_relative", {Num(1)}, self);
        // With the flag set the move adds to the position: 100 + 10 and 50 + 0. The nested user
        // event has to see a clear flag and leave this event's 1 in place when it returns.
        Act("action_move_to", {Num(10), Num(0)}, self);
        Event_Perform(self, self, ev_other, ev_user0);
        afterNested = ArgumentRelative();
    });
    CInstance* self = Instance_FindById(kSelf);
    EXPECT_EQ(self->x, 110);
    EXPECT_EQ(self->y, 50);
    EXPECT_EQ(inNested, 0);
    EXPECT_EQ(afterNested, 1);
    EXPECT_FALSE(g_ActionRelative);  // restored to the frame's value once the event ended
    // The last step event left its own flag at 1, yet this one starts at 0, so the same move is
    // absolute now: x becomes 10, not 120.
    InStep([](CInstance* self, CInstance*) {
        EXPECT_EQ(ArgumentRelative(), 0);
        Act("action_move_to", {Num(10), Num(0)}, self);
    });
    EXPECT_EQ(self->x, 10);
}

TEST_F(Actions, IfVariableComparesStringsAndRealsAndRefusesMixedKinds) {
    InStep([](CInstance* self, CInstance*) {
        // Mixed kinds answer 0 and raise an error. Operation 1 is less than and 2 greater than; 3
        // holds for the equal pair 2 and 2; 4 holds for "b" against "a" but not for 1 against 2.
        // The out-of-range 7 acts as equality: 1 and 2 give 0, 3 and 3 give 1.
        const struct {
            ScriptValue a, b;
            int32_t op;
            double expected;
            const char* error;
        } cases[] = {
            {Num(1), Str("1"), 0, 0, "Cannot compare arguments."},
            {Str("abc"), Str("abd"), 1, 1, ""},
            {Str("abc"), Str("abd"), 2, 0, ""},
            {Str("abc"), Str("abc"), 0, 1, ""},
            {Str("b"), Str("a"), 4, 1, ""},
            {Num(2), Num(1), 2, 1, ""},
            {Num(2), Num(2), 3, 1, ""},
            {Num(1), Num(2), 4, 0, ""},
            {Num(1), Num(2), 7, 0, ""},
            {Num(3), Num(3), 7, 1, ""},
        };
        for (const auto& c : cases) {
            EXPECT_EQ(Act("action_if_variable", {c.a, c.b, Num(c.op)}, self), c.expected) << c.op;
            EXPECT_EQ(TakeError(), c.error) << c.op;
        }
    });
}

TEST_F(Actions, DiceAlignmentAndInstanceCountsDecide) {
    InStep([](CInstance* self, CInstance*) {
        for (int i = 0; i < 20; ++i) {
            EXPECT_EQ(Act("action_if_dice", {Num(1)}, self), 1);
            EXPECT_EQ(Act("action_if_dice", {Num(0.5)}, self), 1);
        }
        double hits = 0;
        // With 1000 sides, 400 rolls should bring about 0.4 hits, so the limit of 20 leaves room
        // for chance while a die that hits far too often still fails.
        for (int i = 0; i < 400; ++i) hits += Act("action_if_dice", {Num(1000)}, self);
        EXPECT_LT(hits, 20);  // about one in a thousand

        // The instance stands at (100, 50). Snap 25 fits both axes, 4 * 25 and 2 * 25; 30 leaves
        // 10 over on x, and 20 leaves 10 over on y. A snap of zero or below leaves its axis
        // unchecked, so (-30, -20) passes.
        const struct {
            double hsnap, vsnap, expected;
        } aligned[] = {{0, 0, 1}, {10, 10, 1}, {25, 25, 1}, {30, 0, 0}, {0, 20, 0}, {-30, -20, 1}};
        for (const auto& c : aligned)
            EXPECT_EQ(Act("action_if_aligned", {Num(c.hsnap), Num(c.vsnap)}, self), c.expected) << c.hsnap;

        // One instance of each object exists, so obj_a gives 1 = 1, 1 < 2 and 1 > 0, while obj_b
        // fails 1 > 1. Object 99 doesn't exist and counts as 0 instances, which equals 0.
        const struct {
            int32_t object;
            double value, op, expected;
        } numbers[] = {{kObjA, 1, 0, 1}, {kObjA, 2, 1, 1}, {kObjA, 0, 2, 1}, {kObjB, 1, 2, 0}, {99, 0, 0, 1}};
        for (const auto& c : numbers)
            EXPECT_EQ(Act("action_if_number", {Num(c.object), Num(c.value), Num(c.op)}, self), c.expected);
        EXPECT_EQ(Act("action_if_previous_room", {}, self), 0);
        EXPECT_EQ(Act("action_if_next_room", {}, self), 1);
    });
}

TEST_F(Actions, IfEmptyAndIfCollisionTakeOppositeInstanceSets) {
    auto sprite = std::make_unique<CSprite>();
    sprite->m_numb = 1;
    sprite->m_width = sprite->m_height = 16;
    // Right and bottom are the last pixels covered, 15 for a width of 16, so obj_a at x 100
    // reaches 115 and is clear of obj_b at 200 until a question tries it elsewhere.
    sprite->m_bboxRight = sprite->m_bboxBottom = 15;
    const int32_t index = Sprite_Add(std::move(sprite), "spr_box");
    CInstance* self = Instance_FindById(kSelf);
    CInstance* b = Instance_FindById(100002);
    self->SetSpriteIndex(index);
    b->SetSpriteIndex(index);
    InStep([&](CInstance* me, CInstance*) {
        // (200, 50) overlaps obj_b, which is not solid yet.
        EXPECT_EQ(Act("action_if_empty", {Num(200), Num(50), Num(0)}, me), 1);
        // The last argument has opposite meanings: for action_if_empty 1 counts all instances and
        // 0 just the solid ones, while for action_if_collision 0 counts all and 1 just the solid
        // ones. With obj_b not solid, both questions therefore answer 1 for argument 0 and 0 for
        // argument 1.
        EXPECT_EQ(Act("action_if_empty", {Num(200), Num(50), Num(1)}, me), 0);
        EXPECT_EQ(Act("action_if_collision", {Num(200), Num(50), Num(0)}, me), 1);
        EXPECT_EQ(Act("action_if_collision", {Num(200), Num(50), Num(1)}, me), 0);
        b->solid = true;
        EXPECT_EQ(Act("action_if_empty", {Num(200), Num(50), Num(0)}, me), 0);
        EXPECT_EQ(Act("action_if_collision", {Num(200), Num(50), Num(1)}, me), 1);
        EXPECT_EQ(Act("action_if_empty", {Num(300), Num(50), Num(1)}, me), 1);
        Act("action_set_relative", {Num(1)}, me);
        // The offsets add to the instance's place: 100 + 100 tests at obj_b's x of 200, and an
        // offset of 0 stays at 100, where there is no obj_b.
        EXPECT_EQ(Act("action_if_object", {Num(kObjB), Num(100), Num(0)}, me), 1);
        EXPECT_EQ(Act("action_if_object", {Num(kObjB), Num(0), Num(0)}, me), 0);
    });
}

TEST_F(Actions, MovePatternNeedsNineCellsAndTheCentreStops) {
    InStep([](CInstance* self, CInstance*) {
        self->SetDirection(90);
        self->SetSpeed(4);
        // The cells run from bottom left to top right, a row at a time: the first is 225, the
        // second 270, the sixth 0, the ninth 45, and the fifth, in the centre, stops. The cases
        // share one instance, so the first three expect the untouched 4 and 90 and have to stay
        // above the stopping one.
        const struct {
            const char* pattern;
            double speed, direction;
            const char* error;
        } cases[] = {
            {"000000000", 4, 90, ""},
            {"00001", 4, 90, "Wrong argument to action_move()."},
            {"0000100000", 4, 90, "Wrong argument to action_move()."},
            {"000010000", 0, 0, ""},
            {"000001000", 3, 0, ""},
            {"010000000", 3, 270, ""},
            {"000000001", 3, 45, ""},
            {"100000000", 3, 225, ""},
        };
        for (const auto& c : cases) {
            Act("action_move", {Str(c.pattern), Num(3)}, self);
            EXPECT_FLOAT_EQ(self->speed, c.speed) << c.pattern;
            EXPECT_FLOAT_EQ(self->direction, c.direction) << c.pattern;
            EXPECT_EQ(TakeError(), c.error) << c.pattern;
        }
        Act("action_move", {Num(5), Num(3)}, self);
        EXPECT_EQ(TakeError(), "Wrong argument to action_move().");
        Act("action_set_relative", {Num(1)}, self);
        Act("action_move", {Str("000001000"), Num(2)}, self);
        // The last case left speed 3 at direction 225, and the relative move to the right gives 3
        // + 2 = 5: the speeds add as plain numbers, not as vectors.
        EXPECT_FLOAT_EQ(self->speed, 5);
    });
}

TEST_F(Actions, ValueActionsAddTheirValueWhenRelative) {
    InStep([](CInstance* self, CInstance*) {
        // One alarm is off and one is running because they add differently: alarm 0 at -1 counts
        // from 0 and gives 10, not 9, while alarm 1 gives 5 + 10 = 15.
        self->SetAlarm(0, -1);
        self->SetAlarm(1, 5);
        self->SetHSpeed(2);
        self->SetGravity(1);
        Act("action_set_relative", {Num(1)}, self);
        Act("action_set_alarm", {Num(10), Num(0)}, self);
        Act("action_set_alarm", {Num(10), Num(1)}, self);
        Act("action_set_hspeed", {Num(3)}, self);
        Act("action_set_gravity", {Num(0), Num(0.5)}, self);
        Act("action_move_point", {Num(0), Num(10), Num(4)}, self);  // straight down from where it is
        EXPECT_EQ(self->GetAlarm(0), 10);
        EXPECT_EQ(self->GetAlarm(1), 15);
        EXPECT_EQ(self->gravity, 1.5f);
        EXPECT_EQ(self->gravity_direction, 270);
        EXPECT_FLOAT_EQ(self->direction, 270);
        // In action_move_point the flag applies to the point, not to the speed: the instance heads
        // for (100, 60) at speed 4, which replaces the horizontal motion set just before.
        EXPECT_FLOAT_EQ(self->speed, 4);
        // With the flag off the same calls replace the value: alarm 1 goes from 15 to 10, and
        // hspeed becomes 3.
        Act("action_set_relative", {Num(0)}, self);
        Act("action_set_alarm", {Num(10), Num(1)}, self);
        Act("action_set_hspeed", {Num(3)}, self);
        EXPECT_EQ(self->GetAlarm(1), 10);
        EXPECT_EQ(self->hspeed, 3);
    });
}

TEST_F(Actions, LivesAndHealthPerformTheirEventsOnlyWhenTheyRunOut) {
    g_RunnerGlobals.lives = 3;
    g_RunnerGlobals.health = 100;
    g_RunnerGlobals.score = 0;
    Log log;
    InStep([&](CInstance* self, CInstance*) {
        Act("action_set_life", {Num(0)}, self);
        // Lives go from 3 to 0 and perform the event, then from 0 to 0 and don't; health goes from
        // 100 to 0 and then to -5, again with one event. What counts is the change from above
        // zero, not the value itself.
        Act("action_set_life", {Num(0)}, self);
        Act("action_set_health", {Num(0)}, self);
        Act("action_set_health", {Num(-5)}, self);
        Act("action_set_score", {Num(7)}, self);
        Act("action_set_relative", {Num(1)}, self);
        Act("action_set_score", {Num(5)}, self);
        Act("action_set_life", {Num(2)}, self);
        Act("action_set_health", {Num(2.5)}, self);
        // The flag is still set, but the questions compare the plain values: score 7 + 5 = 12,
        // lives 0 + 2 = 2, health -5 + 2.5 = -2.5.
        EXPECT_EQ(Act("action_if_score", {Num(12), Num(0)}, self), 1);
        EXPECT_EQ(Act("action_if_score", {Num(13), Num(1)}, self), 1);
        EXPECT_EQ(Act("action_if_life", {Num(1), Num(2)}, self), 1);
        EXPECT_EQ(Act("action_if_health", {Num(-2.5), Num(0)}, self), 1);
    });
    log = game_.TakeLog();
    EXPECT_EQ(Count(log, "obj_a_7_6 100001"), 1);
    EXPECT_EQ(Count(log, "obj_a_7_9 100001"), 1);
    EXPECT_EQ(g_RunnerGlobals.score, 12);
    EXPECT_EQ(g_RunnerGlobals.lives, 2);
    EXPECT_EQ(g_RunnerGlobals.health, -2.5);
}

TEST_F(Actions, CaptionsTakeTheTextOfTheirValues) {
    InStep([](CInstance* self, CInstance*) {
        // Three pairs of show flag and caption, for score, lives and health. A caption may be a
        // number: 3 becomes the text "3".
        Act("action_set_caption", {Num(0), Str("Score: "), Num(1), Num(3), Num(1), Str("HP ")}, self);
    });
    EXPECT_FALSE(g_RunnerGlobals.showScore);
    EXPECT_TRUE(g_RunnerGlobals.showScoreSet);
    EXPECT_TRUE(g_RunnerGlobals.showLives);
    EXPECT_TRUE(g_RunnerGlobals.showHealth);
    EXPECT_STREQ(g_RunnerGlobals.captionScore->text, "Score: ");
    EXPECT_STREQ(g_RunnerGlobals.captionLives->text, "3");
    EXPECT_STREQ(g_RunnerGlobals.captionHealth->text, "HP ");
}

TEST_F(Actions, CreateObjectActionsPlaceRelativelyAndSetMotionBeforeTheCreateEvent) {
    std::map<int32_t, std::pair<float, float>> motionInCreate;
    game_.On("obj_b_0_0", [&](CInstance* made, CInstance*) { motionInCreate[made->id] = {made->speed, made->direction}; });
    InStep([](CInstance* self, CInstance*) {
        Act("action_create_object", {Num(kObjB), Num(5), Num(6)}, self);
        // Object 99 doesn't exist, so this raises an error and uses up no id: the next instance is
        // 100004.
        Act("action_create_object", {Num(99), Num(5), Num(6)}, self);
        EXPECT_EQ(TakeError(), "Creating instance for non-existing object: 99");
        Act("action_set_relative", {Num(1)}, self);
        Act("action_create_object_motion", {Num(kObjB), Num(5), Num(6), Num(3), Num(90)}, self);
        // The first four arguments are the objects to pick from and the last two the place. None
        // of this call's objects exist, so it makes nothing; the next call has obj_b as its one
        // choice, which makes the result certain despite the random pick.
        Act("action_create_object_random", {Num(-1), Num(99), Num(-5), Num(-6), Num(0), Num(0)}, self);
        Act("action_create_object_random", {Num(99), Num(kObjB), Num(99), Num(99), Num(0), Num(0)}, self);
    });
    const Log log = game_.TakeLog();
    EXPECT_EQ(Count(log, "obj_b_0_0 100003"), 1);
    EXPECT_EQ(Count(log, "obj_b_0_0 100004"), 1);
    EXPECT_EQ(Count(log, "obj_b_0_0 100005"), 1);
    const struct {
        int32_t id;
        float x, y, speed, direction;
    } made[] = {{100003, 5, 6, 0, 0}, {100004, 105, 56 - 3, 3, 90}, {100005, 100, 50, 0, 0}};  // one step upward
    for (const auto& m : made) {
        CInstance* instance = Instance_FindById(m.id);
        ASSERT_NE(instance, nullptr) << m.id;
        EXPECT_EQ(instance->x, m.x) << m.id;
        EXPECT_EQ(instance->y, m.y) << m.id;
        EXPECT_EQ(instance->speed, m.speed) << m.id;
        EXPECT_EQ(instance->direction, m.direction) << m.id;
        EXPECT_TRUE(instance->create_performed) << m.id;
        // The create event must already have seen speed 3 and direction 90 on 100004. The map
        // gives (0, 0) for an id it lacks, so for the other two it is the log counts above that
        // prove the event ran.
        EXPECT_EQ(motionInCreate[m.id], std::make_pair(m.speed, m.direction)) << m.id;
    }
    EXPECT_EQ(Instance_FindById(100006), nullptr);
}

TEST_F(Actions, EmittersMustBeCreatedBeforeTheyEmit) {
    InStep([](CInstance* self, CInstance*) {
        Act("action_partemit_burst", {Num(0), Num(0), Num(10)}, self);
        EXPECT_EQ(TakeError(), "The particle emitter must first be created.");
        Act("action_partemit_create", {Num(0), Num(0), Num(0), Num(10), Num(0), Num(10)}, self);
        Act("action_partemit_burst", {Num(0), Num(0), Num(10)}, self);
        Act("action_partemit_stream", {Num(16), Num(0), Num(10)}, self);  // outside the slots: nothing
        EXPECT_EQ(TakeError(), "");
        Act("action_partemit_destroy", {Num(0)}, self);
        Act("action_partemit_burst", {Num(0), Num(0), Num(10)}, self);  // the slot keeps its number
        EXPECT_EQ(TakeError(), "");
        // A new system forgets the emitter numbers, so slot 0 counts as not created again.
        Act("action_partsyst_create", {Num(0)}, self);
        Act("action_partemit_stream", {Num(0), Num(0), Num(10)}, self);
        EXPECT_EQ(TakeError(), "The particle emitter must first be created.");
    });
}

// The particle actions drive a real system of their own, and action_effect the effect systems:
// below for where 0, above for where 1, at the action's point (relative to the instance or not).
TEST_F(Actions, ParticleActionsAndEffectsMakeRealParticles) {
    InStep([](CInstance* self, CInstance*) {
        Act("action_partsyst_create", {Num(-20)}, self);
        const int32_t system = Action_State().system;
        ASSERT_TRUE(ParticleSystem_Exists(system));
        Act("action_parttype_create", {Num(3), Num(2), Num(-1), Num(0.5), Num(0.5), Num(0)}, self);
        // Least and greatest life are equal, so the value checked below is exactly 40 and not a
        // random one.
        Act("action_parttype_life", {Num(3), Num(40), Num(40)}, self);
        Act("action_partemit_create", {Num(1), Num(0), Num(10), Num(20), Num(30), Num(40)}, self);
        Act("action_partemit_burst", {Num(1), Num(3), Num(12)}, self);
        EXPECT_EQ(TakeError(), "");
        int32_t count = 0;
        const Particle* p = ParticleSystem_Particles(system, &count);
        ASSERT_EQ(count, 12);
        for (int32_t i = 0; i < count; ++i) {
            EXPECT_EQ(p[i].type, Action_State().types[3]);
            EXPECT_EQ(p[i].life, 40);
            EXPECT_TRUE(p[i].x >= 10 && p[i].x <= 20 && p[i].y >= 30 && p[i].y <= 40) << p[i].x << "," << p[i].y;
        }
        EXPECT_EQ(ParticleType_Get(Action_State().types[3])->shape, 2);
        // The stream's 5 particles are counted after an update; the 12 from the burst live for 40
        // steps and are still there.
        Act("action_partemit_stream", {Num(1), Num(3), Num(5)}, self);
        Particle_UpdateAll();
        EXPECT_EQ(ParticleSystem_ParticleCount(system), 12 + 5);

        const struct {
            double where, relative;
            int32_t (*system)();
            float x, y;
        } effects[] = {{0, 0, Effect_BelowSystem, 5, 6}, {1, 1, Effect_AboveSystem, 100 + 5, 50 + 6}};
        for (const auto& e : effects) {
            Act("action_set_relative", {Num(e.relative)}, self);
            Act("action_effect", {Num(0), Num(5), Num(6), Num(1), Num(c_red), Num(e.where)}, self);
            // An explosion: twenty particles and one black one, all at the point.
            const Particle* made = ParticleSystem_Particles(e.system(), &count);
            // Exactly 21 also shows that the two effects don't share a system, since the second
            // would then find 42.
            ASSERT_EQ(count, 21) << e.where;
            for (int32_t i = 0; i < count; ++i) {
                EXPECT_EQ(made[i].x, e.x) << e.where;
                EXPECT_EQ(made[i].y, e.y) << e.where;
            }
        }
        EXPECT_NE(Effect_BelowSystem(), Effect_AboveSystem());
    });
}

// action_snapshot saves through the screen-save command: an empty name is its error.
TEST_F(Actions, SnapshotRefusesAnEmptyName) {
    InStep([](CInstance* self, CInstance*) {
        Act("action_snapshot", {Str("")}, self);
        EXPECT_EQ(TakeError(), "Trying to save screen to empty image file name.");
        // With a name the call raises no error; whether a file was written isn't checked here.
        Act("action_snapshot", {Str("shot.png")}, self);
        EXPECT_EQ(TakeError(), "");
    });
}

}  // namespace
