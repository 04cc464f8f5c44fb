// The library's own ad hoc network: its profile names, how it shows in a
// network list, and the profile document handed to the service.
#pragma once

#include <string>

#include "platform/win32.h"

struct WlanAdhocContext;

// The profile name under which the service knows the network: "qevadhoc"
// for a negotiated version above 1, "qevadhoc-adhoc" otherwise.
LPCWSTR AdhocProfileName(const WlanAdhocContext *context);

// An independent, connectable, profiled entry named AdhocProfileName.
bool IsAdhocNetworkEntry(const WlanAdhocContext *context,
                         const WLAN_AVAILABLE_NETWORK &entry);

// Copies the profile name of the first connectable, profiled, connected entry
// into buffer (WLAN_MAX_NAME_LENGTH units). False leaves buffer untouched.
bool FindConnectedProfileName(const WLAN_AVAILABLE_NETWORK_LIST &list,
                              WCHAR *buffer);

// The network key: FENMARK_ADHOC_NETWORK_KEY when it holds a valid 40-bit WEP
// key in text form (five printable ASCII characters), else "80472".
std::string AdhocNetworkKey();

// The profile document, null-terminated UTF-16 without a byte-order mark.
std::u16string AdhocProfileDocument();
