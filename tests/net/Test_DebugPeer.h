// A debugger on the far side of a loopback connection, for tests that drive the runner's own
// debugger link: it connects to the link's server, passes the handshake while the main thread
// serves the link, and sends requests built by hand.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "core/Debug_Console.h"
#include "net/Debug_Link.h"
#include "net/Test_NetSupport.h"

namespace nettest {

inline std::string DebugRequest(uint32_t command, const std::string& payload = "") {
    return Words({kDebugPacketMagic, kDebugPacketWord, uint32_t(16 + payload.size()), command}) + payload;
}

// The link's server on a port the system picks, bound to loopback.
inline int32_t StartDebugServer() {
    Debug_Options().serverPort = 0;
    Debug_InitRemoteInterface();
    return Debug_ServerPort();
}

// Serves the link once a millisecond until `done` holds; false after two seconds.
template <typename Done>
bool ServeLinkUntil(Done done) {
    for (int i = 0; i < 2000 && !done(); ++i) {
        Debug_Tick();
        SleepMs(1);
    }
    return done();
}

// A debugger connected to the server and past the handshake; none may be connected before.
inline Peer ConnectDebugger(int32_t port) {
    EXPECT_FALSE(Debug_IsConnected());
    Peer p = ConnectTo(port);
    EXPECT_TRUE(ServeLinkUntil([&] { return OS_SocketPending(p.Get()) >= kGreetingSize; }));
    EXPECT_EQ(p.Receive(), Greeting());
    p.Send(ClientReply());
    EXPECT_TRUE(ServeLinkUntil([] { return Debug_IsConnected(); }));
    p.Receive();  // the server's answer to the handshake
    return p;
}

}  // namespace nettest
