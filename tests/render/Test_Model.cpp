// 3D models: the table, saving and loading through the file layer (with damaged files), and
// compiling into one recorder per texture on the recording device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Test_RenderSupport.h"
#include "core/Stream_Memory.h"
#include "data/File_Manage.h"
#include "data/Test_FileFixture.h"
#include "render/GR_Model.h"
#include "render/GR_Recorder.h"

namespace {

// Builds models from commands made by Command or parsed from text by Loaded, then checks what is
// stored, saved or drawn. A command's numbers are read back from slot 1 on, so the first value
// given to Command is Float(1), and short lists are filled with zeros. ModelFiles goes through the
// file layer, the ModelLoader cases parse text straight from memory, and ModelDrawing compiles on
// the recording device and inspects the recorders and draws. Models live in one shared table,
// which the cases outside ModelDrawing empty with Model3D_ResetState when done.
ModelCommand Command(int32_t kind, std::vector<double> values) {
    values.resize(MODEL_SLOTS);
    return Model3D_MakeCommand(kind, values.data());
}

// The index is returned even when loading fails, so a case can check what a refused text left in
// the model.
int32_t Loaded(const std::string& text, bool* answer = nullptr) {
    const int32_t model = Model3D_Create();
    const bool ok = Model3D_LoadFromBytes(model, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    if (answer) *answer = ok;
    return model;
}

class ModelFiles : public FileLayerTest {
protected:
    void SetUp() override {
        FileLayerTest::SetUp();
        CStream_SetFileReader(File_ReadFound);
    }
    void TearDown() override {
        Model3D_ResetState();
        CStream_SetFileReader(nullptr);
        FileLayerTest::TearDown();
    }
};

TEST_F(ModelFiles, AClosedCylinderIsSavedToTheSaveAreaAndLoadsBack) {
    const int32_t model = Model3D_Create();
    Model3D_AddCommand(model, Command(MODEL_CYLINDER, {1, 2, 3, 4.5, 5, 6, 1, 2, 1, 24}));
    Model3D_AddCommand(model, Command(MODEL_VERTEX_COLOUR, {1, 2, 3, 255, 0.5}));
    ASSERT_TRUE(Model3D_Save(model, "models\\tube.d3d"));
    ASSERT_TRUE(Exists(save_ + "/models/tube.d3d"));
    // The text is the header 100, the command count, then one line per command: its kind and ten
    // numbers of four decimals, each 11 characters wide here. The colour command was given five
    // values, and the rest are written as zeros.
    EXPECT_EQ(Model3D_SaveToText(model),
              "100\n2\n"
              "11     1.0000     2.0000     3.0000     4.5000     5.0000     6.0000     1.0000     2.0000     "
              "1.0000    24.0000\n"
              "3     1.0000     2.0000     3.0000   255.0000     0.5000     0.0000     0.0000     0.0000     "
              "0.0000     0.0000\n");

    const int32_t back = Model3D_Create();
    ASSERT_TRUE(Model3D_Load(back, "models\\tube.d3d"));
    ASSERT_EQ(Model3D_CommandCount(back), 2);
    const ModelCommand* tube = Model3D_Command(back, 0);
    EXPECT_EQ(tube->kind, MODEL_CYLINDER);
    EXPECT_EQ(tube->Float(4), 4.5f);
    EXPECT_EQ(tube->Int(9), 1);
    EXPECT_EQ(tube->Int(10), 24);
    EXPECT_EQ(Model3D_Command(back, 1)->Int(4), 255);
    EXPECT_EQ(Model3D_Command(back, 1)->Float(5), 0.5f);
}

TEST_F(ModelFiles, LoadsFallBackToTheProgramsFolderAndTakeALastLineWithoutItsEnd) {
    Put(bundle_ + "/line.d3d", "100\r\n1\r\n2 1.0 2.0 3.0 0 0 0 0 0 0 0");
    const int32_t model = Model3D_Create();
    // This command must be gone after loading: a count of 1 and not 2 shows that a load replaces
    // the contents.
    Model3D_AddCommand(model, Command(MODEL_END, {}));
    ASSERT_TRUE(Model3D_Load(model, "line.d3d"));
    ASSERT_EQ(Model3D_CommandCount(model), 1);
    const ModelCommand* vertex = Model3D_Command(model, 0);
    EXPECT_EQ(vertex->kind, MODEL_VERTEX);
    EXPECT_EQ(vertex->Float(1), 1.0f);
    EXPECT_EQ(vertex->Float(2), 2.0f);
    EXPECT_EQ(vertex->Float(3), 3.0f);

    // A missing or empty file, and a header that is not 100, leave the model empty.
    for (const char* name : {"missing.d3d", "empty.d3d", "future.d3d"}) {
        Put(bundle_ + "/empty.d3d", "");
        Put(save_ + "/future.d3d", "101\n1\n2 1 2 3\n");
        // Each failing load starts with a command in the model, so a count of 0 shows the load
        // emptied it.
        Model3D_AddCommand(model, Command(MODEL_END, {}));
        EXPECT_FALSE(Model3D_Load(model, name)) << name;
        EXPECT_EQ(Model3D_CommandCount(model), 0) << name;
    }
    EXPECT_FALSE(Model3D_Load(model + 1, "line.d3d"));
    EXPECT_FALSE(Model3D_Save(-1, "line.d3d"));
}

TEST(ModelLoader, ReadsAtMostTheAnnouncedCountAndRefusesCountsOutOfRange) {
    struct Case {
        const char* text;
        bool answer;
        int32_t commands;
    };
    // The accepted counts end at 1000000, and a larger one is refused even at twenty digits. A
    // high count with one line behind it still loads that line, because the announced number is a
    // limit and not a demand. Empty lines, with or without a carriage return, are skipped and do
    // not use up the count.
    const Case cases[] = {
        {"100\n2\n2 1 2 3\n2 4 5 6\n2 7 8 9\n", true, 2},  // more lines than announced
        {"100\n5\n2 1 2 3\n\r\n\n3 1 2 3 255\n", true, 2},  // fewer: the ones read are kept
        {"100\n-1\n2 1 2 3\n", false, 0},
        {"100\n1000001\n2 1 2 3\n", false, 0},
        {"100\n99999999999999999999\n2 1 2 3\n", false, 0},
        {"100\n1000000\n2 1 2 3\n", true, 1},
        {"100\n", true, 0},          // no count: 0
        {"100\n  +1x\n1\n", true, 1},  // white space, a sign, digits up to the first other character
        {"\n\r\n100\n1\n1", true, 1},
        {"100 \n1\n1\n", false, 0},  // the header is exactly "100"
        {"", false, 0},
    };
    for (const Case& c : cases) {
        bool answer = false;
        const int32_t model = Loaded(c.text, &answer);
        EXPECT_EQ(answer, c.answer) << c.text;
        EXPECT_EQ(Model3D_CommandCount(model), c.commands) << c.text;
    }
    Model3D_ResetState();
}

TEST(ModelLoader, ALineReadsUntilItsFirstMissingNumberAndIntegerFieldsAreTruncated) {
    // Parsing the first line stops at x, so the 3 after it is not taken and slots 2 and 3 stay 0.
    // The line without any number still becomes a command, of kind MODEL_BEGIN, unlike an empty
    // line.
    const int32_t model = Loaded(
        "100\n4\n2 1.5 x 3\nnothing\n9 1 2 3 4 5 6 7 8 70000.9 0.5\n11 0 0 0 1 1 1 1 1 -2.7 1e30\n");
    ASSERT_EQ(Model3D_CommandCount(model), 4);
    const ModelCommand* partial = Model3D_Command(model, 0);
    EXPECT_EQ(partial->kind, MODEL_VERTEX);
    EXPECT_EQ(partial->Float(1), 1.5f);
    EXPECT_EQ(partial->Float(2), 0.0f);
    EXPECT_EQ(partial->Float(3), 0.0f);
    EXPECT_EQ(Model3D_Command(model, 1)->kind, MODEL_BEGIN);
    EXPECT_EQ(Model3D_Command(model, 2)->Int(9), 70000);
    EXPECT_EQ(Model3D_Command(model, 2)->Float(10), 0.5f);
    // Truncation goes towards zero: -2.7 gives -2, where rounding down would give -3. 1e30 does
    // not fit 32 bits, and a bare cast of it would be undefined in C++.
    EXPECT_EQ(Model3D_Command(model, 3)->Int(9), -2);
    EXPECT_EQ(Model3D_Command(model, 3)->Int(10), INT32_MIN);  // out of range, defined
    Model3D_ResetState();
}

TEST(ModelTable, FreedSlotsAreReusedAndDeadIndicesAreIgnored) {
    const int32_t a = Model3D_Create(), b = Model3D_Create();
    EXPECT_EQ(b, a + 1);
    Model3D_Destroy(a);
    // The calls on the freed index and on -5 must return without effect; the freed slot is then
    // handed out again by the next Create.
    Model3D_AddCommand(a, Command(MODEL_END, {}));
    Model3D_Draw(a, 0, 0, 0, -1);
    Model3D_Clear(-5);
    EXPECT_EQ(Model3D_CommandCount(a), 0);
    EXPECT_EQ(Model3D_Create(), a);
    Model3D_ResetState();
}

class ModelDrawing : public rendertest::RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        StartDevice();
        model_ = Model3D_Create();
    }
    int32_t Texture() {
        std::vector<uint32_t> pixels(16, 0xFFFFFFFFu);
        return GR_Texture_Create(4, 4, pixels.data(), 64);
    }
    int32_t model_ = -1;
};

TEST_F(ModelDrawing, EachTextureGetsOneRecorderCompiledOnce) {
    Model3D_AddCommand(model_, Command(MODEL_BLOCK, {0, 0, 0, 1, 1, 1, 1, 1}));
    const int32_t first = Texture(), second = Texture();
    Model3D_Draw(model_, 0, 0, 0, first);
    Model3D_Draw(model_, 0, 0, 0, second);
    ASSERT_EQ(Model3D_RecorderCount(model_), 2);
    EXPECT_EQ(Model3D_Recorder(model_, 0)->textureKey, first);
    EXPECT_EQ(Model3D_Recorder(model_, 1)->triangles.vertices.size(), 36u);
    // Emptying both records leaves just the third draw in them, so a missing CreateVertexBuffer
    // line means the stored buffer was used again.
    OS_GfxRecord_TakeLog();
    OS_GfxRecord_TakeDraws();

    // Commands added after compiling change nothing drawn with that texture until a clear.
    Model3D_AddCommand(model_, Command(MODEL_BLOCK, {2, 2, 2, 3, 3, 3, 1, 1}));
    // The block has 6 faces of 2 triangles, so 36 vertices and 12 primitives; with the second
    // block compiled in it would be 72 and 24.
    Model3D_Draw(model_, 0, 0, 0, first);
    EXPECT_EQ(Model3D_RecorderCount(model_), 2);
    EXPECT_EQ(Model3D_Recorder(model_, 0)->triangles.vertices.size(), 36u);
    const std::vector<std::string> log = OS_GfxRecord_TakeLog();
    EXPECT_TRUE(rendertest::Lines(log, "CreateVertexBuffer").empty());
    ASSERT_EQ(rendertest::Lines(log, "DrawPrimitive ").size(), 1u);
    EXPECT_EQ(rendertest::Lines(log, "DrawPrimitive ")[0], "DrawPrimitive 4 0 12");

    Model3D_Clear(model_);
    EXPECT_EQ(Model3D_RecorderCount(model_), 0);
}

// An own colour gets its lowest red bit set, so 0x0000FE is stored as 0xFFFF0000, the same as the
// red draw colour. Recolouring by comparing stored values would therefore turn all six vertices
// blue; which vertices took the draw colour has to be known some other way.
TEST_F(ModelDrawing, ADrawColourChangeRecoloursOnlyTheDrawColourVertices) {
    GR_Draw_SetColour(0x0000FF);  // red: 0xFFFF0000 as vertices carry it
    Model3D_AddCommand(model_, Command(MODEL_BEGIN, {GFX_PT_TRIANGLELIST}));
    for (int32_t i = 0; i < 3; ++i) Model3D_AddCommand(model_, Command(MODEL_VERTEX, {double(i), 0, 0}));
    for (int32_t i = 0; i < 3; ++i)  // an own colour that equals the draw colour as stored
        Model3D_AddCommand(model_, Command(MODEL_VERTEX_COLOUR, {double(i), 1, 0, 0x0000FE, 1}));
    Model3D_AddCommand(model_, Command(MODEL_END, {}));
    Model3D_Draw(model_, 0, 0, 0, -1);
    GR_Draw_SetColour(0xFF0000);  // blue
    Model3D_Draw(model_, 0, 0, 0, -1);
    ASSERT_EQ(Model3D_RecorderCount(model_), 1);
    EXPECT_EQ(Model3D_Recorder(model_, 0)->recordedColour, 0xFF0000FEu);
    const std::vector<OS_GfxRecordDraw> draws = OS_GfxRecord_TakeDraws();
    ASSERT_EQ(draws.size(), 2u);
    for (size_t d = 0; d < 2; ++d) {
        ASSERT_EQ(draws[d].vertices.size(), 6u * 36u);
        for (size_t i = 0; i < 6; ++i) {
            uint32_t colour;
            // The colour follows three floats of position and three of the normal, so it starts at
            // byte 24 of the 36.
            std::memcpy(&colour, &draws[d].vertices[i * 36 + 24], 4);
            const uint32_t expected = i >= 3 ? 0xFFFF0000u : d == 0 ? 0xFFFF0000u : 0xFF0000FEu;
            EXPECT_EQ(colour, expected) << "draw " << d << " vertex " << i;
        }
    }
}

TEST_F(ModelDrawing, AModelWithoutDrawColourVerticesRecordsColourZero) {
    Model3D_AddCommand(model_, Command(MODEL_BEGIN, {GFX_PT_POINTLIST}));
    Model3D_AddCommand(model_, Command(MODEL_VERTEX_NORMAL_TEXTURE_COLOUR, {1, 2, 3, 0, 0, 1, 0, 0, 0x00FF00, 1}));
    Model3D_AddCommand(model_, Command(MODEL_END, {}));
    Model3D_Draw(model_, 0, 0, 0, -1);
    ASSERT_EQ(Model3D_RecorderCount(model_), 1);
    const GraphicsRecorder& r = *Model3D_Recorder(model_, 0);
    EXPECT_EQ(r.recordedColour, 0u);
    ASSERT_EQ(r.points.vertices.size(), 1u);
    EXPECT_EQ(r.points.vertices[0].colour, 0xFF01FF00u);
    // Compiling must end the recording, or later drawing would go into this model's recorder too.
    EXPECT_EQ(GR_Recorder_Current(), nullptr);
    EXPECT_TRUE(OS_GfxRecord_TakeDraws().size() == 1);
}

TEST_F(ModelDrawing, ATextureFreedAfterCompilingDrawsUntexturedFromThenOn) {
    Model3D_AddCommand(model_, Command(MODEL_WALL, {0, 0, 0, 1, 1, 1, 1, 1}));
    const int32_t slot = Texture();
    TexturePageEntry entry;
    entry.cropWidth = 4, entry.cropHeight = 4, entry.page = int16_t(slot);
    // The handle and the slot lead to the same texture but are separate keys, so they get a
    // recorder each.
    const int32_t handle = GR_TPE_Add(entry);
    OS_GfxRecord_TakeLog();
    Model3D_Draw(model_, 0, 0, 0, handle);
    Model3D_Draw(model_, 0, 0, 0, slot);
    // Textured draws have to be seen first, or the empty result after freeing would prove nothing;
    // taking the log also clears it.
    EXPECT_FALSE(rendertest::Lines(OS_GfxRecord_TakeLog(), "SetTexture 0 tex").empty());
    GR_TPE_Free(handle);
    GR_Texture_Free(slot);
    OS_GfxRecord_TakeDraws();
    Model3D_Draw(model_, 0, 0, 0, handle);
    Model3D_Draw(model_, 0, 0, 0, slot);
    EXPECT_EQ(Model3D_RecorderCount(model_), 2);
    EXPECT_TRUE(rendertest::Lines(OS_GfxRecord_TakeLog(), "SetTexture 0 tex").empty());
    EXPECT_EQ(OS_GfxRecord_TakeDraws().size(), 2u);
}

}  // namespace
