// One music file playing on a spare OpenAL source of its own, fed by a streaming thread: ".ogg"
// through the integer Vorbis decoder, ".wav" through ALUT, ".mp3" through libmpg123. The decoder
// is chosen by the file name's extension (any case); other types are not opened.
//
// The main thread opens, plays, stops, sets the volume and asks whether it plays; the thread
// alone decodes and queues buffers, and says through an atomic flag when the file has ended.
#pragma once
#include <AL/al.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "os/OS_Files.h"

// A decoder of 16-bit (or ALUT's 8-bit) samples in an OpenAL format.
class MusicDecoder {
public:
    virtual ~MusicDecoder() = default;
    // Up to `bytes` bytes of samples: the count, 0 at the end, negative on an error.
    virtual long Read(uint8_t* out, int32_t bytes) = 0;
    virtual bool Rewind() = 0;

    ALenum format = AL_FORMAT_STEREO16;
    int32_t rate = 0;
};

enum MusicOpenResult : int32_t { MUSIC_OPENED, MUSIC_UNSUPPORTED, MUSIC_UNREADABLE };

class MusicStream {
public:
    // Opens `file` (named `name`, whose extension picks the decoder). Null with `result` set when
    // the type is not one of the three, the file cannot be decoded or no source is left.
    static std::unique_ptr<MusicStream> Open(OS_Fd file, const std::string& name, MusicOpenResult& result);
    ~MusicStream();
    MusicStream(const MusicStream&) = delete;
    MusicStream& operator=(const MusicStream&) = delete;

    // Plays from where the decoder stands; looping rewinds at the end.
    void Play(bool loop);
    // Stops and goes back to the start.
    void Stop();
    // True from Play until the file ends or is stopped.
    bool Playing() const;
    // The source's gain; below 0 counts as 0.
    void SetVolume(float gain);

private:
    MusicStream(std::unique_ptr<MusicDecoder> decoder, ALuint source);
    void Run();
    // Decodes into `buffer` and queues it; false when the file had nothing more.
    bool Refill(ALuint buffer);
    void JoinThread();

    std::unique_ptr<MusicDecoder> decoder_;
    ALuint source_ = 0;
    ALuint buffers_[4] = {0, 0, 0, 0};
    std::unique_ptr<uint8_t[]> samples_;
    bool loop_ = false;
    std::thread thread_;
    std::atomic<bool> stopWanted_{false};
    std::atomic<bool> playing_{false};
};
