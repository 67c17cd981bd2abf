// Our socket layer on POSIX: IPv4 TCP and UDP endpoints as plain descriptors, with the operations
// the network subsystem uses and nothing more.
//
// Every send passes MSG_NOSIGNAL, so a peer that went away is an error result, never a signal.
// Readiness is asked with poll(), which has no limit on descriptor numbers. Failures leave the
// error in OS_SocketLastError as the network protocol's numeric codes (the 10000-range family
// the game's scripts and console lines have always shown), mapped from errno; a would-block
// result of connect (EINPROGRESS) reads as WOULD_BLOCK.
//
// Addresses are IPv4 in network byte order; ports are host order.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

using OS_Socket = int;
constexpr OS_Socket OS_SOCKET_NONE = -1;

// The protocol's error codes that the layer produces.
enum OS_SocketError : int32_t {
    OS_SOCKERR_NONE = 0,
    OS_SOCKERR_INTR = 10004,
    OS_SOCKERR_BADF = 10009,
    OS_SOCKERR_ACCES = 10013,
    OS_SOCKERR_FAULT = 10014,
    OS_SOCKERR_INVAL = 10022,
    OS_SOCKERR_MFILE = 10024,
    OS_SOCKERR_WOULDBLOCK = 10035,
    OS_SOCKERR_INPROGRESS = 10036,
    OS_SOCKERR_ALREADY = 10037,
    OS_SOCKERR_NOTSOCK = 10038,
    OS_SOCKERR_DESTADDRREQ = 10039,
    OS_SOCKERR_MSGSIZE = 10040,
    OS_SOCKERR_PROTOTYPE = 10041,
    OS_SOCKERR_NOPROTOOPT = 10042,
    OS_SOCKERR_PROTONOSUPPORT = 10043,
    OS_SOCKERR_OPNOTSUPP = 10045,
    OS_SOCKERR_ADDRINUSE = 10048,
    OS_SOCKERR_ADDRNOTAVAIL = 10049,
    OS_SOCKERR_NETUNREACH = 10051,
    OS_SOCKERR_CONNABORTED = 10053,
    OS_SOCKERR_CONNRESET = 10054,
    OS_SOCKERR_NOBUFS = 10055,
    OS_SOCKERR_ISCONN = 10056,
    OS_SOCKERR_NOTCONN = 10057,
    OS_SOCKERR_TIMEDOUT = 10060,
    OS_SOCKERR_CONNREFUSED = 10061,
    OS_SOCKERR_HOSTUNREACH = 10065,
    OS_SOCKERR_SERVICE_NOT_FOUND = 10108,
    OS_SOCKERR_HOST_NOT_FOUND = 11001,
    OS_SOCKERR_TRY_AGAIN = 11002,
};

// The code of the last failure of this thread's socket calls; SetLastError replaces it.
int32_t OS_SocketLastError();
void OS_SocketSetLastError(int32_t code);
// The protocol code for an errno value (EAGAIN and EINPROGRESS give WOULD_BLOCK and INPROGRESS;
// errno values without a code give INVAL).
int32_t OS_SocketErrorFromErrno(int err);

// A new stream (tcp) or datagram socket, or NONE; close-on-exec.
OS_Socket OS_SocketCreate(bool tcp);
// Shuts both directions down, then closes; nothing for NONE.
void OS_SocketShutdownClose(OS_Socket s);
void OS_SocketClose(OS_Socket s);

// Options; each returns 0 or -1.
int32_t OS_SocketSetNoDelay(OS_Socket s, bool on);
int32_t OS_SocketSetLingerOff(OS_Socket s);
int32_t OS_SocketSetNonBlocking(OS_Socket s, bool on);
int32_t OS_SocketSetTimeouts(OS_Socket s, int32_t receiveMs, int32_t sendMs);
int32_t OS_SocketSetReuseAddress(OS_Socket s);
int32_t OS_SocketSetBroadcast(OS_Socket s);
// The pending error of a connect (SO_ERROR) as a protocol code, 0 when there is none.
int32_t OS_SocketPendingError(OS_Socket s);

// Binds to `address` (network order; 0 for any) on the port. 0 or -1.
int32_t OS_SocketBind(OS_Socket s, uint32_t address, int32_t port);
int32_t OS_SocketListen(OS_Socket s, int32_t backlog);
// The accepted descriptor (non-blocking, close-on-exec) and the peer, or NONE.
OS_Socket OS_SocketAccept(OS_Socket s, uint32_t* peerAddress, int32_t* peerPort);
// The local port the socket is bound to, 0 when it has none.
int32_t OS_SocketLocalPort(OS_Socket s);
// 0 when connected, -1 with the last error set (WOULD_BLOCK while a non-blocking connect goes on).
int32_t OS_SocketConnect(OS_Socket s, uint32_t address, int32_t port);

// Bytes waiting to be read (the next datagram's size on a datagram socket); -1 on failure.
int32_t OS_SocketPending(OS_Socket s);
// recv / recvfrom / send / sendto; the byte count or -1 with the last error set.
int32_t OS_SocketRecv(OS_Socket s, void* bytes, size_t length);
int32_t OS_SocketRecvFrom(OS_Socket s, void* bytes, size_t length, uint32_t* fromAddress, int32_t* fromPort);
int32_t OS_SocketSend(OS_Socket s, const void* bytes, size_t length);
int32_t OS_SocketSendTo(OS_Socket s, const void* bytes, size_t length, uint32_t address, int32_t port);

// Readiness within `timeoutMs` (0: a look only): 1 ready, 0 not, -1 failure. A descriptor in
// error or hung up counts as ready, as a read or SO_ERROR then tells what happened.
int32_t OS_SocketWaitReadable(OS_Socket s, int32_t timeoutMs);
int32_t OS_SocketWaitWritable(OS_Socket s, int32_t timeoutMs);
// The same for many descriptors at once: ready[i] is set for each that can be read. The count of
// ready ones, or -1.
int32_t OS_SocketWaitReadableMany(const OS_Socket* sockets, bool* ready, size_t count, int32_t timeoutMicros);

// IPv4 address of a dotted text or a host name (first IPv4 answer of the name service), in
// network order; false with the last error set when there is none.
bool OS_SocketResolve(const char* host, uint32_t* address);
// "%d.%d.%d.%d" of a network-order address.
std::string OS_SocketAddressText(uint32_t address);
