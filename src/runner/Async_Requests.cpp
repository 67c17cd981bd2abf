#include "runner/Async_Requests.h"

#include <list>
#include <mutex>
#include <utility>

#include "audio/Audio_BufferSound.h"
#include "core/Thread_Lock.h"
#include "data/Buffer_Async.h"
#include "data/DS_Map.h"
#include "input/IO_DialogRequest.h"
#include "input/IO_GamepadDevice.h"
#include "instance/Event_Perform.h"
#include "instance/Instance_Core.h"
#include "instance/Object_Resource.h"
#include "net/Http_Engine.h"
#include "platform/Platform_Hooks.h"
#include "platform/Platform_OnlineServices.h"
#include "platform/Steam_Events.h"
#include "runner/Async_Http.h"
#include "runner/Runner_LoopStages.h"

namespace {

struct InboxEntry {
    std::unique_ptr<HTTP_REQ_CONTEXT> request;
    bool append;
};

struct AsyncState {
    std::list<std::unique_ptr<HTTP_REQ_CONTEXT>> requests;  // main thread only
    std::mutex inboxLock;
    std::vector<InboxEntry> inbox;  // under inboxLock
    std::atomic<int32_t> nextId{0};
    int32_t asyncLoad = -1;
};

// Never destroyed: requests still waiting at exit hold ds maps and buffers of modules whose own
// state may already be gone by then, so they are left to the process's end.
AsyncState& State() {
    static AsyncState* state = new AsyncState;
    return *state;
}

void Link(std::unique_ptr<HTTP_REQ_CONTEXT> request, bool append) {
    request->m_headersMap = DS_CreateMap();
    AsyncState& s = State();
    if (append) {
        s.requests.push_back(std::move(request));
    } else {
        s.requests.push_front(std::move(request));
    }
}

void DrainInbox() {
    AsyncState& s = State();
    std::vector<InboxEntry> arrived;
    {
        std::lock_guard<std::mutex> hold(s.inboxLock);
        arrived.swap(s.inbox);
    }
    for (InboxEntry& entry : arrived) Link(std::move(entry.request), entry.append);
}

// The event's map is freed unless the game already did; the index is the one the callback gave,
// so an event performed inside this one (networking) cannot make it lose track of it.
void FreeMap(int32_t map) {
    if (map >= 0 && DS_GetMap(map)) DS_MapDestroy(map);
}

void Deliver(HTTP_REQ_CONTEXT* request, bool progress) {
    int32_t map = -1;
    const int32_t kind = progress ? Async_ProgressMap(request, request->m_pUserData, &map)
                                  : request->m_pResult(request, request->m_pUserData, &map);
    State().asyncLoad = map;
    if (kind >= ASYNC_IMAGE_LOADED) Async_Dispatch(kind);
    State().asyncLoad = -1;
    FreeMap(map);
}

void Complete(std::unique_ptr<HTTP_REQ_CONTEXT> request) {
    if (request->m_pResult) Deliver(request.get(), false);
    if (request->m_pCleanup) request->m_pCleanup(request.get());
}

bool DeliveredThroughList(int32_t subtype) {
    return (subtype >= ASYNC_IMAGE_LOADED && subtype <= 64) || subtype == ASYNC_CLOUD ||
           (subtype >= ASYNC_STEAM && subtype <= ASYNC_SYSTEM_EVENT);
}

// ---- buffer saves and loads ride on the list ----

// A buffer group's request: worked by its poll on the main thread, complete at once.
class AsyncBufferRequest : public HTTP_REQ_CONTEXT {
public:
    explicit AsyncBufferRequest(std::unique_ptr<BufferAsyncRequest> work)
        : HTTP_REQ_CONTEXT(nullptr, 0, &Result, nullptr, nullptr), m_work(std::move(work)) {
        m_pPoll = &Poll;
    }

private:
    static AsyncBufferRequest* Self(HTTP_REQ_CONTEXT* request) { return static_cast<AsyncBufferRequest*>(request); }
    static void Poll(HTTP_REQ_CONTEXT* request) {
        BufferAsyncRequest& work = *Self(request)->m_work;
        work.Work();
        if (work.IsComplete()) request->m_status = ASYNC_STATUS_COMPLETE;
    }
    static int32_t Result(HTTP_REQ_CONTEXT* request, void*, int32_t* mapIndex) {
        return Self(request)->m_work->Result(request->m_id, *mapIndex);
    }

    std::unique_ptr<BufferAsyncRequest> m_work;
};

int32_t SubmitBufferRequest(std::unique_ptr<BufferAsyncRequest> work) {
    return Async_AddRequest(std::make_unique<AsyncBufferRequest>(std::move(work)), false)->m_id;
}

// The buffer module reaches the list through its hook from the program's start, before any game
// code can queue a save or load.
[[maybe_unused]] const bool g_bufferHooked = (BufferAsync_SetSubmitter(&SubmitBufferRequest), true);

// ---- asynchronous dialogs and Steam results: each waits in its own layer until delivered ----

template <int32_t (*Deliver)(int32_t id, int32_t* mapIndex)>
class AsyncDeliveredRequest : public HTTP_REQ_CONTEXT {
public:
    AsyncDeliveredRequest() : HTTP_REQ_CONTEXT(nullptr, 0, &Result, nullptr, nullptr) {}

private:
    static int32_t Result(HTTP_REQ_CONTEXT* request, void*, int32_t* mapIndex) {
        return Deliver(request->m_id, mapIndex);
    }
};

template <int32_t (*Deliver)(int32_t id, int32_t* mapIndex)>
int32_t SubmitDeliveredRequest() {
    return Async_AddRequest(std::make_unique<AsyncDeliveredRequest<Deliver>>(), false)->m_id;
}
void DialogAnswered(int32_t id) {
    if (HTTP_REQ_CONTEXT* request = Async_FindRequest(id)) request->m_status = ASYNC_STATUS_COMPLETE;
}
[[maybe_unused]] const bool g_dialogHooked =
    (DialogRequest_SetHooks({&SubmitDeliveredRequest<DialogRequest_Result>, &DialogAnswered}), true);
[[maybe_unused]] const bool g_steamHooked =
    (Steam_SetAsyncHooks({&SubmitDeliveredRequest<Steam_RequestResult>, &DialogAnswered}), true);

// The audio engine posts played queue buffers, captured samples and finished group loads.
void PostAudioEvent(int32_t mapIndex, int32_t bufferIndex, int32_t kind) {
    Async_PostEventWithBuffer(mapIndex, bufferIndex, kind);
}
[[maybe_unused]] const bool g_audioHooked = (Audio_SetEventPoster(&PostAudioEvent), true);

// Gamepads post their comings and goings.
void PostGamepadEvent(int32_t mapIndex, int32_t kind) { Async_PostEvent(mapIndex, kind); }
[[maybe_unused]] const bool g_gamepadHooked = (Gamepad_SetEventPoster(&PostGamepadEvent), true);

// HTTP requests (the builtins', and sprites and backgrounds from URLs) ride on the list.
[[maybe_unused]] const bool g_httpHooked = (HTTP_SetListAdder(&Async_AddHttpRequest), true);
// Cloud builtins answer the id the next request will take.
[[maybe_unused]] const bool g_cloudHooked = (Platform_SetNextRequestId(&Async_NextId), true);

}  // namespace

HTTP_REQ_CONTEXT::HTTP_REQ_CONTEXT(const char* url, int32_t bufferLength, ResultCallback result,
                                   CleanupCallback cleanup, void* userData)
    : m_id(State().nextId.fetch_add(1)), m_pResult(result), m_pCleanup(cleanup), m_pUserData(userData) {
    if (url) m_url = url;
    if (bufferLength > 0) m_data.assign(size_t(bufferLength), 0xFF);
}

HTTP_REQ_CONTEXT::~HTTP_REQ_CONTEXT() { FreeMap(m_headersMap); }

HTTP_REQ_CONTEXT* Async_AddRequest(std::unique_ptr<HTTP_REQ_CONTEXT> request, bool append) {
    HTTP_REQ_CONTEXT* added = request.get();
    if (Thread_IsMainThread()) {
        Link(std::move(request), append);
    } else {
        AsyncState& s = State();
        std::lock_guard<std::mutex> hold(s.inboxLock);
        s.inbox.push_back({std::move(request), append});
    }
    return added;
}

int32_t Async_NextId() { return State().nextId.load(); }

HTTP_REQ_CONTEXT* Async_FindRequest(int32_t id) {
    HTTP_REQ_CONTEXT* found = nullptr;
    Async_ForEachRequest([&found, id](HTTP_REQ_CONTEXT* request) {
        if (request->m_id == id) found = request;
        return found != nullptr;
    });
    return found;
}

void Async_ForEachRequest(const std::function<bool(HTTP_REQ_CONTEXT*)>& visit) {
    for (const std::unique_ptr<HTTP_REQ_CONTEXT>& request : State().requests) {
        if (visit(request.get())) return;
    }
}

// Each request is looked at once per stage: walking again from the head after each delivery
// would poll the earlier ones twice and give a request in progress two progress events in one
// frame, and a result whose event posts another result would keep the frame from ever ending.
// So the walk stops at the request that was last when it began.
void Async_ProcessRequests() {
    Platform_ProcessEvents();
    Platform_RunQueuedScripts();
    DrainInbox();
    auto& list = State().requests;
    if (list.empty()) return;
    const HTTP_REQ_CONTEXT* last = list.back().get();
    for (auto it = list.begin(); it != list.end();) {
        HTTP_REQ_CONTEXT* request = it->get();
        const bool wasLast = request == last;
        auto next = std::next(it);
        if (request->m_active) {
            if (request->m_pPoll) request->m_pPoll(request);
            const int32_t status = request->m_status.load();
            if (status == ASYNC_STATUS_IN_PROGRESS && request->m_pResult) {
                Deliver(request, true);
            } else if (status == ASYNC_STATUS_COMPLETE) {
                std::unique_ptr<HTTP_REQ_CONTEXT> owned = std::move(*it);
                list.erase(it);
                Complete(std::move(owned));
            }
        }
        if (wasLast) break;
        it = next;
    }
}

void Async_Dispatch(int32_t subtype) {
    if (!DeliveredThroughList(subtype)) return;
    const uint64_t snapshot = Event_BeginPass();
    for (int32_t objectIndex : Object_EventList(ev_other, subtype)) {
        Object_ForEachOwnInstance(objectIndex, [&](CInstance* instance) {
            if (!instance->marked && !instance->deactivated && instance->creation_stamp <= snapshot)
                PerformEvent(instance, instance, instance->object_index, ev_other, subtype);
        });
    }
}

int32_t Async_LoadMap() { return State().asyncLoad; }
void Async_SetLoadMap(int32_t mapIndex) { State().asyncLoad = mapIndex; }

void Async_Reset() {
    AsyncState& s = State();
    std::vector<InboxEntry> waiting;
    {
        std::lock_guard<std::mutex> hold(s.inboxLock);
        waiting.swap(s.inbox);
    }
    waiting.clear();
    s.requests.clear();
    s.nextId = 0;
    s.asyncLoad = -1;
}
