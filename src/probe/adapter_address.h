// Whether an adapter that IP Helper lists has an IPv4 address to probe from.
#pragma once

#include "win32.h"

// GetAdaptersInfo lists an adapter without an IPv4 address with the address
// "0.0.0.0". There is nothing to broadcast from such an adapter, and a send
// to 255.255.255.255 would only fail for want of a route: it is skipped.
bool HasIpv4Address(const IP_ADAPTER_INFO &adapter);

// Whether an adapter list says that there is nowhere to probe from: it
// holds no adapter with an IPv4 address, or it is null for want of any
// adapter (listError ERROR_NO_DATA). A list that could not be read says
// nothing either way.
bool NoAdapterHasIpv4Address(const IP_ADAPTER_INFO *adapters, DWORD listError);
