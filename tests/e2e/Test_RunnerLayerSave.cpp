// The real `runner` on a writer-built layer-format game whose bytecode saves in a room of layers
// (a tiled background, a tilemap, an asset layer's sprite) and, in a second run, loads that save:
// the pixels the game reads back after the load are those it read before the save. The image
// puts its texture chunk ahead of the rooms at a length that leaves the tile words off a word
// boundary.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/Test_LoopRooms.h"
#include "common/Test_Program.h"
#include "common/Test_Support.h"
#include "e2e/Test_Bytecode.h"
#include "room/Test_LayerPictures.h"
#include "writer/Writer_Assembler.h"
#include "writer/Writer_Chunks.h"
#include "writer/Writer_ChunksCode.h"
#include "writer/Writer_Image.h"
#include "writer/Writer_Objects.h"

namespace {

constexpr char kGameName[] = "layersave", kSave[] = "layers.sav";
constexpr int32_t kEvCreate = 0, kEvStep = 3, kEvDraw = 8, kEvGui = 64;

using e2etest::CallBuiltin;
using e2etest::CallWithText;

// Create: t := 0; when a save is there, the asset layer goes and the save is loaded. Step: t
// counts the frames, and at 3 the game is saved. GUI: "t=<t> back=<pixel> tile=<pixel>
// mark=<pixel>", read from the window after the room.
std::vector<qxwriter::AssemblyUnit> Code() {
    const std::string create = "push.i 0\npop.v.i global.t\n" + CallWithText("file_exists", kSave) +
                               "conv.v.b\nbf done\n" + CallBuiltin("layer_destroy", {3}) + "popz.v\n" +
                               CallWithText("game_load", kSave) + "popz.v\ndone: exit.i";
    const std::string step = "push.v global.t\npush.i 1\nadd.i.v\npop.v.v global.t\n"
                             "push.v global.t\npush.i 3\nset.i.v eq\nbf done\n" +
                             CallWithText("game_save", kSave) + "popz.v\ndone: exit.i";
    std::string gui = "push.s \"t=\"\npush.v global.t\nconv.v.s\nadd.s.s\n";
    for (const auto& [label, x, y] : {std::tuple{" back=", 5, 5}, {" tile=", 102, 102}, {" mark=", 205, 105}})
        gui += "push.s \"" + std::string(label) + "\"\nadd.s.s\n" + CallBuiltin("draw_getpixel", {x, y}) +
               "conv.v.s\nadd.s.s\n";
    gui += "conv.s.v\ncall.i show_debug_message 1\npopz.v";
    return {{"obj_keeper_create", create}, {"obj_keeper_step", step}, {"obj_keeper_gui", gui}};
}

std::vector<uint8_t> Image(int32_t pad) {
    qxwriter::ImageWriter writer;
    qxwriter::HeaderInfo header;
    header.displayName = kGameName;
    header.majorVersion = 2;
    header.roomOrder = {0};
    qxwriter::AddHeaderChunk(writer, header);
    layertest::AddSavePictures(writer, pad);
    qxwriter::ObjectInfo keeper;
    keeper.name = "obj_keeper";
    keeper.events[kEvCreate] = {qxwriter::ObjectEventInfo{0, {0}}};
    keeper.events[kEvStep] = {qxwriter::ObjectEventInfo{0, {1}}};
    keeper.events[kEvDraw] = {qxwriter::ObjectEventInfo{kEvGui, {2}}};
    qxwriter::AddObjectChunk(writer, {keeper}, header.version);
    looptest::RoomSpec room;
    room.name = "rm_layers";
    room.layerFormat = true;
    room.instances = {{0, 0, 0, 100001}};
    room.layers = layertest::SaveRoomLayers(100001);
    looptest::AddRoomChunk(writer, {room}, header.version);
    qxwriter::AddAssembledCode(writer, Code(), header.version);
    writer.AddStringChunk();
    return writer.Build();
}

// Where the "ROOM" chunk's body starts in the image.
uint32_t RoomBodyAt(const std::vector<uint8_t>& image) {
    for (size_t at = 8; at + 8 <= image.size();) {
        const uint32_t length = uint32_t(image[at + 4]) | uint32_t(image[at + 5]) << 8 | uint32_t(image[at + 6]) << 16 |
                                uint32_t(image[at + 7]) << 24;
        if (std::string(image.begin() + long(at), image.begin() + long(at) + 4) == "ROOM") return uint32_t(at + 8);
        at += 8 + length;
    }
    return 0;
}

// The image whose rooms begin off a word boundary.
std::vector<uint8_t> UnalignedImage() {
    for (int32_t pad = 0; pad < 4; ++pad) {
        std::vector<uint8_t> image = Image(pad);
        if (RoomBodyAt(image) % 4 != 0) return image;
    }
    return {};
}

// The game's lines from one run of `frames` frames at least, then the debug console's.
std::string Play(const qxtest::TempDir& dir, int frames) {
    // The frames are counted by the run's recording, which each run starts afresh.
    const std::string out = dir.File("out.log");
    for (const std::string& file : {out, dir.File("frames.rec")}) std::filesystem::remove(file);
    const std::string debug = qxtest::RunAndStop(
        {qxtest::BinaryDir() + "/runner", "-game", dir.File("game.win"), "-output", out}, dir.Path(), frames);
    return qxtest::ReadFile(out) + debug;
}

// The line the game printed for frame t.
std::string Seen(const std::string& text, int32_t t) {
    const std::string head = "t=" + std::to_string(t) + " ";
    const size_t at = text.find(head);
    return at == std::string::npos ? "" : text.substr(at + head.size(), text.find('\n', at) - at - head.size());
}

TEST(RunnerLayerSave, ARoomOfLayersLoadedFromASaveShowsWhatItShowedWhenSaved) {
    const char* data = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(data, nullptr);
    const std::filesystem::path saves = std::filesystem::path(data) / kGameName;
    std::filesystem::remove_all(saves);
    qxtest::TempDir dir;
    const std::vector<uint8_t> image = UnalignedImage();
    ASSERT_FALSE(image.empty());
    qxtest::WriteFile(dir.File("game.win"), std::string(image.begin(), image.end()));

    const std::string saving = Play(dir, 5);
    ASSERT_TRUE(std::filesystem::exists(saves / kSave)) << saving;
    const std::string shown = Seen(saving, 3);
    // Navy, red and orange (as 0xBBGGRR reals), not the room's silver.
    EXPECT_EQ(shown, "back=8.38861e+006 tile=255 mark=33023") << saving;

    const std::string loading = Play(dir, 3);
    EXPECT_EQ(Seen(loading, 4), shown) << loading;
    EXPECT_EQ(loading.find("ERROR"), std::string::npos) << loading;
    std::filesystem::remove_all(saves);
}

}  // namespace
