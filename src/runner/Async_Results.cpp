// Results that arrive already finished, the progress map of a request under way, and the HTTP
// response headers.
#include <string_view>
#include <utility>

#include "data/Buffer_Table.h"
#include "data/DS_Map.h"
#include "runner/Async_Requests.h"

namespace {

// A posted result: its map and, when given, a buffer that goes with the event.
class AsyncPostedEvent : public HTTP_REQ_CONTEXT {
public:
    AsyncPostedEvent(int32_t map, int32_t buffer, int32_t subtype)
        : HTTP_REQ_CONTEXT(nullptr, 0, &Result, &Cleanup, nullptr), m_map(map), m_buffer(buffer), m_subtype(subtype) {
        // No work is left to run, so the request counts as complete from construction and only its
        // result remains to be collected.
        m_status = ASYNC_STATUS_COMPLETE;
    }

private:
    static AsyncPostedEvent* Self(HTTP_REQ_CONTEXT* request) { return static_cast<AsyncPostedEvent*>(request); }
    static int32_t Result(HTTP_REQ_CONTEXT* request, void*, int32_t* mapIndex) {
        *mapIndex = Self(request)->m_map;
        return Self(request)->m_subtype;
    }
    // The delivery has normally freed the map already; an emptied slot is passed over.
    static void Cleanup(HTTP_REQ_CONTEXT* request) {
        const AsyncPostedEvent* self = Self(request);
        if (DS_GetMap(self->m_map)) DS_MapDestroy(self->m_map);
        // A negative index, such as the -1 that Async_PostEvent passes, means that no buffer came
        // with the event. Any other buffer is freed here along with the request.
        if (self->m_buffer >= 0) Buffer_Free(self->m_buffer);
    }

    int32_t m_map;
    int32_t m_buffer;
    int32_t m_subtype;
};

// A result finished on another thread: the pairs wait as plain text and numbers, and become a ds
// map on the main thread.
class AsyncPairsResult : public HTTP_REQ_CONTEXT {
public:
    // The pairs are moved in and freed by their own destructors with the object, so no cleanup
    // callback is passed.
    AsyncPairsResult(int32_t subtype, std::vector<AsyncPair> pairs)
        : HTTP_REQ_CONTEXT(nullptr, 0, &Result, nullptr, nullptr), m_pairs(std::move(pairs)), m_subtype(subtype) {
        m_status = ASYNC_STATUS_COMPLETE;
    }

private:
    static int32_t Result(HTTP_REQ_CONTEXT* request, void*, int32_t* mapIndex) {
        const AsyncPairsResult* self = static_cast<AsyncPairsResult*>(request);
        // These entries only borrow character pointers from m_pairs, which must stay unchanged
        // until DS_CreateMapFromPairs returns. A pair without text passes null beside its real.
        std::vector<DS_MapPair> pairs;
        pairs.reserve(self->m_pairs.size());
        for (const AsyncPair& pair : self->m_pairs)
            pairs.push_back({pair.key.c_str(), pair.real, pair.text ? pair.text->c_str() : nullptr});
        *mapIndex = DS_CreateMapFromPairs(pairs.data(), int32_t(pairs.size()));
        return self->m_subtype;
    }

    std::vector<AsyncPair> m_pairs;
    int32_t m_subtype;
};

}  // namespace

HTTP_REQ_CONTEXT* Async_PostEvent(int32_t mapIndex, int32_t subtype) {
    return Async_PostEventWithBuffer(mapIndex, -1, subtype);
}

HTTP_REQ_CONTEXT* Async_PostEventWithBuffer(int32_t mapIndex, int32_t bufferIndex, int32_t subtype) {
    return Async_AddRequest(std::make_unique<AsyncPostedEvent>(mapIndex, bufferIndex, subtype), true);
}

// The caller gets only the id, read from the pointer that Async_AddRequest returns, because
// ownership of the object has moved into that call.
int32_t Async_PostResult(int32_t subtype, std::vector<AsyncPair> pairs) {
    return Async_AddRequest(std::make_unique<AsyncPairsResult>(subtype, std::move(pairs)), true)->m_id;
}

int32_t Async_ProgressMap(HTTP_REQ_CONTEXT* request, void*, int32_t* mapIndex) {
    // The local copy keeps the characters behind url.c_str() alive while the map is built. A
    // request without a URL reports an empty text.
    const std::string url = request->m_url.value_or("");
    *mapIndex = DS_CreateMapFromPairs({{"id", double(request->m_id), nullptr},
                                       {"status", 1.0, nullptr},
                                       {"url", 0.0, url.c_str()},
                                       {"contentLength", double(request->m_contentLength.load()), nullptr},
                                       {"sizeDownloaded", double(request->m_bytesReceived.load()), nullptr}});
    return ASYNC_HTTP;
}

void Http_ParseResponseHeaders(HTTP_REQ_CONTEXT* request, const char* text) {
    CDS_Map* headers = DS_GetMap(request->m_headersMap);
    if (!text || !headers) return;
    std::string_view rest(text);
    while (!rest.empty()) {
        const size_t end = rest.find_first_of("\r\n");
        const std::string_view line = rest.substr(0, end);
        // Just one end character is dropped. For "A: 1\r\nB: 2" the first line ends at 4, then the
        // \n found at 0 gives an empty line, which the colon test passes over.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        // Splits at the first colon followed by a space, so "Host: a: b" gives the name "Host" and
        // the value "a: b". A status line such as "HTTP/1.1 200 OK" has no such pair and adds
        // nothing.
        const size_t colon = line.find(": ");
        if (colon == std::string_view::npos) continue;
        const std::string name(line.substr(0, colon));
        const std::string value(line.substr(colon + 2));
        headers->AddPair(name.c_str(), 0.0, value.c_str());
    }
}
