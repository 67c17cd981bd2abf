// Layers and elements: the depth order on insertion and re-ordering, merging dynamic layers,
// ids, lookups by name, destroying elements and their layers, what an element owns, and binding
// instance elements.
#include "room/Test_LayerSupport.h"

namespace roomtest {
namespace {

// Checks the ordered layer list of a room, the elements on those layers and the pools both come
// from. A test makes layers in the fixture's room, or in a fresh room for each table row, then
// takes an element from the pool of its kind, fills it in and adds it. The add gives the id by
// which later calls find, bind, move or remove the element. Results are read back through the
// lookups and by walking the lists in order. The layer id counter and the pools are shared by all
// rooms, so tests that need exact numbers set or free them first.
TEST_F(LayerTest, InsertingAtADepthInUseGoesAfterTheLayersOfThatDepth) {
    CLayer* a = Layer_Create(&room_, 10, "a");
    CLayer* b = Layer_Create(&room_, 10, "b");
    CLayer* near = Layer_Create(&room_, -5, nullptr);
    CLayer* c = Layer_Create(&room_, 10, "c");
    CLayer* far = Layer_Create(&room_, 20, nullptr);
    EXPECT_EQ(Order(room_), (std::vector<std::pair<int32_t, int32_t>>{
                                {near->id, -5}, {a->id, 10}, {b->id, 10}, {c->id, 10}, {far->id, 20}}));
    EXPECT_EQ(Layer_FindById(&room_, b->id), b);
    EXPECT_EQ(Layer_FindByDepth(&room_, 10, false), a);
    EXPECT_EQ(Layer_FindByDepth(&room_, 10, true), nullptr);
}

// The place among equal depths depends on the direction of the move, unlike insertion, which goes
// after them. Going nearer, a layer lands before the first layer whose depth is not less than the
// new one; going further, it lands before the first whose depth is greater.
TEST_F(LayerTest, SetDepthPlacesBeforeEqualDepthsGoingNearerAndAfterThemGoingFurther) {
    struct Case {
        int32_t moved;  // index into the layers of depths 0, 10, 10, 20
        int32_t depth;
        std::vector<int32_t> order;  // indices, first to last
    };
    const Case cases[] = {
        {3, 10, {0, 3, 1, 2}},  // nearer: before the two of depth 10
        {0, 10, {1, 2, 0, 3}},  // further: after them
        {0, 30, {1, 2, 3, 0}},  // past the end
        {3, -1, {3, 0, 1, 2}},  // to the front
        {1, 5, {0, 1, 2, 3}},   // nearer but already in place
        {2, 15, {0, 1, 2, 3}},  // further but already in place
    };
    for (const Case& c : cases) {
        // Each row needs its own room, since a move changes the order the next row would start
        // from. The depths are created in ascending order and equal ones go after each other, so
        // index k is also the starting place in the list.
        CRoom room;
        CLayer* layers[4];
        const int32_t depths[4] = {0, 10, 10, 20};
        for (int k = 0; k < 4; ++k) layers[k] = Layer_Create(&room, depths[k], nullptr);
        // Merging is asked for, yet all four layers remain even when two share depth 10, because
        // Layer_Create made them and not Layer_CreateDynamic.
        Layer_SetDepth(&room, layers[c.moved], c.depth, true);
        // Ids are handed out at run time, so the expected indices are turned into ids before
        // comparing.
        std::vector<int32_t> expected;
        for (int32_t k : c.order) expected.push_back(layers[k]->id);
        std::vector<int32_t> got;
        for (const auto& [id, depth] : Order(room)) got.push_back(id);
        EXPECT_EQ(got, expected) << "layer " << c.moved << " to " << c.depth;
        EXPECT_EQ(layers[c.moved]->depth, c.depth);
    }
}

// Both rows move the layer at 100 onto the depth of the one at 200. With merging, its elements are
// carried over and the moved layer is destroyed; without it, two dynamic layers share the depth.
TEST_F(LayerTest, DynamicLayersMergeOnlyWhenAsked) {
    for (bool merge : {true, false}) {
        CRoom room;
        CLayer* hundred = Layer_CreateDynamic(&room, 100);
        CLayer* twoHundred = Layer_CreateDynamic(&room, 200);
        CLayerSpriteElement* sprite = Layer_SpritePool().Take();
        const int32_t staying = Layer_AddElement(&room, twoHundred, sprite, true);
        CLayerSpriteElement* moving = Layer_SpritePool().Take();
        const int32_t moved = Layer_AddElement(&room, hundred, moving, true);
        // Copied before the move, because a merge destroys this layer and it must not be read
        // through the pointer afterwards.
        const int32_t hundredId = hundred->id;
        Layer_SetDepth(&room, hundred, 200, merge);
        if (merge) {
            EXPECT_EQ(Layer_FindById(&room, hundredId), nullptr);
            EXPECT_EQ(Order(room), (std::vector<std::pair<int32_t, int32_t>>{{twoHundred->id, 200}}));
            // The layer already at the depth survives, and the arriving element goes behind the
            // one it holds.
            EXPECT_EQ(ElementIds(twoHundred), (std::vector<int32_t>{staying, moved}));
            EXPECT_EQ(moving->layer, twoHundred);
        } else {
            // The move from 100 to 200 goes further, so the moved layer comes after the one
            // already there.
            EXPECT_EQ(Order(room), (std::vector<std::pair<int32_t, int32_t>>{{twoHundred->id, 200}, {hundredId, 200}}));
            EXPECT_EQ(ElementIds(hundred), (std::vector<int32_t>{moved}));
        }
        // The element keeps its id and its object in both cases; only the layer reported with it
        // differs.
        CLayer* found = nullptr;
        EXPECT_EQ(Layer_FindElement(&room, moved, &found), moving);
        EXPECT_EQ(found, merge ? twoHundred : hundred);
    }
}

TEST_F(LayerTest, RunTimeIdsFollowTheLargestLoadedIdInEveryRoom) {
    // Fixes the ids that follow: the three layers get 8, 9 and 10, although the second is dynamic
    // and in another room.
    Layer_MaxLoadedId = 7;
    CRoom other;
    EXPECT_EQ(Layer_Create(&room_, 0, "x")->id, 8);
    EXPECT_EQ(Layer_CreateDynamic(&other, 0)->id, 9);
    EXPECT_EQ(Layer_Create(&room_, 0, nullptr)->id, 10);
    // Element ids come from one counter for every room and kind.
    const int32_t first = Layer_AddElement(&room_, Layer_FindById(&room_, 8), Layer_TilePool().Take(), false);
    // Only the step of one is checked, since the test does not set the element counter as it does
    // the layer one. Room and kind both change between the two adds.
    EXPECT_EQ(Layer_AddElement(&other, Layer_FindById(&other, 9), Layer_SpritePool().Take(), false), first + 1);
}

TEST_F(LayerTest, NamesAreFoundWithoutRegardToCase) {
    // Depth 0 puts the layer without a name ahead of the others, so a search from the front has to
    // get past a null name.
    CLayer* unnamed = Layer_Create(&room_, 0, nullptr);
    CLayer* background = Layer_Create(&room_, 5, "Background");
    std::string name = "Instances";
    CLayer* instances = Layer_Create(&room_, 5, name.c_str());
    name = "changed";  // the layer keeps its own copy
    for (const char* text : {"Background", "BACKGROUND", "background"}) EXPECT_EQ(Layer_FindByName(&room_, text), background);
    EXPECT_EQ(Layer_FindByName(&room_, "instances"), instances);
    // The whole name has to match: nine of the ten letters are not enough.
    EXPECT_EQ(Layer_FindByName(&room_, "Backgroun"), nullptr);
    EXPECT_EQ(Layer_FindByName(&room_, ""), nullptr);
    // A null name finds nothing, even though a layer with a null name is in the room.
    EXPECT_EQ(Layer_FindByName(&room_, nullptr), nullptr);
    EXPECT_EQ(unnamed->name, nullptr);

    CLayerTilemapElement* tilemap = Layer_TilemapPool().Take();
    tilemap->name = background->name;
    Layer_AddElement(&room_, background, tilemap, false);
    EXPECT_EQ(Layer_FindElementByName(background, "BACKground"), tilemap);
    EXPECT_EQ(Layer_FindElementByName(background, nullptr), nullptr);
    EXPECT_EQ(Layer_FindElementByName(nullptr, "Background"), nullptr);
}

TEST_F(LayerTest, RemovingTheLastElementOfADynamicLayerDestroysItOnlyWhenAsked) {
    struct Case {
        bool viaRemove;
        bool destroyEmpty;
        bool dynamic;
        bool layerGone;
    };
    // The layer goes only in the first row, where a dynamic layer is emptied by
    // Layer_RemoveElement with the flag set. A fixed layer stays whatever the flag says. The last
    // row uses Layer_DestroyElement, which takes no flag and leaves even a dynamic layer empty in
    // place.
    const Case cases[] = {
        {true, true, true, true}, {true, false, true, false}, {true, true, false, false}, {false, true, true, false}};
    for (const Case& c : cases) {
        CRoom room;
        CLayer* layer = c.dynamic ? Layer_CreateDynamic(&room, 3) : Layer_Create(&room, 3, "fixed");
        // Taken now, because the layer may no longer exist when it is looked up below.
        const int32_t layerId = layer->id;
        CLayerElement* element = Layer_SpritePool().Take();
        const int32_t id = Layer_AddElement(&room, layer, element, true);
        if (c.viaRemove) Layer_RemoveElement(&room, id, c.destroyEmpty);
        else Layer_DestroyElement(&room, layer, element);
        EXPECT_EQ(Layer_FindElement(&room, id, nullptr), nullptr);
        EXPECT_EQ(Layer_FindById(&room, layerId) == nullptr, c.layerGone)
            << c.viaRemove << c.destroyEmpty << c.dynamic;
    }
}

TEST_F(LayerTest, DestroyingElementsFreesWhatTheyOwnAndNothingOfTheImage) {
    CLayer* layer = Layer_Create(&room_, 0, "map");
    std::vector<uint32_t> image = {1, 2, 3, 4};
    CLayerTilemapElement* inImage = Layer_TilemapPool().Take();
    // These words belong to the vector, so destroying the element must not free them. The next
    // tilemap has words made for it, which must be freed with it.
    inImage->tiles = image.data();
    inImage->width = inImage->height = 2;
    CLayerTilemapElement* owned = Layer_TilemapPool().Take();
    Tilemap_MakeWords(owned, 3, 3);
    CLayerBackgroundElement* background = Layer_BackgroundPool().Take();
    background->data = new LayerBackgroundData();
    for (CLayerElement* e : std::initializer_list<CLayerElement*>{inImage, owned, background})
        Layer_AddElement(&room_, layer, e, false);
    const int32_t id = layer->id;
    Layer_Destroy(&room_, id);
    // The sanitizer sees the owned words and data freed; the image's words stay as they were.
    EXPECT_EQ(image, (std::vector<uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(Layer_FindById(&room_, id), nullptr);
    EXPECT_EQ(room_.layers.list.count, 0);
    // The id map is emptied along with the list; an entry left behind would lead to an element
    // that is no longer on a layer.
    EXPECT_EQ(room_.layers.elementMap.Count(), 0);
}

TEST_F(LayerTest, TheLastFoundElementIsForgottenWhenDestroyed) {
    CLayer* layer = Layer_Create(&room_, 0, nullptr);
    const int32_t first = Layer_AddElement(&room_, layer, Layer_SpritePool().Take(), true);
    const int32_t second = Layer_AddElement(&room_, layer, Layer_SpritePool().Take(), true);
    CLayer* found = nullptr;
    CLayerElement* element = Layer_FindElement(&room_, second, &found);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(found, layer);
    // A successful lookup by id leaves its element in lastFound.
    EXPECT_EQ(room_.layers.lastFound, element);
    Layer_RemoveElement(&room_, second, false);
    // Removal has to clear this too, or the next lookup of the same id could answer with the
    // destroyed element.
    EXPECT_EQ(room_.layers.lastFound, nullptr);
    EXPECT_EQ(Layer_FindElement(&room_, second, nullptr), nullptr);
    EXPECT_NE(Layer_FindElement(&room_, first, nullptr), nullptr);
    // The lookup of the first element just above has set lastFound again, so this compares the
    // search of one layer with the search of the room.
    EXPECT_EQ(Layer_FindElementOnLayer(layer, first), room_.layers.lastFound);
    EXPECT_EQ(Layer_FindElementOnLayer(layer, second), nullptr);
}

TEST_F(LayerTest, AnInstanceElementBindsToItsInstanceTakingItOffItsEarlierLayer) {
    CInstance* instance = Unplaced(4);
    CLayer* first = Layer_Create(&room_, 0, "first");
    CLayer* second = Layer_Create(&room_, 1, "second");
    const int32_t earlier = ElementFor(first, instance->id);
    // No instance has this id. The element stays on the first layer throughout and shows what
    // happens to its neighbours.
    const int32_t missing = ElementFor(first, 999999);
    // Binding writes to the instance: its layer becomes the layer's id and on_layer is set.
    Layer_BindElement(&room_, first, Layer_FindElement(&room_, earlier, nullptr));
    EXPECT_EQ(instance->layer, first->id);
    EXPECT_TRUE(instance->on_layer);

    const int32_t later = ElementFor(second, instance->id);
    Layer_BindElement(&room_, second, Layer_FindElement(&room_, later, nullptr));
    EXPECT_EQ(instance->layer, second->id);
    // An instance is held by one element at a time, so binding the later one destroys the earlier
    // element and does not merely unbind it.
    EXPECT_EQ(Layer_FindElement(&room_, earlier, nullptr), nullptr);
    EXPECT_EQ(Layer_FindInstanceLayer(&room_, instance->id), second->id);

    // No such instance: it stays unbound.
    CLayerElement* orphan = Layer_FindElement(&room_, missing, nullptr);
    Layer_BindElement(&room_, first, orphan);
    EXPECT_FALSE(orphan->bound);

    // Moving the element carries the instance; unbinding lets it go.
    CLayerElement* bound = Layer_FindElement(&room_, later, nullptr);
    Layer_MoveElement(&room_, bound, first);
    EXPECT_EQ(instance->layer, first->id);
    // The moved element keeps its id and goes to the end, behind the one that never found its
    // instance.
    EXPECT_EQ(ElementIds(first), (std::vector<int32_t>{missing, later}));
    // Unbinding changes the instance and the bound mark but does not remove the element from its
    // layer.
    Layer_UnbindElement(bound);
    EXPECT_EQ(instance->layer, -1);
    EXPECT_FALSE(instance->on_layer);
    EXPECT_FALSE(bound->bound);
}

TEST_F(LayerTest, ParticleElementsLandOnADynamicLayerOfTheirDepthMadeWhenMissing) {
    // A fixed layer of the same depth is there to be passed over: with dynamicOnly set, the add
    // makes a dynamic layer beside it.
    CLayer* fixed = Layer_Create(&room_, 50, "fixed");
    CLayerParticleElement* element = Layer_NewParticleSystemElement();
    element->system = 3;
    const int32_t id = Layer_AddElementAtDepth(&room_, 50, element, true, true);
    CLayer* layer = nullptr;
    ASSERT_EQ(Layer_FindElement(&room_, id, &layer), element);
    EXPECT_NE(layer, fixed);
    EXPECT_TRUE(layer->dynamic);
    EXPECT_TRUE(element->bound);
    // Without dynamicOnly an existing layer of the depth is needed.
    CLayerElement* sprite = Layer_SpritePool().Take();
    // A refused add returns -1 and leaves the element with the caller, so the same sprite can be
    // added at depth 50 next.
    EXPECT_EQ(Layer_AddElementAtDepth(&room_, 60, sprite, true, false), -1);
    EXPECT_GE(Layer_AddElementAtDepth(&room_, 50, sprite, true, false), 0);
    // Two layers now have depth 50, and the fixed one, which was there first, is chosen.
    EXPECT_EQ(sprite->layer, fixed);
    // The particle element was alone on its dynamic layer, so the layer goes with it and only the
    // fixed one is left.
    Layer_RemoveElement(&room_, id, true);
    EXPECT_EQ(Order(room_), (std::vector<std::pair<int32_t, int32_t>>{{fixed->id, 50}}));
}

// Lookups given null answer null or -1, and the calls without a result must simply return. An
// unknown layer id is ignored in the same way.
TEST_F(LayerTest, NullArgumentsDoNothing) {
    EXPECT_EQ(Layer_Create(nullptr, 0, "x"), nullptr);
    EXPECT_EQ(Layer_FindById(nullptr, 1), nullptr);
    EXPECT_EQ(Layer_FindInstanceLayer(nullptr, 1), -1);
    EXPECT_EQ(Layer_AddElement(&room_, nullptr, nullptr, true), -1);
    Layer_SetDepth(&room_, nullptr, 3, true);
    Layer_Destroy(&room_, 12345);
    Layer_RemoveElement(nullptr, 0, true);
    Layer_DestroyAll(nullptr);
    EXPECT_EQ(Layer_FindElement(&room_, 0, nullptr), nullptr);
}

TEST_F(LayerTest, PoolsGrowByDoublingAndTakeBackWhatIsReturned) {
    // The counts below need pools that start empty. No layer has been made in this test's room, so
    // nothing still points into what is freed.
    Layer_FreePools();
    LayerPool<CLayer>& pool = Layer_LayerPool();
    CLayer* layer = pool.Take();
    // The first growth makes 32, and one of them is out.
    EXPECT_EQ(pool.FreeCount(), 31u);
    // A mark that must not reach whoever takes a layer from the pool next.
    layer->depth = 9;
    pool.Return(layer);
    EXPECT_EQ(pool.FreeCount(), 32u);
    std::vector<CLayer*> taken;
    // The first 32 use up what is free; the 33rd forces a growth of 64 and takes one of those,
    // leaving 63.
    for (int k = 0; k < 33; ++k) taken.push_back(pool.Take());
    EXPECT_EQ(pool.FreeCount(), 63u);  // the second growth made 64
    EXPECT_EQ(taken.front()->depth, 0);
    for (CLayer* l : taken) pool.Return(l);
}

}  // namespace
}  // namespace roomtest
