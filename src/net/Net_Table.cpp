/*
 * Keeps the fixed array of socket and server entries behind the scripts' indexes, polls it, and
 * turns network happenings into performed events. One static state holds the array, the shared
 * event map, the scope depth and two lists of objects waiting to be freed. An event takes three
 * steps: the map is emptied or made, the posting function fills it, and Perform makes it the load
 * map while the handlers run. Handlers may call back in here and change the table, so both polling
 * loops look entries up by index, and an object destroyed inside a scope is parked until the
 * outermost one ends.
 */
#include "net/Net_Table.h"

#include <array>
#include <utility>
#include <vector>

#include "core/Async_EventKind.h"
#include "data/DS_Map.h"
#include "data/DS_Pool.h"
#include "instance/Event_Perform.h"
#include "instance/Instance_Core.h"
#include "instance/Object_Resource.h"
#include "net/Debug_Values.h"
#include "net/Net_Reliable.h"
#include "net/Net_Server.h"
#include "net/Net_Services.h"
#include "net/Net_Socket.h"

namespace {

constexpr int32_t kEventMapBuckets = 8;

struct NetworkState {
    std::array<SocketTableEntry, kSocketTableSize> table;
    // Stays -1 until the first event makes the map.
    int32_t eventMap = -1;
    // How many NetworkScope objects are alive; at 0 a retired object is freed at once instead of
    // being parked.
    int32_t scopeDepth = 0;
    // Taken out of service inside a scope, freed when the outermost one ends.
    std::vector<std::unique_ptr<qxSocket>> retiredSockets;
    std::vector<std::unique_ptr<qxServer>> retiredServers;
    NetworkLoadMapHooks loadMap;
    NetworkEventPerformer performer;
};

NetworkState& State() {
    static NetworkState state;
    return state;
}

// Takes ownership, so outside a scope the socket is freed when this returns. The shutdown comes
// first in either case: a parked socket no longer holds its connection.
void Retire(std::unique_ptr<qxSocket> socket) {
    if (!socket) return;
    socket->Shutdown();
    socket->m_retired = true;
    if (State().scopeDepth > 0) State().retiredSockets.push_back(std::move(socket));
}

void Retire(std::unique_ptr<qxServer> server) {
    if (!server) return;
    // Its port is free at once, even while an event of it still runs: the game may make its
    // next server there in that very event.
    if (qxSocket* listening = server->Listening()) listening->Shutdown();
    server->m_retired = true;
    if (State().scopeDepth > 0) State().retiredServers.push_back(std::move(server));
}

// Entries already marked unused are passed over, which is why Network_DestroySocket clears the
// flag before it calls this.
void ForEachServer(const std::function<void(qxServer*)>& visit) {
    for (SocketTableEntry& entry : State().table)
        if (entry.used && entry.server) visit(entry.server.get());
}

// "other" event 68 on every instance of every object that has it; the data event goes to every
// instance, the others through the pending-room filter.
void PerformOnInstances(int32_t type, int32_t) {
    // Instances stamped later than this are skipped, so an instance that a handler creates during
    // the pass does not receive the same event.
    const uint64_t snapshot = Event_BeginPass();
    for (int32_t objectIndex : Object_EventList(ev_other, ASYNC_NETWORKING)) {
        Object_ForEachOwnInstance(objectIndex, [&](CInstance* instance) {
            if (instance->marked || instance->deactivated || instance->creation_stamp > snapshot) return;
            if (type == NETWORK_EVENT_DATA)
                PerformEvent(instance, instance, instance->object_index, ev_other, ASYNC_NETWORKING);
            else
                Event_Perform(instance, instance, ev_other, ASYNC_NETWORKING);
        });
    }
}

void Perform(int32_t type) {
    // Keeps the socket or server behind the event alive through its handlers, even when the caller
    // opened no scope.
    NetworkScope scope;
    NetworkState& s = State();
    const int32_t map = s.eventMap;
    // Saved and put back afterwards, so an event performed inside another one's handler leaves the
    // outer load map selected.
    const int32_t before = s.loadMap.get ? s.loadMap.get() : -1;
    if (s.loadMap.set) s.loadMap.set(map);
    if (s.performer)
        s.performer(type, map);
    else
        PerformOnInstances(type, map);
    if (s.loadMap.set) s.loadMap.set(before);
}

// The address and port of an event: the entry's server's listening socket when it has a
// server, else its socket.
const qxSocket* EventSource(int32_t index) {
    return Network_Entry(index) ? Network_EntrySocket(index) : nullptr;
}

}  // namespace

NetworkScope::NetworkScope() { ++State().scopeDepth; }

NetworkScope::~NetworkScope() {
    NetworkState& s = State();
    // With a builtin's scope inside a poll's, the inner end takes the depth from 2 to 1 and frees
    // nothing; the poll's own end reaches 0 and goes on.
    if (--s.scopeDepth > 0) return;
    // Freeing may not run events, but keep the depth up while it runs all the same.
    ++s.scopeDepth;
    // Moved to locals so that a Retire reached from a destructor appends to the state's lists and
    // not to a vector being cleared. What it parks there waits for the next outermost scope to
    // end.
    std::vector<std::unique_ptr<qxSocket>> sockets = std::move(s.retiredSockets);
    std::vector<std::unique_ptr<qxServer>> servers = std::move(s.retiredServers);
    // Servers are freed before sockets, so retired client sockets still exist while a server's
    // destructor runs.
    servers.clear();
    sockets.clear();
    --s.scopeDepth;
}

SocketTableEntry* Network_Entry(int32_t index) {
    if (index < 0 || index >= kSocketTableSize) return nullptr;
    SocketTableEntry& entry = State().table[size_t(index)];
    return entry.used ? &entry : nullptr;
}

qxSocket* Network_EntrySocket(int32_t index) {
    SocketTableEntry* entry = Network_Entry(index);
    if (!entry) return nullptr;
    if (entry->socket) return entry->socket.get();
    return entry->server ? entry->server->Listening() : nullptr;
}

// Takes the lowest free index and resets its entry, so no flag of an earlier user remains. Gives
// -1 when the table is full.
int32_t Network_AllocSocketSlot() {
    auto& table = State().table;
    for (int32_t i = 0; i < kSocketTableSize; ++i) {
        if (!table[size_t(i)].used) {
            table[size_t(i)] = SocketTableEntry{};
            table[size_t(i)].used = true;
            return i;
        }
    }
    return -1;
}

// Finds the entry by its socket pointer and returns the index it freed, or -1. Unlike
// Network_DestroySocket it leaves the servers' client lists as they are.
int32_t Network_FreeSocketSlot(qxSocket* socket) {
    auto& table = State().table;
    for (int32_t i = 0; i < kSocketTableSize; ++i) {
        SocketTableEntry& entry = table[size_t(i)];
        if (!entry.used || entry.socket.get() != socket) continue;
        entry.used = false;
        entry.acceptedClient = false;
        Retire(std::move(entry.socket));
        Retire(std::move(entry.server));
        return i;
    }
    return -1;
}

void Network_DestroySocket(int32_t index) {
    SocketTableEntry* entry = Network_Entry(index);
    if (!entry) return;
    // From here the index resolves to null, though the entry still owns its objects until they are
    // retired below.
    entry->used = false;
    entry->acceptedClient = false;
    if (entry->server) {
        // Accepted clients outlive their server. Each one the server gives up loses its flag, so
        // Network_Poll, which skips accepted clients, starts to read it directly.
        for (SocketTableEntry& other : State().table) {
            if (other.used && other.acceptedClient && other.socket && entry->server->RemoveClient(other.socket.get()))
                other.acceptedClient = false;
        }
        Retire(std::move(entry->server));
    }
    if (entry->socket) {
        qxSocket* socket = entry->socket.get();
        // The entry does not record which server accepted the socket, so each server is asked to
        // drop it.
        ForEachServer([socket](qxServer* server) { server->RemoveClient(socket); });
        socket->m_state = 3;
        Retire(std::move(entry->socket));
    }
}

void Network_PollServers() {
    NetworkScope scope;
    for (int32_t i = 0; i < kSocketTableSize; ++i) {
        SocketTableEntry* entry = Network_Entry(i);
        if (entry && entry->server) entry->server->Poll();
    }
}

void Network_Poll() {
    NetworkScope scope;
    for (int32_t i = 0; i < kSocketTableSize; ++i) {
        // Each entry is read when the walk reaches it: events may have changed the table.
        SocketTableEntry* entry = Network_Entry(i);
        if (!entry) continue;
        if (entry->socket) entry->socket->PollConnect();
        // Looked up again because an event run during PollConnect may have destroyed this entry.
        entry = Network_Entry(i);
        if (!entry) continue;
        if (entry->server) {
            entry->server->Poll();
            continue;
        }
        qxSocket* socket = entry->socket.get();
        // Accepted clients are left to their server. While a connect or handshake is pending,
        // incoming bytes belong to the handshake and must not be read as packets.
        if (!socket || socket->m_receive.empty() || entry->acceptedClient || socket->m_connectPending ||
            socket->m_handshakePending || socket->Gone())
            continue;
        if (socket->m_kind == NET_TCP)
            socket->ReadPackets(nullptr);
        else
            socket->ReceiveDatagrams();
    }
    Rely_Tick();
}

void Network_Shutdown() {
    NetworkScope scope;
    for (int32_t i = 0; i < kSocketTableSize; ++i) Network_DestroySocket(i);
}

// Must run before a post function inserts its keys: clearing removes those of the event before, so
// a "buffer" from a data event cannot show up in a connect event.
void Network_PrepareEventMap() {
    NetworkState& s = State();
    // A script may have destroyed the shared map inside an event: it is made again.
    if (s.eventMap >= 0 && DS_GetMap(s.eventMap))
        DS_MapClear(s.eventMap);
    else
        s.eventMap = g_DS.maps.Put(new CDS_Map(kEventMapBuckets));
}

void Network_PostConnectEvent(int32_t serverId, int32_t socketId, int32_t port, const char* address, bool connected) {
    Network_PrepareEventMap();
    const int32_t map = State().eventMap;
    DS_MapInsertReal(map, "type", connected ? NETWORK_EVENT_CONNECT : NETWORK_EVENT_DISCONNECT);
    DS_MapInsertReal(map, "id", serverId);
    DS_MapInsertReal(map, "socket", socketId);
    DS_MapInsertReal(map, "port", port);
    DS_MapInsertString(map, "ip", address);
    Perform(connected ? NETWORK_EVENT_CONNECT : NETWORK_EVENT_DISCONNECT);
}

void Network_PostConnectResult(int32_t socketId, bool succeeded) {
    Network_PrepareEventMap();
    const int32_t map = State().eventMap;
    DS_MapInsertReal(map, "type", NETWORK_EVENT_CONNECT_RESULT);
    DS_MapInsertReal(map, "socket", socketId);
    // Both keys carry the same index here; in Network_PostConnectEvent "id" is the server and
    // "socket" the client.
    DS_MapInsertReal(map, "id", socketId);
    DS_MapInsertReal(map, "succeeded", succeeded ? 1 : 0);
    if (const qxSocket* source = EventSource(socketId)) {
        DS_MapInsertString(map, "ip", source->m_address.c_str());
        DS_MapInsertReal(map, "port", source->m_port);
    }
    Perform(NETWORK_EVENT_CONNECT_RESULT);
}

void Network_PostDataEvent(int32_t socketId, int32_t bufferIndex, int32_t size) {
    Network_PrepareEventMap();
    const int32_t map = State().eventMap;
    DS_MapInsertReal(map, "type", NETWORK_EVENT_DATA);
    DS_MapInsertReal(map, "id", socketId);
    DS_MapInsertReal(map, "buffer", bufferIndex);
    DS_MapInsertReal(map, "size", size);
    // An entry that is gone by now leaves "ip" and "port" out of the map.
    if (const qxSocket* source = EventSource(socketId)) {
        DS_MapInsertString(map, "ip", source->m_address.c_str());
        DS_MapInsertReal(map, "port", source->m_port);
    }
    Perform(NETWORK_EVENT_DATA);
}

void Network_InstallLoadMapHooks(const NetworkLoadMapHooks& hooks) { State().loadMap = hooks; }

void Network_SetEventPerformer(NetworkEventPerformer performer) { State().performer = std::move(performer); }

void Network_Reset() {
    Network_Shutdown();
    NetworkState& s = State();
    // Only the index is dropped, so the next event makes a new map. The load map hooks stay
    // installed.
    s.eventMap = -1;
    s.performer = nullptr;
    Network_ResetSettings();
    Rely_Reset();
    Debug_ResetLink();
    Debug_ResetHandles();
}
