// Calls made as another user of the machine, against the private bus: a
// child process becomes that user and runs them. Needs root.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "private_bus.h"

namespace fenmark::test {

// What a child could not do, in place of the results.
inline constexpr std::uint32_t NOT_RUN = 0xFFFFFFFF;     // no such user, no child, no answer
inline constexpr std::uint32_t NOT_BECOME = 0xFFFFFFFE;  // the child could not become the user

// Runs call in a child that has become user (its group and uid), with the
// bus's socket reachable by that user, and returns what call returned; one
// NOT_RUN or NOT_BECOME when it could not be run.
std::vector<std::uint32_t> AsUser(const PrivateBus &bus, const char *user,
                                  const std::function<std::vector<std::uint32_t>()> &call);

} // namespace fenmark::test
