// The runner's socket: a TCP or UDP endpoint with its receive, send and packet buffers, the
// connection handshake of the game's network protocol and the framing of its packets.
//
// Wire formats, little-endian:
// - a framed packet is a 12-byte header (0xDEADC0DE, 12, payload length) and the payload;
// - a debugger packet begins with 0xBE11C0DE, 44 and its total length;
// - the handshake: the server greets with "Vn:Atelia-Connect" and its zero byte (18 bytes), the
//   client answers with kClientWord1, kClientWord2, 16, 0, and the server confirms with
//   kServerWord1, kServerWord2, 12; a server that is full answers "Vn:BYE" (6 bytes) instead.
//
// What a peer sends is never trusted for a size: a packet longer than kMaxPacket closes the
// connection with a console line, and an unframed run or a datagram never grows a buffer past it.
//
// Main thread only; the layer has no locks.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "os/OS_Sockets.h"

class IBuffer;
class qxServer;
class tagIConsole;

enum NetSocketKind : int32_t { NET_TCP = 0, NET_UDP = 1, NET_BLUETOOTH = 2 };

constexpr uint32_t kPacketMagic = 0xDEADC0DE;
constexpr uint32_t kPacketHeaderSize = 12;
constexpr uint32_t kDebugPacketMagic = 0xBE11C0DE;
constexpr uint32_t kDebugPacketWord = 44;
// The smallest debugger packet: its magic, its second word, its length and one word of request.
constexpr int64_t kDebugPacketMinimum = 16;
// The largest packet, header included, that a connection may announce.
constexpr int64_t kMaxPacket = 1 << 20;
// The handshake words of our protocol: two that clients send, two that servers send.
constexpr uint32_t kClientWord1 = 0x51584331;  // "1CXQ"
constexpr uint32_t kClientWord2 = 0x00020001;
constexpr uint32_t kServerWord1 = 0x51585331;  // "1SXQ"
constexpr uint32_t kServerWord2 = 0x00020001;
constexpr char kGreeting[] = "Vn:Atelia-Connect";  // sent with its zero byte: 18 bytes
constexpr int32_t kGreetingSize = 18;
constexpr char kRefusal[] = "Vn:BYE";  // sent without its zero byte
constexpr int32_t kRefusalSize = 6;
constexpr int32_t kClientReplySize = 16;
constexpr int32_t kServerReplySize = 12;
// Receive buffers: a socket made by a builtin, and a client accepted by a server.
constexpr int32_t kBuiltinReceiveSize = 64 * 1024;
constexpr int32_t kAcceptedReceiveSize = 4 * 1024;
// The buffer in which a debugger connection's replies are built.
constexpr int32_t kDebugReplySize = 131072;

// The module's settings and the clock its time-outs read.
struct NetworkSettings {
    int32_t connectTimeoutMs = 50000;
    bool nonBlockingConnect = false;
    bool winsockStarted = false;
    // Where broadcasts go, network order; tests point it at loopback.
    uint32_t broadcastAddress = 0xFFFFFFFFu;
    // Microseconds; Timing_Now unless a test gives its own clock.
    int64_t (*now)() = nullptr;
};
NetworkSettings& Network_Settings();
int64_t Network_Now();
// Settings back to their start (the clock too).
void Network_ResetSettings();

// Nothing to start on this platform: sets the started flag.
void Winsock_Start();
// "Error (NAME): text\n" for the last socket error, nothing for codes without a name.
void Winsock_ReportError();
// The trace dump: "%08x :: ", " %02x" per byte, a tab, " %c" per byte, per run of 16.
void Network_HexDump(tagIConsole* console, const uint8_t* bytes, int32_t length);
// "localhost" means 127.0.0.1; a dotted text is used as it is; else the name service.
bool Socket_ResolveAddress(const char* host, uint32_t* address);
// The dotted text of the host, empty when it cannot be resolved.
std::string Socket_ResolveToText(const char* host);

class qxSocket {
public:
    explicit qxSocket(int32_t kind);
    ~qxSocket();
    qxSocket(const qxSocket&) = delete;
    qxSocket& operator=(const qxSocket&) = delete;

    void AllocReceive(int32_t capacity);
    // Marks the connection as one that carries the remote debugger's requests, with a growing
    // buffer for its replies.
    void MakeDebugger();
    int32_t Open();
    void CreateHandle();
    int32_t Bind(int32_t port);
    int32_t Listen(int32_t backlog);
    int32_t SetTimeouts(int32_t receiveMs, int32_t sendMs);
    int32_t Connect(const char* host, int32_t port);
    int32_t ConnectWithHandshake(const char* host, int32_t port);
    void PollConnect();
    // 0 failed (the handle is shut), 1 waiting, 2 connected.
    int32_t HandshakeStep();

    int32_t WritePacket(const uint8_t* payload, int32_t length);
    int32_t Write(const uint8_t* bytes, int32_t length);
    int32_t WriteDatagram(const char* host, int32_t port, const uint8_t* payload, int32_t length, bool withHeader);
    int32_t WriteBroadcast(int32_t port, const uint8_t* payload, int32_t length);

    // Per-frame TCP receive; packets go to the server's handler when one is given. False when
    // nothing was read, or the connection was closed for an oversized packet.
    bool ReadPackets(qxServer* server);
    // Hands over an unframed run as one packet, and so the bytes of a header begun longer ago
    // than the connect time-out; a server calls it for clients with nothing to read.
    void HandOverUnframed(qxServer* server);
    void ReceiveDatagrams();
    void DeliverPacket(int32_t length, const uint8_t* bytes);

    int32_t Pending() const { return OS_SocketPending(m_handle); }
    int32_t Read(uint8_t* bytes, int64_t count);
    void Shutdown();
    void Close();
    // Without a handle, or taken out of service by a destroy while an event of it may still be
    // running (the table frees it later): nothing more is read from it.
    bool Gone() const { return m_retired || m_handle == OS_SOCKET_NONE; }

    OS_Socket m_handle = OS_SOCKET_NONE;
    OS_Socket m_broadcastHandle = OS_SOCKET_NONE;
    int32_t m_kind;
    int32_t m_state = 0;  // server side: 0 new, 1 greeting sent, 2 connected, 3 closed
    bool m_connectPending = false;
    bool m_handshakeAfterConnect = false;
    bool m_handshakePending = false;
    bool m_reliable = false;
    bool m_retired = false;
    bool m_debugger = false;
    int32_t m_handshakeStep = 0;
    int64_t m_handshakeStart = 0;
    int64_t m_connectStart = 0;
    std::unique_ptr<IBuffer> m_reply;  // a debugger connection's replies; null for others
    std::vector<uint8_t> m_receive;
    std::vector<uint8_t> m_send;
    std::vector<uint8_t> m_packet;
    int32_t m_id = -1;
    std::string m_address;
    int32_t m_port = 0;
    int32_t m_receiveTimeout = 120;
    int32_t m_sendTimeout = 120;
    int64_t m_expected = 0;  // 0 none (or a header begun), -1 unframed, else the total length with the header
    int64_t m_held = 0;
    int64_t m_headerStart = 0;  // when the first bytes of the held header came

private:
    // Partial: the bytes so far may begin a header, and wait for the rest of it.
    enum class Header { None, Partial, Read, Refused };
    Header ReadHeader();
    // Grows the receive buffer to `size` bytes, never past kMaxPacket.
    void GrowReceive(int64_t size);
    void HandOver(qxServer* server, int32_t length);
    void CloseHandle();
    void Refuse(const char* what, int64_t length);
    // Reads pending bytes into the start of the receive buffer, at most `wanted`.
    int32_t ReadAvailable(int32_t wanted);
    // Waits up to 5 s for the first read of up to `wanted` bytes, serving the table's servers.
    int32_t WaitForReply(int32_t wanted);
    bool TimedOut(int64_t since) const;
    void SendClientReply();
};

// Whether the bytes begin with the three words.
bool Net_BeginsWith(const uint8_t* bytes, int64_t length, uint32_t w0, uint32_t w1, uint32_t w2);
uint32_t Net_ReadWord(const uint8_t* bytes);
void Net_WriteWord(uint8_t* bytes, uint32_t value);
