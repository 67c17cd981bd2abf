// Shared by the network tests: a fixture with every module fresh, the network builtins
// registered and the networking events recorded instead of performed; and plain loopback peers
// (a listener, a stream, a datagram socket) that play the other side. Everything stays on
// 127.0.0.1; broadcasts go to loopback too.
#pragma once
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "common/Test_BuiltinCall.h"
#include "common/Test_DataImageSupport.h"
#include "core/Error_Runtime.h"
#include "data/Buffer_Table.h"
#include "data/DS_Map.h"
#include "data/DS_Pool.h"
#include "net/Net_Services.h"
#include "net/Net_TestWords.h"
#include "net/Net_Socket.h"
#include "net/Net_Table.h"
#include "os/OS_Sockets.h"
#include "runner/Runner_Startup.h"

namespace nettest {

using calltest::Num;
using calltest::Str;

inline uint32_t Loopback() { return htonl(INADDR_LOOPBACK); }

// One performed networking event: its map's reals and texts, and the bytes of its buffer.
struct Event {
    std::map<std::string, double> reals;
    std::map<std::string, std::string> texts;
    std::string bytes;
    double operator[](const std::string& key) const {
        auto it = reals.find(key);
        return it == reals.end() ? -999 : it->second;
    }
};

inline Event ReadEvent(int32_t map) {
    Event e;
    CDS_Map* m = DS_GetMap(map);
    if (!m) return e;
    for (const ScriptValue* key = m->FindFirstKey(); key; key = m->FindNextKey(*key)) {
        const DS_MapEntry* entry = m->Find(*key);
        const std::string name = key->GetText() ? key->GetText() : "";
        if (entry->value.Kind() == VALUE_REAL)
            e.reals[name] = entry->value.real;
        else if (entry->value.GetText())
            e.texts[name] = entry->value.GetText();
    }
    if (IBuffer* b = Buffer_Get(int32_t(e["buffer"])); b && e["size"] > 0)
        e.bytes.assign(reinterpret_cast<const char*>(b->GetData()), size_t(e["size"]));
    return e;
}

// A free loopback port now (a short race with other programs is accepted).
inline int32_t FreePort(bool tcp = true) {
    const OS_Socket s = OS_SocketCreate(tcp);
    OS_SocketBind(s, Loopback(), 0);
    const int32_t port = OS_SocketLocalPort(s);
    OS_SocketClose(s);
    return port;
}

inline void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A descriptor that closes itself.
class Peer {
public:
    explicit Peer(OS_Socket s = OS_SOCKET_NONE) : s_(s) {}
    ~Peer() { OS_SocketClose(s_); }
    Peer(Peer&& other) noexcept : s_(other.s_) { other.s_ = OS_SOCKET_NONE; }
    Peer& operator=(Peer&& other) noexcept {
        std::swap(s_, other.s_);
        return *this;
    }
    OS_Socket Get() const { return s_; }
    void Close() {
        OS_SocketClose(s_);
        s_ = OS_SOCKET_NONE;
    }
    void Send(const std::string& bytes) const { ASSERT_EQ(OS_SocketSend(s_, bytes.data(), bytes.size()), int32_t(bytes.size())); }
    // What arrives within `ms`, up to `max` bytes.
    std::string Receive(int ms = 1000, size_t max = 65536) const {
        if (OS_SocketWaitReadable(s_, ms) != 1) return "";
        std::string bytes(max, '\0');
        const int32_t n = OS_SocketRecv(s_, bytes.data(), bytes.size());
        bytes.resize(n > 0 ? size_t(n) : 0);
        return bytes;
    }

private:
    OS_Socket s_;
};

// A loopback listener on a free port.
inline Peer Listener(int32_t* port, int32_t backlog = 5) {
    Peer p(OS_SocketCreate(true));
    OS_SocketBind(p.Get(), Loopback(), 0);
    OS_SocketListen(p.Get(), backlog);
    *port = OS_SocketLocalPort(p.Get());
    return p;
}

inline Peer ConnectTo(int32_t port) {
    Peer p(OS_SocketCreate(true));
    EXPECT_EQ(OS_SocketConnect(p.Get(), Loopback(), port), 0);
    return p;
}

inline Peer AcceptFrom(const Peer& listener, int ms = 2000) {
    if (OS_SocketWaitReadable(listener.Get(), ms) != 1) return Peer();
    return Peer(OS_SocketAccept(listener.Get(), nullptr, nullptr));
}

inline Peer Datagrams(int32_t* port) {
    Peer p(OS_SocketCreate(false));
    OS_SocketBind(p.Get(), Loopback(), 0);
    *port = OS_SocketLocalPort(p.Get());
    return p;
}

inline std::string Framed(const std::string& payload) {
    return Words({kPacketMagic, kPacketHeaderSize, uint32_t(payload.size())}) + payload;
}

inline std::string ClientReply() { return Words({kClientWord1, kClientWord2, 16, 0}); }
inline std::string Greeting() { return std::string(kGreeting, kGreetingSize); }

class NetTest : public ::testing::Test {
protected:
    void SetUp() override {
        Runner_ResetModules();
        Runtime_Error_SetCapture(true);
        InitNetworkingFunctions();
        Network_Settings().broadcastAddress = Loopback();
        Network_SetEventPerformer([this](int32_t, int32_t map) {
            events_.push_back(ReadEvent(map));
            if (onEvent_) onEvent_(events_.back());
        });
    }
    void TearDown() override { Runner_ResetModules(); }

    double Call(const char* name, std::vector<ScriptValue> args) {
        calltest::Call call(name, std::move(args));
        return call.Real();
    }
    // A buffer holding the bytes.
    int32_t BufferOf(const std::string& bytes) {
        const int32_t index = Buffer_Create(int32_t(bytes.size()), 0, 1);
        if (!bytes.empty()) std::memcpy(Buffer_Get(index)->GetData(), bytes.data(), bytes.size());
        return index;
    }
    // Polls until `done` or about two seconds.
    bool PollUntil(const std::function<bool()>& done, int ms = 2000) {
        for (int i = 0; i < ms; ++i) {
            Network_Poll();
            if (done()) return true;
            SleepMs(1);
        }
        return false;
    }
    bool PollForEvents(size_t count, int ms = 2000) {
        return PollUntil([&] { return events_.size() >= count; }, ms);
    }
    // A TCP socket of the table connected raw to a loopback listener, and the listener's side.
    int32_t RawClient(Peer* far) {
        int32_t port = 0;
        Peer listener = Listener(&port);
        const int32_t id = int32_t(Call("network_create_socket", {Num(0)}));
        EXPECT_EQ(Call("network_connect_raw", {Num(id), Str("127.0.0.1"), Num(port)}), 0);
        *far = AcceptFrom(listener);
        return id;
    }

    qxtest::ConsoleCapture console_;
    std::vector<Event> events_;
    std::function<void(const Event&)> onEvent_;
};

}  // namespace nettest
