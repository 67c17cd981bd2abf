/*
 * Carries the older sound system on OpenAL and freealut, from opening the device to stepping
 * volume fades once a frame. Sound_InitHardware builds the one hardware object and must come
 * first; after that Sound_Tick drives the fades and Sound_Shutdown closes the device. SetVolume
 * only records a step and a frame count, in the sound or in the shared music state, and Tick
 * applies them. Play uses the volume reached so far, times the master volume. Music goes to the
 * media file player, with the current name kept here.
 */
#include "audio/Sound_Hardware.h"

#include <AL/alut.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "audio/Audio_Engine.h"
#include "audio/Audio_Gain.h"
#include "audio/Audio_Tick.h"
#include "audio/MediaFile_Player.h"
#include "audio/Sound_List.h"
#include "audio/Sound_Resources.h"
#include "core/Console.h"
#include "core/Options_Runner.h"
#include "core/Profiler_Core.h"

// OpenAL Soft is a shared library here: it runs its own initialisation when it is loaded and its
// shutdown when it is unloaded, so start-up and shut-down have no library steps of their own.

namespace {

// `initialised` follows the device, not the object: Quit clears the flag but leaves `hardware` in
// place, so Sound_Hardware() keeps returning it until Sound_ResetState. Free reads the flag to
// decide whether OpenAL may still be called.
struct HardwareState {
    std::unique_ptr<SoundHardware> hardware;
    bool initialised = false;
    SoundMusic music;
};
HardwareState g_hardware;

void SetSourceGain(ALuint source, float volume, float master) {
    alSourcef(source, AL_GAIN, float(double(volume) * double(master)));
    SoundHardware::CheckErrors();
}

bool SourcePlaying(ALuint source) {
    // Starts at 0, which is not AL_PLAYING, so a query that fails and writes nothing counts as not
    // playing.
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    SoundHardware::CheckErrors();
    return state == AL_PLAYING;
}

// The frames a fade of `milliseconds` takes. A frame rate below 1 (a room of speed 0) has no
// length of frame to count in: such a fade ends at the next frame.
int32_t FadeFrames(int32_t milliseconds) {
    if (Audio_FrameRate() < 1) return 1;
    return Audio_FadeFrames(milliseconds);
}

void FadeSound(HardwareSound& sound, float master) {
    sound.volume = std::clamp(sound.volume + sound.fadeStep, 0.0f, 1.0f);
    --sound.fadeFrames;
    for (ALuint source : sound.sources) {
        // Sources at rest are skipped because Play sets the gain from `sound.volume` whenever it
        // starts one. The volume itself moves on every fade frame, whether or not anything sounds.
        if (SourcePlaying(source)) SetSourceGain(source, sound.volume, master);
    }
}

void FadeMusic() {
    SoundMusic& music = g_hardware.music;
    if (music.fadeFrames < 1) return;
    --music.fadeFrames;
    music.volume += music.fadeStep;
    MediaFile_SetVolume(music.volume);
}

// Names past the music name's room are refused rather than cut, so that no other file plays.
bool MusicNameFits(const char* name) {
    if (std::strlen(name) <= SOUND_MUSIC_NAME_MAX) return true;
    dbg_printf("Music file name too long (over %d characters): not played\n", int32_t(SOUND_MUSIC_NAME_MAX));
    return false;
}

}  // namespace

int32_t SoundHardware::Init() {
    if (Audio_IsOff()) return 0;
    g_hardware.initialised = true;
    int argc = 0;
    char empty[] = "";
    char* argv[] = {empty, nullptr};
    const ALboolean opened = alutInit(&argc, argv);
    CheckErrors();
    if (!opened) {
        // No device: the game plays silently, as with "-noaudio".
        dbg_printf("No audio device could be opened: audio is off\n");
        // Taken back so that Quit does not close a device that never opened. The audio-off switch
        // set next makes the later play, stop and tick calls return at once.
        g_hardware.initialised = false;
        Audio_SetAudioOff(true);
    }
    return 0;
}

void SoundHardware::Quit() {
    if (Audio_IsOff() || !g_hardware.initialised) return;
    // The music's stream and the hardware sounds hold sources of the context that closes here.
    MediaFile_Close();
    // Has to run before alutExit and while `initialised` is still true: Free deletes OpenAL
    // sources and buffers only under that flag, and they need the open context.
    Sound_ClearList();
    Audio_Shutdown();
    alutExit();
    g_hardware.initialised = false;
}

void SoundHardware::CheckErrors() {
    // Reading an error also clears it, so calling this straight after an operation ties the
    // printed line to that operation and keeps the error out of a later check.
    const ALenum alError = alGetError();
    if (alError != AL_NO_ERROR) dbg_printf("AL Error : %08x(%d)\n", uint32_t(alError), alError);
    const ALenum alutError = alutGetError();
    if (alutError != ALUT_ERROR_NO_ERROR) dbg_printf("ALUT Error : %s\n", alutGetErrorString(alutError));
}

HardwareSound* SoundHardware::Load(const void* data, int32_t size) {
    if (Audio_IsOff()) return nullptr;
    const ALuint buffer = alutCreateBufferFromFileImage(data, size);
    const ALenum alutError = alutGetError();
    if (alutError != ALUT_ERROR_NO_ERROR) {
        dbg_printf("ALUT error on load %08x(%d) : %s\n", uint32_t(alutError), alutError,
                   alutGetErrorString(alutError));
        return nullptr;
    }
    const ALenum alError = alGetError();
    if (alError != AL_NO_ERROR) {
        dbg_printf("AL error on load %08x(%d)\n", uint32_t(alError), alError);
        // An error does not tell whether a buffer was made, so the name is tested before it is
        // deleted.
        if (alIsBuffer(buffer)) alDeleteBuffers(1, &buffer);
        return nullptr;
    }
    auto sound = std::make_unique<HardwareSound>();
    sound->buffer = buffer;
    alGenSources(4, sound->sources);
    // alGenSources makes all four sources or none, so on failure only the buffer has to be given
    // back. The alGetError above has already cleared older errors, so this one comes from the
    // sources.
    if (alGetError() != AL_NO_ERROR) {
        // Out of sources: the sound stays silent rather than playing through names it never got.
        dbg_printf("AL error on load: no sources for the sound\n");
        alDeleteBuffers(1, &buffer);
        return nullptr;
    }
    for (ALuint source : sound->sources) {
        alSourcei(source, AL_BUFFER, ALint(buffer));
        CheckErrors();
    }
    // Ownership passes to the caller, in practice a sound list entry, and ends in Free.
    return sound.release();
}

void SoundHardware::Free(HardwareSound* sound) {
    if (!sound) return;
    if (g_hardware.initialised) {
        // The sources go before the buffer, since OpenAL refuses to delete a buffer that is still
        // attached to a source.
        alSourceStopv(4, sound->sources);
        alDeleteSources(4, sound->sources);
        alDeleteBuffers(1, &sound->buffer);
        CheckErrors();
    }
    delete sound;
}

void SoundHardware::Play(HardwareSound* sound, bool loop) {
    if (Audio_IsOff() || !sound) return;
    const ALuint source = sound->sources[sound->nextSource];
    // The sources are used in the order 0, 1, 2, 3, 0. A fifth Play while four still sound
    // restarts source 0, cutting off the oldest one.
    sound->nextSource = (sound->nextSource + 1) % 4;
    SetSourceGain(source, sound->volume, masterVolume);
    alSourcei(source, AL_LOOPING, loop ? 1 : 0);
    CheckErrors();
    alSourcePlay(source);
    CheckErrors();
}

void SoundHardware::Stop(HardwareSound* sound) {
    if (Audio_IsOff() || !sound) return;
    for (ALuint source : sound->sources) {
        alSourceStop(source);
        CheckErrors();
    }
}

bool SoundHardware::Playing(HardwareSound* sound) {
    if (Audio_IsOff() || !sound) return false;
    return std::any_of(std::begin(sound->sources), std::end(sound->sources), SourcePlaying);
}

void SoundHardware::SetVolume(HardwareSound* target, float volume, int32_t milliseconds) {
    if (Audio_IsOff() || !target) return;
    const int32_t frames = FadeFrames(milliseconds);
    // SOUND_MUSIC_TARGET is the address 1, a marker and not an object. It passes the null check
    // above, so it must be told apart before `target` is dereferenced.
    const bool music = target == SOUND_MUSIC_TARGET;
    const float current = music ? g_hardware.music.volume : target->volume;
    // The step runs from the volume reached so far, so a new fade takes over smoothly from one
    // under way. From 1.0 to 0.25 in 3 frames the step is -0.25, and the ticks give 0.75, 0.5 and
    // 0.25.
    const float step = float((double(volume) - double(current)) / double(frames));
    if (music) {
        g_hardware.music.fadeStep = step;
        g_hardware.music.fadeFrames = frames;
    } else {
        target->fadeStep = step;
        target->fadeFrames = frames;
    }
}

void SoundHardware::PlayMP3(const char* name, bool loop) {
    if (Audio_IsOff() || !MusicNameFits(name)) return;
    if (!g_hardware.music.name.empty()) StopMusic();
    g_hardware.music.name = name;
    MediaFile_Play(g_hardware.music.name.c_str(), loop);
}

void SoundHardware::PlayMIDI(const char* name, bool loop) {
    if (Audio_IsOff() || !MusicNameFits(name)) return;
    if (!g_hardware.music.name.empty()) StopMusic();
    std::string twin = name;
    // The last three characters are overwritten, so "song.mid" becomes "song.mp3". The min keeps
    // the start position from going below zero for a name shorter than three characters.
    twin.replace(twin.size() - std::min<size_t>(3, twin.size()), 3, "mp3");
    g_hardware.music.name = twin;
    MediaFile_Play(g_hardware.music.name.c_str(), loop);
}

void SoundHardware::StopMusic() {
    if (Audio_IsOff()) return;
    g_hardware.music.name.clear();
    MediaFile_Stop();
}

bool SoundHardware::PlayingMP3() { return !Audio_IsOff() && MediaFile_IsPlaying(); }

void SoundHardware::Tick() {
    if (Audio_IsOff()) return;
    Audio_CheckError("SoundHardware::Tick");
    for (const SoundListEntry& entry : Sound_List()) {
        if (entry.used && entry.sound && entry.sound->fadeFrames > 0) FadeSound(*entry.sound, masterVolume);
    }
    FadeMusic();
}

const SoundMusic& Sound_Music() { return g_hardware.music; }

void Sound_InitHardware() {
    g_hardware.hardware = std::make_unique<SoundHardware>();
    g_hardware.music.name.clear();
    Sound_ClearList();
    // Must precede Init, which opens no device when the switch is on, and which may itself turn
    // the switch on when no device can be opened.
    Audio_SetAudioOff(g_Options.noAudio);
    g_hardware.hardware->Init();
    Audio_Init();
}

void Sound_Tick() {
    if (Audio_IsOff()) return;
    ProfileRegion region(PROFILE_KIND_RUNNER, PROFILE_SoundTick);
    if (g_hardware.hardware) g_hardware.hardware->Tick();
    Audio_Tick();
}

bool Sound_Shutdown() {
    if (g_hardware.hardware) g_hardware.hardware->Quit();
    return true;
}

SoundHardware* Sound_Hardware() { return g_hardware.hardware.get(); }
bool Sound_HardwareInitialised() { return g_hardware.initialised; }

void Sound_ResetState() {
    // The device closes first, while the list still holds its sounds. Sound_Clear then destroys
    // the records, whose ids now lie outside the emptied list and are ignored. The state that all
    // of this reads is replaced last.
    if (g_hardware.initialised) Sound_Shutdown();
    Sound_Clear();
    Sound_ClearList();
    MediaFile_ResetState();
    g_hardware = HardwareState{};
    Audio_ResetState();
}
