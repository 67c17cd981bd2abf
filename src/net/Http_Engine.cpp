/*
 * Starts an HTTP transfer for each request and hands it, wrapped in an HttpRequest, to a list
 * through the installed adder. HTTP_Get, HTTP_Post and HTTP_Request fill in a spec and share
 * Submit, which answers the id that the adder gives. The first poll to find the transfer done
 * reaps it; from then on its headers can be read, and Deliver passes the result to the completion.
 * Until an adder is set, each submission answers -1.
 */
#include "net/Http_Engine.h"

#include <climits>
#include <cstring>
#include <utility>

#include "core/Console.h"
#include "data/Function_File.h"
#include "net/Function_Http.h"

namespace {

HttpListAdder g_adder = nullptr;

constexpr const char* kAcceptAny = "Accept: */*";

// Larger counts stop at the maximum instead of wrapping: 3000000000 bytes read as 2147483647,
// while the -1 of an undeclared length passes through unchanged.
int32_t ToInt32(int64_t value) { return value > INT32_MAX ? INT32_MAX : int32_t(value); }

int32_t Submit(OS_HttpSpec spec, UrlFetchCompletion completion, UrlFetchFree release, void* userData) {
    if (!g_adder) {
        // Submitting hands over the user data even when it fails, so a caller that gets -1 must
        // not free them again.
        if (release) release(userData);
        return -1;
    }
    return g_adder(std::make_unique<HttpRequest>(std::move(spec), completion, release, userData));
}

// Sprites and backgrounds fetch through the engine, and the file family registers the HTTP
// builtins in its own order; both sit below networking and learn of it here, before start-up.
[[maybe_unused]] const bool g_hooked =
    (Asset_SetUrlFetcher(&HTTP_Get), File_SetHttpRegistrar(&HTTP_RegisterFunctions), true);

}  // namespace

HttpRequest::HttpRequest(OS_HttpSpec spec, UrlFetchCompletion completion, UrlFetchFree release, void* userData)
    : m_url(spec.url), m_completion(completion), m_release(release), m_userData(userData) {
    m_transfer = OS_Http_Start(std::move(spec));
}

HttpRequest::~HttpRequest() {
    // A reaped transfer has already been released. The user data go only here, after any delivery,
    // so a completion must not free them.
    if (!m_reaped) OS_Http_Release(m_transfer);
    if (m_release) m_release(m_userData);
}

void HttpRequest::Reap() {
    m_reaped = true;
    OS_Http_Release(m_transfer);
    if (m_transfer->failed) dbg_printf("HttpError:%s\n", m_transfer->error.c_str());
}

HttpProgress HttpRequest::Poll() {
    HttpProgress progress;
    const int32_t state = m_transfer->state.load();
    progress.received = ToInt32(m_transfer->received.load());
    progress.contentLength = ToInt32(m_transfer->contentLength.load());
    if (state == eHttp_Done) {
        // The flag keeps later polls from releasing the transfer, and printing its failure, a
        // second time.
        if (!m_reaped) Reap();
        progress.state = eHttp_Done;
        // Without a status from a response the default 200 stands, even for a failed transfer; the
        // failed flag in the result tells the two apart.
        if (m_transfer->httpStatus > 0) progress.httpStatus = m_transfer->httpStatus;
    } else {
        progress.state = state == eHttp_Reading ? eHttp_Reading : eHttp_Started;
    }
    return progress;
}

const std::string& HttpRequest::ResponseHeaders() const {
    static const std::string kNone;
    return m_reaped ? m_transfer->rawHeaders : kNone;
}

int32_t HttpRequest::Deliver(int32_t id, int32_t headersMap, int32_t* mapIndex) {
    const HttpProgress progress = Poll();
    const std::vector<uint8_t>& body = m_transfer->body;
    const UrlFetchResult result{id, m_url.c_str(), progress.httpStatus, body.data(), ToInt32(int64_t(body.size())),
                                headersMap, m_transfer->failed};
    return m_completion(result, m_userData, mapIndex);
}

void HTTP_SetListAdder(HttpListAdder adder) { g_adder = adder; }

bool HTTP_IsUrl(const char* url) {
    return url && (std::strncmp(url, "http://", 7) == 0 || std::strncmp(url, "https://", 8) == 0);
}

int32_t HTTP_Get(const char* url, UrlFetchCompletion completion, UrlFetchFree release, void* userData) {
    OS_HttpSpec spec;
    spec.url = url ? url : "";
    return Submit(std::move(spec), completion, release, userData);
}

int32_t HTTP_Post(const char* url, std::string body, UrlFetchCompletion completion, UrlFetchFree release,
                  void* userData) {
    OS_HttpSpec spec;
    spec.url = url ? url : "";
    spec.method = "POST";
    spec.headers = {kAcceptAny, "Content-Type: application/x-www-form-urlencoded"};
    spec.body.assign(body.begin(), body.end());
    spec.sendBody = true;
    return Submit(std::move(spec), completion, release, userData);
}

int32_t HTTP_Request(const char* url, const char* method, std::vector<std::string> headers,
                     std::optional<std::vector<uint8_t>> body, UrlFetchCompletion completion, UrlFetchFree release,
                     void* userData) {
    OS_HttpSpec spec;
    spec.url = url ? url : "";
    spec.method = method ? method : "";
    // Every method but an exact "GET" says it takes any type, unless the script says otherwise.
    if (spec.method != "GET" && !OS_Http_NamesHeader(headers, "Accept")) spec.headers.push_back(kAcceptAny);
    spec.headers.insert(spec.headers.end(), headers.begin(), headers.end());
    // A body that is present but empty still sets sendBody; an absent one leaves the spec's
    // default.
    if (body) {
        spec.body = std::move(*body);
        spec.sendBody = true;
    }
    return Submit(std::move(spec), completion, release, userData);
}
