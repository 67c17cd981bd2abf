// The tilemap and tile builtins: their messages as a table against a whole tilemap, one without
// words and one without a tileset; cells by coordinate and by pixel; words with bit 31; the tile
// words' bits; tile elements; sizes that give no words; masks and the frame; the room guard of
// every builtin of the family.
#include <cmath>
#include <set>
#include <string>

#include "assets/Background_Table.h"
#include "room/Test_LayerBuiltinSupport.h"

namespace roomtest {
namespace {

// Builds a small image in memory, loads its backgrounds as tilesets, and puts three tilemaps on
// one layer that the tests then drive through the builtins by name. A test checks the number
// answered, the text raised as an error and the text printed to the console, and looks into the
// element itself where the answer alone can't tell. The background table, the current room and the
// global mask live outside the fixture, so tilesets must be loaded before use and freed
// afterwards. The registration test at the end uses no fixture and starts from an empty function
// table.
struct TilesetInfo {
    uint32_t tileWidth, tileHeight, tileCount;
};

// Order matters in the constructor: the tilesets and the layer must exist before Create is called,
// because Create reads layer_->id and the tilemaps name the tilesets by background number.
class TilemapBuiltins : public LayerBuiltinTest {
protected:
    TilemapBuiltins() {
        // The position in this list is the background number the tests pass. Background 0 has
        // tiles of unequal width and height, so swapped axes show up: a 10 x 10 map of it covers
        // 160 x 80 pixels. Its 8 tiles make 7 the last valid index.
        LoadTilesets({{16, 8, 8}, {3, 3, 4}, {0, 8, 4}});  // the last addresses no pixel
        layer_ = Layer_Create(&room_, 0, "Ground");
        whole_ = Create(0, 10, 10);
        // A width of 0 times a height of 10 leaves no cells, so this element exists and can be
        // found but has no words behind it.
        corrupt_ = Create(0, 0, 10);
        orphan_ = Create(5, 2, 2);  // background 5 does not exist
    }
    // The background table outlives the fixture object, so it is emptied here and the next test
    // loads its own three sets.
    ~TilemapBuiltins() override { Background_FreeAll(); }

    // Backgrounds 0, 1, ... with these tilesets (2 frames per tile, no texture page).
    void LoadTilesets(const std::vector<TilesetInfo>& sets) {
        // The chunk starts with a count and one reference per background, and the bodies follow.
        // The references are written before their targets exist, so each gets a label first, which
        // the second loop marks once the body's place is known.
        qxwriter::ImageWriter writer;
        qxwriter::ChunkBody& body = writer.AddChunk("BGND");
        std::vector<qxwriter::Label> entries;
        body.U32(uint32_t(sets.size()));
        for (size_t k = 0; k < sets.size(); ++k) {
            entries.push_back(writer.NewLabel());
            body.Ref(entries.back());
        }
        for (size_t k = 0; k < sets.size(); ++k) {
            const TilesetInfo& set = sets[k];
            // The mark must come directly before the first field of the body, since the reference
            // written earlier resolves to this spot.
            body.Mark(entries[k]);
            body.StringRef("tiles");
            for (uint32_t v : {0u, 0u, 0u, 0u}) body.U32(v);  // flags and no page
            for (uint32_t v : {2u, set.tileWidth, set.tileHeight, 0u, 0u, 4u, 2u, set.tileCount, 0u}) body.U32(v);
            body.U32(1000);  // frame time, low and high words
            body.U32(0);
            // Two words per tile, in step with two frames per tile: the set of 8 tiles writes 16
            // words, numbered 0 to 15.
            for (uint32_t i = 0; i < set.tileCount * 2; ++i) body.U32(i);
        }
        // Strings are added after the last StringRef, and Build comes last, when nothing more is
        // written to the chunk.
        writer.AddStringChunk();
        // The bytes go to the fixture's image_ and not to a local, so they are still there after
        // this method returns. The readers below work on this same buffer.
        image_ = writer.Build();
        const uint32_t at = qxtest::ChunkBodyAt(image_, "BGND");
        ImageFault fault;
        ImageReader whole(image_.data(), uint32_t(image_.size()), fault);
        // The word just before a chunk's body holds its size, hence at - 4. The view is limited to
        // that size, so the loader gets the background chunk and not the whole image.
        ImageReader chunk = whole.View(at, qxtest::U32At(image_, at - 4), "BGND");
        Background_LoadChunk(chunk);
        // Fatal assertions need a function returning void, which is one reason to keep loading out
        // of the constructor. A failure here ends this method only; the constructor then goes on.
        ASSERT_EQ(fault.text, "");
        // Looking at the last background shows that the list was read to its end: with three sets
        // this is background 2 with 4 tiles.
        ASSERT_EQ(Background_Get(int32_t(sets.size()) - 1)->GetTileset().tileCount, int32_t(sets.back().tileCount));
    }

    // Width and height are in cells, x and y in pixels. The position is last here so that it can
    // default to 0, while the builtin wants it right after the layer. The result is the new
    // element's id.
    double Create(double tileset, double width, double height, double x = 0, double y = 0) {
        return Real("layer_tilemap_create", Reals({double(layer_->id), x, y, tileset, width, height}));
    }
    // Looks the element up anew at each call, so a test sees its present state. The cast is
    // unchecked: pass only the id of a tilemap that still exists.
    CLayerTilemapElement* Element(double id) {
        return static_cast<CLayerTilemapElement*>(Layer_FindElement(&room_, int32_t(id), nullptr));
    }

    CLayer* layer_;
    // Ids are kept as doubles because the builtins take and return reals; they are narrowed to
    // int32_t only for direct lookups.
    double whole_, corrupt_, orphan_;
};

// Each row gives the builtin, its arguments, the number answered, the error text and the console
// text. An answer of -1 proves little by itself, since tilemap_set gives it on success too, so the
// two texts carry the check. They are compared in full, including whether a line break ends them,
// which differs between the set and get builtins.
TEST_F(TilemapBuiltins, MessagesFollowTheTilemapsStateAndTheOrderOfTheCellTests) {
    const double missing = 4242, layer = layer_->id;
    // This is 2147483648 + 5, too large for int32_t but exact in a double. The index part, 5, is
    // below the 8 tiles of background 0, so the word passes the index test although its whole
    // value is far above 8.
    const double bit31 = 2147483653.0;  // index 5 and bit 31
    // Rows depend on earlier ones: the word stored at cell 9, 9 and the 100000 stored in orphan_
    // are read back further down. Some rows break two rules to fix the order of tests: x -1 with y
    // 20 reports x, and index 8 at pixel -1 is silent because the place is tested before the
    // index. Pixel 159.5, 79.5 lies in cell 9, 9, as 159.5 / 16 and 79.5 / 8 both fall just short
    // of 10, while pixel 160 is already outside.
    ExpectMessages({
        {"tilemap_set", {}, -1, "tilemap_set() - wrong number of arguments\n", ""},
        {"tilemap_set", {missing, 1, 0, 0}, -1, "", "tilemap_set() - couldn't find specified tilemap\n"},
        {"tilemap_set", {corrupt_, 1, 0, 0}, -1, "tilemap_set() - tilemap element corrupted\n", ""},
        {"tilemap_set", {whole_, 1, 10, 0}, -1, "", "tilemap_set() - x coordinate larger than tilemap width\n"},
        {"tilemap_set", {whole_, 1, -1, 20}, -1, "", "tilemap_set() - x coordinate smaller than 0\n"},
        {"tilemap_set", {whole_, 1, 0, -1}, -1, "", "tilemap_set() - y coordinate smaller than 0\n"},
        {"tilemap_set", {whole_, 1, 0, 10}, -1, "", "tilemap_set() - y coordinate larger than tilemap height\n"},
        {"tilemap_set", {whole_, 8, 0, 0}, -1, "", "tilemap_set() - tile index outside tile set count\n"},
        {"tilemap_set", {whole_, bit31, 9, 9}, -1, "", ""},
        {"tilemap_set", {orphan_, 100000, 1, 1}, -1, "", ""},  // no tileset: no index test
        {"tilemap_set_at_pixel", {whole_, 1, 0}, -1, "tilemap_set_at_pixel() - wrong number of arguments", ""},
        {"tilemap_set_at_pixel", {missing, 1, 0, 0}, -1, "",
         "tilemap_set_at_pixel() - couldn't find specified tilemap\n"},
        {"tilemap_set_at_pixel", {corrupt_, 1, 0, 0}, -1, "tilemap_set_at_pixel() - tilemap element corrupted\n", ""},
        {"tilemap_set_at_pixel", {orphan_, 1, 0, 0}, -1,
         "tilemap_set_at_pixel() - could not find tileset for this map\n", ""},
        {"tilemap_set_at_pixel", {whole_, 8, 0, 0}, -1, "",
         "tilemap_set_at_pixel() - tile index outside tile set count\n"},
        {"tilemap_set_at_pixel", {whole_, 8, -1, 0}, -1, "", ""},  // outside: silent
        {"tilemap_get", {missing, 0, 0}, -1, "", "tilemap_get() - couldn't find specified tilemap\n"},
        {"tilemap_get", {corrupt_, 0, 0}, -1, "tilemap_get() - tilemap element corrupted", ""},
        {"tilemap_get", {whole_, 3, 10}, -1, "", "tilemap_get() - y coordinate larger than tilemap height\n"},
        {"tilemap_get", {whole_, 9, 9}, bit31, "", ""},
        {"tilemap_get", {orphan_, 1, 1}, 100000, "", ""},
        {"tilemap_get", {whole_, 9}, -1, "tilemap_get() - wrong number of arguments", ""},
        {"tilemap_get_at_pixel", {missing, 0, 0}, -1, "", "tilemap_get_at_pixel() - couldn't find specified tilemap\n"},
        {"tilemap_get_at_pixel", {corrupt_, 0, 0}, -1, "tilemap_get_at_pixel() - tilemap element corrupted", ""},
        {"tilemap_get_at_pixel", {orphan_, 0, 0}, -1, "tilemap_get_at_pixel() - could not find tileset for this map",
         ""},
        {"tilemap_get_at_pixel", {whole_, 159.5, 79.5}, bit31, "", ""},
        {"tilemap_get_at_pixel", {whole_, 160, 0}, -1, "", ""},
        {"tilemap_get_cell_x_at_pixel", {corrupt_, 0, 0}, -1,
         "tilemap_get_cell_x_at_pixel() - tilemap element corrupted", ""},
        {"tilemap_get_cell_y_at_pixel", {orphan_, 0, 0}, -1,
         "tilemap_get_cell_y_at_pixel() - could not find tileset for this map", ""},
        {"tilemap_get_cell_y_at_pixel", {missing, 0, 0}, -1, "",
         "tilemap_get_cell_y_at_pixel() - couldn't find specified tilemap\n"},
        {"tilemap_get_cell_x_at_pixel", {whole_, 40, 17}, 2, "", ""},
        {"tilemap_get_cell_y_at_pixel", {whole_, 40, 17}, 2, "", ""},
        {"tilemap_get_tile_width", {orphan_}, -1, "tilemap_get_tile_width() - could not find tileset for this map", ""},
        {"tilemap_get_tile_height", {orphan_}, -1, "tilemap_get_tile_height() - could not find tileset for this map",
         ""},
        {"tilemap_get_tile_width", {whole_}, 16, "", ""},
        {"tilemap_get_tile_height", {whole_}, 8, "", ""},
        {"tilemap_get_tile_width", {missing}, -1, "", ""},
        {"tilemap_clear", {corrupt_, 1}, -1, "tilemap_clear() - tilemap element corrupted", ""},
        {"tilemap_clear", {missing, 1}, -1, "", ""},
        {"tilemap_draw", {missing, 0, 0}, -1, "", "tilemap_draw() - couldn't find specified tilemap\n"},
        {"tilemap_draw", {corrupt_, 0, 0}, -1, "tilemap_draw() - tilemap element corrupted", ""},
        {"draw_tile", {5, 1, 0, 0, 0}, -1, "", "draw_tile() - couldn't find specified tilemap\n"},
        {"draw_tile", {0, 8, 0, 0, 0}, -1, "", "draw_tile() - tile index outside tile set count\n"},
        {"draw_tile", {0, 7, 0, 0}, -1, "draw_tile() - wrong number of arguments", ""},
        {"tilemap_set_global_mask", {}, -1, "tilemap_set_global_mask() - wrong number of arguments", ""},
        {"tilemap_set_mask", {missing, 1}, -1, "", "tilemap_set_mask() - couldn't find specified tilemap\n"},
        {"tilemap_get_mask", {missing}, -1, "", "tilemap_get_mask() - couldn't find specified tilemap\n"},
        {"tilemap_get_frame", {missing}, -1, "", "tilemap_get_frame() - couldn't find specified tilemap\n"},
        {"layer_tilemap_get_id", {missing}, -1, "", "layer_tilemap_get_id() - specified tilemap not found\n"},
        {"layer_tilemap_exists", {missing, whole_}, 0, "", "layer_tilemap_exists() - specified tilemap not found\n"},
        {"layer_tilemap_exists", {layer, whole_}, 1, "", ""},
        {"layer_tilemap_create", {missing, 0, 0, 0, 1, 1}, -1, "",
         "layer_tilemap_create() - could not find specified layer in current room\n"},
        {"layer_tilemap_create", {layer}, -1, "layer_tilemap_create() - wrong number of arguments", ""},
        {"tilemap_get_width", {corrupt_}, 0, "", ""},
        {"tilemap_get_width", {whole_}, 10, "", ""},
        {"tilemap_get_x", {missing}, -1, "", ""},
        {"tilemap_x", {missing, 5}, -1, "", ""},
    });
}

TEST_F(TilemapBuiltins, SizesThatGiveNoWordsAreCorruptedEverywhere) {
    // Four ways to end up without words: a product of 0, a negative product of -50, 10000000000
    // cells, which doesn't fit in 32 bits, and 4294967296 cells from two negative sizes, a product
    // whose low 32 bits are all 0.
    const std::pair<double, double> sizes[] = {{0, 5}, {-5, 10}, {100000, 100000}, {-65536, -65536}};
    for (const auto& [width, height] : sizes) {
        const double id = Create(0, width, height);
        // Creation itself doesn't fail: a valid id comes back, and the lack of words shows only
        // when the tilemap is used.
        ASSERT_GE(id, 0);
        EXPECT_EQ(Element(id)->tiles, nullptr);
        // The width reads as 0 even where 100000 was asked for, so the size requested can't be
        // recovered from such an element.
        EXPECT_EQ(Real("tilemap_get_width", Reals({id})), 0) << width;
        // The setters are apart from the next loop because they take a fourth argument and their
        // message ends with a line break, which the others leave out.
        for (const char* name : {"tilemap_set", "tilemap_set_at_pixel"}) {
            const Said said = Say(name, Reals({id, 1, 0, 0}));
            EXPECT_EQ(said.error, std::string(name) + "() - tilemap element corrupted\n") << width;
        }
        for (const char* name : {"tilemap_get", "tilemap_get_at_pixel", "tilemap_get_cell_x_at_pixel",
                                 "tilemap_get_cell_y_at_pixel", "tilemap_draw"}) {
            const Said said = Say(name, Reals({id, 0, 0}));
            EXPECT_EQ(said.error, std::string(name) + "() - tilemap element corrupted") << width;
        }
        // Clearing takes an id and a word only, so it fits neither loop.
        EXPECT_EQ(Say("tilemap_clear", Reals({id, 1})).error, "tilemap_clear() - tilemap element corrupted");
    }
}

TEST_F(TilemapBuiltins, CellsAreReadAndWrittenAndClearedWhateverTheTileset) {
    // The word joins index 7, the last one background 0 allows, with a flag. The flag must not
    // count in the index test, or the word would be refused.
    EXPECT_EQ(Real("tilemap_set", Reals({whole_, 7 | TILE_MIRROR, 3, 4})), -1);  // -1 also when stored
    // Since the answer is -1 either way, the stored word is read straight from the cell before
    // tilemap_get is relied on for the same value.
    EXPECT_EQ(*Tilemap_Cell(*Element(whole_), 3, 4), 7 | TILE_MIRROR);
    EXPECT_EQ(Real("tilemap_get", Reals({whole_, 3, 4})), double(7 | TILE_MIRROR));
    // A cell refused leaves the word as it was.
    Call("tilemap_set", Reals({whole_, 1, 10, 4}));
    // Column 10 is refused and not pulled back to the last column: cell 9, 4 would otherwise hold
    // 1.
    EXPECT_EQ(Real("tilemap_get", Reals({whole_, 9, 4})), 0);
    // Clearing needs no tile index test.
    Call("tilemap_clear", Reals({whole_, 1000000}));
    // The words lie in one array of 10 x 10 = 100 entries. The value is far above the tile count
    // of 8, so tilemap_set would have turned it away.
    for (int32_t k = 0; k < 100; ++k) ASSERT_EQ(Element(whole_)->tiles[k], 1000000u);
    // A signed word with bit 31 and its unsigned form store the same pattern.
    Call("tilemap_set", Reals({whole_, -2147483643.0, 0, 0}));
    // -2147483643 + 4294967296 is 2147483653, so both name the same 32 bits. tilemap_get answers
    // with the unsigned reading, even though a negative number went in.
    EXPECT_EQ(Real("tilemap_get", Reals({whole_, 0, 0})), 2147483653.0);
}

TEST_F(TilemapBuiltins, PixelsMapThroughTheLayerAndTheSinglePrecisionRule) {
    // 32-pixel columns would need another tileset: 16-pixel ones at x 16 on a layer at x 16.
    const double map = Create(0, 4, 2, 16, 0);
    // The layer's offset adds to the tilemap's own: 16 + 16 puts the left edge at pixel 32, and
    // four columns of 16 end at 96.
    Call("layer_x", Reals({double(layer_->id), 16}));
    struct Case {
        // Pixels are held as float here, because the cases near a column's edge depend on single
        // precision.
        float x;
        double column;
    };
    // The cases sit on both sides of each limit. Pixel 47.9 is 15.9 from the edge, so column 0; 48
    // is 16 away, so column 1. Pixel 31.9 is -0.1 from the edge and must give -1, where plain
    // truncation of -0.1 / 16 would give column 0.
    for (const Case& c : {Case{31.9f, -1}, Case{32, 0}, Case{47.9f, 0}, Case{48, 1}, Case{95.9f, 3}, Case{96, -1}})
        EXPECT_EQ(Real("tilemap_get_cell_x_at_pixel", Reals({map, c.x, 0})), c.column) << c.x;
    // Only x is shifted by the layer: (50 - 32) / 16 gives column 1 and 9 / 8 gives row 1. The
    // read below uses another pixel of that same cell.
    Call("tilemap_set_at_pixel", Reals({map, 3, 50, 9}));
    EXPECT_EQ(*Tilemap_Cell(*Element(map), 1, 1), 3u);
    EXPECT_EQ(Real("tilemap_get_at_pixel", Reals({map, 63.5, 15.5})), 3);

    // Ten 3-pixel columns: the greatest float below 30 reads and writes column 9, yet the column
    // the rule gives for it is 10.
    Call("layer_x", Reals({double(layer_->id), 0}));
    // The layer has to be back at x 0 first, so that ten columns of 3 pixels end exactly at 30.
    const double narrow = Create(1, 10, 1);
    const float edge = std::nextafter(30.0f, 0.0f);
    // Don't assume that the column answered here is the cell the pixel builtins use. For this
    // pixel it is 10, one past the last column of the map, and tilemap_get would refuse it, while
    // reading and writing by pixel agree on column 9.
    EXPECT_EQ(Real("tilemap_get_cell_x_at_pixel", Reals({narrow, edge, 0})), 10);
    Call("tilemap_set_at_pixel", Reals({narrow, 2, edge, 0}));
    EXPECT_EQ(*Tilemap_Cell(*Element(narrow), 9, 0), 2u);
    EXPECT_EQ(Real("tilemap_get_at_pixel", Reals({narrow, edge, 0})), 2);

    // Tiles 0 pixels wide: no pixel maps to a cell, and none is read or written.
    const double flat = Create(2, 4, 4);
    // Filling with 1 makes mistakes visible: a stray read would answer 1 in place of -1, and a
    // stray write would leave a 2 behind.
    Call("tilemap_clear", Reals({flat, 1}));
    for (const float x : {-1.0f, 0.0f, 5.0f, 1e9f}) {
        EXPECT_EQ(Real("tilemap_get_at_pixel", Reals({flat, x, 2})), -1) << x;
        EXPECT_EQ(Real("tilemap_get_cell_x_at_pixel", Reals({flat, x, 2})), -1) << x;
        EXPECT_EQ(Real("tilemap_get_cell_y_at_pixel", Reals({flat, x, 2})), -1) << x;
        // Index 2 is valid for background 2, which has 4 tiles, and the map has words, so the
        // silence comes from the pixel lying outside and not from another test.
        const Said said = Say("tilemap_set_at_pixel", Reals({flat, 2, x, 2}));
        EXPECT_EQ(said.error + said.console, "") << x;
    }
    // None of the 4 x 4 words may have changed after the writes tried at four different x
    // positions.
    for (int32_t cell = 0; cell < 16; ++cell) EXPECT_EQ(Element(flat)->tiles[cell], 1u) << cell;
}

TEST_F(TilemapBuiltins, TileWordsKeepEveryBitAndAnswerSigned) {
    const double word = 5 | TILE_MIRROR | TILE_FLIP;
    const double bit31 = 2147483653.0;
    struct Case {
        const char* name;
        std::vector<double> args;
        double result;
    };
    // The setters change only their own bits, and the getters look only at theirs: a word with
    // just the mirror flag still counts as empty because its index is 0. A switch is on above 0.5,
    // so 0.5 clears the flag and 0.51 sets it. Results are signed, unlike those of tilemap_get:
    // index 3 with bit 31 comes back as -2147483645.
    const Case cases[] = {
        {"tile_get_empty", {word}, 0},
        {"tile_get_index", {word}, 5},
        {"tile_get_mirror", {word}, 1},
        {"tile_get_flip", {word}, 1},
        {"tile_get_rotate", {word}, 0},
        {"tile_get_empty", {double(TILE_MIRROR)}, 1},
        {"tile_get_index", {bit31}, 5},
        {"tile_set_empty", {word}, double(TILE_MIRROR | TILE_FLIP)},
        {"tile_set_index", {bit31, 3}, double(int32_t(0x80000003u))},
        {"tile_set_index", {word, 524288}, double(0x80000 | TILE_MIRROR | TILE_FLIP)},  // not masked
        {"tile_set_flip", {word, 0.5}, double(5 | TILE_MIRROR)},
        {"tile_set_flip", {5, 0.51}, double(5 | TILE_FLIP)},
        {"tile_set_mirror", {word, 0}, double(5 | TILE_FLIP)},
        {"tile_set_rotate", {5, 1}, double(5 | TILE_ROTATE)},
        {"tile_set_rotate", {-1, 0}, double(int32_t(~TILE_ROTATE))},
    };
    for (const Case& c : cases) {
        std::vector<ScriptValue> args;
        for (double a : c.args) args.push_back(ScriptValue::FromReal(a));
        EXPECT_EQ(Real(c.name, std::move(args)), c.result) << c.name << " " << c.args[0];
    }
    // The getters report themselves with the prefix tilemap_tile_get, not with the name they are
    // registered under; the setters use their registered name. Scripts' authors see these texts,
    // so they are fixed as they are.
    ExpectMessages({
        {"tile_set_empty", {}, -1, "tile_set_empty() - wrong number of arguments", ""},
        {"tile_set_index", {1}, -1, "tile_set_index() - wrong number of arguments", ""},
        {"tile_set_flip", {1}, -1, "tile_set_flip() - wrong number of arguments", ""},
        {"tile_set_mirror", {1, 2, 3}, -1, "tile_set_mirror() - wrong number of arguments", ""},
        {"tile_set_rotate", {}, -1, "tile_set_rotate() - wrong number of arguments", ""},
        {"tile_get_empty", {}, -1, "tilemap_tile_get_empty() - wrong number of arguments", ""},
        {"tile_get_index", {1, 2}, -1, "tilemap_tile_get_index() - wrong number of arguments", ""},
        {"tile_get_flip", {}, -1, "tilemap_tile_get_flip() - wrong number of arguments", ""},
        {"tile_get_mirror", {}, -1, "tilemap_tile_get_mirror() - wrong number of arguments", ""},
        {"tile_get_rotate", {}, -1, "tilemap_tile_get_rotate() - wrong number of arguments", ""},
    });
}

TEST_F(TilemapBuiltins, MasksAreUnsignedAndTheElementFieldsReadBack) {
    Call("tilemap_set_global_mask", Reals({0x0FFFFFFF}));
    EXPECT_EQ(Tilemap_GlobalMask, 0x0FFFFFFFu);
    // -1 wraps to 32 set bits, so it reads back as 4294967295 and not as -1.
    Call("tilemap_set_global_mask", Reals({-1}));
    EXPECT_EQ(Real("tilemap_get_global_mask", {}), 4294967295.0);
    Call("tilemap_set_mask", Reals({whole_, 4294967295.0}));
    EXPECT_EQ(Real("tilemap_get_mask", Reals({whole_})), 4294967295.0);
    // orphan_ still has its starting mask, with bit 31 clear. Neither the change to whole_ nor the
    // one to the global mask reaches it.
    EXPECT_EQ(Real("tilemap_get_mask", Reals({orphan_})), double(0x7FFFFFFF));

    // This replaces background 5, which doesn't exist, with 1. The fields are only stored and read
    // back here, with a fraction and a negative number to show that positions aren't rounded or
    // clipped.
    Call("tilemap_tileset", Reals({orphan_, 1}));
    Call("tilemap_x", Reals({orphan_, 2.5}));
    Call("tilemap_y", Reals({orphan_, -3}));
    EXPECT_EQ(Real("tilemap_get_tileset", Reals({orphan_})), 1);
    EXPECT_EQ(Real("tilemap_get_x", Reals({orphan_})), 2.5);
    EXPECT_EQ(Real("tilemap_get_y", Reals({orphan_})), -3);
    EXPECT_EQ(Real("tilemap_get_height", Reals({orphan_})), 2);
    EXPECT_EQ(Real("tilemap_get_frame", Reals({orphan_})), 0);
    // The family registers a getter for the frame but no setter, so the test writes the field
    // itself.
    Element(orphan_)->frame = 1;
    EXPECT_EQ(Real("tilemap_get_frame", Reals({orphan_})), 1);
}

TEST_F(TilemapBuiltins, TheTilemapNamedLikeItsLayerIsFoundAndADestroyedOneIsGone) {
    CLayer* loaded = Layer_Create(&room_, 5, "Tiles");
    CLayerTilemapElement* tilemap = Layer_TilemapPool().Take();
    // The lookup by layer name goes through the element's own name, so the element must carry the
    // same name as its layer. Create gives no such name, hence the element taken from the pool by
    // hand.
    tilemap->name = loaded->name;
    const int32_t id = Layer_AddElement(&room_, loaded, tilemap, true);
    // The case of the letters doesn't matter. That holds for the layer called Ground too, so the
    // -1 below is due to its unnamed tilemaps and not to the spelling.
    EXPECT_EQ(Real("layer_tilemap_get_id", {Text("TILES")}), id);
    EXPECT_EQ(Real("layer_tilemap_get_id", {Text("ground")}), -1);  // made by a script: no name

    // The destroy builtin for sprites removes a tilemap as well: it goes by the id and not by the
    // kind of element.
    Call("layer_sprite_destroy", Reals({whole_}));
    EXPECT_EQ(Say("tilemap_get", Reals({whole_, 0, 0})).console, "tilemap_get() - couldn't find specified tilemap\n");
    Call("layer_tilemap_destroy", Reals({corrupt_}));
    // A tilemap without words answers 0 for its width and a missing one answers -1, so this value
    // shows that the element is really gone.
    EXPECT_EQ(Real("tilemap_get_width", Reals({corrupt_})), -1);
}

TEST_F(TilemapBuiltins, DrawingATilemapOnAnInvisibleLayerIsNoError) {
    Call("layer_set_visible", Reals({double(layer_->id), 0}));
    const Said said = Say("tilemap_draw", Reals({whole_, 100, 50}));
    EXPECT_EQ(said.answer.real, -1);
    EXPECT_EQ(said.error, "");
    EXPECT_EQ(said.console, "");
    // draw_tile takes a background number and a tile word, with no tilemap or layer involved.
    // Index 7 is the last valid one, and the flip bit must be left out of the index test.
    EXPECT_EQ(Say("draw_tile", Reals({0, 7 | TILE_FLIP, 1, 0, 0})).console, "");
}

TEST_F(TilemapBuiltins, TileElementsAreMadeEditedAndFound) {
    // After the layer come x 4, y 5 and sprite 2; the last four numbers are the region, which the
    // test replaces later.
    const double id = Real("layer_tile_create", Reals({double(layer_->id), 4, 5, 2, 6, 7, 8, 9}));
    ASSERT_GE(id, 0);
    const auto* tile = static_cast<const CLayerTileElement*>(Layer_FindElement(&room_, int32_t(id), nullptr));
    EXPECT_TRUE(tile->bound);
    // Scale, alpha, blend and visibility aren't arguments of the create builtin, so these are the
    // values a new tile starts with. A blend of 4294967295 has its 32 bits set.
    const std::pair<const char*, double> fresh[] = {
        {"layer_tile_get_sprite", 2}, {"layer_tile_get_xscale", 1}, {"layer_tile_get_yscale", 1},
        {"layer_tile_get_blend", 4294967295.0}, {"layer_tile_get_alpha", 1}, {"layer_tile_get_x", 4},
        {"layer_tile_get_y", 5}, {"layer_tile_get_visible", 1},
    };
    for (const auto& [name, value] : fresh) EXPECT_EQ(Real(name, Reals({id})), value) << name;
    // Each row sets a value with the first builtin and reads it with the second. A blend of
    // 16777215.9 is cut to 0xFFFFFF, where rounding would give 0x1000000. Visibility counts 0.2 as
    // true, unlike the tile flags, which need more than 0.5.
    ExpectEdits(id, {
        {"layer_tile_change", 3, "layer_tile_get_sprite", 3},
        {"layer_tile_xscale", 2, "layer_tile_get_xscale", 2},
        {"layer_tile_yscale", -1.5, "layer_tile_get_yscale", -1.5},
        {"layer_tile_blend", 16777215.9, "layer_tile_get_blend", 0xFFFFFF},
        {"layer_tile_alpha", 0.5, "layer_tile_get_alpha", 0.5},
        {"layer_tile_x", -8, "layer_tile_get_x", -8},
        {"layer_tile_y", 12.25, "layer_tile_get_y", 12.25},
        {"layer_tile_visible", 0, "layer_tile_get_visible", 0},
        {"layer_tile_visible", 0.2, "layer_tile_get_visible", 1},
    });
    Call("layer_tile_region", Reals({id, 1, 2, 3, 4}));
    int32_t index = -1;
    // The answer is an array, so the builtin is called through its table index instead of the
    // helper that returns a plain number.
    ASSERT_TRUE(Code_Function_Find("layer_tile_get_region", index));
    ScriptValue arg = ScriptValue::FromReal(id);
    ScriptValue* args[] = {&arg};
    // Starting from undefined makes sure that the array kind checked below was set by the call.
    ScriptValue region = ScriptValue::OfKind(VALUE_UNDEFINED);
    Code_CallBuiltin(nullptr, nullptr, region, 1, index, args);
    ASSERT_EQ(region.Kind(), uint32_t(VALUE_ARRAY));
    ASSERT_EQ(region.arr->rows[0].length, 4);
    for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(region.arr->rows[0].items[k].real, k + 1);
    // The array belongs to the caller and is released by hand, after its last read.
    region.FreePayload();

    // One argument: any element; two: a tile on that layer.
    const double sprite = Real("layer_sprite_create", Reals({double(layer_->id), 0, 0, 0}));
    EXPECT_EQ(Real("layer_tile_exists", Reals({sprite})), 1);
    EXPECT_EQ(Real("layer_tile_exists", Reals({double(layer_->id), sprite})), 0);
    EXPECT_EQ(Real("layer_tile_exists", Reals({double(layer_->id), id})), 1);
    EXPECT_EQ(Real("layer_tile_exists", Reals({4242, id})), 0);
    // The destroy row must stay near the end: the id is valid up to there, and the last row then
    // reads 0 where x was -8. Failed calls don't share one answer: most numeric getters here give
    // 0, the region gives -1.
    ExpectMessages({
        {"layer_tile_exists", {}, 0, "layer_tile_exists() - takes one or two parameters", ""},
        {"layer_tile_exists", {1, 2, 3}, 0, "layer_tile_exists() - takes one or two parameters", ""},
        {"layer_tile_create", {4242, 0, 0, 0, 0, 0, 1, 1}, -1, "",
         "layer_tile_create() - could not find specified layer in current room\n"},
        {"layer_tile_create", {1}, -1, "layer_tile_create() - wrong number of arguments", ""},
        {"layer_tile_region", {id}, -1, "layer_tile_region() - wrong number of arguments", ""},
        {"layer_tile_get_region", {4242}, -1, "", ""},
        {"layer_tile_get_blend", {4242}, 0, "", ""},
        {"layer_tile_get_visible", {sprite}, 0, "", ""},
        {"layer_tile_get_sprite", {}, -1, "layer_tile_get_sprite() - wrong number of arguments", ""},
        {"layer_tile_visible", {id}, -1, "layer_tile_visible() - wrong number of arguments", ""},
        {"layer_tile_destroy", {id}, -1, "", ""},
        {"layer_tile_get_x", {id}, 0, "", ""},
    });
}

TEST_F(TilemapBuiltins, WithoutAnyRoomTheBuiltinsSayTheRoomIsInvalid) {
    // The fixture has already made its tilemaps, so whole_ still names an existing element. Only
    // the current room is missing, and that must be noticed before the id is looked up.
    Room_SetCurrent(nullptr);
    ExpectMessages({
        {"tilemap_set", {whole_, 1, 0, 0}, -1, "", "tilemap_set() - room is invalid\n"},
        {"tilemap_get_width", {whole_}, -1, "", "tilemap_get_width() - room is invalid\n"},
        {"layer_tilemap_create", {0, 0, 0, 0, 1, 1}, -1, "", "layer_tilemap_create() - room is invalid\n"},
        {"layer_tile_exists", {0}, 0, "", "layer_tile_exists() - room is invalid\n"},
        {"layer_sprite_get_x", {0}, 0, "", "layer_sprite_get_x() - room is invalid\n"},
        {"layer_background_destroy", {0}, -1, "", "layer_background_destroy() - room is invalid\n"},
        {"tile_get_index", {5}, 5, "", ""},  // words need no room
    });
}

// Every builtin of the family that reaches into a room, each given zeros: the line, and nothing
// else said. The tile-word builtins, the target room, the forced depth, the global mask and
// draw_tile need no room.
TEST_F(TilemapBuiltins, EveryBuiltinThatNeedsARoomSaysSoWithoutOne) {
    Room_SetCurrent(nullptr);
    const std::set<std::string> roomless = {
        "layer_set_target_room",   "layer_get_target_room",   "layer_reset_target_room",
        "layer_force_draw_depth",  "layer_is_draw_depth_forced", "layer_get_forced_depth",
        "tilemap_set_global_mask", "tilemap_get_global_mask", "draw_tile",
    };
    int32_t checked = 0;
    // Walking the function table, and not a list of names, means that a builtin added to the
    // family is tested here without further work, unless it is named as roomless.
    for (int32_t i = 0; i < Code_Function_Table().count; ++i) {
        const char* name = nullptr;
        BuiltinRoutine routine = nullptr;
        int32_t argCount = 0;
        uint8_t flag = 0;
        Code_Function_GetInfo(i, name, routine, argCount, flag);
        // rfind with position 0 tests for a prefix. It skips tile_get_index but not tilemap_get,
        // whose fifth letter differs, nor layer_tile_x, where the word comes later.
        if (roomless.count(name) || std::string(name).rfind("tile_", 0) == 0) continue;
        // As many zeros as the registered count, so the call isn't stopped by the argument test
        // before it reaches the room. The count must not be negative, as it becomes the size of
        // the vector.
        const Said said = Say(name, std::vector<ScriptValue>(size_t(argCount), ScriptValue::FromReal(0)));
        EXPECT_EQ(said.console, std::string(name) + "() - room is invalid\n") << name;
        EXPECT_EQ(said.error, "") << name;
        ++checked;
    }
    // 125 in total. Without this check a loop that skipped too much would still pass, and it has
    // to be adjusted when a builtin is added.
    EXPECT_EQ(checked, 144 - 10 - 9);  // less the ten tile-word builtins and the nine above
}

TEST(LayerRegistration, All144NamesRegisterInOrderWithTheirCountsAndFlagOne) {
    // The reset must come first: the table is then empty, so the family starts at index 0 and the
    // position in the list equals the index in the table.
    Runner_ResetModules();
    Layer_InitFunctions();
    // The order is part of the check, so a new builtin belongs at the place where it is
    // registered. The number is the registered argument count, which isn't always the only one
    // accepted: layer_tile_exists has 2 but also takes one.
    const std::pair<const char*, int32_t> names[] = {
        {"layer_get_id", 1}, {"layer_get_depth", 1}, {"layer_create", 2}, {"layer_destroy", 1},
        {"layer_add_instance", 2}, {"layer_remove_instance", 2}, {"layer_has_instance", 2},
        {"layer_set_visible", 2}, {"layer_get_visible", 1}, {"layer_exists", 1}, {"layer_x", 2}, {"layer_y", 2},
        {"layer_get_x", 1}, {"layer_get_y", 1}, {"layer_hspeed", 2}, {"layer_vspeed", 2}, {"layer_get_hspeed", 1},
        {"layer_get_vspeed", 1}, {"layer_script_begin", 2}, {"layer_script_end", 2}, {"layer_shader", 2},
        {"layer_get_script_begin", 1}, {"layer_get_script_end", 1}, {"layer_get_shader", 1},
        {"layer_set_target_room", 1}, {"layer_get_target_room", 0}, {"layer_reset_target_room", 0},
        {"layer_get_all", 0}, {"layer_get_all_elements", 1}, {"layer_get_name", 1}, {"layer_depth", 2},
        {"layer_get_element_layer", 1}, {"layer_get_element_type", 1}, {"layer_element_move", 2},
        {"layer_force_draw_depth", 2}, {"layer_is_draw_depth_forced", 0}, {"layer_get_forced_depth", 0},
        {"layer_background_get_id", 1}, {"layer_background_exists", 2}, {"layer_background_create", 2},
        {"layer_background_destroy", 1}, {"layer_background_visible", 2}, {"layer_background_get_visible", 1},
        {"layer_background_change", 2}, {"layer_background_get_sprite", 1}, {"layer_background_htiled", 2},
        {"layer_background_get_htiled", 1}, {"layer_background_vtiled", 2}, {"layer_background_get_vtiled", 1},
        {"layer_background_xscale", 2}, {"layer_background_get_xscale", 1}, {"layer_background_yscale", 2},
        {"layer_background_get_yscale", 1}, {"layer_background_blend", 2}, {"layer_background_get_blend", 1},
        {"layer_background_alpha", 2}, {"layer_background_get_alpha", 1}, {"layer_background_index", 2},
        {"layer_background_get_index", 1}, {"layer_background_speed", 2}, {"layer_background_get_speed", 1},
        {"layer_sprite_get_id", 2}, {"layer_sprite_exists", 2}, {"layer_sprite_create", 4},
        {"layer_sprite_destroy", 1}, {"layer_sprite_change", 2}, {"layer_sprite_get_sprite", 1},
        {"layer_sprite_index", 2}, {"layer_sprite_get_index", 1}, {"layer_sprite_speed", 2},
        {"layer_sprite_get_speed", 1}, {"layer_sprite_xscale", 2}, {"layer_sprite_get_xscale", 1},
        {"layer_sprite_yscale", 2}, {"layer_sprite_get_yscale", 1}, {"layer_sprite_angle", 2},
        {"layer_sprite_get_angle", 1}, {"layer_sprite_blend", 2}, {"layer_sprite_get_blend", 1},
        {"layer_sprite_alpha", 2}, {"layer_sprite_get_alpha", 1}, {"layer_sprite_x", 2}, {"layer_sprite_get_x", 1},
        {"layer_sprite_y", 2}, {"layer_sprite_get_y", 1},
        {"layer_tilemap_get_id", 1}, {"layer_tilemap_exists", 2}, {"layer_tilemap_create", 6},
        {"layer_tilemap_destroy", 1}, {"tilemap_tileset", 2}, {"tilemap_x", 2}, {"tilemap_y", 2},
        {"tilemap_set", 4}, {"tilemap_set_at_pixel", 4}, {"tilemap_get_tileset", 1}, {"tilemap_get_tile_width", 1},
        {"tilemap_get_tile_height", 1}, {"tilemap_get_width", 1}, {"tilemap_get_height", 1}, {"tilemap_get_x", 1},
        {"tilemap_get_y", 1}, {"tilemap_get", 3}, {"tilemap_get_at_pixel", 3}, {"tilemap_get_cell_x_at_pixel", 3},
        {"tilemap_get_cell_y_at_pixel", 3}, {"tilemap_clear", 2}, {"tilemap_draw", 3}, {"draw_tile", 5},
        {"tilemap_set_global_mask", 1}, {"tilemap_get_global_mask", 0}, {"tilemap_set_mask", 2},
        {"tilemap_get_mask", 1}, {"tilemap_get_frame", 1},
        {"tile_set_empty", 1}, {"tile_set_index", 2}, {"tile_set_flip", 2}, {"tile_set_mirror", 2},
        {"tile_set_rotate", 2}, {"tile_get_empty", 1}, {"tile_get_index", 1}, {"tile_get_flip", 1},
        {"tile_get_mirror", 1}, {"tile_get_rotate", 1},
        {"layer_tile_exists", 2}, {"layer_tile_create", 8}, {"layer_tile_destroy", 1}, {"layer_tile_region", 5},
        {"layer_tile_get_region", 1}, {"layer_tile_change", 2}, {"layer_tile_get_sprite", 1},
        {"layer_tile_xscale", 2}, {"layer_tile_get_xscale", 1}, {"layer_tile_yscale", 2},
        {"layer_tile_get_yscale", 1}, {"layer_tile_blend", 2}, {"layer_tile_get_blend", 1},
        {"layer_tile_alpha", 2}, {"layer_tile_get_alpha", 1}, {"layer_tile_x", 2}, {"layer_tile_get_x", 1},
        {"layer_tile_y", 2}, {"layer_tile_get_y", 1}, {"layer_tile_visible", 2}, {"layer_tile_get_visible", 1},
    };
    // This guards the list itself, and the next line guards the table. With both at 144, the loop
    // below leaves no registered builtin unchecked.
    ASSERT_EQ(std::size(names), 144u);
    EXPECT_EQ(Code_Function_Table().count, 144);
    for (size_t i = 0; i < std::size(names); ++i) {
        const char* name = nullptr;
        BuiltinRoutine routine = nullptr;
        // -99 isn't a count in the list, so an entry that leaves the value untouched fails the
        // comparison.
        int32_t argCount = -99;
        uint8_t flag = 0;
        Code_Function_GetInfo(int32_t(i), name, routine, argCount, flag);
        EXPECT_STREQ(name, names[i].first) << i;
        EXPECT_EQ(argCount, names[i].second) << names[i].first;
        EXPECT_EQ(flag, 1) << names[i].first;
        EXPECT_NE(routine, nullptr) << names[i].first;
    }
    // Leaves no registrations behind for tests that run later in the same process.
    Runner_ResetModules();
}

}  // namespace
}  // namespace roomtest
