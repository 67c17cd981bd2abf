#include "os/OS_Http.h"

#include <curl/curl.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace {

constexpr size_t kSlots = 8;
constexpr long kMaxRedirects = 10;
// A peer that takes longer to connect ends its transfer, and so does one slower than the minimum
// rate for this long, so that a stalled or dripping server cannot keep a slot for ever.
constexpr long kStallSeconds = 60;

// What bounds a transfer: its body, the bodies of all transfers together, and its pace.
struct Limits {
    int64_t bodyCap = OS_HTTP_BODY_CAP;
    int64_t heldCap = OS_HTTP_HELD_CAP;
    int64_t minRate = OS_HTTP_MIN_RATE;
    long rateWindow = kStallSeconds;
};

// The bytes of bodies that transfers hold: the worker adds, whoever frees a transfer gives back.
std::atomic<int64_t> g_held{0};

// Counts `bytes` more as held unless that passes the cap. Only the worker adds, so the look and
// the add cannot be overtaken by another add.
bool Hold(int64_t bytes, int64_t cap) {
    int64_t held = g_held.load();
    do {
        if (held + bytes > cap) return false;
    } while (!g_held.compare_exchange_weak(held, held + bytes));
    return true;
}

// One transfer as the worker drives it.
struct Job {
    std::shared_ptr<OS_HttpTransfer> transfer;
    OS_HttpSpec spec;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    Limits limits;
    std::string authority;  // empty: the system's store
    bool overCap = false;
    bool overHeld = false;
    char errorText[CURL_ERROR_SIZE] = {};

    ~Job() {
        if (easy) curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }
};

struct HttpState {
    std::mutex lock;
    // Under the lock.
    std::deque<std::unique_ptr<Job>> waiting;
    std::vector<OS_HttpTransfer*> holding;  // transfers that hold a slot
    std::vector<std::shared_ptr<OS_HttpTransfer>> abandoned;  // kept alive until the worker drops them
    bool stop = false;
    std::string authority;
    Limits limits;
    // The worker's, made and freed with it.
    CURLM* multi = nullptr;
    std::vector<std::unique_ptr<Job>> running;
    std::thread worker;
};

// Never destroyed: the worker may still be inside curl when the process ends.
HttpState& State() {
    static HttpState* state = new HttpState;
    return *state;
}

bool IsMethodToken(const std::string& method) {
    if (method.empty()) return false;
    return std::all_of(method.begin(), method.end(), [](unsigned char c) {
        return std::isalnum(c) || std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
    });
}

// ---- curl's callbacks, on the worker ----

// A refused body goes at once, so that what it held is free for the next transfer curl serves.
size_t Refuse(Job& job, bool& why) {
    OS_HttpTransfer& transfer = *job.transfer;
    why = true;
    std::vector<uint8_t>().swap(transfer.body);
    g_held -= transfer.m_held;
    transfer.m_held = 0;
    transfer.received.store(0);
    return 0;  // curl ends the transfer with a write error
}

size_t OnBody(char* bytes, size_t size, size_t count, void* context) {
    Job& job = *static_cast<Job*>(context);
    const size_t length = size * count;
    OS_HttpTransfer& transfer = *job.transfer;
    std::vector<uint8_t>& body = transfer.body;
    if (int64_t(body.size()) + int64_t(length) > job.limits.bodyCap) return Refuse(job, job.overCap);
    if (!Hold(int64_t(length), job.limits.heldCap)) return Refuse(job, job.overHeld);
    transfer.m_held += int64_t(length);
    body.insert(body.end(), bytes, bytes + length);
    transfer.received.store(int64_t(body.size()));
    return length;
}

// Keeps the header block of the last response only: a redirect or an interim response starts a
// new block with its status line.
size_t OnHeader(char* bytes, size_t size, size_t count, void* context) {
    Job& job = *static_cast<Job*>(context);
    const size_t length = size * count;
    OS_HttpTransfer& transfer = *job.transfer;
    const std::string_view line(bytes, length);
    if (line.substr(0, 5) == "HTTP/") transfer.rawHeaders.clear();
    transfer.rawHeaders.append(line);
    if (line == "\r\n" || line == "\n") {
        curl_off_t declared = -1;
        if (curl_easy_getinfo(job.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared) != CURLE_OK) declared = -1;
        transfer.contentLength.store(declared);
        transfer.state.store(eHttp_Reading);
    }
    return length;
}

// ---- starting and finishing, on the worker ----

void SetMethodAndBody(Job& job) {
    CURL* easy = job.easy;
    const OS_HttpSpec& spec = job.spec;
    if (spec.sendBody) {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(spec.body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, spec.body.empty() ? "" : reinterpret_cast<const char*>(spec.body.data()));
        if (spec.method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, spec.method.c_str());
    } else if (spec.method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (spec.method != "GET") {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, spec.method.c_str());
    }
}

bool Configure(Job& job) {
    job.easy = curl_easy_init();
    if (!job.easy) return false;
    CURL* easy = job.easy;
    const std::string url = OS_Http_EffectiveUrl(job.spec.url);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, job.errorText);
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, OS_HTTP_USER_AGENT);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, kStallSeconds);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, long(job.limits.minRate));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, job.limits.rateWindow);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!job.authority.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, job.authority.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &job);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &job);
    // No "Expect: 100-continue" wait before a large body, and none of curl's own lines that the
    // spec's do not name.
    job.headers = curl_slist_append(job.headers, "Expect:");
    for (const char* own : {"Accept", "Content-Type"})
        if (!OS_Http_NamesHeader(job.spec.headers, own))
            job.headers = curl_slist_append(job.headers, (std::string(own) + ":").c_str());
    for (const std::string& line : job.spec.headers) job.headers = curl_slist_append(job.headers, line.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, job.headers);
    SetMethodAndBody(job);
    return true;
}

void Finish(Job& job, CURLcode code) {
    OS_HttpTransfer& transfer = *job.transfer;
    long status = 0;
    if (job.easy && curl_easy_getinfo(job.easy, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK) transfer.httpStatus = int32_t(status);
    if (job.overCap || job.overHeld) {
        transfer.failed = true;
        transfer.error = job.overCap ? "response larger than " + std::to_string(job.limits.bodyCap) + " bytes"
                                     : "responses held together would pass " + std::to_string(job.limits.heldCap) +
                                           " bytes";
    } else if (code != CURLE_OK) {
        transfer.failed = true;
        transfer.error = job.errorText[0] ? job.errorText : curl_easy_strerror(code);
    }
    transfer.state.store(eHttp_Done);
}

void FailAtStart(Job& job, const char* why) {
    std::snprintf(job.errorText, sizeof job.errorText, "%s", why);
    Finish(job, CURLE_FAILED_INIT);
}

void StartJob(HttpState& s, std::unique_ptr<Job> job) {
    job->transfer->state.store(eHttp_Started);
    if (!IsMethodToken(job->spec.method)) return FailAtStart(*job, "refused request method");
    if (!Configure(*job) || curl_multi_add_handle(s.multi, job->easy) != CURLM_OK)
        return FailAtStart(*job, "could not start the transfer");
    s.running.push_back(std::move(job));
}

std::vector<std::unique_ptr<Job>>::iterator FindRunning(HttpState& s, const void* key, bool byEasy) {
    return std::find_if(s.running.begin(), s.running.end(), [&](const std::unique_ptr<Job>& job) {
        return byEasy ? job->easy == key : job->transfer.get() == key;
    });
}

void Remove(HttpState& s, std::vector<std::unique_ptr<Job>>::iterator it) {
    curl_multi_remove_handle(s.multi, (*it)->easy);
    s.running.erase(it);
}

// Takes what the main thread asked for: abandoned transfers go, waiting ones take free slots.
// False when the worker is to stop.
bool TakeOrders(HttpState& s) {
    std::vector<std::unique_ptr<Job>> starting;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        if (s.stop) return false;
        for (const std::shared_ptr<OS_HttpTransfer>& gone : s.abandoned) {
            auto it = FindRunning(s, gone.get(), false);
            if (it != s.running.end()) Remove(s, it);
        }
        s.abandoned.clear();
        while (s.holding.size() < kSlots && !s.waiting.empty()) {
            s.waiting.front()->limits = s.limits;
            s.waiting.front()->authority = s.authority;
            s.holding.push_back(s.waiting.front()->transfer.get());
            starting.push_back(std::move(s.waiting.front()));
            s.waiting.pop_front();
        }
    }
    for (std::unique_ptr<Job>& job : starting) StartJob(s, std::move(job));
    return true;
}

void ReapFinished(HttpState& s) {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(s.multi, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        auto it = FindRunning(s, message->easy_handle, true);
        if (it == s.running.end()) continue;
        Finish(**it, message->data.result);
        Remove(s, it);
    }
}

void Work(HttpState* s) {
    while (TakeOrders(*s)) {
        int active = 0;
        curl_multi_perform(s->multi, &active);
        ReapFinished(*s);
        curl_multi_poll(s->multi, nullptr, 0, 1000, nullptr);
    }
    while (!s->running.empty()) Remove(*s, std::prev(s->running.end()));
}

void EnsureWorker(HttpState& s) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (s.worker.joinable()) return;
    s.multi = curl_multi_init();
    s.stop = false;
    s.worker = std::thread(&Work, &s);
}

void Wake(HttpState& s) {
    if (s.multi) curl_multi_wakeup(s.multi);
}

}  // namespace

std::string OS_Http_EffectiveUrl(const std::string& url) {
    CURLU* parts = curl_url();
    std::string effective = url;
    char* scheme = nullptr;
    char* port = nullptr;
    if (parts && curl_url_set(parts, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(parts, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(parts, CURLUPART_PORT, &port, 0) == CURLUE_OK && std::strcmp(scheme, "http") == 0 &&
        std::strcmp(port, "443") == 0) {
        char* secure = nullptr;
        if (curl_url_set(parts, CURLUPART_SCHEME, "https", 0) == CURLUE_OK &&
            curl_url_get(parts, CURLUPART_URL, &secure, 0) == CURLUE_OK)
            effective = secure;
        curl_free(secure);
    }
    curl_free(scheme);
    curl_free(port);
    curl_url_cleanup(parts);
    return effective;
}

std::shared_ptr<OS_HttpTransfer> OS_Http_Start(OS_HttpSpec spec) {
    HttpState& s = State();
    auto job = std::make_unique<Job>();
    job->transfer = std::make_shared<OS_HttpTransfer>();
    job->spec = std::move(spec);
    std::shared_ptr<OS_HttpTransfer> transfer = job->transfer;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        EnsureWorker(s);
        s.waiting.push_back(std::move(job));
    }
    Wake(s);
    return transfer;
}

void OS_Http_Release(const std::shared_ptr<OS_HttpTransfer>& transfer) {
    HttpState& s = State();
    {
        std::lock_guard<std::mutex> hold(s.lock);
        auto waiting = std::find_if(s.waiting.begin(), s.waiting.end(),
                                    [&](const std::unique_ptr<Job>& job) { return job->transfer == transfer; });
        if (waiting != s.waiting.end()) {
            s.waiting.erase(waiting);
            return;
        }
        auto held = std::find(s.holding.begin(), s.holding.end(), transfer.get());
        if (held == s.holding.end()) return;
        s.holding.erase(held);
        if (transfer->state.load() != eHttp_Done) s.abandoned.push_back(transfer);
    }
    Wake(s);
}

void OS_Http_TrustForTests(const std::string& authorityFile) {
    std::lock_guard<std::mutex> hold(State().lock);
    State().authority = authorityFile;
}

void OS_Http_SetBodyCapForTests(int64_t cap) {
    std::lock_guard<std::mutex> hold(State().lock);
    State().limits.bodyCap = cap > 0 ? cap : OS_HTTP_BODY_CAP;
}

void OS_Http_SetHeldCapForTests(int64_t cap) {
    std::lock_guard<std::mutex> hold(State().lock);
    State().limits.heldCap = cap > 0 ? cap : OS_HTTP_HELD_CAP;
}

void OS_Http_SetPaceForTests(int64_t bytesPerSecond, long seconds) {
    std::lock_guard<std::mutex> hold(State().lock);
    State().limits.minRate = bytesPerSecond > 0 ? bytesPerSecond : OS_HTTP_MIN_RATE;
    State().limits.rateWindow = bytesPerSecond > 0 ? seconds : kStallSeconds;
}

int64_t OS_Http_HeldBytes() { return g_held.load(); }

bool OS_Http_NamesHeader(const std::vector<std::string>& lines, const char* name) {
    const size_t length = std::strlen(name);
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.size() > length && line[length] == ':' && strncasecmp(line.c_str(), name, length) == 0;
    });
}

OS_HttpTransfer::~OS_HttpTransfer() { g_held -= m_held; }

void OS_Http_Reset() {
    HttpState& s = State();
    {
        std::lock_guard<std::mutex> hold(s.lock);
        s.stop = true;
    }
    Wake(s);
    if (s.worker.joinable()) s.worker.join();
    std::lock_guard<std::mutex> hold(s.lock);
    if (s.multi) curl_multi_cleanup(s.multi);
    s.multi = nullptr;
    s.waiting.clear();
    s.holding.clear();
    s.abandoned.clear();
    s.authority.clear();
    s.limits = Limits{};
}
