// HTTP and HTTPS transfers on libcurl: one worker thread drives curl's multi interface, so the
// main thread never waits on the network.
//
// Provides: GET, form POST and requests with any method, header lines and body; redirects (at
// most 10, http and https only); the proxy the environment names; the user agent "Vintor HTTP".
// TLS certificates and host names are always verified (the system's store, or a test's own
// authority through OS_Http_TrustForTests). An http URL naming port 443 is fetched over TLS. A
// peer that takes over a minute to connect, or then sends nothing for a minute, fails the transfer.
//
// Slots: at most 8 transfers hold a slot at a time; the rest wait and start oldest first. A slot
// is held from the start until the main thread releases the finished transfer, so a waiting
// transfer starts only after a finished one was taken in, as the engine above expects.
//
// The response body grows as data arrives, up to a cap (256 MB); a larger one ends the transfer
// as failed, with nothing kept. Fields a worker writes while a transfer runs are atomic; the rest
// are read only once `state` is eHttp_Done, which the worker sets last.
//
// Cannot: resume transfers, stream bodies to disk, or use other schemes than http and https.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

inline constexpr const char* OS_HTTP_USER_AGENT = "Vintor HTTP";
inline constexpr int64_t OS_HTTP_BODY_CAP = int64_t(256) << 20;

struct OS_HttpSpec {
    std::string url;
    std::string method = "GET";
    std::vector<std::string> headers;  // "Name: value" lines, already checked by the caller
    std::vector<uint8_t> body;
    bool sendBody = false;  // with the body above, even an empty one
};

enum OS_HttpState : int32_t {
    eHttp_Waiting = 0,  // no slot yet
    eHttp_Started = 1,  // connecting and sending
    eHttp_Reading = 3,  // response headers arrived, the body is coming
    eHttp_Done = 7,     // finished, well or not; the worker does not touch it again
};

class OS_HttpTransfer {
public:
    std::atomic<int32_t> state{eHttp_Waiting};
    std::atomic<int64_t> received{0};
    std::atomic<int64_t> contentLength{-1};  // from the response's headers, -1 without one

    // Read after eHttp_Done only.
    int32_t httpStatus = 0;         // 0 when no response was read
    bool failed = false;            // an error ended the transfer (error holds curl's text)
    std::string error;
    std::vector<uint8_t> body;      // the bytes received
    std::string rawHeaders;         // the last response's header block, CRLF line ends

    // Worker only.
    std::string m_statusLine;
};

// Main thread. Queues a transfer; the worker starts it when a slot is free. The first call sets
// curl up.
std::shared_ptr<OS_HttpTransfer> OS_Http_Start(OS_HttpSpec spec);
// Main thread. Gives back the slot of a transfer, finished or not (an unfinished one is
// abandoned: it stops and its results are never read).
void OS_Http_Release(const std::shared_ptr<OS_HttpTransfer>& transfer);

// The URL a transfer fetches: an http URL naming port 443 becomes https; others stay as given.
std::string OS_Http_EffectiveUrl(const std::string& url);

// Tests: certificates are checked against this authority file instead of the system's store
// (still verified, host names too); an empty text goes back to the system's store.
void OS_Http_TrustForTests(const std::string& authorityFile);
// Tests: a smaller body cap; 0 restores OS_HTTP_BODY_CAP.
void OS_Http_SetBodyCapForTests(int64_t cap);
// Stops the worker, abandoning every transfer; the next start makes a new one.
void OS_Http_Reset();
