// Recording: capture devices deliver 16-bit mono samples at 16000 per second; each frame the tick
// moves what a recording recorder has captured into a new byte buffer and posts it to the game.
// A recorder's slot in the recorder table is its script handle and its events' channel index.
//
// Devices come from a capture back end: OpenAL Soft's capture devices unless a test installs one
// that it feeds itself (OpenAL Soft's null back end has none). Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

inline constexpr int32_t AUDIO_RECORD_RATE = 16000;
// Samples the capture ring holds.
inline constexpr int32_t AUDIO_RECORD_RING = 32000;

class AudioCaptureDevice {
public:
    virtual ~AudioCaptureDevice() = default;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    // Samples captured and not yet read.
    virtual int32_t Available() = 0;
    // Moves `samples` captured samples (no more than Available) into `destination`.
    virtual void Read(int16_t* destination, int32_t samples) = 0;
};

class AudioCaptureBackend {
public:
    virtual ~AudioCaptureBackend() = default;
    virtual std::vector<std::string> DeviceNames() = 0;
    // Null when the device cannot be opened for 16-bit mono at AUDIO_RECORD_RATE.
    virtual std::unique_ptr<AudioCaptureDevice> Open(const std::string& name) = 0;
};

struct AudioRecorder {
    int32_t sampleRate = AUDIO_RECORD_RATE;
    std::string deviceName;
    bool recording = false;
    std::unique_ptr<AudioCaptureDevice> device;
};

// Installs a back end (null: OpenAL Soft's again); the engine does not own it.
void Audio_SetCaptureBackend(AudioCaptureBackend* backend);

// Rebuilds the device list; the number of capture devices.
int32_t Audio_GetRecorderCount();
// A new ds map describing the device, or -1 with a console line.
int32_t Audio_GetRecorderInfo(int32_t device);
// The recorder's slot, or -1 with a console line.
int32_t Audio_StartRecording(int32_t device);
// 0, or -1 with a console line when the slot holds no recording recorder.
int32_t Audio_StopRecording(int32_t recorder);
// The tick's recording step: a recorder with more than a tenth of a second captured posts it in a
// new byte buffer.
void Audio_TickRecorders();
