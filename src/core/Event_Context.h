// The event now running: what the builtin variables event_type, event_number and event_object
// read, and what the error report names in its location header.
#pragma once
#include <cstdint>

inline constexpr int32_t EVENT_TYPE_SHADER = -1;        // a shader is being compiled
inline constexpr int32_t EVENT_TYPE_TIMELINE = 100000;  // a time line moment runs
// No event runs: the code that runs while the game is prepared (global initialisation).
inline constexpr int32_t EVENT_TYPE_NONE = -2;

struct EventContext {
    int32_t type = 0;
    int32_t number = 0;       // subtype; the time step of a time line moment
    int32_t objectIndex = 0;  // the time line's index for EVENT_TYPE_TIMELINE
    int32_t action = 0;       // counted from 0
    // Set by the shader compiler while type is EVENT_TYPE_SHADER.
    const char* shaderName = nullptr;
    bool fragmentShader = false;
};

extern EventContext g_EventContext;

void EventContext_Reset();
