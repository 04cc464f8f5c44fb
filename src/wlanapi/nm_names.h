// The names under which NetworkManager publishes itself on the system bus,
// and the values of its enumerations that this service reads.
#pragma once

#include <cstdint>

namespace wlanapi::nm {

inline constexpr const char *kService = "org.freedesktop.NetworkManager";
inline constexpr const char *kManagerPath = "/org/freedesktop/NetworkManager";
inline constexpr const char *kSettingsPath = "/org/freedesktop/NetworkManager/Settings";
inline constexpr const char *kNoObject = "/";

inline constexpr const char *kManager = "org.freedesktop.NetworkManager";
inline constexpr const char *kSettings = "org.freedesktop.NetworkManager.Settings";
inline constexpr const char *kConnection = "org.freedesktop.NetworkManager.Settings.Connection";
inline constexpr const char *kActive = "org.freedesktop.NetworkManager.Connection.Active";
inline constexpr const char *kDevice = "org.freedesktop.NetworkManager.Device";
inline constexpr const char *kWireless = "org.freedesktop.NetworkManager.Device.Wireless";
inline constexpr const char *kAccessPoint = "org.freedesktop.NetworkManager.AccessPoint";
inline constexpr const char *kProperties = "org.freedesktop.DBus.Properties";

inline constexpr std::uint32_t kDeviceTypeWifi = 2;

// NMDeviceState
inline constexpr std::uint32_t kStateUnmanaged = 10;
inline constexpr std::uint32_t kStateUnavailable = 20;
inline constexpr std::uint32_t kStateDisconnected = 30;
inline constexpr std::uint32_t kStatePrepare = 40;
inline constexpr std::uint32_t kStateConfig = 50;
inline constexpr std::uint32_t kStateNeedAuth = 60;
inline constexpr std::uint32_t kStateIpConfig = 70;
inline constexpr std::uint32_t kStateIpCheck = 80;
inline constexpr std::uint32_t kStateSecondaries = 90;
inline constexpr std::uint32_t kStateActivated = 100;
inline constexpr std::uint32_t kStateDeactivating = 110;
inline constexpr std::uint32_t kStateFailed = 120;

// NM80211Mode, as an access point reports it
inline constexpr std::uint32_t kModeAdhoc = 1;
inline constexpr std::uint32_t kModeInfrastructure = 2;

// NM80211ApFlags
inline constexpr std::uint32_t kApPrivacy = 0x1;

} // namespace wlanapi::nm
