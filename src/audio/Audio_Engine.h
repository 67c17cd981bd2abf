// The audio engine over OpenAL: its two switches, the source table and the tables that every
// other part of the engine shares, start-up, changing the number of sources, shut-down and the
// OpenAL error report. One switch is the audio-off switch ("-noaudio", or no device could be
// opened): nothing of the engine works. The other is the new-audio switch: the data image's
// options chose this engine over the older sound system. The engine is "off" when audio is off
// or the new-audio switch is clear; every operation then gives its neutral result.
//
// Main thread only, except that a group's loader thread prepares the sounds of its group.
#pragma once
#include <AL/al.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/Audio_Emitter.h"
#include "audio/Audio_Group.h"
#include "audio/Audio_Recording.h"
#include "audio/Audio_Sound.h"
#include "audio/Audio_Voice.h"

inline constexpr int32_t AUDIO_START_SOURCES = 128;
// A source count asked of the engine is cut to this, so that a script cannot make it allocate
// without bound; OpenAL Soft gives far fewer sources anyway.
inline constexpr int32_t AUDIO_MAX_SOURCES = 4096;

struct AudioEngine {
    bool audioOff = false;
    bool newAudio = false;
    std::vector<ALuint> sources;  // source i serves voice i
    int32_t voiceLimit = 0;
    std::vector<std::unique_ptr<AudioVoice>> voices;  // only appended; emptied as a whole
    std::vector<std::unique_ptr<AudioSound>> sounds;  // the assets, by index
    std::vector<std::optional<std::string>> soundNames;
    std::vector<std::unique_ptr<AudioSound>> bufferSounds;
    std::vector<std::unique_ptr<AudioSound>> queues;
    std::vector<std::unique_ptr<AudioSound>> streams;
    std::vector<std::unique_ptr<AudioEmitter>> emitters;  // an index is a script's handle
    std::unique_ptr<AudioListener> listener;
    std::vector<std::unique_ptr<AudioGroup>> groups;
    std::vector<std::unique_ptr<AudioRecorder>> recorders;  // a slot is a script's handle
    std::vector<std::string> captureDevices;                // rebuilt when scripts count them
    int32_t defaultListenerMask = 1;
    int32_t nextVoiceId = AUDIO_VOICE_BASE + 1;
    int32_t (*roomSpeed)() = nullptr;  // the runner's: the current room's speed, -1 outside rooms
};
extern AudioEngine g_Audio;

inline bool Audio_IsOff() { return g_Audio.audioOff; }
inline bool Audio_EngineOn() { return !g_Audio.audioOff && g_Audio.newAudio; }

// The data image's options chose this engine (read while the sound chunks are dispatched, before
// the engine starts).
bool Audio_ImageSelectsEngine();
// Set by the start-up hook from the command line, or when no device could be opened.
void Audio_SetAudioOff(bool off);

// Start-up, after the OpenAL device and context exist.
void Audio_Init();
// Makes the source table; when OpenAL cannot make `count` sources, the largest multiple of 4 it
// can, said on the console.
void Audio_CreateSources(int32_t count);
// Stops every voice and rebuilds the sources at max(count, 2) rounded up to a multiple of 4, and
// no more than the device gives (its mono and stereo sources, rounded down to a multiple of 4).
void Audio_SetChannelCount(int32_t count);
// Frees every source, voice, sound and sync group; emitters and the listener stay.
void Audio_Shutdown();
// Prints "OpenAL error: %d (%s)\n" for a pending OpenAL error.
void Audio_CheckError(const char* context);
// Prints `format` with the pending OpenAL error's code when there is one; true when there was.
bool Audio_ReportError(const char* format);

// Releases every record of a sound table and empties it.
void Audio_FreeSoundTable(std::vector<std::unique_ptr<AudioSound>>& table);

bool Audio_IsQueueId(int32_t id);
bool Audio_IsStreamId(int32_t id);

// The source a voice plays on; the source of an index (0 outside the table).
ALuint Audio_Source(const AudioVoice& voice);
ALuint Audio_SourceAt(int32_t index);
ALint Audio_SourceState(const AudioVoice& voice);
// Pauses a playing source or resumes a paused one; false, touching nothing, in any other state.
bool Audio_SwitchPause(ALuint source, bool pause);

// A fresh process's engine: every table and record dropped without calling OpenAL (the device is
// closed by then), both switches clear, voice ids from 400001 again.
void Audio_ResetState();
