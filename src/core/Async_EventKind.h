// The "other" event subtypes under which asynchronous results reach the game. They live here, below
// the data and runner layers, because both the producers of results (buffers, dialogs, audio,
// HTTP) and the request list that delivers them need the same numbers.
#pragma once
#include <cstdint>

enum AsyncEventKind : int32_t {
    ASYNC_IMAGE_LOADED = 60,
    ASYNC_HTTP = 62,
    ASYNC_DIALOG = 63,
    ASYNC_CLOUD = 67,
    ASYNC_NETWORKING = 68,  // performed at once by the network layer, never through the request list
    ASYNC_STEAM = 69,
    ASYNC_SAVE_LOAD = 72,
    ASYNC_AUDIO_RECORDING = 73,
    ASYNC_AUDIO_PLAYBACK = 74,
    ASYNC_SYSTEM_EVENT = 75,
};
