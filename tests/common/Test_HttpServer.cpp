/*
 * Runs a small HTTP/1.1 server on the loopback address, plain or over TLS. One thread accepts
 * connections and gives each a thread of its own, which reads a single request, records it and
 * answers it, either with the handler's complete response or through a streamer that sends bytes
 * as it likes. The request log and the list of connection threads share one lock. Destruction
 * waits for every connection thread, so a handler held at a Gate must be let go before the server
 * is destroyed.
 */
#include "common/Test_HttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace httptest {

// Names match without regard to case and the first match wins. A missing header and an empty one
// both give an empty text.
std::string Request::Header(const std::string& name) const {
    for (const auto& [key, value] : headers)
        if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
    return "";
}

void Gate::Wait() {
    std::unique_lock<std::mutex> hold(lock_);
    // The condition is checked before sleeping, so a Wait after Open returns at once; nothing here
    // closes the gate again.
    opened_.wait(hold, [this] { return open_; });
}

void Gate::Open() {
    std::lock_guard<std::mutex> hold(lock_);
    open_ = true;
    opened_.notify_all();
}

// Each extra header must bring its own line ending, as in "X-A: 1\r\n", because the blank line
// before the body follows directly. A body of "hi" gives Content-Length: 2.
std::string Response(int status, const std::string& body, const std::string& extraHeaders) {
    return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}

namespace {

// One connection's byte stream, plain or through TLS.
class Stream {
public:
    // Takes over both the descriptor and the TLS session; the destructor releases them.
    Stream(int fd, SSL* ssl) : fd_(fd), ssl_(ssl) {}
    ~Stream() {
        if (ssl_) {
            // The TLS goodbye travels over the socket, so it has to come before close.
            SSL_shutdown(ssl_);
            SSL_free(ssl_);
        }
        close(fd_);
    }
    long Read(char* bytes, size_t size) { return ssl_ ? SSL_read(ssl_, bytes, int(size)) : ::read(fd_, bytes, size); }
    bool Write(const std::string& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            // A send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a
            // vanished peer into a false result instead of a SIGPIPE that would end the test
            // program.
            const long n = ssl_ ? SSL_write(ssl_, bytes.data() + done, int(bytes.size() - done))
                                : ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += size_t(n);
        }
        return true;
    }
    // A close that drops what is unsent and tells the peer with a reset.
    void Reset() {
        // Lingering for zero seconds makes close send a reset. It takes effect when the destructor
        // closes the descriptor, not here.
        const linger now{1, 0};
        setsockopt(fd_, SOL_SOCKET, SO_LINGER, &now, sizeof now);
        // Keeps the destructor's SSL_shutdown from sending a close notice, so the peer sees the
        // connection break off.
        if (ssl_) SSL_set_quiet_shutdown(ssl_, 1);
    }

private:
    int fd_;
    SSL* ssl_;
};

// False when the peer closes before the headers are complete. A body that ends early is still
// accepted, with the bytes that came.
bool ReadRequest(Stream& stream, Request& request) {
    std::string data;
    char chunk[4096];
    size_t end = std::string::npos;
    // Searching all the data again finds a blank line that was split between two reads.
    while ((end = data.find("\r\n\r\n")) == std::string::npos) {
        const long n = stream.Read(chunk, sizeof chunk);
        if (n <= 0) return false;
        data.append(chunk, size_t(n));
    }
    const std::string head = data.substr(0, end);
    size_t lineEnd = head.find("\r\n");
    const std::string first = head.substr(0, lineEnd);
    const size_t space = first.find(' ');
    request.method = first.substr(0, space);
    // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so two characters from position 4 are
    // taken: "/a".
    request.target = first.substr(space + 1, first.find(' ', space + 1) - space - 1);
    // lineEnd stands on the line break before the next header; the last header has none after it,
    // which ends the loop.
    while (lineEnd != std::string::npos && lineEnd < head.size()) {
        const size_t next = head.find("\r\n", lineEnd + 2);
        const std::string line = head.substr(lineEnd + 2, next == std::string::npos ? std::string::npos : next - lineEnd - 2);
        const size_t colon = line.find(':');
        if (colon != std::string::npos) {
            size_t valueStart = colon + 1;
            while (valueStart < line.size() && line[valueStart] == ' ') ++valueStart;
            request.headers.emplace_back(line.substr(0, colon), line.substr(valueStart));
        }
        lineEnd = next;
    }
    // Reads may run past the headers, so the start of the body can already be in `data`.
    request.body = data.substr(end + 4);
    // Without a Content-Length this is 0 and nothing more is read.
    const size_t length = std::strtoul(request.Header("Content-Length").c_str(), nullptr, 10);
    while (request.body.size() < length) {
        const long n = stream.Read(chunk, sizeof chunk);
        if (n <= 0) break;
        request.body.append(chunk, size_t(n));
    }
    return true;
}

// A self-signed certificate for 127.0.0.1, usable as its own authority.
std::pair<EVP_PKEY*, X509*> MakeCertificate() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    // Version numbers count from zero: 2 means X.509 v3, which extensions require.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Starting an hour in the past allows for small clock differences.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
    // Clients check an IP address against the alternative name, and CA:TRUE lets the same
    // certificate serve as the authority that signed it.
    for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                              std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
        X509_add_ext(cert, extension, -1);
        X509_EXTENSION_free(extension);
    }
    X509_sign(cert, key, EVP_sha256());
    // The caller owns both and must free them.
    return {key, cert};
}

}  // namespace

// Lets a streamer write to the connection. It only borrows the stream, so it must not be kept
// after the streamer returns.
class StreamReply : public Reply {
public:
    explicit StreamReply(Stream& stream) : stream_(stream) {}
    bool Send(const std::string& bytes) override { return stream_.Write(bytes); }
    void Reset() override { stream_.Reset(); }

private:
    Stream& stream_;
};

struct Server::Impl {
    Handler handler;
    Streamer streamer;
    int listener = -1;
    int port = 0;
    SSL_CTX* tls = nullptr;
    std::string authorityFile;
    // Set by the destructor and read by the accepting thread without the lock, hence atomic.
    std::atomic<bool> stop{false};
    std::thread acceptor;
    mutable std::mutex lock;
    std::vector<std::thread> connections;  // under lock
    std::vector<Request> requests;         // under lock

    void Serve(int fd) {
        SSL* ssl = nullptr;
        if (tls) {
            ssl = SSL_new(tls);
            SSL_set_fd(ssl, fd);
            // A client that refuses the certificate ends here, and no request is recorded. No
            // Stream owns the descriptor yet, so it is closed by hand.
            if (SSL_accept(ssl) <= 0) {
                SSL_free(ssl);
                close(fd);
                return;
            }
        }
        Stream stream(fd, ssl);
        Request request;
        if (!ReadRequest(stream, request)) return;
        {
            // Recording comes before the answer, so a client that has its reply finds its request
            // in the log. The lock is let go before the handler runs, which may therefore block or
            // call Requests().
            std::lock_guard<std::mutex> hold(lock);
            requests.push_back(request);
        }
        if (!streamer) {
            stream.Write(handler(request));
            return;
        }
        StreamReply reply(stream);
        streamer(request, reply);
    }

    void Accept() {
        while (!stop) {
            pollfd watch{listener, POLLIN, 0};
            // The 50 ms limit lets the loop notice `stop` when nobody connects.
            if (poll(&watch, 1, 50) <= 0) continue;
            const int fd = accept(listener, nullptr, nullptr);
            if (fd < 0) continue;
            std::lock_guard<std::mutex> hold(lock);
            connections.emplace_back([this, fd] { Serve(fd); });
        }
    }

    void SetUpTls() {
        auto [key, cert] = MakeCertificate();
        tls = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate(tls, cert);
        SSL_CTX_use_PrivateKey(tls, key);
        char path[] = "/tmp/qx-http-authority-XXXXXX";
        const int fd = mkstemp(path);
        FILE* file = fdopen(fd, "w");
        PEM_write_X509(file, cert);
        fclose(file);
        authorityFile = path;
        // The TLS context holds its own references to the certificate and key, so these can be
        // dropped.
        X509_free(cert);
        EVP_PKEY_free(key);
    }
};

Server::Server(Handler handler, bool tls) : Server(std::move(handler), Streamer(), tls) {}

Server::Server(Streamer streamer, bool tls) : Server(Handler(), std::move(streamer), tls) {}

Server::Server(Handler handler, Streamer streamer, bool tls) : impl_(std::make_unique<Impl>()) {
    impl_->handler = std::move(handler);
    impl_->streamer = std::move(streamer);
    // Must be done before the accepting thread starts, because Serve reads `tls` without the lock.
    if (tls) impl_->SetUpTls();
    impl_->listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port is left at 0, so the system picks a free one and getsockname reads it back.
    if (bind(impl_->listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(impl_->listener, 64) != 0 ||
        getsockname(impl_->listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("test HTTP server: cannot listen on 127.0.0.1");
    impl_->port = ntohs(address.sin_port);
    impl_->acceptor = std::thread([impl = impl_.get()] { impl->Accept(); });
}

Server::~Server() {
    impl_->stop = true;
    // Once this thread has ended, no connection can be added to the list.
    impl_->acceptor.join();
    std::vector<std::thread> connections;
    {
        std::lock_guard<std::mutex> hold(impl_->lock);
        // The threads are joined outside the lock: Serve needs it to record a request, and joining
        // while holding it could deadlock.
        connections.swap(impl_->connections);
    }
    for (std::thread& connection : connections) connection.join();
    close(impl_->listener);
    if (impl_->tls) SSL_CTX_free(impl_->tls);
    if (!impl_->authorityFile.empty()) unlink(impl_->authorityFile.c_str());
}

int Server::Port() const { return impl_->port; }

// `path` is appended as it is and should start with '/'.
std::string Server::Url(const std::string& path) const {
    return std::string(impl_->tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(impl_->port) + path;
}

std::vector<Request> Server::Requests() const {
    std::lock_guard<std::mutex> hold(impl_->lock);
    return impl_->requests;
}

size_t Server::RequestCount() const {
    std::lock_guard<std::mutex> hold(impl_->lock);
    return impl_->requests.size();
}

// Empty for a plain server; the file is deleted with the server.
const std::string& Server::AuthorityFile() const { return impl_->authorityFile; }

}  // namespace httptest
