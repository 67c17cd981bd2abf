// A small HTTP/1.1 server on 127.0.0.1 for the HTTP tests, plain or over TLS (OpenSSL, with a
// self-signed certificate for 127.0.0.1 made when the server starts). Each connection is served
// on a thread of its own by the test's handler, which answers with the raw bytes to send (so a
// test can send a lying length, a chunked body or nothing at all), or, streaming, writes it
// piece by piece and may reset the connection; the server closes the connection after the answer. Listens on loopback only, on a port the system picks.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace httptest {

struct Request {
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // The first header of that name (compared ignoring case), or the empty text.
    std::string Header(const std::string& name) const;
};

// A one-way door: handlers wait at it until the test opens it.
class Gate {
public:
    void Wait();
    void Open();

private:
    std::mutex lock_;
    std::condition_variable opened_;
    bool open_ = false;
};

// "HTTP/1.1 <status> X\r\nContent-Length: <n>\r\nConnection: close\r\n<extra>\r\n<body>".
std::string Response(int status, const std::string& body, const std::string& extraHeaders = "");

// What a streaming handler answers through: bytes sent as they are given (a handler may wait
// between them), and a reset of the connection in place of its close.
class Reply {
public:
    virtual ~Reply() = default;
    // False once the client has gone.
    virtual bool Send(const std::string& bytes) = 0;
    virtual void Reset() = 0;
};

class Server {
public:
    using Handler = std::function<std::string(const Request&)>;
    using Streamer = std::function<void(const Request&, Reply&)>;
    explicit Server(Handler handler, bool tls = false);
    explicit Server(Streamer streamer, bool tls = false);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    int Port() const;
    // "http://127.0.0.1:<port><path>" (https for a TLS server).
    std::string Url(const std::string& path) const;
    // The requests served so far, in the order they arrived.
    std::vector<Request> Requests() const;
    size_t RequestCount() const;
    // A TLS server's certificate as a PEM file, to trust through the HTTP layer's test hook.
    const std::string& AuthorityFile() const;

private:
    Server(Handler handler, Streamer streamer, bool tls);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace httptest
