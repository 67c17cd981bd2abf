#include "net/DebugOverlay_Audio.h"

#include <AL/al.h>

#include "audio/Audio_Engine.h"
#include "audio/Audio_OggStream.h"
#include "core/Value_Convert.h"
#include "net/DebugOverlay_Primitives.h"

namespace {

constexpr float kTop = 100.0f;
constexpr float kLeft = 10.0f;
constexpr float kBarWidth = 100.0f;
constexpr float kBarStep = 105.0f;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kGreen = 0xFF00FF00;
// The per-source view's outline: barely there, a faint red.
constexpr uint32_t kFaintOutline = 0x0FF00000;
constexpr int32_t kDefaultRate = 44100;

ALint BufferInt(ALuint buffer, ALenum parameter) {
    ALint value = 0;
    alGetBufferi(buffer, parameter, &value);
    return value;
}

float Width(const char* text) { return float(DebugOverlay_TextWidth(text, DEBUG_OVERLAY_NO_LIMIT)); }

// A bar for each queued buffer from x, the first marked where `played` of `span` is.
void DrawQueue(float x, float y, ALint queued, double played, double span, bool numbered) {
    for (ALint j = 0; j < queued; ++j, x += kBarStep) {
        DebugOverlay_DrawRect(x, y, kBarWidth, DEBUG_OVERLAY_LINE_HEIGHT, kWhite);
        if (numbered) DebugOverlay_PrintfOutlined(x + 40.0f, y, kFaintOutline, kBlue, "%d", int32_t(j));
        if (j == 0 && span > 0)
            DebugOverlay_DrawRect(x + float(played * kBarWidth / span), y, 1.0f, DEBUG_OVERLAY_LINE_HEIGHT, kBlue);
    }
}

// The buffer whose size and format place the marker: the one attached to the source, or for a
// source fed by a queue, whose buffer OpenAL Soft does not report, the first buffer of the
// streaming channel that feeds it. 0 when there is none.
ALuint MeasuredBuffer(int32_t index, ALuint attached) {
    if (attached != 0) return attached;
    const SOggChannel* channel = g_OggAudio.FindChannel(index, -1);
    return channel && channel->buffersCreated ? channel->buffers[0] : 0;
}

void DrawSource(int32_t index, float y, float w3, float w5, float w8) {
    const ALuint source = g_Audio.sources[size_t(index)];
    const ALint queued = Ogg_SourceInt(source, AL_BUFFERS_QUEUED);
    const ALint processed = Ogg_SourceInt(source, AL_BUFFERS_PROCESSED);
    const ALuint buffer = ALuint(Ogg_SourceInt(source, AL_BUFFER));
    const ALuint measured = MeasuredBuffer(index, buffer);
    const ALint size = measured ? BufferInt(measured, AL_SIZE) : 0;
    const ALint bits = measured ? BufferInt(measured, AL_BITS) : 0;
    const ALint channels = measured ? BufferInt(measured, AL_CHANNELS) : 0;
    float gain = 0.0f;
    alGetSourcef(source, AL_GAIN, &gain);
    const ALint offset = Ogg_SourceInt(source, AL_SAMPLE_OFFSET);
    float x = kLeft;
    DebugOverlay_PrintfOutlined(x, y, kFaintOutline, kWhite, "%d", int32_t(source));
    DebugOverlay_PrintfOutlined(x += w8, y, kFaintOutline, kWhite, "%d", int32_t(buffer));
    DebugOverlay_PrintfOutlined(x += w8, y, kFaintOutline, kWhite, "%d", int32_t(processed));
    DebugOverlay_PrintfOutlined(x += w3, y, kFaintOutline, kWhite, "%d", int32_t(queued));
    DebugOverlay_PrintfOutlined(x += w3, y, kFaintOutline, kWhite, "%d", Value_RealToInt32(double(gain) * 65536.0));
    DebugOverlay_PrintfOutlined(x += w5, y, kFaintOutline, kWhite, "%08x", uint32_t(offset));
    // The offset in bytes of the first buffer's size.
    DrawQueue(x + w8, y, queued, double(offset) * (bits / 8) * channels, double(size), true);
}

// The member's line: green while its sound is heard, red when not; by the group's source state
// yellow before the first start, blue while paused and magenta once stopped.
uint32_t MemberColour(const AudioSound* sound, ALint state) {
    switch (state) {
        case AL_INITIAL: return 0xFF00FFFF;
        case AL_PAUSED: return 0xFFFF0000;
        case AL_STOPPED: return 0xFFFF00FF;
        default: return sound && sound->gain > 0.01f ? kGreen : kBlue;
    }
}

void DrawMember(int32_t index, const OggSyncMemberView& member, ALint state, int64_t queuedPosition, float y) {
    AudioSound* sound = member.sound;
    if (sound && sound->sampleRate <= 0) COggAudio::GetSoundInfo(*sound);
    const int32_t channels = sound ? sound->channels : 1;
    const int32_t rate = sound && sound->sampleRate > 0 ? sound->sampleRate : kDefaultRate;
    const char* name = sound ? sound->fileName.c_str() : "NULL";
    const bool opened = state == AL_PLAYING || state == AL_PAUSED || state == AL_STOPPED;
    const int64_t length = member.totalSamples;
    DebugOverlay_PrintfOutlined(kLeft, y, kBlack, MemberColour(sound, state),
                                "Channel %d : %s : %lld bytes %d channels %d hz synclen %lld (%lld)", index, name,
                                static_cast<long long>(opened ? length : 0), channels, rate,
                                static_cast<long long>(length),
                                static_cast<long long>(length > 0 ? queuedPosition % length : 0));
}

}  // namespace

void Audio_DrawDebug() {
    const float w3 = Width("MMM"), w5 = Width("MMMMM"), w8 = Width("MMMMMMMM");
    float y = kTop;
    for (size_t i = 0; i < g_Audio.sources.size(); ++i) {
        if (Ogg_SourceInt(g_Audio.sources[i], AL_SOURCE_STATE) != AL_PLAYING) continue;
        DrawSource(int32_t(i), y, w3, w5, w8);
        y += DEBUG_OVERLAY_LINE_HEIGHT;
    }
}

void Audio_DrawSyncDebug() {
    const int32_t id = g_OggAudio.DebugSyncGroup();
    if (id == -1) return;
    const int32_t count = g_OggAudio.SyncGroupCount();
    OggSyncGroupView group;
    if (!g_OggAudio.DescribeSyncGroup(id, group)) {
        DebugOverlay_PrintfOutlined(kLeft, kTop, kBlack, kWhite, "Audio Sync Count %d", count);
        return;
    }
    DebugOverlay_PrintfOutlined(kLeft, kTop, kBlack, kWhite, "Audio Sync Count %d Debug %d, %d channels, %d fails",
                                count, id, int32_t(group.members.size()), group.fails);
    float y = kTop + 2 * DEBUG_OVERLAY_LINE_HEIGHT;
    const ALint queued = Ogg_SourceInt(group.source, AL_BUFFERS_QUEUED);
    const AudioSound* first = group.members.empty() ? nullptr : group.members[0].sound;
    const int32_t channels = first ? first->channels : 1;
    // The offset in bytes of 16-bit samples, of one 16 KB buffer.
    const double played = double(Ogg_SourceInt(group.source, AL_SAMPLE_OFFSET)) * 2 * channels;
    DrawQueue(kLeft, y, queued, played, double(OGG_HALF_BYTES), false);
    DebugOverlay_PrintfOutlined(kLeft, y, kBlack, kWhite, "%d buffers queued", int32_t(queued));
    y += 2 * DEBUG_OVERLAY_LINE_HEIGHT;
    const ALint state = Ogg_SourceInt(group.source, AL_SOURCE_STATE);
    for (size_t i = 0; i < group.members.size(); ++i, y += DEBUG_OVERLAY_LINE_HEIGHT)
        DrawMember(int32_t(i), group.members[i], state, group.queuedPosition, y);
}
