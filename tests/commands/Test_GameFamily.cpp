// The "Game.." family as start-up registers it, and its builtins reached by name from a running
// game's code.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "common/Test_BuiltinCall.h"
#include "common/Test_LoopGame.h"
#include "common/Test_RegistrationRows.h"
#include "core/Code_Builtins.h"
#include "instance/Event_Perform.h"
#include "instance/Instance_Core.h"
#include "runner/Runner_Loop.h"

namespace {

using namespace looptest;
using calltest::Call;
using calltest::Num;

// The default makes an empty room, which is enough where only its place in the room order counts.
RoomSpecNamed Room(const char* name, std::vector<InstanceSpec> instances = {}) {
    RoomSpecNamed room;
    room.name = name;
    room.instances = std::move(instances);
    return room;
}

// The family's 94 rows in their order.
const char* const kGameFamily[] = {
    // motion and places
    "move_random 2 0, place_free 2 0, place_empty 2 0, place_meeting 3 0, place_snapped 2 0, move_snap 2 0, "
    "move_towards_point 3 0, move_contact 1 0, move_contact_solid 2 0, move_contact_all 2 0, "
    "move_outside_solid 2 0, move_outside_all 2 0, move_bounce 1 0, move_bounce_solid 1 0, move_bounce_all 1 0, "
    "move_wrap 3 0, motion_set 2 0, motion_add 2 0, distance_to_point 2 0, distance_to_object 1 0, "
    "path_start 4 0, path_end 0 0",
    // motion planning
    "mp_linear_step 4 0, mp_linear_path 5 1, mp_linear_step_object 4 0, mp_linear_path_object 5 1, "
    "mp_potential_settings 4 0, mp_potential_step 4 0, mp_potential_path 6 1, mp_potential_step_object 4 0, "
    "mp_potential_path_object 6 1, mp_grid_create 6 1, mp_grid_destroy 1 1, mp_grid_clear_all 1 1, "
    "mp_grid_draw 1 1, mp_grid_clear_cell 3 1, mp_grid_add_cell 3 1, mp_grid_get_cell 3 1, "
    "mp_grid_clear_rectangle 5 1, mp_grid_add_rectangle 5 1, mp_grid_add_instances 3 1, mp_grid_path 7 1, "
    "mp_grid_to_ds_grid 2 1",
    // collisions and instances
    "collision_point 5 0, collision_rectangle 7 0, collision_circle 6 0, collision_ellipse 7 0, "
    "collision_line 7 0, instance_find 2 0, instance_exists 1 0, instance_number 1 0, instance_position 3 0, "
    "instance_nearest 3 0, instance_furthest 3 0, instance_place 3 0, instance_create 3 0, "
    "instance_create_depth 4 0, instance_create_layer 4 0, instance_copy 1 0, instance_change 2 0, "
    "instance_destroy 0 0, instance_sprite 1 0, position_empty 2 0, position_meeting 3 0, position_destroy 2 0, "
    "position_change 4 0, instance_id_get 1 0, instance_deactivate_all 1 0, instance_deactivate_object 1 0, "
    "instance_deactivate_region 6 0, instance_activate_all 0 0, instance_activate_object 1 0, "
    "instance_activate_region 5 0",
    // rooms and the game
    "room_goto 1 0, room_goto_previous 0 0, room_goto_next 0 0, room_restart 0 0, room_previous 1 0, "
    "room_next 1 0, game_end 0 0, game_restart 0 0, game_save 1 0, game_load 1 0, game_save_buffer 1 0, "
    "game_load_buffer 1 0, transition_define 2 1, transition_exists 1 1, sleep 1 0",
    // geometry
    "point_in_rectangle 6 1, point_in_triangle 8 1, point_in_circle 5 1, rectangle_in_rectangle 8 1, "
    "rectangle_in_triangle 10 1, rectangle_in_circle 7 1",
};

TEST(GameFamily, StartUpRegistersAll94RowsInOrderBeforeTheMathFamily) {
    GameSpec spec;
    spec.objects = {{"obj_a", {{ev_create, 0}}}};
    spec.rooms = {Room("room0")};
    LoopGame game(spec);
    ASSERT_TRUE(game.Start());
    const std::vector<qxtest::RegistrationRow> rows =
        qxtest::RegistrationRows({std::begin(kGameFamily), std::end(kGameFamily)});
    // Neighbouring literals join into one string, so a lost comma at a line's end would run the
    // text of two rows together; the count guards against that before the rows are compared.
    ASSERT_EQ(rows.size(), 94u);
    const int32_t first = qxtest::RegisteredIndex("move_random");
    ASSERT_GE(first, 0);
    // At most, not exactly: other rows may stand between the end of the family and abs, but abs
    // may not come sooner.
    EXPECT_LE(qxtest::ExpectRegisteredRows(first, rows), qxtest::RegisteredIndex("abs"));
}

TEST(GameFamily, ScriptsCreateInstancesAndWalkTheRoomOrderByName) {
    GameSpec spec;
    // obj_a drives the test from its step event, and obj_b, index 1, only reports its creation.
    // room1 places no instances, so it brings no obj_a of its own to run the step hook again.
    spec.objects = {{"obj_a", {{ev_step, 0}}}, {"obj_b", {{ev_create, 0}}}};
    spec.rooms = {Room("room0", {{0, 0, "obj_a", 100001}}), Room("room1")};
    LoopGame game(spec);
    int created = 0;
    // A negative value means the step hook hasn't created anything yet; the hook's guard relies on
    // it.
    double made = -1, count = -1;
    game.On("obj_b_0_0", [&](CInstance*, CInstance*) { ++created; });
    game.On("obj_a_3_0", [&](CInstance* self, CInstance*) {
        // The hook is called at each step of obj_a. Once made holds an id, this guard keeps a
        // later step from creating a second obj_b or asking for another room change.
        if (Room_CurrentIndex != 0 || made >= 0) return;
        made = Call("instance_create", {Num(32), Num(48), Num(1)}, self).Real();
        // Counted inside the same event as the creation, so the new instance has to be visible to
        // instance_number at once, ahead of any later stage of the frame.
        count = Call("instance_number", {Num(1)}, self).Real();
        Call("room_goto_next", {}, self);
    });
    ASSERT_TRUE(game.Start());
    // The room change is requested in the first frame's step; the second frame gives it time to
    // take effect and would expose a repeated creation.
    game.Frames(2);
    // New ids continue above those placed in the room, so a successful creation answers more than
    // 100001.
    EXPECT_GT(made, 100001);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(Room_CurrentIndex, 1);
}

}  // namespace
