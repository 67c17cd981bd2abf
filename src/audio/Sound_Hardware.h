// The three hooks through which the runner reaches the whole audio subsystem, kept with the older
// sound layer's hardware object: start-up opens the OpenAL device and context through freealut
// and starts the audio engine; each frame runs the older layer's fades, then the engine's tick;
// shut-down stops the engine before the device is closed.
//
// A machine without a usable audio device plays silently: when the device cannot be opened the
// audio-off switch is set, as with "-noaudio".
#pragma once
#include <cstdint>

class SoundHardware {
public:
    // Opens the device unless audio is off; always 0.
    int32_t Init();
    // Shuts the engine down and closes the device, when Init opened it.
    void Quit();
    // The older layer's per-frame fades.
    void Tick();
    // Prints a pending OpenAL error, then a pending ALUT error.
    static void CheckErrors();

    float masterVolume = 1.0f;
};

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
