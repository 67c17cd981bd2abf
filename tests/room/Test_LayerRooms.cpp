// A room's run-time layers: the layer lists of the "ROOM" chunk as the writer writes them,
// damaged lists refused, the copies of a run-time room, binding at room start and release at room
// end, instances on dynamic layers and following their depth, the `layer` variable and creation
// on a named layer.
#include "assets/Sprite_Table.h"
#include "core/Variable_BuiltIn.h"
#include "room/Command_Instance.h"
#include "room/Test_LayerSupport.h"
#include "runner/Variable_Lists.h"

namespace roomtest {
namespace {

using qxwriter::RoomInfo;
using qxwriter::RoomLayerInfo;

// Fills in what every layer record needs and leaves the rest at the writer's defaults. The kinds
// used below are 1 for a background, 2 for instances, 3 for assets and 4 for a tilemap.
RoomLayerInfo Layer(const char* name, int32_t id, int32_t kind, int32_t depth) {
    RoomLayerInfo layer;
    layer.name = name;
    layer.id = id;
    layer.kind = kind;
    layer.depth = depth;
    return layer;
}

// A 640 x 480 room in the layer format with one layer of every kind, and one of an unknown kind.
RoomInfo EveryKind() {
    RoomInfo room;
    room.name = "room_layers";
    room.layerFormat = true;
    // The deepest layer stands first in the list, so the load test can tell sorting by depth from
    // keeping the written order.
    RoomLayerInfo background = Layer("Background", 3, 1, 100);
    background.x = 1.5f;
    background.vspeed = -2;
    background.sprite = 0;
    // Stretching makes the loader work out the scale from room and sprite: 640 / 320 and 480 / 240
    // give 2 on both axes.
    background.stretch = true;
    background.htiled = true;
    // The top byte becomes the alpha, 0x80 or 128 / 255, and the low three bytes the blend,
    // 0x123456.
    background.colour = 0x80123456;
    background.imageIndex = 2;
    background.imageSpeed = 0.5f;
    RoomLayerInfo instances = Layer("Instances", 1, 2, 0);
    instances.instances = {100001, 100002};
    RoomLayerInfo assets = Layer("Assets", 2, 3, -10);
    assets.visible = false;
    // In order: x 4, y 5, sprite 0, left 6, top 7, width 8, height 9, then two numbers the tests
    // do not read back, then scales 2 and 3. The colour 0xFF00FF00 splits into alpha 1 and blend
    // 0x00FF00.
    qxwriter::RoomTileInfo tile{4, 5, 0, 6, 7, 8, 9, 1000, 10000001, 2, 3, 0xFF00FF00};
    assets.tiles = std::vector<qxwriter::RoomTileInfo>{tile};
    qxwriter::RoomLayerSpriteInfo sprite;
    sprite.name = "graphic_1";
    sprite.sprite = 0;
    sprite.x = 11;
    sprite.y = 12;
    // A top byte of zero must load as alpha 0, not be taken for a missing colour.
    sprite.colour = 0x00FFFFFF;
    sprite.rotation = 90;
    assets.sprites = std::vector<qxwriter::RoomLayerSpriteInfo>{sprite};
    RoomLayerInfo tilemap = Layer("Tiles", 7, 4, 50);
    tilemap.tileset = 0;
    tilemap.width = 3;
    tilemap.height = 2;
    // Words run row by row, three to a row, so the mirrored fourth word is cell (0, 1) and the
    // last is (2, 1).
    tilemap.words = {1, 2, 3, 4 | TILE_MIRROR, 5, 6};
    // The damage tests address records by their place here: 0 background, 1 instances, 2 assets, 3
    // tilemap. Reordering the list would make their patches hit other fields.
    room.layers = {background, instances, assets, tilemap, Layer("Odd", 5, 9, 0)};
    return room;
}

// Image offsets inside a built image: the first room's record, its layer list, a layer record.
uint32_t RoomRecordAt(const std::vector<uint8_t>& image, uint32_t body) { return qxtest::U32At(image, body + 4); }
// Byte 88 of the room record holds the image offset of its layer list.
uint32_t LayerListAt(const std::vector<uint8_t>& image, uint32_t body) {
    return qxtest::U32At(image, RoomRecordAt(image, body) + 88);
}
// The list is a count followed by one 4-byte offset per layer, so the offset of layer 3 is read at
// 4 + 12 = 16 bytes into it. `k` is not checked against the count.
uint32_t LayerAt(const std::vector<uint8_t>& image, uint32_t body, uint32_t k) {
    return qxtest::U32At(image, LayerListAt(image, body) + 4 + 4 * k);
}

// Walks `position` links from the first element and returns null when the chain is shorter. The
// cast is unchecked, so make sure of the element's kind before reading fields that belong to T
// alone.
template <typename T>
T* ElementOf(const CLayer* layer, int32_t position = 0) {
    CLayerElement* e = layer->elements.first;
    for (int32_t k = 0; k < position && e; ++k) e = e->next;
    return static_cast<T*>(e);
}

// Adds the 320 x 240 sprite that EveryKind names as sprite 0. It has to be there before Load,
// because the scale of a stretched background is already worked out in the loaded resource.
class LayerRoomTest : public LayerTest {
protected:
    LayerRoomTest() {
        auto sprite = std::make_unique<CSprite>();
        sprite->m_width = 320;
        sprite->m_height = 240;
        Sprite_Add(std::move(sprite), "spr_back");
    }
    // Some tests make room_ or a local room the current one. Clearing that here, while the base
    // fixture still exists, keeps the pointer from reaching the next test, and emptying the sprite
    // table lets the next fixture start again at sprite 0.
    ~LayerRoomTest() override {
        Room_SetCurrent(nullptr);
        Sprite_FreeAll();
    }
};

TEST_F(LayerRoomTest, LayerListsOfEveryKindLoadIntoTheRoomResource) {
    ASSERT_EQ(Load({EveryKind()}), "");
    CRoom* room = Room_Data(0);
    // Pairs of id and depth, smallest depth first. Layers 1 and 5 share depth 0 and keep the order
    // of the list.
    EXPECT_EQ(Order(*room), (std::vector<std::pair<int32_t, int32_t>>{{2, -10}, {1, 0}, {5, 0}, {7, 50}, {3, 100}}));
    EXPECT_EQ(Layer_MaxLoadedId, 7);

    CLayer* background = Layer_FindByName(room, "background");
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->x, 1.5f);
    EXPECT_EQ(background->vspeed, -2);
    EXPECT_FALSE(background->dynamic);
    auto* back = ElementOf<CLayerBackgroundElement>(background);
    ASSERT_EQ(back->kind, LAYERELEMENT_BACKGROUND);
    EXPECT_EQ(back->id, 0);  // element ids in chunk order
    EXPECT_FALSE(back->bound);
    // Compares pointers, not text: the element shares its layer's string.
    EXPECT_EQ(back->name, background->name);
    ASSERT_NE(back->data, nullptr);
    EXPECT_TRUE(back->data->htiled);
    EXPECT_EQ(back->data->blend, 0x123456u);
    EXPECT_EQ(back->data->alpha, 128.0f / 255.0f);
    EXPECT_EQ(back->data->xscale, 2);  // 640 x 480 over a 320 x 240 sprite
    EXPECT_EQ(back->data->yscale, 2);
    EXPECT_EQ(back->data->imageIndex, 2);
    EXPECT_EQ(back->data->imageSpeed, 0.5f);

    const CLayer* instances = Layer_FindById(room, 1);
    // The background took id 0, so the two instance records get 1 and 2 and the tile below gets 3.
    // Numbering by depth would have started with the assets layer instead.
    EXPECT_EQ(ElementIds(instances), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(ElementOf<CLayerInstanceElement>(instances, 1)->instanceId, 100002);
    // The record gives just the instance's id; the pointer is filled in at room start.
    EXPECT_EQ(ElementOf<CLayerInstanceElement>(instances)->instance, nullptr);

    const CLayer* assets = Layer_FindById(room, 2);
    EXPECT_FALSE(assets->visible);
    auto* tile = ElementOf<CLayerTileElement>(assets);
    ASSERT_EQ(tile->kind, LAYERELEMENT_TILE);
    EXPECT_EQ(tile->id, 3);
    EXPECT_EQ(std::tuple(tile->x, tile->y, tile->sprite, tile->left, tile->top, tile->width, tile->height),
              std::tuple(4.0f, 5.0f, 0, 6, 7, 8, 9));
    EXPECT_EQ(std::tuple(tile->xscale, tile->yscale, tile->blend, tile->alpha), std::tuple(2.0f, 3.0f, 0xFF00u, 1.0f));
    EXPECT_EQ(tile->name, nullptr);
    // Within an assets layer the tiles are added before the sprites, which puts this sprite at
    // position 1.
    auto* sprite = ElementOf<CLayerSpriteElement>(assets, 1);
    ASSERT_EQ(sprite->kind, LAYERELEMENT_SPRITE);
    EXPECT_STREQ(sprite->name, "graphic_1");
    EXPECT_EQ(std::tuple(sprite->x, sprite->y, sprite->angle, sprite->alpha, sprite->imageSpeed),
              std::tuple(11.0f, 12.0f, 90.0f, 0.0f, 1.0f));

    auto* tilemap = ElementOf<CLayerTilemapElement>(Layer_FindById(room, 7));
    ASSERT_EQ(tilemap->kind, LAYERELEMENT_TILEMAP);
    EXPECT_EQ(std::tuple(tilemap->tileset, tilemap->width, tilemap->height, tilemap->mask),
              std::tuple(0, 3, 2, 0x7FFFFFFFu));
    // The room's own copy of the words: the image's may lie off a word boundary.
    const auto* words = reinterpret_cast<const uint8_t*>(tilemap->tiles);
    // Six words take 24 bytes; the two ranges must not overlap at all.
    EXPECT_FALSE(words + 24 > image_.data() && words < image_.data() + image_.size());
    EXPECT_TRUE(tilemap->ownsTiles);
    EXPECT_EQ(*Tilemap_Cell(*tilemap, 0, 1), 4 | TILE_MIRROR);
    EXPECT_EQ(Layer_FindById(room, 5)->elements.count, 0);  // an unknown kind holds nothing
}

// Ids come from one counter for all rooms. The loaded ids run from 0 to 6 over two rooms, so the
// next layer gets 7 even in the room whose own largest is 3, and the dynamic layer made in the
// other room gets 8.
TEST_F(LayerRoomTest, TheFirstLayerMadeAtRunTimeFollowsTheLargestIdOfEveryRoom) {
    RoomInfo first = EveryKind(), second = EveryKind();
    first.layers = {Layer("a", 0, 2, 0), Layer("b", 1, 2, 0), Layer("c", 2, 2, 0), Layer("d", 3, 2, 0)};
    second.layers = {Layer("e", 4, 2, 0), Layer("f", 5, 2, 0), Layer("g", 6, 2, 0)};
    ASSERT_EQ(Load({first, second}), "");
    EXPECT_EQ(Layer_Create(Room_Data(0), 0, "new")->id, 7);
    EXPECT_EQ(Layer_CreateDynamic(Room_Data(1), 0)->id, 8);
}

TEST_F(LayerRoomTest, DamagedLayerListsFailTheLoad) {
    struct Case {
        const char* what;
        uint32_t layer;  // which layer record the patch touches
        // A second marker, ~1u, stands for the layer's own entry in the offset list.
        uint32_t field;  // byte offset in it; ~0u: the list's count
        uint32_t value;
    };
    // Offsets 36 and 40 mean different things by kind: instance count at 36 for instances, tile
    // and sprite list offsets for assets, width at 40 and height at 44 for a tilemap. A height of
    // 1000 claims 3 x 1000 words, or 12000 bytes, where six words were written.
    const Case cases[] = {
        {"list count", 0, ~0u, 0x40000000},
        {"layer offset", 0, ~1u, 0xFFFFFFF0},
        {"instance count", 1, 36, 0x10000000},
        {"tile list offset", 2, 36, 0x7FFFFFFF},
        {"sprite list offset", 2, 40, 0xFFFFFFFF},
        {"tilemap height", 3, 44, 1000},
        {"tilemap width", 3, 40, 100000},
    };
    for (const Case& c : cases) {
        // Load builds a new image for the case and hands it to this function to patch before
        // reading it, so the damage of one case does not carry over to the next.
        const std::string fault = Load({EveryKind()}, {15, false, 0}, [&](std::vector<uint8_t>& image, uint32_t body) {
            const uint32_t list = LayerListAt(image, body);
            // Both markers must be handled before the sum below: adding ~0u to an offset wraps
            // round to one byte before the record.
            if (c.field == ~0u) return qxtest::PutU32(image, list, c.value);
            if (c.field == ~1u) return qxtest::PutU32(image, list + 4 + 4 * c.layer, c.value);
            qxtest::PutU32(image, LayerAt(image, body, c.layer) + c.field, c.value);
        });
        EXPECT_NE(fault, "") << c.what;
        // A refused list leaves no half-loaded room in the table.
        EXPECT_EQ(Room_Number(), 0) << c.what;
    }
}

TEST_F(LayerRoomTest, ATilemapOfANegativeSizeLoadsWithoutWords) {
    ASSERT_EQ(Load({EveryKind()}, {15, false, 0},
                   [](std::vector<uint8_t>& image, uint32_t body) {
                       // Both sizes are made negative on purpose: -3 times -2 is 6, the very
                       // number of words written, so a check of the product alone would let the
                       // pair through.
                       qxtest::PutU32(image, LayerAt(image, body, 3) + 40, uint32_t(-3));
                       qxtest::PutU32(image, LayerAt(image, body, 3) + 44, uint32_t(-2));
                   }),
              "");
    auto* tilemap = ElementOf<CLayerTilemapElement>(Layer_FindById(Room_Data(0), 7));
    EXPECT_EQ(tilemap->tiles, nullptr);
    // Without words even cell (0, 0) gives null, so callers of Tilemap_Cell have to test the
    // result.
    EXPECT_EQ(Tilemap_Cell(*tilemap, 0, 0), nullptr);
}

TEST_F(LayerRoomTest, ARunTimeRoomCopiesTheLayersWithTheirIdsAndOwnsItsTileWords) {
    ASSERT_EQ(Load({EveryKind()}), "");
    CRoom* resource = Room_Data(0);
    auto* source = ElementOf<CLayerTilemapElement>(Layer_FindById(resource, 7));
    // Changed in the resource to show that the mask is not carried over: the copy starts with
    // 0x7FFFFFFF again.
    source->mask = 0x0F;
    // A background element without its data block is not copied.
    Layer_AddElement(resource, Layer_FindById(resource, 3), Layer_BackgroundPool().Take(), false);
    CRoom copy;
    copy.CreateFromTemplate(resource, true);
    EXPECT_EQ(Order(copy), Order(*resource));
    EXPECT_EQ(ElementIds(Layer_FindById(&copy, 2)), ElementIds(Layer_FindById(resource, 2)));
    auto* tilemap = ElementOf<CLayerTilemapElement>(Layer_FindById(&copy, 7));
    EXPECT_TRUE(tilemap->ownsTiles);
    // Separate storage, so the 99 written into the copy's first cell leaves the resource's 1 as it
    // was.
    EXPECT_NE(tilemap->tiles, source->tiles);
    EXPECT_EQ(tilemap->mask, 0x7FFFFFFFu);
    *Tilemap_Cell(*tilemap, 0, 0) = 99;
    EXPECT_EQ(*Tilemap_Cell(*source, 0, 0), 1u);
    EXPECT_EQ(*Tilemap_Cell(*tilemap, 2, 1), 6u);
    // The resource's layer holds two backgrounds by now; the one without data was left out.
    EXPECT_EQ(Layer_FindById(&copy, 3)->elements.count, 1);
    auto* back = ElementOf<CLayerBackgroundElement>(Layer_FindByName(&copy, "Background"));
    ASSERT_NE(back->data, nullptr);
    // Equal values in a block of its own: changing a background in the running room must not alter
    // the resource.
    EXPECT_NE(back->data, ElementOf<CLayerBackgroundElement>(Layer_FindById(resource, 3))->data);
    EXPECT_EQ(back->data->xscale, 2);
    EXPECT_STREQ(ElementOf<CLayerSpriteElement>(Layer_FindById(&copy, 2), 1)->name, "graphic_1");
    EXPECT_EQ(Layer_FindElement(&copy, 3, nullptr)->kind, LAYERELEMENT_TILE);
    // A layer added to the resource afterwards shows in later copies only.
    Layer_Create(resource, 5, "later");
    EXPECT_EQ(Layer_FindByName(&copy, "later"), nullptr);
    CRoom again;
    again.CreateFromTemplate(resource, true);
    EXPECT_NE(Layer_FindByName(&again, "LATER"), nullptr);
}

TEST_F(LayerRoomTest, RoomStartBindsRecordInstancesAndPlacesTheOthersRoomEndReleasesThem) {
    RoomInfo info = EveryKind();
    // The three ids cover three cases: 100001 has a record and a place on layer 1, 100002 is
    // listed on the layer but has no record, and 100003 has a record but no layer.
    info.instances = {{0, 0, 0, 100001}, {0, 0, 0, 100003}};
    ASSERT_EQ(Load({info}), "");
    CRoom room;
    Room_SetCurrent(&room);
    room.CreateFromTemplate(Room_Data(0), true);
    CInstance* bound = Instance_FindById(100001);
    CInstance* other = Instance_FindById(100003);
    ASSERT_TRUE(bound && other);
    EXPECT_FALSE(bound->on_layer);  // made from the records, not placed yet
    Layer_RoomStart(&room);
    EXPECT_EQ(bound->layer, 1);
    EXPECT_TRUE(bound->on_layer);
    CLayer* instances = Layer_FindById(&room, 1);
    EXPECT_EQ(ElementOf<CLayerInstanceElement>(instances)->instance, bound);
    EXPECT_FALSE(ElementOf<CLayerInstanceElement>(instances, 1)->bound);  // 100002 does not exist
    const CLayer* dynamic = Layer_FindById(&room, other->layer);
    ASSERT_NE(dynamic, nullptr);
    EXPECT_TRUE(dynamic->dynamic);
    EXPECT_EQ(dynamic->depth, int32_t(other->depth));
    // Set between room start and room end; the check after Layer_RoomEnd expects null again.
    EXPECT_NE(Layer_ScriptInstance, nullptr);

    // Room end takes the instances off their layers but keeps the elements of the record layer,
    // unbound. That is what lets the second start below bind 100001 again with the count still at
    // 2.
    Layer_RoomEnd(&room);
    EXPECT_FALSE(bound->on_layer);
    EXPECT_EQ(bound->layer, -1);
    EXPECT_EQ(other->layer, -1);
    EXPECT_FALSE(ElementOf<CLayerInstanceElement>(instances)->bound);
    EXPECT_EQ(Layer_ScriptInstance, nullptr);
    // A persistent room entered again binds once more.
    Layer_RoomStart(&room);
    EXPECT_EQ(bound->layer, 1);
    EXPECT_EQ(instances->elements.count, 2);
    Layer_RoomEnd(&room);
}

TEST_F(LayerRoomTest, InstancesWithoutALayerGoOntoDynamicLayersOfTheirTruncatedDepth) {
    struct Case {
        float depth;
        int32_t layerDepth;
    };
    // The fraction is dropped towards zero, so -0.7 gives 0 and -10.9 gives -10, where rounding
    // down would give -1 and -11. A depth of 3e10 does not fit an int32_t and is held at
    // INT32_MAX.
    for (const Case& c : {Case{-0.7f, 0}, Case{10.9f, 10}, Case{-10.9f, -10}, Case{3e10f, INT32_MAX}}) {
        CInstance* instance = Unplaced(c.depth);
        ASSERT_NE(Layer_AddInstance(&room_, instance), nullptr);
        const CLayer* layer = Layer_FindById(&room_, instance->layer);
        ASSERT_NE(layer, nullptr);
        EXPECT_TRUE(layer->dynamic);
        EXPECT_EQ(layer->depth, c.layerDepth) << c.depth;
        EXPECT_EQ(Layer_AddInstance(&room_, instance), nullptr);  // already on one
    }
    // A second instance of depth 0.2 joins the dynamic layer of depth 0.
    CInstance* joining = Unplaced(0.2f);
    // The layer it joins was made by the first case above, whose depth -0.7 also became 0, hence a
    // count of two.
    Layer_AddInstance(&room_, joining);
    EXPECT_EQ(Layer_FindById(&room_, joining->layer)->elements.count, 2);
    // An instance naming a layer the room does not have stays off every layer.
    CInstance* lost = Unplaced(0);
    // An id other than -1 is taken as a request for that very layer; no dynamic layer is made in
    // its place.
    lost->layer = 424242;
    EXPECT_EQ(Layer_AddInstance(&room_, lost), nullptr);
    EXPECT_FALSE(lost->on_layer);
    // Without the layer format nothing is placed.
    Layers_InUse = false;
    CInstance* plain = Unplaced(0);
    EXPECT_EQ(Layer_AddInstance(&room_, plain), nullptr);
    EXPECT_FALSE(plain->on_layer);
}

TEST_F(LayerRoomTest, DepthChangesMoveALoneInstancesLayerAndTakeASharingInstanceOff) {
    CLayer* named = Layer_Create(&room_, 50, "alone");
    CInstance* alone = Unplaced(50);
    Layer_AddInstanceToLayer(&room_, named, alone);
    alone->depth = 20;
    // Call this after writing the new depth. With one instance on the named layer the layer itself
    // moves, and the instance keeps its layer id.
    Layer_InstanceDepthChanged(&room_, alone);
    EXPECT_EQ(named->depth, 20);
    EXPECT_EQ(alone->layer, named->id);

    CInstance* first = Unplaced(7);
    CInstance* second = Unplaced(7);
    Layer_AddInstance(&room_, first);
    Layer_AddInstance(&room_, second);
    const int32_t shared = first->layer;
    ASSERT_EQ(second->layer, shared);
    second->depth = 8.5f;
    // The layer cannot move here without dragging `first` along, so `second` leaves it for a layer
    // at depth 8, its 8.5 truncated.
    Layer_InstanceDepthChanged(&room_, second);
    EXPECT_NE(second->layer, shared);
    EXPECT_EQ(Layer_FindById(&room_, second->layer)->depth, 8);
    EXPECT_EQ(Layer_FindById(&room_, shared)->elements.count, 1);

    // Alone on a dynamic layer of 100 and moved to 200, where another dynamic layer is: merged.
    CInstance* hundred = Unplaced(100);
    CInstance* twoHundred = Unplaced(200);
    Layer_AddInstance(&room_, hundred);
    Layer_AddInstance(&room_, twoHundred);
    // Keeps the id of the layer about to be left. It disappears in the merge, and hundred->layer
    // then names the other one.
    const int32_t left = hundred->layer;
    hundred->depth = 200;
    Layer_InstanceDepthChanged(&room_, hundred);
    EXPECT_EQ(Layer_FindById(&room_, left), nullptr);
    EXPECT_EQ(hundred->layer, twoHundred->layer);
    EXPECT_EQ(Layer_FindById(&room_, hundred->layer)->elements.count, 2);

    // Taking the last instance off a dynamic layer removes the layer.
    const int32_t seven = first->layer;
    // The id was saved beforehand because the removal resets first->layer to -1.
    Layer_RemoveInstance(&room_, first);
    EXPECT_EQ(Layer_FindById(&room_, seven), nullptr);
    EXPECT_EQ(first->layer, -1);
}

TEST_F(LayerRoomTest, TheLayerVariableSeesNamedLayersOnlyAndMovesTheInstance) {
    Variable_RegisterInstanceList();
    const BuiltinVariable* layerVariable = Variable_BuiltIn_Entry(Variable_BuiltIn_Find("layer"));
    const BuiltinVariable* depthVariable = Variable_BuiltIn_Entry(Variable_BuiltIn_Find("depth"));
    ASSERT_TRUE(layerVariable && depthVariable);
    // The getters and setters are given an instance but no room, so the room they work on has to
    // be the current one.
    Room_SetCurrent(&room_);
    CLayer* named = Layer_Create(&room_, 5, "Named");
    CInstance* instance = Unplaced(3);
    Layer_AddInstance(&room_, instance);
    ScriptValue value = ScriptValue::FromReal(0);
    // The instance does have a layer id of its own at this point, but scripts are shown -1 for a
    // dynamic layer.
    ASSERT_TRUE(layerVariable->getter(instance, 0, &value));
    EXPECT_EQ(value.real, -1);  // on a dynamic layer

    ScriptValue id = ScriptValue::FromReal(named->id);
    // Assigning the variable takes the instance off its old layer as well as putting it on the new
    // one, which empties and so removes the dynamic layer of depth 3.
    ASSERT_TRUE(layerVariable->setter(instance, 0, &id));
    EXPECT_EQ(Layer_FindInstanceLayer(&room_, instance->id), named->id);
    EXPECT_EQ(Layer_FindByDepth(&room_, 3, true), nullptr);  // the dynamic layer it left went
    ASSERT_TRUE(layerVariable->getter(instance, 0, &value));
    EXPECT_EQ(value.real, named->id);

    // Through the depth variable, alone on its layer, the layer follows.
    ScriptValue depth = ScriptValue::FromReal(-4.5);
    // The setter itself passes the change on to the layer, with no separate call to
    // Layer_InstanceDepthChanged. The layer's depth is whole, so -4.5 becomes -4.
    ASSERT_TRUE(depthVariable->setter(instance, 0, &depth));
    EXPECT_EQ(named->depth, -4);
}

TEST_F(LayerRoomTest, CreatingOnANamedLayerPutsTheInstanceOnIt) {
    Room_SetCurrent(&room_);
    CLayer* layer = Layer_Create(&room_, -20, "Instances");
    // Noted so that the check below can catch a detour: an instance first placed by depth and then
    // moved would have used up a layer id.
    const int32_t before = Layer_LastCreatedId;
    CInstance* instance = Command_InstanceCreateLayerName(0, 4, 5, "INSTANCES");
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->layer, layer->id);
    EXPECT_TRUE(instance->on_layer);
    // The depth is the layer's, since the call passes a position but no depth.
    EXPECT_EQ(instance->depth, -20);
    EXPECT_EQ(Layer_FindInstanceLayer(&room_, instance->id), layer->id);
    EXPECT_EQ(Layer_LastCreatedId, before);  // no dynamic layer was made on the way
    CInstance* byId = Command_InstanceCreateLayerId(0, 0, 0, layer->id);
    ASSERT_NE(byId, nullptr);
    EXPECT_EQ(layer->elements.count, 2);
    // An unknown name creates no instance on some other layer; the caller gets null and has to
    // expect it.
    EXPECT_EQ(Command_InstanceCreateLayerName(0, 0, 0, "missing"), nullptr);
}

TEST_F(LayerRoomTest, TheUpdateScrollsLayersAndAdvancesImagesAndTilemapFrames) {
    CLayer* layer = Layer_Create(&room_, 0, "moving");
    layer->hspeed = 2;
    layer->vspeed = -1;
    CLayerSpriteElement* sprite = Layer_SpritePool().Take();
    sprite->imageSpeed = 3;
    Layer_AddElement(&room_, layer, sprite, true);
    CLayerTilemapElement* tilemap = Layer_TilemapPool().Take();
    tilemap->tileset = 77;  // no such background: the frame stays
    tilemap->frame = 5;
    Layer_AddElement(&room_, layer, tilemap, true);
    // One update adds the speeds once: x goes from 0 to 2 and y from 0 to -1. For the image the
    // test asks just for an advance, not for an exact amount.
    room_.UpdateLayers();
    EXPECT_EQ(layer->x, 2);
    EXPECT_EQ(layer->y, -1);
    EXPECT_GT(sprite->imageIndex, 0);
    EXPECT_EQ(tilemap->frame, 5);
}

}  // namespace
}  // namespace roomtest
