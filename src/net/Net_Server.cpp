#include "net/Net_Server.h"

#include <algorithm>

#include "core/Console.h"
#include "data/Buffer_Core.h"
#include "net/Debug_Values.h"
#include "net/Net_Services.h"
#include "net/Net_Table.h"

namespace {

constexpr int32_t kDatagramStart = 65536;
constexpr int32_t kDatagramGrowth = 0x8000;
// Far more than one frame's joins: a burst of peers waits in the system's queue until the next
// poll takes them all.
constexpr int32_t kListenBacklog = 128;

// A request of the remote debugger: its magic and second word, and room for its length and command.
bool IsDebugRequest(const uint8_t* bytes, int32_t length) {
    return length >= 8 && Net_ReadWord(bytes) == kDebugPacketMagic && Net_ReadWord(bytes + 4) == kDebugPacketWord;
}

}  // namespace

// ---- the client list ----

void ServerClientList::Add(qxSocket* socket) {
    if (Contains(socket)) return;
    for (qxSocket*& slot : m_slots) {
        if (!slot) {
            slot = socket;
            return;
        }
    }
}

bool ServerClientList::Remove(qxSocket* socket) {
    for (qxSocket*& slot : m_slots) {
        if (slot == socket) {
            slot = nullptr;
            return true;
        }
    }
    return false;
}

bool ServerClientList::Contains(const qxSocket* socket) const {
    return socket && std::find(m_slots.begin(), m_slots.end(), socket) != m_slots.end();
}

std::vector<qxSocket*> ServerClientList::Watched() const {
    std::vector<qxSocket*> watched;
    for (qxSocket* slot : m_slots)
        if (slot) watched.push_back(slot);
    return watched;
}

// ---- the server ----

qxServer::qxServer(bool raw) : m_raw(raw) {
    if (!Network_Settings().winsockStarted) Winsock_Start();
}

qxServer::~qxServer() { Free(); }

int32_t qxServer::Start(int32_t kind, int32_t port, int32_t clientLimit, bool debugger) {
    m_limit = clientLimit;
    m_kind = kind;
    if (kind != NET_TCP && kind != NET_UDP) return -1;
    auto listen = std::make_unique<qxSocket>(kind);
    if (debugger) listen->MakeDebugger();
    listen->Open();
    if (listen->m_handle == OS_SOCKET_NONE) {
        dbg_printf("Error: Can't open main server socket\n");
        return -1;
    }
    // A TCP port stays taken after its server goes while connections of it live on or wait out
    // their close, and on this system only a listener that allowed reuse before its first bind
    // may take it again. A port with a listener on it stays refused; UDP keeps refusing a port
    // in use.
    if (kind == NET_TCP) OS_SocketSetReuseAddress(listen->m_handle);
    int32_t r = listen->Bind(port);
    if (r != 0) {
        dbg_printf("cannot bind port ");
        return r;
    }
    if (kind == NET_TCP && (r = listen->Listen(kListenBacklog)) != 0) {
        dbg_printf("cannot listen on selected port");
        return r;
    }
    listen->m_port = port;
    m_datagram.assign(kDatagramStart, 0);
    m_listen = std::move(listen);
    m_clients.Add(m_listen.get());
    return 0;
}

void qxServer::SetId(int32_t index) {
    m_id = index;
    if (m_listen) m_listen->m_id = index;
}

void qxServer::Poll() {
    if (!m_listen || m_retired) return;
    if (m_kind == NET_TCP)
        PollTcp();
    else
        PollUdp();
}

bool qxServer::RemoveClient(qxSocket* socket) {
    if (!m_clients.Remove(socket)) return false;
    --m_count;
    return true;
}

void qxServer::Free() {
    if (m_listen) m_listen->Shutdown();
    m_listen.reset();
    m_clients = ServerClientList{};
    m_debuggers.clear();
    m_datagram.clear();
    m_datagram.shrink_to_fit();
}

void qxServer::PollTcp() {
    const std::vector<qxSocket*> watched = m_clients.Watched();
    std::vector<OS_Socket> handles;
    for (qxSocket* s : watched) handles.push_back(s->m_handle);
    std::unique_ptr<bool[]> ready(new bool[watched.size()]());
    const int32_t count = OS_SocketWaitReadableMany(handles.data(), ready.get(), handles.size(), 0);
    if (count < 0) Winsock_ReportError();
    for (size_t i = 0; i < watched.size(); ++i) {
        // An event of an earlier client may have destroyed this server or that client.
        if (m_retired) return;
        if (!m_clients.Contains(watched[i])) continue;
        if (!ready[i]) {
            // A client with nothing to read may still hold the start of a header too long.
            if (watched[i] != m_listen.get()) watched[i]->HandOverUnframed(this);
            continue;
        }
        if (watched[i] == m_listen.get()) {
            AcceptAll();
        } else if (!watched[i]->ReadPackets(this) && !m_retired && m_clients.Contains(watched[i])) {
            Disconnect(watched[i]);
        }
    }
    FreeGoneDebuggers();
}

void qxServer::FreeGoneDebuggers() {
    std::erase_if(m_debuggers, [this](const std::unique_ptr<qxSocket>& s) { return !m_clients.Contains(s.get()); });
}

void qxServer::Refuse(std::unique_ptr<qxSocket> client) {
    dbg_printf("Client Refused: %s\n", client->m_address.c_str());
    if (OS_SocketSend(client->m_handle, kRefusal, kRefusalSize) != kRefusalSize) dbg_printf("send error");
    client->Shutdown();
}

void qxServer::AcceptAll() {
    // Every connection waiting now is answered in this poll, a greeting or a refusal each; an
    // event of one may retire the server.
    while (!m_retired && m_listen && Accept()) {}
}

bool qxServer::Accept() {
    uint32_t peer = 0;
    const OS_Socket handle = OS_SocketAccept(m_listen->m_handle, &peer, nullptr);
    if (handle == OS_SOCKET_NONE) {
        if (OS_SocketLastError() != OS_SOCKERR_WOULDBLOCK) Winsock_ReportError();
        return false;
    }
    auto client = std::make_unique<qxSocket>(m_kind);
    client->m_handle = handle;
    client->AllocReceive(kAcceptedReceiveSize);
    client->m_address = OS_SocketAddressText(peer);
    if (m_count >= m_limit) {
        Refuse(std::move(client));
        return true;
    }
    qxSocket* socket = Adopt(std::move(client));
    if (!socket) return true;
    ++m_count;
    m_clients.Add(socket);
    dbg_printf("Client(%d) Connected: %s\n", socket->m_id, socket->m_address.c_str());
    socket->m_port = m_listen->m_port;
    if (m_raw) {
        socket->m_state = 2;
        Network_PostConnectEvent(m_id, socket->m_id, socket->m_port, socket->m_address.c_str(), true);
        return true;
    }
    socket->m_state = 1;
    if (OS_SocketSend(socket->m_handle, kGreeting, kGreetingSize) < kGreetingSize) {
        RemoveClient(socket);
        dbg_printf("send error");
    }
    return true;
}

qxSocket* qxServer::Adopt(std::unique_ptr<qxSocket> client) {
    qxSocket* socket = client.get();
    if (m_listen->m_debugger) {
        socket->MakeDebugger();
        m_debuggers.push_back(std::move(client));
        return socket;
    }
    const int32_t slot = Network_AllocSocketSlot();
    if (slot < 0) {
        Refuse(std::move(client));
        return nullptr;
    }
    SocketTableEntry* entry = Network_Entry(slot);
    entry->acceptedClient = true;
    entry->socket = std::move(client);
    socket->m_id = slot;
    return socket;
}

void qxServer::Disconnect(qxSocket* client) {
    dbg_printf("Client(%d) Disconnected: %s\n", client->m_id, client->m_address.c_str());
    const int32_t port = client->m_port;
    const std::string address = client->m_address;
    const bool connected = client->m_state == 2;
    if (client->m_debugger) {
        Debug_ClearAllBreakpoints();
        Debug_SetPaused(false);
        Debug_LinkConnected(false);
        Debug_ResetHandles();
    }
    RemoveClient(client);
    client->Shutdown();
    client->m_state = 3;
    // A debugger connection is freed when the poll is done with it.
    if (client->m_debugger) return;
    const int32_t index = Network_FreeSocketSlot(client);
    if (connected) Network_PostConnectEvent(m_id, index, port, address.c_str(), false);
}

void qxServer::Login(qxSocket* client, const uint8_t* bytes, int32_t length) {
    if (!Net_BeginsWith(bytes, length, kClientWord1, kClientWord2, kClientReplySize)) {
        dbg_printf("ERROR: login failed\n");
        RemoveClient(client);
        if (client->m_debugger)
            client->Shutdown();  // freed when the poll is done with it
        else
            Network_FreeSocketSlot(client);
        return;
    }
    uint8_t reply[kServerReplySize];
    Net_WriteWord(reply, kServerWord1);
    Net_WriteWord(reply + 4, kServerWord2);
    Net_WriteWord(reply + 8, kServerReplySize);
    OS_SocketSend(client->m_handle, reply, sizeof reply);
    client->m_state = 2;
    if (client->m_debugger) {
        DebuggerDestroyIPSocket();
        Debug_LinkConnected(true);
        return;
    }
    Network_PostConnectEvent(m_id, client->m_id, client->m_port, client->m_address.c_str(), true);
}

void qxServer::HandlePacket(qxSocket* socket, const uint8_t* bytes, int32_t length) {
    if (m_kind == NET_TCP && socket->m_state == 1)
        Login(socket, bytes, length);
    else if (m_kind == NET_UDP || socket->m_state == 2)
        Dispatch(socket, bytes, length);
}

void qxServer::Dispatch(qxSocket* socket, const uint8_t* bytes, int32_t length) {
    if (!socket->m_debugger || !IsDebugRequest(bytes, length)) {
        socket->DeliverPacket(length, bytes);
        return;
    }
    // The link reads the request's length and command: a shorter one is no request.
    if (length < kDebugPacketMinimum) {
        dbg_printf("Network: a debugger packet of %d bytes from %s dropped\n", length, socket->m_address.c_str());
        return;
    }
    socket->m_reply->Seek(0, 0);
    ProcessDebugPacket(socket, socket->m_reply.get(), bytes, length);
}

void qxServer::PollUdp() {
    qxSocket* listen = m_listen.get();
    while (!m_retired && OS_SocketWaitReadable(listen->m_handle, 0) == 1) {
        const int32_t pending = listen->Pending();
        if (pending > int32_t(m_datagram.size()) && int64_t(m_datagram.size()) < kMaxPacket)
            m_datagram.resize(m_datagram.size() + kDatagramGrowth);
        uint32_t from = 0;
        const int32_t n = OS_SocketRecvFrom(listen->m_handle, m_datagram.data(), m_datagram.size(), &from, &listen->m_port);
        if (n <= 0) return;
        listen->m_address = OS_SocketAddressText(from);
        HandlePacket(listen, m_datagram.data(), n);
    }
}
