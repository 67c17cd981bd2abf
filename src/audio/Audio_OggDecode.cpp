/*
 * Decodes Ogg Vorbis data to 16-bit mono or stereo samples through vorbisfile, from a sound's
 * bytes in memory or from a file. Opening fills a channel with the decoder and its stream info,
 * and must succeed before anything is read. Both decoding paths then draw on Ogg_ReadPcm, which
 * mixes streams of more than two channels down to stereo: Ogg_DecodeHalf fills one half of a
 * streaming buffer, and Ogg_DecodeWhole a complete sound, which DecompressOgg hands to OpenAL. Log
 * text from streaming is gathered under a lock until it is flushed to the console.
 */
#include "audio/Audio_OggDecode.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio/Audio_Engine.h"
#include "audio/Audio_OggStream.h"
#include "core/Console.h"
#include "core/Timing_Clock.h"

namespace {

constexpr int64_t kPassMicros = 16000;
constexpr size_t kLogMessage = 256;
constexpr size_t kLogCapacity = 2047;
// Whole-sound decoding hands the decoder at most this much room at a time.
constexpr size_t kReadChunk = 0x10000;

// ---- the decoder reads a sound's bytes in memory through these ----

SOggChannel& ChannelOf(void* source) { return *static_cast<SOggChannel*>(source); }
// A sound without data counts as empty, so reads give nothing instead of following a null pointer.
uint32_t DataLength(const SOggChannel& channel) {
    return channel.sound && channel.sound->compressedData ? channel.sound->compressedLength : 0;
}

size_t ReadMemory(void* destination, size_t size, size_t count, void* source) {
    SOggChannel& channel = ChannelOf(source);
    const uint32_t length = DataLength(channel);
    // Compared before subtracting, as the unsigned difference would wrap round to a huge number if
    // the position lay past the end.
    const uint64_t left = length > channel.readPosition ? length - channel.readPosition : 0;
    size_t wanted = 0;
    // A product too large for size_t becomes the largest value, which the next line cuts to the
    // bytes left.
    if (__builtin_mul_overflow(size, count, &wanted)) wanted = SIZE_MAX;
    const size_t n = size_t(std::min<uint64_t>(wanted, left));
    if (n > 0) std::memcpy(destination, channel.sound->compressedData + channel.readPosition, n);
    channel.readPosition += uint32_t(n);
    return n;
}

// A place outside the data leaves the read position at the end and answers -1.
int SeekMemory(void* source, ogg_int64_t offset, int whence) {
    SOggChannel& channel = ChannelOf(source);
    const int64_t length = DataLength(channel);
    int64_t base = 0;
    switch (whence) {
        case SEEK_SET: base = 0; break;
        case SEEK_CUR: base = channel.readPosition; break;
        case SEEK_END: base = length; break;
        default: return -1;
    }
    int64_t position = 0;
    // A position equal to the length is allowed: vorbisfile seeks to the end and asks for the
    // position to learn how long the data is.
    if (__builtin_add_overflow(base, int64_t(offset), &position) || position < 0 || position > length) {
        channel.readPosition = uint32_t(length);
        return -1;
    }
    channel.readPosition = uint32_t(position);
    return 0;
}

// The bytes belong to the sound.
int CloseMemory(void*) { return 0; }
long TellMemory(void* source) { return long(ChannelOf(source).readPosition); }

constexpr ov_callbacks kMemoryCallbacks = {ReadMemory, SeekMemory, CloseMemory, TellMemory};

// vorbisfile's result: 0 or its negative error code.
int OpenCallbacks(SOggChannel& channel) {
    // A channel may have been read before, so each opening starts at the first byte.
    channel.readPosition = 0;
    const int result = ov_open_callbacks(&channel, &channel.decoder.file, nullptr, 0, kMemoryCallbacks);
    if (result != 0) return result;
    // Set on success alone, because OggDecoder::Close clears the decoder just when this flag is
    // set, and vorbisfile has already cleaned up after a failed opening.
    channel.decoder.open = true;
    channel.info = ov_info(&channel.decoder.file, -1);
    return 0;
}

// ---- mixing down ----

// How much of each channel goes to the left and to the right, by the order Vorbis gives its
// channels: front left, centre, front right, surrounds, rears, then the effects channel, which
// is left out. Each side is scaled so that full-scale channels never clip. Beyond eight channels
// the order is the encoder's own, so every channel goes to both sides alike.
struct Downmix {
    // Vorbis stores its channel count in one byte, so 256 entries cover any stream.
    float left[256];
    float right[256];
};

Downmix DownmixFor(int32_t channels) {
    // L front left, R front right, C centre, l and r surrounds or rears, B rear centre, E effects.
    static constexpr const char* kLayouts[] = {"LCR", "LRlr", "LCRlr", "LCRlrE", "LCRlrBE", "LCRlrlrE"};
    constexpr float kSide = 0.7071f;
    // The table starts at three channels, so six channels take entry 3, "LCRlrE".
    const char* layout = channels >= 3 && channels <= 8 ? kLayouts[channels - 3] : nullptr;
    // Starts at zero, so a channel that a role does not mention adds nothing to that side.
    Downmix mix{};
    float leftSum = 0.0f, rightSum = 0.0f;
    for (int32_t c = 0; c < channels; ++c) {
        const char role = layout ? layout[c] : 'A';
        float& l = mix.left[c];
        float& r = mix.right[c];
        switch (role) {
            case 'L': l = 1.0f; break;
            case 'R': r = 1.0f; break;
            case 'C': l = r = kSide; break;
            case 'l': l = kSide; break;
            case 'r': r = kSide; break;
            case 'B': l = r = 0.5f; break;
            case 'A': l = r = 1.0f; break;
            default: break;
        }
        leftSum += l;
        rightSum += r;
    }
    // The weights of each side are scaled to add up to 1. For "LCR" the left sum is 1 + 0.7071 =
    // 1.7071, which gives front left 0.5858 and centre 0.4142; twelve channels without a layout
    // get 1/12 each. Neither sum is zero, since each layout has an L and an R and the role 'A'
    // feeds both sides.
    for (int32_t c = 0; c < channels; ++c) {
        mix.left[c] /= leftSum;
        mix.right[c] /= rightSum;
    }
    return mix;
}

// Clamped before the cast, because converting a float outside the range of int16_t is undefined.
// Rounding in the weights can push a full-scale sum slightly over.
int16_t ToSample(float value) { return int16_t(std::clamp(value, -32768.0f, 32767.0f)); }

// Frames of `channels` interleaved samples become stereo frames.
void MixDown(const int16_t* in, int32_t frames, int32_t channels, uint8_t* out) {
    const Downmix mix = DownmixFor(channels);
    for (int32_t f = 0; f < frames; ++f) {
        const int16_t* frame = in + size_t(f) * size_t(channels);
        float left = 0.0f, right = 0.0f;
        for (int32_t c = 0; c < channels; ++c) {
            left += mix.left[c] * frame[c];
            right += mix.right[c] * frame[c];
        }
        const int16_t stereo[2] = {ToSample(left), ToSample(right)};
        // Copied as bytes because the output pointer carries no promise of 16-bit alignment.
        std::memcpy(out + size_t(f) * sizeof stereo, stereo, sizeof stereo);
    }
}

const char* NameOf(const AudioSound& sound) { return sound.fileName.c_str(); }

}  // namespace

// ---- the log, the streaming threads' helpers, the decoder and the channel ----

void OggLog::Printf(const char* format, ...) {
    // Formatted on the stack before the lock is taken, so threads hold it just for the append. A
    // message is cut at 255 characters.
    char message[kLogMessage];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    lock.Lock();
    hasText = true;
    // Text beyond the capacity is dropped: with 2000 characters waiting, a message of 100 adds its
    // first 47. The inner limit keeps the subtraction from going below zero.
    text.append(message, std::min(std::strlen(message), kLogCapacity - std::min(text.size(), kLogCapacity)));
    lock.Unlock();
}

void OggLog::Flush(int32_t owner, bool prefixed) {
    lock.Lock();
    if (hasText && prefixed) dbg_printf("(%d): %s", owner, text.c_str());
    if (hasText && !prefixed) dbg_printf("%s", text.c_str());
    text.clear();
    hasText = false;
    lock.Unlock();
}

ALint Ogg_SourceInt(ALuint source, ALenum parameter) {
    ALint value = 0;
    alGetSourcei(source, parameter, &value);
    return value;
}

void Ogg_UnqueueAll(ALuint source) {
    // OpenAL gives back processed buffers alone, so the source should be stopped first. The count
    // is read once and counted down, which ends the loop even if a call releases nothing.
    for (ALint queued = Ogg_SourceInt(source, AL_BUFFERS_QUEUED); queued > 0; --queued) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source, 1, &buffer);
    }
}

void Ogg_SleepRestOfPass(int64_t passStart) {
    // The times are in microseconds and the sleep in whole milliseconds: a pass that took 5500
    // leaves 10500 / 1000 = 10 ms. A pass that overran gives zero or less and no sleep.
    const int64_t left = (kPassMicros - (Timing_Now() - passStart)) / 1000;
    if (left > 0) Thread_Sleep(uint32_t(left));
}

void OggDecoder::Close() {
    // Clearing also closes the file of a stream opened by Ogg_OpenFile. The flag makes a second
    // Close do nothing.
    if (open) ov_clear(&file);
    open = false;
}

void SOggChannel::SetSource(ALuint name) {
    source = name;
    // OpenAL keeps an error until it is asked for, so an earlier one is reported here and not
    // blamed on alGenBuffers.
    Audio_CheckError("SOggChannel before alGenBuffers");
    alGenBuffers(2, buffers);
    Audio_CheckError("SOggChannel alGenBuffers");
    buffersCreated = true;
    // One block holds both halves. It starts uninitialised, so a half must be decoded before it is
    // played.
    sampleMemory = std::make_unique_for_overwrite<uint8_t[]>(2 * OGG_HALF_BYTES);
}

void SOggChannel::Release() {
    decoder.Close();
    // The info belongs to the decoder just closed, so the pointer must not be kept.
    info = nullptr;
    state = OGG_IDLE;
    // The buffers must be off the source by now, as OpenAL refuses to delete queued ones. The
    // source itself is left alone.
    if (buffersCreated) alDeleteBuffers(2, buffers);
    buffersCreated = false;
    sampleMemory.reset();
}

// Counts channels as they are played: six in the stream give 2. Without info the answer is also 2.
int32_t SOggChannel::PlayedChannels() const { return info && info->channels == 1 ? 1 : 2; }

const ov_callbacks& Ogg_MemoryCallbacks() { return kMemoryCallbacks; }

bool Ogg_OpenMemory(SOggChannel& channel, OggLog* log) {
    const int result = OpenCallbacks(channel);
    if (result != 0 && log) log->Printf("ov_open_callbacks error %d\n", result);
    return result == 0;
}

bool Ogg_OpenFile(OS_Fd file, const char* name, SOggChannel& channel, OggLog* log) {
    FILE* stream = file.Valid() ? fdopen(file.Get(), "rb") : nullptr;
    if (!stream) {
        if (log) log->Printf("Could not open Ogg file %s\n", name);
        return false;
    }
    file.Release();  // the stream closes it now
    const int result = ov_open(stream, &channel.decoder.file, nullptr, 0);
    if (result != 0) {
        // vorbisfile takes over the stream when ov_open succeeds; after a failure it still has to
        // be closed here.
        std::fclose(stream);
        if (log) log->Printf("ov_open error %d\n", result);
        return false;
    }
    channel.decoder.open = true;
    channel.info = ov_info(&channel.decoder.file, -1);
    return true;
}

// Gives the bytes written, 0 at the end of the stream or a negative vorbisfile error. A call often
// returns less than asked, so callers loop.
long Ogg_ReadPcm(SOggChannel& channel, uint8_t* out, int32_t bytes) {
    const int32_t channels = channel.info ? channel.info->channels : 1;
    int bitstream = 0;
    if (channels <= 2) return ov_read(&channel.decoder.file, reinterpret_cast<char*>(out), bytes, &bitstream);
    // The decoder writes every channel; they are read into room of their own and mixed down.
    int16_t decoded[4096];
    const int32_t frameBytes = channels * int32_t(sizeof(int16_t));
    // Limited both by room for 4-byte stereo frames and by the local array. Six channels take 12
    // bytes a frame, so at most 8192 / 12 = 682 frames are read, which become 2728 bytes of
    // output.
    const int32_t frames = std::min<int32_t>(bytes / 4, int32_t(sizeof decoded) / frameBytes);
    if (frames <= 0) return 0;
    const long got = ov_read(&channel.decoder.file, reinterpret_cast<char*>(decoded), frames * frameBytes, &bitstream);
    if (got <= 0) return got;
    const int32_t whole = int32_t(got / frameBytes);
    MixDown(decoded, whole, channels, out);
    return long(whole) * 4;
}

int32_t Ogg_DecodeHalf(SOggChannel& channel, OggLog& log, bool loop) {
    uint8_t* half = channel.Half(channel.currentHalf);
    int32_t filled = 0;
    // A stream that gives nothing even right after a rewind would loop for ever.
    bool rewound = false;
    while (filled < OGG_HALF_BYTES) {
        const long got = Ogg_ReadPcm(channel, half + filled, OGG_HALF_BYTES - filled);
        if (got < 0) {
            log.Printf("ov_read error: %d\n", int32_t(got));
            // An error gives up the whole half, including what was already decoded, whereas a
            // failed rewind further down keeps it.
            return 0;
        }
        if (got > 0) {
            filled += int32_t(got);
            // Data since the rewind allows another one, so a looping sound shorter than the half
            // can repeat several times within it.
            rewound = false;
            continue;
        }
        if (!loop || rewound) break;
        const int result = ov_raw_seek(&channel.decoder.file, 0);
        if (result != 0) {
            log.Printf("ov_raw_seek error %d\n", result);
            break;
        }
        rewound = true;
    }
    return filled;
}

void OggPcm::Free::operator()(uint8_t* p) const { std::free(p); }

bool Ogg_DecodeWhole(AudioSound& sound, OggPcm& pcm) {
    if (!sound.compressedData || sound.compressedLength == 0) return false;
    dbg_printf("Decoding ogg %s ...\n", NameOf(sound));
    SOggChannel channel;
    channel.sound = &sound;
    const int result = OpenCallbacks(channel);
    if (result != 0) {
        dbg_printf("Error %d opening ogg stream for %s\n", result, NameOf(sound));
        return false;
    }
    // Sizes follow the mixed-down channels, so a six-channel stream is reckoned at 4 bytes a
    // frame.
    pcm.channels = channel.PlayedChannels();
    pcm.rate = int32_t(channel.info->rate);
    const uint64_t frameBytes = uint64_t(pcm.channels) * 2;
    const ogg_int64_t total = ov_pcm_total(&channel.decoder.file, -1);
    // A damaged stream can promise any number of samples: only a sane one is allocated.
    if (total <= 0 || uint64_t(total) > OGG_MAX_DECODED_BYTES / frameBytes) {
        dbg_printf("Error: ogg stream for %s promises %lld samples, which cannot be decoded\n", NameOf(sound),
                   static_cast<long long>(total));
        return false;
    }
    // This product cannot overflow, because the check above compared the total with the limit
    // divided by the frame size.
    pcm.expected = size_t(uint64_t(total) * frameBytes);
    pcm.data.reset(static_cast<uint8_t*>(std::malloc(pcm.expected)));
    if (!pcm.data) {
        dbg_printf("ERROR: failed to allocate buffer of %d bytes for sound %s\n", int32_t(pcm.expected), NameOf(sound));
        return false;
    }
    size_t position = 0;
    while (position < pcm.expected) {
        const int32_t chunk = int32_t(std::min(pcm.expected - position, kReadChunk));
        const long got = Ogg_ReadPcm(channel, pcm.data.get() + position, chunk);
        if (got < 0) dbg_printf("ov_read error: %d\n", int32_t(got));
        // An error or an early end keeps what has been decoded so far, and the result is still
        // true. Callers must therefore go by the bytes field and not by the expected size.
        if (got <= 0) break;
        position += size_t(got);
    }
    pcm.bytes = position;
    if (pcm.bytes != pcm.expected)
        dbg_printf("Ogg unexpected decompressed size: %d (expected: %d)\n", int32_t(pcm.bytes), int32_t(pcm.expected));
    return true;
}

ALuint DecompressOgg(AudioSound& sound) {
    OggPcm pcm;
    // A result of 0 means nothing was decoded; otherwise the caller owns the new buffer.
    if (!Ogg_DecodeWhole(sound, pcm)) return 0;
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    // OpenAL copies the samples during this call, so they may be freed on return.
    alBufferData(buffer, pcm.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, pcm.data.get(),
                 ALsizei(pcm.bytes), pcm.rate);
    Audio_CheckError("DecompressOgg: alBufferData");
    return buffer;
}

void COggAudio::GetSoundInfo(AudioSound& sound) {
    SOggChannel channel;
    channel.sound = &sound;
    if (sound.streamed) {
        const std::string looked = Audio_FindStreamFile(sound);
        // Success is judged by the stream path; the returned text serves the message. On any early
        // return the sound's fields for length, rate and channels are left as they were.
        if (sound.streamPath.empty()) {
            dbg_printf("can't find file for %s at %s\n", NameOf(sound), looked.c_str());
            return;
        }
        if (!Ogg_OpenFile(Audio_OpenStreamFile(sound), sound.streamPath.c_str(), channel, nullptr)) return;
    } else if (!Ogg_OpenMemory(channel, nullptr)) {
        return;
    }
    const ogg_int64_t total = ov_pcm_total(&channel.decoder.file, -1);
    // 132300 samples at 44100 Hz give 3 s. An unknown total gives 0, which Audio_GetSoundLength
    // accepts as measured, so the stream is not opened again for it.
    sound.length = total >= 0 ? float(double(total) / double(channel.info->rate)) : 0.0f;
    sound.sampleRate = int32_t(channel.info->rate);
    // The stream's own count is kept, even above two, so code that reckons in played frames has to
    // cap it as StreamedPosition does.
    sound.channels = channel.info->channels;
    sound.totalSamples = total;
}
