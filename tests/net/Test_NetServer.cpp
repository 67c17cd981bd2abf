// Servers and handshakes on loopback: greeting, login, limits, raw and UDP servers, clients
// leaving, and both connect modes of network_connect.
#include "net/Test_NetSupport.h"

namespace {

using namespace nettest;

// Runs servers made through the script functions against plain peers and against client sockets of
// the same runner. Server opens one on a free port and keeps that port in port_, LoggedIn plays a
// client's side of the handshake, and OfType picks events of one kind out of events_. The tests
// poll until an event, a console line or pending bytes appear, and only then check them.
// NetNonBlocking repeats the client side in the mode where a connect's outcome comes as an event
// and not as the return value.
class NetServer : public NetTest {
protected:
    int32_t Server(int32_t kind, int32_t limit, bool raw = false) {
        // Each call takes a new port, so port_ belongs to the server made last.
        port_ = FreePort(kind == NET_TCP);
        const int32_t id = int32_t(Call(raw ? "network_create_server_raw" : "network_create_server",
                                        {Num(kind), Num(port_), Num(limit)}));
        EXPECT_GE(id, 0);
        return id;
    }
    // A plain client that completes the handshake.
    Peer LoggedIn() {
        Peer p = ConnectTo(port_);
        // Waits for the whole greeting, since a read made earlier could return only part of it.
        PollUntil([&] { return OS_SocketPending(p.Get()) >= kGreetingSize; });
        EXPECT_EQ(p.Receive(), Greeting());
        // The server has not read this reply when the peer is returned: the caller polls for the
        // connection event before counting the client as joined.
        p.Send(ClientReply());
        return p;
    }
    // Returns copies in order of arrival, so index 1 is the second event of that type.
    std::vector<Event> OfType(int32_t type) const {
        std::vector<Event> found;
        for (const Event& e : events_)
            if (e["type"] == type) found.push_back(e);
        return found;
    }
    int32_t port_ = 0;
};

TEST_F(NetServer, AClientOfTheSameRunnerConnectsAndTheyExchangePackets) {
    const int32_t server = Server(NET_TCP, 4);
    const int32_t client = int32_t(Call("network_create_socket", {Num(NET_TCP)}));
    EXPECT_EQ(Call("network_connect", {Num(client), Str("localhost"), Num(port_)}), 0);
    EXPECT_NE(console_.Text().find("Socket Connected.\n"), std::string::npos);
    // No poll stands between the connect and this check: the blocking call itself lets the server
    // in the same runner greet, read the reply and report the client.
    ASSERT_EQ(OfType(NETWORK_EVENT_CONNECT).size(), 1u);
    const Event connect = OfType(NETWORK_EVENT_CONNECT)[0];
    EXPECT_EQ(connect["id"], server);
    EXPECT_EQ(connect["port"], port_);
    EXPECT_EQ(connect.texts.at("ip"), "127.0.0.1");
    const int32_t accepted = int32_t(connect["socket"]);

    // 12 bytes of header and 5 of payload.
    EXPECT_EQ(Call("network_send_packet", {Num(client), Num(BufferOf("hello")), Num(5)}), 17);
    ASSERT_TRUE(PollUntil([&] { return !OfType(NETWORK_EVENT_DATA).empty(); }));
    // Data is reported under the accepted socket's id, not the server's.
    EXPECT_EQ(OfType(NETWORK_EVENT_DATA)[0]["id"], accepted);
    EXPECT_EQ(OfType(NETWORK_EVENT_DATA)[0].bytes, "hello");

    EXPECT_EQ(Call("network_send_packet", {Num(accepted), Num(BufferOf("back")), Num(4)}), 16);
    ASSERT_TRUE(PollUntil([&] { return OfType(NETWORK_EVENT_DATA).size() == 2; }));
    EXPECT_EQ(OfType(NETWORK_EVENT_DATA)[1]["id"], client);
    EXPECT_EQ(OfType(NETWORK_EVENT_DATA)[1].bytes, "back");
    EXPECT_TRUE(OfType(NETWORK_EVENT_CONNECT_RESULT).empty());  // blocking mode posts none
}

TEST_F(NetServer, AFullServerSaysByeAndTakesANewClientAfterTheFirstLeaves) {
    Server(NET_TCP, 1);
    Peer first = LoggedIn();
    // The first client must be logged in before the second joins, so that the limit of 1 is known
    // to be used up.
    ASSERT_TRUE(PollForEvents(1));
    Peer second = ConnectTo(port_);
    PollUntil([&] { return OS_SocketPending(second.Get()) > 0; });
    EXPECT_EQ(second.Receive(), "Vn:BYE");
    EXPECT_NE(console_.Text().find("Client Refused: 127.0.0.1\n"), std::string::npos);

    first.Close();
    // The place is free once the server has noticed the close, so the third client waits for this
    // event.
    ASSERT_TRUE(PollUntil([&] { return !OfType(NETWORK_EVENT_DISCONNECT).empty(); }));
    Peer third = LoggedIn();
    // Two, for the first and third clients: the refused one gave no connection event.
    ASSERT_TRUE(PollUntil([&] { return OfType(NETWORK_EVENT_CONNECT).size() == 2; }));
}

// Peers that all connect before the server's next poll, without waiting for one another.
std::vector<Peer> Joining(int32_t port, int count) {
    std::vector<Peer> peers;
    for (int i = 0; i < count; ++i) {
        Peer p(OS_SocketCreate(true));
        // Without this, each connect could wait for its own completion before the next one starts.
        OS_SocketSetNonBlocking(p.Get(), true);
        OS_SocketConnect(p.Get(), Loopback(), port);
        peers.push_back(std::move(p));
    }
    // A writable socket has finished connecting. The system completes connections before the
    // server accepts them, so all of them are waiting when the test polls.
    for (const Peer& p : peers) EXPECT_EQ(OS_SocketWaitWritable(p.Get(), 5000), 1);
    return peers;
}

TEST_F(NetServer, ABurstOfJoinsIsAnsweredInOnePollEachWithAGreetingOrARefusal) {
    Server(NET_TCP, 64);
    std::vector<Peer> peers = Joining(port_, 100);
    // A single poll: accepting one client per poll would leave the other 99 without an answer.
    Network_Poll();
    int greeted = 0, refused = 0;
    for (const Peer& p : peers) {
        const std::string answer = p.Receive(2000);
        // The comparison adds 1 or 0, so an empty or partial answer counts as neither and the
        // totals fall short of 100.
        greeted += answer == Greeting();
        refused += answer == "Vn:BYE";
    }
    EXPECT_EQ(greeted, 64);
    EXPECT_EQ(refused, 36);
}

TEST_F(NetServer, AServerEndedWithAClientConnectedListensAgainOnItsPortAtOnce) {
    for (bool raw : {false, true}) {
        // Greeted, or, raw, reported connected.
        const auto answered = [&](const Peer& peer, size_t events) {
            // A raw server sends no greeting, so its answer is looked for in events_. The second
            // peer waits for two events because the first one's is still in the list.
            return raw ? events_.size() >= events : OS_SocketPending(peer.Get()) >= kGreetingSize;
        };
        const char* create = raw ? "network_create_server_raw" : "network_create_server";
        const int32_t server = Server(NET_TCP, 4, raw);
        Peer p = ConnectTo(port_);
        ASSERT_TRUE(PollUntil([&] { return answered(p, 1); })) << raw;
        // `p` is still open here, so the port has a live connection when its server ends.
        Network_DestroySocket(server);
        // Calls the function directly, because Server would choose another port.
        const int32_t again = int32_t(Call(create, {Num(NET_TCP), Num(port_), Num(4)}));
        EXPECT_GE(again, 0) << raw;
        Peer next = ConnectTo(port_);
        EXPECT_TRUE(PollUntil([&] { return answered(next, 2); })) << raw;
        Network_DestroySocket(again);
        events_.clear();
    }
    // A port with a listener on it, TCP or UDP, stays refused.
    for (int32_t kind : {NET_TCP, NET_UDP}) {
        Server(kind, 4);
        EXPECT_EQ(Call("network_create_server", {Num(kind), Num(port_), Num(4)}), -1) << kind;
    }
}

TEST_F(NetServer, AWrongLoginIsClosedWithoutAnEvent) {
    Server(NET_TCP, 4);
    Peer p = ConnectTo(port_);
    PollUntil([&] { return OS_SocketPending(p.Get()) >= kGreetingSize; });
    EXPECT_EQ(p.Receive(), Greeting());
    // Only the second word is wrong, by one; the length is that of a full reply, so it is the
    // content that fails the login.
    p.Send(Words({kClientWord1, kClientWord2 + 1, 16, 0}));
    PollUntil([&] { return console_.Text().find("ERROR: login failed\n") != std::string::npos; });
    EXPECT_NE(console_.Text().find("ERROR: login failed\n"), std::string::npos);
    EXPECT_EQ(p.Receive(500), "");  // closed
    // Polls a little longer, so that an event coming after the close would still be caught.
    PollUntil([] { return false; }, 20);
    EXPECT_TRUE(events_.empty());
}

TEST_F(NetServer, AClientThatLeavesBeforeItsReplyLeavesNoEvent) {
    Server(NET_TCP, 4);
    Peer p = ConnectTo(port_);
    PollUntil([&] { return OS_SocketPending(p.Get()) >= kGreetingSize; });
    // Greeted but not logged in: the game was never told of this client, so it must not be told of
    // its leaving.
    p.Close();
    PollUntil([&] { return console_.Text().find("Disconnected") != std::string::npos; });
    EXPECT_NE(console_.Text().find("Client(1) Disconnected: 127.0.0.1\n"), std::string::npos);
    EXPECT_TRUE(events_.empty());
    // Entry 1 was the client's, as the number in the console line shows, and it is free again.
    EXPECT_EQ(Network_Entry(1), nullptr);
}

TEST_F(NetServer, ARawServerReportsTheConnectionAtAcceptance) {
    const int32_t server = Server(NET_TCP, 4, true);
    Peer p = ConnectTo(port_);
    ASSERT_TRUE(PollForEvents(1));
    EXPECT_EQ(events_[0]["type"], NETWORK_EVENT_CONNECT);
    EXPECT_EQ(events_[0]["id"], server);
    EXPECT_EQ(p.Receive(50), "");  // no greeting
    p.Send("raw bytes");
    ASSERT_TRUE(PollForEvents(2));
    EXPECT_EQ(events_[1].bytes, "raw bytes");
}

TEST_F(NetServer, AClosedClientIsReportedInTheFirstPollAfterTheClose) {
    const int32_t server = Server(NET_TCP, 4);
    Peer p = LoggedIn();
    ASSERT_TRUE(PollForEvents(1));
    const double id = events_[0]["socket"];
    p.Close();
    // Lets the close arrive, then polls exactly once; PollUntil would hide a report that came some
    // polls late.
    SleepMs(50);
    Network_Poll();
    ASSERT_EQ(OfType(NETWORK_EVENT_DISCONNECT).size(), 1u);
    const Event gone = OfType(NETWORK_EVENT_DISCONNECT)[0];
    EXPECT_EQ(gone["id"], server);
    // The same socket id as in the connection event, by which a game can match the two.
    EXPECT_EQ(gone["socket"], id);
    EXPECT_EQ(gone["port"], port_);
    EXPECT_EQ(gone.texts.at("ip"), "127.0.0.1");
}

TEST_F(NetServer, AUdpServerTellsEachSendersAddressAndPort) {
    const int32_t server = Server(NET_UDP, 4);
    int32_t portA = 0, portB = 0;
    Peer a = Datagrams(&portA), b = Datagrams(&portB);
    OS_SocketSendTo(a.Get(), "from a", 6, Loopback(), port_);
    // Waits for the first datagram before sending the second, which fixes the order of the events.
    ASSERT_TRUE(PollForEvents(1));
    OS_SocketSendTo(b.Get(), "from b", 6, Loopback(), port_);
    ASSERT_TRUE(PollForEvents(2));
    EXPECT_EQ(events_[0]["id"], server);
    // The sender's port, whereas a TCP server's connection event carries the server's own.
    EXPECT_EQ(events_[0]["port"], portA);
    EXPECT_EQ(events_[0].bytes, "from a");
    EXPECT_EQ(events_[1]["port"], portB);
    EXPECT_EQ(events_[1].bytes, "from b");
    EXPECT_EQ(events_[1].texts.at("ip"), "127.0.0.1");
}

// A far side that greets in two pieces: a blocking connect wants the whole greeting in one read.
TEST_F(NetServer, AGreetingInTwoPiecesFailsABlockingConnect) {
    int32_t port = 0;
    Peer listener = Listener(&port);
    // The far side needs its own thread, because the blocking connect holds this one until it
    // ends.
    std::thread far([&] {
        Peer p = AcceptFrom(listener);
        p.Send(Greeting().substr(0, 7));
        // Long enough for the client to read the first 7 bytes by themselves.
        SleepMs(100);
        p.Send(Greeting().substr(7));
        // Keeps the connection open while the client decides, so the failure comes from the cut
        // greeting and not from a close.
        p.Receive(1000);
    });
    const int32_t client = int32_t(Call("network_create_socket", {Num(NET_TCP)}));
    EXPECT_EQ(Call("network_connect", {Num(client), Str("127.0.0.1"), Num(port)}), -1);
    far.join();
}

TEST_F(NetServer, ABlockingConnectThatNeverCompletesTimesOut) {
    // A listener whose queue is full leaves further connects unanswered, without leaving the
    // machine.
    int32_t port = 0;
    Peer listener = Listener(&port, 0);
    std::vector<Peer> fillers;
    for (int i = 0; i < 4; ++i) {
        Peer p(OS_SocketCreate(true));
        OS_SocketSetNonBlocking(p.Get(), true);
        OS_SocketConnect(p.Get(), Loopback(), port);
        // Kept in the vector so that the sockets stay open and go on filling the queue.
        fillers.push_back(std::move(p));
    }
    SleepMs(20);
    // Option 0 is the connect time-out in milliseconds, shortened so that the test need not wait
    // for the default.
    EXPECT_EQ(Call("network_set_config", {Num(0), Num(200)}), 0);
    const int32_t client = int32_t(Call("network_create_socket", {Num(NET_TCP)}));
    EXPECT_EQ(Call("network_connect_raw", {Num(client), Str("127.0.0.1"), Num(port)}), -1);
    EXPECT_NE(console_.Text().find("Socket timeout connecting\n"), std::string::npos);
}

TEST_F(NetServer, ARefusedConnectFailsWithoutTheTimeoutLine) {
    const int32_t client = int32_t(Call("network_create_socket", {Num(NET_TCP)}));
    // FreePort gives a port without a listener, so the connect is refused rather than left
    // unanswered.
    EXPECT_EQ(Call("network_connect_raw", {Num(client), Str("127.0.0.1"), Num(FreePort())}), -1);
    EXPECT_EQ(console_.Text().find("Socket timeout connecting"), std::string::npos);
}

class NetNonBlocking : public NetServer {
protected:
    void SetUp() override {
        NetServer::SetUp();
        // Option 1 switches to non-blocking connects. The time-out of 150 ms set next bounds how
        // long a stalled handshake can last.
        EXPECT_EQ(Call("network_set_config", {Num(1), Num(1)}), 0);
        EXPECT_EQ(Call("network_set_config", {Num(0), Num(150)}), 0);
    }
    // Polls for the one result event and returns its "succeeded", 1 or 0, or -1 when none came.
    // Exactly one is expected, so a test that connects repeatedly clears events_ first.
    double ConnectResult(int32_t client) {
        PollUntil([&] { return !OfType(NETWORK_EVENT_CONNECT_RESULT).empty(); });
        const std::vector<Event> results = OfType(NETWORK_EVENT_CONNECT_RESULT);
        EXPECT_EQ(results.size(), 1u);
        if (results.empty()) return -1;
        EXPECT_EQ(results[0]["socket"], client);
        EXPECT_EQ(results[0]["id"], client);
        return results[0]["succeeded"];
    }
};

TEST_F(NetNonBlocking, AConnectReturnsAtOnceAndItsResultComesAsAnEvent) {
    Server(NET_TCP, 4);
    const int32_t client = int32_t(Call("network_create_socket", {Num(NET_TCP)}));
    EXPECT_EQ(Call("network_connect", {Num(client), Str("127.0.0.1"), Num(port_)}), 0);
    // Nothing has polled since the call, so the outcome cannot have been reported yet.
    EXPECT_TRUE(events_.empty());
    EXPECT_EQ(ConnectResult(client), 1);
    EXPECT_EQ(OfType(NETWORK_EVENT_CONNECT).size(), 1u);
}

TEST_F(NetNonBlocking, ARefusedConnectEndsAtOnce) {
    const int32_t client = int32_t(Call("network_create_socket", {Num(NET_TCP)}));
    const int32_t closedPort = FreePort();
    const int32_t started = int32_t(Call("network_connect_raw", {Num(client), Str("127.0.0.1"), Num(closedPort)}));
    // The refusal may already show in the call itself; then there is no event to wait for. When
    // the connect did start, the event must report failure.
    if (started == 0) {
        EXPECT_EQ(ConnectResult(client), 0);
    }
}

// Handshakes whose far side stops: at the greeting, after a greeting, after a short reply.
TEST_F(NetNonBlocking, HandshakesThatStallFailAtTheTimeout) {
    const std::vector<std::string> farSays[] = {{}, {Greeting()}, {Greeting(), "short"}};
    for (const std::vector<std::string>& says : farSays) {
        events_.clear();
        int32_t port = 0;
        Peer listener = Listener(&port);
        const int32_t client = int32_t(Call("network_create_socket", {Num(NET_TCP)}));
        EXPECT_EQ(Call("network_connect", {Num(client), Str("127.0.0.1"), Num(port)}), 0);
        // `far` stays open to the end of the round, so the client fails by the time-out and not
        // because the connection closed.
        Peer far = AcceptFrom(listener);
        for (const std::string& piece : says) {
            far.Send(piece);
            // Lets the client read each piece and move to its next stage; two pieces take about 40
            // ms, well inside the 150.
            PollUntil([] { return false; }, 20);
        }
        EXPECT_EQ(ConnectResult(client), 0) << says.size();
        Network_DestroySocket(client);
    }
}

TEST_F(NetNonBlocking, AServerPacketRightBehindItsReplyIsKept) {
    Server(NET_TCP, 4);
    // Sending from within the connection event puts the packet directly behind the server's reply.
    // Both can reach the client in one read, and the bytes past the reply must stay for the data
    // event.
    onEvent_ = [this](const Event& e) {
        if (e["type"] == double(NETWORK_EVENT_CONNECT))
            Call("network_send_packet", {Num(e["socket"]), Num(BufferOf("welcome")), Num(7)});
    };
    const int32_t client = int32_t(Call("network_create_socket", {Num(NET_TCP)}));
    EXPECT_EQ(Call("network_connect", {Num(client), Str("127.0.0.1"), Num(port_)}), 0);
    EXPECT_EQ(ConnectResult(client), 1);
    ASSERT_TRUE(PollUntil([&] { return !OfType(NETWORK_EVENT_DATA).empty(); }));
    EXPECT_EQ(OfType(NETWORK_EVENT_DATA)[0].bytes, "welcome");
}

}  // namespace
