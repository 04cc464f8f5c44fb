// Stands for a wlanapi.dll that lacks one Native Wifi entry point: once the
// binding is made, the entry is put aside (nulled) in the table, and the
// library takes the same path as when the lookup found nothing. The binding
// lasts for the process, so each case that puts one aside runs alone
// (ctest). That the lookup itself leaves a missing entry null is proven once,
// against a build of the service that lacks WlanConnect.
#pragma once

#include <string_view>

namespace fenmark::test {

// Nulls the entry named like the Native Wifi function ("WlanConnect").
// Nothing for an empty name; throws std::invalid_argument for an unknown one.
void PutEntryPointAside(std::string_view name);

} // namespace fenmark::test
