// How the Steam layer's results reach the game: as asynchronous events of kind 69 on the runner's
// request list. The list sits above this layer, so the runner installs the hooks that put a
// request on it (taking an id from the shared counter) and mark one ready; its delivery asks
// Steam_RequestResult for the event's map. Without hooks (this layer's own tests may install
// theirs) ids come from a counter here and nothing is delivered.
//
// A request is opened when its id is handed out and finished with the builder of its map, which
// runs at the delivery; a request finished without a builder takes its id and makes no event.
//
// State: the hooks, the open and finished requests, the local counter; Steam_ResetEvents forgets
// the requests. Main thread only.
#pragma once
#include <cstdint>
#include <functional>

struct SteamAsyncHooks {
    // Puts a new request at the head of the list and returns its id.
    int32_t (*submit)() = nullptr;
    // Marks the request with this id ready, so that the next delivery pass delivers it.
    void (*finished)(int32_t id) = nullptr;
};
void Steam_SetAsyncHooks(const SteamAsyncHooks& hooks);

// Builds the event's ds map for the request's id and returns its index.
using SteamEventBuilder = std::function<int32_t(int32_t id)>;

// A new request waiting for its result; its id.
int32_t Steam_OpenRequest();
// True while the request is open (neither finished nor delivered).
bool Steam_RequestIsOpen(int32_t id);
// Ready for delivery; a null builder makes no event. Nothing for an id that is not open.
void Steam_FinishRequest(int32_t id, SteamEventBuilder build);
// An event whose result is known now: open and finished at once; its id.
int32_t Steam_PostEvent(SteamEventBuilder build);

// The delivery of request `id`: its map in *mapIndex and 69, or 0 (no event) for a request
// without a builder or one this layer does not know.
int32_t Steam_RequestResult(int32_t id, int32_t* mapIndex);

void Steam_ResetEvents();
