/*
 * Records sound through OpenAL's capture functions, behind a backend that can be replaced.
 * Audio_GetRecorderCount fetches the list of device names, and Audio_GetRecorderInfo and
 * Audio_StartRecording take indexes into that list, so it has to run first. Starting opens the
 * device into a recorder slot and returns the slot, which Audio_StopRecording expects. In between,
 * Audio_TickRecorders must be called regularly, as it moves the captured samples into byte buffers
 * and posts them as events.
 */
#include "audio/Audio_Recording.h"

#include <AL/alc.h>

#include <algorithm>

#include "audio/Audio_BufferSound.h"
#include "audio/Audio_Engine.h"
#include "core/Async_EventKind.h"
#include "core/Console.h"
#include "data/Buffer_Table.h"
#include "data/DS_Map.h"

namespace {

// Owns the ALC device and closes it when destroyed. A copy would close the same device twice, so
// copying is deleted.
class AlcCaptureDevice final : public AudioCaptureDevice {
public:
    explicit AlcCaptureDevice(ALCdevice* device) : device_(device) {}
    ~AlcCaptureDevice() override { alcCaptureCloseDevice(device_); }
    AlcCaptureDevice(const AlcCaptureDevice&) = delete;
    AlcCaptureDevice& operator=(const AlcCaptureDevice&) = delete;
    void Start() override {
        alcCaptureStart(device_);
        Audio_CheckError("alcCaptureStart");
    }
    void Stop() override { alcCaptureStop(device_); }
    int32_t Available() override {
        // Stays -1 if the query writes nothing, which PostCaptured treats as too few samples.
        ALCint samples = -1;
        alcGetIntegerv(device_, ALC_CAPTURE_SAMPLES, 1, &samples);
        return samples;
    }
    void Read(int16_t* destination, int32_t samples) override { alcCaptureSamples(device_, destination, samples); }

private:
    ALCdevice* device_;
};

class AlcCaptureBackend final : public AudioCaptureBackend {
public:
    std::vector<std::string> DeviceNames() override {
        // For the names "A" and "BC" the pointer moves on by 2, then by 3, and stops at the empty
        // name. A null list gives no names.
        std::vector<std::string> names;
        // NUL-terminated names, ended by an empty one.
        for (const ALCchar* name = alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER); name && *name;
             name += std::char_traits<char>::length(name) + 1)
            names.emplace_back(name);
        return names;
    }
    std::unique_ptr<AudioCaptureDevice> Open(const std::string& name) override {
        // The ring's size is counted in samples and must hold more than the tenth of a second that
        // PostCaptured lets gather.
        ALCdevice* device = alcCaptureOpenDevice(name.c_str(), AUDIO_RECORD_RATE, AL_FORMAT_MONO16, AUDIO_RECORD_RING);
        Audio_CheckError("alcCaptureOpenDevice");
        if (!device) return nullptr;
        return std::make_unique<AlcCaptureDevice>(device);
    }
};

AlcCaptureBackend g_alcBackend;
// Not owned, so a replacement has to live for as long as it is set. Recorders already open keep
// the device they have.
AudioCaptureBackend* g_backend = &g_alcBackend;

AudioRecorder* RecorderAt(int32_t slot) {
    auto& recorders = g_Audio.recorders;
    return slot >= 0 && size_t(slot) < recorders.size() ? recorders[size_t(slot)].get() : nullptr;
}

// Compares names because a device's index can change when the list is fetched again.
int32_t FindRecorderForDevice(const std::string& name) {
    for (size_t i = 0; i < g_Audio.recorders.size(); ++i)
        if (g_Audio.recorders[i] && g_Audio.recorders[i]->deviceName == name) return int32_t(i);
    return -1;
}

// A recorder for the device in the first empty slot (or a new one); -1 when it cannot be opened.
int32_t OpenRecorder(const std::string& name) {
    // Opened before a slot is chosen, so that a failure leaves the table as it was.
    std::unique_ptr<AudioCaptureDevice> device = g_backend->Open(name);
    if (!device) {
        dbg_printf("audio_start_recording : Unable to open recording device '%s'\n", name.c_str());
        return -1;
    }
    auto recorder = std::make_unique<AudioRecorder>();
    recorder->deviceName = name;
    recorder->device = std::move(device);
    auto& recorders = g_Audio.recorders;
    // Filling a gap moves no other recorder, so the slots that callers hold stay valid: with 0 and
    // 2 taken, the new recorder gets 1.
    auto empty = std::find(recorders.begin(), recorders.end(), nullptr);
    if (empty == recorders.end()) empty = recorders.insert(recorders.end(), nullptr);
    *empty = std::move(recorder);
    return int32_t(empty - recorders.begin());
}

// Captured samples of more than a tenth of a second, posted in a new byte buffer.
void PostCaptured(AudioRecorder& recorder, int32_t slot) {
    const int32_t samples = recorder.device->Available();
    // At 16000 samples a second, 1600 are left to gather and 1601 are posted, as 3202 bytes. What
    // is held back stays in the device for a later tick.
    if (double(samples) / double(recorder.sampleRate) <= 0.1) return;
    const int32_t bytes = samples * 2;
    const int32_t index = Buffer_Create(bytes, buffer_fast, 0);
    IBuffer* buffer = Buffer_Get(index);
    if (!buffer) return;
    recorder.device->Read(reinterpret_cast<int16_t*>(buffer->GetData()), samples);
    // Read writes straight into the buffer's memory, so the used size has to be set by hand.
    buffer->m_usedSize = std::min(bytes, buffer->m_size);
    // Without a poster the samples are dropped, but having been read they no longer fill the
    // device's ring.
    if (!Audio_HasEventPoster()) {
        Buffer_Free(index);
        return;
    }
    // "channel_index" is the slot that Audio_StartRecording returned, which tells the listener
    // whose samples these are.
    const int32_t map = DS_CreateMapFromPairs({{"buffer_id", double(index), nullptr},
                                               {"channel_index", double(slot), nullptr},
                                               {"data_len", double(bytes), nullptr}});
    Audio_PostEvent(map, index, ASYNC_AUDIO_RECORDING);
}

}  // namespace

void Audio_SetCaptureBackend(AudioCaptureBackend* backend) { g_backend = backend ? backend : &g_alcBackend; }

int32_t Audio_GetRecorderCount() {
    // Replaces the whole list, so an index from an earlier call may now name another device.
    g_Audio.captureDevices = g_backend->DeviceNames();
    return int32_t(g_Audio.captureDevices.size());
}

int32_t Audio_GetRecorderInfo(int32_t device) {
    const int32_t count = int32_t(g_Audio.captureDevices.size());
    // With two devices 0 and 1 are valid, 3 and above end here, and 2 gets the message of the next
    // check.
    if (device < 0 || device > count) {
        dbg_printf("audio_get_recorder_info: device %d not available\n", device);
        return -1;
    }
    if (device == count) {
        dbg_printf("audio_get_recorder_info: device %d no longer attached\n", device);
        return -1;
    }
    return DS_CreateMapFromPairs({{"name", 0.0, g_Audio.captureDevices[size_t(device)].c_str()},
                                  {"index", double(device), nullptr},
                                  {"data_format", double(AUDIO_DATA_S16), nullptr},
                                  {"sample_rate", double(AUDIO_RECORD_RATE), nullptr},
                                  {"channels", double(AUDIO_MONO), nullptr}});
}

int32_t Audio_StartRecording(int32_t device) {
    const int32_t count = int32_t(g_Audio.captureDevices.size());
    if (device < 0 || device > count) {
        dbg_printf("audio_start_recording: device %d out of range\n", device);
        return -1;
    }
    // Device 0 ends here when the list is empty, for example because it has not been fetched yet.
    if (device == count) {
        dbg_printf("audio_start_recording: device %d not available\n", device);
        return -1;
    }
    const std::string& name = g_Audio.captureDevices[size_t(device)];
    int32_t slot = FindRecorderForDevice(name);
    if (slot < 0) {
        slot = OpenRecorder(name);
        if (slot < 0) return -1;
    } else if (g_Audio.recorders[size_t(slot)]->recording) {
        dbg_printf("audio_start_recording: device %d already recording\n", device);
        return -1;
    }
    AudioRecorder& recorder = *g_Audio.recorders[size_t(slot)];
    recorder.device->Start();
    recorder.recording = true;
    return slot;
}

int32_t Audio_StopRecording(int32_t slot) {
    AudioRecorder* recorder = RecorderAt(slot);
    if (!recorder || !recorder->recording) {
        dbg_printf("audio_stop_recording : recorder %d is not currently recording\n", slot);
        return -1;
    }
    // Samples that no tick has posted yet are lost with the device. The slot becomes free for
    // OpenRecorder, so its number may later stand for another recorder.
    recorder->device->Stop();
    g_Audio.recorders[size_t(slot)].reset();  // closes the device
    return 0;
}

// Stopped recorders leave null entries in the table, which are skipped here.
void Audio_TickRecorders() {
    for (size_t i = 0; i < g_Audio.recorders.size(); ++i)
        if (AudioRecorder* recorder = g_Audio.recorders[i].get(); recorder && recorder->recording)
            PostCaptured(*recorder, int32_t(i));
}
