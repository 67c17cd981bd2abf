// The render-state cache, its stack and its translations, against the recording device.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Test_RenderSupport.h"
#include "common/Test_DataImageSupport.h"
#include "data/Buffer_Core.h"
#include "render/GR_State.h"

namespace {

using rendertest::Lines;
using rendertest::RecordingTest;

// Starts the device before each test. The starting states have been sent by then and the log is
// empty, so a test sees only its own changes.
class RenderState : public RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        StartDevice();
    }
};

// The cache keeps each state as a 32-bit integer, and float states go in by their bits: 1.0f is
// stored as 1065353216.
int32_t Bits(float value) {
    int32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

TEST_F(RenderState, DirtyBitsFollowTheValueTheDeviceHas) {
    ASSERT_FALSE(g_GPUState.Dirty());
    g_GPUState.SetRenderState(GPU_RS_CULLMODE, 1);
    EXPECT_TRUE(g_GPUState.Dirty());
    // The number of the bit in the mask is the id of the state.
    EXPECT_EQ(g_GPUState.RenderDirtyMask(), 1ull << GPU_RS_CULLMODE);
    g_GPUState.SetRenderState(GPU_RS_CULLMODE, 0);  // back to what the device has: nothing to send
    EXPECT_FALSE(g_GPUState.Dirty());
    g_GPUState.SetSamplerState(3, GPU_SAMPLER_ADDRESSV, 0);  // repeat, where the start clamps
    // Each stage has four bits, so stage 3 and kind 3 give bit 15.
    EXPECT_EQ(g_GPUState.SamplerDirtyMask(), 1ull << (3 * 4 + 3));
    g_GPUState.SetRenderState(GPU_RS_ALPHAREF, 40);
    g_GPUState.Flush();
    // Render states are sent before sampler states, under the device's own numbers. The cull mode
    // is missing because it went back to its old value before the flush.
    EXPECT_EQ(OS_GfxRecord_TakeLog(), (std::vector<std::string>{"SetRenderState 24 40", "SetSamplerState 3 2 1"}));
    EXPECT_FALSE(g_GPUState.Dirty());
    g_GPUState.SetRenderState(GPU_RS_ALPHAREF, 40);  // the current value: no change at all
    g_GPUState.Flush();
    EXPECT_TRUE(OS_GfxRecord_TakeLog().empty());
    EXPECT_EQ(g_GPUState.GetRenderState(GPU_RS_ALPHAREF), 40);
    // An id past the last state, 35, reads as 0, and so does a stage past 7.
    EXPECT_EQ(g_GPUState.GetRenderState(36), 0);
    EXPECT_EQ(g_GPUState.GetSamplerState(8, 0), 0);
    EXPECT_EQ(g_GPUState.GetSamplerState(3, GPU_SAMPLER_ADDRESSV), 0);
}

TEST_F(RenderState, ResetRestoresTheDefaultsAndMarksEveryRenderStateDirty) {
    g_GPUState.SetRenderState(GPU_RS_SRCBLEND, 2);
    g_GPUState.SetSamplerState(0, GPU_SAMPLER_MAGFILTER, 1);
    // Leaves one level on the stack, so the count of 0 below shows that Reset empties it.
    g_GPUState.Push();
    g_GPUState.Reset();
    EXPECT_EQ(g_GPUState.GetRenderState(GPU_RS_SRCBLEND), 5);
    EXPECT_EQ(g_GPUState.GetRenderState(GPU_RS_FOGEND), Bits(1.0f));
    EXPECT_EQ(g_GPUState.GetRenderState(GPU_RS_STENCILMASK), -1);
    EXPECT_EQ(g_GPUState.GetSamplerState(0, GPU_SAMPLER_MAGFILTER), 0);
    EXPECT_EQ(g_GPUState.StackCount(), 0);
    // All 64 bits are set, including those of ids that have no state. Flush passes over these.
    EXPECT_EQ(g_GPUState.RenderDirtyMask(), ~0ull);
    g_GPUState.Flush();
    // Ids 14, 19 and 22 have no state on the device, which leaves 29 of the 32.
    EXPECT_EQ(Lines(OS_GfxRecord_TakeLog(), "SetRenderState").size(), 29u);  // ids 1..32 but the unassigned
}

TEST_F(RenderState, RenderStatesTranslateToTheDeviceNumbers) {
    struct Case {
        int32_t id, value;
        const char* sent;  // empty: nothing reaches the device
    };
    // Each text is the device's state number and the value sent. Values out of range fall back to
    // a fixed one: an unknown fill mode sends 3, a blend factor of 18 sends 1 and a comparison of
    // 0 or 9 sends 8. The colour write mask keeps its low four bits, so 0x1F becomes 15. Negative
    // values arrive as unsigned numbers, so -1 is 4294967295.
    const Case cases[] = {
        {GPU_RS_ZENABLE, 1, "7 1"},          {GPU_RS_FILLMODE, 1, "8 1"},         {GPU_RS_FILLMODE, 2, "8 2"},
        {GPU_RS_FILLMODE, 0, "8 3"},         {GPU_RS_FILLMODE, 9, "8 3"},         {GPU_RS_SHADEMODE, 1, "9 1"},
        {GPU_RS_SHADEMODE, 5, "9 2"},        {GPU_RS_ZWRITEENABLE, 0, "14 0"},    {GPU_RS_ALPHATESTENABLE, 1, "15 1"},
        {GPU_RS_SRCBLEND, 2, "19 2"},        {GPU_RS_SRCBLEND, 17, "19 17"},      {GPU_RS_SRCBLEND, 18, "19 1"},
        {GPU_RS_DESTBLEND, 1, "20 1"},       {GPU_RS_DESTBLEND, 0, "20 1"},       {GPU_RS_CULLMODE, 1, "22 2"},
        {GPU_RS_CULLMODE, 2, "22 3"},        {GPU_RS_CULLMODE, 0, "22 1"},        {GPU_RS_CULLMODE, 3, "22 1"},
        {GPU_RS_ZFUNC, 7, "23 7"},           {GPU_RS_ZFUNC, 0, "23 8"},           {GPU_RS_ALPHAREF, 200, "24 200"},
        {GPU_RS_ALPHAFUNC, 1, "25 1"},       {GPU_RS_ALPHAFUNC, 8, "25 8"},       {GPU_RS_ALPHAFUNC, 9, "25 8"},
        {GPU_RS_ALPHABLENDENABLE, 1, "27 1"}, {GPU_RS_FOGENABLE, 1, "28 1"},      {14, 5, ""},
        {GPU_RS_FOGCOLOR, int32_t(0xFF112233), "34 4279312947"},
        {GPU_RS_FOGTABLEMODE, 2, "35 2"},    {GPU_RS_FOGTABLEMODE, 3, "35 3"},    {GPU_RS_FOGTABLEMODE, -1, "35 3"},
        {GPU_RS_FOGSTART, Bits(0.5f), "36 1056964608"},                           {GPU_RS_FOGEND, Bits(1.0f), "37 1065353216"},
        {19, 1, ""},                         {GPU_RS_RANGEFOGENABLE, 1, "48 1"},  {GPU_RS_LIGHTING, 1, "137 1"},
        {22, 1, ""},                         {GPU_RS_FOGVERTEXMODE, 0, "140 0"},  {GPU_RS_FOGVERTEXMODE, 4, "140 3"},
        {GPU_RS_COLORWRITEENABLE, 0x1F, "168 15"},                                {GPU_RS_STENCILENABLE, 1, "52 1"},
        {GPU_RS_STENCILFAIL, 8, "53 8"},     {GPU_RS_STENCILFAIL, 1, "53 1"},     {GPU_RS_STENCILZFAIL, 9, "54 1"},
        {GPU_RS_STENCILPASS, 3, "55 3"},     {GPU_RS_STENCILFUNC, 0, "56 8"},     {GPU_RS_STENCILREF, 7, "57 7"},
        {GPU_RS_STENCILMASK, 255, "58 255"}, {GPU_RS_STENCILWRITEMASK, -1, "59 4294967295"},
        {0, 1, ""},                          {33, 1, ""},                         {GPU_RS_SRCBLENDALPHA, 2, ""},
        {GPU_RS_DESTBLENDALPHA, 2, ""},
    };
    for (const Case& c : cases) {
        // Goes to the device at once, past the cache, so no Flush is needed and the log holds just
        // this case.
        GR_D3D_SetRenderState(c.id, c.value);
        const std::vector<std::string> log = OS_GfxRecord_TakeLog();
        // An empty text has its terminator as first character, which selects the branch that
        // expects no call.
        if (c.sent[0])
            EXPECT_EQ(log, std::vector<std::string>{std::string("SetRenderState ") + c.sent}) << c.id << "=" << c.value;
        else
            EXPECT_TRUE(log.empty()) << c.id << "=" << c.value;
    }
}

TEST_F(RenderState, SamplerStatesTranslateToFiltersAndAddressing) {
    struct Case {
        int32_t stage, kind, value;
        const char* sent;
    };
    // Each text is the stage, the device's sampler state and the value. A filter of 0 sends 2 and
    // any other value here sends 1; addressing sends 1 for 0 and 3 otherwise. Stages outside 0 to
    // 7 send nothing.
    const Case cases[] = {
        {0, GPU_SAMPLER_MAGFILTER, 0, "0 5 2"}, {0, GPU_SAMPLER_MAGFILTER, 1, "0 5 1"},
        {7, GPU_SAMPLER_MINFILTER, 0, "7 6 2"}, {7, GPU_SAMPLER_MINFILTER, 3, "7 6 1"},
        {2, GPU_SAMPLER_ADDRESSU, 0, "2 1 1"},  {2, GPU_SAMPLER_ADDRESSU, 1, "2 1 3"},
        {5, GPU_SAMPLER_ADDRESSV, 0, "5 2 1"},  {5, GPU_SAMPLER_ADDRESSV, 2, "5 2 3"},
        {8, GPU_SAMPLER_MAGFILTER, 0, ""},      {-1, GPU_SAMPLER_MAGFILTER, 0, ""},
    };
    for (const Case& c : cases) {
        GR_D3D_SetSamplerState(c.stage, c.kind, c.value);
        const std::vector<std::string> log = OS_GfxRecord_TakeLog();
        if (c.sent[0])
            EXPECT_EQ(log, std::vector<std::string>{std::string("SetSamplerState ") + c.sent});
        else
            EXPECT_TRUE(log.empty());
    }
}

TEST_F(RenderState, TheStackHolds32LevelsAndSaysSoWhenFullOrEmpty) {
    qxtest::ConsoleCapture console;
    // Pushes once more than the stack can hold. Each level has its own reference value and writes
    // it to one of the eight stages in turn, so a level restored from the wrong slot would be
    // noticed.
    for (int32_t level = 0; level < 33; ++level) {
        g_GPUState.SetRenderState(GPU_RS_ALPHAREF, level);
        g_GPUState.SetSamplerState(level % 8, GPU_SAMPLER_ADDRESSU, level);
        g_GPUState.Push();
    }
    // The push at level 32 was refused, so the top of the stack is still level 31.
    EXPECT_EQ(g_GPUState.StackCount(), 32);
    EXPECT_NE(console.Text().find("GPU state stack has run out of space\n"), std::string::npos);
    // Differs from every saved value, so the first pop has to change it.
    g_GPUState.SetRenderState(GPU_RS_ALPHAREF, 99);
    for (int32_t level = 31; level >= 0; --level) {
        g_GPUState.Pop();
        EXPECT_EQ(g_GPUState.GetRenderState(GPU_RS_ALPHAREF), level);
        EXPECT_EQ(g_GPUState.GetSamplerState(level % 8, GPU_SAMPLER_ADDRESSU), level);
    }
    EXPECT_EQ(console.Text().find("Attempting to drop below bottom"), std::string::npos);
    // An empty stack says so and takes the bottom slot again.
    g_GPUState.SetRenderState(GPU_RS_ALPHAREF, 77);
    g_GPUState.Pop();
    EXPECT_EQ(g_GPUState.StackCount(), 0);
    // The bottom slot still holds level 0, saved by the first push, and not the 77 set just
    // before.
    EXPECT_EQ(g_GPUState.GetRenderState(GPU_RS_ALPHAREF), 0);
    EXPECT_NE(console.Text().find("Attempting to drop below bottom of GPU state stack\n"), std::string::npos);
}

TEST_F(RenderState, APopThatRestoresTheAppliedValueLeavesNothingToSend) {
    g_GPUState.Push();
    g_GPUState.SetRenderState(GPU_RS_ZWRITEENABLE, 0);
    ASSERT_TRUE(g_GPUState.Dirty());
    // Pop compares the restored values with what the device has. The change was never flushed, so
    // the old value matches and the bit is cleared.
    g_GPUState.Pop();
    EXPECT_FALSE(g_GPUState.Dirty());
}

TEST_F(RenderState, BlendModesAndSetters) {
    struct Blend {
        int32_t mode, source, destination;
    };
    // Modes 0 and 7 give the same pair, 5 and 6, so a mode without a pair of its own gets the
    // normal one. The alpha factors always follow the colour factors here.
    for (const Blend& b : {Blend{1, 5, 2}, Blend{2, 5, 4}, Blend{3, 1, 4}, Blend{0, 5, 6}, Blend{7, 5, 6}}) {
        GR_State_SetBlendMode(b.mode);
        EXPECT_EQ(g_GPUState.GetRenderState(GPU_RS_SRCBLEND), b.source) << b.mode;
        EXPECT_EQ(g_GPUState.GetRenderState(GPU_RS_DESTBLEND), b.destination) << b.mode;
        EXPECT_EQ(g_GPUState.GetRenderState(GPU_RS_SRCBLENDALPHA), b.source) << b.mode;
        EXPECT_EQ(g_GPUState.GetRenderState(GPU_RS_DESTBLENDALPHA), b.destination) << b.mode;
    }
    GR_State_SetColourWrite(true, false, true, true);
    // The first argument is the lowest bit. Only the second is false, which leaves bit 1 clear.
    EXPECT_EQ(g_GPUState.GetRenderState(GPU_RS_COLORWRITEENABLE), 0b1101);
    GR_State_SetCulling(true);
    EXPECT_EQ(g_GPUState.GetRenderState(GPU_RS_CULLMODE), 2);
    GR_State_SetShading(false);
    EXPECT_EQ(g_GPUState.GetRenderState(GPU_RS_SHADEMODE), 1);
    // Outside 3D mode the call changes nothing, so the depth test stays 0 until mode3D is set
    // below.
    GR_State_SetHidden(true);  // only in 3D mode
    EXPECT_EQ(g_GPUState.GetRenderState(GPU_RS_ZENABLE), 0);
    g_GRProjection.mode3D = true;
    GR_State_SetHidden(true);
    EXPECT_EQ(g_GPUState.GetRenderState(GPU_RS_ZENABLE), 1);
    GR_State_SetAlphaTest(true);
    GR_State_SetAlphaTestRef(128);
    EXPECT_TRUE(GR_State_GetAlphaTest());
    EXPECT_EQ(GR_State_GetAlphaTestRef(), 128);
    GR_State_SetInterpolationExt(2, false);
    GR_State_SetRepeat(true);
    EXPECT_EQ(g_GPUState.GetSamplerState(2, GPU_SAMPLER_MINFILTER), 1);
    EXPECT_EQ(g_GPUState.GetSamplerState(2, GPU_SAMPLER_ADDRESSV), 0);
    EXPECT_TRUE(GR_State_GetRepeat());
    GR_State_SetInterpolationExt(8, false);  // no such stage
    // Stage 8 is ignored and not clamped to the last stage, so stage 7 keeps its filter.
    EXPECT_EQ(g_GPUState.GetSamplerState(7, GPU_SAMPLER_MAGFILTER), 0);

    IBuffer buffer;
    // Writes one word for each of the 35 states. Ids start at 1, so the state with id n is word n
    // - 1.
    EXPECT_EQ(g_GPUState.WriteRenderStates(&buffer), 35);
    int32_t words[35];
    std::memcpy(words, buffer.GetData(), sizeof words);
    EXPECT_EQ(words[GPU_RS_SRCBLEND - 1], 5);
    EXPECT_EQ(words[GPU_RS_COLORWRITEENABLE - 1], 0b1101);
}

TEST_F(RenderState, AlphaTestNeedsADevice) {
    // With the device shut down the setter has no effect, and the getter reports the test as off.
    GR_D3D_Shutdown();
    GR_State_SetAlphaTest(true);
    EXPECT_FALSE(GR_State_GetAlphaTest());
}

TEST_F(RenderState, TextureBlendingIsSentStraightToStageZero) {
    // These states have no place in the cache, so they show up in the log without a Flush. The
    // numbers are the stage, the state and its value.
    GR_State_SetTextureBlending(false);
    EXPECT_EQ(Lines(OS_GfxRecord_TakeLog(), "SetTextureStageState"),
              (std::vector<std::string>{"SetTextureStageState 0 1 2", "SetTextureStageState 0 4 2"}));
    GR_State_SetTextureBlending(true);
    EXPECT_EQ(Lines(OS_GfxRecord_TakeLog(), "SetTextureStageState"),
              (std::vector<std::string>{"SetTextureStageState 0 1 4", "SetTextureStageState 0 2 2",
                                        "SetTextureStageState 0 3 0", "SetTextureStageState 0 4 4",
                                        "SetTextureStageState 0 5 2", "SetTextureStageState 0 6 0"}));
}

TEST_F(RenderState, AfterADeviceResetEveryStateIsSentAgain) {
    // After a reset the device has lost its states, so the cached values no longer tell what it
    // has and all of them must go out again.
    ASSERT_TRUE(GR_Display_Reset());
    const std::vector<std::string> log = OS_GfxRecord_TakeLog();
    EXPECT_EQ(Lines(log, "SetRenderState").size(), 29u + 1u);  // every state, and normals normalised
    EXPECT_EQ(Lines(log, "SetSamplerState").size(), 32u);     // 8 stages of 4
}

class RenderFog : public RecordingTest {
protected:
    // The capabilities have to be in place before the device starts. That is why this fixture
    // leaves the start to each test and does not do it in SetUp.
    void StartWithRasterCaps(uint32_t rasterCaps) {
        OS_GfxRecord_Settings().adapters[0].caps.rasterCaps = rasterCaps;
        StartDevice();
    }
};

TEST_F(RenderFog, TableFogMapsItsRangeIntoTheOrthographicDepth) {
    StartWithRasterCaps(GFX_PRASTERCAPS_FOGTABLE | GFX_PRASTERCAPS_FOGVERTEX);
    GR_State_SetFog(true, 0x0000FF, 0x10000 + 1, 32000);  // start counts by its low 16 bits: 1
    EXPECT_TRUE(g_GRState.fogEnabled);
    EXPECT_EQ(g_GPUState.GetRenderState(GPU_RS_FOGENABLE), 1);
    EXPECT_EQ(g_GPUState.GetRenderState(GPU_RS_FOGTABLEMODE), 3);
    // The script's colour has red in its low byte. The two outer bytes change places and alpha
    // becomes full, so 0x0000FF turns into 0xFFFF0000.
    EXPECT_EQ(g_GPUState.GetRenderState(GPU_RS_FOGCOLOR), int32_t(0xFFFF0000u));
    EXPECT_EQ(g_GPUState.GetRenderState(GPU_RS_FOGSTART), Bits(0.0f));
    // In an orthographic view the range is scaled to depth: the start of 1 becomes 0 and the end
    // of 32000 becomes 31999 / 31999, which is 1.
    EXPECT_EQ(g_GPUState.GetRenderState(GPU_RS_FOGEND), Bits((32000.0f - 1.0f) / 31999.0f));
    g_GRProjection.orthographic = false;
    // Changing the projection flag alone does not touch the states; this call works the range out
    // again. Without an orthographic view the end is the distance itself.
    GR_State_UpdateFogRange();
    EXPECT_EQ(g_GPUState.GetRenderState(GPU_RS_FOGEND), Bits(32000.0f));
    GR_State_SetFog(false, 0, 0, 0);
    EXPECT_EQ(g_GPUState.GetRenderState(GPU_RS_FOGENABLE), 0);
}

TEST_F(RenderFog, VertexFogWhereThereIsNoTableFog) {
    StartWithRasterCaps(GFX_PRASTERCAPS_FOGVERTEX);
    GR_State_SetFog(true, 0, 10, 100);
    // Without table fog the mode goes to the vertex state, and range fog is switched on with it.
    EXPECT_EQ(g_GPUState.GetRenderState(GPU_RS_FOGVERTEXMODE), 3);
    EXPECT_EQ(g_GPUState.GetRenderState(GPU_RS_RANGEFOGENABLE), 1);
    EXPECT_EQ(g_GPUState.GetRenderState(GPU_RS_FOGTABLEMODE), 1);
}

TEST_F(RenderFog, FogStaysOffWithoutEitherKind) {
    StartWithRasterCaps(0);
    GR_State_SetFog(true, 0, 10, 100);
    // The request is dropped when the device has neither kind, so neither the flag nor the state
    // says that fog is on.
    EXPECT_FALSE(g_GRState.fogEnabled);
    EXPECT_EQ(g_GPUState.GetRenderState(GPU_RS_FOGENABLE), 0);
}

}  // namespace
