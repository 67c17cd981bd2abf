// Whether the machine has a network connection, for os_is_network_connected.
//
// STAND-IN until the HTTP layer: there is no connection-state service to ask yet, so a
// connection means a network interface other than loopback that is up, running, and holds an
// IPv4 or IPv6 address. That says the machine is on a network, not that a given server answers.
#pragma once

struct ifaddrs;

// Looks at the machine's interfaces now; false when they cannot be listed.
bool Net_IsConnected();
// The decision for one interface list (getifaddrs's form).
bool Net_HasConnectedInterface(const ifaddrs* list);
