// The library's own ad hoc network: its profile names, how it shows in a
// network list, its network key and the profile document handed to the
// service.
#pragma once

#include <string>

#include "win32.h"

struct WlanAdhocContext;

// The profile name under which the service knows the network: "qevadhoc"
// for a negotiated version above 1, "qevadhoc-adhoc" otherwise.
LPCWSTR AdhocProfileName(const WlanAdhocContext *context);

// An independent, connectable, profiled entry named AdhocProfileName, in any
// case. Whether the entry is connected is left to the caller.
bool IsAdhocNetworkEntry(const WlanAdhocContext *context,
                         const WLAN_AVAILABLE_NETWORK &entry);

// True when the entry's profile name ends inside its field. The service may
// fill all WLAN_MAX_NAME_LENGTH units without a terminator: such a name
// cannot be read, compared or copied exactly.
bool HasTerminatedProfileName(const WLAN_AVAILABLE_NETWORK &entry);

// The first connectable, profiled, connected entry of the list, or null.
const WLAN_AVAILABLE_NETWORK *
FindConnectedEntry(const WLAN_AVAILABLE_NETWORK_LIST &list);

// Copies the profile name of the first connectable, profiled, connected entry
// into buffer (WLAN_MAX_NAME_LENGTH units). False leaves buffer untouched,
// also when that entry's name has no terminator.
bool FindConnectedProfileName(const WLAN_AVAILABLE_NETWORK_LIST &list,
                              WCHAR *buffer);

// The adhocNetworkKey setting: FENMARK_ADHOC_NETWORK_KEY from the environment
// when it holds a 40-bit WEP key in text form (five printable ASCII
// characters), otherwise the shipped "80472". Never log it.
std::basic_string<WCHAR> AdhocNetworkKey();

// The profile document, UTF-16 without a byte-order mark; pass c_str() to
// WlanSetProfile.
std::basic_string<WCHAR> AdhocProfileDocument();
