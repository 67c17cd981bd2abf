/*
 * Keeps the Steam layer's requests between the handing out of an id and the delivery of its event.
 * Steam_OpenRequest adds an entry, Steam_FinishRequest stores the builder and tells the runner,
 * and Steam_RequestResult removes the entry and runs the builder. An id is finished at most once.
 */
#include "platform/Steam_Events.h"

#include <map>
#include <utility>

#include "core/Async_EventKind.h"

namespace {

struct Request {
    bool finished = false;
    SteamEventBuilder build;
};

// Installed by the runner's static start, perhaps before this file's dynamic start: constant
// initialisation keeps it from being cleared again.
constinit SteamAsyncHooks g_hooks;

struct EventState {
    std::map<int32_t, Request> requests;
    int32_t nextLocalId = 0;
};
EventState g_events;

}  // namespace

void Steam_SetAsyncHooks(const SteamAsyncHooks& hooks) { g_hooks = hooks; }

int32_t Steam_OpenRequest() {
    const int32_t id = g_hooks.submit ? g_hooks.submit() : g_events.nextLocalId++;
    g_events.requests[id] = Request{};
    return id;
}

bool Steam_RequestIsOpen(int32_t id) {
    const auto found = g_events.requests.find(id);
    return found != g_events.requests.end() && !found->second.finished;
}

void Steam_FinishRequest(int32_t id, SteamEventBuilder build) {
    // A second finish, or one after Steam_ResetEvents, stops here, so the runner is not told
    // twice.
    if (!Steam_RequestIsOpen(id)) return;
    Request& request = g_events.requests[id];
    request.finished = true;
    request.build = std::move(build);
    if (g_hooks.finished) g_hooks.finished(id);
}

int32_t Steam_PostEvent(SteamEventBuilder build) {
    const int32_t id = Steam_OpenRequest();
    Steam_FinishRequest(id, std::move(build));
    return id;
}

int32_t Steam_RequestResult(int32_t id, int32_t* mapIndex) {
    const auto found = g_events.requests.find(id);
    if (found == g_events.requests.end()) return 0;
    // The entry goes before the builder runs, so asking again for the same id gives 0. A request
    // still open has no builder yet and is dropped the same way.
    const SteamEventBuilder build = std::move(found->second.build);
    g_events.requests.erase(found);
    if (!build) return 0;
    *mapIndex = build(id);
    return ASYNC_STEAM;
}

// The hooks stay installed.
void Steam_ResetEvents() {
    g_events.requests.clear();
    g_events.nextLocalId = 0;
}
