/*
 * Walks the system's interface list and answers true at the first entry that is live, not loopback
 * and holds an IP address.
 */
#include "os/OS_NetStatus.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace {
bool IsConnectedEntry(const ifaddrs& entry) {
    constexpr unsigned kLive = IFF_UP | IFF_RUNNING;
    // Both bits must be set, so an interface with IFF_UP alone does not count.
    if ((entry.ifa_flags & kLive) != kLive || (entry.ifa_flags & IFF_LOOPBACK)) return false;
    // Link-layer entries (AF_PACKET) exist for every interface; only an IP address counts.
    return entry.ifa_addr && (entry.ifa_addr->sa_family == AF_INET || entry.ifa_addr->sa_family == AF_INET6);
}
}  // namespace

bool Net_HasConnectedInterface(const ifaddrs* list) {
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next)
        if (IsConnectedEntry(*entry)) return true;
    return false;
}

bool Net_IsConnected() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    const bool connected = Net_HasConnectedInterface(list);
    // getifaddrs allocated the list, so it is freed only after the answer is taken.
    freeifaddrs(list);
    return connected;
}
