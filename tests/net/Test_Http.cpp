// The HTTP engine and builtins against a loopback server: result maps, the slot limit and its
// queue, failures, bodies with and without lengths, request bodies from buffers, refused URLs
// and headers, files in the save area, the body cap and TLS.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "core/Code_Builtins.h"
#include "data/Buffer_Core.h"
#include "data/Buffer_Table.h"
#include "data/Function_File.h"
#include "data/LoadSave_Paths.h"
#include "net/Http_TestSupport.h"

namespace {

using namespace httptest;

// The request tests start a loopback server, make requests through the script builtins and compare
// what comes back. Call returns a request id, or -1 when the request is refused at once; Finish
// takes that id and returns the delivered result map with its event subtype. The server's handler
// turns a request into the raw bytes of the reply, so a test controls status, headers and framing
// itself. Console text and the server's request list build up during a test, so counts and
// searches depend on the order of the steps.
class Http : public HttpTest {};

// Lets key lists be compared without relying on map order, while a missing, extra or repeated key
// still fails.
std::vector<std::string> Sorted(std::vector<std::string> keys) {
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Sends the request back as the result text, so one comparison covers method, path and body. The
// brackets make an empty body visible: a GET of /a gives "GET /a []".
std::string Echo(const Request& r) {
    return Response(200, r.method + " " + r.target + " [" + r.body + "]", "X-Test: yes\r\n");
}

TEST_F(Http, AGetDeliversItsTextWithStatusHeadersAndTheAgent) {
    Server server(Echo);
    const int32_t first = int32_t(Call("http_get", {Str(server.Url("/a").c_str())}));
    const int32_t second = int32_t(Call("http_get", {Str(server.Url("/b").c_str())}));
    ASSERT_GE(first, 0);
    EXPECT_NE(first, second);

    // Finished in the reverse order of the calls, so the checks below show that a result belongs
    // to its id and not to its place in a queue.
    const Delivered b = Finish(second);
    const Delivered a = Finish(first);
    EXPECT_EQ(a.subtype, 62);
    EXPECT_EQ(Sorted(a.map.keys), Sorted({"id", "url", "result", "http_status", "response_headers", "status"}));
    EXPECT_EQ(a.map.Real("id"), first);
    EXPECT_EQ(b.map.Real("id"), second);
    EXPECT_EQ(a.map.Text("result"), "GET /a []");
    EXPECT_EQ(b.map.Text("result"), "GET /b []");
    EXPECT_EQ(a.map.Text("url"), server.Url("/a"));
    EXPECT_EQ(a.map.Real("http_status"), 200);
    EXPECT_EQ(a.map.Real("status"), 0);
    EXPECT_EQ(a.headers.Text("X-Test"), "yes");
    ASSERT_EQ(server.RequestCount(), 2u);
    EXPECT_EQ(server.Requests()[0].Header("User-Agent"), "Vintor HTTP");
    EXPECT_EQ(Console().find("HttpError"), std::string::npos);
}

TEST_F(Http, ResponseBodiesOfEveryShape) {
    struct Case {
        const char* name;
        std::string raw;
        std::string result;
        bool error;  // an "HttpError:" line is printed, and the status is -1
    };
    // The length is given because a string built from the literal alone would stop at the zero
    // byte and hold just "ab".
    const std::string zero("ab\0cd", 5);
    const Case cases[] = {
        {"a zero byte cuts the text", Response(200, zero), "ab", false},
        {"no length: read to the close", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nuntil the end", "until the end", false},
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n",
         "hello world", false},
        {"a length longer than the body", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n0123456789",
         "0123456789", true},
        {"a length shorter than the body", "HTTP/1.1 200 OK\r\nContent-Length: 4\r\nConnection: close\r\n\r\n0123456789",
         "0123", false},
        {"a not-found page", Response(404, "missing"), "missing", false},
    };
    for (const Case& c : cases) {
        Server server([&](const Request&) { return c.raw; });
        // The console keeps the text of earlier cases, so the search below looks only past this
        // point.
        const std::string before = Console();
        const Delivered d = Finish(int32_t(Call("http_get", {Str(server.Url("/").c_str())})));
        EXPECT_EQ(d.map.Text("result"), c.result) << c.name;
        // The status reports the transfer, not the page: a 404 that arrives whole counts as 0,
        // while 10 bytes under a promised length of 100 give -1.
        EXPECT_EQ(d.map.Real("status"), c.error ? -1 : 0) << c.name;
        EXPECT_EQ(Console().substr(before.size()).find("HttpError:") != std::string::npos, c.error) << c.name;
    }
}

TEST_F(Http, ARefusedConnectionIsDeliveredAsAFailure) {
    int port = 0;
    { port = Server(Echo).Port(); }  // nothing listens there any more
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/x";
    const Delivered d = Finish(int32_t(Call("http_get", {Str(url.c_str())})));
    EXPECT_EQ(d.map.Real("status"), -1);
    EXPECT_EQ(d.map.Real("http_status"), 200) << "a request holds 200 until a response says otherwise";
    EXPECT_EQ(d.map.Text("result"), "");
    EXPECT_NE(Console().find("HttpError:"), std::string::npos);
    EXPECT_NE(Console().find(std::to_string(port)), std::string::npos) << "curl's error text names the place";
}

TEST_F(Http, ANinthRequestWaitsForAReapedOneAndQueuedOnesStartOldestFirst) {
    // Declared before the server so that it is destroyed after it, because the handlers wait on it
    // by reference.
    Gate gate;
    Server server([&](const Request& r) {
        // A prefix test: rfind may match at position 0 alone. The two /queued requests are
        // answered without waiting.
        if (r.target.rfind("/hold", 0) == 0) gate.Wait();
        return Response(200, r.target);
    });
    std::vector<int32_t> ids;
    for (int i = 0; i < 10; ++i) {
        const std::string path = i < 8 ? "/hold" + std::to_string(i) : "/queued" + std::to_string(i);
        ids.push_back(int32_t(Call("http_get", {Str(server.Url(path).c_str())})));
    }
    for (int i = 0; i < 3000 && server.RequestCount() < 8; ++i) SleepMs(1);
    SleepMs(200);
    EXPECT_EQ(server.RequestCount(), 8u) << "eight at a time";

    // Opening the gate lets all eight transfers complete, yet nothing has polled them, so their
    // slots stay taken and the count must not move.
    gate.Open();
    SleepMs(300);
    EXPECT_EQ(server.RequestCount(), 8u) << "finished but not yet reaped: no slot is free";

    EXPECT_EQ(Finish(ids[3]).map.Text("result"), "/hold3");
    for (int i = 0; i < 3000 && server.RequestCount() < 9; ++i) SleepMs(1);
    SleepMs(100);
    ASSERT_EQ(server.RequestCount(), 9u) << "one reaped, one started";
    EXPECT_EQ(server.Requests()[8].target, "/queued8") << "the oldest waiting request starts first";
    // ids[3] has been delivered already and is left out. Finishing the others from the front frees
    // the slot that the tenth request needs before its own turn comes.
    for (int32_t id : ids)
        if (id != ids[3]) {
            EXPECT_EQ(Finish(id).map.Real("status"), 0) << id;
        }
}

TEST_F(Http, PostStringSendsAForm) {
    Server server(Echo);
    const Delivered d = Finish(int32_t(Call("http_post_string", {Str(server.Url("/post").c_str()), Str("a=1&b=2")})));
    EXPECT_EQ(d.map.Text("result"), "POST /post [a=1&b=2]");
    // The script sets no content type for this call; the builtin names the form type itself.
    EXPECT_EQ(server.Requests().at(0).Header("Content-Type"), "application/x-www-form-urlencoded");
}

TEST_F(Http, RequestBodiesFromTextsAndBuffers) {
    Server server(Echo);
    const auto buffer = [](const std::string& bytes, int32_t size) {
        const int32_t index = Buffer_Create(size, buffer_fixed, 1);
        Buffer_Get(index)->WriteData(bytes.data(), 1, int32_t(bytes.size()));
        return index;
    };
    struct Case {
        const char* name;
        ScriptValue body;
        const char* contentLength;  // the header map's "Content-Length", or none
        std::string sent;
    };
    const Case cases[] = {
        {"a text", Str("payload"), nullptr, "payload"},
        {"a written buffer, up to its first zero byte", Num(buffer(std::string("abc\0def", 7), 16)), nullptr, "abc"},
        {"a written buffer with a length", Num(buffer("abcdefgh", 8)), "3", "abc"},
        {"a length past the buffer's end", Num(buffer("abcdefgh", 8)), "1000", "abcdefgh"},
    };
    for (const Case& c : cases) {
        const int32_t headers = DS_CreateMap();
        // The map's value limits how much of a buffer is sent: "3" cuts eight bytes to "abc",
        // while "1000" is held to the eight there are. Without it, the body ends at the first zero
        // byte.
        if (c.contentLength) DS_GetMap(headers)->AddPair("Content-Length", 0, c.contentLength);
        const size_t before = server.RequestCount();
        const int32_t id = int32_t(Call("http_request", {Str(server.Url("/put").c_str()), Str("PUT"), Num(headers), c.body}));
        const Delivered d = Finish(id);
        EXPECT_EQ(d.map.Text("result"), "PUT /put [" + c.sent + "]") << c.name;
        ASSERT_EQ(server.RequestCount(), before + 1) << c.name;
        // The header that goes out is the count of bytes really sent, so the map's "1000" arrives
        // as 8.
        EXPECT_EQ(server.Requests().back().Header("Content-Length"), std::to_string(c.sent.size())) << c.name;
    }
}

TEST_F(Http, AFreshBufferReceivesTheResponse) {
    // The request's body is appended to the reply, so a target buffer sent out by mistake would
    // push the result past ten bytes.
    Server server([](const Request& r) { return Response(200, "0123456789" + r.body); });
    const int32_t target = Buffer_Create(1, buffer_grow, 1);
    const Delivered d = Finish(int32_t(Call("http_request", {Str(server.Url("/").c_str()), Str("GET"), Num(-1), Num(target)})));
    EXPECT_EQ(Sorted(d.map.keys), Sorted({"id", "url", "result", "http_status", "response_headers", "contentLength",
                                          "sizeDownloaded", "status"}));
    // With a buffer as target the result is a number, the ten bytes received, instead of the text.
    EXPECT_EQ(d.map.Real("result"), 10);
    EXPECT_EQ(d.map.Real("sizeDownloaded"), 10);
    EXPECT_EQ(d.map.Real("status"), 0);
    const IBuffer* buffer = Buffer_Get(target);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->m_cursor, 10);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer->GetData()), 10), "0123456789");
    EXPECT_EQ(server.Requests().at(0).body, "") << "no body was sent";
}

TEST_F(Http, RefusedUrlsMakeNoRequest) {
    Server server(Echo);
    // Cutting the first four letters removes "http", so each URL below but the last differs from a
    // working one in its scheme alone. An upper-case scheme is refused too.
    const std::string tail = server.Url("/").substr(4);  // "://127.0.0.1:port/"
    for (const std::string& url : {"HTTP" + tail, "Http" + tail, "HTTPS" + tail, "ftp" + tail, std::string("127.0.0.1")}) {
        EXPECT_EQ(Call("http_get", {Str(url.c_str())}), -1) << url;
        EXPECT_EQ(Call("http_post_string", {Str(url.c_str()), Str("x")}), -1) << url;
        EXPECT_EQ(Call("http_get_file", {Str(url.c_str()), Str("f.txt")}), -1) << url;
        EXPECT_EQ(Call("http_request", {Str(url.c_str()), Str("GET"), Num(-1), Str("")}), -1) << url;
    }
    EXPECT_EQ(Call("http_get", {Num(3)}), -1);
    EXPECT_EQ(Find(1000), nullptr);
}

TEST_F(Http, HeaderMapsAreCheckedLineByLine) {
    Server server(Echo);
    const auto request = [&](const std::vector<std::pair<ScriptValue, ScriptValue>>& entries) {
        const int32_t map = DS_CreateMap();
        for (const auto& [key, value] : entries) DS_GetMap(map)->Add(key, value);
        return int32_t(Call("http_request", {Str(server.Url("/h").c_str()), Str("GET"), Num(map), Str("")}));
    };
    EXPECT_EQ(request({{Str("X-A"), Str("1\r\nX-Evil: 1")}}), -1) << "CR LF in a value";
    EXPECT_EQ(request({{Str("X-A\nX-Evil"), Str("1")}}), -1) << "LF in a key";
    EXPECT_EQ(request({{Str("X-B"), Str("bad\r")}}), -1) << "a lone CR";
    EXPECT_EQ(request({{Str("X-C: 9"), Str("1")}}), -1) << "a colon in a key";
    EXPECT_EQ(request({{Str(""), Str("1")}}), -1) << "an empty key";
    EXPECT_EQ(request({{Str("X A"), Str("1")}}), -1) << "a space in a key";
    EXPECT_NE(Console().find("header refused"), std::string::npos);
    // Nothing has gone out yet, so the accepted request below is the server's first and at(0)
    // finds it.
    EXPECT_EQ(server.RequestCount(), 0u);

    // An entry with a number as key or value is skipped and the request still goes, whereas a
    // malformed text refuses the whole request.
    const int32_t id = request({{Str("X-Good"), Str("yes")}, {Num(5), Str("number key")}, {Str("X-Number"), Num(7)}});
    ASSERT_GE(id, 0);
    Finish(id);
    const Request seen = server.Requests().at(0);
    EXPECT_EQ(seen.Header("X-Good"), "yes");
    EXPECT_EQ(seen.Header("X-Number"), "") << "values that are not texts are skipped";
}

TEST_F(Http, LineBreaksInTheUrlOrMethodNeverReachTheServer) {
    Server server(Echo);
    const std::string url = server.Url("/a") + "\r\nX-Evil: 1";
    // Unlike a wrong scheme, a line break passes the call and gets an id; the failure comes with
    // the delivered result.
    const Delivered viaUrl = Finish(int32_t(Call("http_get", {Str(url.c_str())})));
    EXPECT_EQ(viaUrl.map.Real("status"), -1);
    const Delivered viaMethod =
        Finish(int32_t(Call("http_request", {Str(server.Url("/b").c_str()), Str("GET\r\nX-Evil: 1"), Num(-1), Str("")})));
    EXPECT_EQ(viaMethod.map.Real("status"), -1);
    EXPECT_NE(Console().find("HttpError:refused request method"), std::string::npos);
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(Http, GetFileWritesIntoTheSaveAreaOnly) {
    const std::string saves = ::testing::TempDir() + "http_saves/";
    LoadSave_SetSavePrePend(saves);
    Server server([](const Request&) { return Response(200, "file body"); });
    const Delivered d = Finish(int32_t(Call("http_get_file", {Str(server.Url("/f").c_str()), Str("sub\\got.txt")})));
    EXPECT_EQ(d.map.Real("status"), 0);
    // For a file request the result is the full path written, not the body.
    EXPECT_EQ(d.map.Text("result"), LoadSave_MakeSavePath("sub\\got.txt"));
    EXPECT_EQ(d.map.Text("result").rfind(LoadSave_GetSavePrePend(), 0), 0u);
    std::ifstream written(d.map.Text("result"));
    std::stringstream text;
    text << written.rdbuf();
    EXPECT_EQ(text.str(), "file body");

    // Each name climbs above its start: "sub/../../escape.txt" goes one folder down and two up,
    // and backslashes count as separators too. They are refused before a request is made, so the
    // count below stays at 1.
    for (const char* name : {"../escape.txt", "sub/../../escape.txt", "a\\..\\..\\b.txt"})
        EXPECT_EQ(Call("http_get_file", {Str(server.Url("/f").c_str()), Str(name)}), -1) << name;
    EXPECT_EQ(server.RequestCount(), 1u);
}

TEST_F(Http, ABodyOverTheCapEndsAsAFailure) {
    OS_Http_SetBodyCapForTests(1000);
    Server server([](const Request&) { return Response(200, std::string(5000, 'x')); });
    const Delivered d = Finish(int32_t(Call("http_get", {Str(server.Url("/big").c_str())})));
    EXPECT_EQ(d.map.Real("status"), -1);
    // Over the cap the received part is dropped, whereas a body short of its length keeps what
    // came.
    EXPECT_EQ(d.map.Text("result"), "");
    EXPECT_NE(Console().find("HttpError:response larger than 1000 bytes"), std::string::npos);
}

TEST_F(Http, TlsIsAlwaysVerified) {
    Server server([](const Request&) { return Response(200, "secret"); }, true);
    const Delivered refused = Finish(int32_t(Call("http_get", {Str(server.Url("/").c_str())})));
    EXPECT_EQ(refused.map.Real("status"), -1) << "a self-signed certificate is not trusted";
    EXPECT_NE(Console().find("HttpError:"), std::string::npos);

    // The same request now passes, which shows that the missing trust caused the failure above.
    OS_Http_TrustForTests(server.AuthorityFile());
    const Delivered trusted = Finish(int32_t(Call("http_get", {Str(server.Url("/").c_str())})));
    EXPECT_EQ(trusted.map.Text("result"), "secret");
    EXPECT_EQ(trusted.map.Real("status"), 0);
}

TEST_F(Http, TheFileFamilyRegistersTheFourNamesBetweenIniAndJson) {
    Code_Function_Free();
    File_RegisterFunctions();
    std::vector<int32_t> ids;
    for (const char* name :
         {"ini_section_delete", "http_post_string", "http_get", "http_get_file", "http_request", "json_encode"}) {
        int32_t id = -1;
        EXPECT_TRUE(Code_Function_Find(name, id)) << name;
        ids.push_back(id);
    }
    // Ids follow registration order, so a function added between these names, or a swapped pair,
    // breaks the run of consecutive ids.
    for (size_t i = 1; i < ids.size(); ++i) EXPECT_EQ(ids[i], ids[i - 1] + 1) << i;
}

TEST_F(Http, PortFourFourThreeOfHttpMeansTls) {
    // The change needs both the http scheme and a written port 443; path and query are kept. The
    // other three miss one of the two and come back unchanged.
    EXPECT_EQ(OS_Http_EffectiveUrl("http://127.0.0.1:443/a?b=1"), "https://127.0.0.1:443/a?b=1");
    EXPECT_EQ(OS_Http_EffectiveUrl("http://127.0.0.1:8080/a"), "http://127.0.0.1:8080/a");
    EXPECT_EQ(OS_Http_EffectiveUrl("http://127.0.0.1/a"), "http://127.0.0.1/a");
    EXPECT_EQ(OS_Http_EffectiveUrl("https://127.0.0.1:443/"), "https://127.0.0.1:443/");
}

}  // namespace
