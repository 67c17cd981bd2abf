/*
 * Checks which interface lists make Net_HasConnectedInterface report a connection. Each table row
 * becomes a linked ifaddrs list built in memory, so the outcome hangs on the row and not on the
 * interfaces of the machine running the test. Rows that expect true hold an entry that is up,
 * running, not loopback and carries an IPv4 or IPv6 address.
 */
#include <gtest/gtest.h>

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <vector>

#include "os/OS_NetStatus.h"

namespace {

// One interface entry of a hand-made list.
struct Entry {
    unsigned flags;
    sa_family_t family;  // AF_UNSPEC: the entry has no address
};

bool Connected(const std::vector<Entry>& entries) {
    // Both vectors get their full size before the loop: the records point into them, and growing
    // them later would leave those pointers dangling.
    std::vector<sockaddr_storage> addresses(entries.size());
    std::vector<ifaddrs> list(entries.size());
    char name[] = "if";
    for (size_t i = 0; i < entries.size(); ++i) {
        addresses[i].ss_family = entries[i].family;
        list[i] = ifaddrs{};
        list[i].ifa_name = name;
        list[i].ifa_flags = entries[i].flags;
        // Only the family is filled in; the address bytes stay zero.
        list[i].ifa_addr = entries[i].family == AF_UNSPEC ? nullptr : reinterpret_cast<sockaddr*>(&addresses[i]);
        list[i].ifa_next = i + 1 < list.size() ? &list[i + 1] : nullptr;
    }
    // A row without entries is passed as a null list.
    return Net_HasConnectedInterface(list.empty() ? nullptr : list.data());
}

TEST(NetStatus, AnInterfaceThatIsUpRunningAndAddressedCounts) {
    constexpr unsigned kLive = IFF_UP | IFF_RUNNING;
    struct Case {
        std::vector<Entry> entries;
        bool connected;
    };
    const Case cases[] = {
        {{}, false},
        {{{kLive | IFF_LOOPBACK, AF_INET}, {kLive | IFF_LOOPBACK, AF_INET6}}, false},
        {{{kLive, AF_PACKET}}, false},          // a link-layer entry is no address
        {{{kLive, AF_UNSPEC}}, false},          // up without an address
        {{{IFF_UP, AF_INET}}, false},           // no carrier
        {{{IFF_RUNNING, AF_INET}}, false},      // administratively down
        {{{kLive, AF_INET}}, true},
        {{{kLive, AF_INET6}}, true},
        {{{kLive | IFF_LOOPBACK, AF_INET}, {kLive, AF_PACKET}, {kLive, AF_INET6}}, true},
    };
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(Connected(cases[i].entries), cases[i].connected) << i;
}

}  // namespace
