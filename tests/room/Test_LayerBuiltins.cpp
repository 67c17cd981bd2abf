// The layer builtins: their messages and defaults as a table, names without regard to case,
// instances on layers, the lists of layers and elements, re-depthing without merging, the target
// room (with instances placed in a room resource binding when its copy starts), the forced depth,
// the guard against a missing room, and the 144 names in their order.
#include "common/Test_Registry.h"
#include "instance/Instance_List.h"
#include "room/Test_LayerBuiltinSupport.h"

namespace roomtest {
namespace {

// The layer and instance ids of the fixture's rooms.
class LayerBuiltins : public LayerBuiltinTest {
protected:
    // Two static layers are set up, depth 10 ahead of depth 20, with one instance on the first and
    // nothing on the second. The tests count on exactly this start: one element on named_, none on
    // other_.
    LayerBuiltins() {
        named_ = Layer_Create(&room_, 10, "Instances");
        other_ = Layer_Create(&room_, 20, "Other");
        instance_ = Unplaced(10);
        Layer_AddInstanceToLayer(&room_, named_, instance_);
    }
    CLayer* named_;
    // Starts empty. The test that looks layers up by name destroys this layer by its name, so the
    // pointer must not be used after that call.
    CLayer* other_;
    CInstance* instance_;
};

// Calls the builtin directly and copies the array it answers into plain doubles, which stay valid
// once the script values are released. The arguments are taken over: their payloads are freed
// here, so a caller must not free them again.
std::vector<double> ArrayReals(const char* name, std::vector<ScriptValue> args) {
    int32_t id = -1;
    EXPECT_TRUE(Code_Function_Find(name, id));
    std::vector<ScriptValue*> pointers;
    // The pointers refer to the elements of args itself, so args must not grow or shrink between
    // here and the call.
    for (ScriptValue& arg : args) pointers.push_back(&arg);
    ScriptValue result = ScriptValue::OfKind(VALUE_UNDEFINED);
    Code_CallBuiltin(nullptr, nullptr, result, int32_t(pointers.size()), id, pointers.data());
    std::vector<double> reals;
    // An array with no rows has no rows[0] to read, so the row count is tested first and an empty
    // list comes back as an empty vector. Only the first row is read.
    if (result.Kind() == VALUE_ARRAY && result.arr->rowCount > 0)
        for (int32_t k = 0; k < result.arr->rows[0].length; ++k) reals.push_back(result.arr->rows[0].items[k].real);
    // A wrong kind is recorded without leaving the function, so the payloads below are still
    // freed. The caller then gets an empty vector.
    EXPECT_EQ(result.Kind(), uint32_t(VALUE_ARRAY)) << name;
    result.FreePayload();
    for (ScriptValue& arg : args) arg.FreePayload();
    return reals;
}

// Each row gives the builtin, its arguments, the answer, the error text and the console text. A
// wrong count is an error, while a missing layer or element mostly goes to the console. Adding and
// removing instances differ: there a missing layer or instance is an error too. The default answer
// is -1 for most rows, but 0 for the visibility, existence, position and speed getters that appear
// here.
TEST_F(LayerBuiltins, WrongCountsAndMissingLayersAreReportedAndLeaveTheDefault) {
    // Must match no layer and no element of the room. The rows use 5 in the same way for an
    // instance that does not exist.
    const double missing = 999;
    const double id = named_->id;
    const double instance = instance_->id;
    // A valid element, so that the last row of the table can fail on its target layer alone.
    const double element = named_->elements.first->id;
    ExpectMessages({
        {"layer_get_id", {}, -1, "layer_get_id() - wrong number of arguments", ""},
        {"layer_get_depth", {}, -1, "layer_get_depth() - wrong number of arguments", ""},
        {"layer_get_depth", {missing}, -1, "", "layer_get_depth() - layer not found in current room\n"},
        {"layer_get_depth", {id}, 10, "", ""},
        {"layer_create", {}, -1, "layer_create() - must have at least 1 argument", ""},
        {"layer_destroy", {missing}, -1, "", "layer_destroy() - layer not found in current room\n"},
        {"layer_destroy", {1, 2}, -1, "layer_destroy() - wrong number of arguments", ""},
        {"layer_add_instance", {id}, -1, "layer_add_instance() - wrong number of arguments", ""},
        {"layer_add_instance", {missing, instance}, -1,
         "layer_add_instance() - could not find specified layer in current room", ""},
        {"layer_add_instance", {id, 5}, -1, "layer_add_instance() - could not find specified instance", ""},
        {"layer_remove_instance", {id}, -1, "layer_remove_instance() - wrong number of arguments", ""},
        {"layer_remove_instance", {missing, instance}, -1,
         "layer_remove_instance() - could not find specified layer in current room", ""},
        {"layer_remove_instance", {id, 5}, -1, "layer_remove_instance() - could not find specified instance", ""},
        {"layer_remove_instance", {double(other_->id), instance}, -1, "",
         "layer_remove_instance() - instance not on specified layer\n"},
        {"layer_has_instance", {}, -1, "layer_has_instance() - wrong number of arguments", ""},
        {"layer_has_instance", {missing, instance}, -1, "",
         "layer_has_instance() - could not find specified layer in current room\n"},
        {"layer_has_instance", {id, 5}, -1, "", "layer_has_instance() - could not find specified instance\n"},
        {"layer_set_visible", {id}, -1, "layer_set_visible() - wrong number of arguments", ""},
        {"layer_set_visible", {missing, 0}, -1, "",
         "layer_set_visible() - could not find specified layer in current room\n"},
        {"layer_get_visible", {missing}, 0, "",
         "layer_get_visible() - could not find specified layer in current room\n"},
        {"layer_get_visible", {}, 0, "layer_get_visible() - wrong number of arguments", ""},
        {"layer_exists", {}, 0, "layer_exists() - wrong number of arguments", ""},
        {"layer_exists", {missing}, 0, "", ""},
        {"layer_x", {id}, -1, "layer_x() - wrong number of arguments", ""},
        {"layer_x", {missing, 3}, -1, "", ""},
        {"layer_get_x", {missing}, 0, "", ""},
        {"layer_get_vspeed", {}, 0, "layer_get_vspeed() - wrong number of arguments", ""},
        {"layer_script_end", {id}, -1, "layer_script_end() - wrong number of arguments", ""},
        {"layer_get_shader", {missing}, -1, "", ""},
        {"layer_get_script_begin", {id}, -1, "", ""},
        {"layer_get_all", {1}, -1, "layer_get_all() - doesn't take any arguments", ""},
        {"layer_get_all_elements", {}, -1, "layer_get_all_elements() - takes one argument", ""},
        {"layer_get_all_elements", {missing}, -1, "", "layer_get_all_elements() - can't find specified layer\n"},
        {"layer_get_name", {}, -1, "layer_get_name() - takes a layer name or ID", ""},
        {"layer_get_name", {missing}, -1, "", "layer_get_name() - can't find specified layer\n"},
        {"layer_depth", {id}, -1, "layer_depth() - wrong number of parameters", ""},
        {"layer_depth", {missing, 4}, -1, "", "layer_depth() - can't find specified layer\n"},
        {"layer_get_element_layer", {}, -1, "layer_get_element_layer() - takes a single parameter", ""},
        {"layer_get_element_layer", {missing}, -1, "", "layer_get_element_layer() - can't find specified element\n"},
        {"layer_get_element_type", {1, 2}, -1, "layer_get_element_type() - takes a single parameter", ""},
        {"layer_get_element_type", {missing}, -1, "", "layer_get_element_type() - can't find specified element\n"},
        {"layer_element_move", {1}, -1, "layer_element_move() - takes two parameters", ""},
        {"layer_element_move", {missing, id}, -1, "", "layer_element_move() - can't find specified element\n"},
        {"layer_element_move", {element, missing}, -1, "", "layer_element_move() - can't find target layer\n"},
    });
    // Nothing above changed the layers.
    EXPECT_EQ(Order(room_), (std::vector<std::pair<int32_t, int32_t>>{{named_->id, 10}, {other_->id, 20}}));
    // The flag and the layer id are separate fields, and the failed adds and removes must have
    // left both as they were.
    EXPECT_TRUE(instance_->on_layer);
    EXPECT_EQ(instance_->layer, named_->id);

    // Kept out of the table because the answer is undefined, while the table's rows expect a
    // number.
    Said said = Say("layer_force_draw_depth", Reals({1}));
    EXPECT_EQ(said.error, "layer_force_draw_depth() - takes two parameters");
    EXPECT_EQ(said.answer.kind, uint32_t(VALUE_UNDEFINED));
    // The single argument 1 would mean "on", so this shows that the count is checked before the
    // global is touched.
    EXPECT_FALSE(Layer_ForceDepth);
}

TEST_F(LayerBuiltins, LayersAreCreatedNamedOrNotAndFoundWithoutRegardToCase) {
    // With one argument, layer_create takes it as the depth and answers the new layer's id.
    const int32_t unnamed = int32_t(Real("layer_create", Reals({100})));
    EXPECT_EQ(Layer_FindById(&room_, unnamed)->depth, 100);
    Answer name = Call("layer_get_name", Reals({double(unnamed)}));
    // The kind is checked as well as the text, since a failed lookup would answer the number -1.
    EXPECT_EQ(name.kind, uint32_t(VALUE_STRING));
    EXPECT_EQ(name.text, "");

    // The depth comes first and the optional name second.
    std::vector<ScriptValue> args = Reals({-5});
    args.push_back(Text("Front"));
    const int32_t front = int32_t(Real("layer_create", std::move(args)));
    // Case is ignored in the search only: "FRONT" finds the layer, and the answer is the name as
    // it was given at creation, "Front".
    EXPECT_EQ(Call("layer_get_name", {Text("FRONT")}).text, "Front");
    EXPECT_EQ(Real("layer_get_id", {Text("instances")}), named_->id);
    EXPECT_EQ(Real("layer_get_id", {Text("front")}), front);
    EXPECT_EQ(Real("layer_get_depth", {Text("fRoNt")}), -5);
    // A number is no name: the reader reports its kind and the answer stays -1.
    const Said said = Say("layer_get_id", Reals({double(front)}));
    EXPECT_EQ(said.answer.real, -1);
    // Only part of the message is compared, and the whole of it is printed if the part is not
    // found.
    EXPECT_NE(said.error.find("layer_get_id argument 1 incorrect type"), std::string::npos) << said.error;

    // Found before the call and gone after it, so the 0 below comes from the destruction and not
    // from a lookup that never worked.
    EXPECT_EQ(Real("layer_exists", {Text("other")}), 1);
    Call("layer_destroy", {Text("OTHER")});
    EXPECT_EQ(Real("layer_exists", {Text("other")}), 0);
}

// Each setter gets a different value, so a getter that read another setter's field would show. The
// fractions 1.5 and 0.25 are exact in binary, which lets them be compared with plain equality.
TEST_F(LayerBuiltins, FieldsAreSetAndReadBack) {
    const double id = named_->id;
    Call("layer_x", Reals({id, 1.5}));
    Call("layer_y", Reals({id, -2}));
    Call("layer_hspeed", Reals({id, 0.25}));
    Call("layer_vspeed", Reals({id, 3}));
    Call("layer_script_begin", Reals({id, 4}));
    Call("layer_script_end", Reals({id, 5}));
    Call("layer_shader", Reals({id, 6}));
    // Visibility is a yes or no: 0.4 is not zero, yet it counts as false and is read back as 0.
    Call("layer_set_visible", Reals({id, 0.4}));
    const std::pair<const char*, double> reads[] = {
        {"layer_get_x", 1.5},          {"layer_get_y", -2},          {"layer_get_hspeed", 0.25},
        {"layer_get_vspeed", 3},       {"layer_get_script_begin", 4}, {"layer_get_script_end", 5},
        {"layer_get_shader", 6},       {"layer_get_visible", 0},
    };
    for (const auto& [name, value] : reads) EXPECT_EQ(Real(name, Reals({id})), value) << name;
    // Comes after the reads because it overwrites the 1.5 in x.
    EXPECT_EQ(Call("layer_x", Reals({id, 1})).real, -1);  // setters answer -1
}

TEST_F(LayerBuiltins, InstancesMoveBetweenLayersAndAreFoundOnTheirOwnOnly) {
    const double id = named_->id, other = other_->id, instance = instance_->id;
    EXPECT_EQ(Real("layer_has_instance", Reals({id, instance})), 1);
    // On another layer the answer is the default -1, not 0.
    EXPECT_EQ(Real("layer_has_instance", Reals({other, instance})), -1);

    // Adding to a second layer is a move: the element counts go from 1 and 0 to 0 and 1, with no
    // separate removal by the script.
    Call("layer_add_instance", Reals({other, instance}));
    EXPECT_EQ(instance_->layer, other_->id);
    EXPECT_EQ(named_->elements.count, 0);
    EXPECT_EQ(other_->elements.count, 1);
    EXPECT_EQ(Real("layer_has_instance", Reals({other, instance})), 1);

    Call("layer_remove_instance", Reals({other, instance}));
    EXPECT_FALSE(instance_->on_layer);
    EXPECT_EQ(other_->elements.count, 0);
    // An instance on no layer gets a message of its own. One that sits on a different layer is
    // reported as "not on specified layer" instead.
    EXPECT_EQ(Say("layer_remove_instance", Reals({other, instance})).console,
              "layer_remove_instance() - instance not on any layer\n");
}

// The instance is the only element of its dynamic layer, so taking it off before adding it again
// would leave that layer empty in between. The layer must come through the call as the same
// object, still holding its one element.
TEST_F(LayerBuiltins, AnInstanceAddedToTheDynamicLayerItIsAloneOnStaysThere) {
    CInstance* alone = Unplaced(300);
    Layer_AddInstance(&room_, alone);
    CLayer* dynamic = Layer_FindById(&room_, alone->layer);
    ASSERT_TRUE(dynamic && dynamic->dynamic);
    // Copied before the call, so the lookup afterwards need not read the id through a pointer
    // whose layer might be gone.
    const int32_t dynamicId = dynamic->id;
    Call("layer_add_instance", Reals({double(dynamicId), double(alone->id)}));
    EXPECT_TRUE(alone->on_layer);
    EXPECT_EQ(alone->layer, dynamicId);
    // Stops the test before the element count is read through the pointer, should the layer no
    // longer be in the room.
    ASSERT_EQ(Layer_FindById(&room_, dynamicId), dynamic);
    EXPECT_EQ(dynamic->elements.count, 1);
}

TEST_F(LayerBuiltins, ListsLeaveOutDynamicLayersAndHoldEveryKindOfElement) {
    CInstance* loose = Unplaced(7);
    Layer_AddInstance(&room_, loose);  // onto a dynamic layer of depth 7
    const int32_t sprite = Layer_AddElement(&room_, named_, Layer_SpritePool().Take(), true);
    // The layers come in order of depth, 10 then 20. The dynamic layer of depth 7 would stand
    // first if it were listed.
    EXPECT_EQ(ArrayReals("layer_get_all", {}), (std::vector<double>{double(named_->id), double(other_->id)}));
    // Elements come in the order they were added: the fixture's instance, then the sprite.
    EXPECT_EQ(ArrayReals("layer_get_all_elements", Reals({double(named_->id)})),
              (std::vector<double>{double(named_->elements.first->id), double(sprite)}));
    // A layer with no elements still answers an array, which ArrayReals checks, and not the
    // default -1.
    EXPECT_EQ(ArrayReals("layer_get_all_elements", Reals({double(other_->id)})), std::vector<double>{});

    EXPECT_EQ(Real("layer_get_element_layer", Reals({double(sprite)})), named_->id);
    EXPECT_EQ(Real("layer_get_element_type", Reals({double(sprite)})), LAYERELEMENT_SPRITE);
    // A layer name where an id belongs is read as its number.
    const std::string otherId = std::to_string(other_->id);
    std::vector<ScriptValue> move = Reals({double(sprite)});
    move.push_back(Text(otherId.c_str()));
    // The second argument is the layer's id written out as digits in a string, and it must reach
    // the layer with that id.
    Call("layer_element_move", std::move(move));
    EXPECT_EQ(Real("layer_get_element_layer", Reals({double(sprite)})), other_->id);
}

TEST_F(LayerBuiltins, RedepthingMovesTheInstancesAndNeverMergesDynamicLayers) {
    CInstance* first = Unplaced(100);
    CInstance* second = Unplaced(200);
    Layer_AddInstance(&room_, first);
    Layer_AddInstance(&room_, second);
    const int32_t from = first->layer, to = second->layer;
    // Two separate dynamic layers are needed, or there would be nothing that could merge.
    ASSERT_NE(from, to);
    // Placing the instances may have recorded changes already; after this the list holds only what
    // layer_depth causes.
    DepthChangeList().clear();
    // Moves the layer from 100 to 200, the exact depth of the other dynamic layer, which is the
    // case where a merge could happen.
    Call("layer_depth", Reals({double(from), 200}));
    ASSERT_NE(Layer_FindById(&room_, from), nullptr);  // not merged
    EXPECT_EQ(Layer_FindById(&room_, from)->depth, 200);
    // The instance keeps its layer and takes over the new depth, 100 becoming 200. It is recorded
    // once, and the second instance, whose depth did not change, is not recorded.
    EXPECT_EQ(first->layer, from);
    EXPECT_EQ(first->depth, 200);
    EXPECT_EQ(DepthChangeList(), std::vector<CInstance*>{first});
    // Greater depth: after the layer already there.
    const auto order = Order(room_);
    // The depths now run 10, 20, 200, 200, with the moved layer behind the one that had depth 200
    // before it.
    EXPECT_EQ(order.back(), (std::pair<int32_t, int32_t>{from, 200}));
    EXPECT_EQ(order[order.size() - 2], (std::pair<int32_t, int32_t>{to, 200}));
}

TEST_F(LayerBuiltins, TheTargetRoomIsKeptUnvalidatedAndInstancesPlacedThereBindAtItsStart) {
    ASSERT_EQ(LoadRoomWithLayer("Things", 40, 2), "");
    EXPECT_EQ(Real("layer_get_target_room", {}), -1);

    // A room index that names no room leaves the builtins on the current room.
    Call("layer_set_target_room", Reals({77}));
    // The index is stored and read back as given, even though the lookup below falls back to the
    // current room.
    EXPECT_EQ(Real("layer_get_target_room", {}), 77);
    EXPECT_EQ(Real("layer_get_id", {Text("instances")}), named_->id);

    Call("layer_set_target_room", Reals({0}));
    // Room 0 does exist, so the search now runs there, where no layer has this name.
    EXPECT_EQ(Real("layer_get_id", {Text("instances")}), -1);
    // The answer is -1 although the add succeeds, so success has to be read from the layer's
    // elements below.
    EXPECT_EQ(Real("layer_add_instance", {Text("things"), ScriptValue::FromReal(instance_->id)}), -1);
    // Only the id is stored there; the instance itself stays where it is.
    EXPECT_EQ(instance_->layer, named_->id);
    CLayer* things = Layer_FindById(Room_Data(0), 40);
    ASSERT_EQ(things->elements.count, 1);
    EXPECT_FALSE(things->elements.first->bound);
    // Placing it twice keeps one element.
    Call("layer_add_instance", {Text("things"), ScriptValue::FromReal(instance_->id)});
    EXPECT_EQ(things->elements.count, 1);
    // Creation follows the target too: the new layer goes into the room resource, not into the
    // current room.
    const int32_t created = int32_t(Real("layer_create", Reals({3})));
    EXPECT_NE(Layer_FindById(Room_Data(0), created), nullptr);
    Call("layer_reset_target_room", {});
    EXPECT_EQ(Real("layer_get_target_room", {}), -1);

    // The next run-time copy of the room binds the instance when it starts.
    Layer_RemoveInstance(&room_, instance_);
    CRoom copy;
    copy.CreateFromTemplate(Room_Data(0), true);
    // Copying the room does not finish the job; the placed id is tied to the live instance when
    // the copy starts, so the checks come after this call.
    Layer_RoomStart(&copy);
    EXPECT_TRUE(instance_->on_layer);
    // The copy's layer keeps the id it has in the room resource.
    EXPECT_EQ(instance_->layer, 40);
    EXPECT_NE(Layer_FindById(&copy, created), nullptr);
    // The copy is a local, so its layers are ended while it still exists.
    Layer_RoomEnd(&copy);
}

TEST_F(LayerBuiltins, TheForcedDepthIsSetAndRead) {
    EXPECT_EQ(Real("layer_is_draw_depth_forced", {}), 0);
    EXPECT_EQ(Call("layer_force_draw_depth", Reals({1, -300})).kind, uint32_t(VALUE_UNDEFINED));
    EXPECT_TRUE(Layer_ForceDepth);
    EXPECT_EQ(Real("layer_is_draw_depth_forced", {}), 1);
    EXPECT_EQ(Real("layer_get_forced_depth", {}), -300);
    // One half still counts as off, and the depth given with it does not turn forcing on. The test
    // also leaves the global switched off.
    Call("layer_force_draw_depth", Reals({0.5, 2}));
    EXPECT_EQ(Real("layer_is_draw_depth_forced", {}), 0);
}

TEST_F(LayerBuiltins, WithoutAnyRoomNothingRunsAndTheRoomIsReportedInvalid) {
    Room_SetCurrent(nullptr);
    // A target that names no room normally falls back to the current room. With that cleared as
    // well, no room is left to work on.
    Call("layer_set_target_room", Reals({55}));
    // The missing room is reported on the console before any id is looked at. This holds for
    // layer_add_instance too, which raises an error when only the layer is missing.
    ExpectMessages({
        {"layer_create", {5}, -1, "", "layer_create() - room is invalid\n"},
        {"layer_get_id", {0}, -1, "", "layer_get_id() - room is invalid\n"},
        {"layer_get_all", {}, -1, "", "layer_get_all() - room is invalid\n"},
        {"layer_x", {0, 1}, -1, "", "layer_x() - room is invalid\n"},
        {"layer_get_element_layer", {0}, -1, "", "layer_get_element_layer() - room is invalid\n"},
        {"layer_element_move", {0, 0}, -1, "", "layer_element_move() - room is invalid\n"},
        {"layer_add_instance", {0, 0}, -1, "", "layer_add_instance() - room is invalid\n"},
    });
}

}  // namespace
}  // namespace roomtest
