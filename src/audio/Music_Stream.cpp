/*
 * Plays music files by decoding them piece by piece into a queue of four OpenAL buffers. Open
 * picks a decoder by file extension and takes a source; Play fills the buffers, starts the source
 * and launches a thread that refills each buffer as it is used up. The decoder, the sample block
 * and the queue have no lock: the calling thread touches them only after JoinThread has ended the
 * worker. The stop and playing flags are what the two threads share while music runs.
 */
#include "audio/Music_Stream.h"

#include <AL/alut.h>
#include <mpg123.h>
#include <strings.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "audio/Audio_OggDecode.h"
#include "core/MemoryManager.h"
#include "data/LoadSave_Files.h"

namespace {

// 32768 bytes, a multiple of the 4-byte stereo frame. At 44100 Hz in 16-bit stereo (176400 bytes a
// second) one buffer lasts about 0.19 s and four about 0.74 s, far longer than one pass of the
// thread.
constexpr int32_t kBufferBytes = 0x8000;
// The worker's sleep between looks at the queue, and so roughly the longest that JoinThread waits
// for it.
constexpr auto kPass = std::chrono::milliseconds(10);

class OggMusic : public MusicDecoder {
public:
    bool Open(OS_Fd file, const std::string& name) {
        if (!Ogg_OpenFile(std::move(file), name.c_str(), channel_, nullptr)) return false;
        format = channel_.PlayedChannels() == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
        rate = int32_t(channel_.info->rate);
        return true;
    }
    long Read(uint8_t* out, int32_t bytes) override { return Ogg_ReadPcm(channel_, out, bytes); }
    // Seeks to byte 0 of the file; ov_raw_seek answers 0 on success.
    bool Rewind() override { return ov_raw_seek(&channel_.decoder.file, 0) == 0; }

private:
    SOggChannel channel_;
};

// ALUT reads the whole file into samples in memory; they are handed out from there.
class WavMusic : public MusicDecoder {
public:
    ~WavMusic() override { std::free(samples_); }
    bool Open(const OS_Fd& file) {
        int32_t size = 0;
        uint8_t* bytes = LoadSave_ReadOpenFile(file, &size);
        if (!bytes) return false;
        ALsizei length = 0;
        ALfloat frequency = 0.0f;
        samples_ = static_cast<uint8_t*>(alutLoadMemoryFromFileImage(bytes, size, &format, &length, &frequency));
        alutGetError();  // a failure is the null answer; the code is not wanted again
        // ALUT has made its own block of samples by now, so the file image can go whether or not
        // the load succeeded.
        MemoryManager_Free(bytes);
        length_ = samples_ && length > 0 ? size_t(length) : 0;
        rate = int32_t(frequency);
        return length_ > 0 && rate > 0;
    }
    long Read(uint8_t* out, int32_t bytes) override {
        // The last piece is cut to what is left; after it n is 0, which Refill takes as the end of
        // the file.
        const size_t n = std::min(size_t(bytes), length_ - position_);
        std::memcpy(out, samples_ + position_, n);
        position_ += n;
        return long(n);
    }
    bool Rewind() override {
        position_ = 0;
        return true;
    }

private:
    uint8_t* samples_ = nullptr;  // from ALUT's allocator
    size_t length_ = 0;
    size_t position_ = 0;
};

class Mp3Music : public MusicDecoder {
public:
    // The body runs before the members are destroyed, so the decoder goes while its descriptor is
    // still open. The handle is null if Open failed to create one.
    ~Mp3Music() override {
        if (handle_) mpg123_delete(handle_);
    }
    bool Open(OS_Fd file) {
        static std::once_flag initialised;
        std::call_once(initialised, [] { mpg123_init(); });
        file_ = std::move(file);
        handle_ = mpg123_new(nullptr, nullptr);
        if (!handle_ || mpg123_open_fd(handle_, file_.Get()) != MPG123_OK) return false;
        long frequency = 0;
        int channels = 0;
        int encoding = 0;
        if (mpg123_getformat(handle_, &frequency, &channels, &encoding) != MPG123_OK) return false;
        // The samples are asked for as 16-bit integers at the file's own rate and channels.
        mpg123_format_none(handle_);
        // With the other formats cleared, this one is all the decoder may deliver, so the format
        // and rate set below hold for the whole file.
        if (mpg123_format(handle_, frequency, channels, MPG123_ENC_SIGNED_16) != MPG123_OK) return false;
        format = channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
        rate = int32_t(frequency);
        return rate > 0 && (channels == 1 || channels == 2);
    }
    long Read(uint8_t* out, int32_t bytes) override {
        // A read may give no bytes and just announce a format, in which case it is tried again.
        // Bytes are handed out before the result is looked at, so the last ones are not lost when
        // they come together with MPG123_DONE; the next call then answers 0.
        for (;;) {
            size_t done = 0;
            const int result = mpg123_read(handle_, out, size_t(bytes), &done);
            if (done > 0) return long(done);
            if (result == MPG123_DONE) return 0;
            if (result != MPG123_NEW_FORMAT && result != MPG123_OK) return -1;
        }
    }
    bool Rewind() override { return mpg123_seek(handle_, 0, SEEK_SET) >= 0; }

private:
    OS_Fd file_;  // the decoder reads it; closed after the decoder
    mpg123_handle* handle_ = nullptr;
};

bool HasExtension(const std::string& name, const char* extension) {
    const size_t n = std::strlen(extension);
    // The length test comes first, as a name shorter than the extension would put the pointer
    // before its start.
    return name.size() >= n && strcasecmp(name.c_str() + name.size() - n, extension) == 0;
}

// The extension alone chooses the decoder. A known extension whose file fails to open leaves
// MUSIC_UNREADABLE, so the interpreter can tell it from a kind that is not played. On success the
// caller sets the final result.
std::unique_ptr<MusicDecoder> OpenDecoder(OS_Fd file, const std::string& name, MusicOpenResult& result) {
    result = MUSIC_UNREADABLE;
    if (HasExtension(name, ".ogg")) {
        auto ogg = std::make_unique<OggMusic>();
        if (ogg->Open(std::move(file), name)) return ogg;
    } else if (HasExtension(name, ".wav")) {
        auto wav = std::make_unique<WavMusic>();
        if (wav->Open(file)) return wav;
    } else if (HasExtension(name, ".mp3")) {
        auto mp3 = std::make_unique<Mp3Music>();
        if (mp3->Open(std::move(file))) return mp3;
    } else {
        result = MUSIC_UNSUPPORTED;
    }
    return nullptr;
}

}  // namespace

std::unique_ptr<MusicStream> MusicStream::Open(OS_Fd file, const std::string& name, MusicOpenResult& result) {
    std::unique_ptr<MusicDecoder> decoder = OpenDecoder(std::move(file), name, result);
    if (!decoder) return nullptr;
    // Clears an older error, so that the check below speaks of alGenSources alone. It fails when
    // no source is to be had, and the decoder is then freed on return.
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) {
        result = MUSIC_UNREADABLE;
        return nullptr;
    }
    result = MUSIC_OPENED;
    return std::unique_ptr<MusicStream>(new MusicStream(std::move(decoder), source));
}

MusicStream::MusicStream(std::unique_ptr<MusicDecoder> decoder, ALuint source)
    : decoder_(std::move(decoder)), source_(source), samples_(new uint8_t[kBufferBytes]) {
    alGenBuffers(4, buffers_);
}

// The order matters: the thread must end before its source goes, and OpenAL does not delete
// buffers that are still attached to a source.
MusicStream::~MusicStream() {
    Stop();
    alDeleteSources(1, &source_);
    alDeleteBuffers(4, buffers_);
    alGetError();
}

// Starts from where the decoder stands; rewinding is left to Stop. Joining first makes it possible
// to call this on a stream that is already playing.
void MusicStream::Play(bool loop) {
    JoinThread();
    loop_ = loop;
    stopWanted_ = false;
    // Set before the thread exists, so Playing() is true as soon as Play returns, unless the music
    // has already ended.
    playing_ = true;
    for (ALuint buffer : buffers_) {
        // A short file may fill fewer than four buffers. If it fills none, the thread finds the
        // queue empty and ends at once.
        if (!Refill(buffer)) break;
    }
    alSourcePlay(source_);
    thread_ = std::thread([this] { Run(); });
}

void MusicStream::Stop() {
    JoinThread();
    // After the join, since the worker reads from the same decoder.
    decoder_->Rewind();
}

bool MusicStream::Playing() const { return playing_; }

// OpenAL refuses a negative gain, so it becomes silence.
void MusicStream::SetVolume(float gain) { alSourcef(source_, AL_GAIN, gain < 0.0f ? 0.0f : gain); }

// Works with or without a running thread. The source is stopped before its buffers are taken off,
// because OpenAL does not allow that on a playing source.
void MusicStream::JoinThread() {
    stopWanted_ = true;
    if (thread_.joinable()) thread_.join();
    alSourceStop(source_);
    alSourcei(source_, AL_BUFFER, 0);  // takes every queued buffer off
    alGetError();
    playing_ = false;
}

// Fills one buffer and queues it; false means that there was nothing left to queue. A looping file
// is joined without a gap: with 20000 bytes left, the remaining 12768 come from its start in the
// same buffer.
bool MusicStream::Refill(ALuint buffer) {
    int32_t filled = 0;
    // A file that gives nothing even right after a rewind would loop for ever.
    bool rewound = false;
    while (filled < kBufferBytes) {
        const long got = decoder_->Read(samples_.get() + filled, kBufferBytes - filled);
        if (got > 0) {
            filled += int32_t(got);
            rewound = false;
            continue;
        }
        if (got < 0 || !loop_ || rewound || !decoder_->Rewind()) break;
        rewound = true;
    }
    // Whole sample frames only: OpenAL refuses a buffer that ends inside one.
    filled -= filled % 4;
    // A partly filled buffer is still queued, so the end of the music is heard.
    if (filled == 0) return false;
    alBufferData(buffer, decoder_->format, samples_.get(), filled, decoder_->rate);
    alSourceQueueBuffers(source_, 1, &buffer);
    return true;
}

// The worker's loop, which runs until a stop is wanted or the queue has played out.
void MusicStream::Run() {
    bool ended = false;
    while (!stopWanted_) {
        ALint processed = 0;
        alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
        for (; processed > 0; --processed) {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(source_, 1, &buffer);
            // Once the decoder has ended, used buffers are just taken off and those still queued
            // play to their end.
            if (!ended) ended = !Refill(buffer);
        }
        ALint queued = 0;
        ALint state = 0;
        alGetSourcei(source_, AL_BUFFERS_QUEUED, &queued);
        alGetSourcei(source_, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING) {
            // Not playing with an empty queue is the natural end. With buffers waiting, the source
            // stopped because refilling came too late, and it is started again.
            if (queued == 0) break;
            alSourcePlay(source_);  // caught up with after running dry
        }
        std::this_thread::sleep_for(kPass);
    }
    // Also reached at the natural end, so Playing() turns false without a call to Stop. The
    // finished thread still has to be joined, which the next JoinThread does.
    playing_ = false;
}
