// Script vertex formats and vertex buffers through their builtins: registration order, element
// offsets and declarations, ids, the builder's checks and growth, release-mode writers, submission
// in pieces, freezing, buffers made from byte buffers and back, a deleted format that buffers
// still draw with, and a buffer in a format of its own drawn on pixels under OpenGL.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "assets/Function_Vertex.h"
#include "common/Test_BuiltinCall.h"
#include "common/Test_Screenshot.h"
#include "core/Code_Builtins.h"
#include "core/Error_Runtime.h"
#include "core/Options_Runner.h"
#include "data/Buffer_Core.h"
#include "data/Buffer_Graphics.h"
#include "data/Buffer_Table.h"
#include "data/Function_Buffer.h"
#include "os/OS_GfxRecord.h"
#include "render/GR_ReadBack.h"
#include "render/GR_Services.h"
#include "render/GR_View.h"

namespace {

using calltest::Call;
using calltest::Num;

// Every argument goes through Num, so ids, counts, offsets and colours reach the builtin as script
// reals, and the result is read back as a real as well. Tests that expect an error text fetch it
// afterwards with TakeError.
double Real(const char* name, std::initializer_list<double> values) {
    std::vector<ScriptValue> args;
    for (double v : values) args.push_back(Num(v));
    return Call(name, std::move(args)).Real();
}

// Format ids are this bit plus a slot number, so after a reset the first format is 0x1000000 and
// the second 0x1000001. Small numbers such as 5 therefore name no format.
constexpr double kFirstId = 0x1000000;

class VertexBuiltins : public ::testing::Test {
protected:
    // The function table is emptied first, then the three families are registered in the order the
    // registration test expects: buffers, vertex buffers, formats. Capturing errors lets a test
    // read an error's text and carry on. GR_ResetState comes in here too, since the id test counts
    // on the first format getting kFirstId.
    void SetUp() override {
        Code_Function_Free();
        Buffer_RegisterFunctions();
        VertexBuffer_RegisterBuiltins();
        VertexFormat_RegisterBuiltins();
        Runtime_Error_SetCapture(true);
        GR_ResetState();
    }
    // Undoes what a test may have left behind, including the recording backend and the window size
    // options that StartRecordingDevice touches. Setting the backend to OpenGL again keeps a later
    // fixture from running on the recorder.
    void TearDown() override {
        Runtime_Error_Reset();
        Code_Function_Free();
        GR_ResetState();
        Buffer_Reset();
        Buffer_ResetGraphicsServices();
        Runner_ResetOptions();
        OS_Gfx_UseBackend(OS_GfxBackend::OpenGL);
    }

    // The last captured error, then none.
    static std::string TakeError() {
        // The text is copied before the flag is cleared, and an empty string stands for no error.
        // Clearing here means each check sees just the errors raised since the previous one.
        const std::string text = Runtime_Error_Flag() ? Runtime_Error_Text() : "";
        Runtime_Error_ClearFlag();
        return text;
    }

    // A format of the named elements ("position", "position_3d", "colour", "textcoord", "normal").
    static double Format(std::initializer_list<const char*> elements) {
        // The builtin's name is joined from the prefix and the element, so an element must be
        // spelt as the builtin spells it. The joined string is a temporary that lasts until the
        // Real call returns, which keeps its c_str valid. An empty list gives a format with no
        // elements, which one test uses on purpose.
        Real("vertex_format_begin", {});
        for (const char* element : elements) Real((std::string("vertex_format_add_") + element).c_str(), {});
        return Real("vertex_format_end", {});
    }

    // A buffer of `count` vertices (x, y, colour) in a position + colour format.
    static double Points(double format, int32_t count) {
        // Vertex i gets x and y both equal to i, so a test can tell from the value which vertex it
        // is looking at. A vertex is 12 bytes here, two floats and a colour, so vertex i starts at
        // byte 12 * i. The format passed in must hold a 2D position and a colour.
        const double buffer = Real("vertex_create_buffer", {});
        Real("vertex_begin", {buffer, format});
        for (int32_t i = 0; i < count; ++i) {
            Real("vertex_position", {buffer, double(i), double(i)});
            Real("vertex_colour", {buffer, 0xFFFFFF, 1});
        }
        Real("vertex_end", {buffer});
        return buffer;
    }

    // Returns void because ASSERT_TRUE leaves the function with a plain return. The backend is
    // chosen before GR_D3D_Init so that the device is created on the recorder.
    static void StartRecordingDevice() {
        OS_Gfx_UseBackend(OS_GfxBackend::Record);
        OS_GfxRecord_Reset();
        Runner_ResetOptions();
        g_GRWindow.baseWidth = 640;
        g_GRWindow.baseHeight = 480;
        ASSERT_TRUE(GR_D3D_Init(640, 480, 0));
        // Start-up may record calls of its own; taking the log and the draws here drops them, so a
        // test counts just what it caused.
        OS_GfxRecord_TakeLog();
        OS_GfxRecord_TakeDraws();
    }
};

// ---- registration ----

TEST_F(VertexBuiltins, TheFamiliesRegisterTheirNamesInOrderWithTheirCounts) {
    // Each name is followed by its argument count and a comma, in table order. The loop below
    // builds the same text from the table, so one comparison covers names, counts and order at
    // once.
    const std::string expected =
        "vertex_create_buffer 0, vertex_create_buffer_ext 1, vertex_delete_buffer 1, vertex_begin 2, vertex_end 1, "
        "vertex_position 3, vertex_position_3d 4, vertex_colour 3, vertex_argb 2, vertex_texcoord 3, "
        "vertex_normal 4, vertex_float1 2, vertex_float2 3, vertex_float3 4, vertex_float4 5, vertex_ubyte4 5, "
        "vertex_submit 3, vertex_freeze 1, vertex_get_number 1, vertex_get_buffer_size 1, "
        "vertex_create_buffer_from_buffer 2, vertex_create_buffer_from_buffer_ext 4, "
        "vertex_format_begin 0, vertex_format_add_position 0, vertex_format_add_position_3d 0, "
        "vertex_format_add_normal 0, vertex_format_add_colour 0, vertex_format_add_textcoord 0, "
        "vertex_format_add_texcoord 0, vertex_format_add_custom 2, vertex_format_end 0, vertex_format_delete 1, ";
    const BuiltinTable& table = Code_Function_Table();
    std::string found;
    bool buffersFirst = false;
    for (int32_t i = 0; i < table.count; ++i) {
        const std::string name = table.entries[i].name;
        if (name.rfind("vertex_", 0) != 0) {
            // Set again at each name outside the family, to whether no vertex builtin has been
            // seen yet. It ends up true just when there is at least one such name and the last of
            // them stands before the first vertex builtin; one that comes later turns it false.
            buffersFirst = found.empty();
            continue;
        }
        found += name + " " + std::to_string(table.entries[i].argCount) + ", ";
    }
    EXPECT_TRUE(buffersFirst) << "the buffer builtins come before the vertex buffer builtins";
    EXPECT_EQ(found, expected);
}

// ---- formats ----

TEST_F(VertexBuiltins, ElementsGetOffsetsSizesAndDeclarationUsagesWithIndices) {
    struct Case {
        std::vector<std::pair<int32_t, int32_t>> elements;  // type, usage
        std::vector<int32_t> offsets;
        int32_t size;
        std::vector<std::array<int32_t, 3>> declaration;  // type, usage, index
    };
    // In the first case a float3 takes bytes 0 to 11, the colour 12 to 15 and a float2 16 to 23,
    // which makes 24. The second repeats a usage, so the usage index counts 0, 1. In the third,
    // script usages 5 and 6 both become GFX_DECLUSAGE_BLENDWEIGHT, and yet each is expected with
    // index 0.
    const Case cases[] = {
        {{{3, 1}, {5, 2}, {2, 4}},
         {0, 12, 16},
         24,
         {{GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_POSITION, 0},
          {GFX_DECLTYPE_COLOR, GFX_DECLUSAGE_COLOR, 0},
          {GFX_DECLTYPE_FLOAT2, GFX_DECLUSAGE_TEXCOORD, 0}}},
        {{{2, 4}, {2, 4}}, {0, 8}, 16, {{1, GFX_DECLUSAGE_TEXCOORD, 0}, {1, GFX_DECLUSAGE_TEXCOORD, 1}}},
        {{{1, 5}, {6, 6}, {4, 14}},
         {0, 4, 8},
         24,
         {{GFX_DECLTYPE_FLOAT1, GFX_DECLUSAGE_BLENDWEIGHT, 0},
          {GFX_DECLTYPE_UBYTE4, GFX_DECLUSAGE_BLENDWEIGHT, 0},
          {GFX_DECLTYPE_FLOAT4, GFX_DECLUSAGE_SAMPLE, 0}}},
    };
    for (const Case& c : cases) {
        Real("vertex_format_begin", {});
        for (auto [type, usage] : c.elements) Real("vertex_format_add_custom", {double(type), double(usage)});
        const VertexFormat* format = GR_VertexFormat_Get(int32_t(Real("vertex_format_end", {})));
        ASSERT_NE(format, nullptr);
        EXPECT_EQ(format->vertexSize, c.size);
        // One bit per element: three elements give (1 << 3) - 1 = 7.
        EXPECT_EQ(format->elementMask, (1 << c.elements.size()) - 1);
        const std::vector<GfxVertexElement> declaration = GR_VertexFormat_Elements(*format);
        // The declaration is one entry longer than the format, because an end marker with stream
        // 0xFF and an unused type closes it. The last two checks of the loop look at that marker.
        ASSERT_EQ(declaration.size(), c.declaration.size() + 1);
        for (size_t i = 0; i < c.declaration.size(); ++i) {
            EXPECT_EQ(format->elements[i].offset, c.offsets[i]);
            EXPECT_EQ(declaration[i].offset, c.offsets[i]);
            EXPECT_EQ(declaration[i].type, c.declaration[i][0]) << i;
            EXPECT_EQ(declaration[i].usage, c.declaration[i][1]) << i;
            EXPECT_EQ(declaration[i].usageIndex, c.declaration[i][2]) << i;
        }
        EXPECT_EQ(declaration.back().stream, 0xFF);
        EXPECT_EQ(declaration.back().type, GFX_DECLTYPE_UNUSED);
    }
}

TEST_F(VertexBuiltins, FormatIdsCarryTheBitAndFreedSlotsAreTakenAgain) {
    EXPECT_EQ(Format({"position"}), kFirstId);
    EXPECT_EQ(Format({"position_3d"}), kFirstId + 1);
    Real("vertex_format_delete", {kFirstId});
    EXPECT_EQ(GR_VertexFormat_Get(int32_t(kFirstId)), nullptr);
    // The freed first slot is taken before a third one is opened. The size check that follows
    // shows the slot holds the new format: a colour is 4 bytes, where the deleted 2D position had
    // 8.
    EXPECT_EQ(Format({"colour"}), kFirstId);
    EXPECT_EQ(GR_VertexFormat_Get(int32_t(kFirstId))->vertexSize, 4);
    // Three ways for an id to be wrong: 5 lacks the id bit, -1 has it along with every other bit,
    // and kFirstId + 2 has it but names a slot that was never filled.
    EXPECT_EQ(GR_VertexFormat_Get(5), nullptr);
    EXPECT_EQ(GR_VertexFormat_Get(-1), nullptr);
    EXPECT_EQ(GR_VertexFormat_Get(int32_t(kFirstId) + 2), nullptr);
    Real("vertex_format_delete", {12345});  // names no format
    EXPECT_EQ(TakeError(), "");
}

TEST_F(VertexBuiltins, TheBuilderRefusesWhatItCannotDoWithoutEndingTheGame) {
    struct Step {
        const char* name;
        std::vector<double> args;
        const char* error;
    };
    // The steps run in order and share one builder. The first three meet no open format, the
    // argument count of the fourth is refused before anything opens, and the fifth opens a format.
    // The rest are refused while it stays open, and the last leaves it open for the loop after the
    // table.
    const Step steps[] = {
        {"vertex_format_end", {}, "vertex_format_end(): Can't end format, you haven't started one yet."},
        {"vertex_format_add_texcoord", {}, "vertex_format_add_textcoord(): haven't started a new format."},
        {"vertex_format_add_custom", {1, 1}, "vertex_format_add_custom(): haven't started a new format."},
        {"vertex_format_begin", {1}, "vertex_format_begin(): Illegal argument count"},
        {"vertex_format_begin", {}, ""},
        {"vertex_format_begin", {}, "vertex_format_begin(): Can't start a new format, still creating another one."},
        {"vertex_format_add_normal", {1}, "vertex_format_add_normal(): Illegal argument count"},
        {"vertex_format_add_custom", {0, 1}, "vertex_format_add_custom(): illegal types"},
        {"vertex_format_add_custom", {7, 1}, "vertex_format_add_custom(): illegal types"},
        {"vertex_format_add_custom", {1, 0}, "vertex_format_add_custom(): illegal usage"},
        {"vertex_format_add_custom", {1, 15}, "vertex_format_add_custom(): illegal usage"},
        {"vertex_format_end", {1}, "vertex_format_end(): Illegal argument count"},
    };
    for (const Step& step : steps) {
        std::vector<ScriptValue> args;
        for (double v : step.args) args.push_back(Num(v));
        // The expected result is -1 for every step, the successful vertex_format_begin among them,
        // so the error text is what tells success from refusal.
        EXPECT_EQ(Call(step.name, std::move(args)).Real(), -1) << step.name;
        EXPECT_EQ(TakeError(), step.error) << step.name;
        EXPECT_FALSE(Runtime_Error_CapturedFatal()) << step.name;
    }
    // Thirty-two elements of one float fill the format, 32 * 4 = 128 bytes, and the next one is
    // refused. Because all 32 go in without an error, this also shows that none of the refused
    // steps above left an element behind.
    for (int32_t i = 0; i < 32; ++i) Real("vertex_format_add_custom", {1, 1});
    EXPECT_EQ(TakeError(), "");
    Real("vertex_format_add_colour", {});
    EXPECT_EQ(TakeError(), "vertex_format_add_colour(): Too many elements");
    const VertexFormat* format = GR_VertexFormat_Get(int32_t(Real("vertex_format_end", {})));
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->elements.size(), 32u);
    EXPECT_EQ(format->vertexSize, 128);
}

TEST_F(VertexBuiltins, ADeletedFormatLivesOnInTheBuffersWrittenInIt) {
    const double format = Format({"position", "colour"});
    const double buffer = Points(format, 3);
    // A weak pointer watches the format without keeping it alive. Holding a shared pointer in the
    // test would make the expiry check at the end fail.
    std::weak_ptr<VertexFormat> watched = GR_VertexFormat_Hold(int32_t(format));
    Real("vertex_format_delete", {format});
    // The new format has 36-byte vertices (12 + 12 + 4 + 8) under the old id. A buffer that looked
    // its format up by id again would now read its vertices with the wrong size.
    EXPECT_EQ(Format({"position_3d", "normal", "colour", "textcoord"}), format) << "the id is free again";
    EXPECT_FALSE(watched.expired());

    // The buffer still reads as three 12-byte vertices, not as 36-byte ones.
    const double bytes = Real("buffer_create_from_vertex_buffer", {buffer, 1, 1});
    ASSERT_GE(bytes, 0);
    // Three vertices of 12 bytes are 36 bytes; with the new format's size they would be 108.
    EXPECT_EQ(Real("buffer_get_size", {bytes}), 36);
    EXPECT_EQ(Real("buffer_peek", {bytes, 12, 8}), 1.0f) << "the second vertex's x";

    // The buffer was the format's last holder, so deleting it has to free the format.
    Real("vertex_delete_buffer", {buffer});
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(TakeError(), "");
}

// ---- the builder ----

TEST_F(VertexBuiltins, ElementsGoInAnyOrderOnceEachPerVertex) {
    // A vertex is 16 bytes here: the position at 0, the colour at 12. The offsets peeked at the
    // end of the test follow from this.
    const double format = Format({"position_3d", "colour"});
    const double buffer = Real("vertex_create_buffer_ext", {10});
    // Ten bytes were asked for and 256 are there, so small sizes are raised to a minimum.
    EXPECT_EQ(Real("vertex_get_buffer_size", {buffer}), 256);
    Real("vertex_begin", {buffer, format});
    // The colour goes in ahead of the position, and the first vertex is complete once both are
    // there. The position of (4, 5, 6) then opens the second vertex, which lacks its colour until
    // vertex_argb further down.
    Real("vertex_colour", {buffer, 0x0000FF, 1});
    Real("vertex_position_3d", {buffer, 1, 2, 3});
    Real("vertex_position_3d", {buffer, 4, 5, 6});
    EXPECT_EQ(Real("vertex_get_number", {buffer}), 1) << "only complete vertices count";
    Real("vertex_position_3d", {buffer, 7, 8, 9});
    EXPECT_EQ(TakeError(), "VERTEX BUILDER: element already written, must write the whole vertex first\n\n");
    // Writer errors are captured as fatal, unlike those of the format builder, whose test expects
    // the opposite.
    EXPECT_TRUE(Runtime_Error_CapturedFatal());
    Real("vertex_texcoord", {buffer, 0, 0});
    EXPECT_EQ(TakeError(), "VERTEX BUILDER: Vertex format does not contain selected type.\n\n");
    // The second vertex still lacks its colour, so the end is refused and the buffer stays open.
    // That is why the colour can still be added and the second vertex_end succeeds.
    Real("vertex_end", {buffer});
    EXPECT_EQ(TakeError(), "vertex_end: Must finish writing vertex before end.");
    Real("vertex_argb", {buffer, 0x80FFFFFF});
    Real("vertex_end", {buffer});
    EXPECT_EQ(TakeError(), "");
    EXPECT_EQ(Real("vertex_get_number", {buffer}), 2);

    // Both vertices read back as written, whichever element came first.
    const double bytes = Real("buffer_create_from_vertex_buffer", {buffer, 1, 1});
    EXPECT_EQ(Real("buffer_peek", {bytes, 8, 8}), 3);
    // Byte 12 is the first vertex's colour. The script's 0x0000FF has red in its low byte and is
    // stored with red above green and blue and the alpha of 1 on top, as 0xFFFF0000. The value
    // given to vertex_argb, read at 16 + 12 = 28, is stored unchanged.
    EXPECT_EQ(Real("buffer_peek", {bytes, 12, 5}), double(0xFFFF0000u));
    EXPECT_EQ(Real("buffer_peek", {bytes, 16, 8}), 4);
    EXPECT_EQ(Real("buffer_peek", {bytes, 28, 5}), double(0x80FFFFFFu));
}

TEST_F(VertexBuiltins, ABufferGrowsByHalfPlusAVertexBeforeTheVertexThatDoesNotFit) {
    const double format = Format({"position_3d", "colour", "textcoord"});
    const double buffer = Real("vertex_create_buffer_ext", {10});
    Real("vertex_begin", {buffer, format});
    for (int32_t i = 0; i < 11; ++i) {
        Real("vertex_position_3d", {buffer, 0, 0, 0});
        // Ten vertices of 24 bytes take 240 of the 256. The eleventh position alone would fit in
        // the 16 bytes left, but the whole vertex would not, so the growth is already visible
        // after that first element: 256 + 128 + 24 = 408.
        EXPECT_EQ(Real("vertex_get_buffer_size", {buffer}), i < 10 ? 256 : 256 + 128 + 24) << i;
        Real("vertex_colour", {buffer, 0, 1});
        Real("vertex_texcoord", {buffer, 0, 0});
    }
    Real("vertex_end", {buffer});
    EXPECT_EQ(Real("vertex_get_number", {buffer}), 11);
    EXPECT_EQ(TakeError(), "");
}

TEST_F(VertexBuiltins, TheBuffersBuiltinsRefuseWhatTheyCannotUse) {
    // Ending a format without elements is allowed and gives a valid id; it is vertex_begin that
    // turns such a format down.
    const double empty = Format({});
    const double format = Format({"position"});
    const double buffer = Real("vertex_create_buffer", {});
    struct Step {
        const char* name;
        std::vector<double> args;
        const char* error;
    };
    // Both vertex_begin calls on the real buffer fail, so it is still unopened when the later
    // steps write to it, submit it and freeze it. Moving a successful begin ahead of them would
    // change their errors.
    const Step steps[] = {
        {"vertex_create_buffer", {1}, "vertex_create_buffer: Illegal argument count"},
        {"vertex_delete_buffer", {99}, "vertex_delete_buffer: Invalid vertex buffer specified"},
        {"vertex_begin", {99, format}, "vertex_begin: Illegal vertex buffer specified."},
        {"vertex_begin", {buffer, 5}, "vertex_create_buffer: Illegal vertex format specified"},
        {"vertex_begin", {buffer, empty}, "vertex_create_buffer: Illegal vertex format specified"},
        {"vertex_position", {buffer, 0, 0}, "VERTEX BUILDER: Must use vertex_begin() before writing to buffer"},
        {"vertex_position", {-1, 0, 0}, "VERTEX BUILDER: Illegal vertex buffer specified."},
        {"vertex_position", {buffer, 0}, "VERTEX BUILDER: Illegal argument count"},
        {"vertex_submit", {buffer, 4, -1}, "vertex_submit: Must finish with vertex_end() before submitting."},
        {"vertex_submit", {99, 4, -1}, "vertex_submit: Illegal vertex buffer specified."},
        {"vertex_get_number", {99}, "vertex_get_number: specified vertex buffer doesn't exists"},
        {"vertex_get_buffer_size", {99}, "Vertex Buffer index is out of range"},
        {"vertex_freeze", {buffer}, ""},  // never ended: nothing to freeze, nothing said
        {"vertex_create_buffer_ext", {-1}, "vertex_create_buffer_ext: could not create vertex buffer"},
    };
    for (const Step& step : steps) {
        std::vector<ScriptValue> args;
        for (double v : step.args) args.push_back(Num(v));
        Call(step.name, std::move(args));
        EXPECT_EQ(TakeError(), step.error) << step.name;
    }
    EXPECT_FALSE(GR_VertexBuffer_Get(int32_t(buffer))->frozen);
}

TEST_F(VertexBuiltins, ReleaseModeWritesInCallOrderAndSkipsMissingBuffers) {
    // Swaps in the writers that do not check which element is being written. The checking ones are
    // selected again near the end for the last comparison.
    VertexBuffer_SelectVariants(false);
    const double format = Format({"position", "colour"});
    const double buffer = Real("vertex_create_buffer", {});
    Real("vertex_begin", {buffer, format});
    // The format has no such element, and the release writer puts the four bytes down anyway, at
    // the start of the vertex. 0x101 does not fit a byte and keeps its low eight bits, so data[0]
    // is 1 below.
    Real("vertex_ubyte4", {buffer, 0x101, 2, 3, 4});
    EXPECT_EQ(GR_VertexBuffer_Get(int32_t(buffer))->writePosition, 4u) << "ubyte4 is four bytes";
    Real("vertex_position", {buffer, 1, 2});
    // Two elements were written and the format has two, which counts as one vertex although they
    // do not match the format's types or order.
    EXPECT_EQ(Real("vertex_get_number", {buffer}), 1) << "a vertex per element count";
    // Missing buffers, and submitting far more vertices than were written, do no harm.
    Real("vertex_position", {77, 1, 2});
    Real("vertex_submit", {77, 4, -1});
    Real("vertex_freeze", {77});
    Real("vertex_end", {buffer});
    // Forces a count far beyond the single vertex written, so the submit has to be limited by the
    // data that is there and not by this number.
    GR_VertexBuffer_Get(int32_t(buffer))->vertexCount = 1000000;
    Real("vertex_submit", {buffer, 1, -1});
    const uint8_t* data = GR_VertexBuffer_Get(int32_t(buffer))->data;
    EXPECT_EQ(data[0], 1);
    EXPECT_EQ(data[3], 4);
    VertexBuffer_SelectVariants(true);
    // The same call on the same missing buffer passed silently above; with the checking writers
    // back it raises an error.
    Real("vertex_position", {77, 1, 2});
    EXPECT_EQ(TakeError(), "VERTEX BUILDER: Illegal vertex buffer specified.");
}

// ---- submission ----

TEST_F(VertexBuiltins, LongListsAreDrawnInPiecesAndLongStripsNotAtAll) {
    StartRecordingDevice();
    const double format = Format({"position_3d", "normal", "colour", "textcoord"});  // 36 bytes
    VertexBuffer_SelectVariants(false);  // quicker for 70,000 vertices
    // No size is given, so the buffer grows many times on its way to 70,000 * 36 = 2,520,000
    // bytes.
    const double buffer = Real("vertex_create_buffer", {});
    Real("vertex_begin", {buffer, format});
    for (int32_t i = 0; i < 70000; ++i) {
        Real("vertex_position_3d", {buffer, 0, 0, 0});
        Real("vertex_normal", {buffer, 0, 0, 1});
        Real("vertex_colour", {buffer, 0, 1});
        Real("vertex_texcoord", {buffer, 0, 0});
    }
    Real("vertex_end", {buffer});
    VertexBuffer_SelectVariants(true);
    ASSERT_EQ(Real("vertex_get_number", {buffer}), 70000);

    Real("vertex_submit", {buffer, GFX_PT_POINTLIST, -1});
    // Submitted vertices wait in the batch, so without the flush the recorder might have no draw
    // to show yet.
    GR_Batch_Flush();
    std::vector<OS_GfxRecordDraw> draws = OS_GfxRecord_TakeDraws();
    // A point stands by itself, so the list can be cut anywhere: 65,536 points in the first draw
    // and 70,000 - 65,536 = 4,464 in the second.
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].primitives, 65536u);
    EXPECT_EQ(draws[1].primitives, 4464u);
    EXPECT_EQ(draws[0].stride, 36u);

    // Triangles of a strip share vertices with their neighbours, so a plain cut would lose some at
    // the join. The expected result is no draw and no error.
    Real("vertex_submit", {buffer, GFX_PT_TRIANGLESTRIP, -1});
    GR_Batch_Flush();
    EXPECT_TRUE(OS_GfxRecord_TakeDraws().empty());
    EXPECT_EQ(TakeError(), "");
}

TEST_F(VertexBuiltins, AFrozenBufferDrawsFromItsOwnDeviceBufferAndRefusesFans) {
    StartRecordingDevice();
    const double format = Format({"position", "colour"});
    const double buffer = Points(format, 6);
    Real("vertex_freeze", {buffer});
    const VertexBuffer* frozen = GR_VertexBuffer_Get(int32_t(buffer));
    ASSERT_TRUE(frozen->frozen);
    // Once frozen, the vertices live in the device buffer and the memory copy is gone, so code
    // that reads data has to check for a frozen buffer first.
    EXPECT_EQ(frozen->data, nullptr);
    OS_GfxRecord_TakeLog();
    Real("vertex_submit", {buffer, GFX_PT_TRIANGLELIST, -1});
    // No flush comes before this, unlike in the test above: a frozen buffer is drawn at once and
    // does not pass through the batch.
    const std::vector<OS_GfxRecordDraw> draws = OS_GfxRecord_TakeDraws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].primitives, 2u);
    ASSERT_EQ(draws[0].vertices.size(), 6u * 12);
    float x;
    // Vertex 5 starts at byte 60, and its x equals its number. The recorder keeps raw bytes, hence
    // the copy into a float.
    std::memcpy(&x, &draws[0].vertices[12 * 5], 4);
    EXPECT_EQ(x, 5.0f);
    const std::vector<std::string> log = OS_GfxRecord_TakeLog();
    // Counts the log lines that start with the call's name. The log was emptied after the freeze,
    // so the one declaration set belongs to the submit.
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& line) { return line.rfind("SetVertexDeclaration", 0) == 0; }),
              1);

    struct Step {
        const char* name;
        std::vector<double> args;
        const char* error;
    };
    // After freezing, fans, writing, beginning again and a second freeze are refused. The vertex
    // count is still answered, as the last check shows.
    const Step steps[] = {
        {"vertex_submit", {buffer, GFX_PT_TRIANGLEFAN, -1}, "vertex_submit: Primitive type error."},
        {"vertex_begin", {buffer, format}, "vertex_begin: Illegal vertex buffer specified."},
        {"vertex_position", {buffer, 0, 0}, "VERTEX BUILDER: Illegal vertex buffer specified."},
        {"vertex_freeze", {buffer}, "vertex_freeze: Illegal vertex buffer specified."},
    };
    for (const Step& step : steps) {
        std::vector<ScriptValue> args;
        for (double v : step.args) args.push_back(Num(v));
        Call(step.name, std::move(args));
        EXPECT_EQ(TakeError(), step.error) << step.name;
    }
    EXPECT_EQ(Real("vertex_get_number", {buffer}), 6);
}

// ---- byte buffers ----

TEST_F(VertexBuiltins, VertexBuffersAreMadeFromByteBuffers) {
    const double format = Format({"position_3d", "colour", "textcoord"});  // 24 bytes
    const double bytes = Real("buffer_create", {100, 1, 1});
    for (int32_t i = 0; i < 25; ++i) Real("buffer_write", {bytes, 5, double(i)});
    // The 25 numbers fill 100 bytes. At 24 bytes a vertex that makes four whole vertices, and the
    // 4 bytes left over are not used.
    const double whole = Real("vertex_create_buffer_from_buffer", {bytes, format});
    EXPECT_EQ(Real("vertex_get_number", {whole}), 4);
    EXPECT_EQ(Real("vertex_get_buffer_size", {whole}), 256);

    // The third argument is an offset in bytes and the fourth a count of vertices. Two vertices
    // give exactly 48 bytes, without the 256 minimum seen above. Byte 8 holds the third number
    // written, which is 2.
    const double part = Real("vertex_create_buffer_from_buffer_ext", {bytes, format, 8, 2});
    EXPECT_EQ(Real("vertex_get_number", {part}), 2);
    EXPECT_EQ(Real("vertex_get_buffer_size", {part}), 48);
    uint32_t second;
    std::memcpy(&second, GR_VertexBuffer_Get(int32_t(part))->data, 4);
    EXPECT_EQ(second, 2u) << "from the byte offset";
    EXPECT_EQ(TakeError(), "");

    struct Refused {
        std::vector<double> args;
        const char* error;
    };
    // Five vertices need 120 bytes of the 100, and 1e9 of them need 24e9 bytes, more than 32 bits
    // can hold, so the size must not wrap round to something that seems to fit.
    const Refused refused[] = {
        {{bytes, format, 0, -1}, "vertex_create_buffer_from_buffer_ext: could not create vertex buffer"},
        {{bytes, format, 0, 5}, "vertex_create_buffer_from_buffer_ext: could not create vertex buffer"},
        {{bytes, format, 0, 1e9}, "vertex_create_buffer_from_buffer_ext: could not create vertex buffer"},
        {{bytes, 5, 0, 1}, "vertex_create_buffer_from_buffer_ext: specified vertex format doesn't exist"},
        {{99, format, 0, 1}, "vertex_create_buffer_from_buffer_ext: specified buffer doesn't exists"},
    };
    for (const Refused& r : refused) {
        std::vector<ScriptValue> args;
        for (double v : r.args) args.push_back(Num(v));
        EXPECT_EQ(Call("vertex_create_buffer_from_buffer_ext", std::move(args)).Real(), -1);
        EXPECT_EQ(TakeError(), r.error);
    }
}

TEST_F(VertexBuiltins, AByteBufferTakesABuiltBuffersVertices) {
    const double format = Format({"position", "colour"});
    const double buffer = Points(format, 4);
    const double all = Real("buffer_create_from_vertex_buffer", {buffer, 1, 1});
    ASSERT_GE(all, 0);
    EXPECT_EQ(Real("buffer_get_size", {all}), 48);
    EXPECT_EQ(Real("buffer_peek", {all, 36, 8}), 3.0f);
    // The last two arguments are the first vertex and the number of vertices: starting at vertex
    // 1, two of them make 24 bytes, and the first x is 1.
    const double some = Real("buffer_create_from_vertex_buffer_ext", {buffer, 1, 1, 1, 2});
    EXPECT_EQ(Real("buffer_get_size", {some}), 24);
    EXPECT_EQ(Real("buffer_peek", {some, 0, 8}), 1.0f);
    EXPECT_EQ(TakeError(), "");
}

// ---- pixels ----

class VertexPixels : public VertexBuiltins {
protected:
    static constexpr int32_t kSize = 64;
    void SetUp() override {
        // The base set-up runs first because it resets the graphics state; after the window and
        // device exist, that would undo them. The frame is begun before the view is set and the
        // screen cleared to opaque black, the colour the background checks expect.
        VertexBuiltins::SetUp();
        OS_Gfx_UseBackend(OS_GfxBackend::OpenGL);
        ASSERT_TRUE(GR_Window_Create(kSize, kSize));
        ASSERT_TRUE(GR_D3D_Init(kSize, kSize, 0));
        ASSERT_TRUE(GR_D3D_BeginFrame());
        GR_View_Set(0, 0, kSize, kSize, 0);
        GR_Draw_Clear(0xFF000000u);
    }
    static std::vector<uint32_t> Screen() {
        // Draws still waiting in the batch would be absent from the pixels read back.
        GR_Batch_Flush();
        int32_t w = kSize, h = kSize;
        return GR_ReadBackbuffer(kSize, kSize, 0, 0, w, h);
    }
};

// A format of the script's own making: a colour first, then a 2D position as a custom float2
// element, and a pair of spare floats that nothing reads.
TEST_F(VertexPixels, ABufferInAFormatOfItsOwnDrawsThroughTheBatchAndFrozen) {
    // A vertex is 20 bytes: the colour at 0, the position at 4 and the spare pair at 12. The
    // position is not at the start, so drawing works only if the declaration made from the format
    // is followed.
    Real("vertex_format_begin", {});
    Real("vertex_format_add_colour", {});
    Real("vertex_format_add_custom", {VERTEX_TYPE_FLOAT2, VERTEX_USAGE_POSITION});
    Real("vertex_format_add_custom", {VERTEX_TYPE_FLOAT2, 9});
    const double format = Real("vertex_format_end", {});
    const auto quad = [&](float x1, float y1, float x2, float y2, double colour) {
        const double buffer = Real("vertex_create_buffer", {});
        Real("vertex_begin", {buffer, format});
        // Two triangles that share the diagonal from top right to bottom left, six vertices in
        // all, as a triangle list needs.
        const float corners[6][2] = {{x1, y1}, {x2, y1}, {x1, y2}, {x2, y1}, {x2, y2}, {x1, y2}};
        for (const auto& corner : corners) {
            // The position first: vertex_float2 takes the first float pair not yet written.
            Real("vertex_position", {buffer, corner[0], corner[1]});
            Real("vertex_float2", {buffer, 7, 7});
            Real("vertex_colour", {buffer, colour, 1});
        }
        Real("vertex_end", {buffer});
        return buffer;
    };
    // Script colours have red in the low byte, so 0x0000FF is red here and reads back as
    // 0xFFFF0000.
    const double red = quad(4, 4, 28, 28, 0x0000FF);
    const double green = quad(36, 36, 60, 60, 0x00FF00);
    ASSERT_EQ(TakeError(), "");
    // Just the green quad is frozen, so one picture shows both ways of drawing with the same
    // format.
    Real("vertex_freeze", {green});
    ASSERT_TRUE(GR_VertexBuffer_Get(int32_t(green))->frozen);
    Real("vertex_submit", {red, GFX_PT_TRIANGLELIST, -1});
    Real("vertex_submit", {green, GFX_PT_TRIANGLELIST, -1});
    EXPECT_EQ(TakeError(), "");
    const std::vector<uint32_t> screen = Screen();
    ASSERT_EQ(screen.size(), size_t(kSize * kSize));
    qxtest::KeepScreenshot("vertex_buffer_own_format", screen, kSize, kSize);
    const auto at = [&](int32_t x, int32_t y) { return screen[size_t(y * kSize + x)]; };
    // Points (16, 16) and (48, 48) are the centres of the two quads. Point (32, 32) lies in the
    // gap between 28 and 36, and (2, 2) is outside the red quad's corner at 4, so stray or
    // stretched triangles would show up there.
    EXPECT_EQ(at(16, 16), 0xFFFF0000u) << "through the batch";
    EXPECT_EQ(at(48, 48), 0xFF00FF00u) << "frozen";
    EXPECT_EQ(at(32, 32), 0xFF000000u);
    EXPECT_EQ(at(2, 2), 0xFF000000u);
}

}  // namespace
