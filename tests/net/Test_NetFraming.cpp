// The receive side of a connection: how a byte stream becomes data events, whole packets,
// unframed runs and debugger packets, and what a peer's length can and cannot make us do.
#include "net/Test_NetSupport.h"

#include "core/Options_Runner.h"

namespace {

using namespace nettest;

// Feeds bytes from a plain peer into sockets of the runner's table and checks the data events that
// polling gives. A framed packet loses its header on the way, a debugger packet keeps its own, and
// bytes that cannot begin a header pass through as they came. The tests send through `far`, poll,
// and compare events_, which is cleared between the rounds of a loop so that counts and indexes
// start again. The hex dump and the error codes are checked at the end without a socket.
class NetFraming : public NetTest {};

struct StreamCase {
    const char* name;
    std::vector<std::string> pieces;  // sent one at a time, a poll after each
    std::vector<std::string> payloads;  // of the data events, in order
};

TEST_F(NetFraming, StreamsBecomeTheDataEventsTheProtocolPromises) {
    const std::string nonHeader = "ABCDEFGHIJKLmore-after-it";
    // The third word counts the whole packet: 12 bytes of header and the 8 of "dbg!tail" make 20.
    const std::string debugPacket = Words({kDebugPacketMagic, kDebugPacketWord, 20}) + "dbg!tail";
    const std::string whole = Framed("framed in pieces");
    std::vector<StreamCase> cases = {
        {"a stream that starts without a header is one unframed packet", {nonHeader}, {nonHeader}},
        {"a packet in pieces is delivered once, when complete",
         {whole.substr(0, 14), whole.substr(14, 5), whole.substr(19)},
         {"framed in pieces"}},
        {"two packets in one read are two events", {Framed("one") + Framed("two")}, {"one", "two"}},
        {"a debugger packet reaches the game whole", {debugPacket}, {debugPacket}},
        {"a debugger packet whose header is cut", {debugPacket.substr(0, 6), debugPacket.substr(6)}, {debugPacket}},
        {"five bytes are a five-byte packet", {"12345"}, {"12345"}},
        {"an empty payload is an event of size 0", {Framed("")}, {""}},
    };
    // A segment may end anywhere inside a header: the header waits for its rest, and the packet
    // behind it is read from the right place.
    static const char* const kCuts[] = {"cut 1", "cut 2", "cut 3", "cut 4", "cut 5", "cut 6",
                                        "cut 7", "cut 8", "cut 9", "cut 10", "cut 11"};
    // kCuts needs one name for each cut, here 1 to 11 for a 12-byte header, so it must grow with
    // the header. The names are literals because StreamCase keeps only the pointer, and a string
    // built in this loop would be gone when the case runs.
    for (size_t cut = 1; cut < kPacketHeaderSize; ++cut)
        cases.push_back({kCuts[cut - 1], {whole.substr(0, cut), whole.substr(cut) + Framed("after it")},
                         {"framed in pieces", "after it"}});
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.name);
        events_.clear();
        Peer far;
        const int32_t id = RawClient(&far);
        for (const std::string& piece : c.pieces) {
            far.Send(piece);
            // Gives the piece time to arrive, so that the poll reads it alone and not joined to
            // the next one.
            SleepMs(20);
            Network_Poll();
        }
        // The result is not looked at, because the exact count asserted next catches surplus
        // events as well as missing ones.
        PollForEvents(c.payloads.size(), 200);
        ASSERT_EQ(events_.size(), c.payloads.size());
        for (size_t i = 0; i < c.payloads.size(); ++i) {
            EXPECT_EQ(events_[i]["type"], NETWORK_EVENT_DATA);
            EXPECT_EQ(events_[i]["id"], id);
            EXPECT_EQ(events_[i].bytes, c.payloads[i]);
            EXPECT_EQ(events_[i]["size"], double(c.payloads[i].size()));
            EXPECT_EQ(events_[i].texts.at("ip"), "127.0.0.1");
        }
        // An empty payload still gives an event, but with -1 in place of a buffer id.
        if (c.payloads.back().empty()) {
            EXPECT_EQ(events_.back()["buffer"], -1);
        }
        Network_DestroySocket(id);
    }
}

TEST_F(NetFraming, TheStartOfAHeaderStillShortAtTheConnectTimeOutIsAnUnframedRun) {
    // Static, so that the lambda below can read it without a capture.
    static int64_t now;
    now = 1000000;
    Network_Settings().now = [] { return now; };
    Network_Settings().connectTimeoutMs = 100;
    // Five bytes hold the whole first word of the header and one byte of the second, so nothing
    // yet rules out a packet.
    const std::string start = Framed("x").substr(0, 5);
    // A socket of the table, and a client of a server, which is read only when it has bytes.
    Peer far;
    const int32_t socket = RawClient(&far);
    const int32_t port = FreePort();
    ASSERT_GE(Call("network_create_server_raw", {Num(NET_TCP), Num(port), Num(4)}), 0);
    Peer client = ConnectTo(port);
    ASSERT_TRUE(PollForEvents(1));  // the raw server's connection
    events_.clear();
    far.Send(start);
    client.Send(start);
    // The condition never holds, so this polls for the full 50 ms; the test's clock stands still
    // meanwhile.
    PollUntil([] { return false; }, 50);
    EXPECT_TRUE(events_.empty()) << "they may still become headers";
    // The clock counts microseconds: 101 ms passes the time-out of 100 ms.
    now += 101 * 1000;
    ASSERT_TRUE(PollForEvents(2));
    ASSERT_EQ(events_.size(), 2u);
    for (const Event& e : events_) {
        EXPECT_EQ(e["type"], NETWORK_EVENT_DATA);
        EXPECT_EQ(e.bytes, start);
    }
    EXPECT_NE(events_[0]["id"], events_[1]["id"]);
    // The order in which the two sockets are served is left open, so either event may be the table
    // socket's.
    EXPECT_TRUE(events_[0]["id"] == socket || events_[1]["id"] == socket);
}

TEST_F(NetFraming, APartialPacketWaitsInTheSocketAcrossFrames) {
    Peer far;
    RawClient(&far);
    const std::string packet = Framed(std::string(3000, 'x'));
    // Of the 3012 bytes, these are the header and 988 of the payload: the length is known, but the
    // packet is not complete.
    far.Send(packet.substr(0, 1000));
    PollUntil([] { return false; }, 30);
    EXPECT_TRUE(events_.empty());
    far.Send(packet.substr(1000));
    ASSERT_TRUE(PollForEvents(1));
    EXPECT_EQ(events_[0].bytes, std::string(3000, 'x'));
}

TEST_F(NetFraming, ADataEventsBufferIsGoneAfterTheEvent) {
    Peer far;
    RawClient(&far);
    far.Send(Framed("payload"));
    ASSERT_TRUE(PollForEvents(1));
    EXPECT_EQ(events_[0].bytes, "payload");
    // The fixture copied the bytes while the event ran; afterwards the id it was given no longer
    // finds a buffer.
    EXPECT_EQ(Buffer_Get(int32_t(events_[0]["buffer"])), nullptr);
}

// Added to the 12-byte header, 0xFFFFFFFF would wrap to 11 in 32 bits and look tiny. A payload of
// kMaxPacket is too long by just the header, since the cap covers both. The debugger length of 8
// is less than its own 12-byte header.
TEST_F(NetFraming, AnnouncedLengthsBeyondTheCapCloseTheConnection) {
    // Lengths that would wrap a 32-bit sum, that exceed the cap, and a debugger packet too short
    // ever to complete.
    const std::string headers[] = {
        Words({kPacketMagic, kPacketHeaderSize, 0xFFFFFFFFu}),
        Words({kPacketMagic, kPacketHeaderSize, uint32_t(kMaxPacket)}),
        Words({kDebugPacketMagic, kDebugPacketWord, 8}),
    };
    for (const std::string& header : headers) {
        events_.clear();
        Peer far;
        const int32_t id = RawClient(&far);
        far.Send(header + "some bytes");
        PollUntil([] { return false; }, 50);
        EXPECT_TRUE(events_.empty());
        EXPECT_NE(console_.Text().find("refused, connection closed"), std::string::npos);
        // The far side sees the close.
        EXPECT_EQ(far.Receive(500), "");
        // The refusal closes the socket but leaves its table entry, so the id can still be looked
        // up and is destroyed by the test.
        EXPECT_TRUE(Network_EntrySocket(id)->Gone());
        Network_DestroySocket(id);
    }
}

TEST_F(NetFraming, APacketUpToTheCapIsDelivered) {
    Peer far;
    RawClient(&far);
    // Header and payload together are exactly kMaxPacket, the largest packet accepted.
    const std::string payload(size_t(kMaxPacket - kPacketHeaderSize), 'p');
    // Sent from a second thread because so much data can fill the socket buffers, and the send
    // would then wait for the polling done here.
    std::thread writer([&] { far.Send(Framed(payload)); });
    ASSERT_TRUE(PollForEvents(1, 5000));
    writer.join();
    EXPECT_EQ(events_[0]["size"], double(payload.size()));
}

TEST_F(NetFraming, ALongUnframedRunIsHandedOverInPiecesNoLargerThanTheCap) {
    Peer far;
    RawClient(&far);
    const std::string run(size_t(kMaxPacket) + 5000, 'u');
    std::thread writer([&] { far.Send(run); });
    size_t total = 0;
    PollUntil([&] {
        // Summed afresh at each check, since the condition runs many times over the same events.
        // The wait is for bytes and not for a number of events, because how the run is split
        // depends on the reads.
        total = 0;
        for (const Event& e : events_) total += size_t(e["size"]);
        return total >= run.size();
    }, 5000);
    writer.join();
    EXPECT_EQ(total, run.size());
    for (const Event& e : events_) EXPECT_LE(e["size"], double(kMaxPacket));
}

TEST_F(NetFraming, TheNetworkTraceDumpsWhatIsWrittenAndDelivered) {
    g_Options.networkDebug = true;
    Peer far;
    const int32_t id = RawClient(&far);
    // The result counts the header: 12 + 3 = 15.
    EXPECT_EQ(Call("network_send_packet", {Num(id), Num(BufferOf("out")), Num(3)}), 15);
    EXPECT_EQ(far.Receive(), Framed("out"));
    far.Send(Framed("in"));
    ASSERT_TRUE(PollForEvents(1));
    g_Options.networkDebug = false;
    EXPECT_NE(console_.Text().find("WRI : 00000000 ::  6f 75 74\t o u t\n"), std::string::npos);
    // The received dump shows the packet with its header, 12 + 2 bytes, while the written line
    // above shows the three payload bytes.
    EXPECT_NE(console_.Text().find("RCV : 00000000 ::  de c0 ad de 0c 00 00 00 02 00 00 00 69 6e\t"), std::string::npos);
}

TEST(NetHexDump, RunsOfSixteenWithLettersAndDigitsShown) {
    TErrStreamConsole text;
    // 22 bytes: a full run of 16 and a second of 6 at offset 0x10. The newline and the minus sign
    // show as dots in the text column.
    const std::string bytes = "Ab1\n-0123456789abcdefZ";
    Network_HexDump(&text, reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size()));
    EXPECT_EQ(std::string(text.Text()),
              "00000000 ::  41 62 31 0a 2d 30 31 32 33 34 35 36 37 38 39 61\t A b 1 . . 0 1 2 3 4 5 6 7 8 9 a\n"
              "00000010 ::  62 63 64 65 66 5a\t b c d e f Z\n");
}

TEST(NetErrors, ErrnoValuesMapToTheProtocolsCodesAndTexts) {
    const std::pair<int, int32_t> cases[] = {
        {EAGAIN, 10035}, {EINPROGRESS, 10036}, {ECONNREFUSED, 10061}, {ETIMEDOUT, 10060},
        {EBADF, 10009},  {ENOTSOCK, 10038},    {EADDRINUSE, 10048},   {0, 0},
    };
    for (const auto& [err, code] : cases) EXPECT_EQ(OS_SocketErrorFromErrno(err), code) << err;
    qxtest::ConsoleCapture console;
    OS_SocketSetLastError(10061);
    Winsock_ReportError();
    OS_SocketSetLastError(10048);  // no line for codes without a text
    Winsock_ReportError();
    // The comparison is of the whole text, so it also proves that the second report printed
    // nothing.
    EXPECT_EQ(console.Text(), "Error (WSAECONNREFUSED): Connection refused.\n");
}

}  // namespace
