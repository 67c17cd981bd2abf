// Shared by the structure-dump tests: the dump asked for over a loopback connection, and a reader
// that takes its fields apart in order.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "data/Buffer_Core.h"
#include "net/Debug_Link.h"
#include "net/Net_Socket.h"
#include "net/Test_NetSupport.h"

namespace nettest {

// The dump as the peer receives it: command 2 handed to the dispatcher for a client whose
// socket's far end is read until the whole reply (by its length word) or nothing more arrives.
inline std::string ReceiveStructureDump() {
    int32_t port = 0;
    Peer listener = Listener(&port);
    Peer far = ConnectTo(port);
    Peer near = AcceptFrom(listener);
    qxSocket client(NET_TCP);
    client.m_handle = near.Get();
    IBuffer reply;
    const std::string request = Words({kDebugPacketMagic, kDebugPacketWord, 16, 2});
    ProcessDebugPacket(&client, &reply, reinterpret_cast<const uint8_t*>(request.data()), int32_t(request.size()));
    client.m_handle = OS_SOCKET_NONE;  // the peer closes it
    std::string bytes;
    for (std::string part = far.Receive(); !part.empty(); part = far.Receive(200)) {
        bytes += part;
        uint32_t length = 0;
        if (bytes.size() >= 8) std::memcpy(&length, bytes.data() + 4, 4);
        if (bytes.size() >= 8 && bytes.size() >= length) break;
    }
    return bytes;
}

class DumpReader {
public:
    explicit DumpReader(std::string bytes) : bytes_(std::move(bytes)) {}
    uint32_t U32() {
        uint32_t v = 0;
        Take(&v, 4);
        return v;
    }
    int32_t S32() { return int32_t(U32()); }
    uint64_t U64() {
        uint64_t v = 0;
        Take(&v, 8);
        return v;
    }
    // u32 (length + 1), the bytes and a 0.
    std::string Text() {
        const uint32_t n = U32();
        std::string text = Bytes(n);
        EXPECT_TRUE(!text.empty() && text.back() == '\0') << "at " << at_;
        if (!text.empty()) text.pop_back();
        return text;
    }
    std::string Bytes(size_t n) {
        if (n > bytes_.size() - at_) {
            ADD_FAILURE() << "the dump ends at " << bytes_.size() << ", " << n << " bytes asked at " << at_;
            at_ = bytes_.size();
            return {};
        }
        std::string part = bytes_.substr(at_, n);
        at_ += n;
        return part;
    }
    size_t Left() const { return bytes_.size() - at_; }
    size_t Size() const { return bytes_.size(); }

private:
    void Take(void* out, size_t n) {
        const std::string part = Bytes(n);
        if (part.size() == n) std::memcpy(out, part.data(), n);
    }
    std::string bytes_;
    size_t at_ = 0;
};

inline uint64_t CodeHandle(int32_t index) { return (uint64_t(index) + 1) << 32; }

}  // namespace nettest
