// The socket table through which scripts reach sockets and servers by index, the per-frame
// network poll, and the networking events ("other" event 68) that tell the game what happened.
//
// Networking events are performed at once, while the poll or a builtin runs, with the shared
// event map in async_load. A script may destroy, inside such an event, the very socket or server
// that is delivering it: the table then takes the object out of service at once (handle shut,
// entry free) but frees it only when the outermost poll or builtin returns, so the code that is
// delivering never touches freed memory.
//
// Main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

class qxServer;
class qxSocket;

constexpr int32_t kSocketTableSize = 1024;

enum NetworkEventType : int32_t {
    NETWORK_EVENT_CONNECT = 1,
    NETWORK_EVENT_DISCONNECT = 2,
    NETWORK_EVENT_DATA = 3,
    NETWORK_EVENT_CONNECT_RESULT = 4,
};

struct SocketTableEntry {
    bool used = false;
    bool acceptedClient = false;
    std::unique_ptr<qxSocket> socket;
    std::unique_ptr<qxServer> server;
};

// The entry at an index when it is 0..1023 and used, else null.
SocketTableEntry* Network_Entry(int32_t index);
// The entry's own socket, or its server's listening socket.
qxSocket* Network_EntrySocket(int32_t index);

int32_t Network_AllocSocketSlot();
int32_t Network_FreeSocketSlot(qxSocket* socket);
void Network_DestroySocket(int32_t index);
void Network_PollServers();
void Network_Poll();
void Network_Shutdown();

// Holds the frees of destroyed sockets and servers until the outermost scope ends. The poll,
// the server polls and the builtins that can deliver events open one.
class NetworkScope {
public:
    NetworkScope();
    ~NetworkScope();
    NetworkScope(const NetworkScope&) = delete;
    NetworkScope& operator=(const NetworkScope&) = delete;
};

void Network_PrepareEventMap();
void Network_PostConnectEvent(int32_t serverId, int32_t socketId, int32_t port, const char* address, bool connected);
void Network_PostConnectResult(int32_t socketId, bool succeeded);
void Network_PostDataEvent(int32_t socketId, int32_t bufferIndex, int32_t size);

// Where async_load lives (the runner's asynchronous stage): installed at start-up.
struct NetworkLoadMapHooks {
    int32_t (*get)() = nullptr;
    void (*set)(int32_t map) = nullptr;
};
void Network_InstallLoadMapHooks(const NetworkLoadMapHooks& hooks);

// What performs a filled event: by default "other" event 68 on every instance of every object
// that has it. Tests put their own here; an empty function restores the default.
using NetworkEventPerformer = std::function<void(int32_t type, int32_t map)>;
void Network_SetEventPerformer(NetworkEventPerformer performer);

// Every entry destroyed, the event map forgotten, the settings and reliable UDP back to start.
void Network_Reset();
