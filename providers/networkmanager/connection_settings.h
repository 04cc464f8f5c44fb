// A profile as the settings of a NetworkManager connection.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "nm_bus.h"
#include "profile_document.h"

namespace wlanapi {

using ConnectionSettings = std::map<std::string, PropertyMap>;

// Where an ad hoc network is formed: 2.4 GHz, channel 11 (2462 MHz).
inline constexpr const char *ADHOC_BAND = "bg";
inline constexpr std::uint32_t ADHOC_CHANNEL = 11;

// The settings for `profile`, set on the interface `interfaceName`. The
// platform keeps profiles per interface; the connection is bound to that
// interface the same way. An ad hoc network gets a link-local IPv4 address
// (no station on it runs DHCP). The user data carries the mark that the
// connection is this service's own, so that WlanDeleteProfile never removes
// a connection that the user made. A connection with an owner is private
// to that user (connection.permissions), which NetworkManager lets the
// user add with settings.modify.own rather than settings.modify.system.
ConnectionSettings SettingsForProfile(const WlanProfile &profile, const std::string &interfaceName,
                                      const std::string &uuid, const std::string &owner);

// The user name of a caller who is not root; empty for root, whose
// connections are for all users.
std::string CallerOwner();

// A fresh random UUID for a new connection, from the kernel.
std::string NewConnectionUuid();

} // namespace wlanapi
