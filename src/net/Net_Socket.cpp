/*
 * Turns operating-system sockets into game traffic: it opens and connects handles, frames outgoing
 * packets and cuts incoming streams back into packets for the game or a server. A client connects
 * either in one blocking call or by repeated PollConnect calls that end in one posted result.
 * Stream bytes gather at the front of m_receive, where m_held counts them and m_expected tells how
 * they are framed, until HandOver passes them on and resets both. Datagrams skip that assembly and
 * go straight to DeliverPacket, which strips a header and posts the data event. Time-outs and the
 * clock come from one settings object shared by the sockets.
 */
#include "net/Net_Socket.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "core/Console.h"
#include "core/Options_Runner.h"
#include "core/Timing_Clock.h"
#include "data/Buffer_Core.h"
#include "data/Buffer_Table.h"
#include "net/Net_Reliable.h"
#include "net/Net_Server.h"
#include "net/Net_Table.h"

namespace {

NetworkSettings g_settings;

constexpr int32_t kReplyWaitMs = 5000;
// 0x8000 is 32768 bytes, the step by which ReceiveDatagrams enlarges the receive buffer.
constexpr int32_t kDatagramGrowth = 0x8000;

struct ErrorName {
    int32_t code;
    const char* name;
    const char* text;
};
const ErrorName kErrorNames[] = {
    {10004, "WSAEINTR", "interrupted system call"},
    {10009, "WSAEBADF", "bad file number"},
    {10013, "WSAEACCES", "permission denied"},
    {10014, "WSAEFAULT", "bad address"},
    {10022, "WSAEINVAL", "invalid argument"},
    {10024, "WSAEMFILE", "too many open files"},
    {10035, "WSAEWOULDBLOCK", "operation would block"},
    {10036, "WSAEINPROGRESS", "operation now in progress"},
    {10037, "WSAEALREADY", "operation already in progress"},
    {10038, "WSAENOTSOCK", "socket operation on non-socket"},
    {10039, "WSAEDESTADDRREQ", "destination address required"},
    {10040, "WSAEMSGSIZE", "message too long"},
    {10041, "WSAEPROTOTYPE", "protocol wrong type for socket"},
    {10042, "WSAENOPROTOOPT", "bad protocol option / protocol not available"},
    {10043, "WSAEPROTONOSUPPORT", "protocol not suppported"},
    {10045, "WSAEOPNOTSUPP", "operation not supported on socket"},
    {10060, "WSAETIMEDOUT", "Connection timed out."},
    {10061, "WSAECONNREFUSED", "Connection refused."},
    {10108, "WSASERVICE_NOT_FOUND", "(Winsock2)"},
};

bool Trace() { return g_Options.networkDebug; }

// The length word counts the payload alone, so a reader has to add kPacketHeaderSize to get the
// size on the wire. A payload of 5 bytes stores 05 00 00 00 there.
void FillHeader(uint8_t* at, uint32_t payloadLength) {
    Net_WriteWord(at, kPacketMagic);
    Net_WriteWord(at + 4, kPacketHeaderSize);
    Net_WriteWord(at + 8, payloadLength);
}

}  // namespace

// ---- module ----

NetworkSettings& Network_Settings() { return g_settings; }
// A clock put into the settings replaces the system one for all time-outs here. The callers
// multiply milliseconds by 1000 before comparing, so a replacement must count in microseconds.
int64_t Network_Now() { return g_settings.now ? g_settings.now() : Timing_Now(); }
// This also drops a replacement clock and puts the winsockStarted flag back to its default.
void Network_ResetSettings() { g_settings = NetworkSettings{}; }

void Winsock_Start() { g_settings.winsockStarted = true; }

// The code is looked up by a linear search, and one that is absent from the table prints nothing.
void Winsock_ReportError() {
    const int32_t code = OS_SocketLastError();
    for (const ErrorName& e : kErrorNames)
        if (e.code == code) dbg_printf("Error (%s): %s\n", e.name, e.text);
}

// Prints rows of up to 16 bytes, as offset, hex and text: 20 bytes give rows at 00000000 and
// 00000010, the second with four bytes. Spaces and punctuation also show as dots in the text
// column. A length of zero prints nothing.
void Network_HexDump(tagIConsole* console, const uint8_t* bytes, int32_t length) {
    for (int32_t start = 0; start < length; start += 16) {
        const int32_t end = std::min(length, start + 16);
        std::string line;
        char piece[16];
        // The offset text takes 12 characters and the terminator, which fits the 16 of piece; a
        // longer format needs a larger array.
        std::snprintf(piece, sizeof piece, "%08x :: ", start);
        line += piece;
        for (int32_t i = start; i < end; ++i) {
            std::snprintf(piece, sizeof piece, " %02x", bytes[i]);
            line += piece;
        }
        line += '\t';
        for (int32_t i = start; i < end; ++i) {
            line += ' ';
            line += std::isalnum(bytes[i]) ? char(bytes[i]) : '.';
        }
        console->Output("%s\n", line.c_str());
    }
}

// The match is exact and case-sensitive: "localhost" becomes the numeric address, while
// "LocalHost" goes to the resolver as given.
bool Socket_ResolveAddress(const char* host, uint32_t* address) {
    if (host && std::strcmp(host, "localhost") == 0) host = "127.0.0.1";
    return OS_SocketResolve(host, address);
}

std::string Socket_ResolveToText(const char* host) {
    uint32_t address = 0;
    return Socket_ResolveAddress(host, &address) ? OS_SocketAddressText(address) : std::string();
}

// Reads little-endian byte by byte, so the pointer needs no alignment and the host's byte order
// does not matter: 0c 00 00 00 gives 12. The casts come before the shifts so that a high top byte
// does not overflow a signed int.
uint32_t Net_ReadWord(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void Net_WriteWord(uint8_t* bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[i] = uint8_t(value >> (8 * i));
}

bool Net_BeginsWith(const uint8_t* bytes, int64_t length, uint32_t w0, uint32_t w1, uint32_t w2) {
    // The length test must come first: it keeps the three reads from running past a short input.
    return length >= 12 && Net_ReadWord(bytes) == w0 && Net_ReadWord(bytes + 4) == w1 && Net_ReadWord(bytes + 8) == w2;
}

// ---- the socket ----

qxSocket::qxSocket(int32_t kind) : m_kind(kind) {}

qxSocket::~qxSocket() { Close(); }

void qxSocket::AllocReceive(int32_t capacity) { m_receive.assign(size_t(capacity), 0); }

// Must run before Bind, which picks the loopback address by this flag.
void qxSocket::MakeDebugger() {
    m_debugger = true;
    m_reply = std::make_unique<IBuffer>(kDebugReplySize, buffer_grow, 1);
}

// Does nothing when a handle exists, so a repeated call does not leak one. Kinds other than
// NET_UDP get a stream socket; Open turns unknown kinds away before it calls this.
void qxSocket::CreateHandle() {
    if (m_handle == OS_SOCKET_NONE) m_handle = OS_SocketCreate(m_kind != NET_UDP);
}

// Returns the result of setting the time-outs, so a failure there is reported although the handle
// stays open. A failure to go non-blocking is only logged.
int32_t qxSocket::Open() {
    if (m_handle == OS_SOCKET_NONE) {
        if (m_kind != NET_TCP && m_kind != NET_UDP) return -1;
        CreateHandle();
        if (m_handle == OS_SOCKET_NONE) return -1;
    }
    if (m_kind == NET_TCP) {
        // Small packets leave at once instead of being held back to be merged with later ones.
        OS_SocketSetNoDelay(m_handle, true);
        OS_SocketSetLingerOff(m_handle);
    }
    if (OS_SocketSetNonBlocking(m_handle, true) != 0) dbg_printf("Error: Can't put socket into ASYNC mode\n");
    return SetTimeouts(m_receiveTimeout, m_sendTimeout);
}

namespace {
// 127.0.0.1 in network order.
uint32_t LoopbackAddress() {
    static const uint8_t bytes[4] = {127, 0, 0, 1};
    uint32_t address;
    std::memcpy(&address, bytes, 4);
    return address;
}
}  // namespace

// Address reuse is tried only after a plain bind has failed, so a port in use is first noticed and
// logged. Address 0 binds to all of the machine's interfaces.
int32_t qxSocket::Bind(int32_t port) {
    // The remote debugger is reachable from this machine only.
    const uint32_t address = m_debugger ? LoopbackAddress() : 0;
    if (OS_SocketBind(m_handle, address, port) == 0) return 0;
    dbg_printf("Error (0x%8x): Can't bind port\n", OS_SocketLastError());
    dbg_printf("Setting SO_REUSEADDR and retrying...");
    OS_SocketSetReuseAddress(m_handle);
    if (OS_SocketBind(m_handle, address, port) == 0) return 0;
    dbg_printf("Error (0x%8x): Can't bind port even with SO_REUSEADDR\n", OS_SocketLastError());
    return -1;
}

int32_t qxSocket::Listen(int32_t backlog) {
    const int32_t r = OS_SocketListen(m_handle, backlog);
    if (r != 0) dbg_printf("Error: Can't listen to socket\n");
    return r;
}

int32_t qxSocket::SetTimeouts(int32_t receiveMs, int32_t sendMs) {
    // The values are kept as well as applied, because Open passes them again for a handle it
    // creates later.
    m_receiveTimeout = receiveMs;
    m_sendTimeout = sendMs;
    return OS_SocketSetTimeouts(m_handle, receiveMs, sendMs);
}

void qxSocket::CloseHandle() {
    OS_SocketClose(m_handle);
    m_handle = OS_SOCKET_NONE;
}

bool qxSocket::TimedOut(int64_t since) const {
    return Network_Now() - since > int64_t(g_settings.connectTimeoutMs) * 1000;
}

// With nonBlockingConnect set, 0 means only that the attempt has begun, and PollConnect posts the
// outcome later. Otherwise 0 means connected. Failures after the handle was made close it again.
int32_t qxSocket::Connect(const char* host, int32_t port) {
    uint32_t address = 0;
    if (!Socket_ResolveAddress(host, &address)) return -1;
    m_address = OS_SocketAddressText(address);
    m_port = port;
    if (m_handle == OS_SOCKET_NONE) m_handle = OS_SocketCreate(true);
    OS_SocketSetNoDelay(m_handle, true);
    if (OS_SocketSetNonBlocking(m_handle, true) != 0)
        dbg_printf("ioctlsocket failed with error: %ld\n", long(OS_SocketLastError()));
    // A non-blocking connect normally reports "would block", which means it is under way; other
    // errors end the attempt.
    if (OS_SocketConnect(m_handle, address, port) != 0 && OS_SocketLastError() != OS_SOCKERR_WOULDBLOCK) {
        const int32_t error = OS_SocketLastError();
        dbg_printf("Error (0x%8x): Could not set socket option\n", error);
        CloseHandle();
        return -1;
    }
    if (g_settings.nonBlockingConnect) {
        m_connectPending = true;
        m_connectStart = Network_Now();
        return 0;
    }
    // A negative time-out is raised to 0, which makes this a single check instead of a wait.
    if (OS_SocketWaitWritable(m_handle, std::max(g_settings.connectTimeoutMs, 0)) != 1) {
        dbg_printf("Socket timeout connecting\n");
        CloseHandle();
        return -1;
    }
    // Writable alone does not prove success: a refused connection becomes writable too, with its
    // error pending.
    if (OS_SocketPendingError(m_handle) != 0) {
        CloseHandle();
        return -1;
    }
    // From here on sends may wait for room. ReadAvailable and ReadPackets ask Pending before they
    // read, so an idle connection does not hold them up.
    OS_SocketSetNonBlocking(m_handle, false);
    return 0;
}

// Reads at most the wanted bytes to the front of m_receive, leaving later ones in the system. It
// would overwrite held packet bytes, so it is for the handshake, before ReadPackets starts. The
// result may be short, and 0 stands for nothing pending as well as for a failed query.
int32_t qxSocket::ReadAvailable(int32_t wanted) {
    const int32_t pending = Pending();
    if (pending <= 0) return 0;
    if (int64_t(m_receive.size()) < wanted) GrowReceive(wanted);
    return Read(m_receive.data(), std::min(pending, wanted));
}

// Returns as soon as anything arrives, even fewer bytes than wanted, so callers compare the count.
// It gives up with 0 after 5000 ms or when the socket is gone.
int32_t qxSocket::WaitForReply(int32_t wanted) {
    const int64_t start = Network_Now();
    while (!Gone()) {
        // The server being connected to may live in this same process. Without this poll it could
        // not accept or answer while the client waits here, and the wait would run out.
        Network_PollServers();
        // Polling the servers can run other code that closes this socket, so the test is repeated
        // before the handle is used.
        if (Gone()) break;
        const int32_t n = ReadAvailable(wanted);
        if (n != 0) return n;
        if (Network_Now() - start > int64_t(kReplyWaitMs) * 1000) break;
        // The brief wait keeps the loop from spinning while still returning often to the server
        // poll.
        OS_SocketWaitReadable(m_handle, 1);
    }
    return 0;
}

void qxSocket::SendClientReply() {
    uint8_t reply[kClientReplySize];
    Net_WriteWord(reply, kClientWord1);
    Net_WriteWord(reply + 4, kClientWord2);
    Net_WriteWord(reply + 8, kClientReplySize);
    Net_WriteWord(reply + 12, 0);
    // The result is not looked at: if this send fails, the server's reply does not come and the
    // next wait ends the handshake.
    OS_SocketSend(m_handle, reply, sizeof reply);
}

// The order is fixed: the server greets, the client replies, the server confirms. A missing, short
// or different answer shuts the connection down and returns -1. In non-blocking mode PollConnect
// takes the same steps.
int32_t qxSocket::ConnectWithHandshake(const char* host, int32_t port) {
    const int32_t r = Connect(host, port);
    if (r != 0) return r;
    if (g_settings.nonBlockingConnect) {
        m_handshakeAfterConnect = true;
        return 0;
    }
    if (WaitForReply(kGreetingSize) == kGreetingSize && std::memcmp(m_receive.data(), kGreeting, kGreetingSize) == 0) {
        SendClientReply();
        if (WaitForReply(kServerReplySize) == kServerReplySize &&
            Net_BeginsWith(m_receive.data(), kServerReplySize, kServerWord1, kServerWord2, kServerReplySize)) {
            dbg_printf("Socket Connected.\n");
            return 0;
        }
    }
    Shutdown();
    return -1;
}

// Runs once per poll through two phases, connecting and then the handshake. Each path that settles
// the outcome clears its pending flag before it posts, so the result goes out once. The post comes
// last, because its handler may act on this socket.
void qxSocket::PollConnect() {
    if (m_connectPending) {
        const bool writable = OS_SocketWaitWritable(m_handle, 0) == 1;
        // A failed connect shows as writable with its error pending: it ends at once.
        if (writable && OS_SocketPendingError(m_handle) != 0) {
            m_connectPending = false;
            CloseHandle();
            Network_PostConnectResult(m_id, false);
            return;
        }
        if (writable) {
            m_connectPending = false;
            m_connectStart = 0;
            if (!m_handshakeAfterConnect) {
                Network_PostConnectResult(m_id, true);
                return;
            }
            // There is no return here: the first handshake step runs in the same poll.
            m_handshakeStep = 0;
            m_handshakePending = true;
        } else if (TimedOut(m_connectStart)) {
            m_connectPending = false;
            CloseHandle();
            Network_PostConnectResult(m_id, false);
            return;
        }
    }
    if (!m_handshakePending) return;
    // A step gives 1 while it waits, 0 when it failed and 2 when the server has confirmed.
    const int32_t step = HandshakeStep();
    if (step == 1) return;
    m_handshakePending = false;
    if (step == 0) CloseHandle();
    Network_PostConnectResult(m_id, step == 2);
}

// Advances without blocking: step 0 starts the clock, step 1 waits for the greeting and step 3 for
// the server's reply. Leaving the switch by a break means failure.
int32_t qxSocket::HandshakeStep() {
    const int32_t pending = Pending();
    const int64_t now = Network_Now();
    switch (m_handshakeStep) {
        case 0:
            m_handshakeStart = now;
            dbg_printf("handshake start %lld\n", static_cast<long long>(m_handshakeStart));
            m_handshakeStep = 1;
            return 1;
        case 1: {
            dbg_printf("handshake wait1 peek %d\n", pending);
            const bool late = TimedOut(m_handshakeStart);
            if (late && pending <= 0) {
                dbg_printf("handshake wait1 time_expired %lld %lld\n", static_cast<long long>(m_handshakeStart),
                           static_cast<long long>(now));
                break;
            }
            if (!late && pending < kGreetingSize) {
                dbg_printf("handshake wait1 %d < %d\n", pending, kGreetingSize);
                return 1;
            }
            // Fewer bytes get here only after the time-out. More than the greeting also fail,
            // since the server should send nothing further before the client's reply. A complete
            // greeting is accepted even when late.
            if (pending != kGreetingSize) break;
            const int32_t n = ReadAvailable(kGreetingSize);
            dbg_printf("handshake wait1 read %d\n", n);
            if (n != kGreetingSize || std::memcmp(m_receive.data(), kGreeting, kGreetingSize) != 0) break;
            SendClientReply();
            // The clock restarts, so the server's reply gets a full time-out of its own.
            m_handshakeStart = Network_Now();
            m_handshakeStep = 3;
            return 1;
        }
        case 3: {
            dbg_printf("handshake wait2 peek %d\n", pending);
            // The server's first packet may follow its reply at once: the reply is its first 12
            // bytes, the rest stays for the packet reader. Too few bytes fail at the time-out.
            if (pending < kServerReplySize) {
                if (TimedOut(m_handshakeStart)) break;
                return 1;
            }
            if (ReadAvailable(kServerReplySize) != kServerReplySize ||
                !Net_BeginsWith(m_receive.data(), kServerReplySize, kServerWord1, kServerWord2, kServerReplySize))
                break;
            dbg_printf("Socket Connected.\n");
            return 2;
        }
        default:
            break;
    }
    Shutdown();
    return 0;
}

// ---- sending ----

int32_t qxSocket::WritePacket(const uint8_t* payload, int32_t length) {
    if (Trace()) {
        dbg_printf("WRI : ");
        Network_HexDump(g_pDebugConsole, payload, length);
    }
    // Header and payload go out in one send, since with delay switched off two sends could leave
    // as two segments. The returned count therefore includes the header.
    m_send.resize(kPacketHeaderSize + size_t(length));
    FillHeader(m_send.data(), uint32_t(length));
    if (length > 0) std::memcpy(m_send.data() + kPacketHeaderSize, payload, size_t(length));
    return OS_SocketSend(m_handle, m_send.data(), m_send.size());
}

int32_t qxSocket::Write(const uint8_t* bytes, int32_t length) { return OS_SocketSend(m_handle, bytes, size_t(length)); }

// Returns -1 when the host does not resolve, -2 when sending fails and -3 when only part was sent.
// Otherwise it returns the bytes sent, with the header counted if there is one.
int32_t qxSocket::WriteDatagram(const char* host, int32_t port, const uint8_t* payload, int32_t length,
                                bool withHeader) {
    const size_t header = withHeader ? kPacketHeaderSize : 0;
    m_send.resize(header + size_t(length));
    if (withHeader) FillHeader(m_send.data(), uint32_t(length));
    if (length > 0) std::memcpy(m_send.data() + header, payload, size_t(length));
    uint32_t address = 0;
    if (!Socket_ResolveAddress(host, &address)) return -1;
    const int32_t sent = OS_SocketSendTo(m_handle, m_send.data(), m_send.size(), address, port);
    if (sent < 0) return -2;
    if (size_t(sent) < m_send.size()) return -3;
    return sent;
}

// Uses a separate datagram handle, made on first use and kept until Close, so a TCP socket can
// broadcast too. The payload goes without a header, and success is 0, not a byte count as in
// WriteDatagram.
int32_t qxSocket::WriteBroadcast(int32_t port, const uint8_t* payload, int32_t length) {
    if (m_broadcastHandle == OS_SOCKET_NONE) {
        m_broadcastHandle = OS_SocketCreate(false);
        if (m_broadcastHandle == OS_SOCKET_NONE) return -1;
        OS_SocketSetBroadcast(m_broadcastHandle);
    }
    const int32_t sent = OS_SocketSendTo(m_broadcastHandle, payload, size_t(length), g_settings.broadcastAddress, port);
    if (sent < 0) return -2;
    return sent < length ? -3 : 0;
}

// ---- receiving ----

int32_t qxSocket::Read(uint8_t* bytes, int64_t count) {
    if (count <= 0) return 0;
    return OS_SocketRecv(m_handle, bytes, size_t(count));
}

// Only ever enlarges, and keeps the bytes already held. It stops at kMaxPacket, so the buffer can
// end up smaller than asked, and pointers into m_receive may be stale afterwards.
void qxSocket::GrowReceive(int64_t size) {
    size = std::min(size, kMaxPacket);
    if (int64_t(m_receive.size()) < size) m_receive.resize(size_t(size));
}

// Without a usable length the start of the next packet cannot be found in the stream, so the
// connection ends. Both counters are cleared so that no part of the refused packet lingers.
void qxSocket::Refuse(const char* what, int64_t length) {
    dbg_printf("Network: %s of %lld bytes from %s refused, connection closed\n", what, static_cast<long long>(length),
               m_address.c_str());
    Shutdown();
    m_expected = 0;
    m_held = 0;
}

namespace {
// Whether bytes fewer than a header may still grow into a packet's or a debugger request's
// header: they begin as the magic word and the word after it do.
bool MayBeginHeader(const uint8_t* bytes, int64_t length) {
    uint8_t packet[8], debug[8];
    Net_WriteWord(packet, kPacketMagic);
    Net_WriteWord(packet + 4, kPacketHeaderSize);
    Net_WriteWord(debug, kDebugPacketMagic);
    Net_WriteWord(debug + 4, kDebugPacketWord);
    const size_t compared = size_t(std::min<int64_t>(length, 8));
    return std::memcmp(bytes, packet, compared) == 0 || std::memcmp(bytes, debug, compared) == 0;
}
}  // namespace

// Collects a header across calls and sets m_expected: 0 while undecided, -1 for bytes without
// framing, otherwise the full packet size with its header. Partial leaves it at 0, so the next
// call appends behind the m_held bytes.
qxSocket::Header qxSocket::ReadHeader() {
    if (Pending() <= 0) return Header::None;
    GrowReceive(kPacketHeaderSize);
    const int32_t n = Read(m_receive.data() + m_held, kPacketHeaderSize - m_held);
    if (n <= 0) return Header::None;
    // Only the first bytes set the time; later pieces must not extend the wait for a complete
    // header.
    if (m_held == 0) m_headerStart = Network_Now();
    m_held += n;
    // A segment of the stream may end inside a header: what may still become one waits for the
    // rest of it.
    if (m_held < int64_t(kPacketHeaderSize) && MayBeginHeader(m_receive.data(), m_held)) return Header::Partial;
    m_expected = -1;
    if (m_held < int64_t(kPacketHeaderSize)) return Header::Read;
    const uint8_t* at = m_receive.data();
    const uint32_t length = Net_ReadWord(at + 8);
    if (Net_ReadWord(at) == kPacketMagic && Net_ReadWord(at + 4) == kPacketHeaderSize) {
        // The sum is made in 64 bits: a length word of 0xFFFFFFFF would otherwise wrap to
        // kPacketHeaderSize - 1 and pass the limit below.
        m_expected = int64_t(length) + kPacketHeaderSize;
    } else if (Net_ReadWord(at) == kDebugPacketMagic && Net_ReadWord(at + 4) == kDebugPacketWord) {
        // A debugger packet's length word already includes its header, so nothing is added.
        m_expected = length;
        if (m_expected < kDebugPacketMinimum) {
            Refuse("a debugger packet", m_expected);
            return Header::Refused;
        }
    }
    if (m_expected > kMaxPacket) {
        Refuse("a packet", m_expected);
        return Header::Refused;
    }
    // For unframed bytes m_expected is -1 and this call changes nothing.
    GrowReceive(m_expected);
    return Header::Read;
}

// The length covers the header too; DeliverPacket removes it. The counters are reset afterwards so
// that the next packet starts at the front of the buffer.
void qxSocket::HandOver(qxServer* server, int32_t length) {
    if (server)
        server->HandlePacket(this, m_receive.data(), length);
    else
        DeliverPacket(length, m_receive.data());
    m_expected = 0;
    m_held = 0;
}

// Drains what has arrived, handing over packets as they complete; an unfinished one stays for the
// next call. Gone is tested each round because a handler may close the socket. Returns whether
// bytes were read, but false after a refusal even if earlier packets were handed over.
bool qxSocket::ReadPackets(qxServer* server) {
    bool any = false;
    while (!Gone()) {
        if (m_expected == 0) {
            const Header header = ReadHeader();
            if (header == Header::Refused) return false;
            if (header == Header::None) break;
            any = true;
            if (header == Header::Partial) continue;
        }
        const int64_t capacity = int64_t(m_receive.size());
        if (Pending() > 0) {
            // A framed read stops at the packet's end, leaving the next header in the system. With
            // a payload of 5 and only the header held, room is 5 even if 100 bytes are pending.
            const int64_t room = m_expected > 0 ? m_expected - m_held : capacity - m_held;
            const int32_t n = Read(m_receive.data() + m_held, room);
            if (n <= 0) break;
            m_held += n;
            any = true;
        } else if (!(m_expected > 0 && m_held >= m_expected)) {
            break;
        }
        if (m_expected > 0 && m_held >= m_expected) {
            HandOver(server, int32_t(m_held));
        } else if (m_held >= capacity) {
            // An unframed run that filled the largest buffer goes as it is; the rest follows.
            if (capacity >= kMaxPacket)
                HandOver(server, int32_t(m_held));
            else
                GrowReceive(capacity * 2);
        }
    }
    HandOverUnframed(server);
    return any;
}

// Unframed bytes go out at the end of each ReadPackets call, so their event sizes follow arrival
// and not the sender's writes. A framed packet still incomplete is left alone.
void qxSocket::HandOverUnframed(qxServer* server) {
    if (Gone()) return;
    // Bytes that began like a header but stayed short of one for the connect time-out were none.
    if (m_expected == 0 && m_held > 0 && TimedOut(m_headerStart)) m_expected = -1;
    if (m_expected == -1 && m_held > 0) HandOver(server, int32_t(m_held));
}

// Takes datagrams until none waits. m_address and m_port are overwritten with the sender of the
// latest one, so they must be used before the next is received.
void qxSocket::ReceiveDatagrams() {
    while (!Gone() && OS_SocketWaitReadable(m_handle, 0) == 1) {
        if (Pending() > int32_t(m_receive.size()))
            GrowReceive(int64_t(m_receive.size()) + kDatagramGrowth);
        uint32_t from = 0;
        const int32_t n = OS_SocketRecvFrom(m_handle, m_receive.data(), m_receive.size(), &from, &m_port);
        if (n <= 0) break;
        m_address = OS_SocketAddressText(from);
        if (!m_reliable) {
            DeliverPacket(n, m_receive.data());
            continue;
        }
        // A negative start means there is nothing to deliver; otherwise it is the offset at which
        // the payload begins.
        const int32_t start = Rely_ProcessIncoming(m_id, m_receive.data(), n, m_address.c_str(), m_port);
        if (start >= 0) DeliverPacket(n - start, m_receive.data() + start);
    }
}

void qxSocket::DeliverPacket(int32_t length, const uint8_t* bytes) {
    if (!bytes) bytes = m_receive.data();
    if (Trace()) {
        dbg_printf("RCV : ");
        Network_HexDump(g_pDebugConsole, bytes, length);
    }
    // The bytes must not lie inside m_packet itself, because a vector cannot be assigned from its
    // own range.
    m_packet.assign(bytes, bytes + length);
    const uint8_t* payload = m_packet.data();
    int64_t size = length;
    // Only a complete header is stripped; shorter or unframed data goes to the game whole. A
    // datagram claiming 500 bytes but carrying 20 after its header yields 20, and one claiming 5
    // yields 5.
    if (length >= int32_t(kPacketHeaderSize) && Net_ReadWord(payload) == kPacketMagic &&
        Net_ReadWord(payload + 4) == kPacketHeaderSize) {
        // A datagram may claim more than it carries.
        size = std::min<int64_t>(Net_ReadWord(payload + 8), length - int64_t(kPacketHeaderSize));
        payload += kPacketHeaderSize;
    }
    // An empty payload reaches the game as a data event of size 0 without a buffer.
    int32_t index = -1;
    IBuffer* buffer = nullptr;
    if (size > 0) {
        index = Buffer_Create(int32_t(size), buffer_fixed, 1);
        buffer = Buffer_Get(index);
        std::memcpy(buffer->GetData(), payload, size_t(size));
    }
    // The game handles the event within this call, and the buffer is freed right after it, so data
    // needed longer must be copied by then.
    Network_PostDataEvent(m_id, index, int32_t(size));
    // The game may have deleted the buffer itself, and another may have taken its index since.
    if (buffer && Buffer_Get(index) == buffer) Buffer_Free(index);
}

// Forgetting the handle keeps a later call from closing a number the system has given to another
// socket. The receive buffer stays, so this can run in the middle of reading.
void qxSocket::Shutdown() {
    OS_SocketShutdownClose(m_handle);
    m_handle = OS_SOCKET_NONE;
}

// May run more than once, as the destructor calls it again, so OS_SocketShutdownClose has to
// accept OS_SOCKET_NONE. Unlike Shutdown it empties the receive buffers, and pointers into them
// end here.
void qxSocket::Close() {
    m_receive.clear();
    m_receive.shrink_to_fit();
    m_packet.clear();
    m_packet.shrink_to_fit();
    Shutdown();
    OS_SocketShutdownClose(m_broadcastHandle);
    m_broadcastHandle = OS_SOCKET_NONE;
}
