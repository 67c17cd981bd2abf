// The network layer as a game in the real `runner` meets a peer in this process, over loopback:
// packets whose headers a segment boundary cuts, a burst of joins, and a server made again on the
// port of one it ended.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "common/Test_BytecodeGame.h"
#include "net/Test_NetSupport.h"

namespace {

using namespace bytecodegame;
using nettest::Peer;

// A listing that skips to the event's end unless async_load's "type" is `type`.
std::string OnlyOfType(int32_t type) {
    return AsyncValue("type") + "push.i " + std::to_string(type) + "\nset.i.v eq\nbf done\n";
}
constexpr char kEnd[] = "done: exit.i\n";

RunnerProcess Play(const std::vector<EventCode>& events) {
    ObjectCode object;
    object.name = "obj_net";
    object.events = events;
    GameCode game;
    game.objects = {object};
    return RunnerProcess(Image(game));
}

// Shows each data event as "data <size> <text of its buffer>".
const EventCode kShowData = {
    7, 68,
    OnlyOfType(NETWORK_EVENT_DATA) +
        Show(Joined({{"data ", AsyncValue("size")},
                     {" ", Number(13) + AsyncValue("buffer") + "call.i buffer_read 2\n"}})) +
        kEnd};

TEST(NetRunner, PacketsWhoseHeadersArriveCutAreEachReadWhole) {
    int32_t port = 0;
    const Peer listener = nettest::Listener(&port);
    RunnerProcess runner = Play({
        {0, 0,
         Number(NET_TCP) + "call.i network_create_socket 1\npop.v.v global.s\n" + Number(port) + Text("127.0.0.1") +
             "push.v global.s\ncall.i network_connect_raw 3\npopz.v\n"},
        kShowData,
    });
    ASSERT_TRUE(runner.Started());
    const Peer far = nettest::AcceptFrom(listener, 60000);
    ASSERT_NE(far.Get(), OS_SOCKET_NONE) << runner.Text();
    OS_SocketSetNoDelay(far.Get(), true);
    // Each packet is cut at a further place inside its header; the game reads a frame between the
    // pieces, most likely with only the first piece there.
    std::vector<std::string> payloads;
    for (size_t cut = 1; cut < kPacketHeaderSize; ++cut) {
        payloads.push_back("packet cut at " + std::to_string(cut));
        const std::string packet = nettest::Framed(payloads.back());
        far.Send(packet.substr(0, cut));
        nettest::SleepMs(60);
        far.Send(packet.substr(cut));
    }
    nettest::SleepMs(60);
    far.Send("12345");
    ASSERT_TRUE(runner.WaitFor("data 5 12345\n")) << runner.Text();
    EXPECT_TRUE(runner.Stop());
    const std::string text = runner.Text();
    size_t at = 0;
    for (const std::string& payload : payloads) {
        const std::string line = "data " + std::to_string(payload.size()) + " " + payload + "\n";
        at = text.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << text;
    }
    EXPECT_EQ(text.find("ERROR"), std::string::npos) << text;
}

TEST(NetRunner, AHundredPeersJoiningAtOnceAreEachGreetedOrRefused) {
    const int32_t port = nettest::FreePort();
    RunnerProcess runner = Play({
        {0, 0,
         Number(64) + Number(port) + Number(NET_TCP) + "call.i network_create_server 3\npop.v.v global.server\n" +
             Show(Joined({{"server ", "push.v global.server\n"}}))},
    });
    ASSERT_TRUE(runner.WaitFor("server ")) << runner.Text();
    ASSERT_EQ(runner.Text().find("server -1"), std::string::npos) << runner.Text();
    std::vector<Peer> peers;
    for (int i = 0; i < 100; ++i) {
        Peer p(OS_SocketCreate(true));
        OS_SocketSetNonBlocking(p.Get(), true);
        OS_SocketConnect(p.Get(), nettest::Loopback(), port);
        peers.push_back(std::move(p));
    }
    int greeted = 0, refused = 0;
    for (const Peer& p : peers) {
        const std::string answer = p.Receive(10000);
        greeted += answer == nettest::Greeting();
        refused += answer == "Vn:BYE";
    }
    EXPECT_EQ(greeted, 64);
    EXPECT_EQ(refused, 36);
    EXPECT_TRUE(runner.Stop());
}

TEST(NetRunner, AGameEndsItsServerWithAClientConnectedAndMakesItAgainOnThePort) {
    const int32_t port = nettest::FreePort();
    const std::string create =
        Number(4) + Number(port) + Number(NET_TCP) + "call.i network_create_server_raw 3\n";
    RunnerProcess runner = Play({
        {0, 0, create + "pop.v.v global.server\npush.i 0\npop.v.i global.made\n"},
        // At the first connection: the server goes, and one is made on its port at once.
        {7, 68,
         OnlyOfType(NETWORK_EVENT_CONNECT) + "push.v global.made\npush.i 0\nset.i.v eq\nbf done\n" +
             "push.v global.server\ncall.i network_destroy 1\npopz.v\n" + create +
             "pop.v.v global.again\npush.i 1\npop.v.i global.made\n" +
             Show(Joined({{"again ", "push.v global.again\n"}})) + kEnd},
    });
    ASSERT_TRUE(runner.Started());
    Peer first;
    for (int i = 0; i < 6000 && first.Get() == OS_SOCKET_NONE; ++i) {
        Peer p(OS_SocketCreate(true));
        if (OS_SocketConnect(p.Get(), nettest::Loopback(), port) == 0) first = std::move(p);
        else nettest::SleepMs(10);
    }
    ASSERT_NE(first.Get(), OS_SOCKET_NONE) << runner.Text();
    ASSERT_TRUE(runner.WaitFor("again ")) << runner.Text();
    EXPECT_EQ(runner.Text().find("again -1"), std::string::npos) << runner.Text();
    Peer second(OS_SocketCreate(true));
    EXPECT_EQ(OS_SocketConnect(second.Get(), nettest::Loopback(), port), 0) << "the new server listens";
    EXPECT_TRUE(runner.Stop());
}

// The debugger link's lines of the main console are in the "-output" file, which a headless run
// keeps, and not in the debug-output file.
TEST(NetRunner, TheDebuggerLinksMainConsoleLinesGoToTheOutputFile) {
    int32_t pingPort = 0;
    const Peer pings = nettest::Datagrams(&pingPort);
    const int32_t port = nettest::FreePort();
    GameCode idle;
    idle.objects = {{"obj_idle", {}, {}}};
    RunnerProcess runner(Image(idle), {"-debugserver", std::to_string(port), "-debugwait", "-debugping",
                                       std::to_string(pingPort)});
    const std::string ping = "PingIP 127.0.0.1 Port:" + std::to_string(pingPort) + "\n";
    ASSERT_TRUE(runner.WaitFor(ping)) << runner.Text();
    Peer debugger;
    for (int i = 0; i < 100 && debugger.Get() == OS_SOCKET_NONE; ++i) {
        Peer p(OS_SocketCreate(true));
        if (OS_SocketConnect(p.Get(), nettest::Loopback(), port) == 0) debugger = std::move(p);
        else nettest::SleepMs(50);
    }
    ASSERT_EQ(debugger.Receive(30000), nettest::Greeting()) << runner.Text();
    debugger.Send(nettest::ClientReply());
    EXPECT_EQ(debugger.Receive(30000).size(), size_t(kServerReplySize));
    debugger.Send(nettest::Words({kDebugPacketMagic, kDebugPacketWord, 16, 5}));
    ASSERT_TRUE(runner.WaitFor("ProcessDebugPacket called with unknown command 5\n")) << runner.Text();
    EXPECT_TRUE(runner.Stop());
    const std::string output = runner.OutputConsole(), debug = runner.DebugConsole();
    for (const std::string& line : {std::string("...Waiting for debugger to connect...\n"), ping,
                                    "DebuggerDestroyIPSocket " + std::to_string(pingPort) + "\n",
                                    std::string("Debugger connected\n"),
                                    std::string("ProcessDebugPacket called with unknown command 5\n")}) {
        EXPECT_NE(output.find(line), std::string::npos) << line << output;
        EXPECT_EQ(debug.find(line), std::string::npos) << line << debug;
    }
}

}  // namespace
