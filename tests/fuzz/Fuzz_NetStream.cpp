// A byte stream cut at arbitrary points, into a client socket of the table, into a server's
// client and into a debugger server's client (their handshakes included), over loopback. Besides
// not crashing, every data event must carry a buffer of the size it names, never larger than a
// packet may be, and the servers must count their clients right.
//
// Input: the first byte picks the side (modulo 3: 0 a server's client, 1 a client, 2 a debugger
// server's client); then pieces of [length byte][bytes], each written and followed by a poll.
#include <arpa/inet.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../net/Net_TestWords.h"
#include "Fuzz_Support.h"
#include "core/Console.h"
#include "data/Buffer_Table.h"
#include "data/DS_Map.h"
#include "data/DS_Pool.h"
#include "net/Net_Api.h"
#include "net/Net_Server.h"
#include "net/Net_Socket.h"
#include "net/Net_Table.h"
#include "os/OS_Sockets.h"

namespace {

using nettest::Words;

uint32_t Loopback() { return htonl(INADDR_LOOPBACK); }

int32_t g_server = -1;
int32_t g_serverPort = 0;
std::unique_ptr<qxServer> g_debugServer;
int32_t g_debugPort = 0;
OS_Socket g_listener = OS_SOCKET_NONE;
int32_t g_listenerPort = 0;

double Real(CDS_Map* map, const char* key) {
    ScriptValue k = ScriptValue::OfKind(VALUE_UNDEFINED);
    k.InitString(key);
    const DS_MapEntry* e = map->Find(k);
    k.FreePayload();
    return e && e->value.Kind() == VALUE_REAL ? e->value.real : -1;
}

void CheckEvent(int32_t, int32_t mapIndex) {
    CDS_Map* map = DS_GetMap(mapIndex);
    if (!map || Real(map, "type") != NETWORK_EVENT_DATA) return;
    const double size = Real(map, "size");
    IBuffer* buffer = Buffer_Get(int32_t(Real(map, "buffer")));
    if (size > double(kMaxPacket)) std::abort();
    if (size == 0 ? buffer != nullptr : (!buffer || buffer->m_size != int32_t(size))) std::abort();
}

void PollFor(int times) {
    for (int i = 0; i < times; ++i) {
        Network_Poll();
        g_debugServer->Poll();
    }
}

int32_t FreePort() {
    const OS_Socket probe = OS_SocketCreate(true);
    OS_SocketBind(probe, Loopback(), 0);
    const int32_t port = OS_SocketLocalPort(probe);
    OS_SocketClose(probe);
    return port;
}

std::string Pieces(uint8_t side, const std::vector<std::string>& pieces) {
    std::string input(1, char(side));
    for (const std::string& p : pieces) input += char(p.size()) + p;
    return input;
}

// The far end of one connection: a plain socket connected to one of our servers, or accepted
// from a connect of a table socket.
OS_Socket Open(int side, int32_t* tableSocket) {
    if (side != 1) {
        const OS_Socket s = OS_SocketCreate(true);
        OS_SocketConnect(s, Loopback(), side == 0 ? g_serverPort : g_debugPort);
        PollFor(2);
        return s;
    }
    *tableSocket = Network_CreateSocket(NET_TCP);
    Network_Connect(*tableSocket, "127.0.0.1", g_listenerPort, false);
    return OS_SocketAccept(g_listener, nullptr, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Console_SetEcho(false);
    Network_SetEventPerformer(CheckEvent);
    g_listener = OS_SocketCreate(true);
    OS_SocketBind(g_listener, Loopback(), 0);
    OS_SocketListen(g_listener, 8);
    g_listenerPort = OS_SocketLocalPort(g_listener);
    g_serverPort = FreePort();
    g_debugPort = FreePort();
    g_debugServer = std::make_unique<qxServer>(false);
    if (g_debugServer->Start(NET_TCP, g_debugPort, 4, true) != 0) std::abort();
    g_server = Network_CreateServer(NET_TCP, g_serverPort, kServerClientCeiling, false);
    if (g_server < 0) std::abort();
    const std::string reply = Words({kClientWord1, kClientWord2, 16, 0});
    const std::string framed = Words({kPacketMagic, 12, 5}) + "hello";
    fuzzsupport::Plant(argc, argv,
                       {{"server-login", Pieces(0, {reply, framed.substr(0, 14), framed.substr(14)})},
                        {"server-bad-login", Pieces(0, {Words({1, 2, 16, 0}), framed})},
                        {"debugger-requests", Pieces(2, {reply, Words({0xBE11C0DE, 44, 20, 3}) + "abcd", framed,
                                                         Words({0xBE11C0DE, 44})})},
                        {"client-two", Pieces(1, {framed + framed})},
                        {"client-debug", Pieces(1, {Words({0xBE11C0DE, 44, 20}) + "12345678"})},
                        {"client-huge", Pieces(1, {Words({kPacketMagic, 12, 0xFFFFFFF0u}) + "x"})}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    int32_t tableSocket = -1;
    const OS_Socket far = Open(data[0] % 3, &tableSocket);
    if (far == OS_SOCKET_NONE) std::abort();
    for (size_t at = 1; at < size;) {
        const size_t length = std::min<size_t>(data[at], size - at - 1);
        OS_SocketSend(far, data + at + 1, length);
        at += 1 + length;
        PollFor(1);
    }
    OS_SocketClose(far);
    PollFor(3);
    if (tableSocket >= 0) Network_DestroySocket(tableSocket);
    // Every client has gone: the server holds none.
    const SocketTableEntry* server = Network_Entry(g_server);
    if (!server || !server->server || server->server->ClientCount() != 0) std::abort();
    if (g_debugServer->ClientCount() != 0) std::abort();
    return 0;
}
