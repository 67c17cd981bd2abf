// The vertex batch on the recording device: when requests share a draw and when they split, how
// the shared buffer wraps and grows, how pool buffers rest, plain memory, and frozen buffers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Test_RenderSupport.h"
#include "core/Error_Runtime.h"
#include "render/GR_Batch.h"
#include "render/GR_Clear.h"
#include "render/GR_Texture.h"
#include "render/GR_View.h"

namespace {

using rendertest::RecordingTest;

// White textures that tell the draws apart, made on the device now running; 0 is no texture.
std::map<int32_t, DeviceTexture*> g_textures;
// Each id gets one 2x2 white texture, made on first use and kept in g_textures, so equal ids yield
// the same pointer and can share a draw, while different ids force a split. The pointers belong to
// the device they were made on, so ForgetTextures must run before a test works with a new device.
DeviceTexture* Texture(int32_t id) {
    if (id == 0) return nullptr;
    // The reference points at the map entry, which operator[] creates as null for a new id, so the
    // assignment below stores the texture for later calls. If creation returns null, the next call
    // tries again.
    DeviceTexture*& texture = g_textures[id];
    static const uint32_t kWhite[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    GR_TextureInfo info;
    if (!texture) texture = GR_D3D_CreateTextureFromRGBA(kWhite, 2, 2, info);
    return texture;
}
// A new device has none of them.
void ForgetTextures() { g_textures.clear(); }

// The calls a scripted case can make. RunSteps maps each to one function of the batch or the
// render state.
enum class Op { Alloc, Flush, EndFrame, Return, Blend };
struct Step {
    Op op;
    // The meaning depends on op: Alloc reads kind as the primitive kind, Blend reads it as the
    // blend mode. Only Alloc uses texture and type; count serves both Alloc and Return.
    int32_t kind = 0, texture = 0;
    uint32_t count = 0;
    int32_t type = GR_VERTEX_PRIM;
};
Step Alloc(int32_t kind, int32_t texture, uint32_t count, int32_t type = GR_VERTEX_PRIM) {
    return {Op::Alloc, kind, texture, count, type};
}
const Step kFlush{Op::Flush}, kEndFrame{Op::EndFrame};
Step Return(uint32_t count) { return {Op::Return, 0, 0, count}; }
Step Blend(int32_t mode) { return {Op::Blend, mode}; }

// Plays the script against the live batch. The vertices are never written, since the cases compare
// only the recorded calls. A failed assertion leaves this function alone, so the caller still goes
// on to compare its log.
void RunSteps(const std::vector<Step>& steps) {
    for (const Step& s : steps) {
        switch (s.op) {
            case Op::Alloc:
                // Texture runs inside the call, so the first use of an id creates the texture in
                // the middle of the script; the log filter keeps only the prefixes it lists.
                ASSERT_NE(GR_Batch_AllocVerts(s.kind, Texture(s.texture), s.type, s.count), nullptr);
                break;
            case Op::Flush:
                GR_Batch_Flush();
                break;
            case Op::EndFrame:
                GR_Batch_EndFrame();
                break;
            case Op::Return:
                GR_Batch_ReturnVerts(s.count);
                break;
            case Op::Blend:
                GR_State_SetBlendMode(s.kind);
                break;
        }
    }
}

// The buffer and draw calls of the log, buffers renamed vb1, vb2, ... in order of appearance.
std::vector<std::string> BufferAndDrawLines() {
    // Matching is by the start of the line, so "DrawPrimitive" also lets "DrawPrimitiveUP"
    // through, and "Lock vb" takes only locks on names that begin with vb.
    static const char* const kPrefixes[] = {"CreateVertexBuffer", "Lock vb", "Unlock vb", "SetFVF", "SetStreamSource",
                                            "DrawPrimitive"};
    std::vector<std::string> lines;
    std::map<std::string, std::string> names;
    // Taking the log empties nothing but what was recorded so far, and the name map is local, so
    // numbering starts again at vb1 on every call.
    for (const std::string& line : OS_GfxRecord_TakeLog()) {
        bool wanted = false;
        // rfind with position 0 can match only at the very start, which makes it a starts-with
        // test.
        for (const char* prefix : kPrefixes) wanted = wanted || line.rfind(prefix, 0) == 0;
        if (!wanted) continue;
        std::string renamed = line;
        const size_t at = line.find(" vb");
        if (at != std::string::npos) {
            // The name may be the last word, as in "Unlock vb7". Then end is npos, the substr
            // below runs to the end of the line, and no tail is added after the new name.
            const size_t end = line.find(' ', at + 1);
            const std::string name = line.substr(at + 1, end - at - 1);
            // The new name is built before the insertion, so the first buffer gets size 0 + 1, or
            // vb1. For a name already known, emplace changes nothing and returns the old entry, so
            // a buffer keeps its number throughout. This frees the expected lines from the
            // device's own numbering.
            auto [it, added] = names.emplace(name, "vb" + std::to_string(names.size() + 1));
            renamed = line.substr(0, at + 1) + it->second + (end == std::string::npos ? "" : line.substr(end));
        }
        lines.push_back(renamed);
    }
    return lines;
}

// One script with the store it runs on and the exact calls it must cause. In the expected lines,
// Lock shows offset, size and flags; SetStreamSource shows stream, buffer, byte offset and stride;
// DrawPrimitive shows kind, first vertex and primitive count. The first vertex stays 0 because the
// stream offset already points at the batch.
struct Case {
    const char* name;
    GR_BatchStore store;
    bool freshBuffers;
    std::vector<Step> steps;
    std::vector<std::string> expected;
};

// A shared buffer of 294912 bytes holds 12288 vertices of 24 bytes; a pool buffer 16384 vertices.
const char* const kShared = "CreateVertexBuffer vb1 294912 0x200 0x0 2";
// 16384 vertices of 24 bytes make 393216. A pool buffer is created with its vertex format, 0x142
// here, whereas the shared one is created with 0x0 because vertices of different formats and
// strides lie in it side by side.
const char* const kPool1 = "CreateVertexBuffer vb1 393216 0x200 0x142 2";
// The same size and format as kPool1; only the order of appearance tells them apart.
const char* const kPool2 = "CreateVertexBuffer vb2 393216 0x200 0x142 2";

// Six vertices of 24 bytes take 144, so the next batch locks at 144 with 294912 - 144 = 294768
// bytes left. Locks at offset 0 of these buffers carry 0x2000, appending ones 0x1000. 12000 + 600
// vertices exceed 12288, so the second request starts over at 0. 13000 exceed even an empty
// buffer, so one of 589824 bytes replaces it, and 13000 / 3 gives 4333 triangles with one vertex
// left over. A frame end without a flush unlocks the pending triangle undrawn, yet the next lock
// starts after its 72 bytes.
const Case kCases[] = {
    {"one texture and kind share a draw", GR_BatchStore::SharedBuffer, false,
     {Alloc(4, 1, 6), Alloc(4, 1, 6), kFlush},
     {kShared, "Lock vb1 0 294912 0x2000", "Unlock vb1", "SetFVF 0x142", "SetStreamSource 0 vb1 0 24",
      "DrawPrimitive 4 0 4"}},
    {"another texture splits and appends", GR_BatchStore::SharedBuffer, false,
     {Alloc(4, 1, 6), Alloc(4, 2, 6), kFlush},
     {kShared, "Lock vb1 0 294912 0x2000", "Unlock vb1", "SetFVF 0x142", "SetStreamSource 0 vb1 0 24",
      "DrawPrimitive 4 0 2", "Lock vb1 144 294768 0x1000", "Unlock vb1", "SetFVF 0x142",
      "SetStreamSource 0 vb1 144 24", "DrawPrimitive 4 0 2"}},
    {"another vertex type splits", GR_BatchStore::SharedBuffer, false,
     {Alloc(4, 1, 3), Alloc(4, 1, 3, GR_VERTEX_COLOUR), kFlush},
     {kShared, "Lock vb1 0 294912 0x2000", "Unlock vb1", "SetFVF 0x142", "SetStreamSource 0 vb1 0 24",
      "DrawPrimitive 4 0 1", "Lock vb1 72 294840 0x1000", "Unlock vb1", "SetFVF 0x42", "SetStreamSource 0 vb1 72 16",
      "DrawPrimitive 4 0 1"}},
    {"a strip stands alone and so does the request after it", GR_BatchStore::SharedBuffer, false,
     {Alloc(5, 1, 4), Alloc(5, 1, 4), Alloc(4, 1, 3), Alloc(4, 1, 3), kFlush},
     {kShared, "Lock vb1 0 294912 0x2000", "Unlock vb1", "SetFVF 0x142", "SetStreamSource 0 vb1 0 24",
      "DrawPrimitive 5 0 2", "Lock vb1 96 294816 0x1000", "Unlock vb1", "SetFVF 0x142",
      "SetStreamSource 0 vb1 96 24", "DrawPrimitive 5 0 2", "Lock vb1 192 294720 0x1000", "Unlock vb1",
      "SetFVF 0x142", "SetStreamSource 0 vb1 192 24", "DrawPrimitive 4 0 2"}},
    {"a state change splits, one undone before the next request does not", GR_BatchStore::SharedBuffer, false,
     {Alloc(4, 1, 3), Blend(1), Blend(0), Alloc(4, 1, 3), Blend(1), Alloc(4, 1, 3), kFlush},
     {kShared, "Lock vb1 0 294912 0x2000", "Unlock vb1", "SetFVF 0x142", "SetStreamSource 0 vb1 0 24",
      "DrawPrimitive 4 0 2", "Lock vb1 144 294768 0x1000", "Unlock vb1", "SetFVF 0x142",
      "SetStreamSource 0 vb1 144 24", "DrawPrimitive 4 0 1"}},
    {"a request past the free space wraps the buffer mid-frame", GR_BatchStore::SharedBuffer, false,
     {Alloc(4, 1, 12000), Alloc(4, 1, 600), kFlush},
     {kShared, "Lock vb1 0 294912 0x2000", "Unlock vb1", "SetFVF 0x142", "SetStreamSource 0 vb1 0 24",
      "DrawPrimitive 4 0 4000", "Lock vb1 0 294912 0x2000", "Unlock vb1", "SetFVF 0x142",
      "SetStreamSource 0 vb1 0 24", "DrawPrimitive 4 0 200"}},
    {"a request past the whole buffer doubles it", GR_BatchStore::SharedBuffer, false,
     {Alloc(4, 1, 6), Alloc(4, 1, 13000), kFlush},
     {kShared, "Lock vb1 0 294912 0x2000", "Unlock vb1", "SetFVF 0x142", "SetStreamSource 0 vb1 0 24",
      "DrawPrimitive 4 0 2", "CreateVertexBuffer vb2 589824 0x200 0x0 2", "Lock vb2 0 589824 0x2000", "Unlock vb2",
      "SetFVF 0x142", "SetStreamSource 0 vb2 0 24", "DrawPrimitive 4 0 4333"}},
    {"vertices given back are written again", GR_BatchStore::SharedBuffer, false,
     {Alloc(4, 1, 6), Return(3), Alloc(4, 1, 3), kFlush},
     {kShared, "Lock vb1 0 294912 0x2000", "Unlock vb1", "SetFVF 0x142", "SetStreamSource 0 vb1 0 24",
      "DrawPrimitive 4 0 2"}},
    {"after a frame end the shared buffer goes on where it was, locked anew", GR_BatchStore::SharedBuffer, false,
     {Alloc(4, 1, 3), kEndFrame, Alloc(4, 1, 3), kFlush},
     {kShared, "Lock vb1 0 294912 0x2000", "Unlock vb1", "Lock vb1 72 294840 0x1000", "Unlock vb1", "SetFVF 0x142",
      "SetStreamSource 0 vb1 72 24", "DrawPrimitive 4 0 1"}},
    {"a pool buffer appends within its frame and rests four frames", GR_BatchStore::PoolPerFormat, false,
     {Alloc(4, 1, 3), Alloc(4, 2, 3), kFlush, kEndFrame, Alloc(4, 1, 3), kFlush, kEndFrame, kEndFrame, kEndFrame,
      kEndFrame, Alloc(4, 1, 3), kFlush},
     {kPool1, "Lock vb1 0 393216 0x2000", "Unlock vb1", "SetFVF 0x142", "SetStreamSource 0 vb1 0 24",
      "DrawPrimitive 4 0 1", "Lock vb1 72 393144 0x1000", "Unlock vb1", "SetFVF 0x142",
      "SetStreamSource 0 vb1 72 24", "DrawPrimitive 4 0 1", kPool2, "Lock vb2 0 393216 0x2000", "Unlock vb2",
      "SetFVF 0x142", "SetStreamSource 0 vb2 0 24", "DrawPrimitive 4 0 1", "Lock vb1 0 393216 0x2000",
      "Unlock vb1", "SetFVF 0x142", "SetStreamSource 0 vb1 0 24", "DrawPrimitive 4 0 1"}},
    {"the fresh-buffer rule gives each batch its own buffer, smaller after a frame", GR_BatchStore::PoolPerFormat,
     true,
     {Alloc(4, 1, 3), Alloc(4, 2, 3), kFlush, kEndFrame, Alloc(4, 1, 3), kFlush},
     {kPool1, "Lock vb1 0 393216 0x2000", "Unlock vb1", "SetFVF 0x142", "SetStreamSource 0 vb1 0 24",
      "DrawPrimitive 4 0 1", kPool2, "Lock vb2 0 393216 0x2000", "Unlock vb2", "SetFVF 0x142",
      "SetStreamSource 0 vb2 0 24", "DrawPrimitive 4 0 1", "CreateVertexBuffer vb3 98304 0x200 0x142 2",
      "Lock vb3 0 98304 0x2000", "Unlock vb3", "SetFVF 0x142", "SetStreamSource 0 vb3 0 24",
      "DrawPrimitive 4 0 1"}},
    {"plain memory draws from user pointers", GR_BatchStore::UserPointers, false,
     {Alloc(4, 1, 6), Alloc(4, 1, 6), Alloc(6, 1, 4), Alloc(4, 1, 3), kFlush},
     {"SetFVF 0x142", "DrawPrimitiveUP 4 4 24", "SetFVF 0x142", "DrawPrimitiveUP 6 2 24", "SetFVF 0x142",
      "DrawPrimitiveUP 4 1 24"}},
};

// Runs the batch on the recording device, so the tests can check calls and counters without
// looking at pixels.
class Batch : public RecordingTest {
protected:
    // The options are in place before the device starts, and the assertion confirms that the batch
    // took the store they name. PoolPerFormat has no option of its own: it is what remains when
    // both are false. Both are written each time, so nothing carries over from an earlier start.
    void StartWith(GR_BatchStore store) {
        g_Options.singleVertexBuffer = store == GR_BatchStore::SharedBuffer;
        g_Options.noVertexBuffers = store == GR_BatchStore::UserPointers;
        ForgetTextures();
        StartDevice();
        ASSERT_EQ(GR_Batch_Store(), store);
    }
};

// Every case gets a fresh state and device, so buffer positions, resting pool buffers and pending
// requests of one case cannot shift the offsets expected in the next.
TEST_F(Batch, SplitMergeAndWrapRules) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        GR_ResetState();
        // Cleared before the device starts, so that lines left by the previous case do not mix
        // with this one's.
        OS_GfxRecord_Reset();
        StartWith(c.store);
        // Assigned for every case, false included, and before the first request, since it decides
        // which buffer a batch gets.
        g_GRDevice.freshBufferPerBatch = c.freshBuffers;
        RunSteps(c.steps);
        EXPECT_EQ(BufferAndDrawLines(), c.expected);
    }
}

// Callers write through the returned pointers, so merged requests must lie directly behind one
// another, and returned vertices must be handed out again at the same address.
TEST_F(Batch, MergedRequestsAreContiguousAndCounted) {
    StartWith(GR_BatchStore::SharedBuffer);
    auto* first = static_cast<GR_PrimVertex*>(GR_Batch_AllocVerts(4, Texture(1), GR_VERTEX_PRIM, 6));
    auto* second = static_cast<GR_PrimVertex*>(GR_Batch_AllocVerts(4, Texture(1), GR_VERTEX_PRIM, 3));
    EXPECT_EQ(second, first + 6);
    GR_Batch_ReturnVerts(3);
    EXPECT_EQ(GR_Batch_AllocVerts(4, Texture(1), GR_VERTEX_PRIM, 3), second);
    GR_Batch_Flush();
    EXPECT_EQ(g_GRBatchStats.drawCalls, 1);
    // 6 + 3 - 3 + 3 leaves 9 vertices, which is 3 triangles in a single draw; the returned
    // vertices are not counted.
    EXPECT_EQ(g_GRBatchStats.trianglesThisFrame, 3);
    EXPECT_EQ(g_GRBatchStats.buffersCreated, 1);
    EXPECT_EQ(g_GRBatchStats.bytesCreated, 294912);
    // Read before the scene opens, so that the difference shows exactly one step of the frame
    // counter, and the per-frame triangle count goes back to 0 with it.
    const uint64_t frame = GR_Batch_Frame();
    ASSERT_TRUE(GR_D3D_BeginFrame());
    ASSERT_TRUE(GR_D3D_EndFrame(false));  // the scene's end closes the batch's frame
    EXPECT_EQ(GR_Batch_Frame(), frame + 1);
    EXPECT_EQ(g_GRBatchStats.trianglesThisFrame, 0);
}

// Code that draws may run with no device at all, so a request must still give writable memory and
// a flush must accept it quietly.
TEST_F(Batch, WithoutADeviceRequestsGetMemoryAndNothingIsDrawn) {
    GR_ResetState();
    auto* v = static_cast<GR_PrimVertex*>(GR_Batch_AllocVerts(4, nullptr, GR_VERTEX_PRIM, 3));
    ASSERT_NE(v, nullptr);
    // Writes the last of the three vertices, so the block has to cover the whole request and not
    // just its start.
    v[2] = {1, 2, 3, 0xFFFFFFFF, 0, 0};
    GR_Batch_Flush();
    EXPECT_EQ(g_GRBatchStats.drawCalls, 0);
    // An id that names no script vertex format cannot be sized.
    EXPECT_EQ(GR_Batch_AllocVerts(4, nullptr, int32_t(GR_USER_VERTEX_FORMAT), 3), nullptr);
    // Kinds without primitives, and too few vertices, draw nothing.
    StartWith(GR_BatchStore::SharedBuffer);
    // Both requests are legal calls; they merely yield zero primitives. Kind 7 has no primitives
    // to count, and two vertices of kind 4 give 2 / 3 = 0 triangles, so no draw call may be made
    // for either.
    GR_Batch_AllocVerts(7, nullptr, GR_VERTEX_PRIM, 3);
    GR_Batch_AllocVerts(4, nullptr, GR_VERTEX_PRIM, 2);
    GR_Batch_Flush();
    EXPECT_EQ(g_GRBatchStats.drawCalls, 0);
}

// A frozen buffer bypasses the batch, so anything pending has to be drawn first to keep the order
// of drawing. No flush is called here: the batch's own draw appears in the log ahead of the frozen
// one because DrawFrozen brings it about.
TEST_F(Batch, AFrozenBufferIsFilledOnceAndDrawnOutsideTheBatch) {
    StartWith(GR_BatchStore::SharedBuffer);
    DeviceVertexBuffer frozen;
    // Six vertices of 24 bytes give the 144 bytes in the log. The last argument asks for no flags,
    // so the buffer is not dynamic.
    ASSERT_TRUE(frozen.Create(GFX_FVF_XYZ | GFX_FVF_DIFFUSE | GFX_FVF_TEX1, 6, 0));
    EXPECT_FALSE(frozen.Has(DeviceVertexBuffer::Dynamic));
    const GR_PrimVertex vertices[6] = {};
    // The size asks for 244 bytes while source and buffer hold 144; the log must show a lock of
    // 144.
    frozen.Update(vertices, sizeof vertices + 100);  // cut to the buffer
    GR_Batch_AllocVerts(4, Texture(1), GR_VERTEX_PRIM, 3);
    GR_VertexBuffer_DrawFrozen(4, 6, nullptr, &frozen);
    GR_VertexBuffer_DrawFrozen(4, 0, nullptr, &frozen);  // nothing to draw
    // The frozen buffer is vb1 because it was created first; the shared buffer follows as vb2. The
    // draw with no vertices adds no line.
    EXPECT_EQ(BufferAndDrawLines(),
              (std::vector<std::string>{"CreateVertexBuffer vb1 144 0x8 0x142 0", "Lock vb1 0 144 0x0", "Unlock vb1",
                                        "CreateVertexBuffer vb2 294912 0x200 0x0 2", "Lock vb2 0 294912 0x2000",
                                        "Unlock vb2", "SetFVF 0x142", "SetStreamSource 0 vb2 0 24",
                                        "DrawPrimitive 4 0 1", "SetFVF 0x142", "SetStreamSource 0 vb1 0 24",
                                        "DrawPrimitive 4 0 2"}));
    frozen.Release();
}

// Two vertex types under PoolPerFormat need a buffer each, so the shutdown has more than one to
// deal with.
TEST_F(Batch, ShutDownReleasesEveryBuffer) {
    StartWith(GR_BatchStore::PoolPerFormat);
    GR_Batch_AllocVerts(4, nullptr, GR_VERTEX_PRIM, 3);
    GR_Batch_AllocVerts(4, nullptr, GR_VERTEX_COLOUR, 3);
    GR_Batch_Flush();
    EXPECT_EQ(g_GRBatchStats.buffersCreated, 2);
    GR_D3D_Shutdown();
    // Requests go on in plain memory and draw nothing.
    ASSERT_NE(GR_Batch_AllocVerts(4, nullptr, GR_VERTEX_PRIM, 3), nullptr);
    GR_Batch_Flush();
}

}  // namespace

// ---- on pixels ----

class BatchGL : public rendertest::OpenGLTest {
protected:
    // A new device whose batch keeps to `store`.
    void RestartWith(GR_BatchStore store) {
        // The old state goes first, then the texture pointers that belonged to it, and only then
        // are the options set and a new window and device made. The frame is left open for the
        // test to draw in.
        GR_ResetState();
        ForgetTextures();
        g_Options.singleVertexBuffer = store == GR_BatchStore::SharedBuffer;
        g_Options.noVertexBuffers = store == GR_BatchStore::UserPointers;
        ASSERT_TRUE(GR_Window_Create(kSize, kSize));
        ASSERT_TRUE(GR_D3D_Init(kSize, kSize, 0));
        ASSERT_TRUE(GR_D3D_BeginFrame());
        // The view covers the whole target without rotation, so one unit equals one pixel and Quad
        // can place its corners in pixels.
        GR_View_Set(0, 0, kSize, kSize, 0);
    }
    // Cells run four to a row, 16 pixels each: cell 5 starts at (16, 16). The texture is white, so
    // textured and plain quads show the same vertex colour, and a wrong pixel points to the
    // vertices.
    static void Quad(int32_t cell, uint32_t colour) {
        const float x = float(cell % 4 * 16), y = float(cell / 4 * 16);
        DeviceTexture* texture = cell / 2 % 2 ? Texture(1) : nullptr;  // a split every second quad
        auto* v = static_cast<GR_PrimVertex*>(GR_Batch_AllocVerts(4, texture, GR_VERTEX_PRIM, 6));
        // Two triangles that share the diagonal from (x, y) to (x + 16, y + 16).
        const float corners[6][2] = {{x, y}, {x + 16, y}, {x + 16, y + 16}, {x + 16, y + 16}, {x, y + 16}, {x, y}};
        for (int32_t i = 0; i < 6; ++i) v[i] = {corners[i][0], corners[i][1], 0, colour, 0, 0};
    }
};

// The recorded calls show which ranges are drawn; this shows that the vertices written there
// really arrive. Each store draws the same eight quads, and a batch overwritten or drawn from the
// wrong place would give a cell the wrong colour.
TEST_F(BatchGL, EveryStoreDrawsEachQuadInItsColourAcrossSplitsAndAWrap) {
    for (GR_BatchStore store : {GR_BatchStore::SharedBuffer, GR_BatchStore::PoolPerFormat,
                                GR_BatchStore::UserPointers}) {
        SCOPED_TRACE(int32_t(store));
        RestartWith(store);
        GR_Clear(0xFF000000, 1.0f, 0, 7);
        for (int32_t cell = 0; cell < 8; ++cell) {
            // Nearly a whole shared buffer of triangles with no area, so that the next quads wrap it.
            if (cell == 4) {
                // The first four quads take 24 vertices, and 24 + 12270 = 12294 no longer fits
                // into 12288, so in the shared buffer the filler already starts over at the front.
                // That leaves 18 vertices, enough for quads 4 to 6, and quad 7 wraps once more.
                void* filler = GR_Batch_AllocVerts(4, nullptr, GR_VERTEX_PRIM, 12270);
                // The memory must be written, since whatever it held would be drawn as triangles.
                // With every vertex at the origin they cover no pixel.
                std::fill_n(static_cast<GR_PrimVertex*>(filler), 12270, GR_PrimVertex{});
            }
            // The largest product, 8 * 0x1F2F3F = 0xF979F8, stays within 24 bits, so the alpha
            // remains 0xFF and all eight colours differ.
            Quad(cell, 0xFF000000u | uint32_t(cell + 1) * 0x1F2F3Fu);
        }
        // Without this the last quads would still be waiting in the batch when the pixels are
        // read.
        GR_Batch_Flush();
        int32_t width = 0;
        const std::vector<uint32_t> pixels = rendertest::ReadBackBuffer(GR_Device(), width);
        // Samples the centre of each cell, away from the edges: cell 5 is read at column 24, row
        // 24. ReadBackBuffer sets width, which serves as the row length.
        for (int32_t cell = 0; cell < 8; ++cell)
            EXPECT_EQ(pixels[size_t((cell / 4 * 16 + 8) * width + cell % 4 * 16 + 8)],
                      0xFF000000u | uint32_t(cell + 1) * 0x1F2F3Fu)
                << cell;
    }
}
