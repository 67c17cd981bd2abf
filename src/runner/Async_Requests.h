// The asynchronous request list: work that finishes outside the frame (HTTP, dialogs, buffer saves
// and loads, audio, extension callbacks) waits here as requests until the frame's asynchronous
// stage delivers it to the game as the "other" event of its subtype, with a ds map in async_load.
//
// Threads. The list, the ds maps and every callback belong to the main thread. Another thread may
// make a request and hand it over with Async_AddRequest, which puts it in a locked inbox that the
// main thread empties at the start of the next asynchronous stage. After that a worker thread
// touches only its own request's atomic fields (status, active, http status, byte counts) and
// its data bytes; setting the status to ASYNC_STATUS_COMPLETE is its last touch, since the main
// thread may deliver and delete the request from then on.
//
// How the subsystems use it:
// - A finished result made on the main thread (audio, gamepads, dialogs answered at once):
//   Async_PostEvent with a map from DS_CreateMapFromPairs, or Async_PostEventWithBuffer when a
//   buffer must be deleted after the event.
// - A result finished on another thread (extension callbacks): Async_PostResult with the pairs;
//   the map is made on the main thread just before the event.
// - Long work (HTTP, asynchronous dialogs): derive from HTTP_REQ_CONTEXT, give a result callback
//   that builds the map and returns the subtype, add the request, then have the worker fill its
//   fields and set its status to 3 (progress events each frame) or 7 (deliver once). A main-thread
//   completer finds the request again by id with Async_FindRequest. Builtins that must hand out
//   the id before the request exists read Async_NextId.
// - Work done on the main thread during the stage (buffer groups): a poll callback, called each
//   frame while the request is active, does the work and sets the status.
// - Events performed at once outside the list (networking): Async_SetLoadMap around the perform,
//   putting back the value it had.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Async_EventKind.h"

// Request status values of the list; the HTTP layer uses others of its own while it works.
enum AsyncRequestStatus : int32_t {
    ASYNC_STATUS_CREATED = 1,
    ASYNC_STATUS_IN_PROGRESS = 3,  // a progress event (subtype 62) every frame
    ASYNC_STATUS_COMPLETE = 7,     // delivered once, then deleted
};

class HTTP_REQ_CONTEXT {
public:
    // Builds the event's map (its index into *mapIndex, -1 for none) and returns the subtype; a
    // subtype below 60 performs no event, the map is freed all the same. Main thread.
    using ResultCallback = int32_t (*)(HTTP_REQ_CONTEXT* request, void* userData, int32_t* mapIndex);
    // After the delivery, before the request is deleted. Main thread.
    using CleanupCallback = void (*)(HTTP_REQ_CONTEXT* request);
    // Every frame while the request is active, before its status is looked at. Main thread.
    using PollCallback = void (*)(HTTP_REQ_CONTEXT* request);

    // Any thread. Takes the next id; a positive `bufferLength` gives a data buffer of that many
    // 0xFF bytes; a null url keeps none.
    HTTP_REQ_CONTEXT(const char* url, int32_t bufferLength, ResultCallback result, CleanupCallback cleanup,
                     void* userData);
    // Main thread: frees the headers map.
    virtual ~HTTP_REQ_CONTEXT();
    HTTP_REQ_CONTEXT(const HTTP_REQ_CONTEXT&) = delete;
    HTTP_REQ_CONTEXT& operator=(const HTTP_REQ_CONTEXT&) = delete;

    const int32_t m_id;
    std::atomic<bool> m_active{true};
    std::atomic<int32_t> m_status{ASYNC_STATUS_CREATED};
    std::atomic<int32_t> m_httpStatus{200};
    std::atomic<int32_t> m_bytesReceived{0};
    std::atomic<int32_t> m_contentLength{-1};

    ResultCallback m_pResult;
    CleanupCallback m_pCleanup;
    PollCallback m_pPoll = nullptr;
    void* m_pUserData;
    std::optional<std::string> m_url;
    std::vector<uint8_t> m_data;  // the data buffer; its size is the buffer length
    // The response headers' ds map, made on the main thread when the request joins the list.
    int32_t m_headersMap = -1;
};

// Any thread. Puts the request on the list (at the head, or at the tail when `append`), at once
// on the main thread, else through the inbox. Returns the request, which stays valid until it is
// delivered.
HTTP_REQ_CONTEXT* Async_AddRequest(std::unique_ptr<HTTP_REQ_CONTEXT> request, bool append);

// Any thread: the id the next request will take.
int32_t Async_NextId();

// Main thread. An already finished result with its map, appended; the map is freed after the
// event (and the buffer deleted, when its index is not negative).
HTTP_REQ_CONTEXT* Async_PostEvent(int32_t mapIndex, int32_t subtype);
HTTP_REQ_CONTEXT* Async_PostEventWithBuffer(int32_t mapIndex, int32_t bufferIndex, int32_t subtype);

// One member of a map made later on the main thread: a text when `text` holds one, else the real.
struct AsyncPair {
    std::string key;
    double real = 0;
    std::optional<std::string> text;
};
// Any thread. An already finished result, appended; its map is built from the pairs (in order, a
// repeated key keeping its first value) just before its event. Returns the id.
int32_t Async_PostResult(int32_t subtype, std::vector<AsyncPair> pairs);

// Main thread. The request on the list with this id, or null (delivered, or still in the inbox).
HTTP_REQ_CONTEXT* Async_FindRequest(int32_t id);
// Main thread. Visits the requests in list order until the visitor returns true; the visitor may
// change a request's fields but not the list.
void Async_ForEachRequest(const std::function<bool(HTTP_REQ_CONTEXT*)>& visit);

// The progress map {"id", "status": 1, "url", "contentLength", "sizeDownloaded"}; returns 62.
int32_t Async_ProgressMap(HTTP_REQ_CONTEXT* request, void* userData, int32_t* mapIndex);
// Main thread. Adds each "name: value" line of the text to the request's headers map; lines
// without ": " (the status line) add nothing, and a repeated name keeps its first value.
void Http_ParseResponseHeaders(HTTP_REQ_CONTEXT* request, const char* text);

// The frame stage: empties the inbox, then walks the list once in order, polling each active
// request and delivering those in progress or complete. Requests added during the walk wait for
// the next frame.
void Async_ProcessRequests();
// Performs "other" event `subtype` on every live instance of every object that has it, for the
// subtypes the list delivers (60-64, 67, 69-75); nothing for the others.
void Async_Dispatch(int32_t subtype);

// async_load: the map of the event being performed, -1 outside one.
int32_t Async_LoadMap();
void Async_SetLoadMap(int32_t mapIndex);

// Deletes every request, on the list and in the inbox, without delivering it; the id counter
// starts again at 0 and async_load is -1. Call it before the ds pools and buffers are reset.
void Async_Reset();
