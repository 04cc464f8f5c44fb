// Whether an adapter that IP Helper lists has an IPv4 address to probe from.
#pragma once

#include "win32.h"

// GetAdaptersInfo lists an adapter without an IPv4 address with the address
// "0.0.0.0". There is nothing to broadcast from such an adapter, and a send
// to 255.255.255.255 would only fail for want of a route: it is skipped.
bool HasIpv4Address(const IP_ADAPTER_INFO &adapter);

// Whether any adapter of a list that GetAdapterList returned (null: none)
// has one.
bool AnyAdapterHasIpv4Address(const IP_ADAPTER_INFO *adapters);
