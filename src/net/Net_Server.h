// A listening endpoint: a TCP server that accepts clients up to a limit and greets each with the
// handshake (a raw server skips it), or a UDP server that receives datagrams on a port. A game
// server's clients belong to their socket-table entries; the server only watches them.
//
// A server started in debugger mode serves the remote debugger: its connections carry debugger
// requests, take no table entry and belong to the server, and they tell the debugger link, not
// the game, when they log in and leave. Their debugger packets go to ProcessDebugPacket; any
// other packet still reaches the game as a data event.
//
// Main thread only.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "net/Net_Socket.h"

class ServerClientList {
public:
    static constexpr int32_t kCapacity = 1024;
    // Into the first empty slot; not stored when every slot is taken.
    void Add(qxSocket* socket);
    bool Remove(qxSocket* socket);
    bool Contains(const qxSocket* socket) const;
    // The watched sockets in slot order.
    std::vector<qxSocket*> Watched() const;

private:
    std::array<qxSocket*, kCapacity> m_slots{};
};

class qxServer {
public:
    explicit qxServer(bool raw);
    ~qxServer();
    qxServer(const qxServer&) = delete;
    qxServer& operator=(const qxServer&) = delete;

    int32_t Start(int32_t kind, int32_t port, int32_t clientLimit, bool debugger = false);
    void SetId(int32_t index);
    void Poll();
    void HandlePacket(qxSocket* socket, const uint8_t* bytes, int32_t length);
    bool RemoveClient(qxSocket* socket);
    void Free();

    qxSocket* Listening() const { return m_listen.get(); }
    int32_t ClientCount() const { return m_count; }
    // Set when the table took it out of service; its poll stops at once.
    bool m_retired = false;

private:
    void PollTcp();
    void PollUdp();
    void AcceptAll();
    // Accepts one waiting connection; false when none was waiting.
    bool Accept();
    void Refuse(std::unique_ptr<qxSocket> client);
    void Disconnect(qxSocket* client);
    void Login(qxSocket* client, const uint8_t* bytes, int32_t length);
    // A connected client's packet: a debugger request to the debugger link, the rest to the game.
    void Dispatch(qxSocket* socket, const uint8_t* bytes, int32_t length);
    // Gives an accepted connection its table entry, or keeps it here on a debugger server; null
    // when the table is full.
    qxSocket* Adopt(std::unique_ptr<qxSocket> client);
    // Frees the debugger connections that have left the list.
    void FreeGoneDebuggers();

    std::unique_ptr<qxSocket> m_listen;
    ServerClientList m_clients;
    std::vector<std::unique_ptr<qxSocket>> m_debuggers;
    std::vector<uint8_t> m_datagram;
    int32_t m_id = -1;
    bool m_raw;
    int32_t m_kind = NET_TCP;
    int32_t m_limit = 1014;
    int32_t m_count = 0;
};
