// A D-Bus bus of the test's own, and the mock NetworkManager on it.
//
// A network namespace does not isolate the system bus: its socket is a file.
// So every test of the Native Wifi API over NetworkManager talks only to a
// dbus-daemon that it started, with its own configuration, on a socket in a
// scratch directory; and these helpers refuse to run at all unless
// DBUS_SYSTEM_BUS_ADDRESS already leads away from the machine's own system
// bus (CTest gives every test an address that leads nowhere).
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "netns_child.h"

namespace fenmark::test {

// Empty when DBUS_SYSTEM_BUS_ADDRESS is set and names neither of the
// machine's system bus sockets; otherwise why the helpers refuse.
std::string UnsafeSystemBusReason();

// The bus configurations in tests/wlanapi.
std::string BusConfiguration(const std::string &name);

class PrivateBus {
public:
  // Starts dbus-daemon with the configuration and points
  // DBUS_SYSTEM_BUS_ADDRESS at it. Throws std::runtime_error, also when
  // UnsafeSystemBusReason() is not empty.
  explicit PrivateBus(const std::string &configuration = BusConfiguration("test-bus.conf"));
  PrivateBus(const PrivateBus &) = delete;
  PrivateBus &operator=(const PrivateBus &) = delete;
  // Stops the daemon and puts DBUS_SYSTEM_BUS_ADDRESS back.
  ~PrivateBus();

  // Makes the running daemon read another configuration.
  void Reconfigure(const std::string &configuration);

  const std::string &Address() const { return address_; }
  const std::filesystem::path &Directory() const { return directory_; }

private:
  std::filesystem::path directory_;
  std::string previous_;
  std::string address_;
  std::unique_ptr<NetnsChild> daemon_;
};

// Debian's dbusmock with its networkmanager template, extended by
// nm_mock.py, on the bus that DBUS_SYSTEM_BUS_ADDRESS names.
class MockNetworkManager {
public:
  // Starts the mock and waits until it owns NetworkManager's name. Throws
  // std::runtime_error.
  explicit MockNetworkManager(const std::filesystem::path &logDirectory);
  MockNetworkManager(const MockNetworkManager &) = delete;
  MockNetworkManager &operator=(const MockNetworkManager &) = delete;
  ~MockNetworkManager();

  // Devices, access points and saved connections; see nm_mock.py.
  void Load(const nlohmann::json &scenario);
  // Makes one of NetworkManager's methods refuse with that D-Bus error name
  // (empty: NetworkManager's PermissionDenied).
  void Refuse(const std::string &method, const std::string &error = "");
  // The method calls that reached the mock since the last time, by
  // interface.member (nm_mock.py's calls command).
  nlohmann::json Calls() const;
  // Devices, active connections and saved connections, as nm_mock.py's
  // state command prints them.
  nlohmann::json State() const;

private:
  std::filesystem::path directory_;
  std::unique_ptr<NetnsChild> server_;
};

// Runs nm_mock.py with the arguments; its standard output. Throws
// std::runtime_error when it fails.
std::string RunNmMock(const std::vector<std::string> &arguments);

} // namespace fenmark::test
