// Hardware addresses as NetworkManager writes them in its properties and
// settings: devices, access points, a connection's bound and blacklisted
// addresses.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace wlanapi {

using HardwareAddress = std::array<std::uint8_t, 6>;

// "02:00:5e:10:00:01", either case. Anything else is no address, and so is
// the all-zero address, which NetworkManager shows for a device without one.
std::optional<HardwareAddress> ParseHardwareAddress(const std::string &text);

} // namespace wlanapi
