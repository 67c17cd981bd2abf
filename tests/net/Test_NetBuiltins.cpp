// The network builtins' limits, messages and results, broadcasts kept on loopback, and scripts
// that destroy sockets and servers inside the events those deliver.
#include "net/Test_NetSupport.h"

#include "net/Net_Server.h"

namespace {

using namespace nettest;

// Call here gives the result as a number. Tests that need a text use calltest::Call and keep the
// object.
class NetBuiltins : public NetTest {
protected:
    std::string LastError() const { return Runtime_Error_Text(); }
};

// Creation fills the table from index 0 upwards without gaps, so the loop counter is also the
// expected index. With all entries taken, a server is refused as a socket is, but with its own
// wording.
TEST_F(NetBuiltins, TheTableHoldsOneThousandAndTwentyFourEntries) {
    for (int32_t i = 0; i < kSocketTableSize; ++i) ASSERT_EQ(Call("network_create_socket", {Num(NET_TCP)}), i);
    EXPECT_EQ(Call("network_create_socket", {Num(NET_TCP)}), -1);
    EXPECT_NE(LastError().find("Cannot allocate any more sockets"), std::string::npos);
    EXPECT_EQ(Call("network_create_server", {Num(NET_TCP), Num(FreePort()), Num(4)}), -1);
    EXPECT_NE(LastError().find("Cannot allocate anymore sockets"), std::string::npos);
}

// The bounds from both sides: 1014 clients are accepted and 1015 refused, and 0 is refused with a
// different message.
TEST_F(NetBuiltins, ServerClientLimits) {
    EXPECT_GE(Call("network_create_server", {Num(NET_TCP), Num(FreePort()), Num(1014)}), 0);
    EXPECT_EQ(Call("network_create_server", {Num(NET_TCP), Num(FreePort()), Num(1015)}), -1);
    EXPECT_NE(LastError().find("Maximum number of clients for server must be less than 1014 on this platform"),
              std::string::npos);
    EXPECT_EQ(Call("network_create_server_raw", {Num(NET_TCP), Num(FreePort()), Num(0)}), -1);
    EXPECT_NE(LastError().find("Maximum number of clients for server cannot be less than 1"), std::string::npos);
}

// Failure values differ by builtin: the send calls and network_set_config answer -1, while the
// connect calls answer 0 with an error text.
TEST_F(NetBuiltins, ArgumentAndIndexProblemsGiveTheirMessagesAndDefaults) {
    const int32_t buffer = BufferOf("data");
    const int32_t udp = int32_t(Call("network_create_socket", {Num(NET_UDP)}));
    // Made and destroyed at once to get an index that lies inside the table but is unused.
    const int32_t socket = int32_t(Call("network_create_socket", {Num(NET_UDP)}));
    Network_DestroySocket(socket);
    EXPECT_EQ(Call("network_send_packet", {Num(socket), Num(buffer), Num(4)}), -1);
    // Sending on an unused index fails by its result alone; no runtime error is raised.
    EXPECT_FALSE(Runtime_Error_Flag());
    EXPECT_EQ(Call("network_send_udp", {Num(socket), Str("127.0.0.1"), Num(FreePort(false)), Num(buffer), Num(4)}), -1);

    // Only one buffer has been made so far, so seven past its index there is none.
    EXPECT_EQ(Call("network_send_broadcast", {Num(udp), Num(FreePort(false)), Num(buffer + 7), Num(4)}), -1);
    EXPECT_NE(LastError().find("Illegal Buffer ID"), std::string::npos);

    EXPECT_EQ(Call("network_set_config", {Num(7), Num(0)}), -1);
    EXPECT_NE(LastError().find("network_set_config : unknown parameter"), std::string::npos);

    // A number stands where the address text belongs. The next call leaves the port out, which is
    // a problem of count and not of type.
    EXPECT_EQ(Call("network_connect", {Num(udp), Num(1), Num(2)}), 0);
    EXPECT_NE(LastError().find("Illegal argument type"), std::string::npos);
    EXPECT_EQ(Call("network_connect", {Num(udp), Str("127.0.0.1")}), 0);
    EXPECT_NE(LastError().find("Illegal argument count"), std::string::npos);
    EXPECT_EQ(Call("network_connect", {Num(socket), Str("127.0.0.1"), Num(1)}), 0);
    EXPECT_NE(LastError().find("Illegal socket index"), std::string::npos);
    Call("network_set_config", {Num(8), Num(0)});
    // 5000 lies beyond the 1024 entries, while the socket index above is in range but unused. Both
    // give the same message.
    EXPECT_EQ(Call("network_connect_raw", {Num(5000), Str("127.0.0.1"), Num(1)}), 0);
    EXPECT_NE(LastError().find("Illegal socket index"), std::string::npos);

    // The result is 0 for an unused index and for a live socket alike, so it doesn't tell them
    // apart.
    EXPECT_EQ(Call("network_set_timeout", {Num(socket), Num(10), Num(10)}), 0);
    EXPECT_EQ(Call("network_set_timeout", {Num(udp), Num(10), Num(10)}), 0);
    Call("network_destroy", {Num(-3)});  // outside the table: nothing
    Call("network_destroy", {Num(socket)});  // unused: nothing
}

// A dotted address comes back as it was given. An empty name resolves to an empty text, and
// sending to it gives -1.
TEST_F(NetBuiltins, NamesResolveToDottedTexts) {
    calltest::Call local("network_resolve", {Str("localhost")});
    EXPECT_EQ(local.Text(), "127.0.0.1");
    calltest::Call dotted("network_resolve", {Str("127.0.0.9")});
    EXPECT_EQ(dotted.Text(), "127.0.0.9");
    calltest::Call none("network_resolve", {Str("")});
    EXPECT_EQ(none.Text(), "");
    const int32_t udp = int32_t(Call("network_create_socket", {Num(NET_UDP)}));
    EXPECT_EQ(Call("network_send_udp", {Num(udp), Str(""), Num(FreePort(false)), Num(BufferOf("x")), Num(1)}), -1);
}

TEST_F(NetBuiltins, DatagramsBroadcastsAndOversizedSizes) {
    int32_t port = 0;
    Peer far = Datagrams(&port);
    const int32_t udp = int32_t(Call("network_create_socket", {Num(NET_UDP)}));
    const int32_t buffer = BufferOf("four");
    // A size past the buffer's end sends the buffer's bytes and no more.
    EXPECT_EQ(Call("network_send_udp", {Num(udp), Str("127.0.0.1"), Num(port), Num(buffer), Num(100000)}), 16);
    // The framed form puts 12 bytes before the data, so the four bytes of "four" made the 16
    // returned above.
    EXPECT_EQ(far.Receive(), Framed("four"));
    // A negative size counts as zero: nothing of the buffer is sent and the result is 0.
    EXPECT_EQ(Call("network_send_udp_raw", {Num(udp), Str("localhost"), Num(port), Num(buffer), Num(-5)}), 0);
    EXPECT_EQ(far.Receive(), "");
    // A broadcast carries no header, so the result is 4 and the peer gets the bare bytes.
    EXPECT_EQ(Call("network_send_broadcast", {Num(udp), Num(port), Num(buffer), Num(4)}), 4);
    EXPECT_EQ(far.Receive(), "four");

    // A bound socket hears datagrams sent to its port, the header taken off.
    const int32_t bound_port = FreePort(false);
    const int32_t bound = int32_t(Call("network_create_socket_ext", {Num(NET_UDP), Num(bound_port)}));
    ASSERT_GE(bound, 0);
    // 14 is the 12-byte header plus the two bytes of "hi"; in the same way "after" makes 17 below.
    OS_SocketSendTo(far.Get(), Framed("hi").data(), 14, Loopback(), bound_port);
    ASSERT_TRUE(PollForEvents(1));
    EXPECT_EQ(events_[0]["id"], bound);
    EXPECT_EQ(events_[0].bytes, "hi");
    // The event's port is the sender's, not the one the socket is bound to.
    EXPECT_EQ(events_[0]["port"], port);
    // An empty datagram is taken off the queue like any other: the next one still arrives.
    OS_SocketSendTo(far.Get(), "", 0, Loopback(), bound_port);
    OS_SocketSendTo(far.Get(), Framed("after").data(), 17, Loopback(), bound_port);
    // Waits for the text and not for a count, so it doesn't matter here whether the empty datagram
    // raised an event.
    ASSERT_TRUE(PollUntil([&] { return !events_.empty() && events_.back().bytes == "after"; }));
    // The port is taken now.
    EXPECT_EQ(Call("network_create_socket_ext", {Num(NET_UDP), Num(bound_port)}), -1);
    // This message goes to the console, unlike the error texts read through LastError.
    EXPECT_NE(console_.Text().find("Can't bind port even with SO_REUSEADDR"), std::string::npos);
}

// An accepted connection has a table entry of its own, so destroying the server frees the server's
// entry and no other.
TEST_F(NetBuiltins, DestroyingAServerLeavesItsClientsWorking) {
    const int32_t port = FreePort();
    const int32_t server = int32_t(Call("network_create_server", {Num(NET_TCP), Num(port), Num(4)}));
    const int32_t client = int32_t(Call("network_create_socket", {Num(NET_TCP)}));
    ASSERT_EQ(Call("network_connect", {Num(client), Str("127.0.0.1"), Num(port)}), 0);
    // The connect event is already there when network_connect returns; the test does no polling in
    // between.
    ASSERT_EQ(events_.size(), 1u);
    const int32_t accepted = int32_t(events_[0]["socket"]);
    Call("network_destroy", {Num(server)});
    EXPECT_EQ(Network_Entry(server), nullptr);
    ASSERT_NE(Network_Entry(accepted), nullptr);
    // 17 is the 12-byte header plus five bytes. The accepted side sends, so the event below
    // carries the client's id.
    EXPECT_EQ(Call("network_send_packet", {Num(accepted), Num(BufferOf("still")), Num(5)}), 17);
    ASSERT_TRUE(PollForEvents(2));
    EXPECT_EQ(events_[1]["id"], client);
    EXPECT_EQ(events_[1].bytes, "still");
}

// Scripts that destroy, inside an event, the socket or server delivering it: nothing freed may be
// touched afterwards (the sanitizer build checks), and the table entry is free at once.
TEST_F(NetBuiltins, DestroyInsideTheDeliveringEvent) {
    const int32_t port = FreePort();
    const int32_t server = int32_t(Call("network_create_server", {Num(NET_TCP), Num(port), Num(4)}));
    const int32_t client = int32_t(Call("network_create_socket", {Num(NET_TCP)}));
    ASSERT_EQ(Call("network_connect", {Num(client), Str("127.0.0.1"), Num(port)}), 0);
    const int32_t accepted = int32_t(events_.at(0)["socket"]);

    // The accepted client destroys itself on its first packet; two more wait behind it.
    onEvent_ = [&](const Event& e) {
        // The type is checked so that only data leads to the destroy. In a data event the id is
        // the receiving socket, here the accepted one.
        if (e["type"] == double(NETWORK_EVENT_DATA)) Call("network_destroy", {Num(e["id"])});
    };
    const int32_t buffer = BufferOf("x");
    // All three are sent before the next poll, so two are still waiting when the first one's event
    // destroys their socket.
    for (int i = 0; i < 3; ++i) Call("network_send_packet", {Num(client), Num(buffer), Num(1)});
    // Two events in all: the connect from before and the first packet.
    ASSERT_TRUE(PollForEvents(2));
    // The condition is never true, so this polls up to its limit and gives a wrongly delivered
    // packet the chance to show up before the count is checked.
    PollUntil([] { return false; }, 20);
    EXPECT_EQ(events_.size(), 2u);
    EXPECT_EQ(Network_Entry(accepted), nullptr);

    // The server destroys itself in the connect event of its next client.
    events_.clear();
    onEvent_ = [&](const Event& e) {
        // In a connect event the id is the server's, so this destroys the server while it is
        // accepting.
        if (e["type"] == double(NETWORK_EVENT_CONNECT)) Call("network_destroy", {Num(e["id"])});
    };
    const int32_t second = int32_t(Call("network_create_socket", {Num(NET_TCP)}));
    EXPECT_EQ(Call("network_connect", {Num(second), Str("127.0.0.1"), Num(port)}), 0);
    // Checked without a poll, since the event ran within the connect call. The connecting side
    // still got its 0.
    EXPECT_EQ(Network_Entry(server), nullptr);

    // A plain client socket destroys itself on the first of two packets that came together.
    events_.clear();
    Peer far;
    const int32_t raw = RawClient(&far);
    onEvent_ = [&](const Event& e) { Call("network_destroy", {Num(e["id"])}); };
    // One send carries both packets, so "b" is already at hand when the event for "a" destroys the
    // socket. It must be dropped.
    far.Send(Framed("a") + Framed("b"));
    ASSERT_TRUE(PollForEvents(1));
    PollUntil([] { return false; }, 20);
    EXPECT_EQ(events_.size(), 1u);
    EXPECT_EQ(Network_Entry(raw), nullptr);
}

// Datagrams come in on the server's own socket, so the id in the data event is the server itself
// and no accepted client is involved.
TEST_F(NetBuiltins, AUdpServerDestroyedInsideItsDataEvent) {
    const int32_t port = FreePort(false);
    const int32_t server = int32_t(Call("network_create_server", {Num(NET_UDP), Num(port), Num(4)}));
    onEvent_ = [&](const Event& e) { Call("network_destroy", {Num(e["id"])}); };
    int32_t farPort = 0;
    Peer far = Datagrams(&farPort);
    for (int i = 0; i < 3; ++i) OS_SocketSendTo(far.Get(), "d", 1, Loopback(), port);
    // Lets all three datagrams queue up before the first poll, so that two remain when the server
    // goes.
    SleepMs(20);
    ASSERT_TRUE(PollForEvents(1));
    PollUntil([] { return false; }, 20);
    EXPECT_EQ(events_.size(), 1u);
    EXPECT_EQ(Network_Entry(server), nullptr);
}

}  // namespace
