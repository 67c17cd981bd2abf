#include "audio/Sound_Hardware.h"

#include <AL/al.h>
#include <AL/alut.h>

#include <memory>

#include "audio/Audio_Engine.h"
#include "audio/Audio_StandIns.h"
#include "audio/Audio_Tick.h"
#include "core/Console.h"
#include "core/Options_Runner.h"
#include "core/Profiler_Core.h"

// OpenAL Soft is a shared library here: it runs its own initialisation when it is loaded and its
// shutdown when it is unloaded, so start-up and shut-down have no library steps of their own.

namespace {

struct HardwareState {
    std::unique_ptr<SoundHardware> hardware;
    bool initialised = false;
};
HardwareState g_hardware;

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
        g_hardware.initialised = false;
        Audio_SetAudioOff(true);
    }
    return 0;
}

void SoundHardware::Quit() {
    if (Audio_IsOff() || !g_hardware.initialised) return;
    Audio_Shutdown();
    alutExit();
    MediaFile_Stop();
    g_hardware.initialised = false;
}

void SoundHardware::CheckErrors() {
    const ALenum alError = alGetError();
    if (alError != AL_NO_ERROR) dbg_printf("AL Error : %08x(%d)\n", uint32_t(alError), alError);
    const ALenum alutError = alutGetError();
    if (alutError != ALUT_ERROR_NO_ERROR) dbg_printf("ALUT Error : %s\n", alutGetErrorString(alutError));
}

void Sound_InitHardware() {
    g_hardware.hardware = std::make_unique<SoundHardware>();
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
    if (g_hardware.initialised) Sound_Shutdown();
    g_hardware = HardwareState{};
    Audio_ResetState();
}
