// Recording through a capture back end the test feeds: the device list and its information, the
// refusals with their console lines, and captured samples reaching the game as recording events.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "audio/Audio_BufferSound.h"
#include "audio/Audio_Recording.h"
#include "audio/Audio_Tick.h"
#include "audio/Test_AudioSupport.h"
#include "core/Async_EventKind.h"
#include "data/Buffer_Table.h"
#include "data/DS_Map.h"
#include "data/DS_Pool.h"

using qxtest::AudioTest;
using qxtest::BuildAudioImage;
using qxtest::ConsoleCapture;
using qxtest::TwoTones;

namespace {

// Samples the test puts in, shared by every device it opens.
std::deque<int16_t> g_fed;

// Available reports the whole shared queue and Read takes samples off its front. A caller must not
// ask for more than Available gave, since taking from an empty deque is undefined.
class FedDevice final : public AudioCaptureDevice {
public:
    void Start() override {}
    void Stop() override {}
    int32_t Available() override { return int32_t(g_fed.size()); }
    void Read(int16_t* destination, int32_t samples) override {
        for (int32_t i = 0; i < samples; ++i) {
            destination[i] = g_fed.front();
            g_fed.pop_front();
        }
    }
};

// "Mic A" opens; "Broken mic" does not.
class FedBackend final : public AudioCaptureBackend {
public:
    // The order of the names gives the device indices the tests use: 0 opens, while 1 is listed
    // but gets a null device from Open.
    std::vector<std::string> DeviceNames() override { return {"Mic A", "Broken mic"}; }
    std::unique_ptr<AudioCaptureDevice> Open(const std::string& name) override {
        return name == "Mic A" ? std::make_unique<FedDevice>() : nullptr;
    }
};

// The event's contents are copied here because RecordEvent destroys the map and the buffer before
// a test looks at them.
struct Posted {
    int32_t kind;
    std::vector<std::string> entries;
    std::vector<int16_t> samples;
};
std::vector<Posted> g_posted;

// Stands in for the game's event queue and takes ownership of what it is handed: it copies the map
// and buffer, then frees both.
void RecordEvent(int32_t map, int32_t bufferIndex, int32_t kind) {
    Posted posted{kind, {}, {}};
    const CDS_Map* m = DS_GetMap(map);
    for (const DS_MapNode* node = m ? m->First() : nullptr; node; node = m->Next(node)) {
        // A value without text is written as a number cut to an integer, so 3202.0 becomes
        // "data_len=3202".
        const char* text = node->value.value.GetText();
        posted.entries.push_back(std::string(node->value.key.GetText()) + "=" +
                                 (text ? text : std::to_string(int(node->value.value.real))));
    }
    // Sorting gives each entry a fixed place, so tests can index them without relying on the map's
    // own order.
    std::sort(posted.entries.begin(), posted.entries.end());
    if (IBuffer* buffer = Buffer_Get(bufferIndex)) {
        // The used size is in bytes and a sample takes two: 3202 bytes make 1601 samples.
        posted.samples.resize(size_t(buffer->m_usedSize) / 2);
        std::memcpy(posted.samples.data(), buffer->GetData(), posted.samples.size() * 2);
        Buffer_Free(bufferIndex);
    }
    DS_MapDestroy(map);
    g_posted.push_back(std::move(posted));
}

class AudioRecording : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        Start(BuildAudioImage(TwoTones()));
        // Both queues are globals that outlive a test, so leftovers from the one before are
        // cleared here.
        g_fed.clear();
        g_posted.clear();
        Audio_SetCaptureBackend(&backend_);
        previous_ = Audio_SetEventPoster(&RecordEvent);
    }
    void TearDown() override {
        // The base teardown runs while the back end is still set. The pointer to `backend_` must
        // be cleared before the fixture, which owns it, is destroyed.
        Audio_SetEventPoster(previous_);
        AudioTest::TearDown();
        Audio_SetCaptureBackend(nullptr);
        Buffer_Reset();
    }
    FedBackend backend_;
    AudioEventPoster previous_ = nullptr;
};

// Unlike RecordEvent, this only reads the map, so the caller still has to destroy it. A missing
// map gives an empty list.
std::vector<std::string> MapEntries(int32_t index) {
    std::vector<std::string> entries;
    const CDS_Map* map = DS_GetMap(index);
    for (const DS_MapNode* node = map ? map->First() : nullptr; node; node = map->Next(node)) {
        const char* text = node->value.value.GetText();
        entries.push_back(std::string(node->value.key.GetText()) + "=" +
                          (text ? text : std::to_string(int(node->value.value.real))));
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

}  // namespace

TEST_F(AudioRecording, DevicesAreListedWithTheirInformation) {
    // Each test here asks for the count before it uses a device index.
    EXPECT_EQ(Audio_GetRecorderCount(), 2);
    const int32_t info = Audio_GetRecorderInfo(0);
    EXPECT_EQ(MapEntries(info), (std::vector<std::string>{"channels=0", "data_format=4", "index=0", "name=Mic A",
                                                          "sample_rate=16000"}));
    DS_MapDestroy(info);
}

TEST_F(AudioRecording, RefusalsSayWhy) {
    Audio_GetRecorderCount();
    // Device 0 has to be recording already, or the "already recording" row below would succeed
    // instead.
    ASSERT_EQ(Audio_StartRecording(0), 0);
    struct Case {
        int32_t (*call)(int32_t);
        int32_t argument;
        const char* message;
    };
    // With two devices, index 2 is the first past the end. Starting it gives a different message
    // from starting 3, so both edges have a row.
    const Case cases[] = {
        {Audio_GetRecorderInfo, -1, "audio_get_recorder_info: device -1 not available"},
        {Audio_GetRecorderInfo, 2, "audio_get_recorder_info: device 2 no longer attached"},
        {Audio_StartRecording, 3, "audio_start_recording: device 3 out of range"},
        {Audio_StartRecording, 2, "audio_start_recording: device 2 not available"},
        {Audio_StartRecording, 0, "audio_start_recording: device 0 already recording"},
        {Audio_StartRecording, 1, "audio_start_recording : Unable to open recording device 'Broken mic'"},
        {Audio_StopRecording, 1, "audio_stop_recording : recorder 1 is not currently recording"},
    };
    for (const Case& c : cases) {
        // A fresh capture for each row keeps an earlier row's message from satisfying a later one.
        ConsoleCapture console;
        EXPECT_EQ(c.call(c.argument), -1) << c.message;
        EXPECT_NE(console.Text().find(c.message), std::string::npos) << console.Text();
    }
    // Only device 0's recorder exists: the failed open of "Broken mic" left none behind.
    EXPECT_EQ(g_Audio.recorders.size(), 1u);
    EXPECT_EQ(Audio_StopRecording(0), 0);
    ConsoleCapture console;
    EXPECT_EQ(Audio_StopRecording(0), -1);
}

TEST_F(AudioRecording, FedSamplesArriveAsRecordingEvents) {
    Audio_GetRecorderCount();
    ASSERT_EQ(Audio_StartRecording(0), 0);
    // At 16000 samples a second, 1600 are a tenth of a second. An event needs more than that, so
    // the tick posts nothing and the samples must stay queued.
    for (int16_t i = 0; i < 1600; ++i) g_fed.push_back(i);  // exactly a tenth of a second: not yet
    Audio_TickRecorders();
    EXPECT_TRUE(g_posted.empty());
    // One more sample passes the limit. This time the general Audio_Tick is called, which shows
    // that it serves the recorders too.
    g_fed.push_back(-7);
    Audio_Tick();
    ASSERT_EQ(g_posted.size(), 1u);
    EXPECT_EQ(g_posted[0].kind, ASYNC_AUDIO_RECORDING);
    EXPECT_EQ(g_posted[0].kind, 73);
    ASSERT_EQ(g_posted[0].entries.size(), 3u);
    EXPECT_EQ(g_posted[0].entries[1], "channel_index=0");
    // 1601 samples of two bytes, so the event carries the 1600 held back earlier as well as the
    // new one.
    EXPECT_EQ(g_posted[0].entries[2], "data_len=3202");
    ASSERT_EQ(g_posted[0].samples.size(), 1601u);
    // The last two samples show that the order is kept and that nothing was lost between the two
    // ticks.
    EXPECT_EQ(g_posted[0].samples[1599], 1599);
    EXPECT_EQ(g_posted[0].samples[1600], -7);
    EXPECT_TRUE(g_fed.empty());
}
