// The HTTP request engine: each request is a transfer of the HTTP layer (os/OS_Http) carried on
// the runner's asynchronous request list, which sits above networking and so takes the requests
// through the adder it installs (HTTP_SetListAdder).
//
// Every frame the list polls each request: a transfer found finished is reaped there (its slot
// given back, so a waiting transfer may start, and "HttpError:%s\n" printed for a failure), and
// the list then delivers it through its completion, which builds the event's map. Polling never
// blocks. The worker keeps the raw response headers; the carrier turns them into the headers map
// on the main thread, since ds maps belong to it.
//
// Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assets/Asset_UrlFetch.h"
#include "os/OS_Http.h"

// What the list reads of a request each frame: the state (1 started or waiting, 3 reading, 7
// complete), the HTTP status (200 until a response says otherwise), the bytes received and the
// declared length (-1 without one).
struct HttpProgress {
    int32_t state = 1;
    int32_t httpStatus = 200;
    int32_t received = 0;
    int32_t contentLength = -1;
};

class HttpRequest {
public:
    HttpRequest(OS_HttpSpec spec, UrlFetchCompletion completion, UrlFetchFree release, void* userData);
    // Gives the transfer's slot back (abandoning it when unfinished) and frees the user data.
    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    const std::string& Url() const { return m_url; }
    HttpProgress Poll();
    // The last response's header block; empty until complete.
    const std::string& ResponseHeaders() const;
    // Builds the event's map through the completion; answers the subtype.
    int32_t Deliver(int32_t id, int32_t headersMap, int32_t* mapIndex);

private:
    void Reap();

    std::string m_url;
    std::shared_ptr<OS_HttpTransfer> m_transfer;
    bool m_reaped = false;
    UrlFetchCompletion m_completion;
    UrlFetchFree m_release;
    void* m_userData;
};

// The list's side: puts the request on the list and answers its id.
using HttpListAdder = int32_t (*)(std::unique_ptr<HttpRequest> request);
void HTTP_SetListAdder(HttpListAdder adder);

// A GET, a form POST of a text, and a request with any method, header lines and optional body.
// Each answers the new request's id, or -1 when no request could be made (no list: the user
// data are freed at once).
int32_t HTTP_Get(const char* url, UrlFetchCompletion completion, UrlFetchFree release, void* userData);
int32_t HTTP_Post(const char* url, std::string body, UrlFetchCompletion completion, UrlFetchFree release,
                  void* userData);
int32_t HTTP_Request(const char* url, const char* method, std::vector<std::string> headers,
                     std::optional<std::vector<uint8_t>> body, UrlFetchCompletion completion, UrlFetchFree release,
                     void* userData);

// True for a URL the builtins take: it begins with "http://" or "https://", exactly.
bool HTTP_IsUrl(const char* url);
