// The background and sprite element builtins: wrong counts and defaults, a new element's fields
// and every setter read back, the background named like its layer, blends as signed and unsigned
// numbers, destroying whatever the id names (and an emptied dynamic layer), and elements made in
// another room binding when its copy starts.
#include "room/Test_LayerBuiltinSupport.h"

namespace roomtest {
namespace {

// Fixture for tests that call the builtins by their script names. It puts one named layer, "Back"
// at depth 0, into room_ before the test body runs, so a test can create elements at once and
// compare against a layer known to start empty.
class ElementBuiltins : public LayerBuiltinTest {
protected:
    ElementBuiltins() { layer_ = Layer_Create(&room_, 0, "Back"); }
    // Puts the id of "Back" in front of `rest`, so callers list just the arguments after the
    // layer. Create("layer_sprite_create", {12.5, -4, 2}) therefore calls with id, 12.5, -4, 2:
    // the four arguments its table row asks for. The result is the new element's id, as a real.
    double Create(const char* name, std::vector<double> rest) {
        rest.insert(rest.begin(), layer_->id);
        std::vector<ScriptValue> values;
        for (double r : rest) values.push_back(ScriptValue::FromReal(r));
        return Real(name, std::move(values));
    }
    // Made in room_ and not freed by the fixture; use it no longer than the room.
    CLayer* layer_;
};

// Every builtin of the family with its argument count and its default answer.
struct Row {
    const char* name;
    int32_t args;
    // Expected both for a wrong argument count and for an id that names nothing. Setters and
    // destroyers also answer -1 when they succeed, so -1 from them is no sign of failure; read the
    // value back instead.
    double fallback;
};
// A getter's default need not equal a new element's value: alpha falls back to 0 while a fresh
// element has 1. For xscale and yscale both are 1, so a reading of 1 alone does not prove that the
// element was found.
const Row kRows[] = {
    {"layer_background_get_id", 1, -1},     {"layer_background_exists", 2, 0},
    {"layer_background_create", 2, -1},     {"layer_background_destroy", 1, -1},
    {"layer_background_visible", 2, -1},    {"layer_background_get_visible", 1, 1},
    {"layer_background_change", 2, -1},     {"layer_background_get_sprite", 1, -1},
    {"layer_background_htiled", 2, -1},     {"layer_background_get_htiled", 1, 0},
    {"layer_background_vtiled", 2, -1},     {"layer_background_get_vtiled", 1, 0},
    {"layer_background_xscale", 2, -1},     {"layer_background_get_xscale", 1, 1},
    {"layer_background_yscale", 2, -1},     {"layer_background_get_yscale", 1, 1},
    {"layer_background_blend", 2, -1},      {"layer_background_get_blend", 1, 0},
    {"layer_background_alpha", 2, -1},      {"layer_background_get_alpha", 1, 0},
    {"layer_background_index", 2, -1},      {"layer_background_get_index", 1, -1},
    {"layer_background_speed", 2, -1},      {"layer_background_get_speed", 1, 0},
    {"layer_sprite_get_id", 2, -1},         {"layer_sprite_exists", 2, 0},
    {"layer_sprite_create", 4, -1},         {"layer_sprite_destroy", 1, -1},
    {"layer_sprite_change", 2, -1},         {"layer_sprite_get_sprite", 1, -1},
    {"layer_sprite_index", 2, -1},          {"layer_sprite_get_index", 1, -1},
    {"layer_sprite_speed", 2, -1},          {"layer_sprite_get_speed", 1, 0},
    {"layer_sprite_xscale", 2, -1},         {"layer_sprite_get_xscale", 1, 1},
    {"layer_sprite_yscale", 2, -1},         {"layer_sprite_get_yscale", 1, 1},
    {"layer_sprite_angle", 2, -1},          {"layer_sprite_get_angle", 1, 0},
    {"layer_sprite_blend", 2, -1},          {"layer_sprite_get_blend", 1, 0},
    {"layer_sprite_alpha", 2, -1},          {"layer_sprite_get_alpha", 1, 0},
    {"layer_sprite_x", 2, -1},              {"layer_sprite_get_x", 1, 0},
    {"layer_sprite_y", 2, -1},              {"layer_sprite_get_y", 1, 0},
};

TEST_F(ElementBuiltins, WrongCountsAreReportedAndMissingElementsGiveTheDefaults) {
    std::vector<MessageCase> cases;
    std::vector<std::string> texts;  // the cases point into these
    // Two strings are pushed per row, so this capacity is enough for the whole loop. Without it a
    // growing vector would move its strings, and the c_str() pointers already stored in `cases`
    // could dangle.
    texts.reserve(2 * std::size(kRows));
    for (const Row& row : kRows) {
        const std::string name = row.name;
        texts.push_back(name + "() - wrong number of arguments");
        // For a row of two arguments these are {0, 0, 0}, one too many, and {4242, 4242}, the
        // right count with ids that name nothing. The first must give the count message, the
        // second must get past that check.
        const std::vector<double> wrong(size_t(row.args + 1), 0.0), missing(size_t(row.args), 4242.0);
        cases.push_back({row.name, wrong, row.fallback, texts.back().c_str(), ""});
        // Element 4242 and layer 4242 do not exist; only the creators say so.
        const bool creator = name.ends_with("_create");
        texts.push_back(creator ? name + "() - could not find specified layer in current room\n" : "");
        cases.push_back({row.name, missing, row.fallback, "", texts.back().c_str()});
    }
    ExpectMessages(cases);
    // None of the calls, the creators with a wrong count included, may have left an element
    // behind.
    EXPECT_EQ(layer_->elements.count, 0);
}

TEST_F(ElementBuiltins, ANewBackgroundHasItsDefaultsAndEverySetterReadsBack) {
    const double id = Create("layer_background_create", {3});
    ASSERT_GE(id, 0);
    // The lookup returns the base element type. The cast holds because the id has just come from
    // the background creator.
    const auto* element = static_cast<const CLayerBackgroundElement*>(Layer_FindElement(&room_, int32_t(id), nullptr));
    EXPECT_TRUE(element->bound);  // made in the current room
    EXPECT_EQ(element->name, nullptr);
    const std::pair<const char*, double> fresh[] = {
        {"layer_background_get_visible", 1}, {"layer_background_get_sprite", 3}, {"layer_background_get_htiled", 0},
        {"layer_background_get_vtiled", 0},  {"layer_background_get_xscale", 1}, {"layer_background_get_yscale", 1},
        {"layer_background_get_blend", -1},  {"layer_background_get_alpha", 1},  {"layer_background_get_index", 0},
        {"layer_background_get_speed", 1},
    };
    for (const auto& [name, value] : fresh) EXPECT_EQ(Real(name, Reals({id})), value) << name;
    EXPECT_FALSE(element->data->foreground);

    // A row is setter, value written, getter, value expected. The flags turn at one half: 0.5
    // reads back as 0 and 0.6 as 1. The sprite number loses its fraction, 7.9 to 7, while the
    // image index keeps it.
    ExpectEdits(id, {
        {"layer_background_visible", 0.5, "layer_background_get_visible", 0},
        {"layer_background_change", 7.9, "layer_background_get_sprite", 7},
        {"layer_background_htiled", 1, "layer_background_get_htiled", 1},
        {"layer_background_vtiled", 0.6, "layer_background_get_vtiled", 1},
        {"layer_background_xscale", 2.5, "layer_background_get_xscale", 2.5},
        {"layer_background_yscale", -1, "layer_background_get_yscale", -1},
        {"layer_background_blend", 0xFFFFFF, "layer_background_get_blend", 0xFFFFFF},
        {"layer_background_alpha", 0.25, "layer_background_get_alpha", 0.25},
        {"layer_background_index", 2.5, "layer_background_get_index", 2.5},
        {"layer_background_speed", -0.5, "layer_background_get_speed", -0.5},
    });
    // A sprite element's id is no background: getters give their defaults, setters do nothing.
    const double sprite = Create("layer_sprite_create", {0, 0, 1});
    EXPECT_EQ(Real("layer_background_get_xscale", Reals({sprite})), 1);
    EXPECT_EQ(Real("layer_background_get_visible", Reals({sprite})), 1);
    // The write must not reach the sprite through the wrong family: its own getter still has to
    // answer 1, not 9.
    Call("layer_background_xscale", Reals({sprite, 9}));
    EXPECT_EQ(Real("layer_sprite_get_xscale", Reals({sprite})), 1);
}

TEST_F(ElementBuiltins, TheBackgroundNamedLikeItsLayerIsFoundOneMadeByAScriptIsNot) {
    // As the layer records load it: the element carries the layer's name.
    CLayerBackgroundElement* loaded = Layer_BackgroundPool().Take();
    // The background's settings live in this separate block, which the test attaches by hand
    // before the element joins the layer.
    loaded->data = new LayerBackgroundData();
    loaded->data->blend = 0x00FFFFFF;
    // Shares the layer's string instead of copying it. This name is what lets
    // layer_background_get_id find the element.
    loaded->name = layer_->name;
    const int32_t loadedId = Layer_AddElement(&room_, layer_, loaded, true);
    const double made = Create("layer_background_create", {0});
    // Two backgrounds are on the layer now; the named one is returned, and "back" matches "Back"
    // because case is ignored.
    EXPECT_EQ(Real("layer_background_get_id", {Text("back")}), loadedId);
    EXPECT_EQ(Real("layer_background_get_blend", Reals({double(loadedId)})), 0xFFFFFF);
    // Alone on a layer of its own, a made background is not found by its layer.
    CLayer* other = Layer_Create(&room_, 5, "Other");
    const double alone = Real("layer_background_create", Reals({double(other->id), 0}));
    // The layer does hold a background, but one without a name, so the answer is the default -1.
    EXPECT_EQ(Real("layer_background_get_id", {Text("other")}), -1);

    // These checks go by layer, id and kind together, not by the element's name: `made` exists on
    // "Back" but not on "Other", and `alone` exists on "Other" as a background but not as a
    // sprite.
    EXPECT_EQ(Real("layer_background_exists", {Text("back"), ScriptValue::FromReal(made)}), 1);
    EXPECT_EQ(Real("layer_background_exists", {Text("other"), ScriptValue::FromReal(made)}), 0);
    EXPECT_EQ(Real("layer_background_exists", {Text("other"), ScriptValue::FromReal(alone)}), 1);
    EXPECT_EQ(Real("layer_sprite_exists", {Text("other"), ScriptValue::FromReal(alone)}), 0);
}

TEST_F(ElementBuiltins, ANewSpriteHasItsDefaultsAndEverySetterReadsBack) {
    const double id = Create("layer_sprite_create", {12.5, -4, 2});
    // The blend is the same 32 bits as for a new background, 0xFFFFFFFF, but sprites report it
    // unsigned as 4294967295 where backgrounds report -1.
    const std::pair<const char*, double> fresh[] = {
        {"layer_sprite_get_sprite", 2},  {"layer_sprite_get_index", 0},  {"layer_sprite_get_speed", 1},
        {"layer_sprite_get_xscale", 1},  {"layer_sprite_get_yscale", 1}, {"layer_sprite_get_angle", 0},
        {"layer_sprite_get_blend", 4294967295.0}, {"layer_sprite_get_alpha", 1}, {"layer_sprite_get_x", 12.5},
        {"layer_sprite_get_y", -4},
    };
    for (const auto& [name, value] : fresh) EXPECT_EQ(Real(name, Reals({id})), value) << name;

    const std::pair<const char*, double> edits[] = {
        {"change", 5},   {"index", 2.5}, {"speed", 0.5}, {"xscale", 3}, {"yscale", -2},
        {"angle", 45.5}, {"blend", 255}, {"alpha", 0.5}, {"x", -7.25}, {"y", 100},
    };
    for (const auto& [field, value] : edits) {
        const std::string setter = std::string("layer_sprite_") + field;
        // Getter names follow the setter's suffix, "x" giving layer_sprite_get_x, except that what
        // "change" writes is read by layer_sprite_get_sprite.
        const std::string getter =
            std::string("layer_sprite_get_") + (std::string(field) == "change" ? "sprite" : field);
        EXPECT_EQ(Real(setter.c_str(), Reals({id, value})), -1) << setter;
        EXPECT_EQ(Real(getter.c_str(), Reals({id})), value) << getter;
    }
    // A blend with bit 31 set reads back unsigned.
    Call("layer_sprite_blend", Reals({id, -1}));
    EXPECT_EQ(Real("layer_sprite_get_blend", Reals({id})), 4294967295.0);
}

TEST_F(ElementBuiltins, SpritesAreFoundByNameWithoutRegardToCase) {
    const double id = Create("layer_sprite_create", {0, 0, 0});
    // The creator takes no name, so the test sets one directly on the element to have something to
    // search for.
    Layer_FindElement(&room_, int32_t(id), nullptr)->name = "graphic_1";
    std::vector<ScriptValue> args = {Text("BACK"), Text("GRAPHIC_1")};
    EXPECT_EQ(Real("layer_sprite_get_id", std::move(args)), id);
    // The layer matches but the element name does not, which must give -1 and not some other
    // sprite of that layer.
    EXPECT_EQ(Real("layer_sprite_get_id", {Text("back"), Text("graphic_2")}), -1);
    EXPECT_EQ(Real("layer_sprite_exists", {Text("back"), ScriptValue::FromReal(id)}), 1);
}

TEST_F(ElementBuiltins, DestroyingTakesWhateverTheIdNamesAndAnEmptiedDynamicLayer) {
    CLayerTilemapElement* tilemap = Layer_TilemapPool().Take();
    Tilemap_MakeWords(tilemap, 2, 2);
    const int32_t tilemapId = Layer_AddElement(&room_, layer_, tilemap, true);
    // The answer is -1 even though the tilemap goes, so the lookup on the next line is the real
    // check. The sprite builtin destroys by id without asking for the element's kind.
    EXPECT_EQ(Real("layer_sprite_destroy", Reals({double(tilemapId)})), -1);
    EXPECT_EQ(Layer_FindElement(&room_, tilemapId, nullptr), nullptr);

    CLayerSpriteElement* sprite = Layer_SpritePool().Take();
    const int32_t spriteId = Layer_AddElementAtDepth(&room_, 77, sprite, true, true);
    // Read the layer's id before the destroy call: afterwards neither the sprite nor its layer may
    // be used.
    const int32_t dynamicId = sprite->layer->id;
    Call("layer_background_destroy", Reals({double(spriteId)}));
    EXPECT_EQ(Layer_FindById(&room_, dynamicId), nullptr);
    // A named layer left empty stays.
    const double made = Create("layer_sprite_create", {0, 0, 0});
    Call("layer_background_destroy", Reals({made}));
    EXPECT_EQ(Layer_FindById(&room_, layer_->id), layer_);
}

TEST_F(ElementBuiltins, ElementsMadeInAnotherRoomBindWhenItsCopyStarts) {
    ASSERT_EQ(LoadRoomWithLayer("Assets", 30, 3), "");
    // From here the layer builtins work on room resource 0 instead of the current room, until the
    // reset below.
    Call("layer_set_target_room", Reals({0}));
    const double id = Real("layer_sprite_create", {Text("assets"), ScriptValue::FromReal(1),
                                                    ScriptValue::FromReal(2), ScriptValue::FromReal(0)});
    ASSERT_GE(id, 0);
    // Unbound because a resource is not a running room, unlike the background made in the current
    // room above.
    EXPECT_FALSE(Layer_FindElement(Room_Data(0), int32_t(id), nullptr)->bound);
    EXPECT_EQ(Real("layer_sprite_get_x", Reals({id})), 1);
    Call("layer_reset_target_room", {});
    EXPECT_EQ(Real("layer_sprite_get_x", Reals({id})), 0);  // not in the current room

    CRoom copy;
    // The copy keeps element ids, so the id the script got from the resource finds the matching
    // element here. Copying comes first; the binding is left to Layer_RoomStart.
    copy.CreateFromTemplate(Room_Data(0), true);
    Layer_RoomStart(&copy);
    EXPECT_TRUE(Layer_FindElement(&copy, int32_t(id), nullptr)->bound);
    // Pairs with the room start, while the local copy still exists.
    Layer_RoomEnd(&copy);
}

}  // namespace
}  // namespace roomtest
