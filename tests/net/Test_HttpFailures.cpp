// HTTP under real conditions against the loopback server: transfers that fail part-way in every
// result form, peers that drip their answers or send large ones, and the header lines that go out.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <strings.h>
#include <thread>

#include "common/Test_BytecodeGame.h"
#include "common/Test_Support.h"
#include "data/Buffer_Core.h"
#include "data/Buffer_Table.h"
#include "data/LoadSave_Paths.h"
#include "net/Http_TestSupport.h"

namespace {

using namespace httptest;

// Puts the request builtins through bad transfers: refused hosts, short bodies, resets, slow peers
// and too many bytes at once. A handler here can take a Reply and write to it in pieces, so a test
// decides when bytes go out, when to pause and when to reset. The fixture gives each test its own
// save folder and clears the pace and cap settings afterwards. The last test does without the
// fixture and runs a game in a separate runner process against a server in this one.
class HttpFailures : public HttpTest {
protected:
    void SetUp() override {
        HttpTest::SetUp();
        LoadSave_SetSavePrePend(saves_.Path() + "/");
    }
    // The pace and the held cap live outside the fixture, so without these calls a test's values
    // would carry over into the next one.
    void TearDown() override {
        OS_Http_SetPaceForTests(0, 0);
        OS_Http_SetHeldCapForTests(0);
        HttpTest::TearDown();
    }
    qxtest::TempDir saves_;
};

std::string ReadAll(const std::string& path) {
    // A file that cannot be opened reads as an empty string, so a missing file fails a comparison
    // with real text rather than stopping the test.
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Tells a header that is absent from one sent with an empty value, and ignores letter case as HTTP
// does.
bool Names(const Request& request, const std::string& name) {
    return std::any_of(request.headers.begin(), request.headers.end(),
                       [&](const auto& header) { return strcasecmp(header.first.c_str(), name.c_str()) == 0; });
}

// A server's answer: its bytes, then, when asked, a reset instead of the close.
struct Answer {
    std::string bytes;
    bool reset = false;
};

TEST_F(HttpFailures, AFailedTransferIsAFailureInEveryFormAndLeavesTheFileAsItWas) {
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n";
    struct Case {
        const char* name;
        Answer answer;  // none for a host that refuses the connection
        bool refused;
        double status;
        std::string bytes;  // what the text and buffer forms hold
    };
    const Case cases[] = {
        {"a refusing host", {}, true, -1, ""},
        {"a body short of its length", {head + "0123456789"}, false, -1, "0123456789"},
        {"broken chunking",
         {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n5\r\nhello\r\nzz\r\nmore\r\n0\r\n\r\n"},
         false, -1, "hello"},
        {"a reset mid-body", {head + "0123456789", true}, false, -1, "0123456789"},
        {"a good body", {Response(200, "the whole body")}, false, 0, "the whole body"},
    };
    // Longer than the good body, 20 bytes against 14, so a download written over it without
    // cutting off the rest would show.
    const std::string previous = "twenty bytes before!";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Server server([&](const Request&, Reply& reply) {
            reply.Send(c.answer.bytes);
            if (!c.answer.reset) return;
            // What was sent reaches the client before the reset does.
            SleepMs(200);
            reply.Reset();
        });
        std::string url = server.Url("/x");
        if (c.refused) {
            // This second server is gone at the end of the statement, which leaves a port that
            // refuses connections; the outer server is not asked in this case.
            const int port = Server([](const Request&) { return ""; }).Port();
            url = "http://127.0.0.1:" + std::to_string(port) + "/x";
        }
        const Delivered text = Finish(int32_t(Call("http_get", {Str(url.c_str())})));
        EXPECT_EQ(text.map.Real("status"), c.status);
        EXPECT_EQ(text.map.Text("result"), c.bytes);

        const int32_t buffer = Buffer_Create(1, buffer_grow, 1);
        const Delivered filled = Finish(int32_t(Call("http_request", {Str(url.c_str()), Str("GET"), Num(-1), Num(buffer)})));
        EXPECT_EQ(filled.map.Real("status"), c.status);
        // Text and buffer results keep the part that came before the failure: broken chunking
        // gives the five bytes of "hello", since "zz" is not a hexadecimal chunk size.
        EXPECT_EQ(filled.map.Real("sizeDownloaded"), double(c.bytes.size()));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(Buffer_Get(buffer)->GetData()), size_t(Buffer_Get(buffer)->m_cursor)),
                  c.bytes);
        Buffer_Free(buffer);

        const std::string path = LoadSave_MakeSavePath("got.txt");
        qxtest::WriteFile(path, previous);
        const Delivered file = Finish(int32_t(Call("http_get_file", {Str(url.c_str()), Str("got.txt")})));
        EXPECT_EQ(file.map.Real("status"), c.status);
        EXPECT_EQ(file.map.Real("http_status"), c.refused ? 200 : text.map.Real("http_status"));
        // The file form is all or nothing: a failed transfer leaves the 20 old bytes, with none of
        // the partial body in them.
        EXPECT_EQ(ReadAll(path), c.status == 0 ? c.bytes : previous);
    }
}

// A body of `length` bytes sent one byte every `gapMs` until it is done or the client has gone.
void Drip(Reply& reply, int length, int gapMs) {
    if (!reply.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(length) + "\r\nConnection: close\r\n\r\n")) return;
    // A failed send means the client has gone, so the loop ends early instead of dripping for its
    // full time.
    for (int i = 0; i < length && reply.Send("d"); ++i) SleepMs(gapMs);
}

TEST_F(HttpFailures, DrippingPeersLoseTheirSlotsAndAHealthyRequestIsServed) {
    // A slow pace for the test's sake: at least 200 bytes a second over one second.
    OS_Http_SetPaceForTests(200, 1);
    Server server([](const Request& r, Reply& reply) {
        if (r.target == "/healthy") {
            reply.Send(Response(200, "served"));
            return;
        }
        Drip(reply, 300, 100);
    });
    std::vector<int32_t> drips;
    // Eight drips take all the slots, so the healthy request has to wait in the queue. At one byte
    // per 100 ms each runs at about 10 bytes a second, far below the 200 asked, and would need
    // some 30 seconds to finish.
    for (int i = 0; i < 8; ++i) drips.push_back(int32_t(Call("http_get", {Str(server.Url("/drip").c_str())})));
    const int32_t healthy = int32_t(Call("http_get", {Str(server.Url("/healthy").c_str())}));
    // The list reaps every request each frame; the healthy one starts when a drip has gone.
    for (int frame = 0; frame < 20000; ++frame) {
        // Polling is what gives a slot back: a drip that has failed keeps its slot until it is
        // polled.
        for (int32_t id : drips) Find(id)->Poll();
        if (Find(healthy)->Poll().state == 7) break;
        SleepMs(1);
    }
    const Delivered served = Finish(healthy);
    EXPECT_EQ(served.map.Text("result"), "served");
    EXPECT_EQ(served.map.Real("status"), 0);
    for (int32_t id : drips) EXPECT_EQ(Finish(id).map.Real("status"), -1) << id;
    EXPECT_NE(Console().find("HttpError:"), std::string::npos);
}

TEST_F(HttpFailures, TheBodiesHeldTogetherNeverPassTheirCap) {
    OS_Http_SetHeldCapForTests(1000);
    // Three answers of 600 bytes: each sends half, and all wait until the three have begun.
    Gate allThere;
    // Handlers that run side by side all add to this count, so it must be atomic.
    std::atomic<int> begun{0};
    Server server([&](const Request&, Reply& reply) {
        const std::string body(600, 'b');
        reply.Send("HTTP/1.1 200 OK\r\nContent-Length: 600\r\nConnection: close\r\n\r\n" + body.substr(0, 300));
        if (++begun == 3) allThere.Open();
        allThere.Wait();
        // The first halves hold 3 * 300 = 900 bytes, under the cap. Taking each second half as one
        // piece, the first to arrive would make 1200, so that request fails and gives back its
        // 300, leaving 600. Another then grows to its full 600 with 900 held in all, and the last
        // would again reach 1200 and fails. Hence one whole body and two failures below.
        reply.Send(body.substr(300));
    });
    std::vector<int32_t> ids;
    for (int i = 0; i < 3; ++i) ids.push_back(int32_t(Call("http_get", {Str(server.Url("/big").c_str())})));
    int64_t most = 0;
    bool done = false;
    for (int i = 0; i < 10000 && !done; ++i) {
        // Sampled on each pass, because the total can fall again before the end and a single look
        // there would miss the peak.
        most = std::max(most, OS_Http_HeldBytes());
        done = std::all_of(ids.begin(), ids.end(), [&](int32_t id) { return Find(id)->Poll().state == 7; });
        SleepMs(1);
    }
    ASSERT_TRUE(done);
    EXPECT_LE(most, 1000);
    EXPECT_LE(OS_Http_HeldBytes(), 1000);
    int whole = 0, failed = 0;
    for (int32_t id : ids) {
        const Delivered d = Finish(id);
        whole += d.map.Text("result") == std::string(600, 'b');
        failed += d.map.Real("status") == -1;
    }
    EXPECT_EQ(whole, 1) << Console();
    EXPECT_EQ(failed, 2);
    EXPECT_NE(Console().find("HttpError:responses held together would pass 1000 bytes"), std::string::npos);
}

TEST_F(HttpFailures, ARequestCarriesItsOwnHeadersAndTheScriptsOnly) {
    Server server([](const Request&) { return Response(200, "ok"); });
    const auto headers = [](std::vector<std::pair<const char*, const char*>> entries) {
        const int32_t map = DS_CreateMap();
        for (const auto& [key, value] : entries) DS_GetMap(map)->AddPair(key, 0, value);
        return map;
    };
    struct Case {
        const char* name;
        // Kept as a function so that the request goes out inside the loop, after the server's
        // count has been noted.
        std::function<double()> call;
        const char* accept;       // the Accept line's value, or null for none
        const char* contentType;  // the Content-Type line's value, or null for none
    };
    const std::string url = server.Url("/h");
    const Case cases[] = {
        {"http_get", [&] { return Call("http_get", {Str(url.c_str())}); }, nullptr, nullptr},
        {"http_get_file", [&] { return Call("http_get_file", {Str(url.c_str()), Str("h.txt")}); }, nullptr, nullptr},
        {"http_post_string", [&] { return Call("http_post_string", {Str(url.c_str()), Str("a=1")}); }, "*/*",
         "application/x-www-form-urlencoded"},
        {"a GET request", [&] { return Call("http_request", {Str(url.c_str()), Str("GET"), Num(-1), Str("")}); }, nullptr,
         nullptr},
        {"a PUT with a body", [&] { return Call("http_request", {Str(url.c_str()), Str("PUT"), Num(-1), Str("body")}); },
         "*/*", nullptr},
        {"a POST with its own type",
         [&] {
             return Call("http_request", {Str(url.c_str()), Str("POST"),
                                          Num(headers({{"Content-Type", "text/plain"}, {"Accept", "text/html"}})),
                                          Str("body")});
         },
         "text/html", "text/plain"},
    };
    for (const Case& c : cases) {
        const size_t before = server.RequestCount();
        Finish(int32_t(c.call()));
        ASSERT_EQ(server.RequestCount(), before + 1) << c.name;
        const Request seen = server.Requests().back();
        EXPECT_EQ(Names(seen, "Accept"), c.accept != nullptr) << c.name;
        if (c.accept) EXPECT_EQ(seen.Header("Accept"), c.accept) << c.name;
        EXPECT_EQ(Names(seen, "Content-Type"), c.contentType != nullptr) << c.name;
        if (c.contentType) EXPECT_EQ(seen.Header("Content-Type"), c.contentType) << c.name;
        EXPECT_EQ(seen.Header("User-Agent"), "Vintor HTTP") << c.name;
    }
}

// The game in the runner, the server here: a download cut short is a failure the game hears, and
// the file it had stays; a whole one replaces its file.
TEST(HttpRunner, AGameHearsACutDownloadFailAndKeepsItsFile) {
    // Tells curl to use no proxy for any host. It has to come before the runner starts, as a child
    // process inherits the environment of that moment.
    setenv("no_proxy", "*", 1);
    Server server([](const Request& r) {
        if (r.target == "/whole") return Response(200, "the whole body");
        return std::string("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n0123456789");
    });
    using namespace bytecodegame;
    // Arguments are pushed last first, so the file name goes before the URL. popz drops the
    // returned id, as the game tells its requests apart by URL.
    const auto fetch = [&](const std::string& path, const std::string& file) {
        return Text(file) + Text(server.Url(path)) + "call.i http_get_file 2\npopz.v\n";
    };
    ObjectCode fetcher;
    fetcher.name = "obj_fetch";
    // The first event starts both downloads. The second, with the subtype 62 of HTTP results,
    // leaves through "done" while the status is 1 and otherwise prints the URL and the status.
    fetcher.events = {
        {0, 0, fetch("/cut", "cut.txt") + fetch("/whole", "whole.txt")},
        // Progress events say 1; the final one says how it went.
        {7, 62,
         AsyncValue("status") + "push.i 1\nset.i.v eq\nbt done\n" +
             Show(Joined({{"http ", AsyncValue("url")}, {" status ", AsyncValue("status")}})) + "done: exit.i\n"},
    };
    GameCode game;
    game.objects = {fetcher};
    const std::string saves = SaveFolder(game);
    // The folder and its files must be there before the runner starts, or a kept file could not be
    // told from one never written.
    std::filesystem::create_directories(saves);
    qxtest::WriteFile(saves + "cut.txt", "twenty bytes before!");
    qxtest::WriteFile(saves + "whole.txt", "twenty bytes before!");
    RunnerProcess runner(Image(game));
    ASSERT_TRUE(runner.Started());
    EXPECT_TRUE(runner.WaitFor("http " + server.Url("/cut") + " status -1\n")) << runner.Text();
    EXPECT_TRUE(runner.WaitFor("http " + server.Url("/whole") + " status 0\n")) << runner.Text();
    EXPECT_TRUE(runner.Stop());
    EXPECT_EQ(ReadAll(saves + "cut.txt"), "twenty bytes before!");
    EXPECT_EQ(ReadAll(saves + "whole.txt"), "the whole body");
    // A failed download reaches the script as an event and must not show up as an error of the
    // runner.
    EXPECT_EQ(runner.Text().find("ERROR"), std::string::npos) << runner.Text();
}

}  // namespace
