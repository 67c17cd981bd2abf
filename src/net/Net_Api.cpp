/*
 * Carries out the network builtins on sockets and servers that live in a shared table and are
 * named by their index in it. Creating one starts Winsock if need be, takes a free slot, and puts
 * the finished object there or gives the slot back. The other calls look the socket up again by
 * index each time, and the sends also fetch and clamp the buffer's bytes before passing them to
 * the socket or, for a socket in reliable mode, to Rely_Send.
 */
#include "net/Net_Api.h"

#include <algorithm>

#include "core/Error_Runtime.h"
#include "data/Buffer_Table.h"
#include "net/Net_Reliable.h"
#include "net/Net_Server.h"
#include "net/Net_Socket.h"
#include "net/Net_Table.h"

namespace {

void StartWinsock() {
    if (!Network_Settings().winsockStarted) Winsock_Start();
}

void ReportBluetooth(int32_t kind) {
    if (kind == NET_BLUETOOTH) Error_ReportRuntime("Error: Bluetooth not yet implemented", false);
}

// The buffer's bytes and the size clamped into them; null for a missing buffer.
const uint8_t* BufferBytes(int32_t bufferIndex, int32_t& size) {
    IBuffer* buffer = Buffer_Get(bufferIndex);
    if (!buffer) return nullptr;
    // The size is changed in the caller's variable, which is what then gets sent: for a buffer of
    // 100 bytes, 500 becomes 100 and -5 becomes 0.
    size = std::clamp(size, 0, buffer->m_size);
    return buffer->GetData();
}

int32_t MakeSocket(int32_t kind, bool handleNow) {
    StartWinsock();
    ReportBluetooth(kind);
    const int32_t index = Network_AllocSocketSlot();
    if (index < 0) {
        Error_ReportRuntime("Cannot allocate any more sockets", false);
        return -1;
    }
    auto socket = std::make_unique<qxSocket>(kind);
    socket->m_id = index;
    socket->AllocReceive(kBuiltinReceiveSize);
    // A UDP socket has no connect step to wait for, so it gets its handle now; other kinds do so
    // here only when the caller is about to bind.
    if (handleNow || kind == NET_UDP) socket->CreateHandle();
    Network_Entry(index)->socket = std::move(socket);
    return index;
}

// Looks only at the entry's own socket, where Network_EntrySocket may also answer a server's;
// reliable mode is set and read through here, so it applies to own sockets alone.
qxSocket* OwnSocket(int32_t index) {
    SocketTableEntry* entry = Network_Entry(index);
    return entry ? entry->socket.get() : nullptr;
}

}  // namespace

int32_t Network_CreateSocket(int32_t kind) { return MakeSocket(kind, false); }

int32_t Network_CreateSocketExt(int32_t kind, int32_t port) {
    const int32_t index = MakeSocket(kind, true);
    // MakeSocket has already filled the slot, so a failed bind must empty it again or the index
    // would stay taken.
    if (index >= 0 && Network_Entry(index)->socket->Bind(port) != 0) {
        Network_DestroySocket(index);
        return -1;
    }
    return index;
}

int32_t Network_CreateServer(int32_t kind, int32_t port, int32_t maxClients, bool raw) {
    StartWinsock();
    ReportBluetooth(kind);
    const int32_t index = Network_AllocSocketSlot();
    if (index < 0) {
        Error_ReportRuntime("Cannot allocate anymore sockets", false);
        return -1;
    }
    auto server = std::make_unique<qxServer>(raw);
    // The server is not in the table yet: on failure the slot is given back by index, and the
    // server itself goes with its unique_ptr.
    if (server->Start(kind, port, maxClients) != 0) {
        Network_DestroySocket(index);
        return -1;
    }
    // The id has to follow a successful Start, since SetId also passes it to the listening socket,
    // which Start creates.
    server->SetId(index);
    Network_Entry(index)->server = std::move(server);
    return index;
}

bool Network_HasSocket(int32_t index) { return Network_EntrySocket(index) != nullptr; }

int32_t Network_Connect(int32_t index, const char* host, int32_t port, bool handshake) {
    // A blocking connect serves the servers while it waits, whose events may destroy this socket.
    NetworkScope scope;
    StartWinsock();
    qxSocket* socket = Network_EntrySocket(index);
    if (!socket) return 0;
    return handshake ? socket->ConnectWithHandshake(host, port) : socket->Connect(host, port);
}

int32_t Network_SendPacket(int32_t index, int32_t bufferIndex, int32_t size, bool framed) {
    qxSocket* socket = Network_EntrySocket(index);
    const uint8_t* bytes = BufferBytes(bufferIndex, size);
    if (!socket || !bytes) return -1;
    return framed ? socket->WritePacket(bytes, size) : socket->Write(bytes, size);
}

int32_t Network_SendBroadcast(int32_t index, int32_t port, int32_t bufferIndex, int32_t size) {
    StartWinsock();
    const uint8_t* bytes = BufferBytes(bufferIndex, size);
    qxSocket* socket = Network_EntrySocket(index);
    if (!socket || !bytes) return -1;
    const int32_t r = socket->WriteBroadcast(port, bytes, size);
    // Success answers the clamped size, not the count that the socket returned.
    return r < 0 ? r : size;
}

int32_t Network_SendUdp(int32_t index, const char* host, int32_t port, int32_t bufferIndex, int32_t size, bool framed) {
    qxSocket* socket = Network_EntrySocket(index);
    const uint8_t* bytes = BufferBytes(bufferIndex, size);
    if (!socket || !bytes) return -1;
    const qxSocket* own = OwnSocket(index);
    // The buffer's index goes on instead of its bytes, as Rely_Send builds its own datagram with
    // its own header.
    if (framed && own && own->m_reliable) return Rely_Send(index, host, port, bufferIndex, size);
    return socket->WriteDatagram(host, port, bytes, size, framed);
}

std::string Network_Resolve(const char* host) {
    StartWinsock();
    return Socket_ResolveToText(host);
}

int32_t Network_SetTimeout(int32_t index, int32_t readMs, int32_t writeMs) {
    qxSocket* socket = Network_EntrySocket(index);
    return socket ? socket->SetTimeouts(readMs, writeMs) : 0;
}

bool Network_SetConfig(int32_t parameter, int32_t value, bool flag) {
    NetworkSettings& settings = Network_Settings();
    switch (parameter) {
        case NETWORK_CONFIG_CONNECT_TIMEOUT:
            settings.connectTimeoutMs = value;
            return true;
        case NETWORK_CONFIG_NONBLOCKING:
            settings.nonBlockingConnect = flag;
            return true;
        case NETWORK_CONFIG_RELIABLE_ON:
        case NETWORK_CONFIG_RELIABLE_OFF:
            // Here the value is a socket index; one without an own socket changes nothing, and the
            // parameter still counts as known.
            if (qxSocket* socket = OwnSocket(value))
                socket->m_reliable = parameter == NETWORK_CONFIG_RELIABLE_ON;
            return true;
        default:
            return false;
    }
}
