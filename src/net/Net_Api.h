// What the network builtins do, by socket-table index. Each gives the builtin's result; the
// builtins only read and check their arguments. Sizes beyond a buffer's end are clamped to its
// bytes, so a send never reads past the buffer.
#pragma once
#include <cstdint>
#include <string>

enum NetworkConfigParameter : int32_t {
    NETWORK_CONFIG_CONNECT_TIMEOUT = 0,
    NETWORK_CONFIG_NONBLOCKING = 1,
    NETWORK_CONFIG_RELIABLE_ON = 2,
    NETWORK_CONFIG_RELIABLE_OFF = 3,
};

constexpr int32_t kServerClientCeiling = 1014;

int32_t Network_CreateSocket(int32_t kind);
int32_t Network_CreateSocketExt(int32_t kind, int32_t port);
int32_t Network_CreateServer(int32_t kind, int32_t port, int32_t maxClients, bool raw);
// Whether the index is valid and has a socket (its own or its server's).
bool Network_HasSocket(int32_t index);
int32_t Network_Connect(int32_t index, const char* host, int32_t port, bool handshake);
int32_t Network_SendPacket(int32_t index, int32_t bufferIndex, int32_t size, bool framed);
int32_t Network_SendBroadcast(int32_t index, int32_t port, int32_t bufferIndex, int32_t size);
int32_t Network_SendUdp(int32_t index, const char* host, int32_t port, int32_t bufferIndex, int32_t size, bool framed);
std::string Network_Resolve(const char* host);
int32_t Network_SetTimeout(int32_t index, int32_t readMs, int32_t writeMs);
// The value as an integer and as a switch (the non-blocking setting); false for an unknown
// parameter.
bool Network_SetConfig(int32_t parameter, int32_t value, bool flag);
