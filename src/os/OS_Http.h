// HTTP and HTTPS transfers on libcurl: one worker thread drives curl's multi interface, so the
// main thread never waits on the network.
//
// Provides: GET, form POST and requests with any method, header lines and body; redirects (at
// most 10, http and https only); the proxy the environment names; the user agent "Vintor HTTP".
// TLS certificates and host names are always verified (the system's store, or a test's own
// authority through OS_Http_TrustForTests). An http URL naming port 443 is fetched over TLS.
// Only the spec's header lines go out besides the user agent and the body's length: none of
// curl's own (no "Accept", no form "Content-Type").
//
// Slots: at most 8 transfers hold a slot at a time; the rest wait and start oldest first. A slot
// is held from the start until the main thread releases the finished transfer, so a waiting
// transfer starts only after a finished one was taken in, as the engine above expects. So that a
// slow peer cannot keep a slot for good, a peer that takes over a minute to connect, or whose
// transfer averages less than OS_HTTP_MIN_RATE bytes a second over a minute, fails the transfer.
//
// The response body grows as data arrives, up to a cap (256 MB); and the bodies that all
// transfers hold until they are released may together reach another (512 MB). A transfer that
// would pass either ends as failed, with nothing kept. Fields a worker writes while a transfer
// runs are atomic; the rest are read only once `state` is eHttp_Done, which the worker sets last.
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
inline constexpr int64_t OS_HTTP_HELD_CAP = int64_t(512) << 20;
inline constexpr int64_t OS_HTTP_MIN_RATE = 128;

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
    OS_HttpTransfer() = default;
    // Gives back what its body counted against the bytes all transfers hold.
    ~OS_HttpTransfer();
    OS_HttpTransfer(const OS_HttpTransfer&) = delete;
    OS_HttpTransfer& operator=(const OS_HttpTransfer&) = delete;

    std::atomic<int32_t> state{eHttp_Waiting};
    std::atomic<int64_t> received{0};
    std::atomic<int64_t> contentLength{-1};  // from the response's headers, -1 without one

    // Read after eHttp_Done only.
    int32_t httpStatus = 0;         // 0 when no response was read
    bool failed = false;            // an error ended the transfer (error holds curl's text)
    std::string error;
    std::vector<uint8_t> body;      // the bytes received
    std::string rawHeaders;         // the last response's header block, CRLF line ends

    // Worker only, then the destructor.
    std::string m_statusLine;
    int64_t m_held = 0;  // the body's bytes counted as held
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
// Tests: a smaller cap on the bytes all transfers hold; 0 restores OS_HTTP_HELD_CAP.
void OS_Http_SetHeldCapForTests(int64_t cap);
// Tests: the slowest average rate (bytes a second) kept up over `seconds`; 0 restores
// OS_HTTP_MIN_RATE over a minute.
void OS_Http_SetPaceForTests(int64_t bytesPerSecond, long seconds);
// The bytes of response bodies that transfers hold now, released or not yet.
int64_t OS_Http_HeldBytes();
// Whether the "Name: value" lines hold one of that name (compared ignoring case).
bool OS_Http_NamesHeader(const std::vector<std::string>& lines, const char* name);
// Stops the worker, abandoning every transfer; the next start makes a new one.
void OS_Http_Reset();
