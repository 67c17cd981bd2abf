// POSIX sockets under the network subsystem. Provides IPv4 TCP and UDP with poll()-based
// readiness; no IPv6, no Bluetooth.
#include "os/OS_Sockets.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Each thread has its own copy, so a failure on one thread cannot overwrite the code another is
// about to read. A successful call leaves it alone: it means something only right after a call has
// reported failure.
thread_local int32_t t_lastError = 0;

// Stores the mapped code and yields -1, so that a caller can report a failure as `return
// Fail(errno)`. errno has to be passed before any other call can change it.
int32_t Fail(int err) {
    t_lastError = OS_SocketErrorFromErrno(err);
    return -1;
}

// The address is copied as it is because callers already hold it in network order; only the port
// is swapped here. Port 80 is stored as the bytes 00 50 on any machine.
sockaddr_in MakeAddress(uint32_t address, int32_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = address;
    a.sin_port = htons(uint16_t(port));
    return a;
}

int32_t SetIntOption(OS_Socket s, int level, int name, int value) {
    return setsockopt(s, level, name, &value, sizeof value) == 0 ? 0 : Fail(errno);
}

timeval Millis(int32_t ms) {
    // A negative time becomes 0, which these socket options take as no timeout at all. 1500 ms
    // gives 1 second and 500000 microseconds.
    if (ms < 0) ms = 0;
    return timeval{ms / 1000, (ms % 1000) * 1000};
}

// Both single-socket waits end up here. The result counts any returned event, so POLLERR and
// POLLHUP, which poll reports unasked, also give 1.
int32_t WaitOne(OS_Socket s, short events, int32_t timeoutMs) {
    if (s < 0) return -1;
    pollfd p{s, events, 0};
    int r;
    do {
        // A negative timeout would make poll wait without end; it is turned into a mere look. A
        // wait broken by a signal is repeated with the same timeout.
        r = poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs);
    } while (r < 0 && errno == EINTR);
    if (r < 0) return Fail(errno);
    return r > 0 ? 1 : 0;
}

}  // namespace

int32_t OS_SocketLastError() { return t_lastError; }
void OS_SocketSetLastError(int32_t code) { t_lastError = code; }

// Several errno values may share one code, so the mapping cannot be reversed. It leaves the
// thread's last error untouched; Fail does the storing.
int32_t OS_SocketErrorFromErrno(int err) {
    switch (err) {
        case 0: return OS_SOCKERR_NONE;
        case EINTR: return OS_SOCKERR_INTR;
        case EBADF: return OS_SOCKERR_BADF;
        case EACCES: case EPERM: return OS_SOCKERR_ACCES;
        case EFAULT: return OS_SOCKERR_FAULT;
        case EMFILE: case ENFILE: return OS_SOCKERR_MFILE;
        // On Linux EWOULDBLOCK is the same number as EAGAIN, so this case covers both, and a
        // second label would not compile.
        case EAGAIN: return OS_SOCKERR_WOULDBLOCK;
        case EINPROGRESS: return OS_SOCKERR_INPROGRESS;
        case EALREADY: return OS_SOCKERR_ALREADY;
        case ENOTSOCK: return OS_SOCKERR_NOTSOCK;
        case EDESTADDRREQ: return OS_SOCKERR_DESTADDRREQ;
        case EMSGSIZE: return OS_SOCKERR_MSGSIZE;
        case EPROTOTYPE: return OS_SOCKERR_PROTOTYPE;
        case ENOPROTOOPT: return OS_SOCKERR_NOPROTOOPT;
        case EPROTONOSUPPORT: return OS_SOCKERR_PROTONOSUPPORT;
        case EOPNOTSUPP: return OS_SOCKERR_OPNOTSUPP;
        case EADDRINUSE: return OS_SOCKERR_ADDRINUSE;
        case EADDRNOTAVAIL: return OS_SOCKERR_ADDRNOTAVAIL;
        case ENETUNREACH: case ENETDOWN: return OS_SOCKERR_NETUNREACH;
        case ECONNABORTED: return OS_SOCKERR_CONNABORTED;
        // EPIPE comes from sending on a connection that is already gone. With MSG_NOSIGNAL it
        // arrives here as an error and reads like a reset by the peer.
        case ECONNRESET: case EPIPE: return OS_SOCKERR_CONNRESET;
        case ENOBUFS: case ENOMEM: return OS_SOCKERR_NOBUFS;
        case EISCONN: return OS_SOCKERR_ISCONN;
        case ENOTCONN: return OS_SOCKERR_NOTCONN;
        case ETIMEDOUT: return OS_SOCKERR_TIMEDOUT;
        case ECONNREFUSED: return OS_SOCKERR_CONNREFUSED;
        case EHOSTUNREACH: case EHOSTDOWN: return OS_SOCKERR_HOSTUNREACH;
        default: return OS_SOCKERR_INVAL;
    }
}

OS_Socket OS_SocketCreate(bool tcp) {
    // Close-on-exec is set in the same call that makes the socket, so a program started by another
    // thread in between cannot inherit it.
    const int s = socket(AF_INET, (tcp ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC, tcp ? IPPROTO_TCP : IPPROTO_UDP);
    if (s < 0) Fail(errno);
    return s < 0 ? OS_SOCKET_NONE : s;
}

void OS_SocketShutdownClose(OS_Socket s) {
    if (s < 0) return;
    // Shutdown acts on the connection itself, even if another descriptor still refers to it,
    // whereas close gives up only this descriptor. Its result is ignored, since a socket that was
    // never connected makes it fail harmlessly.
    shutdown(s, SHUT_RDWR);
    close(s);
}

void OS_SocketClose(OS_Socket s) {
    if (s >= 0) close(s);
}

int32_t OS_SocketSetNoDelay(OS_Socket s, bool on) { return SetIntOption(s, IPPROTO_TCP, TCP_NODELAY, on ? 1 : 0); }

int32_t OS_SocketSetLingerOff(OS_Socket s) {
    // With lingering off, close returns at once and the system goes on delivering unsent data in
    // the background.
    const linger off{0, 0};
    return setsockopt(s, SOL_SOCKET, SO_LINGER, &off, sizeof off) == 0 ? 0 : Fail(errno);
}

int32_t OS_SocketSetNonBlocking(OS_Socket s, bool on) {
    // The flags are read first and only O_NONBLOCK is changed, because F_SETFL replaces the whole
    // set.
    const int flags = fcntl(s, F_GETFL, 0);
    if (flags < 0) return Fail(errno);
    const int wanted = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return fcntl(s, F_SETFL, wanted) == 0 ? 0 : Fail(errno);
}

int32_t OS_SocketSetTimeouts(OS_Socket s, int32_t receiveMs, int32_t sendMs) {
    const timeval r = Millis(receiveMs), w = Millis(sendMs);
    // The two limits are set one after the other: if the second fails, the first stays in force
    // although the result is -1.
    if (setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &r, sizeof r) != 0) return Fail(errno);
    if (setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &w, sizeof w) != 0) return Fail(errno);
    return 0;
}

int32_t OS_SocketSetReuseAddress(OS_Socket s) { return SetIntOption(s, SOL_SOCKET, SO_REUSEADDR, 1); }
int32_t OS_SocketSetBroadcast(OS_Socket s) { return SetIntOption(s, SOL_SOCKET, SO_BROADCAST, 1); }

// Returns the code itself, not 0 or -1, and does not store it as the last error. Reading SO_ERROR
// also clears it, so a second call gives 0 unless a new error has come up.
int32_t OS_SocketPendingError(OS_Socket s) {
    int err = 0;
    socklen_t len = sizeof err;
    if (getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
    return OS_SocketErrorFromErrno(err);
}

int32_t OS_SocketBind(OS_Socket s, uint32_t address, int32_t port) {
    const sockaddr_in a = MakeAddress(address, port);
    return bind(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0 ? 0 : Fail(errno);
}

int32_t OS_SocketListen(OS_Socket s, int32_t backlog) { return listen(s, backlog) == 0 ? 0 : Fail(errno); }

OS_Socket OS_SocketAccept(OS_Socket s, uint32_t* peerAddress, int32_t* peerPort) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    // Linux does not pass the listener's non-blocking state on to accepted sockets, so both flags
    // are asked for here.
    const int c = accept4(s, reinterpret_cast<sockaddr*>(&a), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (c < 0) {
        Fail(errno);
        return OS_SOCKET_NONE;
    }
    // Either pointer may be null when the caller does not need the peer. On failure neither is
    // written.
    if (peerAddress) *peerAddress = a.sin_addr.s_addr;
    if (peerPort) *peerPort = ntohs(a.sin_port);
    return c;
}

// Tells which port the system picked after a bind to port 0. A failure also gives 0 and leaves the
// last error as it was.
int32_t OS_SocketLocalPort(OS_Socket s) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    return getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0 ? ntohs(a.sin_port) : 0;
}

// After WOULD_BLOCK the outcome is found by waiting with OS_SocketWaitWritable and then asking
// OS_SocketPendingError; writable alone does not mean connected.
int32_t OS_SocketConnect(OS_Socket s, uint32_t address, int32_t port) {
    const sockaddr_in a = MakeAddress(address, port);
    if (connect(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0) return 0;
    // A non-blocking connect under way is the "would block" of the protocol.
    return Fail(errno == EINPROGRESS ? EAGAIN : errno);
}

int32_t OS_SocketPending(OS_Socket s) {
    int n = 0;
    return ioctl(s, FIONREAD, &n) == 0 ? n : Fail(errno);
}

int32_t OS_SocketRecv(OS_Socket s, void* bytes, size_t length) {
    // MSG_DONTWAIT makes the read return at once even on a blocking socket, with WOULD_BLOCK when
    // nothing is there. On TCP, 0 bytes for a non-zero length means that the peer has finished
    // sending.
    const ssize_t n = recv(s, bytes, length, MSG_DONTWAIT);
    return n < 0 ? Fail(errno) : int32_t(n);
}

int32_t OS_SocketRecvFrom(OS_Socket s, void* bytes, size_t length, uint32_t* fromAddress, int32_t* fromPort) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    // One call takes one datagram; what does not fit into `length` is lost. Here 0 is a valid
    // empty datagram, not an end.
    const ssize_t n = recvfrom(s, bytes, length, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&a), &len);
    if (n < 0) return Fail(errno);
    if (fromAddress) *fromAddress = a.sin_addr.s_addr;
    if (fromPort) *fromPort = ntohs(a.sin_port);
    return int32_t(n);
}

int32_t OS_SocketSend(OS_Socket s, const void* bytes, size_t length) {
    // Unlike the receiving calls this may wait on a blocking socket. A stream may take fewer bytes
    // than offered, so the caller has to send the rest.
    const ssize_t n = send(s, bytes, length, MSG_NOSIGNAL);
    return n < 0 ? Fail(errno) : int32_t(n);
}

int32_t OS_SocketSendTo(OS_Socket s, const void* bytes, size_t length, uint32_t address, int32_t port) {
    const sockaddr_in a = MakeAddress(address, port);
    const ssize_t n = sendto(s, bytes, length, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    return n < 0 ? Fail(errno) : int32_t(n);
}

int32_t OS_SocketWaitReadable(OS_Socket s, int32_t timeoutMs) { return WaitOne(s, POLLIN, timeoutMs); }
int32_t OS_SocketWaitWritable(OS_Socket s, int32_t timeoutMs) { return WaitOne(s, POLLOUT, timeoutMs); }

int32_t OS_SocketWaitReadableMany(const OS_Socket* sockets, bool* ready, size_t count, int32_t timeoutMicros) {
    std::vector<pollfd> fds(count);
    for (size_t i = 0; i < count; ++i) fds[i] = pollfd{sockets[i], POLLIN, 0};
    // poll counts milliseconds: a wait shorter than one is a look.
    const int r = poll(fds.data(), fds.size(), timeoutMicros / 1000);
    if (r < 0) return Fail(errno);
    // Errors and hang-ups count as ready too. poll skips negative descriptors, so OS_SOCKET_NONE
    // in the list simply gives false.
    for (size_t i = 0; i < count; ++i) ready[i] = fds[i].revents != 0;
    return r;
}

bool OS_SocketResolve(const char* host, uint32_t* address) {
    if (!host) {
        t_lastError = OS_SOCKERR_HOST_NOT_FOUND;
        return false;
    }
    in_addr dotted{};
    // Dotted text is converted directly, without asking the name service, which can block for a
    // long time.
    if (inet_pton(AF_INET, host, &dotted) == 1) {
        *address = dotted.s_addr;
        return true;
    }
    addrinfo hints{};
    // Only IPv4 answers are asked for; the cast of the result to sockaddr_in below relies on it.
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    const int r = getaddrinfo(host, nullptr, &hints, &found);
    if (r != 0 || !found) {
        // getaddrinfo returns codes of its own instead of errno values, so they are mapped here
        // and not through Fail. TRY_AGAIN marks a failure that may pass.
        t_lastError = r == EAI_AGAIN ? OS_SOCKERR_TRY_AGAIN : OS_SOCKERR_HOST_NOT_FOUND;
        if (found) freeaddrinfo(found);
        return false;
    }
    *address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(found);
    return true;
}

std::string OS_SocketAddressText(uint32_t address) {
    const auto* b = reinterpret_cast<const uint8_t*>(&address);
    char text[16];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
    return text;
}
