// Reliable UDP on loopback with a clock the test moves: duplicates, checksums, resend pacing,
// the exchange of acknowledgements, plain receivers, and what a flood of senders can make the
// runner keep.
#include "net/Test_NetSupport.h"

#include "core/Crc32.h"
#include "net/Net_Reliable.h"

namespace {

using namespace nettest;

// Sets reliable UDP sockets of the runner against plain datagram peers and against each other,
// with g_now as their clock in microseconds. A test builds datagrams by hand with Datagram, calls
// Frame so that the runner reads and answers, and collects the answers with Drain. Advance moves
// the clock between frames, so seconds of resending and acknowledging pass in little real time.
// The resend and peer counts then show what the runner still keeps.
int64_t g_now = 0;
int64_t FakeNow() { return g_now; }

class NetReliable : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        // g_now is a global, so each test starts it again from the same value.
        g_now = 1000000;
        Network_Settings().now = FakeNow;
    }
    // A bound UDP socket of the table, reliable when asked; its port in *port.
    int32_t Socket(bool reliable, int32_t* port) {
        *port = FreePort(false);
        const int32_t id = int32_t(Call("network_create_socket_ext", {Num(NET_UDP), Num(*port)}));
        EXPECT_GE(id, 0);
        if (reliable) {
            // Option 2 makes the socket reliable. Without it, arriving datagrams go to the game
            // whole, header included.
            EXPECT_EQ(Call("network_set_config", {Num(2), Num(id)}), 0);
        }
        return id;
    }
    double Send(int32_t id, int32_t port, const std::string& payload) {
        return Call("network_send_udp", {Num(id), Str("127.0.0.1"), Num(port), Num(BufferOf(payload)), Num(double(payload.size()))});
    }
    void Advance(double seconds) { g_now += int64_t(seconds * 1000000); }
    // Lets datagrams on loopback arrive, then polls once.
    void Frame() {
        // A real wait for the loopback; g_now does not move, so a frame by itself makes no resend
        // or acknowledgement due.
        SleepMs(5);
        Network_Poll();
    }
    // Every datagram waiting at a plain peer.
    static std::vector<std::string> Drain(const Peer& p) {
        std::vector<std::string> got;
        // Stops at the first empty answer, which is what 20 ms without a datagram gives.
        for (std::string d; !(d = p.Receive(20)).empty();) got.push_back(d);
        return got;
    }
    // Builds checksum, type and sequence as three words, with the body from byte 12. The checksum
    // covers everything from byte 4 on, so it is computed last and written over the 0 that held
    // its place.
    static std::string Datagram(uint8_t type, uint32_t sequence, const std::string& body) {
        std::string d = Words({0, type, sequence}) + body;
        uint8_t crc[4];
        Net_WriteWord(crc, Crc32_Bytes(d.data() + 4, d.size() - 4));
        d.replace(0, 4, reinterpret_cast<const char*>(crc), 4);
        return d;
    }
};

TEST_F(NetReliable, ADataDatagramIsNumberedChecksummedAndDeliveredOnce) {
    int32_t port = 0, farPort = 0;
    Socket(true, &port);
    Peer far = Datagrams(&farPort);
    const std::string d = Datagram(RELY_DATA, 77, "payload");
    // The same number twice: the second copy must be dropped with a console line and without an
    // event.
    for (int i = 0; i < 2; ++i) OS_SocketSendTo(far.Get(), d.data(), d.size(), Loopback(), port);
    Frame();
    Frame();
    ASSERT_EQ(events_.size(), 1u);
    EXPECT_EQ(events_[0].bytes, "payload");
    EXPECT_EQ(events_[0]["port"], farPort);
    EXPECT_NE(console_.Text().find("Already received packet 77 from 127.0.0.1:" + std::to_string(farPort) + "\n"),
              std::string::npos);

    std::string damaged = Datagram(RELY_DATA, 78, "payload");
    // Byte 14 is the third of the payload, changed after the checksum was made, so the two no
    // longer agree.
    damaged[14] ^= 1;
    OS_SocketSendTo(far.Get(), damaged.data(), damaged.size(), Loopback(), port);
    // A plain datagram has no sequence: its body starts at byte 8, behind checksum and type.
    const std::string plain = Words({0, RELY_PLAIN}) + "plain";
    std::string typed = plain;
    Net_WriteWord(reinterpret_cast<uint8_t*>(typed.data()), Crc32_Bytes(typed.data() + 4, typed.size() - 4));
    OS_SocketSendTo(far.Get(), typed.data(), typed.size(), Loopback(), port);
    // The checksum is right here, so the datagram gets as far as the check of its type.
    const std::string unknown = Datagram(9, 79, "");
    OS_SocketSendTo(far.Get(), unknown.data(), unknown.size(), Loopback(), port);
    OS_SocketSendTo(far.Get(), "short", 5, Loopback(), port);
    Frame();
    // Of the four datagrams just sent, only the plain one becomes an event.
    ASSERT_EQ(events_.size(), 2u);
    EXPECT_EQ(events_[1].bytes, "plain");
    EXPECT_NE(console_.Text().find("RELY: crc on incoming packet from 127.0.0.1:" + std::to_string(farPort) +
                                   " does not match, discarding!\n"),
              std::string::npos);
    EXPECT_NE(console_.Text().find("(unknown type).  discarding!\n"), std::string::npos);

    // The receiver acknowledges both numbers once a second has passed.
    Drain(far);
    Advance(1.1);
    Frame();
    const std::vector<std::string> acks = Drain(far);
    ASSERT_EQ(acks.size(), 1u);
    EXPECT_EQ(acks[0].substr(4, 4), Words({RELY_ACKS}));
    // Number 77 came twice but is acknowledged once, and neither the damaged 78 nor the unknown 79
    // is listed.
    EXPECT_EQ(acks[0].substr(12), Words({77}));
}

TEST_F(NetReliable, UnacknowledgedDatagramsAreResentEveryThreeSecondsOnePerFrame) {
    int32_t port = 0, farPort = 0;
    const int32_t id = Socket(true, &port);
    Peer far = Datagrams(&farPort);
    EXPECT_EQ(Send(id, farPort, "one"), 3);
    EXPECT_EQ(Send(id, farPort, "two"), 3);
    // Also empties the peer, so that whatever is drained later is a resend.
    EXPECT_EQ(Drain(far).size(), 2u);
    Advance(2.9);
    Frame();
    EXPECT_TRUE(Drain(far).empty());
    // 2.9 + 0.2 = 3.1 seconds: both datagrams are now due, and they go out in two frames, oldest
    // first.
    Advance(0.2);
    Frame();
    EXPECT_EQ(Drain(far).size(), 1u);  // one resend per frame
    Frame();
    const std::vector<std::string> second = Drain(far);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].substr(12), "two");

    // A peer that never answers is given up after its resends.
    for (int i = 0; i < kRelyMaxResends + 2; ++i) {
        Advance(3.1);
        Frame();
        Frame();
    }
    // Each round runs two frames because two datagrams wait and one is resent per frame; with the
    // rounds over, both have been dropped.
    EXPECT_EQ(Rely_ResendCount(), 0);
}

TEST_F(NetReliable, TwoPeersExchangeAcknowledgementsAboutEverySecond) {
    int32_t portA = 0, portB = 0;
    const int32_t a = Socket(true, &portA);
    Socket(true, &portB);
    EXPECT_EQ(Send(a, portB, "hello"), 5);
    Frame();
    ASSERT_EQ(events_.size(), 1u);
    EXPECT_EQ(events_[0].bytes, "hello");
    EXPECT_EQ(Rely_ResendCount(), 1);
    // B acknowledges and A's entry goes; from then on each side's acknowledgement is
    // acknowledged by the other's, so only the newest one or two wait at any time.
    Advance(1.1);
    // The first frame lets B send its acknowledgement, the second lets A read it.
    Frame();
    Frame();
    // The count covers both sockets: the entry left is B's acknowledgement, no longer "hello".
    EXPECT_EQ(Rely_ResendCount(), 1);
    for (int second = 0; second < 6; ++second) {
        Advance(1.1);
        Frame();
        Frame();
        EXPECT_GE(Rely_ResendCount(), 1) << second;
        EXPECT_LE(Rely_ResendCount(), 2) << second;
    }
    EXPECT_EQ(events_.size(), 1u);  // acknowledgements never reach the game
}

TEST_F(NetReliable, APlainReceiverGetsTheWholeDatagram) {
    int32_t portA = 0, portB = 0;
    const int32_t a = Socket(true, &portA);
    Socket(false, &portB);
    EXPECT_EQ(Send(a, portB, "body"), 4);
    Frame();
    ASSERT_EQ(events_.size(), 1u);
    // 12 bytes of header and 4 of body. The send itself returned 4, the payload alone.
    EXPECT_EQ(events_[0]["size"], 16);
    EXPECT_EQ(events_[0].bytes.substr(12), "body");
    EXPECT_EQ(events_[0].bytes.substr(4, 8), Words({RELY_DATA, 1}));
}

TEST_F(NetReliable, ASendOfNothingGivesMinusFour) {
    int32_t port = 0, farPort = 0;
    const int32_t id = Socket(true, &port);
    Peer far = Datagrams(&farPort);
    EXPECT_EQ(Send(id, farPort, ""), -4);
    // The datagram goes out all the same, so a negative result here does not mean that nothing was
    // sent.
    EXPECT_EQ(Drain(far).size(), 1u);
}

TEST_F(NetReliable, AnAcknowledgementCancelsOnlyWhatWentToItsSender) {
    int32_t port = 0, farPort = 0, otherPort = 0;
    const int32_t id = Socket(true, &port);
    Peer far = Datagrams(&farPort), other = Datagrams(&otherPort);
    Send(id, farPort, "x");  // sequence 1
    // Names the right sequence but comes from the port of `other`, so the entry for farPort must
    // stay.
    const std::string spoof = Datagram(RELY_ACKS, 500, Words({1}));
    OS_SocketSendTo(other.Get(), spoof.data(), spoof.size(), Loopback(), port);
    Frame();
    EXPECT_EQ(Rely_ResendCount(), 1);
    const std::string ack = Datagram(RELY_ACKS, 501, Words({1}));
    OS_SocketSendTo(far.Get(), ack.data(), ack.size(), Loopback(), port);
    Frame();
    EXPECT_EQ(Rely_ResendCount(), 0);
}

TEST_F(NetReliable, TheRingIsFlushedBeforeItWraps) {
    int32_t port = 0, farPort = 0;
    Socket(true, &port);
    Peer far = Datagrams(&farPort);
    for (uint32_t n = 1; n <= 300; ++n) {
        const std::string d = Datagram(RELY_DATA, n, "p");
        OS_SocketSendTo(far.Get(), d.data(), d.size(), Loopback(), port);
        // Reads every 50 datagrams, so that the socket's receive buffer need not hold all 300.
        if (n % 50 == 0) Frame();
    }
    Frame();
    EXPECT_EQ(events_.size(), 300u);
    std::vector<uint32_t> acked;
    for (const std::string& d : Drain(far))
        for (size_t at = 12; at + 4 <= d.size(); at += 4) acked.push_back(Net_ReadWord(reinterpret_cast<const uint8_t*>(d.data() + at)));
    // The clock never moves in this test, so only the full ring can have caused the sending; the
    // other 300 - 254 = 46 numbers still wait.
    ASSERT_EQ(acked.size(), 254u);  // one full ring went out without waiting for the second
    for (uint32_t i = 0; i < acked.size(); ++i) EXPECT_EQ(acked[i], i + 1);
}

TEST_F(NetReliable, AFloodOfSendersStaysWithinTheCaps) {
    int32_t port = 0;
    Socket(true, &port);
    // Keeps every sender open, so that each has a port of its own and counts as a separate peer.
    std::vector<Peer> senders;
    for (int i = 0; i < 150; ++i) {
        int32_t p = 0;
        senders.push_back(Datagrams(&p));
        const std::string d = Datagram(RELY_DATA, uint32_t(i + 1), "f");
        OS_SocketSendTo(senders.back().Get(), d.data(), d.size(), Loopback(), port);
        if (i % 20 == 0) Frame();
    }
    Frame();
    EXPECT_EQ(Rely_PeerCount(), kRelyMaxPeers);
    // Past the cap, a new sender's datagram is dropped without an event.
    EXPECT_EQ(int32_t(events_.size()), kRelyMaxPeers);
    for (int second = 0; second < 40; ++second) {
        Advance(1.0);
        Frame();
        EXPECT_LE(Rely_ResendCount(), kRelyMaxResendEntries);
    }
    // Idle peers are forgotten, making room for new senders.
    EXPECT_EQ(Rely_PeerCount(), 0);
}

TEST_F(NetReliable, TheOldestWaitingDatagramGivesWayWhenTheListIsFull) {
    int32_t port = 0, farPort = 0;
    const int32_t id = Socket(true, &port);
    Peer far = Datagrams(&farPort);
    // The clock stands still, so nothing is resent or given up and only the cap limits the list.
    // Sequences start at 1, so those kept are 101 to kRelyMaxResendEntries + 100.
    for (int i = 0; i < kRelyMaxResendEntries + 100; ++i) Send(id, farPort, "k");
    EXPECT_EQ(Rely_ResendCount(), kRelyMaxResendEntries);
    // The first 100 numbers are gone: acknowledging number 1 cancels nothing, 101 does.
    const std::string ack = Datagram(RELY_ACKS, 9000, Words({1, 101}));
    OS_SocketSendTo(far.Get(), ack.data(), ack.size(), Loopback(), port);
    Frame();
    EXPECT_EQ(Rely_ResendCount(), kRelyMaxResendEntries - 1);
}

}  // namespace
