// The remote debugger's link over a real loopback connection: nothing listens unless asked,
// the server is bound to 127.0.0.1, requests are dispatched and answered, malformed ones are
// refused, breakpoints go only where an instruction starts, and the game is held and released.
#include <sys/socket.h>

#include <cstring>

#include "core/Debug_Console.h"
#include "data/Buffer_Core.h"
#include "net/Debug_Link.h"
#include "net/Test_NetSupport.h"

namespace {

using namespace nettest;

// A fake unit of bytecode, unit index 0: words 0, 1, 3 and 5 start instructions, 2 and 4 are
// operands.
constexpr uint64_t kUnit = uint64_t(1) << 32;
// SetUp fills word i with 0x1000 + i, so a test can tell from a word's value whether it still
// holds its own content or the break word 0xFFFF0000.
uint32_t g_code[6];
// Offsets are in bytes, four to a word, so word 3 is offset 12 and word 5 is offset 20.
bool IsStart(uint64_t offset) { return offset == 0 || offset == 4 || offset == 12 || offset == 20; }

// The high half of an address is the unit index plus one and the low half a byte offset, so kUnit
// + 12 gives &g_code[3]. An operand (kUnit + 8) or an offset past the end (kUnit + 24) gives null,
// so no pointer outside g_code is handed out.
uint8_t* FakeCodeWord(uint64_t address) {
    if ((address >> 32) != 1) return nullptr;
    const uint64_t offset = address & 0xFFFFFFFFu;
    return IsStart(offset) ? reinterpret_cast<uint8_t*>(g_code) + offset : nullptr;
}

DebugFrameView g_frame;
bool g_haveFrame = false;
// When there is no frame the view is left untouched, so the caller has to go by the returned bool.
bool FakeFrame(DebugFrameView* view) {
    if (g_haveFrame) *view = g_frame;
    return g_haveFrame;
}

// Records what the link asked of the game through the runner hooks; SetUp resets it, so the counts
// are per test.
struct RunnerSeen {
    bool held = false;
    int32_t roomsEntered = 0;
    int32_t restarts = 0;
};
RunnerSeen g_runner;
// Stands in for the interpreter's step state: the link reads and writes it through the two step
// hooks, and tests also set it directly.
DebugStep g_step;

// The third word is the length of the whole packet, the 16 header bytes included: a payload of one
// word gives 20.
std::string Request(uint32_t command, const std::string& payload = "") {
    return Words({kDebugPacketMagic, kDebugPacketWord, uint32_t(16 + payload.size()), command}) + payload;
}

// Low word first: kUnit + 4 becomes the words 4, 1.
std::string U64(uint64_t v) { return Words({uint32_t(v), uint32_t(v >> 32)}); }

// A count, then 12 bytes an entry: the 64-bit address and a word that is 1 to set the breakpoint
// or 0 to clear it. Two entries make a payload of 4 + 24 = 28 bytes.
std::string Breakpoints(std::initializer_list<std::pair<uint64_t, uint32_t>> entries) {
    std::string payload = Words({uint32_t(entries.size())});
    for (const auto& [address, set] : entries) payload += U64(address) + Words({set});
    return payload;
}

class DebugLink : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        Debug_ResetConsole();
        for (uint32_t i = 0; i < 6; ++i) g_code[i] = 0x1000 + i;
        g_haveFrame = false;
        g_runner = {};
        g_step = {};
        // The hooks are positional: find a code word, view the current frame, read the step state,
        // write the step state.
        Debug_InstallCodeHooks({FakeCodeWord, FakeFrame, [] { return g_step; }, [](const DebugStep& s) { g_step = s; }});
        DebugRunnerHooks runner;
        runner.hold = [](bool held) { g_runner.held = held; };
        runner.enterFirstRoom = [] { ++g_runner.roomsEntered; };
        runner.restart = [] { ++g_runner.restarts; };
        runner.waitAtStart = [] { g_runner.held = true; };
        Debug_InstallRunnerHooks(runner);
    }
    void TearDown() override {
        // The link is reset while the fake hooks are still installed; after that the options and
        // hooks go back to empty, so nothing set here reaches the next test.
        Debug_ResetLink();
        Debug_Options() = {};
        Debug_InstallCodeHooks({});
        Debug_InstallRunnerHooks({});
        Debug_ResetConsole();
        NetTest::TearDown();
    }
    void StartServer() {
        // Port 0 lets the system choose a free port, so the tests do not depend on a fixed one;
        // the number chosen is read back below.
        Debug_Options().serverPort = 0;
        Debug_InitRemoteInterface();
        ASSERT_TRUE(Debug_ServerExists());
        port_ = Debug_ServerPort();
        ASSERT_GT(port_, 0);
    }
    // The test and the link share one thread, so the link moves on only when ticked here. The
    // condition is tested after a tick, so at least one tick runs even if it already held; after
    // 2000 tries, a millisecond apart, it gives up with false.
    bool TickUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 2000; ++i) {
            Debug_Tick();
            if (done()) return true;
            SleepMs(1);
        }
        return false;
    }
    // Plays the client's half of the handshake. It waits until the whole greeting is pending so
    // that one Receive gets all of it, and the last Receive drains what the link sent on
    // connecting, so a test's first Receive sees the answer to its own request.
    Peer Debugger() {
        Peer p = ConnectTo(port_);
        EXPECT_TRUE(TickUntil([&] { return OS_SocketPending(p.Get()) >= kGreetingSize; }));
        EXPECT_EQ(p.Receive(), Greeting());
        p.Send(ClientReply());
        EXPECT_TRUE(TickUntil([] { return Debug_IsConnected(); }));
        p.Receive();
        return p;
    }
    // Sends a request and ticks until the link has handled it.
    void Send(const Peer& p, const std::string& request) {
        // The count is read before sending, so the wait is for this request and not an earlier
        // one. Refused requests are counted as packets too, which is why tests can send malformed
        // ones through here.
        const int32_t before = Debug_LinkRecord().packets;
        p.Send(request);
        EXPECT_TRUE(TickUntil([&] { return Debug_LinkRecord().packets > before; }));
    }
    bool ConsoleHas(const std::string& text) const { return console_.Text().find(text) != std::string::npos; }

    int32_t port_ = 0;
};

TEST_F(DebugLink, NothingListensUnlessAskedAndThenOnlyOnLoopback) {
    Debug_InitRemoteInterface();
    EXPECT_FALSE(Debug_ServerExists());
    EXPECT_EQ(Debug_ServerPort(), -1);
    Debug_Tick();  // inert without a server

    StartServer();
    // The listening socket's own address is 127.0.0.1, not every interface.
    sockaddr_in bound{};
    socklen_t size = sizeof bound;
    // The address is asked of the system for the socket itself, not taken from the link's own
    // account of it.
    ASSERT_EQ(getsockname(Debug_ServerSocket()->m_handle, reinterpret_cast<sockaddr*>(&bound), &size), 0);
    EXPECT_EQ(bound.sin_addr.s_addr, Loopback());
    EXPECT_EQ(int32_t(ntohs(bound.sin_port)), port_);
}

TEST_F(DebugLink, UnknownCommandsAreReportedAndNotAnswered) {
    StartServer();
    Peer p = Debugger();
    // The console shows the command as a signed number, so 0xFFFFFFFF is expected as -1.
    for (uint32_t command : {5u, 0u, 20u, 0xFFFFFFFFu}) {
        Send(p, Request(command));
        EXPECT_TRUE(ConsoleHas("ProcessDebugPacket called with unknown command " + std::to_string(int32_t(command)) + "\n"))
            << command;
    }
    EXPECT_EQ(p.Receive(50), "");
}

TEST_F(DebugLink, ABatchIsAnsweredWithItsCountAndAForgedCountIsRefused) {
    StartServer();
    Peer p = Debugger();
    // An empty batch is still answered: a 16-byte packet whose last word is the count, 0.
    Send(p, Request(19, Words({0})));
    EXPECT_EQ(p.Receive(), Words({kDebugPacketMagic, 16, 19, 0}));

    const int32_t refused = Debug_LinkRecord().refused;
    // None of these payloads holds the entries it claims. 0x40000000 entries of four bytes would
    // come to 2^32, which is 0 in 32 bits, so such a count must not be judged by a wrapped
    // product. The last request has no count at all.
    Send(p, Request(19, Words({0x40000000})));
    Send(p, Request(19, Words({0xFFFFFFFF})));
    Send(p, Request(19));
    EXPECT_EQ(Debug_LinkRecord().refused, refused + 3);
    EXPECT_EQ(p.Receive(50), "");
    // A refused request does not cost the debugger its connection.
    EXPECT_TRUE(Debug_IsConnected());
}

TEST_F(DebugLink, MalformedRequestsHandedDirectlyAreRefusedWithoutReadingPastThem) {
    IBuffer reply(64, buffer_grow, 1);
    const std::string full = Request(9, Breakpoints({{kUnit + 4, 1}}));
    // Every cut of a breakpoint request, and lengths below the header or above the cap.
    for (size_t n = 0; n < full.size(); ++n) {
        // The copy is exactly n bytes long, so a read past the cut would leave the allocation
        // instead of finding the rest of the request.
        std::vector<uint8_t> bytes(full.begin(), full.begin() + std::ptrdiff_t(n));
        // The length field takes bytes 8 to 11. Setting it to n makes the header agree with the
        // cut, so the refusal has to come from the missing content and not from a mismatched
        // length; shorter cuts do not hold the whole field.
        if (n >= 12) std::memcpy(bytes.data() + 8, &n, 4);
        ProcessDebugPacket(nullptr, &reply, bytes.data(), int32_t(n));
        EXPECT_EQ(Debug_BreakpointCount(), 0) << n;
    }
    const std::vector<uint8_t> bytes(full.begin(), full.end());
    // The length passed is one byte over the cap of 1 MiB while the buffer has 32 bytes, so the
    // refusal must come before anything is read by that length.
    ProcessDebugPacket(nullptr, &reply, bytes.data(), (1 << 20) + 1);
    EXPECT_EQ(Debug_BreakpointCount(), 0);
    // The uncut request is accepted, which shows that the cuts were refused for being cut.
    ProcessDebugPacket(nullptr, &reply, bytes.data(), int32_t(bytes.size()));
    EXPECT_EQ(Debug_BreakpointCount(), 1);
}

TEST_F(DebugLink, BreakpointsGoOnlyWhereAnInstructionStartsAndOnceEach) {
    StartServer();
    Peer p = Debugger();
    // Forged places: an operand word, past the unit, another unit, an odd offset, a raw pointer.
    Send(p, Request(9, Breakpoints({{kUnit + 8, 1}, {kUnit + 24, 1}, {2 * kUnit + 4, 1}, {kUnit + 6, 1},
                                     {reinterpret_cast<uintptr_t>(g_code), 1}, {0, 1}})));
    EXPECT_EQ(Debug_BreakpointCount(), 0);
    // Three entries but two places: the repeated kUnit + 4 takes no second slot.
    Send(p, Request(9, Breakpoints({{kUnit + 4, 1}, {kUnit + 4, 1}, {kUnit + 12, 1}})));
    EXPECT_EQ(Debug_BreakpointCount(), 2);
    // Each tick ends with the break words in the code, the real words saved.
    EXPECT_EQ(g_code[1], 0xFFFF0000u);
    EXPECT_EQ(g_code[3], 0xFFFF0000u);
    EXPECT_EQ(g_code[0], 0x1000u);
    // This takes the break words out of the code but keeps the breakpoints in the table, so
    // Debug_InsertBreakpoints can write them again below.
    Debug_RemoveBreakpoints();
    EXPECT_EQ(g_code[1], 0x1001u);
    EXPECT_EQ(g_code[3], 0x1003u);
    // Clearing one while the break words are in the code puts its word back at once.
    Debug_InsertBreakpoints();
    IBuffer reply(64, buffer_grow, 1);
    // Nothing is set at kUnit + 20, so clearing it must change nothing. The request is handed over
    // directly, so no tick comes between the clearing and the checks.
    const std::string clear = Request(9, Breakpoints({{kUnit + 12, 0}, {kUnit + 20, 0}}));
    ProcessDebugPacket(nullptr, &reply, reinterpret_cast<const uint8_t*>(clear.data()), int32_t(clear.size()));
    EXPECT_EQ(g_code[3], 0x1003u);
    EXPECT_EQ(g_code[1], 0xFFFF0000u);
    // So does a disconnection, which clears them all.
    p.Close();
    EXPECT_TRUE(TickUntil([] { return !Debug_IsConnected(); }));
    EXPECT_EQ(Debug_BreakpointCount(), 0);
    for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(g_code[i], 0x1000 + i) << i;
}

TEST_F(DebugLink, TheTableHoldsTwoHundredAndFiftyFiveBreakpoints) {
    // A unit whose every word starts an instruction.
    static uint32_t words[300];
    // The unit has 300 words, more than the 256 asked for, so what stops the last breakpoint is
    // the table's size and not the unit's end.
    Debug_InstallCodeHooks({[](uint64_t a) -> uint8_t* {
                                const uint64_t offset = a - kUnit;
                                return (a >> 32) == 1 && offset % 4 == 0 && offset < sizeof words
                                           ? reinterpret_cast<uint8_t*>(words) + offset
                                           : nullptr;
                            },
                            nullptr, nullptr, nullptr});
    // One entry more than the table holds: the first 255 are kept and the 256th is dropped, so
    // words[254] gets the break word and words[255] stays 0.
    std::string payload = Words({256});
    for (uint32_t i = 0; i < 256; ++i) payload += U64(kUnit + 4 * i) + Words({1});
    const std::string request = Request(9, payload);
    IBuffer reply(64, buffer_grow, 1);
    ProcessDebugPacket(nullptr, &reply, reinterpret_cast<const uint8_t*>(request.data()), int32_t(request.size()));
    EXPECT_EQ(Debug_BreakpointCount(), 255);
    Debug_InsertBreakpoints();
    EXPECT_EQ(words[254], 0xFFFF0000u);
    EXPECT_EQ(words[255], 0u);
    Debug_RemoveBreakpoints();
    Debug_ClearAllBreakpoints();
}

TEST_F(DebugLink, PauseRunAndStepHoldAndReleaseTheGame) {
    StartServer();
    Peer p = Debugger();
    Send(p, Request(3));
    EXPECT_TRUE(Debug_IsPaused());
    EXPECT_TRUE(g_runner.held);
    Send(p, Request(4));
    EXPECT_FALSE(Debug_IsPaused());
    EXPECT_FALSE(g_runner.held);

    // A step from a running frame remembers where it began; pause keeps the step mode.
    g_haveFrame = true;
    static const char source[] = "src";
    g_frame = {source, 7, 2};
    // The payload word is the step mode. The request also releases the game, and the link copies
    // source, line and depth from the frame that FakeFrame reports.
    Send(p, Request(6, Words({1})));
    EXPECT_FALSE(Debug_IsPaused());
    EXPECT_EQ(g_step.mode, 1);
    EXPECT_EQ(g_step.source, source);
    EXPECT_EQ(g_step.line, 7);
    EXPECT_EQ(g_step.depth, 2);
    // Pausing during a step drops the place where the step began, so source becomes null and line
    // -1, while the mode stays.
    Send(p, Request(3));
    EXPECT_TRUE(Debug_IsPaused());
    EXPECT_EQ(g_step.mode, 1);
    EXPECT_EQ(g_step.source, nullptr);
    EXPECT_EQ(g_step.line, -1);
    // The wait ends at once for a pending step.
    EXPECT_EQ(Debug_WaitWhilePaused(), 1);

    // Without a frame a step starts nowhere, at depth 0; a step request cut short does nothing.
    g_haveFrame = false;
    Send(p, Request(6, Words({0})));
    EXPECT_EQ(g_step.mode, 0);
    EXPECT_EQ(g_step.source, nullptr);
    EXPECT_EQ(g_step.depth, 0);
    // Set by hand to a value no request here has sent, so that finding it unchanged shows the
    // request without its mode word was not applied.
    g_step.mode = 2;
    Send(p, Request(6));
    EXPECT_EQ(g_step.mode, 2);
    Send(p, Request(14));
    EXPECT_EQ(g_runner.restarts, 1);
}

TEST_F(DebugLink, TheWaitEndsOnRunAndOnDisconnection) {
    StartServer();
    Peer p = Debugger();
    // Sent through the peer and not the fixture's Send, which would tick and use up the request;
    // the wait itself must find it. It has to be sent first because the wait runs on this thread.
    p.Send(Request(4));
    EXPECT_EQ(Debug_WaitWhilePaused(), 0);
    EXPECT_FALSE(Debug_IsPaused());
    p.Close();
    EXPECT_EQ(Debug_WaitWhilePaused(), 0);
    EXPECT_FALSE(Debug_IsConnected());
    EXPECT_TRUE(ConsoleHas("Client(-1) Disconnected"));
    EXPECT_TRUE(ConsoleHas("Debugger connected\n"));
    EXPECT_TRUE(ConsoleHas("Debugger disconnected\n"));
    EXPECT_TRUE(Debug_FramePacing());
}

TEST_F(DebugLink, ClosingTheLinkLeavesNoDebuggerConnectedAndNothingQueuedForIt) {
    StartServer();
    Peer p = Debugger();
    Debug_AddConsoleOutput("for the debugger\n");
    // The text was queued but never sent, as no tick ran after it; the reset has to discard it.
    Debug_ResetLink();
    EXPECT_FALSE(Debug_ServerExists());
    EXPECT_FALSE(Debug_IsConnected()) << "a runtime error would go to it, not to its dialog";
    EXPECT_EQ(Debug_TakeConsoleOutput(), "");
}

TEST_F(DebugLink, WaitAtStartNeedsAServer) {
    int32_t taken = 0;
    // The listener must stay alive for the whole test, since it is what keeps the port taken.
    const Peer other = Listener(&taken);
    Debug_Options().waitAtStart = true;
    Debug_Options().serverPort = taken;  // the port is taken: no server, so nothing waits
    Debug_InitRemoteInterface();
    EXPECT_FALSE(Debug_ServerExists());
    EXPECT_FALSE(Debug_IsPaused());
    EXPECT_FALSE(g_runner.held);
}

TEST_F(DebugLink, WaitAtStartEntersNoRoomUntilTheDebuggerRuns) {
    // Set before the server starts, because the pause is already in force when StartServer
    // returns.
    Debug_Options().waitAtStart = true;
    StartServer();
    EXPECT_TRUE(Debug_IsPaused());
    EXPECT_TRUE(g_runner.held);
    Peer p = Debugger();
    // Being connected is not enough to enter the room, however many ticks pass; it takes the run
    // request.
    for (int i = 0; i < 5; ++i) Debug_Tick();
    EXPECT_EQ(g_runner.roomsEntered, 0);
    Send(p, Request(4));
    EXPECT_EQ(g_runner.roomsEntered, 1);
    EXPECT_FALSE(Debug_IsPaused());
    // A further tick shows that the room is entered once and not on every tick after the release.
    Debug_Tick();
    EXPECT_EQ(g_runner.roomsEntered, 1);
}

TEST_F(DebugLink, ThePickedInstanceIsReported) {
    StartServer();
    Peer p = Debugger();
    Send(p, Request(15));
    // No instance has been picked, and the answer for that is 0xFFFFFFFF, -1 as a signed word.
    EXPECT_EQ(p.Receive(), Words({kDebugPacketMagic, 16, 15, 0xFFFFFFFF}));
}

TEST_F(DebugLink, TheAnnouncementGoesToLoopbackUntilADebuggerConnects) {
    int32_t listen = 0;
    Peer far = Datagrams(&listen);
    Debug_Options().pingPort = listen;
    StartServer();
    Debug_Tick();
    const std::string datagram = far.Receive(2000);
    // The three words take 12 bytes and the text 8, the numbers that the second and third words
    // carry.
    EXPECT_EQ(datagram, Words({0xDEADC0DE, 12, 8}) + "VnA:Ping");
    EXPECT_TRUE(ConsoleHas("PingIP 127.0.0.1 Port:" + std::to_string(listen) + "\n"));
    Peer p = Debugger();
    EXPECT_TRUE(ConsoleHas("DebuggerDestroyIPSocket"));
    SleepMs(600);
    Debug_Tick();
    // Drains announcements sent before the debugger connected; silence is checked only for the
    // wait and tick that follow.
    while (!far.Receive(20).empty()) {
    }
    SleepMs(600);
    Debug_Tick();
    EXPECT_EQ(far.Receive(50), "");
}

TEST_F(DebugLink, AModalDialogIsServedFromASecondThread) {
    StartServer();
    Peer p = Debugger();
    DebugLink_BeginModal();
    // This thread does not tick while the modal state lasts, so the answer can only come from the
    // link's own thread. It is collected before the modal state ends, and checked after.
    p.Send(Request(19, Words({0})));
    const std::string answer = p.Receive(2000);
    DebugLink_EndModal();
    EXPECT_EQ(answer, Words({kDebugPacketMagic, 16, 19, 0}));
}

TEST_F(DebugLink, TheFrameStatusEchoesItsTagAndSwitchesThePacing) {
    StartServer();
    bool pacing = true;
    static bool* seen = &pacing;
    DebugRunnerHooks runner;
    runner.pace = [](bool on) { *seen = on; };
    Debug_InstallRunnerHooks(runner);
    Debug_Options().consoleForwarding = true;
    Debug_AddConsoleOutput("line\n");
    IBuffer reply(64, buffer_grow, 1);
    // The first payload word is the tag to echo; the second switches the pacing: 2 turns it off
    // here, and 0 turns it on again below.
    const std::string request = Request(1, Words({0x54414731, 2}));
    // The reply buffer is reused, so it is rewound before each request, and the cursor afterwards
    // gives the length of the reply.
    const auto serve = [&](const std::string& r) {
        reply.Seek(0, 0);
        ProcessDebugPacket(nullptr, &reply, reinterpret_cast<const uint8_t*>(r.data()), int32_t(r.size()));
        return std::string(reinterpret_cast<const char*>(reply.m_pData), size_t(reply.m_cursor));
    };
    // Paused no, the tag, an average of 0 over no frames, memory (0 here: compared apart),
    // reserved, the console text,
    // and the profile block of a profiler that counted no frame.
    const std::string expected = Words({kDebugPacketMagic, 0, 1, 0, 0x54414731, 0, 0, 0, 0, 6}) +
                                 std::string("line\n\0", 6) + Words({0});
    std::string got = serve(request);
    // Ten words, six bytes of text and one word make 50 bytes. The length is asserted first
    // because the comparisons below cut the reply at fixed offsets: 8 to 23 for the command, pause
    // flag, tag and average, 24 for the memory, and 28 onwards for the rest.
    ASSERT_EQ(got.size(), expected.size());
    EXPECT_EQ(got.substr(8, 16), expected.substr(8, 16));
    EXPECT_EQ(got.substr(28), expected.substr(28));
    uint32_t memory = 0;
    std::memcpy(&memory, got.data() + 24, 4);
    EXPECT_GT(memory, 0u) << "the game's memory in use";
    EXPECT_FALSE(pacing);
    EXPECT_FALSE(Debug_FramePacing());
    // The console text went with the first reply; a request cut short answers nothing.
    EXPECT_EQ(serve(Request(1, Words({7, 0}))).substr(36, 5), std::string("\x01\0\0\0\0", 5));
    // The reply above had a text length of 1, the terminator alone, and its request's second word,
    // 0, turned the pacing back on.
    EXPECT_TRUE(pacing);
    const int32_t refused = Debug_LinkRecord().refused;
    // The tag is there but the pacing word is missing, so the request is refused.
    serve(Request(1, Words({7})));
    EXPECT_EQ(Debug_LinkRecord().refused, refused + 1);
    // Frames ticked since: their average.
    for (int i = 0; i < 3; ++i) Debug_Tick();
    EXPECT_EQ(Debug_TakeAverageFrameRate(), 0);
    EXPECT_EQ(Debug_TakeAverageFrameRate(), 0);

    // Without "-debugconsole" the console's text is not sent.
    Debug_Options().consoleForwarding = false;
    Debug_AddConsoleOutput("hidden\n");
    // The length at byte 36 is 1 and the terminator follows, so the client gets an empty text and
    // not "hidden".
    EXPECT_EQ(serve(request).substr(36, 5), std::string("\x01\0\0\0\0", 5));
}

}  // namespace
