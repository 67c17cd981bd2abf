// The engine's once-a-frame step, run by the frame hook after the frame's wait and before the
// frame body. In order: the audio groups' loads and unloads; the listener's place to OpenAL; an
// OpenAL error left over from the frame; the streaming layer's pass; one step of every sound's
// gain fade; each voice's countdown after a soft stop, one step of its own fade and its gain to
// its source; emitters' places to their playing voices and finished voices off the emitters;
// captured samples; the play queues' finished buffers; an OpenAL error left by the tick.
#pragma once
#include <span>

struct AudioTickStep {
    const char* name;
    void (*run)();
};

// The tick's steps in the order it runs them.
std::span<const AudioTickStep> Audio_TickSteps();

// Every step, in order, while the engine is in use.
void Audio_Tick();
