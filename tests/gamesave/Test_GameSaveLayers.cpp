// A layer-format game saved and loaded in a room of layers: a tiled background, a tilemap, an
// asset layer's sprite and an instance on its instance layer, seen through one view. The saved
// game holds none of the layers, so the loaded room takes its resource's: the same pixels show,
// the same layers answer, the view has a camera and a particle system an element in the room.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/Particle_Main.h"
#include "common/Test_BuiltinCall.h"
#include "common/Test_LoopGame.h"
#include "common/Test_Screenshot.h"
#include "data/Buffer_Core.h"
#include "data/Buffer_Table.h"
#include "instance/Instance_Core.h"
#include "render/GR_ReadBack.h"
#include "room/Layer_Core.h"
#include "room/Room_Camera.h"
#include "room/Room_Run.h"
#include "room/Test_LayerPictures.h"

namespace {

using calltest::Call;
using calltest::Num;
using looptest::CallBuiltin;

constexpr int32_t kWidth = 640, kHeight = 480;
constexpr uint32_t kDrawnRed = 0xFFFF0000;
using layertest::kSaveNavy;
using layertest::kSaveOrange;

looptest::GameSpec Spec() {
    looptest::GameSpec spec;
    spec.majorVersion = 2;
    spec.objects = {looptest::ObjectSpec("obj_drawn", {{8, 0}})};
    looptest::RoomSpecNamed room;
    room.name = "rm_layers";
    room.layerFormat = true;
    room.flags = 1;
    qxwriter::RoomViewInfo view;
    view.visible = true;
    room.views = {view};
    room.instances = {{160, 110, "obj_drawn", 100001}};
    room.layers = layertest::SaveRoomLayers(100001);
    // A persistent room of one background layer, kept in the saved game while another is current.
    looptest::RoomSpecNamed kept;
    kept.name = "rm_kept";
    kept.persistent = true;
    kept.layerFormat = true;
    kept.layers = {layertest::SaveRoomLayers(100001).back()};
    spec.rooms = {room, kept};
    spec.chunks = [](qxwriter::ImageWriter& w, const std::function<int32_t(const std::string&)>&) {
        layertest::AddSavePictures(w);
    };
    return spec;
}

std::vector<uint32_t> Screen() {
    int32_t w = kWidth, h = kHeight;
    return GR_ReadBackbuffer(kWidth, kHeight, 0, 0, w, h);
}

std::vector<double> LayerIds() {
    const Call all("layer_get_all", {});
    std::vector<double> ids;
    const ScriptValue& result = all.Result();
    if (result.Kind() != VALUE_ARRAY || !result.arr || result.arr->rowCount < 1) return ids;
    for (int32_t i = 0; i < result.arr->rows[0].length; ++i) ids.push_back(result.arr->rows[0].items[i].real);
    return ids;
}

struct Point {
    int32_t x, y;
    uint32_t colour;
    const char* what;
};
const Point kPoints[] = {
    {5, 5, kSaveNavy, "the tiled background"},
    {102, 102, tilesettest::kRed, "tile 1 of the tilemap"},
    {118, 102, tilesettest::kGrey, "tile 3 of the tilemap"},
    {205, 105, kSaveOrange, "the asset layer's sprite"},
    {165, 115, kDrawnRed, "the instance's draw event"},
};

TEST(GameSaveLayers, ALoadedLayerRoomShowsItsLayersAndItsViewHasACamera) {
    looptest::LoopGame game(Spec());
    game.On("obj_drawn_8_0", [](CInstance* self, CInstance*) {
        CallBuiltin("draw_set_colour", self, self, {0x0000FF});
        CallBuiltin("draw_rectangle", self, self, {160, 110, 179, 129, 0});
    });
    ASSERT_TRUE(game.Start());
    ASSERT_EQ(game.Frames(1), 1);
    const std::vector<uint32_t> before = Screen();
    for (const Point& p : kPoints)
        ASSERT_EQ(before[size_t(p.y * kWidth + p.x)], p.colour) << "before the save: " << p.what << std::hex;
    const std::vector<double> layers = LayerIds();
    ASSERT_EQ(layers.size(), 4u);
    // A particle system lives outside the rooms; its element is in the room the game is in.
    const int32_t system = Particle_SystemCreate();
    ASSERT_NE(Layer_FindElement(Room_Current(), ParticleSystem_ElementId(system), nullptr), nullptr);

    const int32_t buffer = Buffer_Create(1024, buffer_grow, 1);
    Call("game_save_buffer", {Num(buffer)});
    // What the load must put back: a layer gone, and the view's camera with it.
    Call("layer_destroy", {Num(3)});
    const double camera = CallBuiltin("view_get_camera", nullptr, nullptr, {0});
    CallBuiltin("camera_destroy", nullptr, nullptr, {camera});
    Buffer_Get(buffer)->Seek(0, 0);
    Call("game_load_buffer", {Num(buffer)});
    ASSERT_EQ(game.Frames(1), 1);
    Buffer_Free(buffer);

    const std::vector<uint32_t> after = Screen();
    qxtest::KeepScreenshot("game_save_layers_loaded", after, kWidth, kHeight);
    for (const Point& p : kPoints)
        EXPECT_EQ(after[size_t(p.y * kWidth + p.x)], p.colour) << "after the load: " << p.what << std::hex;
    EXPECT_EQ(LayerIds(), layers);
    const double loadedCamera = CallBuiltin("view_get_camera", nullptr, nullptr, {0});
    EXPECT_NE(CCameraManager::GetCamera(int32_t(loadedCamera)), nullptr) << loadedCamera;
    EXPECT_EQ(CallBuiltin("camera_get_view_width", nullptr, nullptr, {loadedCamera}), kWidth);
    // The instance is its instance layer's again.
    const CRoom* room = Room_Current();
    ASSERT_NE(room, nullptr);
    ASSERT_NE(room->active.head, nullptr);
    EXPECT_EQ(room->active.head->layer, 4);
    EXPECT_NE(Layer_FindElement(Room_Current(), ParticleSystem_ElementId(system), nullptr), nullptr);
}

// A room that is not the current one when the game is saved gets its layers too, and shows them
// when the game goes back to it.
TEST(GameSaveLayers, AKeptRoomOfTheSavedGameShowsItsLayersWhenVisited) {
    looptest::LoopGame game(Spec());
    ASSERT_TRUE(game.Start());
    CallBuiltin("room_goto", nullptr, nullptr, {1});
    ASSERT_EQ(game.Frames(1), 1);
    CallBuiltin("room_goto", nullptr, nullptr, {0});
    ASSERT_EQ(game.Frames(1), 1);
    const int32_t buffer = Buffer_Create(1024, buffer_grow, 1);
    Call("game_save_buffer", {Num(buffer)});
    Buffer_Get(buffer)->Seek(0, 0);
    Call("game_load_buffer", {Num(buffer)});
    ASSERT_EQ(game.Frames(1), 1);
    Buffer_Free(buffer);
    CallBuiltin("room_goto", nullptr, nullptr, {1});
    ASSERT_EQ(game.Frames(2), 2);
    EXPECT_EQ(Room_CurrentIndex, 1);
    EXPECT_EQ(LayerIds(), std::vector<double>{1});
    EXPECT_EQ(Screen()[size_t(5 * kWidth + 5)], kSaveNavy);
}

}  // namespace
