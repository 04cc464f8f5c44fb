// Stands for a wlanapi.dll that lacks one Native Wifi entry point: the entry
// is put aside (nulled) in a table that the test hands to the service, and
// the library takes the same path as when the lookup found nothing. That the
// lookup itself leaves a missing entry null is proven once, against a build
// of the service that lacks WlanConnect.
#pragma once

#include <string_view>

#include "wlan_api.h"

namespace fenmark::test {

// Nulls the entry named like the Native Wifi function ("WlanConnect").
// Nothing for an empty name; throws std::invalid_argument for an unknown one.
void PutEntryPointAside(WlanFunctionTable &table, std::string_view name);

// The simulated service's own table, as the library would bind it.
WlanFunctionTable SimTable(const void *simModule, std::string_view missing = "");

} // namespace fenmark::test
