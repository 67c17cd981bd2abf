// A server in debugger mode on loopback: its connections take no table entry and raise no game
// events, their handshake and leaving go to the debugger link, debugger requests go to the link
// with a rewound reply buffer, and other packets still reach the game.
#include "core/Debug_Console.h"
#include "net/Net_Server.h"
#include "net/Test_NetSupport.h"

namespace {

using namespace nettest;

// Drives a qxServer directly and not through the builtins, so the tests have to poll it
// themselves.
class NetDebugServer : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        // The link and the console are shared by all tests, so they are reset before and after
        // each one.
        Debug_ResetLink();
        Debug_ResetConsole();
    }
    void TearDown() override {
        // The server ends before the resets, so whatever its closing does to the link or console
        // is wiped as well.
        server_.reset();
        Debug_ResetLink();
        Debug_ResetConsole();
        NetTest::TearDown();
    }
    void Start(int32_t kind) {
        // The free port is looked for in the protocol that the server will use.
        port_ = FreePort(kind == NET_TCP);
        server_ = std::make_unique<qxServer>(false);
        ASSERT_EQ(server_->Start(kind, port_, 4, true), 0);
        // The server's own id, seen in events of the UDP test. Accepted debugger connections
        // report -1 instead.
        server_->SetId(7);
    }
    // Polls before it checks, so the server runs at least once even if the condition already
    // holds. After 2000 turns of at least 1 ms each it gives up with false.
    bool PollServerUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 2000; ++i) {
            server_->Poll();
            if (done()) return true;
            SleepMs(1);
        }
        return false;
    }
    bool ConsoleHas(const std::string& text) const { return console_.Text().find(text) != std::string::npos; }
    // A debugger that has passed the handshake.
    Peer Debugger() {
        // The order is fixed: the server greets, the debugger replies, and the server confirms
        // with three words. Waiting for kGreetingSize bytes avoids reading half a greeting. The
        // checks are EXPECT because ASSERT can't be used in a function that returns a value.
        Peer p = ConnectTo(port_);
        EXPECT_TRUE(PollServerUntil([&] { return OS_SocketPending(p.Get()) >= kGreetingSize; }));
        EXPECT_EQ(p.Receive(), Greeting());
        p.Send(ClientReply());
        EXPECT_TRUE(PollServerUntil([] { return Debug_IsConnected(); }));
        EXPECT_EQ(p.Receive(), Words({kServerWord1, kServerWord2, kServerReplySize}));
        return p;
    }
    // The header is four 32-bit words, 16 bytes, and its third word is the length of the whole
    // packet, header included. A payload of "abcd" therefore announces 20.
    static std::string Request(uint32_t command, const std::string& payload = "") {
        return Words({kDebugPacketMagic, kDebugPacketWord, uint32_t(16 + payload.size()), command}) + payload;
    }

    std::unique_ptr<qxServer> server_;
    int32_t port_ = 0;
};

TEST_F(NetDebugServer, ADebuggerServerEndedWithADebuggerConnectedListensAgainOnItsPort) {
    Start(NET_TCP);
    Peer p = Debugger();
    server_.reset();
    // An empty result within the wait stands for the closed connection.
    EXPECT_EQ(p.Receive(1000), "") << "the connection went with its server";
    server_ = std::make_unique<qxServer>(false);
    // The same port has to be free at once, though a debugger was connected when the first server
    // ended.
    EXPECT_EQ(server_->Start(NET_TCP, port_, 4, true), 0);
    Peer next = Debugger();
    EXPECT_EQ(server_->ClientCount(), 1);
}

TEST_F(NetDebugServer, ADebuggerLogsInToTheLinkAndItsRequestsReachTheLinkWithARewoundReply) {
    Start(NET_TCP);
    EXPECT_TRUE(server_->Listening()->m_debugger);
    Peer p = Debugger();
    // The -1 is the connection's id, as it has no entry in the socket table.
    EXPECT_TRUE(ConsoleHas("Client(-1) Connected: 127.0.0.1\n"));
    EXPECT_EQ(server_->ClientCount(), 1);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(Network_Entry(i), nullptr) << i;
    // The passed handshake stops the announcements once; a wrong login leaves this count at 0.
    EXPECT_EQ(Debug_LinkRecord().announcementStops, 1);
    EXPECT_TRUE(events_.empty());

    p.Send(Request(3, "abcd"));
    ASSERT_TRUE(PollServerUntil([] { return Debug_LinkRecord().packets == 1; }));
    // The record points at the server's own socket object, which is good only while this debugger
    // stays connected.
    qxSocket* client = Debug_LinkRecord().client;
    ASSERT_NE(client, nullptr);
    EXPECT_TRUE(client->m_debugger);
    EXPECT_EQ(client->m_id, -1);
    EXPECT_EQ(Debug_LinkRecord().length, 20);
    ASSERT_NE(client->m_reply, nullptr);
    EXPECT_EQ(client->m_reply->m_size, kDebugReplySize);
    EXPECT_EQ(client->m_reply->m_type, buffer_grow);

    // A reply left half built by the last request is started afresh.
    client->m_reply->Seek(0, 40);
    // Without a payload the packet is the bare header, hence the length of 16 below.
    p.Send(Request(9));
    ASSERT_TRUE(PollServerUntil([] { return Debug_LinkRecord().packets == 2; }));
    // The position was set to 40 before this request, so 0 shows that the buffer was rewound
    // before the link got it.
    EXPECT_EQ(Debug_LinkRecord().replyPosition, 0);
    EXPECT_EQ(Debug_LinkRecord().length, 16);
    EXPECT_TRUE(events_.empty());

    // Anything else on the connection is game data, reported with the connection's id.
    p.Send(Framed("hello"));
    ASSERT_TRUE(PollServerUntil([&] { return !events_.empty(); }));
    ASSERT_EQ(events_.size(), 1u);
    EXPECT_EQ(events_[0]["type"], NETWORK_EVENT_DATA);
    EXPECT_EQ(events_[0]["id"], -1);
    EXPECT_EQ(events_[0].bytes, "hello");
    // Still 2: the game's packet was not counted as a request.
    EXPECT_EQ(Debug_LinkRecord().packets, 2);
}

TEST_F(NetDebugServer, ADebuggerThatLeavesClearsTheLinkAndRaisesNoEvent) {
    Start(NET_TCP);
    Peer p = Debugger();
    // Paused first, so the check below shows that leaving also lifts the pause.
    Debug_SetPaused(true);
    p.Close();
    ASSERT_TRUE(PollServerUntil([] { return !Debug_IsConnected(); }));
    EXPECT_FALSE(Debug_IsPaused());
    EXPECT_EQ(Debug_LinkRecord().breakpointClears, 1);
    EXPECT_TRUE(ConsoleHas("Client(-1) Disconnected: 127.0.0.1\n"));
    EXPECT_EQ(server_->ClientCount(), 0);
    EXPECT_TRUE(events_.empty());

    // The place is free again for the next debugger.
    Peer again = Debugger();
    EXPECT_EQ(server_->ClientCount(), 1);
}

TEST_F(NetDebugServer, AWrongLoginIsClosedWithoutTellingTheLink) {
    Start(NET_TCP);
    Peer p = ConnectTo(port_);
    ASSERT_TRUE(PollServerUntil([&] { return OS_SocketPending(p.Get()) >= kGreetingSize; }));
    EXPECT_EQ(p.Receive(), Greeting());
    // Only the first word is off, by one, which is enough to fail the login.
    p.Send(Words({kClientWord1 + 1, kClientWord2, 16, 0}));
    ASSERT_TRUE(PollServerUntil([&] { return ConsoleHas("ERROR: login failed\n"); }));
    EXPECT_EQ(p.Receive(500), "");  // closed
    EXPECT_EQ(server_->ClientCount(), 0);
    EXPECT_FALSE(Debug_IsConnected());
    EXPECT_EQ(Debug_LinkRecord().announcementStops, 0);
    EXPECT_TRUE(events_.empty());
}

// Requests too short to hold their length and command never reach the link (eight bytes that
// begin like one wait for the rest of its header, and at the connect time-out are dropped); one
// whose header announces such a length, or more than the largest packet, ends the connection.
TEST_F(NetDebugServer, RequestsTooShortOrTooLongNeverReachTheLink) {
    // Static, so that the clock function below can use it without a capture.
    static int64_t now;
    // Assigned apart from the declaration, as a static's initializer would run only once even if
    // the test is repeated.
    now = 1000000;
    // Replaces the clock by one the test moves by hand, so the time-out comes without real
    // waiting.
    Network_Settings().now = [] { return now; };
    struct Case {
        const char* name;
        std::string bytes;
        bool closes;
    };
    // The last length, 2u << 20, is 2097152 bytes.
    const Case cases[] = {
        {"eight bytes alone", Words({kDebugPacketMagic, kDebugPacketWord}), false},
        {"announces 8 bytes", Words({kDebugPacketMagic, kDebugPacketWord, 8, 1}), true},
        {"announces 2 MB", Words({kDebugPacketMagic, kDebugPacketWord, 2u << 20, 1}), true},
    };
    Start(NET_TCP);
    // Every case logs in anew on the same server and ends with no client left, so the cases don't
    // disturb each other.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Peer p = Debugger();
        p.Send(c.bytes);
        if (c.closes) {
            ASSERT_TRUE(PollServerUntil([] { return !Debug_IsConnected(); }));
            EXPECT_EQ(p.Receive(500), "");
        } else {
            // Gives the eight bytes time to arrive. The clock stands still, so the poll has to
            // hold them without a message.
            SleepMs(50);
            server_->Poll();
            EXPECT_FALSE(ConsoleHas("a debugger packet of 8 bytes"));
            // The clock counts microseconds, so the milliseconds are multiplied by 1000 and one
            // more goes just past the limit: 100 ms would move it by 100001.
            now += int64_t(Network_Settings().connectTimeoutMs) * 1000 + 1;
            ASSERT_TRUE(PollServerUntil([&] { return ConsoleHas("a debugger packet of 8 bytes"); }));
            // The time-out drops the bytes but not the connection, so the test closes it itself.
            EXPECT_TRUE(Debug_IsConnected());
            p.Close();
            ASSERT_TRUE(PollServerUntil([] { return !Debug_IsConnected(); }));
        }
        EXPECT_EQ(Debug_LinkRecord().packets, 0);
        EXPECT_EQ(server_->ClientCount(), 0);
    }
    EXPECT_TRUE(events_.empty());
}

// Over UDP there is no handshake and no accepted connection. The listening socket itself plays the
// client towards the link and holds the reply buffer from the start.
TEST_F(NetDebugServer, AUdpDebuggerServerSendsRequestsToTheLinkAndDataToTheGame) {
    Start(NET_UDP);
    int32_t from = 0;
    Peer d = Datagrams(&from);
    EXPECT_NE(server_->Listening()->m_reply, nullptr);
    const std::string request = Request(3, "xy");
    OS_SocketSendTo(d.Get(), request.data(), request.size(), Loopback(), port_);
    ASSERT_TRUE(PollServerUntil([] { return Debug_LinkRecord().packets == 1; }));
    EXPECT_EQ(Debug_LinkRecord().client, server_->Listening());
    // 16 bytes of header plus the two of "xy".
    EXPECT_EQ(Debug_LinkRecord().length, 18);
    EXPECT_EQ(Debug_LinkRecord().replyPosition, 0);

    OS_SocketSendTo(d.Get(), "plain", 5, Loopback(), port_);
    ASSERT_TRUE(PollServerUntil([&] { return !events_.empty(); }));
    EXPECT_EQ(events_[0]["id"], 7);
    // The listening socket keeps the port of the last sender.
    EXPECT_EQ(server_->Listening()->m_port, from);
    EXPECT_EQ(events_[0].bytes, "plain");
    EXPECT_EQ(Debug_LinkRecord().packets, 1);
}

}  // namespace
