// A layer-format room drawn by the real runner on OpenGL (headless): a tiled, animated background
// sprite; a tilemap of an animated tileset with mirrored, flipped and rotated tiles; a sprite and
// a tile of an asset layer; instances with and without a draw event; a particle system; each on a
// layer of its own depth. Checked by pixels at chosen points and kept as a screenshot. Also the
// layers' scripts and depths around each pass and whom they run for, the forced depth, hidden
// layers, and a background without a sprite filling the whole port whatever its view.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "assets/Particle_Main.h"
#include "assets/Test_AssetImage.h"
#include "common/Test_LoopGame.h"
#include "common/Test_Screenshot.h"
#include "common/Test_Support.h"
#include "core/Event_Context.h"
#include "core/Object_Base.h"
#include "instance/Event_Perform.h"
#include "instance/Instance_Core.h"
#include "instance/Instance_IdMap.h"
#include "render/GR_ReadBack.h"
#include "render/GR_Shader.h"
#include "render/GR_Transform.h"
#include "room/Layer_Core.h"
#include "room/Layer_Draw.h"
#include "room/Layer_Room.h"
#include "room/Room_Run.h"
#include "room/Test_LayerPictures.h"
#include "room/Test_TilesetImage.h"
#include "room/Tilemap_Data.h"
#include "writer/Writer_Assets.h"
#include "writer/Writer_Pages.h"
#include "writer/Writer_Shaders.h"

namespace {

using namespace tilesettest;
using assettest::Solid;
using layertest::Layer;
using layertest::SpriteOf;
using looptest::CallBuiltin;

constexpr int32_t kWidth = 640, kHeight = 480;

// Straight RGBA for the pictures, 0xAARRGGBB as the screen holds them.
struct Colour {
    uint32_t rgba, screen;
};
constexpr Colour kNavy{0x000080FF, 0xFF000080}, kOlive{0x008000FF, 0xFF008000}, kOrange{0xFF8000FF, 0xFFFF8000},
    kPurple{0x800080FF, 0xFF800080}, kTeal{0x008080FF, 0xFF008080}, kPink{0xFF80C0FF, 0xFFFF80C0};
constexpr uint32_t kDrawnRed = 0xFFFF0000;  // the draw event's rectangle (script colour 0x0000FF)
// The particle's colour as scripts give it (0xBBGGRR) and as the screen holds it.
constexpr struct {
    int32_t script;
    uint32_t screen;
} kCyan{0xFFFF00, 0xFF00FFFF};
constexpr int32_t kSquareShape = 2;

enum Sprite : int32_t { kBack, kMark, kTileSprite, kPlain };
enum LayerId : int32_t { kBackLayer = 1, kTilesLayer = 2, kAssetsLayer = 3, kInstancesLayer = 4 };

// The left half purple, the right half teal.
qxwriter::Picture Halves() {
    qxwriter::Picture p = Solid(32, 32, kPurple.rgba);
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 16; x < 32; ++x) Put(p, x, y, kTeal.rgba);
    return p;
}

// A shader that drops red: what it draws keeps its texture's green and blue only.
const char* const kVertex = R"(#version 120
attribute vec3 in_Position;
attribute vec4 in_Colour;
attribute vec2 in_TextureCoord;
varying vec4 v_colour;
varying vec2 v_uv;
uniform mat4 vn_Matrices[5];
void main() {
    gl_Position = vn_Matrices[4] * vec4(in_Position, 1.0);
    v_colour = in_Colour;
    v_uv = in_TextureCoord;
}
)";
const char* const kNoRed = R"(#version 100
precision mediump float;
varying vec4 v_colour;
varying vec2 v_uv;
uniform sampler2D vn_BaseTexture;
void main() {
    gl_FragColor = texture2D(vn_BaseTexture, v_uv) * v_colour * vec4(0.0, 1.0, 1.0, 1.0);
}
)";

void AddShader(qxwriter::ImageWriter& w) {
    qxwriter::ShaderInfo info;
    info.name = "sh_no_red";
    info.texts[2] = kVertex;  // entry words 4 and 5
    info.texts[3] = kNoRed;
    info.attributes = {"in_Position", "in_Colour", "in_TextureCoord"};
    qxwriter::AddShaderChunk(w, {info});
}

// `pad` bytes after the texture chunk; with the chunk ahead of the rooms they move the rooms'
// tile words off a word boundary or onto one.
void AddPictures(qxwriter::ImageWriter& w, int32_t pad = 0, uint64_t tileFrameTime = 1000000) {
    qxwriter::TexturePacker packer(w, 256);
    qxwriter::AddSpriteChunk(w,
                             {SpriteOf("spr_back", packer, {Solid(16, 16, kNavy.rgba), Solid(16, 16, kOlive.rgba)}),
                              SpriteOf("spr_mark", packer, {Solid(20, 20, kOrange.rgba)}),
                              SpriteOf("spr_tile", packer, {Halves()}),
                              SpriteOf("spr_plain", packer, {Solid(12, 12, kPink.rgba)})},
                             true);
    qxwriter::BackgroundInfo tileset;
    tileset.name = "ts_tiles";
    tileset.page = packer.Add(TilesetPicture());
    tileset.tileset = Tileset(tileFrameTime);
    qxwriter::AddBackgroundChunk(w, {tileset});
    packer.AddPageEntryChunk();
    qxwriter::ChunkBody& pages = packer.AddTextureChunk();
    for (int32_t i = 0; i < pad; ++i) pages.U8(0);
}

// The tilemap at (100, 100): row 0 tile 1 plain, mirrored, flipped, rotated, mirrored and
// flipped, then tile 2, tile 3 and nothing; row 1 tile 3 throughout.
const uint32_t kRow0[] = {1, 1 | TILE_MIRROR, 1 | TILE_FLIP, 1 | TILE_ROTATE, 1 | TILE_MIRROR | TILE_FLIP, 2, 3, 0};

// Without a pad the pictures follow the rooms in the image; with one they come first, and the
// tileset keeps its first frame for a day.
looptest::GameSpec Spec(std::optional<int32_t> leadingPad = std::nullopt) {
    looptest::GameSpec spec;
    spec.majorVersion = 2;
    spec.objects = {looptest::ObjectSpec("obj_drawn", {{8, 0}}), looptest::ObjectSpec("obj_plain", {{0, 0}})};
    spec.scripts = {"scr_begin", "scr_end"};
    looptest::RoomSpecNamed room;
    room.name = "rm_layers";
    room.layerFormat = true;
    room.instances = {{160, 110, "obj_drawn", 100001}, {300, 100, "obj_plain", 100002}};

    qxwriter::RoomLayerInfo back = Layer("Back", kBackLayer, 1, 1000);
    back.sprite = kBack;
    back.htiled = back.vtiled = true;
    back.imageSpeed = 1;
    qxwriter::RoomLayerInfo tiles = Layer("Tiles", kTilesLayer, 4, 800);
    tiles.x = tiles.y = 100;
    tiles.tileset = 0;
    tiles.width = 8;
    tiles.height = 2;
    tiles.words.assign(std::begin(kRow0), std::end(kRow0));
    tiles.words.resize(16, 3);
    qxwriter::RoomLayerInfo assets = Layer("Assets", kAssetsLayer, 3, 600);
    qxwriter::RoomLayerSpriteInfo mark;
    mark.sprite = kMark;
    mark.x = 150;
    mark.y = 104;
    assets.sprites = std::vector{mark};
    qxwriter::RoomTileInfo tile;
    tile.x = 200;
    tile.y = 100;
    tile.background = kTileSprite;
    tile.left = 16;
    tile.width = 16;
    tile.height = 32;
    assets.tiles = std::vector{tile};
    qxwriter::RoomLayerInfo instances = Layer("Instances", kInstancesLayer, 2, 400);
    instances.instances = {100001, 100002};
    room.layers = {instances, assets, tiles, back};
    spec.rooms = {room};
    using Code = std::function<int32_t(const std::string&)>;
    if (leadingPad) {
        spec.leadingChunks = [pad = *leadingPad](qxwriter::ImageWriter& w, const Code&) { AddPictures(w, pad, 86400000000); };
        spec.chunks = [](qxwriter::ImageWriter& w, const Code&) { AddShader(w); };
        return spec;
    }
    spec.chunks = [](qxwriter::ImageWriter& w, const Code&) {
        AddPictures(w);
        AddShader(w);
    };
    return spec;
}

std::vector<uint32_t> Screen() {
    int32_t w = kWidth, h = kHeight;
    return GR_ReadBackbuffer(kWidth, kHeight, 0, 0, w, h);
}

uint32_t At(const std::vector<uint32_t>& screen, int32_t x, int32_t y) { return screen[size_t(y * kWidth + x)]; }

class LayerDrawing : public ::testing::Test {
protected:
    LayerDrawing() : game_(Spec()) {
        game_.On("obj_drawn_8_0", [this](CInstance* self, CInstance*) {
            drawnAt_.push_back(g_GRTransform.depth);
            CallBuiltin("draw_set_colour", self, self, {0x0000FF});
            CallBuiltin("draw_rectangle", self, self, {160, 110, 179, 129, 0});
        });
        game_.On("obj_plain_0_0", [](CInstance* self, CInstance*) { self->sprite_index = kPlain; });
        game_.On("scr_begin", [this](CInstance*, CInstance*) {
            scripts_.push_back("begin " + Where());
        });
        game_.On("scr_end", [this](CInstance*, CInstance*) { scripts_.push_back("end " + Where()); });
    }
    ~LayerDrawing() override {
        Layer_ForceDepth = false;
        Layer_ForcedDepth = 0;
    }

    // "<layer id> <event subtype> <drawing depth>" of the script running.
    static std::string Where() {
        return std::to_string(g_EventContext.objectIndex) + " " + std::to_string(g_EventContext.number) + " " +
               std::to_string(int32_t(g_GRTransform.depth));
    }
    // Every layer of the room gets the two scripts.
    static void GiveScripts() {
        for (CLayer* l = Room_Current()->layers.list.first; l; l = l->next) {
            l->beginScript = 0;
            l->endScript = 1;
        }
    }

    looptest::LoopGame game_;
    std::vector<std::string> scripts_;
    std::vector<float> drawnAt_;
};

TEST_F(LayerDrawing, EachLayerDrawsItsElementsOverTheDeeperOnes) {
    ASSERT_TRUE(game_.Start());
    CRoom* room = Room_Current();
    ASSERT_NE(room, nullptr);
    // A particle system between the assets and the instances, on the dynamic layer its depth
    // gives it: one still square, 16 pixels across, under the instance's rectangle.
    const int32_t system = Particle_SystemCreate();
    ParticleSystem_SetAutoUpdate(system, false);
    ParticleSystem_SetDepth(system, 500);
    ASSERT_NE(ParticleSystem_ElementId(system), -1);
    const int32_t square = Particle_TypeCreate();
    ParticleType_SetShape(square, kSquareShape);
    ParticleType_SetSize(square, 0.25f, 0.25f, 0, 0);
    ParticleType_SetColour1(square, kCyan.script);
    Particle_CreateParticles(system, 162, 118, square, 1);
    ASSERT_EQ(game_.Frames(1), 1);
    const std::vector<uint32_t> screen = Screen();
    qxtest::KeepScreenshot("layer_draw_order", screen, kWidth, kHeight);

    // What was drawn this frame: the background's and the tileset's frames as animated so far.
    const auto* back = static_cast<CLayerBackgroundElement*>(Layer_FindById(room, kBackLayer)->elements.first);
    const auto* tilemap = static_cast<CLayerTilemapElement*>(Layer_FindById(room, kTilesLayer)->elements.first);
    const uint32_t backColour = int32_t(std::floor(back->data->imageIndex)) % 2 ? kOlive.screen : kNavy.screen;
    ASSERT_GT(back->data->imageIndex, 0);  // it animates
    const bool secondFrame = tilemap->frame == 1;

    struct Point {
        int32_t x, y;
        uint32_t expected;
        const char* what;
    };
    const uint32_t tile1[4] = {kRed, kGreen, kBlue, kWhite};
    const Point points[] = {
        {5, 5, backColour, "the tiled background"},
        {630, 470, backColour, "the background tiled to the far corner"},
        {102, 102, secondFrame ? kYellow : tile1[0], "tile 1"},
        {106, 106, secondFrame ? kYellow : tile1[3], "tile 1's bottom right"},
        {110, 102, secondFrame ? kYellow : kGreen, "tile 1 mirrored: green top left"},
        {118, 102, secondFrame ? kYellow : kBlue, "tile 1 flipped: blue top left"},
        {126, 102, secondFrame ? kYellow : kBlue, "tile 1 rotated: blue top left"},
        {130, 102, secondFrame ? kYellow : kRed, "tile 1 rotated: red top right"},
        {134, 102, secondFrame ? kYellow : kWhite, "tile 1 mirrored and flipped: turned by 180 degrees"},
        {138, 106, secondFrame ? kYellow : kRed, "... red bottom right"},
        {142, 102, secondFrame ? kRed : backColour, "tile 2: nothing at frame 0"},
        {158, 101, backColour, "an empty cell"},
        {104, 112, kGrey, "row 1"},
        {152, 112, kOrange.screen, "the sprite element over the tilemap"},
        {168, 108, kOrange.screen, "the sprite element beside the rectangle"},
        {165, 115, kDrawnRed, "the instance's draw event over the particle and the sprite element"},
        {168, 122, kDrawnRed, "the instance's draw event over the particle"},
        {157, 116, kCyan.screen, "the particle over the sprite element"},
        {157, 124, kCyan.screen, "the particle below the sprite element"},
        {157, 127, backColour, "below the particle"},
        {208, 116, kTeal.screen, "the tile element's part of its sprite"},
        {198, 116, backColour, "the tile's sprite outside its part"},
        {305, 105, kPink.screen, "the instance without a draw event: its sprite"},
    };
    for (const Point& p : points)
        EXPECT_EQ(At(screen, p.x, p.y), p.expected) << p.what << " at " << p.x << "," << p.y << std::hex;
}

TEST_F(LayerDrawing, ScriptsRunAroundEachLayerDeepestFirstAtItsDepthOrTheForcedOne) {
    ASSERT_TRUE(game_.Start());
    GiveScripts();
    Layer_FindById(Room_Current(), kAssetsLayer)->visible = false;
    ASSERT_EQ(game_.Frames(1), 1);
    // The draw pass (subtype 0) in full; the instances' draw event inside the instance layer's.
    std::vector<std::string> drawPass;
    for (const std::string& line : scripts_)
        if (line.find(" 0 ") != std::string::npos) drawPass.push_back(line);
    const std::vector<std::string> expected = {"begin 1 0 1000", "end 1 0 1000", "begin 2 0 800", "end 2 0 800",
                                               "begin 4 0 400", "end 4 0 400"};
    EXPECT_EQ(drawPass, expected);
    ASSERT_EQ(drawnAt_.size(), 1u);
    EXPECT_EQ(drawnAt_[0], 400);
    // The other draw passes walk the layers too, with their own subtype (72 begin, 73 end, ...).
    int32_t beginPasses = 0;
    for (const std::string& line : scripts_) beginPasses += line.rfind("begin 1 72 ", 0) == 0;
    EXPECT_EQ(beginPasses, 1);

    scripts_.clear();
    drawnAt_.clear();
    Layer_ForceDepth = true;
    Layer_ForcedDepth = -77;
    ASSERT_EQ(game_.Frames(1), 1);
    for (const std::string& line : scripts_) {
        if (line.find(" 0 ") == std::string::npos) continue;
        EXPECT_NE(line.find(" 0 -77"), std::string::npos) << line;
    }
    ASSERT_EQ(drawnAt_.size(), 1u);
    EXPECT_EQ(drawnAt_[0], -77);
}

// Layer scripts run for the layers' own script instance, the script object model on or off:
// compiled scripts read their self's instance fields, which the global object lacks.
TEST_F(LayerDrawing, LayerScriptsRunForTheirScriptInstanceAlsoUnderTheObjectModel) {
    ASSERT_TRUE(game_.Start());
    ASSERT_NE(Layer_ScriptInstance, nullptr);
    struct Run {
        CInstance *self, *other;
        int32_t layer, kind;
    };
    std::vector<Run> ran;
    game_.On("scr_begin", [&](CInstance* self, CInstance* other) {
        ran.push_back({self, other, g_EventContext.objectIndex, self->m_objectKind});
    });
    for (bool objectModel : {false, true}) {
        ran.clear();
        ObjectModel_SetOn(objectModel);
        Layer_RunDrawScript(kBackLayer, 0, ev_draw, 0);
        ObjectModel_SetOn(false);
        ASSERT_EQ(ran.size(), 1u) << objectModel;
        EXPECT_EQ(ran[0].self, Layer_ScriptInstance) << objectModel;
        EXPECT_EQ(ran[0].other, Layer_ScriptInstance) << objectModel;
        EXPECT_EQ(ran[0].layer, kBackLayer) << objectModel;
        EXPECT_EQ(ran[0].kind, OBJECT_KIND_INSTANCE) << objectModel;
    }
}

TEST_F(LayerDrawing, AScriptThatDestroysItsLayerEndsThatLayerOnly) {
    ASSERT_TRUE(game_.Start());
    Layer_FindById(Room_Current(), kTilesLayer)->beginScript = 0;
    Layer_FindById(Room_Current(), kInstancesLayer)->endScript = 1;
    game_.On("scr_begin", [](CInstance*, CInstance*) {
        if (g_EventContext.number == 0) Layer_Destroy(Room_Current(), kTilesLayer);
    });
    ASSERT_EQ(game_.Frames(1), 1);
    EXPECT_EQ(Layer_FindById(Room_Current(), kTilesLayer), nullptr);
    const std::vector<uint32_t> screen = Screen();
    EXPECT_NE(At(screen, 104, 112), kGrey);            // the tilemap went with its layer
    EXPECT_EQ(At(screen, 305, 105), kPink.screen);     // the nearer layers were drawn
    EXPECT_EQ(drawnAt_.size(), 1u);
}

TEST_F(LayerDrawing, ALayersShaderDrawsThatLayerOnly) {
    ASSERT_TRUE(game_.Start());
    ASSERT_TRUE(Shader_Exists(0));
    Layer_FindById(Room_Current(), kTilesLayer)->shader = 0;
    Layer_FindById(Room_Current(), kTilesLayer)->beginScript = 0;
    Shader* during = nullptr;
    game_.On("scr_begin", [&](CInstance*, CInstance*) {
        if (g_EventContext.number == 0) during = Shader_Active();
    });
    ASSERT_EQ(game_.Frames(1), 1);
    EXPECT_EQ(during, Shader_Get(0));  // set before the begin script
    EXPECT_EQ(Shader_Active(), nullptr);
    const std::vector<uint32_t> screen = Screen();
    qxtest::KeepScreenshot("layer_draw_shader", screen, kWidth, kHeight);
    const bool secondFrame =
        static_cast<CLayerTilemapElement*>(Layer_FindById(Room_Current(), kTilesLayer)->elements.first)->frame == 1;
    EXPECT_EQ(At(screen, 106, 106), secondFrame ? 0xFF00FF00u : 0xFF00FFFFu);  // white without red
    EXPECT_EQ(At(screen, 104, 112), 0xFF008080u);                               // grey without red
    EXPECT_EQ(At(screen, 152, 112), kOrange.screen);  // the nearer layers draw without it
}

// The texture chunk ahead of the rooms, padded to each length modulo 4, leaves the tilemap's
// words at each offset modulo 4 in the image: every one loads and draws the same cells.
TEST(LayerDrawingWords, ATilemapDrawsTheSameWhereverItsWordsLieInTheImage) {
    std::vector<uint32_t> first;
    for (int32_t pad = 0; pad < 4; ++pad) {
        SCOPED_TRACE(pad);
        looptest::LoopGame game(Spec(pad));
        {
            // A load that fails ends the program; here it ends the case.
            const qxtest::ExitTrap trap;
            bool started = false;
            try {
                started = game.Start();
            } catch (const qxtest::ExitCalled&) {
            }
            ASSERT_TRUE(started) << game.Console();
        }
        ASSERT_EQ(game.Frames(1), 1);
        const std::vector<uint32_t> screen = Screen();
        EXPECT_EQ(At(screen, 104, 112), kGrey);   // row 1: tile 3
        EXPECT_EQ(At(screen, 106, 106), kWhite);  // tile 1's bottom right
        std::vector<uint32_t> cells;
        for (int32_t y = 100; y < 116; ++y)
            for (int32_t x = 100; x < 164; ++x) cells.push_back(At(screen, x, y));
        if (first.empty()) first = cells;
        EXPECT_TRUE(cells == first);
    }
}

// A background without a sprite is its colour over the whole port, wherever its view looks; a
// shader of its layer gets textured vertices (on the white texture) to draw it with.
TEST(LayerDrawingColour, ABackgroundWithoutASpriteFillsThePortWhateverTheView) {
    looptest::GameSpec spec;
    spec.majorVersion = 2;
    looptest::RoomSpecNamed room;
    room.name = "rm_colour";
    room.layerFormat = true;
    room.flags = 1;  // views enabled
    qxwriter::RoomViewInfo view;
    view.visible = true;
    view.xview = 5000;  // far outside the room
    view.yview = -3000;
    view.wview = 100;
    view.hview = 50;
    view.xport = view.yport = 0;
    view.wport = kWidth;
    view.hport = kHeight;
    room.views = {view};
    qxwriter::RoomLayerInfo colour = Layer("Colour", 1, 1, 100);
    colour.sprite = -1;
    colour.colour = 0xFF00C0FF;  // alpha 255, script colour 0x00C0FF: orange-yellow
    room.layers = {colour};
    spec.rooms = {room};
    spec.chunks = [](qxwriter::ImageWriter& w, const std::function<int32_t(const std::string&)>&) { AddShader(w); };
    looptest::LoopGame game(spec);
    ASSERT_TRUE(game.Start());
    for (const bool shaded : {false, true}) {
        SCOPED_TRACE(shaded);
        Layer_FindById(Room_Current(), 1)->shader = shaded ? 0 : -1;
        ASSERT_EQ(game.Frames(1), 1);
        const std::vector<uint32_t> screen = Screen();
        qxtest::KeepScreenshot(shaded ? "layer_draw_colour_shaded" : "layer_draw_colour", screen, kWidth, kHeight);
        for (int32_t y : {0, 240, kHeight - 1}) {
            for (int32_t x : {0, 320, kWidth - 1})
                EXPECT_EQ(At(screen, x, y), shaded ? 0xFF00C000u : 0xFFFFC000u) << x << "," << y << std::hex;
        }
    }
}

}  // namespace
