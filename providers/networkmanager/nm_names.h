// The names under which NetworkManager publishes itself on the system bus,
// and the values of its enumerations that this service reads.
#pragma once

#include <cstdint>

namespace wlanapi::nm {

inline constexpr const char *SERVICE = "org.freedesktop.NetworkManager";
inline constexpr const char *MANAGER_PATH = "/org/freedesktop/NetworkManager";
inline constexpr const char *SETTINGS_PATH = "/org/freedesktop/NetworkManager/Settings";
inline constexpr const char *NO_OBJECT = "/";
inline constexpr const char *OBJECT_MANAGER_PATH = "/org/freedesktop";

inline constexpr const char *MANAGER = "org.freedesktop.NetworkManager";
inline constexpr const char *SETTINGS = "org.freedesktop.NetworkManager.Settings";
inline constexpr const char *CONNECTION = "org.freedesktop.NetworkManager.Settings.Connection";
inline constexpr const char *ACTIVE = "org.freedesktop.NetworkManager.Connection.Active";
inline constexpr const char *DEVICE = "org.freedesktop.NetworkManager.Device";
inline constexpr const char *WIRELESS = "org.freedesktop.NetworkManager.Device.Wireless";
inline constexpr const char *ACCESS_POINT = "org.freedesktop.NetworkManager.AccessPoint";
inline constexpr const char *PROPERTIES = "org.freedesktop.DBus.Properties";
inline constexpr const char *OBJECT_MANAGER = "org.freedesktop.DBus.ObjectManager";

// The polkit actions that NetworkManager checks for this service's changes
// (its policy file's names): activating and disconnecting; changing a
// connection private to the caller alone; changing one for all users.
inline constexpr const char *NETWORK_CONTROL = "org.freedesktop.NetworkManager.network-control";
inline constexpr const char *MODIFY_OWN = "org.freedesktop.NetworkManager.settings.modify.own";
inline constexpr const char *MODIFY_SYSTEM =
    "org.freedesktop.NetworkManager.settings.modify.system";

inline constexpr std::uint32_t DEVICE_TYPE_WIFI = 2;

// NMDeviceState
inline constexpr std::uint32_t STATE_UNMANAGED = 10;
inline constexpr std::uint32_t STATE_UNAVAILABLE = 20;
inline constexpr std::uint32_t STATE_DISCONNECTED = 30;
inline constexpr std::uint32_t STATE_PREPARE = 40;
inline constexpr std::uint32_t STATE_CONFIG = 50;
inline constexpr std::uint32_t STATE_NEED_AUTH = 60;
inline constexpr std::uint32_t STATE_IP_CONFIG = 70;
inline constexpr std::uint32_t STATE_IP_CHECK = 80;
inline constexpr std::uint32_t STATE_SECONDARIES = 90;
inline constexpr std::uint32_t STATE_ACTIVATED = 100;
inline constexpr std::uint32_t STATE_DEACTIVATING = 110;
inline constexpr std::uint32_t STATE_FAILED = 120;

// NMActiveConnectionState
inline constexpr std::uint32_t ACTIVE_ACTIVATING = 1;
inline constexpr std::uint32_t ACTIVE_ACTIVATED = 2;
inline constexpr std::uint32_t ACTIVE_DEACTIVATING = 3;

// NMDeviceWifiCapabilities
inline constexpr std::uint32_t CAP_CIPHER_WEP40 = 0x1;
inline constexpr std::uint32_t CAP_CIPHER_WEP104 = 0x2;
inline constexpr std::uint32_t CAP_ADHOC = 0x80;

// NMSettingsAddConnection2Flags and NMSettingsUpdate2Flags: kept in memory
// only, and not connected automatically.
inline constexpr std::uint32_t ADD_IN_MEMORY = 0x2;
inline constexpr std::uint32_t ADD_BLOCK_AUTOCONNECT = 0x20;
inline constexpr std::uint32_t UPDATE_IN_MEMORY = 0x2;
inline constexpr std::uint32_t UPDATE_BLOCK_AUTOCONNECT = 0x20;

// NM80211Mode, as an access point or a device reports it
inline constexpr std::uint32_t MODE_ADHOC = 1;
inline constexpr std::uint32_t MODE_INFRASTRUCTURE = 2;

// NM80211ApFlags
inline constexpr std::uint32_t AP_PRIVACY = 0x1;

} // namespace wlanapi::nm
