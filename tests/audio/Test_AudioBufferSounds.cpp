// Buffer sounds and play queues on OpenAL Soft's null device: formats, rates and ranges taken
// from byte buffers, ids and their reuse, the hold on the backing buffer, and the playback events
// of queued buffers as they finish and when the queue is freed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "audio/Audio_BufferSound.h"
#include "audio/Audio_Tick.h"
#include "audio/Test_AudioSupport.h"
#include "common/Test_Support.h"
#include "core/Async_EventKind.h"
#include "core/Error_Runtime.h"
#include "data/Buffer_Table.h"
#include "data/DS_Map.h"
#include "data/DS_Pool.h"

using qxtest::AudioTest;
using qxtest::BuildAudioImage;
using qxtest::ConsoleCapture;
using qxtest::TwoTones;
using qxtest::WaitFor;

namespace {

// The three members stay doubles because that is how the event map stores its numbers; the tests
// compare them directly with integer ids.
struct PostedEvent {
    int32_t kind;
    double queueId, bufferId, shutdown;
};
std::vector<PostedEvent> g_posted;

// Walks the map from node to node and compares key texts, skipping keys that have none. A missing
// map or key gives -999, which cannot be mistaken for an id or for a shutdown flag of 0 or 1.
double MapReal(int32_t index, const char* key) {
    const CDS_Map* map = DS_GetMap(index);
    for (const DS_MapNode* node = map ? map->First() : nullptr; node; node = map->Next(node))
        if (const char* text = node->value.key.GetText(); text && std::strcmp(text, key) == 0)
            return node->value.value.real;
    return -999;
}

// Stands in the place of the normal event poster. The map is handed over with the call, so its
// values are copied out first and the map is then destroyed here.
void RecordEvent(int32_t map, int32_t, int32_t kind) {
    g_posted.push_back({kind, MapReal(map, "queue_id"), MapReal(map, "buffer_id"), MapReal(map, "queue_shutdown")});
    DS_MapDestroy(map);
}

class AudioBufferSounds : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        Start(BuildAudioImage(TwoTones()));
        g_posted.clear();
        // The poster is shared by the whole program, so the one replaced is kept and put back in
        // TearDown.
        previous_ = Audio_SetEventPoster(&RecordEvent);
        Runtime_Error_SetCapture(true);
    }
    void TearDown() override {
        Runtime_Error_SetCapture(false);
        Runtime_Error_Reset();
        Audio_SetEventPoster(previous_);
        AudioTest::TearDown();
        // Buffers are reset after the audio teardown, because buffer sounds hold use counts on
        // them.
        Buffer_Reset();
    }
    // A buffer whose used bytes are `used`, filled with a quiet ramp.
    static int32_t ByteBuffer(int32_t used) {
        const int32_t index = Buffer_Create(used, buffer_grow, 1);
        std::vector<uint8_t> bytes(static_cast<size_t>(used));
        // The byte value wraps after 255, so a 1000-byte buffer repeats the ramp almost four
        // times.
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i);
        Buffer_Get(index)->WriteData(bytes.data(), 1, used);
        return index;
    }
    static ALint BufferInt(int32_t soundId, ALenum parameter) {
        // Starts at -1 so that a query that writes nothing cannot pass for a real size or rate.
        ALint value = -1;
        alGetBufferi(Audio_GetSound(soundId)->alBuffer, parameter, &value);
        return value;
    }

    AudioEventPoster previous_ = nullptr;
};

}  // namespace

TEST_F(AudioBufferSounds, FormatRateAndRangeDecideWhatIsUploaded) {
    struct Case {
        int32_t used, type, rate, offset, length, channels;
        ALint size, frequency, alChannels, bits;
        float seconds;
    };
    // Rates are held between 1000 and 48000: 500 becomes 1000 and 96000 becomes 48000. Length 0
    // means the rest of the data, so offset 100 of 1000 bytes leaves 900. Offset -5 is accepted
    // and the full 200 bytes are uploaded. Seconds follow from the rate actually used: 200 bytes
    // of 8-bit stereo are 100 frames, or 0.1 s at 1000.
    const Case cases[] = {
        {176400, AUDIO_DATA_S16, 44100, 0, 0, AUDIO_STEREO, 176400, 44100, 2, 16, 1.0f},
        {96000, AUDIO_DATA_S16, 96000, 0, 0, AUDIO_MONO, 96000, 48000, 1, 16, 1.0f},
        {1000, AUDIO_DATA_U8, 500, 0, 0, AUDIO_3D, 1000, 1000, 1, 8, 1.0f},
        {1000, AUDIO_DATA_U8, 1000, 100, 0, AUDIO_MONO, 900, 1000, 1, 8, 0.9f},
        {1000, AUDIO_DATA_U8, 1000, -5, 200, AUDIO_STEREO, 200, 1000, 2, 8, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.used << " bytes, offset " << c.offset);
        const int32_t id = Audio_CreateBufferSound(ByteBuffer(c.used), c.type, c.rate, c.offset, c.length, c.channels);
        ASSERT_GE(id, AUDIO_BUFFER_SOUND_BASE);
        EXPECT_EQ(BufferInt(id, AL_SIZE), c.size);
        EXPECT_EQ(BufferInt(id, AL_FREQUENCY), c.frequency);
        // AUDIO_3D uploads one channel, just as AUDIO_MONO does.
        EXPECT_EQ(BufferInt(id, AL_CHANNELS), c.alChannels);
        EXPECT_EQ(BufferInt(id, AL_BITS), c.bits);
        EXPECT_FLOAT_EQ(Audio_GetSound(id)->length, c.seconds);
    }
}

TEST_F(AudioBufferSounds, BadRequestsAreRefusedWithTheirMessages) {
    const int32_t buffer = ByteBuffer(1000);
    // The second buffer made in this test, hence the id 1 in the expected message.
    const int32_t empty = Buffer_Create(0, buffer_grow, 1);
    struct Case {
        int32_t buffer, type, offset, length, channels;
        const char* message;
    };
    // Offset 900 with length 101 ends at 1001, one byte past the data. Offset 500 with length -400
    // ends at 100, which a check of the end alone would let through.
    const Case cases[] = {
        {buffer, 2, 0, 0, AUDIO_MONO, "unsupported format"},
        {77, AUDIO_DATA_U8, 0, 0, AUDIO_MONO, "Invalid buffer id: 77"},
        {empty, AUDIO_DATA_U8, 0, 0, AUDIO_MONO, "buffer 1 is empty"},
        {buffer, AUDIO_DATA_U8, 0, 0, 3, "channels should be"},
        {buffer, AUDIO_DATA_U8, 900, 101, AUDIO_MONO, "offset 900 length 101"},
        // A sum past 2^31 would wrap in 32 bits, and a negative length would read before the data.
        {buffer, AUDIO_DATA_U8, 0x7FFFFF00, 0x200, AUDIO_MONO, "not enough data"},
        {buffer, AUDIO_DATA_U8, 500, -400, AUDIO_MONO, "offset 500 length -400"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ConsoleCapture console;
        // Clears the error of the case before, so its text cannot satisfy this case's search.
        Runtime_Error_ClearFlag();
        EXPECT_EQ(Audio_CreateBufferSound(c.buffer, c.type, 22050, c.offset, c.length, c.channels), -1);
        // Some refusals are printed and others raised as runtime errors, so both texts are joined
        // before the search.
        const std::string said = console.Text() + (Runtime_Error_Flag() ? Runtime_Error_Text() : "");
        EXPECT_NE(said.find(c.message), std::string::npos) << said;
    }
    // A refused request must take neither a slot nor a hold on the buffer; the slot list has not
    // even grown.
    EXPECT_TRUE(g_Audio.bufferSounds.empty());
    EXPECT_EQ(Buffer_Get(buffer)->m_useCount, 0);
}

TEST_F(AudioBufferSounds, IdsReuseFreedSlotsAndGrowBySixteen) {
    const int32_t buffer = ByteBuffer(100);
    const int32_t first = Audio_CreateBufferSound(buffer, AUDIO_DATA_U8, 8000, 0, 0, AUDIO_MONO);
    EXPECT_EQ(first, 100000);
    EXPECT_EQ(Audio_FreeBufferSound(first), 1);
    // Freeing the same id again is harmless and answers 0 instead of 1.
    EXPECT_EQ(Audio_FreeBufferSound(first), 0);
    EXPECT_EQ(Audio_CreateBufferSound(buffer, AUDIO_DATA_U8, 8000, 0, 0, AUDIO_MONO), 100000);
    // Together with the sound made just above, these fifteen fill slots 0 to 15 of the first
    // block.
    for (int32_t i = 1; i < 16; ++i) EXPECT_EQ(Audio_CreateBufferSound(buffer, AUDIO_DATA_U8, 8000, 0, 0, AUDIO_MONO), 100000 + i);
    EXPECT_EQ(g_Audio.bufferSounds.size(), 16u);
    // The seventeenth sound finds no free slot, so the list grows from 16 to 32 and it takes slot
    // 16. The size counts slots, not live sounds.
    EXPECT_EQ(Audio_CreateBufferSound(buffer, AUDIO_DATA_U8, 8000, 0, 0, AUDIO_MONO), 100016);
    EXPECT_EQ(g_Audio.bufferSounds.size(), 32u);
    // One hold for each of the 17 live sounds; the sound freed at the start has given its hold
    // back.
    EXPECT_EQ(Buffer_Get(buffer)->m_useCount, 17);
}

TEST_F(AudioBufferSounds, TheBackingBufferIsHeldUntilTheSoundIsFreed) {
    const int32_t buffer = ByteBuffer(100);
    const int32_t a = Audio_CreateBufferSound(buffer, AUDIO_DATA_U8, 8000, 0, 0, AUDIO_MONO);
    const int32_t b = Audio_CreateBufferSound(buffer, AUDIO_DATA_U8, 8000, 0, 50, AUDIO_MONO);
    EXPECT_EQ(Buffer_Get(buffer)->m_useCount, 2);  // buffer_delete refuses while above 0
    const int32_t voice = Audio_PlaySoundSimple(a, 1.0f, 1);
    ASSERT_NE(Audio_FindVoice(voice), nullptr);
    Audio_FreeBufferSound(a);
    // Freeing the sound must also stop its voice. The voice may be gone altogether or still be
    // found but inactive, and either is accepted.
    EXPECT_FALSE(Audio_FindVoice(voice) && Audio_FindVoice(voice)->active);
    EXPECT_EQ(Buffer_Get(buffer)->m_useCount, 1);
    Audio_FreeBufferSound(b);
    EXPECT_EQ(Buffer_Get(buffer)->m_useCount, 0);
}

TEST_F(AudioBufferSounds, PlayedQueueBuffersAreReportedInOrder) {
    const int32_t queue = Audio_CreatePlayQueue(AUDIO_DATA_S16, 44100, AUDIO_MONO);
    EXPECT_EQ(queue, 200000);
    std::vector<int32_t> buffers;
    for (int i = 0; i < 3; ++i) {
        buffers.push_back(ByteBuffer(882));  // 10 ms each
        // Queueing answers with a voice id, which lies above AUDIO_VOICE_BASE, while the queue
        // keeps its own id from 200000 up.
        EXPECT_GT(Audio_QueueBufferSound(queue, buffers.back(), 0, 0), AUDIO_VOICE_BASE);
    }
    Audio_PlaySoundSimple(queue, 1.0f, 0);
    // The tick belongs inside the polled condition: finished buffers are noticed and reported by
    // ticking, so waiting alone would never bring the count to 3.
    ASSERT_TRUE(WaitFor([] {
        Audio_Tick();
        return g_posted.size() == 3;
    }));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(g_posted[i].kind, ASYNC_AUDIO_PLAYBACK);
        EXPECT_EQ(g_posted[i].queueId, queue);
        EXPECT_EQ(g_posted[i].bufferId, buffers[size_t(i)]);
        EXPECT_EQ(g_posted[i].shutdown, 0);
        // By the time the event is out, the queue no longer holds the buffer and the game may
        // refill or delete it.
        EXPECT_EQ(Buffer_Get(buffers[size_t(i)])->m_useCount, 0);
    }
    EXPECT_EQ(Audio_FreePlayQueue(queue), 1);
    // With nothing left unplayed, freeing the queue adds no further events.
    EXPECT_EQ(g_posted.size(), 3u);
}

TEST_F(AudioBufferSounds, FreeingAQueueReportsItsUnplayedBuffers) {
    const int32_t queue = Audio_CreatePlayQueue(AUDIO_DATA_U8, 8000, AUDIO_STEREO);
    const int32_t a = ByteBuffer(1600), b = ByteBuffer(1600);
    Audio_QueueBufferSound(queue, a, 0, 0);
    Audio_QueueBufferSound(queue, b, 0, 0);
    // The queue was never started, so both buffers are still waiting. Their events are posted
    // during this call, with no tick needed, and carry a shutdown flag of 1.
    EXPECT_EQ(Audio_FreePlayQueue(queue), 1);
    ASSERT_EQ(g_posted.size(), 2u);
    EXPECT_EQ(g_posted[0].bufferId, a);
    EXPECT_EQ(g_posted[1].bufferId, b);
    for (const PostedEvent& e : g_posted) EXPECT_EQ(e.shutdown, 1);
    EXPECT_EQ(Buffer_Get(a)->m_useCount + Buffer_Get(b)->m_useCount, 0);
    EXPECT_EQ(Audio_FreePlayQueue(queue), 0);
    EXPECT_EQ(Audio_GetSound(queue), nullptr);
}

TEST_F(AudioBufferSounds, AQueueWithoutAVoiceFreesTheBufferSoundItMade) {
    const int32_t queue = Audio_CreatePlayQueue(AUDIO_DATA_U8, 8000, AUDIO_MONO);
    // Starts as many sounds as there are sources, at a high priority, so that the queue cannot get
    // a voice.
    for (int32_t i = 0; i < int32_t(g_Audio.sources.size()); ++i) Audio_PlaySoundSimple(qxtest::kTone, 50.0f, 1);
    const int32_t buffer = ByteBuffer(100);
    ConsoleCapture console;
    EXPECT_EQ(Audio_QueueBufferSound(queue, buffer, 0, 0), -1);
    EXPECT_NE(console.Text().find("no voice free for queue 200000"), std::string::npos) << console.Text();
    // The buffer sound made for the queue had already taken its hold when the voice was refused,
    // so the failure path has to give it back.
    EXPECT_EQ(Buffer_Get(buffer)->m_useCount, 0);
    // The slot list may have grown on the way, so the slots are checked for null rather than the
    // list for emptiness.
    for (const auto& sound : g_Audio.bufferSounds) EXPECT_EQ(sound, nullptr);
}

TEST_F(AudioBufferSounds, AQueuedPcmBufferIsHeardInTheMix) {
    // The test body runs twice. The child process plays the queue with its output going to a wave
    // file; the parent starts the child and then measures that file.
    if (qxtest::InAudioChild()) {
        const std::vector<int16_t> tone = qxtest::Tone(300);
        const int32_t buffer = Buffer_Create(0, buffer_grow, 1);
        Buffer_Get(buffer)->WriteData(tone.data(), 2, int32_t(tone.size()));
        const int32_t queue = Audio_CreatePlayQueue(AUDIO_DATA_S16, int32_t(qxtest::kToneRate), AUDIO_MONO);
        ASSERT_GT(Audio_QueueBufferSound(queue, buffer, 0, 0), AUDIO_VOICE_BASE);
        Audio_PlaySoundSimple(queue, 1.0f, 0);
        // Leaves the 300 ms tone twice its length to play out in real time.
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        // Shut down before returning, so that the output is closed before the parent reads the
        // file.
        Sound_Shutdown();
        return;
    }
    qxtest::TempDir dir;
    const std::string wavePath = dir.File("mix.wav");
    ASSERT_TRUE(qxtest::RunInChild(dir.Path(), qxtest::WaveWriterEnvironment(dir.Path(), wavePath)));
    const std::optional<qxtest::WaveFile> wave = qxtest::ReadWaveFile(wavePath);
    ASSERT_TRUE(wave);
    // 300 ms of the tone somewhere in the file: count the loud 10 ms windows.
    const double total = 1000.0 * double(wave->samples.size() / wave->channels) / wave->rate;
    // The tone may start in the middle of a window, so a partly filled window at either end may
    // count or not. The tolerance of 40 allows four windows either way.
    double loud = 0;
    for (double at = 0; at + 10 <= total; at += 10)
        if (qxtest::ChannelRms(*wave, at, at + 10) > 1000) loud += 10;
    EXPECT_NEAR(loud, 300, 40);
}
