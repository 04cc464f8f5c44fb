// The library's own ad hoc network: its profile names, how it shows in a
// network list, its network key and the profile document handed to the
// service.
#pragma once

#include <string>

#include "win32.h"

#include "wlan_records.h"

// The profile name under which the service knows the network: "qevadhoc"
// for a negotiated version above 1, "qevadhoc-adhoc" otherwise.
LPCWSTR AdhocProfileName(DWORD negotiatedVersion);

// An independent, connectable, profiled entry named `adhocName`, in any
// case. Whether the entry is connected is left to the caller.
bool IsAdhocNetworkEntry(const WlanNetwork &entry, LPCWSTR adhocName);

// The first connectable, profiled, connected entry of the list, or null:
// the network that the interface is on, as the service lists it.
const WlanNetwork *FindConnectedEntry(const WlanNetworks &networks);

// The adhocNetworkKey setting: FENMARK_ADHOC_NETWORK_KEY from the environment
// when it holds a 40-bit WEP key in text form (five printable ASCII
// characters), otherwise the shipped "80472". Never log it.
std::basic_string<WCHAR> AdhocNetworkKey();

// The profile document, UTF-16 without a byte-order mark; pass c_str() to
// WlanSetProfile.
std::basic_string<WCHAR> AdhocProfileDocument();
