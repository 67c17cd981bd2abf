// Datagrams from arbitrary senders into reliable UDP, with the clock moving between them. Besides
// not crashing, what the senders make the runner keep must stay within its caps. The receiving
// socket index names no socket, so nothing is ever sent anywhere.
//
// Input: records of [sender byte][port byte][clock step byte][length byte][datagram].
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Fuzz_Support.h"
#include "core/Console.h"
#include "core/Crc32.h"
#include "net/Net_Reliable.h"
#include "net/Net_Socket.h"

namespace {

int64_t g_now = 0;
int64_t FakeNow() { return g_now; }

// A datagram with a good checksum, so that seeds reach past the check.
std::string Datagram(uint32_t type, uint32_t sequence, const std::vector<uint32_t>& body) {
    std::string d(12 + 4 * body.size(), '\0');
    auto* at = reinterpret_cast<uint8_t*>(d.data());
    Net_WriteWord(at + 4, type);
    Net_WriteWord(at + 8, sequence);
    for (size_t i = 0; i < body.size(); ++i) Net_WriteWord(at + 12 + 4 * i, body[i]);
    Net_WriteWord(at, Crc32_Bytes(at + 4, d.size() - 4));
    return d;
}

std::string Record(uint8_t sender, uint8_t port, uint8_t step, const std::string& datagram) {
    return std::string{char(sender), char(port), char(step), char(datagram.size())} + datagram;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Console_SetEcho(false);
    Network_Settings().now = FakeNow;
    fuzzsupport::Plant(argc, argv,
                       {{"data-dup-ack", Record(1, 1, 0, Datagram(1, 5, {0x41414141})) +
                                             Record(1, 1, 200, Datagram(1, 5, {})) +
                                             Record(1, 1, 0, Datagram(2, 6, {1, 2, 5}))},
                        {"many", Record(2, 9, 255, Datagram(1, 1, {})) + Record(3, 9, 255, Datagram(0, 0, {7}))}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Rely_Reset();
    g_now = 0;
    constexpr int32_t kNoSocket = 1023;
    for (size_t at = 0; at + 4 <= size;) {
        const std::string sender = "127.0.0." + std::to_string(data[at]);
        const int32_t port = data[at + 1];
        g_now += int64_t(data[at + 2]) * 50000;
        const size_t length = std::min<size_t>(data[at + 3], size - at - 4);
        at += 4;
        std::vector<uint8_t> datagram(data + at, data + at + length);
        at += length;
        const int32_t start =
            Rely_ProcessIncoming(kNoSocket, datagram.data(), int32_t(datagram.size()), sender.c_str(), port);
        if (start > int32_t(datagram.size())) std::abort();
        Rely_Tick();
        if (Rely_PeerCount() > kRelyMaxPeers || Rely_ResendCount() > kRelyMaxResendEntries) std::abort();
    }
    return 0;
}
