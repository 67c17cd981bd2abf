// The lowest layer of the older sound system and the three hooks through which the runner reaches
// the whole audio subsystem.
//
// The hooks: start-up opens the OpenAL device and context through freealut and starts the audio
// engine; each frame runs the older layer's fades, then the engine's tick; shut-down stops the
// engine before the device is closed. A machine without a usable audio device plays silently:
// when the device cannot be opened the audio-off switch is set, as with "-noaudio".
//
// The older layer: a sound file image held in memory becomes a hardware sound, one OpenAL buffer
// played through four sources in turn, so that one sound sounds up to four times at once. Volumes
// fade over frames. One music file at a time plays through the media file player.
//
// Main thread only.
#pragma once
#include <AL/al.h>

#include <cstddef>
#include <cstdint>
#include <string>

struct HardwareSound {
    ALuint buffer = 0;
    ALuint sources[4] = {0, 0, 0, 0};
    int32_t nextSource = 0;
    float volume = 1.0f;
    float fadeStep = 0.0f;
    int32_t fadeFrames = 0;
};

// The music's fade target in SoundHardware::SetVolume.
inline HardwareSound* const SOUND_MUSIC_TARGET = reinterpret_cast<HardwareSound*>(uintptr_t(1));

// Music names are refused past this many characters.
inline constexpr size_t SOUND_MUSIC_NAME_MAX = 255;

class SoundHardware {
public:
    // Opens the device unless audio is off; always 0.
    int32_t Init();
    // Shuts the engine down and closes the device, when Init opened it.
    void Quit();
    // A hardware sound from a whole sound file image, or null (with a console line) when ALUT
    // cannot read it or OpenAL fails.
    HardwareSound* Load(const void* data, int32_t size);
    // Deletes a sound made by Load with its buffer and sources.
    static void Free(HardwareSound* sound);
    // Plays on the next of the four sources.
    void Play(HardwareSound* sound, bool loop);
    void Stop(HardwareSound* sound);
    bool Playing(HardwareSound* sound);
    void SetMasterVolume(float volume) { masterVolume = volume; }
    // Starts a fade of a sound, or of the music (SOUND_MUSIC_TARGET), to `volume` over `milliseconds`.
    void SetVolume(HardwareSound* target, float volume, int32_t milliseconds);
    void PlayMP3(const char* name, bool loop);
    // Plays the name with its last three characters made "mp3".
    void PlayMIDI(const char* name, bool loop);
    void StopMusic();
    bool PlayingMP3();
    // The per-frame fades of the listed hardware sounds and of the music.
    void Tick();
    // Prints a pending OpenAL error, then a pending ALUT error.
    static void CheckErrors();

    float masterVolume = 1.0f;
};

// The music's state: its file name (empty when none plays) and its volume, which only fades
// change and which is never clamped.
struct SoundMusic {
    std::string name;
    float volume = 1.0f;
    float fadeStep = 0.0f;
    int32_t fadeFrames = 0;
};
const SoundMusic& Sound_Music();

// The start-up step "Sound_Prepare() \n", before the sounds are prepared.
void Sound_InitHardware();
// Once per frame, after the frame's wait and before the frame body.
void Sound_Tick();
// Module shut-down; always true.
bool Sound_Shutdown();

// The hardware object (null before start-up) and whether its device is open; for tests and the
// older layer.
SoundHardware* Sound_Hardware();
bool Sound_HardwareInitialised();
// The whole audio subsystem as in a fresh process: between the passes of the relaunch loop and
// between tests. A device left open (a start-up that failed half-way) is closed first.
void Sound_ResetState();
