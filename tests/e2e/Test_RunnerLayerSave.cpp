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
#include "room/Test_TilesetImage.h"
#include "writer/Writer_Assembler.h"
#include "writer/Writer_Assets.h"
#include "writer/Writer_Chunks.h"
#include "writer/Writer_ChunksCode.h"
#include "writer/Writer_Image.h"
#include "writer/Writer_Objects.h"
#include "writer/Writer_Pages.h"

namespace {

constexpr char kGameName[] = "layersave";
constexpr int32_t kEvCreate = 0, kEvStep = 3, kEvDraw = 8, kEvGui = 64;

qxwriter::Picture Solid(uint32_t width, uint32_t height, uint32_t rgba) {
    qxwriter::Picture p;
    p.width = width;
    p.height = height;
    for (uint32_t i = 0; i < width * height; ++i)
        for (int b = 3; b >= 0; --b) p.rgba.push_back(uint8_t(rgba >> (8 * b)));
    return p;
}

qxwriter::SpriteInfo SpriteOf(const char* name, qxwriter::TexturePacker& packer, qxwriter::Picture picture) {
    qxwriter::SpriteInfo s;
    s.name = name;
    s.width = int32_t(picture.width);
    s.height = int32_t(picture.height);
    s.bbox = {0, 0, s.width - 1, s.height - 1};
    s.frames.push_back(packer.Add(std::move(picture)));
    return s;
}

// Sprite 0 navy, sprite 1 orange, and the tileset, whose first frame stays for a day; `pad` bytes
// end the texture chunk.
void AddPictures(qxwriter::ImageWriter& w, int32_t pad) {
    qxwriter::TexturePacker packer(w, 256);
    qxwriter::AddSpriteChunk(w, {SpriteOf("spr_back", packer, Solid(16, 16, 0x000080FF)),
                                 SpriteOf("spr_mark", packer, Solid(20, 20, 0xFF8000FF))},
                             true);
    qxwriter::BackgroundInfo tileset;
    tileset.name = "ts_tiles";
    tileset.page = packer.Add(tilesettest::TilesetPicture());
    tileset.tileset = tilesettest::Tileset(86400000000);
    qxwriter::AddBackgroundChunk(w, {tileset});
    packer.AddPageEntryChunk();
    qxwriter::ChunkBody& pages = packer.AddTextureChunk();
    for (int32_t i = 0; i < pad; ++i) pages.U8(0);
}

qxwriter::RoomLayerInfo Layer(const char* name, int32_t id, int32_t kind, int32_t depth) {
    qxwriter::RoomLayerInfo l;
    l.name = name;
    l.id = id;
    l.kind = kind;
    l.depth = depth;
    return l;
}

std::string CallWith(const std::string& builtin, const std::vector<int32_t>& arguments) {
    std::string listing;
    for (auto a = arguments.rbegin(); a != arguments.rend(); ++a) listing += "push.i " + std::to_string(*a) + "\nconv.i.v\n";
    return listing + "call.i " + builtin + " " + std::to_string(arguments.size()) + "\n";
}

std::string CallWithName(const std::string& builtin) {
    return "push.s \"layers.sav\"\nconv.s.v\ncall.i " + builtin + " 1\n";
}

// Create: t := 0; when a save is there, the asset layer goes and the save is loaded. Step: t
// counts the frames, and at 3 the game is saved. GUI: "t=<t> back=<pixel> tile=<pixel>
// mark=<pixel>", read from the window after the room.
std::vector<qxwriter::AssemblyUnit> Code() {
    const std::string create = "push.i 0\npop.v.i global.t\n" + CallWithName("file_exists") + "conv.v.b\nbf done\n" +
                               CallWith("layer_destroy", {3}) + "popz.v\n" + CallWithName("game_load") +
                               "popz.v\ndone: exit.i";
    const std::string step = "push.v global.t\npush.i 1\nadd.i.v\npop.v.v global.t\n"
                             "push.v global.t\npush.i 3\nset.i.v eq\nbf done\n" +
                             CallWithName("game_save") + "popz.v\ndone: exit.i";
    std::string gui = "push.s \"t=\"\npush.v global.t\nconv.v.s\nadd.s.s\n";
    for (const auto& [label, x, y] : {std::tuple{" back=", 5, 5}, {" tile=", 102, 102}, {" mark=", 205, 105}})
        gui += "push.s \"" + std::string(label) + "\"\nadd.s.s\n" + CallWith("draw_getpixel", {x, y}) + "conv.v.s\nadd.s.s\n";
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
    AddPictures(writer, pad);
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
    qxwriter::RoomLayerInfo back = Layer("Back", 1, 1, 1000);
    back.sprite = 0;
    back.htiled = back.vtiled = true;
    qxwriter::RoomLayerInfo tiles = Layer("Tiles", 2, 4, 800);
    tiles.x = tiles.y = 100;
    tiles.width = 4;
    tiles.height = 1;
    tiles.words = {1, 3, 3, 1};
    qxwriter::RoomLayerInfo assets = Layer("Assets", 3, 3, 600);
    qxwriter::RoomLayerSpriteInfo mark;
    mark.sprite = 1;
    mark.x = 200;
    mark.y = 100;
    assets.sprites = std::vector{mark};
    qxwriter::RoomLayerInfo instances = Layer("Instances", 4, 2, 400);
    instances.instances = {100001};
    room.layers = {instances, assets, tiles, back};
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
    ASSERT_TRUE(std::filesystem::exists(saves / "layers.sav")) << saving;
    const std::string shown = Seen(saving, 3);
    // Navy, red and orange (as 0xBBGGRR reals), not the room's silver.
    EXPECT_EQ(shown, "back=8.38861e+006 tile=255 mark=33023") << saving;

    const std::string loading = Play(dir, 3);
    EXPECT_EQ(Seen(loading, 4), shown) << loading;
    EXPECT_EQ(loading.find("ERROR"), std::string::npos) << loading;
    std::filesystem::remove_all(saves);
}

}  // namespace
