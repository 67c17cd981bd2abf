// The overlay's two audio views, drawn on the recording device while the engine plays on OpenAL
// Soft's null device: what each draws, vertex by vertex, and what the overlay's flag word shows.
#include <gtest/gtest.h>

#include <algorithm>

#include "assets/Font_Table.h"
#include "audio/Audio_OggStream.h"
#include "audio/Audio_Stream.h"
#include "audio/Test_AudioSupport.h"
#include "core/Options_Runner.h"
#include "data/LoadSave_Paths.h"
#include "net/DebugOverlay_Audio.h"
#include "net/DebugOverlay_Frame.h"
#include "net/DebugOverlay_Primitives.h"
#include "os/OS_GfxRecord.h"
#include "render/GR_Services.h"
#include "render/GR_View.h"
#include "render/GR_Window.h"
#include "render/Test_DrawnVertices.h"

using qxtest::WaitFor;
using rendertest::DrawnVertex;

namespace {

constexpr int32_t kIntro = 0;  // "snd_intro.ogg" beside the program: 20 seconds, mono, 22050 Hz

// A rectangle of the batch that no texture is drawn through.
struct Rect {
    float x, y, width, height;
    uint32_t colour;
};

class AudioDebugViews : public qxtest::AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        Font_ResetState();
        OS_Gfx_UseBackend(OS_GfxBackend::Record);
        OS_GfxRecord_Reset();
        GR_ResetState();
        g_GRWindow.baseWidth = 640;
        g_GRWindow.baseHeight = 480;
        ASSERT_TRUE(GR_D3D_Init(640, 480, 0));
        qxtest::AudioImageParts parts;
        parts.sounds = {qxtest::OggSound("snd_intro.ogg")};
        Start(qxtest::BuildAudioImage(parts));
        LoadSave_SetBundleDirectory(qxtest::GameSoundsFolder());
        rendertest::TakeDrawn();
    }
    void TearDown() override {
        AudioTest::TearDown();
        LoadSave_Reset();
        Font_ResetState();
        GR_ResetState();
        Runner_ResetOptions();
        OS_Gfx_UseBackend(OS_GfxBackend::OpenGL);
    }

    static std::vector<DrawnVertex> Vertices() {
        std::vector<DrawnVertex> all;
        for (const rendertest::Drawn& d : rendertest::TakeDrawn())
            all.insert(all.end(), d.vertices.begin(), d.vertices.end());
        return all;
    }
    // The untextured quads among the vertices (six each, corners in the batch's order).
    static std::vector<Rect> Rects(const std::vector<DrawnVertex>& v) {
        std::vector<Rect> rects;
        for (size_t q = 0; q + 6 <= v.size(); q += 6) {
            const bool plain = std::all_of(v.begin() + long(q), v.begin() + long(q + 6),
                                           [](const DrawnVertex& p) { return p.u == 0 && p.v == 0; });
            if (plain) rects.push_back({v[q].x, v[q].y, v[q + 2].x - v[q].x, v[q + 2].y - v[q].y, v[q].colour});
        }
        return rects;
    }
    // The left edges of the textured quads drawn in that colour.
    static std::vector<float> GlyphLefts(const std::vector<DrawnVertex>& v, uint32_t colour) {
        std::vector<float> lefts;
        for (size_t q = 0; q + 6 <= v.size(); q += 6)
            if (v[q].colour == colour && (v[q].u != 0 || v[q].v != 0)) lefts.push_back(v[q].x);
        return lefts;
    }
    static bool SamePositions(const std::vector<DrawnVertex>& a, const std::vector<DrawnVertex>& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const auto& p, const auto& q) {
                   return p.x == q.x && p.y == q.y && p.colour == q.colour && p.u == q.u && p.v == q.v;
               });
    }
    static float Width(const char* text) { return float(DebugOverlay_TextWidth(text, DEBUG_OVERLAY_NO_LIMIT)); }
};

}  // namespace

TEST_F(AudioDebugViews, WithNoSourcePlayingThePerSourceViewDrawsNothing) {
    ASSERT_EQ(g_Audio.sources.size(), 128u);
    Audio_DrawDebug();
    EXPECT_TRUE(Vertices().empty());
}

TEST_F(AudioDebugViews, APlayingSourceShowsABarForEachQueuedBufferAndItsPlaceOnTheFirst) {
    const int32_t voice = Audio_PlaySoundSimple(kIntro, 5, 0);
    const ALuint source = SourceOfVoice(voice);
    ASSERT_TRUE(WaitFor([&] {
        return SourceInt(source, AL_SOURCE_STATE) == AL_PLAYING && SourceInt(source, AL_BUFFERS_QUEUED) == 2;
    }));
    const ALint before = SourceInt(source, AL_SAMPLE_OFFSET);
    Audio_DrawDebug();
    const ALint after = SourceInt(source, AL_SAMPLE_OFFSET);
    const std::vector<DrawnVertex> v = Vertices();

    // Bars start after five columns: two of eight M, two of three, one of five.
    const float x0 = 10 + 3 * Width("MMMMMMMM") + 2 * Width("MMM") + Width("MMMMM");
    const std::vector<Rect> rects = Rects(v);
    ASSERT_EQ(rects.size(), 3u);
    for (int bar = 0; bar < 2; ++bar) {
        const Rect& r = rects[size_t(bar == 0 ? 0 : 2)];
        EXPECT_FLOAT_EQ(r.x, x0 + 105 * float(bar)) << bar;
        EXPECT_FLOAT_EQ(r.y, 100);
        EXPECT_FLOAT_EQ(r.width, 100);
        EXPECT_FLOAT_EQ(r.height, 14);
        EXPECT_EQ(r.colour, 0xFFFFFFFFu);
    }
    // One marker, on the first bar: mono 16-bit buffers of 16384 bytes.
    const Rect& marker = rects[1];
    EXPECT_EQ(marker.colour, 0xFF0000FFu);
    EXPECT_FLOAT_EQ(marker.width, 1);
    EXPECT_GE(marker.x, x0 + float(before) * 100 * 2 / 16384 - 0.01f);
    EXPECT_LE(marker.x, x0 + float(after) * 100 * 2 / 16384 + 0.01f);
    EXPECT_LT(marker.x, x0 + 100);

    // The bars' numbers, 0 and 1, in blue at 40 pixels into each (a glyph's quad reaches half a
    // pixel further out).
    const std::vector<float> numbers = GlyphLefts(v, 0xFF0000FF);
    ASSERT_EQ(numbers.size(), 2u);
    EXPECT_FLOAT_EQ(numbers[0], x0 + 40 - 0.5f);
    EXPECT_FLOAT_EQ(numbers[1], x0 + 145 - 0.5f);
    // The source's own row of numbers, in white, starts with its OpenAL name at x 10.
    const std::vector<float> row = GlyphLefts(v, 0xFFFFFFFF);
    ASSERT_FALSE(row.empty());
    EXPECT_FLOAT_EQ(row[0], 10 - 0.5f);
}

TEST_F(AudioDebugViews, AGroupThatWasNeverCreatedShowsOnlyTheCountOfSlots) {
    Audio_CreateSyncGroup(true);
    Audio_CreateSyncGroup(false);
    Audio_SetSyncGroupDebug(5);
    Audio_DrawSyncDebug();
    const std::vector<DrawnVertex> view = Vertices();
    DebugOverlay_PrintfOutlined(10, 100, 0xFF000000, 0xFFFFFFFF, "Audio Sync Count %d", 2);
    const std::vector<DrawnVertex> expected = Vertices();
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(SamePositions(view, expected));

    Audio_SetSyncGroupDebug(-1);
    Audio_DrawSyncDebug();
    EXPECT_TRUE(Vertices().empty());
}

TEST_F(AudioDebugViews, APlayingGroupShowsItsQueueAndAMemberLine) {
    const int32_t group = Audio_CreateSyncGroup(true);
    ASSERT_EQ(Audio_PlayInSyncGroup(group, kIntro), 0);
    Audio_StartSyncGroup(group);
    OggSyncGroupView described;
    ASSERT_TRUE(g_OggAudio.DescribeSyncGroup(group, described));
    ASSERT_TRUE(WaitFor([&] { return SourceInt(described.source, AL_SOURCE_STATE) == AL_PLAYING; }));
    Audio_PauseSyncGroup(group);  // holds the line still while it is drawn twice
    ASSERT_TRUE(WaitFor([&] { return SourceInt(described.source, AL_SOURCE_STATE) == AL_PAUSED; }));
    ASSERT_TRUE(g_OggAudio.DescribeSyncGroup(group, described));
    Audio_SetSyncGroupDebug(group);
    Audio_DrawSyncDebug();
    const std::vector<DrawnVertex> v = Vertices();

    const std::vector<Rect> rects = Rects(v);
    ASSERT_EQ(rects.size(), 3u);  // two bars and the marker on the first
    EXPECT_FLOAT_EQ(rects[0].x, 10);
    EXPECT_FLOAT_EQ(rects[0].y, 128);
    EXPECT_FLOAT_EQ(rects[2].x, 115);
    EXPECT_EQ(rects[1].colour, 0xFF0000FFu);
    // The member's line in blue: the group is paused.
    DebugOverlay_PrintfOutlined(10, 156, 0xFF000000, 0xFFFF0000,
                                "Channel %d : %s : %lld bytes %d channels %d hz synclen %lld (%lld)", 0,
                                Audio_GetSound(kIntro)->fileName.c_str(), 441000LL, 1, 22050, 441000LL,
                                static_cast<long long>(described.queuedPosition % 441000));
    const std::vector<DrawnVertex> line = Vertices();
    ASSERT_GE(v.size(), line.size());
    EXPECT_TRUE(SamePositions(std::vector<DrawnVertex>(v.end() - long(line.size()), v.end()), line));
}

TEST_F(AudioDebugViews, TheLastSwitchDecidesWhichViewTheEndOfTheFrameDraws) {
    const int32_t voice = Audio_PlaySoundSimple(kIntro, 5, 0);
    ASSERT_TRUE(WaitFor([&] { return SourceInt(SourceOfVoice(voice), AL_SOURCE_STATE) == AL_PLAYING; }));
    GR_Matrix viewBefore;
    GR_D3D_GetMatrix(GR_MATRIX_VIEW, viewBefore);

    Audio_SetDebug(true);
    Audio_SetSyncGroupDebug(3);
    DebugOverlay_Draw();
    const std::vector<DrawnVertex> drawn = Vertices();
    Audio_DrawSyncDebug();
    EXPECT_TRUE(SamePositions(drawn, Vertices()));
    GR_Matrix viewAfter;
    GR_D3D_GetMatrix(GR_MATRIX_VIEW, viewAfter);
    EXPECT_TRUE(std::equal(std::begin(viewBefore.m), std::end(viewBefore.m), std::begin(viewAfter.m)));

    Audio_SetDebug(true);
    DebugOverlay_Draw();
    EXPECT_FALSE(Rects(Vertices()).empty());
    Audio_SetDebug(false);
    DebugOverlay_Draw();
    EXPECT_TRUE(Vertices().empty());
}
