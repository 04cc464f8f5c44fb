// What the start and the stop share: enumerating the wireless interfaces and
// finding the first one whose network list shows the ad hoc network.
#pragma once

#include "win32.h"
#include "wlan_binding.h"

struct WlanAdhocContext;

// 0 with a list of at least one interface in `interfaces`; otherwise 126
// (no entry point), the enumeration's own error, or 632 (no interface), and
// `interfaces` is empty again.
DWORD EnumerateWirelessInterfaces(HANDLE clientHandle,
                                  InterfaceListHolder &interfaces);

// True for the states in which an interface is on some network.
bool IsOnNetwork(WLAN_INTERFACE_STATE state);

enum class AdhocMatch {
  None,      // no entry of the ad hoc network
  Listed,    // listed, but no listing of it is connected
  Connected, // a listing of it is connected
};

struct AdhocNetworkScan {
  AdhocMatch match = AdhocMatch::None;
  // The first interface whose list holds the network; meaningful on a match.
  DWORD foundIndex = 0;
  // The last interface, in list order, whose list was read, lacked the
  // network and which was enumerated as disconnected; the interface count
  // when there is none. Only the start needs it.
  DWORD lastDisconnectedIndex = 0;
};

// Reads the interfaces' network lists in order, one held at a time, and
// stops at the first that holds the ad hoc network: that list is then left
// in `networks`. Without a match `networks` ends empty.
AdhocNetworkScan ScanForAdhocNetwork(const WlanAdhocContext *context,
                                     const WLAN_INTERFACE_INFO_LIST &interfaces,
                                     NetworkListHolder &networks);
