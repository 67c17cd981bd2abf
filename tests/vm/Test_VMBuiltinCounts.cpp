// Builtins called from bytecode with the counts their routines read, which for some differ from
// the registered count: played by the real `runner` on a writer-built game; and, over the whole
// registry, every builtin whose row records its counts called with the fewest and the most.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "common/Test_DataImageSupport.h"
#include "common/Test_LoopRooms.h"
#include "common/Test_Program.h"
#include "core/Code_Builtins.h"
#include "core/Error_Runtime.h"
#include "image/Image_Data.h"
#include "runner/Runner_Startup.h"
#include "vm/Test_VMSupport.h"
#include "writer/Writer_Assembler.h"
#include "writer/Writer_Assets.h"
#include "writer/Writer_Chunks.h"
#include "writer/Writer_ChunksCode.h"
#include "writer/Writer_Objects.h"
#include "writer/Writer_Pages.h"

namespace {

// ---- listings: each value listing leaves one value ----

std::string Int(int32_t n) { return "push.i " + std::to_string(n) + "\nconv.i.v\n"; }
std::string Str(const std::string& text) { return "push.s \"" + text + "\"\nconv.s.v\n"; }
std::string Global(const char* name) { return std::string("push.v global.") + name + "\n"; }
std::string Call(const std::string& name, const std::vector<std::string>& args) {
    std::string listing;
    for (auto arg = args.rbegin(); arg != args.rend(); ++arg) listing += *arg;
    return listing + "call.i " + name + " " + std::to_string(args.size()) + "\n";
}
std::string Drop(const std::string& value) { return value + "popz.v\n"; }
std::string Keep(const std::string& value, const char* name) { return value + "pop.v.v global." + name + "\n"; }
std::string Print(const std::string& value) { return Drop(Call("show_debug_message", {value})); }

// A black 100 x 100 surface with `draw` on it in white: what the top edge's middle, the box's
// corner and the middle of the left edge show.
std::string Outline(const std::string& draw) {
    return Keep(Call("surface_create", {Int(100), Int(100)}), "s") + Drop(Call("surface_set_target", {Global("s")})) +
           Drop(Call("draw_clear", {Int(0)})) + Drop(Call("draw_set_colour", {Int(0xFFFFFF)})) + Drop(draw) +
           Drop(Call("surface_reset_target", {})) + Print(Call("surface_getpixel", {Global("s"), Int(50), Int(10)})) +
           Print(Call("surface_getpixel", {Global("s"), Int(11), Int(11)})) +
           Print(Call("surface_getpixel", {Global("s"), Int(10), Int(50)})) + Drop(Call("surface_free", {Global("s")}));
}

struct Row {
    std::string listing;              // prints the lines
    std::vector<std::string> lines;
};

// Rounded corners of 40 x 40 leave the box's corner black; the edges are drawn.
const std::vector<std::string> kBox = {Int(10), Int(10), Int(89), Int(89), Int(40), Int(40)};
std::vector<std::string> With(std::vector<std::string> first, const std::vector<std::string>& more) {
    first.insert(first.end(), more.begin(), more.end());
    return first;
}
const std::string kRoundRect = Call("draw_roundrect_ext", With(kBox, {Int(1)}));
const std::string kRoundRectColour = Call("draw_roundrect_colour_ext", With(kBox, {Int(0xFF), Int(0xFFFFFF), Int(1)}));

const std::vector<Row> kRows = {
    {Print(Call("angle_difference", {Int(10), Int(350)})) + Print(Call("angle_difference", {Int(350), Int(10)})),
     {"20", "-20"}},
    // The 2-D array forms: element (1, 2) written, swapped and read.
    {"push.i 0\npush.i 0\npop.v.i global.arr[]\n" +
         Drop(Call("array_set_2D", {Global("arr"), Int(1), Int(2), Int(7)})) +
         Print(Call("array_set_2D_post", {Global("arr"), Int(1), Int(2), Int(9)})) +
         Print(Call("array_set_2D_pre", {Global("arr"), Int(1), Int(2), Int(11)})) +
         Print(Call("array_get_2D", {Global("arr"), Int(1), Int(2)})),
     {"7", "11", "11"}},
    {Drop(Call("display_reset", {Int(0), Int(1)})) + Print(Str("reset")), {"reset"}},
    {Outline(kRoundRect), {"16777215", "0", "16777215"}},
    {Outline(kRoundRectColour), {"16777215", "0", "16777215"}},
    {Print(Call("array_length_1d", {Call("background_get_uvs", {Int(0)})})) +
         Print(Call("array_length_1d", {Call("font_get_uvs", {Int(0)})})),
     {"4", "4"}},
    // The instance has no skeleton: each gives its answer without one.
    {Print(Call("skeleton_skin_set", {Str("red")})) + Print(Call("string_length", {Call("skeleton_skin_get", {})})) +
         Print(Call("string_length", {Call("skeleton_attachment_get", {Str("hand")})})) +
         Print(Call("skeleton_attachment_create",
                    {Str("a"), Int(0), Int(0), Int(0), Int(0), Int(1), Int(1), Int(0)})),
     {"-1", "0", "0", "-1"}},
    // A layer made with its depth alone has no name.
    {Keep(Call("layer_create", {Int(-100)}), "bare") + Keep(Call("layer_create", {Int(50), Str("top")}), "named") +
         Print(Call("string_length", {Call("layer_get_name", {Global("bare")})})) +
         Print(Call("layer_get_depth", {Global("bare")})) + Print(Call("layer_get_name", {Global("named")})),
     {"0", "-100", "top"}},
    // With one argument any element of the id counts; with two it must be the layer's tile.
    {Keep(Call("layer_sprite_create", {Global("bare"), Int(0), Int(0), Int(0)}), "e") +
         Print(Call("layer_tile_exists", {Global("e")})) +
         Print(Call("layer_tile_exists", {Global("bare"), Global("e")})) +
         Print(Call("layer_tile_exists", {Int(999999)})),
     {"1", "0", "0"}},
};

qxwriter::Picture Solid(uint32_t width, uint32_t height) {
    qxwriter::Picture p;
    p.width = width;
    p.height = height;
    p.rgba.assign(size_t(width) * height * 4, 0xFF);
    return p;
}

// A newer-format game of one room whose one instance runs `create` and ends the game; sprite 0,
// background 0 and font 0 lie on its one texture page.
std::vector<uint8_t> BuildGame(const std::string& create) {
    qxwriter::ImageWriter writer;
    qxwriter::HeaderInfo header;
    header.majorVersion = 2;
    header.displayName = "";
    header.roomOrder = {0};
    qxwriter::AddHeaderChunk(writer, header);
    qxwriter::TexturePacker packer(writer, 256);
    qxwriter::SpriteInfo sprite;
    sprite.name = "spr_dot";
    sprite.width = sprite.height = 4;
    sprite.frames = {packer.Add(Solid(4, 4))};
    qxwriter::AddSpriteChunk(writer, {sprite}, true);
    qxwriter::BackgroundInfo background;
    background.name = "bg_page";
    background.page = packer.Add(Solid(8, 8));
    background.tileset = qxwriter::BackgroundTilesetInfo{};
    qxwriter::AddBackgroundChunk(writer, {background});
    qxwriter::FontInfo font;
    font.name = "fnt_page";
    font.page = packer.Add(Solid(8, 8));
    qxwriter::AddFontChunk(writer, {font});
    qxwriter::ObjectInfo main;
    main.name = "obj_main";
    main.events[0] = {qxwriter::ObjectEventInfo{0, {0}}};
    qxwriter::AddObjectChunk(writer, {main}, header.version);
    looptest::RoomSpec room;
    room.name = "room_first";
    room.layerFormat = true;
    room.instances = {{0, 0, 0, 100001}};
    looptest::AddRoomChunk(writer, {room}, header.version);
    qxwriter::AddAssembledCode(writer, {{"obj_main_create", create + Drop(Call("game_end", {}))}}, header.version);
    packer.AddPageEntryChunk();
    writer.AddStringChunk();
    packer.AddTextureChunk();
    return writer.Build();
}

TEST(VMBuiltinCounts, EachBuiltinPlaysWithTheCountItsRoutineReads) {
    std::string create;
    std::vector<std::string> lines;
    for (const Row& row : kRows) {
        create += row.listing;
        lines.insert(lines.end(), row.lines.begin(), row.lines.end());
    }
    const std::string text = vmtest::PlayInRunner(BuildGame(create), {}, 1);
    EXPECT_EQ(text.find("refused"), std::string::npos) << text;
    vmtest::ExpectLinesInOrder(text, lines);
}

// A count that is none of a builtin's counts refuses the code as it loads, naming the builtin and
// what it takes, and the game ends there with its error. angle_difference's registered count is
// one of those: its routine reads two.
TEST(VMBuiltinCounts, ACountTheRoutineDoesNotTakeIsRefusedAtLoad) {
    struct Refused {
        std::string call;
        const char* message;
    };
    const Refused cases[] = {
        {Call("angle_difference", {Int(10)}), "(angle_difference) takes 2 arguments, the call gives 1"},
        {Call("layer_create", {Int(1), Str("a"), Int(2)}), "(layer_create) takes 1 or 2 arguments, the call gives 3"},
        {Call("draw_roundrect_ext", {Int(1), Int(2), Int(3), Int(4)}),
         "(draw_roundrect_ext) takes 5 to 7 arguments, the call gives 4"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.message);
        qxtest::TempDir dir;
        const std::vector<uint8_t> image = BuildGame(Print(Str("before")) + Print(c.call) + Print(Str("after")));
        qxtest::WriteFile(dir.File("game.win"), std::string(image.begin(), image.end()));
        const qxtest::Finished run =
            qxtest::RunToEnd({qxtest::BinaryDir() + "/runner", "-game", dir.File("game.win")}, dir);
        ASSERT_TRUE(WIFEXITED(run.status)) << run.logs;
        EXPECT_NE(WEXITSTATUS(run.status), 0);
        const std::string text = run.logs + run.errors;
        EXPECT_NE(text.find(c.message), std::string::npos) << text;
        EXPECT_EQ(text.find("before\n"), std::string::npos) << text;
        EXPECT_EQ(text.find("Entering main loop."), std::string::npos) << text;
    }
}

// ---- the whole registry, in process ----

// Both formats' registries: some families register by the image's format.
class BuiltinCountsRegistry : public qxtest::DataImageTest, public ::testing::WithParamInterface<uint32_t> {
protected:
    void SetUp() override {
        DataImageTest::SetUp();
        qxwriter::ImageWriter writer;
        qxwriter::HeaderInfo header;
        header.majorVersion = GetParam();
        qxwriter::AddHeaderChunk(writer, header);
        writer.AddStringChunk();
        image_ = writer.Build();
        ASSERT_TRUE(LoadEmbedded(image_));
        ASSERT_TRUE(Runner_ScanGameHeader());
        Code_Function_Free();
        InitVslFunctions();
    }
    // The builtins ran with whatever they were given: every module goes back to a fresh start.
    void TearDown() override {
        Runner_ResetModules();
        DataImageTest::TearDown();
    }
    std::vector<uint8_t> image_;
};

// Through the gate, whose argument array ends at the count given (under the address sanitizer a
// read past it is caught), every builtin whose counts differ from its registered one runs with the
// fewest and the most it takes.
TEST_P(BuiltinCountsRegistry, EveryRecordedCountReadsOnlyTheArgumentsGiven) {
    Runtime_Error_SetCapture(true);
    const BuiltinTable& table = Code_Function_Table();
    for (int32_t id = 0; id < table.count; ++id) {
        const BuiltinFunction& entry = table.entries[id];
        const BuiltinTakes registered = Code_TakesOfCount(entry.argCount);
        if (entry.takes.least == registered.least && entry.takes.most == registered.most) continue;
        const int32_t most = entry.takes.most == BUILTIN_ARGS_ANY ? entry.takes.least + 3 : entry.takes.most;
        for (int32_t count : {entry.takes.least, most}) {
            SCOPED_TRACE(std::string(entry.name) + " with " + std::to_string(count));
            std::vector<ScriptValue> values(size_t(count), ScriptValue::FromReal(0));
            std::vector<ScriptValue*> args;
            for (ScriptValue& value : values) args.push_back(&value);
            ScriptValue result = ScriptValue::OfKind(VALUE_UNDEFINED);
            Code_CallBuiltin(nullptr, nullptr, result, count, id, args.data());
            result.FreePayload();
            Runtime_Error_ClearFlag();
        }
    }
}
INSTANTIATE_TEST_SUITE_P(Formats, BuiltinCountsRegistry, ::testing::Values(1u, 2u));

}  // namespace
