/*
 * Wraps an HttpRequest in a list request that owns it, so the transfer lives as long as the list
 * keeps the request. The list polls first and reads the status afterwards, so progress copied in
 * by a poll is acted on in the same frame.
 */
#include "runner/Async_Http.h"

#include <utility>

#include "net/Http_Engine.h"
#include "runner/Async_Requests.h"

namespace {

class AsyncHttpRequest : public HTTP_REQ_CONTEXT {
public:
    // The base is built before m_http takes the pointer, so the URL is read while the parameter
    // still owns the request.
    explicit AsyncHttpRequest(std::unique_ptr<HttpRequest> http)
        : HTTP_REQ_CONTEXT(http->Url().c_str(), 0, &Result, nullptr, nullptr), m_http(std::move(http)) {
        m_pPoll = &Poll;
    }

private:
    static AsyncHttpRequest* Self(HTTP_REQ_CONTEXT* request) { return static_cast<AsyncHttpRequest*>(request); }
    static void Poll(HTTP_REQ_CONTEXT* request) {
        HttpRequest& http = *Self(request)->m_http;
        const HttpProgress progress = http.Poll();
        request->m_httpStatus = progress.httpStatus;
        request->m_bytesReceived = progress.received;
        request->m_contentLength = progress.contentLength;
        if (progress.state == ASYNC_STATUS_COMPLETE) Http_ParseResponseHeaders(request, http.ResponseHeaders().c_str());
        request->m_status = progress.state;
    }
    static int32_t Result(HTTP_REQ_CONTEXT* request, void*, int32_t* mapIndex) {
        return Self(request)->m_http->Deliver(request->m_id, request->m_headersMap, mapIndex);
    }

    std::unique_ptr<HttpRequest> m_http;
};

}  // namespace

int32_t Async_AddHttpRequest(std::unique_ptr<HttpRequest> request) {
    return Async_AddRequest(std::make_unique<AsyncHttpRequest>(std::move(request)), false)->m_id;
}
